// Timed routines: waits in game time under different time scales, stopping, nesting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

class Waiter : public Component {
public:
    std::vector<std::pair<int, uint64_t>> marks;  // (step, frame) pairs

    Routine WaitOneSecond() {
        marks.emplace_back(0, Frame());
        co_await WaitSeconds{1.0f};
        marks.emplace_back(1, Frame());
    }
    Routine Frames() {
        marks.emplace_back(0, Frame());
        co_await NextFrame{};
        marks.emplace_back(1, Frame());
        co_await NextFrame{};
        marks.emplace_back(2, Frame());
    }
    Routine Child() {
        co_await WaitSeconds{0.5f};
        marks.emplace_back(10, Frame());
    }
    Routine Parent() {
        co_await Child();
        marks.emplace_back(11, Frame());
    }
    Routine StopsItself() {
        marks.emplace_back(0, Frame());
        co_await NextFrame{};
        StopAllRoutines();
        marks.emplace_back(1, Frame());  // the current part finishes...
        co_await NextFrame{};
        marks.emplace_back(2, Frame());  // ...but it never resumes again
    }
    Routine WaitForFlag(std::shared_ptr<bool> flag, std::string why) {
        co_await WaitUntil{[](const std::shared_ptr<bool>& f, const std::string& w) { return *f && !w.empty(); },
                           flag, std::move(why)};
        marks.emplace_back(3, Frame());
        co_await WaitUntil{[this] { return marks.size() > 10; }};
    }
    uint64_t Frame() const { return GetWorld().GetTime().FrameCount(); }
};

// A capture that needs a destructor would be released twice by GCC 12 (see WaitUntil): it is refused.
static_assert(!std::is_constructible_v<WaitUntil, decltype([p = std::shared_ptr<bool>()] { return *p; })>);
static_assert(std::is_constructible_v<WaitUntil, decltype([p = static_cast<bool*>(nullptr)] { return *p; })>);

struct ScaleCase {
    float timeScale;
    int framesForOneSecond;  // at 60 frames per real second
};

class RoutineScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RoutineScaleTest, OneGameSecondTakesScaledRealTime) {
    World world;
    auto* w = world.CreateObject("o")->AddComponent<Waiter>();
    world.GetTime().SetTimeScale(GetParam().timeScale);
    w->StartRoutine(w->WaitOneSecond());
    ASSERT_EQ(w->marks.size(), 1u);  // the first part ran inside StartRoutine
    world.Step(GetParam().framesForOneSecond - 1, 1 / 60.0f);
    EXPECT_EQ(w->marks.size(), 1u) << "resumed too early";
    world.Step(1, 1 / 60.0f);
    ASSERT_EQ(w->marks.size(), 2u) << "did not resume on time";
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 60}, ScaleCase{0.25f, 240}, ScaleCase{2.0f, 30}));

TEST(Routine, TimeScaleZeroHoldsUntilResumed) {
    World world;
    auto* w = world.CreateObject("o")->AddComponent<Waiter>();
    w->StartRoutine(w->WaitOneSecond());
    world.GetTime().SetTimeScale(0.0f);
    world.Step(600, 1 / 60.0f);
    EXPECT_EQ(w->marks.size(), 1u);
    world.GetTime().SetTimeScale(1.0f);
    world.Step(60, 1 / 60.0f);
    EXPECT_EQ(w->marks.size(), 2u);
}

TEST(Routine, NextFrameResumesOncePerFrame) {
    World world;
    auto* w = world.CreateObject("o")->AddComponent<Waiter>();
    world.Step(1);
    w->StartRoutine(w->Frames());
    EXPECT_EQ(w->marks.size(), 1u);
    world.Step(1);
    EXPECT_EQ(w->marks.size(), 2u);
    world.Step(1);
    EXPECT_EQ(w->marks.size(), 3u);
    EXPECT_EQ(w->marks[2].second, w->marks[1].second + 1);
}

// What the wait keeps alive is held once while it waits and let go once the routine is gone: a second
// release (the compiler fault WaitUntil steers around) shows as a count below these, or a crash.
TEST(Routine, WaitUntilChecksOncePerFrameAndHoldsItsArgumentsOnce) {
    auto flag = std::make_shared<bool>(false);
    {
        World world;
        auto* w = world.CreateObject("o")->AddComponent<Waiter>();
        w->StartRoutine(w->WaitForFlag(flag, std::string(40, 'x')));
        world.Step(3);
        EXPECT_TRUE(w->marks.empty());
        EXPECT_EQ(flag.use_count(), 3);  // here, the routine's parameter, the wait's copy
        *flag = true;
        world.Step(1);
        ASSERT_EQ(w->marks.size(), 1u);
        EXPECT_EQ(w->marks[0].second, 3u);
        EXPECT_EQ(flag.use_count(), 2);  // the wait that held it is over
        w->StopAllRoutines();
        world.Step(1);
        EXPECT_EQ(flag.use_count(), 1);
        w->StartRoutine(w->WaitForFlag(flag, "held when the world goes"));
        EXPECT_EQ(w->marks.size(), 2u);  // already true: no frame passes
    }
    EXPECT_EQ(flag.use_count(), 1);
}

TEST(Routine, AwaitingAnotherRoutineWaitsForItsEnd) {
    World world;
    auto* w = world.CreateObject("o")->AddComponent<Waiter>();
    w->StartRoutine(w->Parent());
    world.Step(29);
    EXPECT_TRUE(w->marks.empty());
    world.Step(2);
    ASSERT_GE(w->marks.size(), 1u);
    EXPECT_EQ(w->marks[0].first, 10);
    world.Step(1);
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_EQ(w->marks[1].first, 11);
}

TEST(Routine, DeactivationStopsAndReactivationDoesNotRestart) {
    World world;
    GameObject* o = world.CreateObject("o");
    auto* w = o->AddComponent<Waiter>();
    w->StartRoutine(w->WaitOneSecond());
    world.Step(10);
    o->SetActive(false);
    EXPECT_EQ(world.Routines().CountOwnedBy(w), 0u);
    o->SetActive(true);
    world.Step(120);
    EXPECT_EQ(w->marks.size(), 1u);
}

TEST(Routine, StoppingFromInsideFinishesThePartAndNeverResumes) {
    World world;
    auto* w = world.CreateObject("o")->AddComponent<Waiter>();
    w->StartRoutine(w->StopsItself());
    world.Step(5);
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_EQ(w->marks[1].first, 1);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST(Routine, StopOneLeavesTheOthers) {
    World world;
    auto* w = world.CreateObject("o")->AddComponent<Waiter>();
    RoutineHandle a = w->StartRoutine(w->WaitOneSecond());
    w->StartRoutine(w->Frames());
    w->StopRoutine(a);
    world.Step(70);
    // Only the frame routine's marks arrive after the starts (0, 0), then 1 and 2.
    int ones = 0;
    for (auto& m : w->marks) ones += m.first == 1;
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(w->marks.back().first, 2);
}

TEST(Routine, DestroyedOwnerStopsItsRoutines) {
    World world;
    GameObject* o = world.CreateObject("o");
    auto* w = o->AddComponent<Waiter>();
    w->StartRoutine(w->WaitOneSecond());
    world.Destroy(o);
    world.Step(1);
    EXPECT_EQ(world.Routines().Count(), 0u);
    world.Step(100);  // nothing touches the freed component
}

}  // namespace
}  // namespace tiptoe
