// The connectivity check: one callback per check with yes only for an answer in under 120 ms within the
// time-out, busy checks ignored, game time held at time scale 0, and real pings of 127.0.0.1.
#include "game/promo/CheckInternetPing_KJ.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/GameConfig.h"

namespace tiptoe {
namespace {

/// A ping that answers after a number of polls with a given round-trip time (or never).
class ScriptedProbe : public PingProbe {
public:
    ScriptedProbe(int pollsBeforeAnswer, int milliseconds) : polls_(pollsBeforeAnswer), ms_(milliseconds) {}
    // The count drops by one per call until the answer. With 2 polls the first two calls return
    // false, the third finds 0 and sets the answer, and later calls return the stored flag because
    // the count is then -1. A count that starts at -1 never gets there.
    bool IsDone() override { return polls_ >= 0 && polls_-- == 0 ? (answered_ = true) : answered_; }
    // Before the answer the time is -1, the same value a real ping without an answer gives.
    int Time() const override { return answered_ ? ms_ : -1; }
    std::string Method() const override { return "scripted"; }

private:
    int polls_;
    int ms_;
    bool answered_ = false;
};

class CheckInternetPingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes(TypeRegistry::Global());
        GameConfig::Reset();
        check = world.CreateObject("Ping")->AddComponent<CheckInternetPing_KJ>();
    }
    void TearDown() override {
        // The factory is static and outlives the fixture, so a scripted one left in place would be
        // used by the next test.
        CheckInternetPing_KJ::probeFactory = nullptr;
        GameConfig::Reset();
    }
    /// Every probe of this test answers after `polls` polls in `ms` milliseconds (`polls` -1: never).
    void Probes(int polls, int ms) {
        // The values are captured by copy because the factory runs after this function has
        // returned. It makes a new probe for each check, as a probe's count is used up by polling.
        CheckInternetPing_KJ::probeFactory = [polls, ms](const std::string&) {
            return std::make_unique<ScriptedProbe>(polls, ms);
        };
    }
    // Stores one entry per callback, so the length of the list shows how many callbacks came as
    // well as what they said.
    void Check() {
        check->CheckInternetConnection([this](bool answer, PingProbe& p) {
            answers.push_back(answer);
            times.push_back(p.Time());
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.1f);
    }

    World world;
    CheckInternetPing_KJ* check = nullptr;
    std::vector<bool> answers;
    std::vector<int> times;
};

TEST_F(CheckInternetPingTest, YesOnlyForAnAnswerUnder120MillisecondsWithinTheTimeOut) {
    struct Case {
        int polls, ms;
        bool answer;
    };
    // 119 and 120 ms sit on both sides of the strict limit. The 150 ms case answers in time but
    // too slowly, and the -1 case ends through the time-out.
    for (Case c : {Case{2, 30, true}, Case{0, 119, true}, Case{0, 120, false}, Case{3, 150, false}, Case{-1, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.polls) + " polls, " + std::to_string(c.ms) + " ms");
        answers.clear();
        Probes(c.polls, c.ms);
        Check();
        Frames(15);  // 1.5 s against the 1 s time-out
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.answer);
        // After a yes, a no or a time-out alike, the check must be free again with its count at
        // zero, or the next one would be ignored or cut short.
        EXPECT_FALSE(check->busy);
        EXPECT_EQ(check->tempTime, 0.0f);
    }
}

TEST_F(CheckInternetPingTest, ACheckWhileOneRunsGetsNoCallbackAndTheNextStartsFromZero) {
    Probes(-1, 0);
    Check();
    Frames(3);
    EXPECT_TRUE(check->busy);
    // Three frames of 0.1 s have been counted, and the check is still well inside its one-second
    // time-out.
    EXPECT_NEAR(check->tempTime, 0.3f, 1e-4);
    Check();
    Frames(10);
    // Thirteen frames make 1.3 s, past the time-out. Two checks were asked for, but only the first
    // one reports.
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    Probes(5, 40);
    Check();
    // The first step runs inside the call and adds the last frame's time to a fresh count.
    EXPECT_NEAR(check->tempTime, 0.1f, 1e-4);
    Frames(10);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(CheckInternetPingTest, AtTimeScaleZeroTheWaitDoesNotGrowAndOnlyTheAnswerEndsTheCheck) {
    world.GetTime().SetTimeScale(0.0f);
    Probes(50, 20);
    Check();
    // These frames would be four seconds at normal speed, four times the time-out. The probe is
    // still polled each frame, but its 50 empty polls are not used up yet; the 20 frames after
    // these finish them.
    Frames(40);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(check->tempTime, 0.0f);
    Frames(20);
    EXPECT_EQ(answers, (std::vector<bool>{true}));
}

TEST_F(CheckInternetPingTest, ARealPingOfThisMachineWithAClockThatSays119Or120Milliseconds) {
    for (auto [elapsed, answer] : {std::pair{119.0, true}, std::pair{120.0, false}}) {
        SCOPED_TRACE(elapsed);
        answers.clear();
        times.clear();
        // The copy in the capture is needed because C++17 does not let a lambda capture a
        // structured binding directly.
        CheckInternetPing_KJ::probeFactory = [elapsed = elapsed](const std::string& address) {
            // The first reading is the sending; every later one is `elapsed` after it.
            auto readings = std::make_shared<int>(0);
            // The count is shared through a pointer so that copies of the clock go on from the
            // same reading instead of each starting again at the sending time.
            PingClock clock = [readings, elapsed] { return (*readings)++ == 0 ? 5000.0 : 5000.0 + elapsed; };
            std::string error;
            return StartPing(address, 53, clock, error);
        };
        // The loop below gives at most 100 × 0.01 s = 1 s of game time, so the time-out cannot be
        // what ends the check.
        check->timeOut = 5.0f;
        Check();
        for (int i = 0; i < 100 && answers.empty(); ++i) {
            world.Frame(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(times[0], static_cast<int>(elapsed));
        EXPECT_EQ(answers[0], answer);
    }
}

TEST_F(CheckInternetPingTest, ARealPingOfThisMachineAnswersQuickly) {
    GameConfig::Set("ping.address", "127.0.0.1");
    std::string method;
    check->timeOut = 5.0f;
    check->CheckInternetConnection([&](bool answer, PingProbe& p) {
        answers.push_back(answer);
        times.push_back(p.Time());
        method = p.Method();
    });
    for (int i = 0; i < 100 && answers.empty(); ++i) {
        world.Frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0]);
    EXPECT_GE(times[0], 0);
    // Either method will do, since whether a process may send ICMP depends on the system's
    // settings.
    EXPECT_TRUE(method == "icmp" || method == "tcp") << method;
}

// A bad address counts as done at once with time -1, so a caller that waits for the end is not
// held until its time-out, and the error text names the address.
TEST(PingTest, ABadAddressIsDoneWithoutAnAnswer) {
    std::string error;
    auto probe = StartPing("not-an-address", 53, nullptr, error);
    EXPECT_TRUE(probe->IsDone());
    EXPECT_EQ(probe->Time(), -1);
    EXPECT_NE(error.find("not-an-address"), std::string::npos);
}

}  // namespace
}  // namespace tiptoe
