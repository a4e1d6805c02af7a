#pragma once
// One mode's level templates in level order; the game-play manager holds one Episode per mode.
// In scene files: {"levels": ["levels/level_0_0.json", ...]}, each a prefab rooted in LevelBasedParams.
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Scene.h"

namespace tiptoe {

struct Episode {
    std::vector<PrefabRef> levels;
};

template <>
struct FieldCodec<Episode> {
    static const char* Name() { return "Episode"; }
    static void Read(Episode& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const Episode& v);
};

}  // namespace tiptoe
