/*
 * Checks how the game's data folder is chosen and created. The first test passes plain strings to
 * DataDir::Choose, so the order of preference can be laid out as a table without changing the
 * environment. The fixture tests go through DataDir::Resolve, which reads XDG_DATA_HOME and HOME
 * from the process and makes the folder on disk. Those variables belong to the whole process, so
 * SetUp saves them and TearDown restores them around each test.
 */
#include "engine/platform/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

TEST(DataDirTest, ChoosesOverrideThenXdgThenHome) {
    struct Case {
        const char* overrideDir;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        {"/games/saves", "/xdg", "/home/p", "/games/saves"},
        {"", "/xdg", "/home/p", "/xdg/tiptoe"},
        {"", "", "/home/p", "/home/p/.local/share/tiptoe"},
        // A relative $XDG_DATA_HOME is not valid and is passed over.
        {"", "relative/xdg", "/home/p", "/home/p/.local/share/tiptoe"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.overrideDir) + "|" + c.xdg + "|" + c.home);
        EXPECT_EQ(DataDir::Choose(c.overrideDir, c.xdg, c.home), c.expected);
    }
    // A relative override is made absolute so messages name a real place.
    EXPECT_EQ(DataDir::Choose("saves", "", ""), fs::current_path() / "saves");
}

class DataDirResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tiptoe-datadir-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can
            // unset it again instead of leaving it as "".
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        fs::remove_all(dir);
    }
    fs::path dir;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(DataDirResolveTest, CreatesTheFolderFromTheEnvironment) {
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    DataDir::Result xdg = DataDir::Resolve();
    ASSERT_TRUE(xdg.Ok()) << xdg.error;
    EXPECT_EQ(xdg.path, dir / "xdg" / "tiptoe");
    EXPECT_TRUE(fs::is_directory(xdg.path));

    unsetenv("XDG_DATA_HOME");
    DataDir::Result home = DataDir::Resolve();
    ASSERT_TRUE(home.Ok()) << home.error;
    EXPECT_EQ(home.path, dir / "home" / ".local" / "share" / "tiptoe");
    EXPECT_TRUE(fs::is_directory(home.path));

    unsetenv("HOME");
    DataDir::Result none = DataDir::Resolve();
    EXPECT_FALSE(none.Ok());
    EXPECT_NE(none.error.find("--data-dir"), std::string::npos) << none.error;
}

TEST_F(DataDirResolveTest, NamesTheFolderWhenItCannotBeMade) {
    std::ofstream(dir / "blocker") << "a file where a folder should go";
    // The first target is itself a regular file and the second has that file as its parent, so
    // neither can become a folder.
    for (const fs::path& target : {dir / "blocker", dir / "blocker" / "tiptoe"}) {
        DataDir::Result result = DataDir::Resolve(target);
        EXPECT_FALSE(result.Ok()) << target;
        EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace tiptoe
