// The level index file: what it lists, each fault named by file and place, and its comparison with
// the texts catalogue.
#include "game/level/LevelIndex.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/level/MissionObjectives.h"

namespace tiptoe {
namespace {

// Feeds small index documents to LevelIndex and checks the modes it keeps and the error texts it
// collects. Parse is the short way in: it names the source index.json, which is why the messages
// begin with that name, and it needs well-formed JSON because the JSON library throws on bad
// syntax before FromJson runs. The file test uses Read on a real folder, so missing files and
// syntax errors are covered there. The last test edits a parsed index by hand and compares it with
// a catalogue built in memory.
LevelIndex Parse(const std::string& text) { return LevelIndex::FromJson("index.json", nlohmann::json::parse(text)); }

// The top-level "comment" key raises no error, and levels/a.json serves a level in both modes: a
// template may be shared, while ids may not.
TEST(LevelIndexTest, ReadsEveryModeAndLevelInOrder) {
    LevelIndex index = Parse(R"({"comment": "two modes", "modes": [
        {"name": "Quiet Morning", "levels": [{"id": "kettle_on", "template": "levels/a.json"},
                                              {"id": "salty_tea", "template": "levels/b.json"}]},
        {"name": "Late Night", "levels": [{"id": "midnight_snack", "template": "levels/a.json"}]}]})");
    EXPECT_TRUE(index.Clean()) << ::testing::PrintToString(index.errors);
    ASSERT_EQ(index.modes.size(), 2u);
    EXPECT_EQ(index.modes[0].name, "Quiet Morning");
    ASSERT_EQ(index.modes[0].levels.size(), 2u);
    EXPECT_EQ(index.modes[0].levels[1].id, "salty_tea");
    EXPECT_EQ(index.modes[0].levels[1].templatePath, "levels/b.json");
    EXPECT_EQ(index.modes[1].levels[0].templatePath, "levels/a.json");
}

TEST(LevelIndexTest, EachFaultNamesTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text carries a single fault, because the loop below wants exactly one error. Places
    // count from zero: /modes/1/levels/0/id is the id of the first level in the second mode. For a
    // repeated id the later level is blamed, not the one that had it first.
    const Case cases[] = {
        {R"([])", "index.json: the index is a JSON object"},
        {R"({"modes": [], "levels": []})", "index.json: /levels: unknown key"},
        {R"({"comment": "none"})", "index.json: /modes: missing or not a list"},
        {R"({"modes": [3]})", "index.json: /modes/0: a mode is an object"},
        {R"({"modes": [{"levels": []}]})", "index.json: /modes/0: missing \"name\""},
        {R"({"modes": [{"name": "", "levels": []}]})", "index.json: /modes/0/name: expected a text that is not empty"},
        {R"({"modes": [{"name": "M", "levels": [], "level": []}]})", "index.json: /modes/0/level: unknown key"},
        {R"({"modes": [{"name": "M", "levels": {}}]})", "index.json: /modes/0/levels: missing or not a list"},
        {R"({"modes": [{"name": "M", "levels": ["levels/a.json"]}]})", "index.json: /modes/0/levels/0: a level is an object"},
        {R"({"modes": [{"name": "M", "levels": [{"id": "a", "template": "levels/a.json", "templat": "levels/b.json"}]}]})",
         "index.json: /modes/0/levels/0/templat: unknown key"},
        {R"({"modes": [{"name": "M", "levels": [{"id": "a", "template": 7}]}]})",
         "index.json: /modes/0/levels/0/template: expected a text"},
        {R"({"modes": [{"name": "M", "levels": [{"template": "levels/a.json"}]}]})",
         "index.json: /modes/0/levels/0: missing \"id\""},
        {R"({"modes": [{"name": "M", "levels": [{"id": "a", "template": "../secret.json"}]}]})",
         "index.json: /modes/0/levels/0/template:"},
        {R"({"modes": [{"name": "M", "levels": [{"id": "a", "template": "/etc/passwd"}]}]})",
         "index.json: /modes/0/levels/0/template:"},
        {R"({"modes": [{"name": "M", "levels": [{"id": "a", "template": "levels/a.json"}]},
                       {"name": "N", "levels": [{"id": "a", "template": "levels/b.json"}]}]})",
         "index.json: /modes/1/levels/0/id: the id \"a\" is used by an earlier level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LevelIndex index = Parse(c.text);
        ASSERT_EQ(index.errors.size(), 1u) << ::testing::PrintToString(index.errors);
        // rfind with position 0 matches only at the start, so this is a prefix test. It lets the
        // two rejected template paths, whose expected text stops at the colon, end in whatever
        // reason the path check gives.
        EXPECT_EQ(index.errors[0].rfind(c.message, 0), 0u) << index.errors[0];
    }
}

TEST(LevelIndexTest, ABrokenLevelKeepsItsPlaceSoTheLaterLevelsKeepTheirNumbers) {
    LevelIndex index = Parse(R"({"modes": [{"name": "M", "levels": [
        {"id": "a", "template": "levels/a.json"}, {"id": "b", "template": "../b.json"},
        {"id": "c", "template": "levels/c.json"}]}]})");
    EXPECT_FALSE(index.Clean());
    // The second level's path climbs out with "..", so its template is left empty, but its slot
    // stays. Dropping it would move level c from place 2 to place 1.
    ASSERT_EQ(index.modes[0].levels.size(), 3u);
    EXPECT_EQ(index.modes[0].levels[1].templatePath, "");
    EXPECT_EQ(index.modes[0].levels[2].templatePath, "levels/c.json");
}

TEST(LevelIndexTest, FileFaultsNameTheFile) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test runs going on side by side out of each other's
    // files.
    fs::path root = fs::temp_directory_path() / ("tiptoe-index-" + std::to_string(::getpid()));
    // This makes a directory whose name ends in .json, for the case where the path exists but is
    // not a file. It also creates levels, which the two writes below need.
    fs::create_directories(root / "levels" / "folder.json");
    std::ofstream(root / "levels" / "bad.json") << "{\"modes\": [\n  {\"name\": }]}";
    std::ofstream(root / "levels" / "good.json") << R"({"modes": [{"name": "M", "levels": []}]})";
    struct Case {
        const char* path;
        std::string message;
    };
    const std::string shown = (root / "levels").string();
    // The first three messages begin with the full path on disk. The last path leaves the root,
    // and its message begins without one.
    const Case cases[] = {
        {"levels/missing.json", shown + "/missing.json: cannot read the level index"},
        {"levels/folder.json", shown + "/folder.json: cannot read the level index: it is a folder"},
        {"levels/bad.json", shown + "/bad.json: not valid JSON"},
        {"../index.json", "the level index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LevelIndex index = LevelIndex::Read(root, c.path);
        ASSERT_EQ(index.errors.size(), 1u) << ::testing::PrintToString(index.errors);
        EXPECT_EQ(index.errors[0].rfind(c.message, 0), 0u) << index.errors[0];
        EXPECT_TRUE(index.modes.empty());
    }
    EXPECT_NE(LevelIndex::Read(root, "levels/bad.json").errors[0].find("line 2"), std::string::npos)
        << "a syntax error says where it is";
    EXPECT_TRUE(LevelIndex::Read(root, "levels/good.json").Clean());
    fs::remove_all(root);
}

TEST(LevelIndexTest, ComparisonWithTheCatalogueNamesEachDifference) {
    // Builds a catalogue mode with the given number of default levels, as these checks turn on
    // names and level counts only.
    auto mode = [](std::string name, size_t levels) { return Mode{std::move(name), std::vector<LevelData>(levels)}; };
    const std::vector<Mode> catalogue = {mode("Quiet Morning", 2), mode("Late Night", 1)};
    LevelIndex index = Parse(R"({"modes": [
        {"name": "Quiet Morning", "levels": [{"id": "a", "template": "levels/a.json"}, {"id": "b", "template": "levels/a.json"}]},
        {"name": "Late Night", "levels": [{"id": "c", "template": "levels/a.json"}]}]})");
    EXPECT_TRUE(index.CompareWithCatalogue(catalogue).empty());

    // One fault per mode: the second mode gets another name, and the first drops from 2 levels to
    // 1. The faults are expected in mode order, not in the order of these edits.
    index.modes[1].name = "Late Nite";
    index.modes[0].levels.pop_back();
    EXPECT_EQ(index.CompareWithCatalogue(catalogue),
              (std::vector<std::string>{
                  "index.json: /modes/0/levels: 1 levels, but the texts catalogue has 2 for \"Quiet Morning\"",
                  "index.json: /modes/1/name: \"Late Nite\", but the texts catalogue calls mode 1 \"Late Night\""}));
    // The first mode is still one level short from the edit above, so more than one fault may come
    // back. Only the first is pinned: the difference in the number of modes.
    index.modes.pop_back();
    auto faults = index.CompareWithCatalogue(catalogue);
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0], "index.json: /modes: 1 modes, but the texts catalogue has 2");
}

}  // namespace
}  // namespace tiptoe
