// Trigger volumes and relays: who counts (tag, layer, layer 31, the empty mask), collidedObject with
// two objects inside, the fade that fires its hook under cover, and the relays' forwarding.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "game/world/AnimationEventTrigger.h"
#include "game/world/GenericTrigger.h"
#include "game/world/ItemAnimator.h"
#include "game/world/ObjectEventTrigger.h"

namespace tiptoe::testing {
namespace {

// A trigger volume 4 wide around the origin whose hooks write "enter" and "exit" to the journal.
// The trigger pointer is borrowed: the component belongs to the volume in the world.
class TriggerTest : public WorldTest {
protected:
    GenericTrigger* trigger = nullptr;
    void SetUp() override {
        // This override replaces the base set-up, so it has to be called by hand, and before
        // anything is added to the world it prepares.
        WorldTest::SetUp();
        GameObject* volume = world.CreateObject("Volume");
        auto* box = volume->AddComponent<BoxCollider>();
        box->SetSize({4, 3, 4});
        box->SetIsTrigger(true);
        trigger = volume->AddComponent<GenericTrigger>();
        trigger->onEnteringTrigger.AddCall(Note("enter"));
        trigger->onExitingTrigger.AddCall(Note("exit"));
    }
};

TEST_F(TriggerTest, OnlyListedTagsOnMaskLayersCountButEveryEntryIsTracked) {
    // Waits at z = 20, well outside the volume, which ends at z = 2.
    GameObject* cat = Body("Cat", {0, 0.5f, 20}, Vec3(0.5f), true, 3);
    cat->SetTag("Player");
    // The empty default mask counts nobody, yet the entry is tracked.
    MoveTo(player, {0, 0.9f, 0});
    EXPECT_EQ(trigger->collidedObject.Get(), player);
    MoveTo(player, {0, 0.9f, 20});
    EXPECT_EQ(trigger->collidedObject.Get(), nullptr);
    EXPECT_TRUE(HookJournal::lines.empty());

    struct Case {
        const char* what;
        int layer;
        const char* tag;
        int32_t mask;
        bool counts;
    };
    // The mask 1 << 3 is 8. Layer 4 has the bit 16, and 16 & 8 is 0, so the cat is ignored there.
    // Layer 31 is turned away even by a mask with each bit set, and layer 30 is the highest case
    // shown to pass.
    const Case cases[] = {
        {"player on a mask layer", 3, "Player", 1 << 3, true},
        {"layer not in the mask", 4, "Player", 1 << 3, false},
        {"tag not listed", 3, "Untagged", 1 << 3, false},
        {"layer 31 with every bit set", 31, "Player", -1, false},
        {"layer 30 with every bit set", 30, "Player", -1, true},
    };
    for (const Case& c : cases) {
        // The journal keeps growing across moves, so each case needs an empty one.
        HookJournal::lines.clear();
        cat->SetLayer(c.layer);
        cat->SetTag(c.tag);
        trigger->layersToDetect = c.mask;
        MoveTo(cat, {0, 0.5f, 0});
        // Checked for each case, counted or not: the mask and the tags decide about the hooks, not
        // about the tracking.
        EXPECT_EQ(trigger->collidedObject.Get(), cat) << c.what;
        MoveTo(cat, {0, 0.5f, 20});
        // The filter works alike on both sides, so a case gives either both notes or none.
        const std::vector<std::string> expected =
            c.counts ? std::vector<std::string>{"enter", "exit"} : std::vector<std::string>{};
        EXPECT_EQ(HookJournal::lines, expected) << c.what;
    }
}

TEST_F(TriggerTest, AnyExitClearsTheTrackedObjectWhileAnotherIsStillInside) {
    // Bit 0 stands for layer 0, where the player is in this test.
    trigger->layersToDetect = 1;
    GameObject* box = Body("Box", {10, 0.5f, 0}, Vec3(0.5f), true);
    MoveTo(player, {0, 0.9f, 0});
    // The latest entry replaces the player as the tracked object. There is one slot and no list of
    // who is inside, so the box's exit empties it and the player is not put back.
    MoveTo(box, {1, 0.5f, 0});
    EXPECT_EQ(trigger->collidedObject.Get(), box);
    MoveTo(box, {10, 0.5f, 0});
    EXPECT_EQ(trigger->collidedObject.Get(), nullptr) << "the player is still inside";
    EXPECT_EQ(HookJournal::lines, (std::vector<std::string>{"enter"})) << "the box does not count";
}

// Fades start at 0 s and 0.5 s, so their hooks are due at 1 s and 1.5 s. The looks fall at 0.95 s
// (none), 1.05 s (one) and 1.55 s (two): the second start neither cancels nor delays the first.
TEST_F(TriggerTest, EachFadeFiresItsHookUnderCoverOneSecondAfterItsOwnStart) {
    trigger->onFading.AddCall(Note("covered"));
    trigger->ShowFadingPanel();
    EXPECT_TRUE(fader->ActiveSelf());
    Run(0.5f);
    trigger->ShowFadingPanel();
    Run(0.45f);
    EXPECT_TRUE(HookJournal::lines.empty());
    Run(0.1f);
    EXPECT_EQ(HookJournal::lines, (std::vector<std::string>{"covered"}));
    Run(0.5f);
    EXPECT_EQ(HookJournal::lines, (std::vector<std::string>{"covered", "covered"}));
    // Ends at 2.75 s, which is 2.25 s after the second fade began; by then the panel is off again.
    Run(1.2f);
    EXPECT_FALSE(fader->ActiveSelf()) << "faded back out";
}

TEST_F(WorldTest, ObjectRelayFiresOnSwitchingAndFailsTheLevel) {
    GameObject* cut = world.CreateObject("CutScene");
    // Switched off before the relay is added, so the first "on" comes from the SetActive call
    // below, with the hooks already in place.
    cut->SetActive(false);
    auto* relay = cut->AddComponent<ObjectEventTrigger>();
    relay->onEnableEvent.AddCall(Note("on"));
    relay->onDisableEvent.AddCall(Note("off"));
    cut->SetActive(true);
    cut->SetActive(false);
    cut->SetActive(true);
    // Destroying an active object also counts as switching it off, which gives the last "off". The
    // frame afterwards lets the removal go through before the journal is read.
    world.Destroy(cut);
    world.Frame(kFrame);
    EXPECT_EQ(HookJournal::lines, (std::vector<std::string>{"on", "off", "on", "off"}));

    GameObject* other = world.CreateObject("Other");
    other->AddComponent<ObjectEventTrigger>()->GameOver();
    EXPECT_TRUE(manager->gameOverFlag);
}

TEST_F(WorldTest, AnimationRelayAndItemAnimatorForwardToTheirObjects) {
    std::string error;
    auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": {"Open": "trigger"},
        "states": [{"name": "Shut"}, {"name": "Opened"}, {"name": "Shake"}],
        "transitions": [{"from": "Shut", "to": "Opened", "trigger": "Open"}]})"), error);
    ASSERT_TRUE(controller) << error;
    InstallAnimation(world);
    GameObject* drawer = world.CreateObject("Drawer");
    auto* animator = drawer->AddComponent<Animator>();
    animator->SetController(controller);
    GameObject* lamp = world.CreateObject("Lamp");
    // The lamp starts off and the vase on, the reverse of what the relay should leave, so a call
    // that did nothing would be noticed.
    lamp->SetActive(false);
    GameObject* vase = world.CreateObject("Vase");

    auto* relay = world.CreateObject("Relay")->AddComponent<AnimationEventTrigger>();
    relay->objectToEnable.Reset(lamp);
    relay->objectToDisable.Reset(vase);
    relay->objectToAnimate.Reset(animator);
    relay->animationCustomEvent.AddCall(Note("custom"));
    relay->EnableObject();
    relay->DisableObject();
    relay->InvokeAnimationCustomEvent();
    EXPECT_TRUE(lamp->ActiveSelf());
    EXPECT_FALSE(vase->ActiveSelf());
    EXPECT_EQ(HookJournal::lines, (std::vector<std::string>{"custom"}));
    // No transition leads to Shake, so the animator can get there only by being told to play the
    // state directly.
    relay->PlayAnimation("Shake");
    world.Frame(kFrame);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Shake");

    auto* item = world.CreateObject("Item")->AddComponent<ItemAnimator>();
    item->itemAnimator.Reset(animator);
    // Open works only from Shut, while the animator is still in Shake. The frame between the two
    // calls lets Shut become the current state before the trigger is set.
    item->PlayAnimation("Shut");
    world.Frame(kFrame);
    item->SetAnimatorTrigger("Open");
    world.Frame(kFrame);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Opened");
}

}  // namespace
}  // namespace tiptoe::testing
