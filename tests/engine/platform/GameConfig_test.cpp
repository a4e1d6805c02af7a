// The settings file: dotted keys, the data-folder file setting keys again, and wrong kinds of value
// reading as the default.
#include "engine/platform/GameConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tiptoe {
namespace {

// The settings are static state of GameConfig, so TearDown resets them to keep one test's values
// out of the next. The process id in the folder name keeps test runs going on at the same time
// apart.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("tiptoe-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        GameConfig::Reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    std::filesystem::path dir;
    std::string error;
};

TEST_F(GameConfigTest, DataFolderFileSetsSingleKeysAgain) {
    auto shipped = Write("shipped.json", R"({"ads": {"videoSeconds": 5, "first": {"ready": true}}, "ping": {"address": "127.0.0.1"}})");
    // Names one nested key. Its sibling videoSeconds must still read 5 below, which shows that
    // objects are merged key by key and "ads" is not replaced whole.
    auto mine = Write("mine.json", R"({"ads": {"first": {"ready": false}}})");
    ASSERT_TRUE(GameConfig::Load(shipped, mine, error)) << error;
    // The default is the opposite of the expected value, so a lookup that fell back to it would
    // fail the check.
    EXPECT_FALSE(GameConfig::Flag("ads.first.ready", true));
    EXPECT_EQ(GameConfig::Number("ads.videoSeconds", 0), 5);
    EXPECT_EQ(GameConfig::Text("ping.address"), "127.0.0.1");
    EXPECT_EQ(GameConfig::Text("ping.missing", "fallback"), "fallback");
    // A missing override file is not an error.
    ASSERT_TRUE(GameConfig::Load(shipped, dir / "absent.json", error));
    EXPECT_TRUE(GameConfig::Flag("ads.first.ready", false));
}

TEST_F(GameConfigTest, WrongKindsReadAsTheDefaultAndBadFilesAreNamed) {
    auto shipped = Write("shipped.json", R"({"a": {"text": 3, "number": "five", "flag": 1}})");
    ASSERT_TRUE(GameConfig::Load(shipped, {}, error));
    EXPECT_EQ(GameConfig::Text("a.text", "d"), "d");
    EXPECT_EQ(GameConfig::Number("a.number", 7), 7);
    EXPECT_TRUE(GameConfig::Flag("a.flag", true));

    // The text stops after the colon, so parsing fails, yet the shipped file loaded by the same
    // call stays readable.
    auto broken = Write("broken.json", R"({"a": )");
    EXPECT_FALSE(GameConfig::Load(shipped, broken, error));
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
    EXPECT_EQ(GameConfig::Number("a.text", 0), 3);  // what could be read stays
    EXPECT_FALSE(GameConfig::Load(dir / "none.json", {}, error));
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace tiptoe
