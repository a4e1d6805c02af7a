// The two face components on a head with one blend shape per enumeration value: expressions toggle in
// about a second, None returns the face to neutral, talking changes the lips on every 15th frame, and
// the scripted talking sequence plays its eight mouth movements.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "game/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/wife/FacialExpressions.h"
#include "game/wife/FacialImpression.h"

namespace tiptoe {
namespace {

// Both face components are driven against one MeshRenderer, and the blend shape weights are read
// back after stepping frames. FaceTest owns the world and the head; the two derived fixtures add
// their component, point it at the head, fill its list and run one frame before the test body.
// Weights stay on the head within a test, so the same request made twice first opens a shape and
// then closes it. The last test uses the bare fixture and takes its face from a parsed scene.
constexpr float kFrame = 1.0f / 60.0f;

class FaceTest : public ::testing::Test {
protected:
    // The comma expression lets a member initializer do the registration, which puts it ahead of
    // the world declared below.
    bool registered = (RegisterAllTypes(TypeRegistry::Global()), true);
    World world;
    MeshRenderer* head = world.CreateObject("Head")->AddComponent<MeshRenderer>();

    /// Runs frames until `seconds` have passed.
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame: 0.3 s gives 18 frames even when the division
        // lands a hair under 18.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Frame(kFrame);
    }
};

class ExpressionsTest : public FaceTest {
protected:
    FacialExpressions* face = nullptr;
    void SetUp() override {
        face = world.CreateObject("Face")->AddComponent<FacialExpressions>();
        face->head.Reset(head);
        // One entry per shape, each blending to 10 × (index + 1) (capped at 100).
        for (int i = 0; i < 17; ++i)
            face->expressionsList.push_back({static_cast<ExpressionTypes>(i), std::min(100, 10 * (i + 1)), i});
        // The loop gave this entry 90; the Smile checks count on 80.
        face->expressionsList[8] = {ExpressionTypes::Smile, 80, 8};
        world.Frame(kFrame);
    }
};

TEST_F(ExpressionsTest, AnExpressionBlendsInOverASecondAndAskingAgainBlendsItOut) {
    face->ChangeExpression("Smile");
    EXPECT_EQ(face->currentExpression, ExpressionTypes::Smile);
    Run(0.3f);
    const float early = head->GetBlendShapeWeight(8);
    // A linear one-second blend would stand at about 24 of 80 after 0.3 s, so passing 40 shows the
    // easing.
    EXPECT_GT(early, 40.0f) << "it eases out: most of the way early";
    EXPECT_LT(early, 80.0f);
    Run(0.75f);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(8), 80.0f);
    // The progress is back at zero once a blend completes, so the next one starts from its
    // beginning.
    EXPECT_FLOAT_EQ(face->_duration, 0.0f);
    face->ChangeExpression("Smile");
    Run(1.1f);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(8), 0.0f);
    // The other shapes are checked as well, since a toggle that hit a wrong index would leave one
    // open.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(head->GetBlendShapeWeight(i), 0.0f) << i;
}

TEST_F(ExpressionsTest, NoneReturnsOnlyTheShowingShapesToNeutral) {
    // The weights are set straight on the head, without any expression being asked for: None has
    // to go by what the head shows, not by what was requested last. Closed shapes must be left
    // out, because toggling them would open them.
    head->SetBlendShapeWeight(3, 40);
    head->SetBlendShapeWeight(8, 70);
    face->ChangeExpression("None");
    Run(1.2f);
    // Two blends share the progress, so the one that did not finish first stops a hair from its end.
    for (int i = 0; i < 17; ++i) EXPECT_NEAR(head->GetBlendShapeWeight(i), 0.0f, 1e-3) << i;
}

TEST_F(ExpressionsTest, AnUnlistedTypeTogglesShapeZeroAndAWrongNameChangesNothing) {
    // Entries 0 to 7 remain and Smile is number 8. The failed lookup falls back to entry 0, whose
    // value is 10.
    face->expressionsList.resize(8);  // no Smile entry any more
    face->ChangeExpression("Smile");
    Run(1.1f);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(0), 10.0f) << "EyesClose";
    LogCapture log;
    // Names are matched with their case, so this one is refused and the current expression stays
    // as it was.
    face->ChangeExpression("smile");
    EXPECT_TRUE(log.Contains("no expression named 'smile'"));
    EXPECT_EQ(face->currentExpression, ExpressionTypes::Smile);
    // With an empty list there is not even an entry 0 to fall back on, so the call logs instead of
    // blending.
    face->expressionsList.clear();
    face->ShowFacialExpression();
    EXPECT_TRUE(log.Contains("has no entry in expressionsList"));
}

TEST_F(ExpressionsTest, TalkingChangesAMouthShapeOnEveryFifteenthFrame) {
    face->EnableTalking(true);
    std::vector<std::vector<float>> frames;
    auto mouth = [&] {
        return std::vector<float>{head->GetBlendShapeWeight(2), head->GetBlendShapeWeight(3),
                                  head->GetBlendShapeWeight(4)};
    };
    for (int f = 1; f <= 60; ++f) {
        world.Frame(kFrame);
        frames.push_back(mouth());
    }
    // Frames 1..14 still; frame 15 moves one shape; it reaches 50..59 on frame 21 and stays.
    for (int f = 0; f < 14; ++f) EXPECT_EQ(frames[f], (std::vector<float>{0, 0, 0})) << "frame " << f + 1;
    // Which of the three shapes opens is not known beforehand, so the test finds it by its weight.
    // Indexes run one behind frame numbers: frames[14] holds the state after frame 15.
    int moved = -1;
    for (int s = 0; s < 3; ++s) {
        if (frames[14][s] > 0) moved = s;
    }
    ASSERT_GE(moved, 0) << "frame 15 opened one of A, E, O";
    // Frame 21 must still be higher than frame 20, which pins the end of the opening to frame 21.
    EXPECT_LT(frames[19][moved], frames[20][moved]);
    const float open = frames[20][moved];
    EXPECT_GE(open, 50.0f);
    EXPECT_LE(open, 59.0f);
    EXPECT_EQ(open, std::round(open));
    // Index 28 is frame 29, the last one before the next pick on frame 30.
    EXPECT_EQ(frames[28][moved], open) << "it stays open until picked again";
    EXPECT_EQ(face->frameCount, 60);

    // Switched off and on again, the count goes on from where it was.
    face->EnableTalking(false);
    Run(0.5f);
    EXPECT_EQ(face->frameCount, 60);
    face->EnableTalking(true);
    const std::vector<float> before = mouth();
    // The count goes from 60 to 74, with no multiple of 15 among the new frames; the single frame
    // after that makes 75.
    for (int i = 0; i < 14; ++i) world.Frame(kFrame);
    EXPECT_EQ(mouth(), before);
    world.Frame(kFrame);
    EXPECT_NE(mouth(), before) << "frame 75 moves the lips";
}

TEST_F(ExpressionsTest, AfterFiveHundredSecondsOfTalkingTheLipsStayStill) {
    // One frame of 1/60 s lifts 499.99 just over 500, and the same frame brings the count to 15,
    // so the limit is met on a frame that is due to move the lips.
    face->duration = 499.99f;
    face->frameCount = 14;
    face->EnableTalking(true);
    world.Frame(kFrame);
    EXPECT_GE(face->duration, 500.0f);
    Run(0.2f);
    const std::vector<float> still{head->GetBlendShapeWeight(2), head->GetBlendShapeWeight(3), head->GetBlendShapeWeight(4)};
    // Switching off and on must not reset the elapsed time, or the lips would start again; the
    // count staying at 15 shows that it does not.
    face->EnableTalking(false);
    face->EnableTalking(true);
    Run(1.0f);
    EXPECT_EQ(face->frameCount, 15);
    EXPECT_EQ((std::vector<float>{head->GetBlendShapeWeight(2), head->GetBlendShapeWeight(3), head->GetBlendShapeWeight(4)}),
              still);
}

class ImpressionTest : public FaceTest {
protected:
    FacialImpression* face = nullptr;
    void SetUp() override {
        face = world.CreateObject("Face")->AddComponent<FacialImpression>();
        face->head.Reset(head);
        // Each value differs by its index, 32 for shape 2 and 33 for shape 3, so a final weight
        // tells which entry was used.
        for (int i = 0; i < 15; ++i) face->impressionsList.push_back({static_cast<ImpressionTypes>(i), 30 + i});
        face->impressionsList[6] = {ImpressionTypes::Smile, 70};
        world.Frame(kFrame);
    }
};

TEST_F(ImpressionTest, ShowsTheImpressionChosenInTheSceneAndLogsItsIndex) {
    face->currentImpression = ImpressionTypes::Smile;
    LogCapture log;
    face->ShowFacialImpression();
    EXPECT_TRUE(log.Contains("ImpressionIndex: 6"));
    Run(1.1f);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(6), 70.0f);
    // The same impression asked for again closes its shape, as the expressions do.
    face->ShowFacialImpression();
    Run(1.1f);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(6), 0.0f);

    head->SetBlendShapeWeight(1, 20);
    head->SetBlendShapeWeight(9, 50);
    face->currentImpression = ImpressionTypes::None;
    face->ShowFacialImpression();
    Run(1.2f);
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(head->GetBlendShapeWeight(i), 0.0f, 1e-3) << i;
}

TEST_F(ImpressionTest, TheTalkingSequencePlaysEightMouthMovementsInItsOrder) {
    face->Talking();
    // Each blend toggles its shape: note every time shape 2 or 3 starts opening or closing.
    std::vector<std::pair<int, bool>> moves;
    float last[2] = {0, 0};
    bool opening[2] = {false, false};
    bool moving[2] = {false, false};
    for (int f = 0; f < 60 * 12; ++f) {
        for (int s = 0; s < 2; ++s) {
            const float w = head->GetBlendShapeWeight(2 + s);
            const bool up = w > last[s];
            const bool down = w < last[s];
            // A move is noted when a shape starts changing after a still frame, or when it
            // reverses without one. Comparing the direction is what separates an opening from a
            // closing that follows at once.
            if ((up || down) && (!moving[s] || opening[s] != up)) moves.emplace_back(2 + s, up);
            moving[s] = up || down;
            opening[s] = up;
            last[s] = w;
        }
        world.Frame(kFrame);
    }
    // The last two moves open E and then A with no closing after them, so both shapes end at their
    // listed values, 33 and 32.
    const std::vector<std::pair<int, bool>> expected{{2, true}, {2, false}, {3, true}, {3, false},
                                                     {2, true}, {2, false}, {3, true}, {2, true}};
    EXPECT_EQ(moves, expected);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(2), 32.0f);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(3), 33.0f);
    EXPECT_EQ(face->_duration, 0.0f);
}

TEST_F(ImpressionTest, ASequenceNeedsEntriesForTheMouthShapes) {
    // Entries 0 to 2 remain, so shape 2 still has one but shape 3 does not. The sequence is
    // refused as a whole: shape 2 must not move either.
    face->impressionsList.resize(3);
    LogCapture log;
    face->Talking();
    Run(2.0f);
    EXPECT_TRUE(log.Contains("needs at least four entries"));
    EXPECT_EQ(head->GetBlendShapeWeight(2), 0.0f);
}

// A level's face names its impressions in the scene (Clean Slate's shocked face): each entry is read
// with its type and value.
TEST_F(FaceTest, AFacesImpressionsAreReadFromTheScene) {
    std::string error;
    auto doc = ParseScene("face.json", R"({"name": "face", "objects": [{"name": "Face", "components": [
        {"type": "FacialImpression", "fields": {"impressionsList": [{"impressionType": "Shock", "value": 90},
         {"impressionType": "A", "value": 60}]}}]}]})", error);
    // Stops the test here on a parse error, because the document is dereferenced just below.
    ASSERT_TRUE(doc) << error;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors)) << (errors.empty() ? "" : errors[0]);
    auto* face = world.Find("Face")->GetComponent<FacialImpression>();
    ASSERT_EQ(face->impressionsList.size(), 2u);
    EXPECT_EQ(face->impressionsList[0].impressionType, ImpressionTypes::Shock);
    EXPECT_EQ(face->impressionsList[0].value, 90);
    EXPECT_EQ(face->impressionsList[1].impressionType, ImpressionTypes::A);
    EXPECT_EQ(face->impressionsList[1].value, 60);
}

}  // namespace
}  // namespace tiptoe
