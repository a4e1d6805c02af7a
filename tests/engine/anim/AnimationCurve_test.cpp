/*
 * Checks how a curve turns a time into a value, and how it is read from and written to JSON. Times
 * outside the keys go through the wrap mode first, then the segment they fall in is read by the
 * curve mode. Evaluate also keeps a remembered segment between calls, so repeated reads on one
 * curve are compared with reads on fresh ones. The JSON reader is tried with good input and with
 * broken input whose message must name the fault.
 */
#include "engine/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tiptoe {
namespace {

TEST(AnimationCurveTest, EvaluatesEachModeAndWrap) {
    AnimationCurve linear({{0, 0}, {1, 10}, {3, 0}});
    AnimationCurve constant({{0, 0}, {1, 10}, {3, 0}}, CurveMode::Constant);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // A key is time, value, slope in, slope out. Leaving at slope 2, the curve is near 0.02 at
    // time 0.01.
    AnimationCurve sloped({{0, 0, 0, 2}, {1, 1, 0, 0}},
                          CurveMode::Smooth);  // leaves the first key at slope 2
    AnimationCurve loop({{0, 0}, {2, 4}});
    loop.wrap = CurveWrap::Loop;
    AnimationCurve pingPong({{0, 0}, {2, 4}});
    pingPong.wrap = CurveWrap::PingPong;
    struct Case {
        const AnimationCurve* curve;
        float time, expected;
    };
    // With default wrap, times outside the keys hold the end values. Loop folds 2.5 to 0.5 and
    // -0.5 to 1.5; ping-pong runs back after 2, so 3 reads as 1. Ease at 0.25 is 3 * 0.0625 - 2 *
    // 0.015625 = 0.15625.
    const Case cases[] = {
        {&linear, 0.5f, 5},       {&linear, 2, 5},         {&linear, -1, 0},      {&linear, 9, 0},
        {&constant, 0.99f, 0},    {&constant, 1, 10},      {&constant, 2.9f, 10}, {&ease, 0.5f, 0.5f},
        {&ease, 0.25f, 0.15625f}, {&sloped, 0.01f, 0.02f}, {&loop, 2.5f, 1},      {&loop, -0.5f, 3},
        {&pingPong, 3, 2},        {&pingPong, 5, 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.time), c.expected, 2e-3f) << "t = " << c.time;
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0.0f);
}

// A curve remembers the segment it last read; whatever order the times come in (a clip playing on, a
// loop wrapping, a jump back to a state's start, a key's own time) it reads what a fresh curve reads.
TEST(AnimationCurveTest, ReadsTheSameWhateverOrderTheTimesComeIn) {
    const std::vector<Keyframe> keys = {{0, 0}, {0.5f, 2}, {1, -1}, {1.5f, 4}, {2, 4}, {3, 0}};
    for (CurveMode mode : {CurveMode::Linear, CurveMode::Smooth, CurveMode::Constant}) {
        AnimationCurve curve(keys, mode);
        const float times[] = {0.1f, 0.2f, 0.6f, 0.7f, 1.2f, 2.5f, 0.3f, 0.5f, 1.0f, 1.49f, 1.5f, 2.9f, 0.05f, 2.0f, 1.9f};
        for (float t : times) {
            EXPECT_EQ(curve.Evaluate(t), AnimationCurve(keys, mode).Evaluate(t)) << "t = " << t;
        }
        // Keys edited after a read: the remembered segment may no longer exist.
        curve.keys.resize(2);
        // The last read, 1.9, lay between the fourth and fifth keys, which are now gone.
        EXPECT_EQ(curve.Evaluate(0.25f), AnimationCurve({keys[0], keys[1]}, mode).Evaluate(0.25f));
    }
}

TEST(AnimationCurveTest, ReadsBothFieldFormsAndNamesWhatIsWrong) {
    AnimationCurve curve;
    std::string error;
    ASSERT_TRUE(ReadCurve(nlohmann::json::parse("[[0, 0], [1, 1]]"), curve, error)) << error;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.25f);
    ASSERT_TRUE(ReadCurve(nlohmann::json::parse(R"({"keys": [[0, 0, 0, 0], [1, 1, 0, 0]], "mode": "smooth",
                                                    "wrap": "loop"})"),
                          curve, error))
        << error;
    // Loop folds 1.25 to 0.25, and flat slopes then give the ease value.
    EXPECT_NEAR(curve.Evaluate(1.25f), 0.15625f, 1e-4f);
    EXPECT_EQ(FieldCodec<AnimationCurve>::Write(curve)["mode"], "smooth");

    struct Bad {
        const char* json;
        const char* says;
    };
    const Bad bad[] = {{"[[0, 0], [0, 1]]", "key 1 at time 0 does not come after"},
                       {"[[0, 0], [1]]", "key 1: a key is [time, value]"},
                       {R"({"keys": [], "mode": "wobbly"})", "mode is one of"},
                       {R"({"points": []})", "unknown key 'points'"},
                       {"3", "a curve is a list of keys"}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(ReadCurve(nlohmann::json::parse(b.json), curve, error)) << b.json;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.json << " said: " << error;
    }
}

}  // namespace
}  // namespace tiptoe
