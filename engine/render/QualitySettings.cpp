/*
 * Looks up fixed rendering presets by index and keeps the chosen index as state of a World. The
 * setters clamp before storing and Level clamps again on lookup, so an index out of range still
 * lands on a row.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <array>

#include "engine/core/World.h"

namespace tiptoe {

namespace {
// A row's position is its level number; LevelCount and Names follow the table.
constexpr std::array<QualityLevel, 4> kLevels{{
    {"Fastest", 0.6f, 0, false, 0, 15.0f, 1, 1.0f},
    {"Low", 0.6f, 0, true, 512, 12.0f, 1, 1.0f},
    {"Medium", 1.0f, 0, false, 512, 12.0f, 1, 1.5f},
    {"High", 1.0f, 4, false, 2048, 30.0f, 3, 2.0f},
}};
struct LevelInUse {
    int level = 2;
};
}  // namespace

int QualitySettings::GetQualityLevel() { return StateInPlay<LevelInUse>().level; }

void QualitySettings::SetQualityLevel(int level) {
    // With four levels, 7 is stored as 3 and -1 as 0.
    StateInPlay<LevelInUse>().level = std::clamp(level, 0, LevelCount() - 1);
}

int QualitySettings::GetQualityLevel(World& world) { return world.State<LevelInUse>().level; }

void QualitySettings::SetQualityLevel(World& world, int level) {
    world.State<LevelInUse>().level = std::clamp(level, 0, LevelCount() - 1);
}

int QualitySettings::LevelCount() { return static_cast<int>(kLevels.size()); }

const QualityLevel& QualitySettings::Level(int index) {
    return kLevels[static_cast<size_t>(std::clamp(index, 0, LevelCount() - 1))];
}

std::vector<std::string> QualitySettings::Names() {
    std::vector<std::string> names;
    for (auto& l : kLevels) names.emplace_back(l.name);
    return names;
}

}  // namespace tiptoe
