#pragma once
// The level index: which level template each mode plays, in level order, kept in one file
// (content/levels/index.json) so that adding or replacing a level is one line there:
//   {"comment": "...",
//    "modes": [
//     {"name": "Quiet Morning", "levels": [
//       {"id": "kettle_on", "template": "levels/quiet_morning/kettle_on.json"},
//       ...]},
//     ...]}
// A mode's "name" is its title in the texts catalogue and the number of its levels is the catalogue's
// count for it; ids are unique across the index. The game-play manager reads it into its `modes`; the
// level tools read it the same way.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tiptoe {

struct Mode;

struct IndexedLevel {
    std::string id;
    std::string templatePath;  ///< content path of the level template, as written in the index
};

struct IndexedMode {
    std::string name;
    std::vector<IndexedLevel> levels;
};

/// What an index file holds. `errors` name the file and the JSON place ("content/levels/index.json:
/// /modes/0/levels/3/template: ..."). A level whose entry is broken keeps its place with an empty
/// template path, so the levels after it keep their numbers.
struct LevelIndex {
    std::string file;  ///< as shown in messages
    std::vector<IndexedMode> modes;
    std::vector<std::string> errors;

    /// True when the file was read without an error.
    bool Clean() const { return errors.empty(); }

    /// Reads `path` (a content path, "levels/index.json") below the content folder `contentRoot`.
    static LevelIndex Read(const std::filesystem::path& contentRoot, const std::string& path);
    /// Reads index JSON already in memory; `file` names it in messages.
    static LevelIndex FromJson(std::string file, const nlohmann::json& json);

    /// Differences from the texts catalogue (mode count, each mode's name and level count), one
    /// message each, naming the index file and place.
    std::vector<std::string> CompareWithCatalogue(const std::vector<Mode>& catalogue) const;
};

}  // namespace tiptoe
