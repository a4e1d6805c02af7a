/*
 * Ties the field names used in scene files to the members of rooms and portals, so a renamed
 * string no longer matches existing files.
 */
#include "engine/render/RenderRoom.h"

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

void RenderRoom::Register(TypeBuilder<RenderRoom>& type) {
    type.Field("room", &RenderRoom::room).Field("size", &RenderRoom::size).Field("center", &RenderRoom::center);
}

void RenderPortal::Register(TypeBuilder<RenderPortal>& type) {
    type.Field("back", &RenderPortal::back).Field("front", &RenderPortal::front).Field("size", &RenderPortal::size);
}

}  // namespace tiptoe
