// The executable's command line: a bad value, an empty path, an unknown flag or a script that cannot be
// read stops it with a message naming the flag, the usage line and a non-zero exit, instead of a
// headless run without a frame limit (that never ends) or a quiet default.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/app/RunTiptoe.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

// Each test starts the executable through RunTiptoe and judges it only by its exit status and by
// text found in its output. The fixture builds a scratch folder of small scripts before a test and
// deletes it afterwards, so no saved data passes from one test to the next. One table holds the
// command lines that must be refused. The other two tests expect a successful run, one with an
// unusable data folder and one that starts in the second mode.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("tiptoe-options-" + std::to_string(::getpid()));
        // A folder named like a script gives a path that exists but cannot be read as a file. This
        // call also creates dir itself, so it must come before the streams below, which do not
        // create folders.
        fs::create_directories(dir / "a-folder.tts");
        // The bad value sits in the script's own "#!" line, so the error is expected to name
        // header.tts:1.
        std::ofstream(dir / "header.tts") << "#! --frames abc\nframes 1\n";
        std::ofstream(dir / "ok.tts") << "frames 2\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

struct BadCommandLine {
    // Needs at least one entry, since the loop reads args[0] unchecked.
    std::vector<std::string> args;
    std::string expected;  // must appear in the output
};

TEST_F(OptionsTest, ABadCommandLineExitsWithTheErrorAndTheUsageLine) {
    const std::string data = (dir / "data").string();
    const std::vector<BadCommandLine> cases = {
        {{"--frames", "abc"}, "error: --frames expects a whole number of frames (0 or more), got 'abc'"},
        {{"--frames", "-5"}, "error: --frames expects a whole number of frames (0 or more), got '-5'"},
        {{"--frames", "1e30"}, "error: --frames expects a whole number of frames (0 or more), got '1e30'"},
        {{"--frames"}, "error: --frames needs a value"},
        {{"--seed", "-1"}, "error: --seed expects a whole number (0 or more), got '-1'"},
        {{"--scene", "one"}, "error: --scene expects a scene number"},
        {{"--frame-time", "0"}, "error: --frame-time expects seconds above 0 and at most 1, got '0'"},
        {{"--size", "99999x10"}, "error: --size expects WIDTHxHEIGHT"},
        {{"--data-dir", ""}, "error: --data-dir needs a value, got an empty text"},
        {{"--frame", "10"}, "error: unknown option '--frame'"},
        {{"--level", "2:0"}, "error: --level expects MODE:LEVEL, zero-based: mode 0 or 1 and level 0 to 9, such as 0:3, got '2:0'"},
        {{"--level", "0:10"}, "error: --level expects MODE:LEVEL, zero-based: mode 0 or 1 and level 0 to 9, such as 0:3, got '0:10'"},
        {{"--level", "3"}, "error: --level expects MODE:LEVEL"},
        {{"--level", "0:-1"}, "error: --level expects MODE:LEVEL"},
        {{"--level-index"}, "error: --level-index needs a value"},
        {{"--level-index", ""}, "error: --level-index needs a value, got an empty text"},
        {{"--script", (dir / "missing.tts").string()}, "missing.tts: cannot read the script"},
        {{"--script", (dir / "a-folder.tts").string()}, "a-folder.tts: cannot read the script: it is a folder, not a file"},
        {{"--script", (dir / "header.tts").string()}, "header.tts:1: --frames expects a whole number"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless"};
        // The --data-dir row brings its own value, so adding ours would give the flag twice. Other
        // rows get the scratch folder.
        if (c.args[0] != "--data-dir") args.insert(args.end(), {"--data-dir", data});
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = RunTiptoe(args, 20);
        EXPECT_EQ(run.status, 2) << c.args[0] << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: tiptoe [options]"), std::string::npos) << run.output;
        // The check is reversed here: npos means the text is absent.
        EXPECT_EQ(run.output.find("running headless"), std::string::npos) << "the game must not start\n" << run.output;
    }
}

TEST_F(OptionsTest, ADataFolderThatCannotBeMadeStillPlaysWithoutSavingAndSaysSo) {
    // A regular file cannot have children, so creating a-file/data fails whatever the user's
    // permissions.
    std::ofstream(dir / "a-file") << "x";
    RunResult run = RunTiptoe({"--headless", "--frames", "3", "--data-dir", (dir / "a-file/data").string(),
                               "--script", (dir / "ok.tts").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("progress will not be saved this time"), std::string::npos) << run.output;
}

TEST_F(OptionsTest, StartingInTheSecondModeOpensItUpToTheLevelAndAllOfTheFirstMode) {
    std::ofstream(dir / "prefs.tts") << "print pref currentMode\nprint pref currentLevel\n"
                                        "print pref mode0_UnlockLevel\nprint pref mode1_UnlockLevel\n";
    // Both numbers count from zero, so 1:2 is the second mode's third level.
    RunResult run = RunTiptoe({"--headless", "--scene", "1", "--level", "1:2", "--data-dir", (dir / "data").string(),
                               "--script", (dir / "prefs.tts").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    // The unlock values are counts: 10 covers levels 0 to 9 of the first mode, and 3 covers levels
    // 0 to 2 of the second. Matching one joined string also checks the order of the lines.
    EXPECT_NE(run.output.find("pref currentMode = 1\npref currentLevel = 2\npref mode0_UnlockLevel = 10\n"
                              "pref mode1_UnlockLevel = 3\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace tiptoe
