// Hostile content run through the real executable: paths out of the content and data folders, a
// prefab chain that doubles at every step, FIFOs where files belong. Each case must end with a clear
// message (and never hang), and nothing may be written outside the data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/app/RunTiptoe.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

/// A content folder with a plain start scene, a folder beside it that content must never reach, a
/// data folder, and links from inside to outside.
class HostileContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("tiptoe-hostile-" + std::to_string(::getpid()));
        fs::remove_all(root);
        Write("content/scenes/scenes.json", R"({"scenes": ["scenes/start.json"]})");
        Write("content/scenes/start.json", R"({"objects": [{"name": "Start"}]})");
        Write("content/prefabs/leaf.json", R"({"object": {"name": "Leaf"}})");
        // 24 files, each holding two of the next: 16 million objects if nothing stops it.
        for (int i = 0; i < 24; ++i) {
            std::string next = i == 23 ? "prefabs/leaf.json" : "prefabs/d" + std::to_string(i + 1) + ".json";
            Write("content/prefabs/d" + std::to_string(i) + ".json",
                  R"({"object": {"name": "D", "children": [{"prefab": ")" + next + R"("}, {"prefab": ")" + next +
                      R"("}]}})");
        }
        Write("outside/secret.json", R"({"object": {"name": "Secret"}})");
        fs::create_directories(root / "data");
        fs::create_symlink(root / "outside/secret.json", root / "content/prefabs/out.json");
        fs::create_symlink(root / "outside", root / "content/linked");
        fs::create_symlink(root / "outside", root / "data/linked");
        ASSERT_EQ(::mkfifo((root / "content/fifo.json").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((root / "fifo.tts").c_str(), 0600), 0);
        fs::create_directories(root / "fifo-data");
        ASSERT_EQ(::mkfifo((root / "fifo-data/prefs.db").c_str(), 0600), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    static void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }

    /// Everything below the sandbox except the data folders, as relative paths.
    static std::set<std::string> OutsideData() {
        std::set<std::string> all;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            std::string rel = fs::relative(it->path(), root).string();
            if (rel.starts_with("data") || rel.starts_with("fifo-data")) continue;
            all.insert(rel);
        }
        return all;
    }

    static inline fs::path root;
};

struct HostileCase {
    const char* what;
    std::string scene;     // the objects of the scene file, as JSON
    std::string expected;  // must appear in the output
};

/// A scene with one object carrying one component with one field, and a floor (so that a navigation
/// mesh would bake and its cache be written, were the path let through).
std::string OneField(const std::string& type, const std::string& field, const std::string& value) {
    return R"([{"name": "X", "components": [{"type": ")" + type + R"(", "fields": {")" + field + R"(": ")" + value +
           R"("}}]}, {"name": "Floor", "components": [{"type": "BoxCollider", "fields": {"size": [10, 0.2, 10]}}]}])";
}

TEST_F(HostileContentTest, EachCaseGivesItsErrorAndNothingIsWrittenOutsideTheDataFolder) {
    const std::string abs = (root / "outside").string();
    const std::vector<HostileCase> cases = {
        {"prefab climbing out", R"([{"name": "X", "prefab": "../../outside/secret.json"}])",
         "/objects/0/prefab: prefab '../../outside/secret.json' climbs out with '..'"},
        {"prefab absolute", R"([{"name": "X", "prefab": ")" + abs + R"(/secret.json"}])",
         "/objects/0/prefab: prefab '" + abs + "/secret.json' is an absolute path"},
        {"prefab through a link", R"([{"name": "X", "prefab": "prefabs/out.json"}])",
         "/objects/0/prefab: prefab 'prefabs/out.json' leads out through a link"},
        {"field through a linked folder", OneField("MeshRenderer", "texture", "linked/secret.json"),
         "/objects/0/components/0/fields/texture: 'linked/secret.json' leads out through a link"},
        {"cache climbing out", OneField("NavMeshSurface", "cacheFile", "../escape.navmesh"),
         "/objects/0/components/0/fields/cacheFile: '../escape.navmesh' climbs out with '..'; a path in a "
         "content file stays inside the data folder"},
        {"cache absolute", OneField("NavMeshSurface", "cacheFile", abs + "/abs.navmesh"),
         "/fields/cacheFile: '" + abs + "/abs.navmesh' is an absolute path"},
        {"cache through a link in the data folder", OneField("NavMeshSurface", "cacheFile", "linked/x.navmesh"),
         "/fields/cacheFile: 'linked/x.navmesh' leads out through a link"},
        {"mesh", OneField("MeshRenderer", "mesh", "../outside/secret.json"),
         "/fields/mesh: '../outside/secret.json' climbs out with '..'"},
        {"texture", OneField("MeshRenderer", "texture", "/etc/passwd"), "/fields/texture: '/etc/passwd' is an absolute path"},
        {"sprite", OneField("Image", "sprite", "linked/secret.json"), "/fields/sprite: 'linked/secret.json' leads out"},
        {"sound", OneField("AudioSource", "clip", "../../etc/passwd"), "/fields/clip: '../../etc/passwd' climbs out"},
        {"doubling prefab chain", R"([{"name": "X", "prefab": "prefabs/d0.json"}])",
         "objects (prefab chain: prefabs/d0.json -> prefabs/d1.json -> prefabs/d2.json"},
    };
    const std::set<std::string> before = OutsideData();
    for (size_t i = 0; i < cases.size(); ++i) {
        const HostileCase& c = cases[i];
        const std::string file = "content/levels/case" + std::to_string(i) + ".json";
        Write(file, R"({"objects": )" + c.scene + "}");
        RunResult run = RunTiptoe({"--headless", "--frames", "3", "--data-dir", (root / "data").string(),
                                   "--content", (root / "content").string(), "--scene-file",
                                   (root / file).string()});
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.what << "\n" << run.output;
    }
    std::set<std::string> after = OutsideData();
    for (size_t i = 0; i < cases.size(); ++i) after.erase("content/levels/case" + std::to_string(i) + ".json");
    after.erase("content/levels");
    EXPECT_EQ(after, before) << "files appeared outside the data folder";
}

TEST_F(HostileContentTest, ACacheInsideTheDataFolderIsWrittenThere) {
    Write("content/levels/navmesh.json", R"({"objects": [
        {"name": "Floor", "components": [{"type": "BoxCollider", "fields": {"size": [10, 0.2, 10]}}]},
        {"name": "Nav", "components": [{"type": "NavMeshSurface", "fields": {"cacheFile": "cache/level.navmesh"}}]}]})");
    RunResult run = RunTiptoe({"--headless", "--frames", "3", "--data-dir", (root / "data").string(), "--content",
                               (root / "content").string(), "--scene-file",
                               (root / "content/levels/navmesh.json").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(root / "data/cache/level.navmesh")) << run.output;
}

TEST_F(HostileContentTest, AFifoIsRefusedInsteadOfWaitedOn) {
    const std::string content = (root / "content").string();
    // As the scene file: refused, the run fails.
    RunResult scene = RunTiptoe({"--headless", "--frames", "3", "--data-dir", (root / "data").string(), "--content",
                                 content, "--scene-file", (root / "content/fifo.json").string()});
    EXPECT_EQ(scene.status, 1) << scene.output;
    EXPECT_NE(scene.output.find("fifo.json: cannot read the scene file: it is a FIFO, not a file"), std::string::npos)
        << scene.output;
    // As the script: refused before anything runs.
    RunResult script = RunTiptoe({"--headless", "--data-dir", (root / "data").string(), "--content", content,
                                  "--script", (root / "fifo.tts").string()});
    EXPECT_EQ(script.status, 2) << script.output;
    EXPECT_NE(script.output.find("fifo.tts: cannot read the script: it is a FIFO, not a file"), std::string::npos)
        << script.output;
    // As the saved store: set aside like a corrupt store, and the game plays with a fresh one.
    RunResult store = RunTiptoe({"--headless", "--frames", "3", "--data-dir", (root / "fifo-data").string(),
                                 "--content", content});
    EXPECT_EQ(store.status, 0) << store.output;
    EXPECT_NE(store.output.find("prefs.db is unreadable or corrupt (it is a FIFO, not a file); it was moved aside"),
              std::string::npos)
        << store.output;
    EXPECT_TRUE(fs::is_regular_file(root / "fifo-data/prefs.db")) << "a fresh store took the name";
}

}  // namespace
}  // namespace tiptoe
