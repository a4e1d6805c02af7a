// The interaction ray, the four-slot inventory and its strip, dropping, and the hand-over.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "game/player/CurveMovement.h"
#include "game/player/Inventory.h"
#include "game/world/GenericActionListener.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "tests/game/support/PlayerRoom.h"
#include "tests/game/support/SilentWav.h"

namespace tiptoe::testing {
namespace {

using InteractionTest = PlayerRoomTest;

// Covers how the two buttons are bound. The ray picks a target on each step, the matching button
// is shown with its listener, and a press acts on the last target that was bound. The kettle is
// moved once and then only the player's pose changes, so each expectation depends on distance or
// direction alone.
TEST_F(InteractionTest, TheRayBindsTheButtonsWithinThreeUnits) {
    Place({2, 1, 0}, {0, 0, -1});
    Obj("Kettle")->GetTransform().SetPosition({2, 1.7f, -3.5f});
    // Kinematic keeps the kettle hanging at height 1.7. With gravity on, it would sink during the
    // steps below and could leave the ray.
    Obj("Kettle")->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Steps(1);
    EXPECT_FALSE(Active("Canvas/PickDrop")) << "3.5 units away is out of reach";

    Place({2, 1, -0.8f}, {0, 0, -1});
    Steps(1);
    EXPECT_TRUE(Active("Canvas/PickDrop")) << "2.7 units away";
    // Exactly one listener matters because a second one would make a single press act twice.
    EXPECT_EQ(ButtonAt("Canvas/PickDrop")->onClick.ListenerCount(), 1u);

    // Turning to empty space keeps the binding: the press still picks the kettle.
    Place({2, 1, -0.8f}, {1, 0, 0});
    Steps(1);
    ASSERT_TRUE(Active("Canvas/PickDrop"));
    ButtonAt("Canvas/PickDrop")->Press();
    EXPECT_EQ(Carried(), std::vector<std::string>{"Kettle"});

    // The stove binds the action button; a plain wall within reach hides both buttons.
    // Looking 25° down at the stove from two metres.
    Place({-2, 1, -2}, {0, 0, -1});
    // The axis is held for one step only and then cleared, because a value left in place would go
    // on turning the view on every later step. The second step lets the ray run from the finished
    // pose.
    input.SetAxis("Mouse Y", -12.5f);
    Steps(1);
    input.ClearAxis("Mouse Y");
    Steps(1);
    EXPECT_TRUE(Active("Canvas/Action"));
    ButtonAt("Canvas/Action")->Press();
    EXPECT_EQ(RoomNotes::lines, std::vector<std::string>{"stove used"});
    EXPECT_FALSE(Active("Canvas/Action")) << "the listener hides the button when it acts";
    EXPECT_FALSE(Active("Stove/Glow"));

    // The press hid the button, but the stove is still in view, so the next step offers it again.
    Steps(1);
    EXPECT_TRUE(Active("Canvas/Action"));
    Place({-2, 1, -6}, {0, 0, -1});
    // The opposite axis value undoes the earlier downward look, so the ray runs level towards the
    // wall.
    input.SetAxis("Mouse Y", 12.5f);
    Steps(1);
    input.ClearAxis("Mouse Y");
    Steps(1);
    EXPECT_FALSE(Active("Canvas/Action")) << "the wall 2 units ahead hides it";
    EXPECT_FALSE(Active("Canvas/PickDrop"));
}

// With an item in hand the button drops it wherever he looks, unless a pickable item is in view: then it
// picks that one, and looking away from it gives dropping back. The action button goes on following
// the action points.
TEST_F(InteractionTest, WithAnItemInHandTheButtonDropsItUnlessAnotherItemIsInView) {
    Place({0, 1, 5}, {0, 0, -1});
    Steps(1);
    PickUp("Kettle");
    ASSERT_EQ(Carried(), std::vector<std::string>{"Kettle"});

    // The wall 1.9 units ahead is within reach.
    Place({-4, 1, -6}, {0, 0, -1});
    Steps(2);
    EXPECT_TRUE(Active("Canvas/PickDrop")) << "a wall in view keeps dropping on offer";

    PutInView("Cup", 1.5f);
    Steps(2);
    ASSERT_TRUE(Active("Canvas/PickDrop"));
    // Turned away from the cup to the wall, without picking it.
    Place({-5, 1, -6}, {0, 0, -1});
    Steps(2);
    ASSERT_TRUE(Active("Canvas/PickDrop")) << "dropping is back once the cup is out of view";
    ButtonAt("Canvas/PickDrop")->Press();
    EXPECT_TRUE(Carried().empty()) << "the press dropped the kettle";
    EXPECT_EQ(Obj("Kettle")->Parent(), Obj("Level/PlayArea"));
    EXPECT_EQ(Obj("Cup")->Parent(), nullptr) << "the cup was never picked";

    // The cup in view with the kettle in hand again: the press picks the cup.
    Place({0, 1, 5}, {0, 0, -1});
    Steps(1);
    PickUp("Kettle");
    Place({-4, 1, -6}, {0, 0, -1});
    Steps(1);
    PutInView("Cup", 1.5f);
    Steps(2);
    ButtonAt("Canvas/PickDrop")->Press();
    Seconds(0.8f);
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Kettle", "Cup"}));

    // Looking down at the stove: the action button uses it, and the press on the other button still
    // drops (the stove is no item); the wall then hides the action button and keeps dropping.
    Place({-2, 1, -2}, {0, 0, -1});
    input.SetAxis("Mouse Y", -12.5f);
    Steps(1);
    input.ClearAxis("Mouse Y");
    Steps(1);
    ASSERT_TRUE(Active("Canvas/Action"));
    EXPECT_TRUE(Active("Canvas/PickDrop"));
    ButtonAt("Canvas/Action")->Press();
    EXPECT_EQ(RoomNotes::lines, (std::vector<std::string>{"arrived", "arrived", "arrived", "stove used"}));
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Kettle", "Cup"})) << "the action drops nothing";
    Place({-4, 1, -6}, {0, 0, -1});
    input.SetAxis("Mouse Y", 12.5f);
    Steps(1);
    input.ClearAxis("Mouse Y");
    Steps(1);
    EXPECT_FALSE(Active("Canvas/Action")) << "the wall is no action point";
    ASSERT_TRUE(Active("Canvas/PickDrop"));
    ButtonAt("Canvas/PickDrop")->Press();
    EXPECT_EQ(Carried(), std::vector<std::string>{"Kettle"}) << "the selected cup was dropped";
}

// The button is bound only when its offer changes, so controls hidden and shown again (a pause, a cut
// scene) must still bring dropping back at his next look.
TEST_F(InteractionTest, DroppingComesBackWithThePlayControls) {
    Place({0, 1, 5}, {0, 0, -1});
    Steps(1);
    PickUp("Kettle");
    Place({-4, 1, -6}, {0, 0, -1});
    Steps(2);
    ASSERT_TRUE(Active("Canvas/PickDrop"));
    ui->ShowPlayControls(false);
    Steps(2);
    EXPECT_FALSE(Active("Canvas/PickDrop")) << "hidden controls stay hidden while he looks about";
    ui->ShowPlayControls(true);
    Steps(1);
    ASSERT_TRUE(Active("Canvas/PickDrop"));
    ButtonAt("Canvas/PickDrop")->Press();
    EXPECT_TRUE(Carried().empty());
}

TEST_F(InteractionTest, PickingThreeItemsShowsOnlyTheNewestAndDroppingTheFirstSelectsTheNext) {
    Place({0, 1, 5}, {0, 0, -1});
    Steps(1);
    PickUp("Kettle");
    EXPECT_EQ(RoomNotes::lines, std::vector<std::string>{"arrived"});
    EXPECT_FALSE(Active("Kettle")) << "a carried item hides in the hand";
    EXPECT_EQ(Obj("Kettle")->Parent(), Obj("Player/Joint/Camera/Hand"));
    EXPECT_TRUE(Active("Canvas/Items"));
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item1"});
    EXPECT_EQ(Obj("Canvas/Items/Item1")->GetComponent<Image>()->GetSprite().path, "builtin:circle");
    PickUp("Cup");
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item2"});
    PickUp("Milk");
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Kettle", "Cup", "Milk"}));
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item3"});
    EXPECT_EQ(Obj("Canvas/Items/Item3")->GetComponent<Image>()->GetSprite().path, "builtin:white")
        << "a kind without an entry shows the first entry's icon";

    // Dropping is offered for the selected item: select the kettle and drop it.
    player->SelectItemInInventory(0);
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item1"});
    const Vec3 hand = Obj("Player/Joint/Camera/Hand")->GetTransform().Position();
    ButtonAt("Canvas/PickDrop")->Press();
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Cup", "Milk"}));
    EXPECT_EQ(player->ItemIndex(), 0) << "the cup took the kettle's place and is selected";
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item1"});
    EXPECT_EQ(Obj("Canvas/Items/Item1")->GetComponent<Image>()->GetSprite().path, "builtin:rounded");
    EXPECT_TRUE(Active("Canvas/PickDrop")) << "dropping is offered for the cup";
    EXPECT_TRUE(Active("Kettle"));
    EXPECT_EQ(Obj("Kettle")->Parent(), Obj("Level/PlayArea"));
    EXPECT_NEAR(glm::distance(Obj("Kettle")->GetTransform().Position(), hand), 0.0f, 1e-3f);
    EXPECT_TRUE(Item("Kettle")->isPickable);

    // Dropping the last item selects the item now last; dropping everything hides the panel.
    player->SelectItemInInventory(1);
    ButtonAt("Canvas/PickDrop")->Press();
    EXPECT_EQ(Carried(), std::vector<std::string>{"Cup"});
    EXPECT_EQ(player->ItemIndex(), 0);
    ButtonAt("Canvas/PickDrop")->Press();
    EXPECT_TRUE(Carried().empty());
    EXPECT_FALSE(Active("Canvas/Items"));
    EXPECT_FALSE(Active("Canvas/PickDrop"));

    // Picked again into the empty strip: from the press on, only the new item's slot shows, never the
    // slots of the items dropped before.
    PutInView("Milk", 1.5f);
    Steps(2);
    ButtonAt("Canvas/PickDrop")->Press();
    Steps(1);
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item1"});
    Seconds(0.8f);
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item1"});
}

TEST_F(InteractionTest, ADroppedItemFallsAndGrowsBackAfterAPause) {
    const Vec3 size = Item("Kettle")->ActualScale();
    // Every drop, not only the first.
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE("drop " + std::to_string(drop));
        Place({0, 1, 5}, {0, 0, -1});
        Steps(1);
        PickUp("Kettle");
        ButtonAt("Canvas/PickDrop")->Press();
        Seconds(0.1f);
        EXPECT_NEAR(Obj("Kettle")->GetTransform().LocalScale().x, 0.5f, 1e-4f) << "still the carried scale";
        Seconds(1.2f);
        EXPECT_NEAR(glm::distance(Obj("Kettle")->GetTransform().LocalScale(), size), 0.0f, 1e-4f);
        EXPECT_LT(Obj("Kettle")->GetTransform().Position().y, 0.5f) << "it fell to the floor";
        EXPECT_EQ(Obj("Kettle")->Tag(), "pickableItem") << "and is offered again";
    }
}

TEST_F(InteractionTest, APickUpSoundsOnceAsTheItemArrives) {
    // The game's sound controller with a silent pick-up sound from a content folder of this test's own.
    const auto content = std::filesystem::temp_directory_path() / ("tiptoe-pickup-" + std::to_string(::getpid()));
    WriteSilentWav(content / "audio/pickup.wav", 0.3);
    std::filesystem::create_directories(content / "scenes");
    std::ofstream(content / "scenes/scenes.json") << R"({"scenes": []})";
    ASSERT_TRUE(world.Scenes().SetContentRoot(content));
    AudioSystem& audio = InstallAudio(world, false);
    GameObject* object = world.CreateObject("SoundController");
    object->SetActive(false);
    auto* sound = object->AddComponent<SoundController>();
    sound->pickUpSound = AudioClip::FromPath("audio/pickup.wav");
    sound->_soundAudioSource = world.CreateObject("Effects", object)->AddComponent<AudioSource>();
    object->SetActive(true);
    PlayerPrefsHandler::SetBool("Sound", true);
    Place({0, 1, 5}, {0, 0, -1});
    Steps(1);

    const size_t before = audio.History().size();
    PickUp("Kettle");
    EXPECT_EQ(Carried(), std::vector<std::string>{"Kettle"});
    EXPECT_EQ(std::vector<std::string>(audio.History().begin() + static_cast<std::ptrdiff_t>(before), audio.History().end()),
              std::vector<std::string>{"audio/pickup.wav"});
    std::filesystem::remove_all(content);
}

TEST_F(InteractionTest, AnItemFliesIntoTheHandWithoutShovingHim) {
    // An item carried at its full size (a rat trap) ends its flight partly inside his body: the kinematic
    // item must not push him anywhere on its way.
    Place({0, 1, 5}, {0, 0, -1});
    Steps(5);
    const Vec3 start = PlayerPosition();
    Item("Milk")->pickedUpScale = {2, 2, 2};
    Obj("Milk")->GetTransform().SetPosition({0, 0.15f, 4.2f});
    Steps(5);
    ASSERT_NEAR(glm::distance(Flat(PlayerPosition()), Flat(start)), 0.0f, 0.01f) << "he stands at rest";
    Item("Milk")->PickItem();
    float farthest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        farthest = std::max(farthest, glm::distance(Flat(PlayerPosition()), Flat(start)));
    }
    EXPECT_LT(farthest, 0.02f) << "the flight shoved him";
    EXPECT_FALSE(Active("Milk")) << "it arrived in the hand";

    // Once dropped it is solid to him again.
    Obj("Milk")->SetActive(true);
    Item("Milk")->DropItem();
    Steps(1);
    auto* milk = Obj("Milk")->GetComponent<Collider>();
    auto* husband = Obj("Player")->GetComponent<Collider>();
    EXPECT_FALSE(physics.IsCollisionIgnored(*milk, *husband));
}

TEST_F(InteractionTest, AFifthItemIsRefused) {
    // The room already has three items to pick, so two more are needed: the sugar fills the fourth
    // slot and the salt is the fifth. The text starts with a comma because it continues a JSON
    // list.
    Load(R"(,{"name": "Sugar", "tag": "pickableItem", "layer": 9, "position": [5, 0.15, -4], "components": [
        {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}, {"type": "Rigidbody"},
        {"type": "PickableItem", "fields": {"itemType": "Sugar"}}]},
      {"name": "Salt", "tag": "pickableItem", "layer": 9, "position": [6, 0.15, -4], "components": [
        {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}, {"type": "Rigidbody"},
        {"type": "PickableItem", "fields": {"itemType": "Salt"}}]})");
    Place({0, 1, 5}, {0, 0, -1});
    Steps(1);
    for (const char* name : {"Kettle", "Cup", "Milk", "Sugar"}) PickUp(name);
    EXPECT_EQ(Carried().size(), 4u);
    // At 1.5 units the salt is well within the three-unit reach, so distance cannot be the reason
    // it stays out of the inventory.
    PutInView("Salt", 1.5f);
    Steps(2);
    ButtonAt("Canvas/PickDrop")->Press();
    // A second of waiting would reveal a pick that only completes some frames after the press.
    Seconds(1.0f);
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Kettle", "Cup", "Milk", "Sugar"}));
    EXPECT_TRUE(Active("Salt"));
    // A refusal must leave the item as it was, visible and still pickable, so that it can be taken
    // once a slot is free.
    EXPECT_TRUE(Item("Salt")->isPickable);
}

// A hand-over takes two calls in order: SetAnimatedPickableItem selects the carried item of the
// named kind, then DropAnimatedPickableItem sends the selected item to the target. The second call
// works on whatever is selected, which the last part of the test shows with the cup.
TEST_F(InteractionTest, AHandOverFliesHalfASecondAlongItsArcAndLandsOnItsTarget) {
    Place({0, 1, 5}, {0, 0, -1});
    Steps(1);
    PickUp("Cup");
    PickUp("Kettle");
    // Picking the kettle last had already selected it. Going back to the cup makes the change to
    // index 1 below prove that the stove's call did the selecting.
    player->SelectItemInInventory(0);
    auto* stove = Obj("Stove")->GetComponent<GenericActionListener>();
    GameObject* plate = Obj("Stove/Plate");
    stove->SetAnimatedPickableItem("Kettle");
    EXPECT_EQ(player->ItemIndex(), 1);
    // The flight starts from the hand, so the position is taken before the item leaves it.
    const Vec3 from = Obj("Player/Joint/Camera/Hand")->GetTransform().Position();
    stove->DropAnimatedPickableItem(plate);
    EXPECT_EQ(Carried(), std::vector<std::string>{"Cup"});
    EXPECT_EQ(Obj("Kettle")->Tag(), "Untagged");
    EXPECT_TRUE(Active("Kettle")) << "it shows while it flies";
    // The first frame of the flight ran with the call; 11 frames later 0.24 s have passed (t = 0.48),
    // where the arc (0 to 1 at the middle and back) lifts it 0.5 × 0.96 above the straight line.
    Steps(11);
    // The lift is 0.5 × 0.96 = 0.48, which happens to equal the fraction of the way flown, so the
    // two 0.48 values below are different quantities.
    const Vec3 line = glm::mix(from, plate->GetTransform().Position(), 0.48f);
    EXPECT_NEAR(glm::distance(Obj("Kettle")->GetTransform().Position(), line + Vec3(0, 0.48f, 0)), 0.0f, 1e-3f);
    // That makes 23 frames, or 0.46 s. The 0.06 s after it brings the total to 0.52 s, just past
    // the landing at half a second.
    Steps(11);
    EXPECT_NE(Obj("Kettle")->Parent(), Obj("Level/PlayArea")) << "not landed before half a second";
    Seconds(0.06f);
    EXPECT_EQ(Obj("Kettle")->Parent(), Obj("Level/PlayArea"));
    EXPECT_NEAR(glm::distance(Obj("Kettle")->GetTransform().Position(), plate->GetTransform().Position()), 0.0f,
                1e-4f);
    // If gravity still acted on the kettle, a second would be ample time for it to leave the
    // plate.
    Seconds(1.0f);
    EXPECT_NEAR(glm::distance(Obj("Kettle")->GetTransform().Position(), plate->GetTransform().Position()), 0.0f,
                1e-4f)
        << "it rests there, kinematic";

    // No kettle is left: the selection stays on the cup, which leaves the inventory but, having no curve
    // movement, stays hidden in the hand. After that nothing is carried and a hand-over does nothing.
    stove->SetAnimatedPickableItem("Kettle");
    EXPECT_EQ(player->ItemIndex(), 0);
    stove->DropAnimatedPickableItem(plate);
    EXPECT_TRUE(Carried().empty());
    EXPECT_EQ(Obj("Cup")->Parent(), Obj("Player/Joint/Camera/Hand"));
    stove->DropAnimatedPickableItem(plate);
    EXPECT_TRUE(Carried().empty());
}

TEST_F(InteractionTest, AnItemMadeUnpickableIsNotOfferedAndStopsGlowing) {
    Place({2, 1, -2}, {0, 0, -1});
    Steps(1);
    ASSERT_TRUE(Active("Kettle/Glow"));
    Item("Kettle")->AllowItemToPick(false);
    PutInView("Kettle", 1.5f);
    Steps(2);
    EXPECT_FALSE(Active("Canvas/PickDrop"));
    EXPECT_FALSE(Active("Kettle/Glow")) << "a glow would promise what a tap cannot do";
    EXPECT_EQ(Obj("Kettle")->Tag(), "temp");
    Item("Kettle")->AllowItemToPick(true);
    Steps(1);
    EXPECT_TRUE(Active("Canvas/PickDrop"));
}

}  // namespace
}  // namespace tiptoe::testing
