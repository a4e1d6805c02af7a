// The progress of a frame-by-frame blend: which frames blend and where the progress ends.
#include "engine/core/Tween.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiptoe {
namespace {

struct Case {
    const char* what;
    float start, end, step;
    Tween::Stop stop;
    std::vector<float> seen;  // the progress each blending frame sees
};

TEST(Tween, StepsUntilTheEndAsItsStopRuleSays) {
    const std::vector<Case> cases = {
        {"reaching the end exactly ends it", 0.0f, 1.0f, 0.25f, Tween::Stop::Reached, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"landing on the end exactly blends once more when it must pass", 0.0f, 1.0f, 0.25f, Tween::Stop::Passed,
         {0.25f, 0.5f, 0.75f, 1.0f, 1.25f}},
        {"a last step overshoots the end", 0.0f, 1.0f, 0.4f, Tween::Stop::Reached, {0.4f, 0.8f, 1.2f}},
        {"it goes on from where the caller's progress stands", 0.5f, 1.0f, 0.25f, Tween::Stop::Reached, {0.75f, 1.0f}},
        {"already at its end, no frame blends", 1.0f, 1.0f, 0.25f, Tween::Stop::Reached, {}},
        {"past its end, none either when it must pass", 1.5f, 1.0f, 0.25f, Tween::Stop::Passed, {}},
        {"a zero-length blend passing its end blends once", 0.0f, 0.0f, 0.5f, Tween::Stop::Passed, {0.5f}},
    };
    for (const Case& c : cases) {
        float progress = c.start;
        Tween tween(progress, c.end, c.stop);
        std::vector<float> seen;
        while (tween.Step(c.step) && seen.size() < 20) seen.push_back(tween.Progress());
        EXPECT_EQ(seen, c.seen) << c.what;
        // The progress is the caller's: it stays where the last step left it.
        EXPECT_EQ(progress, seen.empty() ? c.start : seen.back()) << c.what;
    }
}

TEST(Tween, ClampedHoldsTheWeightWithinZeroToOneAndReadsResets) {
    float progress = -0.5f;
    Tween tween(progress, 3.0f);
    EXPECT_EQ(tween.Clamped(), 0.0f);
    ASSERT_TRUE(tween.Step(1.0f));
    EXPECT_EQ(tween.Clamped(), 0.5f);
    ASSERT_TRUE(tween.Step(1.0f));
    EXPECT_EQ(tween.Progress(), 1.5f);
    EXPECT_EQ(tween.Clamped(), 1.0f);
    progress = 0.0f;  // another routine sharing the progress resets it: the blend starts over
    EXPECT_EQ(tween.Clamped(), 0.0f);
    ASSERT_TRUE(tween.Step(0.25f));
    EXPECT_EQ(tween.Progress(), 0.25f);
}

}  // namespace
}  // namespace tiptoe
