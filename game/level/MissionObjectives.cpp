/*
 * Finds a level's texts by mode and level number, and ties the catalogue's records to their JSON
 * keys. The two Members templates pair keys with fields for the record codecs below them.
 */
#include "game/level/MissionObjectives.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/RecordReader.h"

namespace tiptoe {

// Negative numbers are turned away before the casts, where -1 would become a huge index. With 2
// modes, mode 2 gives nullptr. The pointer refers into `modesData`, so it must not be kept across
// a change to that list.
const LevelData* MissionObjectives::Find(int mode, int level) const {
    if (mode < 0 || mode >= static_cast<int>(modesData.size())) return nullptr;
    const Mode& m = modesData[static_cast<size_t>(mode)];
    if (level < 0 || level >= static_cast<int>(m.levels.size())) return nullptr;
    return &m.levels[static_cast<size_t>(level)];
}

void MissionObjectives::Register(TypeBuilder<MissionObjectives>& type) {
    type.Field("modesData", &MissionObjectives::modesData);
}

// These strings are the keys in the content files; changing one stops it matching files already
// written.
template <RecordOf<LevelData> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("levelNames", v.levelNames);
    visit("levelObjectives", v.levelObjectives);
    visit("levelHints", v.levelHints);
}

void FieldCodec<LevelData>::Read(LevelData& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "LevelData");
}
nlohmann::json FieldCodec<LevelData>::Write(const LevelData& v) {
    return WriteRecord(v);
}

template <RecordOf<Mode> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("modeName", v.modeName);
    visit("levels", v.levels);
}

void FieldCodec<Mode>::Read(Mode& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "Mode");
}
nlohmann::json FieldCodec<Mode>::Write(const Mode& v) {
    return WriteRecord(v);
}

}  // namespace tiptoe
