// The script driver on bad scripts: each one fails naming the script line, and none hangs or crashes.
#include <cstdio>

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "engine/core/EventHook.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

class Lamp : public Component {
public:
    int count = 0;
    Ref<GameObject> partner;
    Ref<Lamp> twin;
    std::vector<Ref<GameObject>> others;
    EventHook onSwitch;

    static void Register(TypeBuilder<Lamp>& t) {
        t.Field("count", &Lamp::count);
        t.Field("partner", &Lamp::partner);
        t.Field("twin", &Lamp::twin);
        t.Field("others", &Lamp::others);
        t.Field("onSwitch", &Lamp::onSwitch);
        t.Operation("Switch", &Lamp::Switch);
    }
    void Switch() {
        ++count;
        onSwitch.Invoke();
    }
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Global().Register<Lamp>("Lamp");
        std::string error;
        auto doc = ParseScene("room.json", R"({"objects": [
            {"name": "A", "components": [{"type": "Lamp", "fields": {"partner": "B", "twin": "B", "others": ["B", "A"]}}]},
            {"name": "B", "components": [{"type": "Lamp"}]}]})",
                              error);
        ASSERT_TRUE(doc) << error;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors));
    }

    /// Runs the script as the app does, for at most maxFrames frames; true when it ran to its end.
    bool Run(const std::string& text, int maxFrames = 600) {
        runner.LoadText("test.tts", text);
        for (int frame = 0; frame < maxFrames && !world.QuitRequested(); ++frame) {
            if (!runner.BeforeFrame()) break;
            world.Frame(1.0f / 60.0f);
            runner.AfterFrame();
        }
        return runner.Finished() && !runner.FailedScript();
    }

    World world;
    ScriptRunner runner{world};
};

struct BadScript {
    const char* what;
    const char* text;
    const char* expected;  // must appear in the error
};

// Deep enough that writing the value into a message ran out of stack.
const std::string kDeepValue = "set A Lamp.count " + std::string(100000, '[') + std::string(100000, ']');

// A line of tens of megabytes was copied whole into the message (and measured against every command).
const std::string kHugeWord = "echo x\n" + std::string(20'000'000, 'z') + "\nframes 1";

class ScriptErrorTest : public ScriptRunnerTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(ScriptErrorTest, FailsNamingTheLine) {
    EXPECT_FALSE(Run(GetParam().text)) << GetParam().what;
    EXPECT_TRUE(runner.FailedScript())
        << GetParam().what << ": the script did not end within the frames given";
    EXPECT_NE(runner.Error().find(GetParam().expected), std::string::npos) << runner.Error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrorTest,
    ::testing::Values(
        // Numbers past int's range, or nan and inf, made undefined casts and waits that never end.
        BadScript{"frames huge", "frames 1e200", "test.tts:1: frames: expected 0 or more frames, got 1e200"},
        BadScript{"frames nan", "echo x\nframes nan", "test.tts:2: expected a number, got 'nan'"},
        BadScript{"within nan", "wait-until exists Nowhere true within nan",
                  "test.tts:1: expected a number, got 'nan'"},
        BadScript{"wait-real inf", "wait-real inf", "test.tts:1: expected a number, got 'inf'"},
        // A huge time scale made one frame run about 1e12 physics steps.
        BadScript{"timescale huge", "timescale 1e12\nframes 1",
                  "test.tts:1: timescale: expected 0 to 100, got 1e12"},
        // Waits of thousands of years ran until the frame limit, or for ever without one.
        BadScript{"wait huge", "echo x\nwait 1e12", "test.tts:2: wait: expected 0 to 3600 seconds, got 1e12"},
        BadScript{"wait negative", "wait -5", "test.tts:1: wait: expected 0 to 3600 seconds, got -5"},
        BadScript{"wait-real huge", "wait-real 1e9", "test.tts:1: wait-real: expected 0 to 3600 seconds, got 1e9"},
        BadScript{"within huge", "wait-until exists Nowhere true within 1e300",
                  "test.tts:1: wait-until ... within: expected 0 to 3600 seconds, got 1e300"},
        // The object's own operations read their argument unchecked: a missing one threw.
        BadScript{"object op without arg", "call A GameObject.SetActive",
                  "test.tts:1: GameObject.SetActive takes a bool, given no argument"},
        BadScript{"object op wrong arg", "call A GameObject.SendMessage 3",
                  "test.tts:1: GameObject.SendMessage takes a text, given an int"},
        BadScript{"deep value", kDeepValue.c_str(),
                  "test.tts:1: set Lamp.count: expected a whole number, found \"[[["},
        // A value that is not UTF-8 (a script saved as Latin-1) threw while the message was written.
        BadScript{"not UTF-8", "set A Lamp.count caf\xe9",
                  "test.tts:1: set Lamp.count: expected a whole number, found \"caf"},
        BadScript{"huge word", kHugeWord.c_str(), "test.tts:2: unknown command 'zzzz"},
        BadScript{"line break in a word", "set \"A\x1b[2K\" Lamp.count 1", "\\x1b[2K"}));

TEST_F(ScriptRunnerTest, AHugeLineIsNamedInAMessageOfBoundedLength) {
    EXPECT_FALSE(Run(kHugeWord));
    EXPECT_LT(runner.Error().size(), 2100u);
    EXPECT_TRUE(runner.Error().ends_with("... (20000018 bytes)")) << runner.Error().substr(1900);
}

TEST_F(ScriptRunnerTest, TheLogCopyKeepsTheLatestLinesWithinItsBound) {
    runner.LoadText("test.tts", "");
    Log::Info("the very first line");
    // About 6 MB of log: a long walkthrough's worth.
    const std::string filler(200, '.');
    Log::SetEcho(false);
    for (int i = 0; i < 30000; ++i) Log::Info("line " + std::to_string(i) + " " + filler);
    Log::SetEcho(true);
    Log::Info("the very last line");
    EXPECT_LE(runner.LogCopyBytes(), size_t{1} << 20);
    EXPECT_TRUE(Run("expect log \"the very last line\"\nexpect log \"line 29000 \"")) << runner.Error();
    EXPECT_FALSE(Run("expect log \"the very first line\""));
}

TEST_F(ScriptRunnerTest, FieldsWhoseTargetWasDestroyedReadAsNull) {
    testing::internal::CaptureStdout();
    bool ok = Run(R"(print field A Lamp.partner
call B GameObject.Destroy
frames 1
expect exists B false
print field A Lamp.partner
print field A Lamp.twin
print field A Lamp.others
expect field A Lamp.partner null)");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << runner.Error();
    EXPECT_EQ(out,
              "field A Lamp.partner = B\n"
              "field A Lamp.partner = null\n"
              "field A Lamp.twin = null\n"
              "field A Lamp.others = [null, A]\n");
}

// The browser test tells a stopped game from a running one by this count.
TEST_F(ScriptRunnerTest, FrameReadsHowManyFramesTheGameHasRun) {
    testing::internal::CaptureStdout();
    bool ok = Run("print frame\nframes 3\nprint frame\nframes 1\nprint frame");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << runner.Error();
    long long a = -1, b = -1, c = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "frame = %lld\nframe = %lld\nframe = %lld", &a, &b, &c), 3) << out;
    EXPECT_EQ(b - a, 3) << out;
    EXPECT_EQ(c - b, 1) << out;
}

}  // namespace
}  // namespace tiptoe
