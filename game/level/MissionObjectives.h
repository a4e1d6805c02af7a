#pragma once
// The texts catalogue: per mode, per level the display name, the objective and the hint. Kept as a
// component on a shared prefab (content/prefabs/mission_objectives.json) so the game-play and menu
// scenes read the same texts. Indexed by the saved current mode, then the saved current level.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

/// The texts of one level.
struct LevelData {
    std::string levelNames;       ///< display name, shown by the level picker
    std::string levelObjectives;  ///< objective, typed out when the level starts
    std::string levelHints;
};

/// One mode: its title and its levels in order.
struct Mode {
    std::string modeName;
    std::vector<LevelData> levels;
};

class MissionObjectives : public Component {
public:
    std::vector<Mode> modesData;

    /// The texts of level `level` of mode `mode`; nullptr when the catalogue has no such level.
    const LevelData* Find(int mode, int level) const;

    static void Register(TypeBuilder<MissionObjectives>& type);
};

// Scene files write the records as objects: {"modeName": "...", "levels": [{"levelNames": "...", ...}]}.
template <>
struct FieldCodec<LevelData> {
    static const char* Name() { return "LevelData"; }
    static void Read(LevelData& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const LevelData& v);
};
template <>
struct FieldCodec<Mode> {
    static const char* Name() { return "Mode"; }
    static void Read(Mode& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const Mode& v);
};

}  // namespace tiptoe
