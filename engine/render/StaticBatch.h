#pragma once
// Merges the meshes below its object that never move (a room's walls, floor and furniture) into one
// mesh per material, so a house of hundreds of boxes costs a few dozen draw calls and each merged
// room picks its own lamps. On the first frame, when a renderer draws this world (headless worlds have
// nothing to merge for), every enabled MeshRenderer below it without blend shapes is copied into
// the merged mesh of its texture, normal map, layer, shadow switch and alpha, with its colour in the
// vertices, and switched off; pieces filed under different rooms (RenderRoom) stay apart. See-through ones (window panes) merge only with others of the same alpha
// and are drawn as one piece after the opaque ones, which is right while they do not overlap. Colliders are left alone. Objects that move must not sit below it.
//
// Scene files: {"type": "StaticBatch", "fields": {"worldUvs": true}}
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class StaticBatch : public Component {
public:
    static void Register(TypeBuilder<StaticBatch>& type);

    /// Texture coordinates from the world position, the renderer's tiling being repeats per metre, so
    /// boards and tiles keep their size on walls and floors of every size.
    bool worldUvs = true;

    void Start() override;

    /// How many renderers were merged, into how many meshes (0 before the first frame or headless).
    int MergedRenderers() const { return merged_; }
    int Batches() const { return batches_; }

private:
    int merged_ = 0;
    int batches_ = 0;
};

}  // namespace tiptoe
