#pragma once
// The house's structure as the renderer sees it (RoomVisibility.h): rooms and the openings between them.
//
// RenderRoom files every renderer below its object under a room name, and may give that room a box
// (`size` around `center`, in the object's space; an axis-aligned box in the world). Several objects
// may carry the same room name (a room's furniture and the stairs standing in it); a room whose objects
// give no box at all is the outside, where an eye in no room's box stands. Renderers below no RenderRoom
// (people, things that move) are drawn when their bounds touch a room that is seen.
// RenderPortal is an opening: a rectangle of `size` (its object's x and y) in its object's x-y plane,
// joining room `back` (behind, -z) to room `front` (+z). Openings are always open.
//
// Scene files:
//   {"type": "RenderRoom", "fields": {"room": "Kitchen", "size": [5.5, 3.2, 6], "center": [0, 1.5, 0]}}
//   {"type": "RenderPortal", "fields": {"back": "Kitchen", "front": "GalleryDown", "size": [1.2, 2.2]}}
// A renderer keeps the room it was filed under when it was enabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

class RenderRoom : public SubsystemMember<Renderer, RenderRoom> {
public:
    static void Register(TypeBuilder<RenderRoom>& type);

    std::string room;
    /// Size of the room's box (zero: this object gives the room no box).
    Vec3 size{0.0f};
    Vec3 center{0.0f};

    bool HasBox() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }

};

class RenderPortal : public SubsystemMember<Renderer, RenderPortal> {
public:
    static void Register(TypeBuilder<RenderPortal>& type);

    std::string back;
    std::string front;
    Vec2 size{1.0f, 2.0f};

};

}  // namespace tiptoe
