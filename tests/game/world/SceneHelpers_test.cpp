// Scene helpers: the one-shot push, timed removal, the random effect variant, animator-state messages
// and the scene-graph searches.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "WorldFixture.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "game/world/AddForce.h"
#include "game/world/DestroyObject.h"
#include "game/world/ShowEffect.h"
#include "game/world/UsefulFunctions.h"

namespace tiptoe::testing {
namespace {

TEST_F(WorldTest, AddForcePushesOnlyWhenToldAndSwitchesAnimatorsOff) {
    InstallAnimation(world);
    GameObject* shelf = world.CreateObject("Shelf");
    // Kept off while it is put together, so that the component wakes with the board already below
    // it and its fields set. The size of rig after switching on shows that the body was collected
    // by then.
    shelf->SetActive(false);
    auto* board = Body("Board", {0, 1, 0}, {1, 0.1f, 0.3f}, false);
    board->SetParent(shelf);
    // Without gravity or contact the push is the one thing that can change the velocity.
    board->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* animator = shelf->AddComponent<Animator>();
    auto* push = shelf->AddComponent<AddForce>();
    push->direction = {1, 0, 0};
    push->speed = 3;
    shelf->SetActive(true);
    ASSERT_EQ(push->rig.size(), 1u);
    Run(0.5f);
    EXPECT_NEAR(board->GetComponent<Rigidbody>()->Velocity().x, 0.0f, 1e-4) << "nothing before the call";
    push->AddForceFunction();
    // The impulse shows up in the velocity once physics has stepped.
    world.Step(2, kFrame);
    EXPECT_FALSE(animator->Enabled());
    EXPECT_NEAR(board->GetComponent<Rigidbody>()->Velocity().x, 3.0f, 0.05f) << "an impulse of 3 on 1 kg";

    GameObject* door = world.CreateObject("Door");
    door->SetActive(false);
    Body("Leaf", {5, 1, 0}, {1, 2, 0.1f}, false)->SetParent(door);
    door->Find("Leaf")->GetComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* pointer = world.CreateObject("Pointer");
    // A turn of 90 degrees about y takes the forward axis (0, 0, -1) to (-1, 0, 0). With a speed
    // of 2 and a mass of 1 kg the leaf should end at x = -2.
    pointer->GetTransform().SetEulerAngles({0, 90, 0});
    auto* delayed = door->AddComponent<AddForce>();
    delayed->forwardObj.Reset(pointer);
    delayed->speed = 2;
    // In this mode nobody calls AddForceFunction: the push comes by itself 0.5 s after the door is
    // switched on. The looks at 0.4 s and 0.6 s lie on either side of it.
    delayed->addForceWithDelay = true;
    delayed->delay = 0.5f;
    door->SetActive(true);
    Run(0.4f);
    EXPECT_NEAR(glm::length(door->Find("Leaf")->GetComponent<Rigidbody>()->Velocity()), 0.0f, 1e-4);
    Run(0.2f);
    Vec3 v = door->Find("Leaf")->GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, -2.0f, 0.05f) << "along the pointer's forward axis";
}

TEST_F(WorldTest, DestroyObjectSwitchesOffOrDestroysAfterItsDelay) {
    GameObject* smoke = world.CreateObject("Smoke");
    // The destroy flag is left alone here, so the object is switched off after 1 s but stays in
    // the world. The checks fall at 0.9 s and 1.1 s.
    smoke->AddComponent<DestroyObject>()->delay = 1.0f;
    GameObject* shard = world.CreateObject("Shard");
    auto* remover = shard->AddComponent<DestroyObject>();
    remover->destroy = true;
    // A Ref turns false when its object is destroyed, whereas the raw shard pointer would dangle
    // and must not be read after that.
    Ref<GameObject> alive(shard);
    Run(0.9f);
    EXPECT_TRUE(smoke->ActiveSelf());
    Run(0.2f);
    EXPECT_FALSE(smoke->ActiveSelf());
    EXPECT_TRUE(alive);
    // Brings the total to 2.1 s, just past the default delay.
    Run(1.0f);
    EXPECT_FALSE(alive) << "destroyed after the default 2 seconds";
}

TEST_F(WorldTest, ShowEffectSwitchesOnOneVariantEachTime) {
    GameObject* sparks = world.CreateObject("Sparks");
    sparks->SetActive(false);
    // The variants start switched off, so whatever is on later was switched on by the effect.
    for (int i = 0; i < 3; ++i) world.CreateObject("V" + std::to_string(i), sparks)->SetActive(false);
    sparks->AddComponent<ShowEffect>();
    sparks->SetActive(true);
    int on = 0;
    for (auto& v : sparks->Children()) on += v->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(on, 1);
    // The first showing and these 30 make 31 picks. Earlier picks stay on, so the count grows
    // until it reaches 3. With even odds, the chance that one variant is still missing is about 3
    // * (2/3)^31, roughly 1 in 100,000.
    for (int i = 0; i < 30; ++i) {
        sparks->SetActive(false);
        sparks->SetActive(true);
    }
    on = 0;
    for (auto& v : sparks->Children()) on += v->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(on, 3) << "over many showings every variant comes up";
}

// Runs MessageBehaviour inside a real state machine. The messages land in HookJournal on the
// animator's own object, and the tests read them back from its lines.
class MessageTest : public WorldTest {
protected:
    Animator* animator = nullptr;
    /// An animator on the journal's object: a looping one-second "Spin" and an empty "Rest".
    void Make(const std::string& behaviourFields) {
        // The fields are spliced into the controller's JSON as they are, so the argument must be a
        // complete JSON object. Stop and Go lead out of Spin and back, which lets a test end one
        // visit and begin another.
        InstallAnimation(world);
        std::string error;
        auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
            "parameters": {"Stop": "trigger", "Go": "trigger"},
            "states": [{"name": "Spin", "clip": {"length": 1, "loop": true},
                        "behaviours": [{"type": "MessageBehaviour", "fields": )" + behaviourFields + R"(}]},
                       {"name": "Rest"}],
            "transitions": [{"from": "Spin", "to": "Rest", "trigger": "Stop"},
                            {"from": "Rest", "to": "Spin", "trigger": "Go"}]})"), error);
        ASSERT_TRUE(controller) << error;
        animator = journal->Object().AddComponent<Animator>();
        animator->SetController(controller);
    }
    int Count(const std::string& line) {
        return static_cast<int>(std::count(HookJournal::lines.begin(), HookJournal::lines.end(), line));
    }
};

TEST_F(MessageTest, ATimedMessageIsSentOncePerVisitAtItsTime) {
    // Spin lasts one second, so a normalised time of 0.5 is reached 0.5 s into the visit. The list
    // holds one time within the loop and one beyond it.
    Make(R"({"onTime": true, "onEnter": true, "onExit": true,
             "onEnterMessage": [{"message": "Note", "typeM": "String", "stringValue": "in"}],
             "onExitMessage": [{"message": "Note", "typeM": "String", "stringValue": "out"}],
             "onTimeMessage": [{"message": "Note", "typeM": "String", "stringValue": "half", "time": 0.5},
                               {"message": "Note", "typeM": "String", "stringValue": "never", "time": 1.5}]})");
    LogCapture log;
    // Stops at 0.45 s, before the half-way message is due; the next run ends at 0.55 s, just after
    // it.
    Run(0.45f);
    EXPECT_EQ(HookJournal::lines, (std::vector<std::string>{"in"}));
    Run(0.1f);
    EXPECT_EQ(Count("half"), 1);
    // The visit is now 2.55 s old and the clip has passed its middle three times, at 0.5, 1.5 and
    // 2.5 s. A message tied to the loop would have been counted three times.
    Run(2.0f);
    EXPECT_EQ(Count("half"), 1) << "once per visit, not once per loop";
    animator->SetTrigger("Stop");
    world.Frame(kFrame);
    EXPECT_EQ(Count("out"), 1);
    animator->SetTrigger("Go");
    // Long enough to pass the middle of the clip again, so both the entry and the timed message
    // reach a count of two.
    Run(0.6f);
    EXPECT_EQ(Count("in"), 2);
    EXPECT_EQ(Count("half"), 2) << "a new visit sends it again";
    EXPECT_EQ(Count("never"), 0) << "a time above 1 never comes with normalised time";
    EXPECT_TRUE(log.Contains("True True True"));
    EXPECT_TRUE(log.Contains("TypeMessage: String"));
}

TEST_F(MessageTest, ABadMessageListIsReportedWithItsPlace) {
    LogCapture log;
    InstallAnimation(world);
    std::string error;
    auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
        "states": [{"name": "Spin", "behaviours": [{"type": "MessageBehaviour",
                    "fields": {"onTimeMessage": [{"message": "Note", "typeM": "Double"}]}}]}]})"), error);
    // A bad message type does not make parsing fail. The controller is still usable, and the fault
    // is told through the log with the list's name and the entry's index.
    ASSERT_TRUE(controller) << error;
    journal->Object().AddComponent<Animator>()->SetController(controller);
    EXPECT_TRUE(log.Contains("onTimeMessage/0: typeM: unknown message type"));
}

TEST_F(WorldTest, TagSearchesGoDepthFirstAndOverlapsListAnObjectPerMatchingTag) {
    GameObject* house = world.CreateObject("House");
    GameObject* hall = world.CreateObject("Hall", house);
    GameObject* lamp = world.CreateObject("Lamp", hall);
    lamp->SetTag("light");
    GameObject* kitchen = world.CreateObject("Kitchen", house);
    GameObject* bulb = world.CreateObject("Bulb", kitchen);
    bulb->SetTag("light");
    // The kitchen is tagged as well as the bulb inside it, so the two searches give different
    // first hits. The full list goes down through the hall first and starts with the lamp; the
    // single search prefers the kitchen, a direct child, over the deeper lamp.
    kitchen->SetTag("light");
    EXPECT_EQ(UsefulFunctions::FindObjectsWithTagAllChildren(*house, "light"),
              (std::vector<GameObject*>{lamp, kitchen, bulb}));
    EXPECT_EQ(UsefulFunctions::FindObjectWithTagAllChildren(*house, "light"), kitchen) << "a direct child first";
    EXPECT_EQ(UsefulFunctions::FindObjectWithTagAllChildren(*hall, "light"), lamp);
    LogCapture log;
    EXPECT_EQ(UsefulFunctions::FindObjectWithTagAllChildren(*house, "dog"), nullptr);
    EXPECT_TRUE(log.Contains("Child with Tag Not Found"));
    // Direct children only: the lamp and the bulb are left out.
    EXPECT_EQ(UsefulFunctions::GetChilds(*house), (std::vector<GameObject*>{hall, kitchen}));

    GameObject* crate = Body("Crate", {0, 0, 0}, Vec3(1.0f), true);
    crate->SetTag("box");
    world.Step(2, kFrame);
    // The sphere reaches from x = -0.5 to 1.5 and overlaps the crate. The tag list is walked with
    // its repeats, so "box" given twice lists the crate twice, and "dog" adds nothing.
    auto found = UsefulFunctions::DrawOverlapSphere(world, {0.5f, 0, 0}, 1.0f, {"box", "dog", "box"});
    EXPECT_EQ(found, (std::vector<GameObject*>{crate, crate}));

    journal->Object().SetTag("box");
    GameObject* child = world.CreateObject("Child", &journal->Object());
    child->AddComponent<HookJournal>();
    UsefulFunctions::CallFunction({&journal->Object(), crate}, "HookJournal", "Note");
    EXPECT_EQ(HookJournal::lines.size(), 0u) << "Note takes a text; a broadcast without one reaches no one";
}

}  // namespace
}  // namespace tiptoe::testing
