#include "game/level/MissionObjectives.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/RecordReader.h"

namespace tiptoe {

const LevelData* MissionObjectives::Find(int mode, int level) const {
    if (mode < 0 || mode >= static_cast<int>(modesData.size())) return nullptr;
    const Mode& m = modesData[static_cast<size_t>(mode)];
    if (level < 0 || level >= static_cast<int>(m.levels.size())) return nullptr;
    return &m.levels[static_cast<size_t>(level)];
}

void MissionObjectives::Register(TypeBuilder<MissionObjectives>& type) {
    type.Field("modesData", &MissionObjectives::modesData);
}

void FieldCodec<LevelData>::Read(LevelData& v, const nlohmann::json& j, FieldReader& r) {
    RecordReader(j, r, "LevelData")
        .Member("levelNames", v.levelNames)
        .Member("levelObjectives", v.levelObjectives)
        .Member("levelHints", v.levelHints)
        .Finish();
}

nlohmann::json FieldCodec<LevelData>::Write(const LevelData& v) {
    return {
        {"levelNames", v.levelNames}, {"levelObjectives", v.levelObjectives}, {"levelHints", v.levelHints}};
}

void FieldCodec<Mode>::Read(Mode& v, const nlohmann::json& j, FieldReader& r) {
    RecordReader(j, r, "Mode").Member("modeName", v.modeName).Member("levels", v.levels).Finish();
}

nlohmann::json FieldCodec<Mode>::Write(const Mode& v) {
    return {{"modeName", v.modeName}, {"levels", FieldCodec<std::vector<LevelData>>::Write(v.levels)}};
}

}  // namespace tiptoe
