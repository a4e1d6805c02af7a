// Routes and their recordings: walk-to and look-at steer the husband through the virtual inputs only,
// --record writes the run as plain inputs and frames, and the recording replays the same run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/app/RunTiptoe.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TIPTOE_TEST_SOURCE_DIR) / "walkthrough" / "fixtures";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The lines a script printed with `print field ...`.
std::vector<std::string> Printed(const std::string& output) {
    std::vector<std::string> printed;
    for (auto& line : Lines(output)) {
        if (line.starts_with("field ")) printed.push_back(line);
    }
    return printed;
}

/// The three numbers of a printed "[x, y, z]".
std::vector<double> Vector(const std::string& line) {
    std::vector<double> v;
    std::string list = line.substr(line.find('[') + 1);
    std::istringstream in(list);
    for (std::string part; std::getline(in, part, ',');) v.push_back(std::stod(part));
    return v;
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tiptoe-recorder-" + std::to_string(::getpid()));
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string()});
        return RunTiptoe(args);
    }
    fs::path dir;
};

TEST_F(RecorderTest, ARecordedRouteIsPlainInputsAndReplaysTheSameRun) {
    const fs::path recording = dir / "out" / "around.tts";
    RunResult recorded = Run({"--script", (kFixtures / "around_the_wall.route").string(), "--record", recording.string()});
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_TRUE(fs::exists(recording)) << recorded.output;

    // Round the wall's end to the second point, within 0.3 m of it, and facing the lamp behind the wall:
    // eye at 1.6 m, the lamp's middle at 2 m, straight ahead.
    std::vector<std::string> printed = Printed(recorded.output);
    ASSERT_EQ(printed.size(), 4u) << recorded.output;
    std::vector<double> at = Vector(printed[1]);
    EXPECT_LT(std::hypot(at[0] - 4.0, at[2] + 6.0), 0.3) << printed[1];
    // The engine's angles: x up, y to the left, from facing -Z.
    const double degrees = 57.29578, dx = 4.0 - at[0], dz = -8.0 - at[2];
    EXPECT_NEAR(Vector(printed[3])[0], std::atan2(0.4, std::hypot(dx, dz)) * degrees, 0.5) << printed[3];
    EXPECT_NEAR(Vector(printed[2])[1], std::atan2(-dx, -dz) * degrees, 0.5) << printed[2];

    // Only plain commands: the authoring lines became comments above the inputs they applied, the
    // script's comments and indentation are kept, the first line points at the scene from the new
    // folder, and runs of frames are joined.
    std::vector<std::string> lines = Lines(ReadFile(recording));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "#! --scene-file " + fs::relative(kFixtures / "walk_room.json", dir / "out").generic_string() + " --seed 3");
    const std::set<std::string> plain = {"frames", "axis", "axis-clear", "expect", "print"};
    std::set<std::string> comments;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string first = lines[i].substr(lines[i].find_first_not_of(' '));
        if (first[0] == '#') {
            comments.insert(lines[i]);
            continue;
        }
        std::string command = first.substr(0, first.find(' '));
        EXPECT_TRUE(plain.count(command)) << "line " << i + 1 << ": " << lines[i];
        EXPECT_FALSE(command == "frames" && lines[i - 1].starts_with("frames")) << "line " << i + 1 << " is not joined";
    }
    for (const char* kept : {"# Round the end of the wall to the lamp behind it, then look up at it.", "# walk-to 4 -2",
                             "  # walk-to 4 -6 within 10", "# look-at Lamp", "# the end"})
        EXPECT_TRUE(comments.count(kept)) << kept;
    EXPECT_LT(lines.size(), 80u) << "inputs are decided in blocks, so the recording stays short";

    // Replayed from its own folder, it gives the same run to the last digit printed.
    RunResult replayed = Run({"--script", recording.string()});
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(Printed(replayed.output), printed) << replayed.output;
}

TEST_F(RecorderTest, AWalkBlockedByAWallFailsNamingTheLineAndLeavesTheOldRecording) {
    const fs::path route = dir / "blocked.route", recording = dir / "out" / "blocked.tts";
    std::ofstream(route) << "#! --scene-file " << (kFixtures / "walk_room.json").string()
                         << "\nframes 2\n# straight ahead, into the wall\nwalk-to 0 -6 within 3\n";
    std::ofstream(recording) << "the last good recording\n";
    RunResult run = Run({"--script", route.string(), "--record", recording.string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("blocked.route:4: walk-to 0 -6: not within 0.3 m after 3 s: he stands at (0, -3.5"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("was not written"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(recording), "the last good recording\n");
}

TEST_F(RecorderTest, BadAuthoringLinesFailNamingTheLine) {
    struct Case {
        std::string header, line, expected;
    };
    const std::string room = "#! --scene-file " + (kFixtures / "walk_room.json").string();
    const std::vector<Case> cases = {
        {room, "walk-to 1", "bad.route:3: usage: walk-to X Z [within SECONDS]"},
        {room, "walk-to 1 north", "bad.route:3: expected a number, got 'north'"},
        {room, "walk-to 1 2 within 4000", "bad.route:3: within: expected 0 to 3600 seconds, got 4000"},
        {room, "look-at 1 2", "bad.route:3: usage: look-at X Y Z [within SECONDS] | look-at PATH [within SECONDS]"},
        {room, "look-at Nobody", "bad.route:3: no object at path 'Nobody'"},
        {"#! --scene-file " + (kFixtures / "walk_room.json").string() + " --record x.tts", "frames 1",
         "error: " + (dir / "bad.route").string() + ":1: --record belongs on the command line"},
        {room, "#restart", "error: " + (dir / "bad.route").string() + ":3: --record: a #restart cannot be recorded"},
        // The game-play scene keeps the husband inactive until its opening cut scene has run.
        {"#! --scene 2", "walk-to 1 1", "bad.route:3: walk-to: the husband is not playing yet ('Player' is inactive"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "bad.route") << c.header << "\nframes 1\n" << c.line << "\n";
        RunResult run = Run({"--script", (dir / "bad.route").string(), "--record", (dir / "out" / "bad.tts").string()});
        EXPECT_NE(run.status, 0) << c.line;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.line << "\n" << run.output;
        EXPECT_FALSE(fs::exists(dir / "out" / "bad.tts")) << c.line;
    }
    RunResult alone = Run({"--record", (dir / "out" / "bad.tts").string()});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.output.find("error: --record needs --script FILE"), std::string::npos) << alone.output;
}

}  // namespace
}  // namespace tiptoe
