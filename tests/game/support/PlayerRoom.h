#pragma once
// A two-storey test room with the real husband in it: a floor, a wall, a flight of twelve stairs up to an
// upper floor 2.4 m high, three items (a kettle with a curve movement, a cup, a milk carton), a stove the
// husband can look at, and a door trigger; the interface's two context buttons and the four-slot strip.
// Physics, input and the interface are installed; frames are exactly one physics step (0.02 s).
//
// The game-play manager sits on an inactive object so that its level flow stays out of the way; the
// fixture sets it as the instance, so the player and the items reach the interface and each other the
// way they do in the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PickableItem.h"
#include "game/ui/GamePlayUIManager.h"

namespace tiptoe::testing {

/// Notes what the room's hooks were asked to do.
class RoomNotes : public Component {
public:
    // Static, so a test can read the lines without finding the component, and they outlive the
    // scene that wrote them; Load clears them for that reason.
    static inline std::vector<std::string> lines;
    void Note(std::string line) { lines.push_back(std::move(line)); }
    // The name given here is what the scene's hooks refer to in "op": "Note"; renaming it means
    // changing the JSON as well.
    static void Register(TypeBuilder<RoomNotes>& type) { type.Operation("Note", &RoomNotes::Note); }
};

/// The room; `playerFields` (", \"name\": value" pairs) are added to the controller's fields.
inline std::string PlayerRoomScene(const std::string& extraObjects, const std::string& playerFields = "") {
    std::string stairs;
    for (int i = 0; i < 12; ++i) {
        float top = 0.2f * static_cast<float>(i + 1);
        stairs += R"({"name": "Step)" + std::to_string(i) + R"(", "position": [6, )" + std::to_string(top / 2) +
                  ", " + std::to_string(-0.3f * (static_cast<float>(i) + 0.5f)) +
                  R"(], "components": [{"type": "BoxCollider", "fields": {"size": [2, )" + std::to_string(top) +
                  R"(, 0.3]}}]},)";
    }
    return R"({"name": "player-room", "objects": [
  {"name": "Notes", "components": [{"type": "RoomNotes"}]},
  {"name": "GamePlay", "active": false, "components": [{"type": "GamePlayManager", "fields": {
     "uiManager": "Canvas", "player": "Player"}}]},
  {"name": "Level", "components": [{"type": "LevelBasedParams", "fields": {"playArea": "Level/PlayArea", "tasks": ["Fetch", "Use"]}}],
   "children": [{"name": "PlayArea"}]},
  {"name": "Inventory", "components": [{"type": "Inventory", "fields": {"inventoryItems": [
     {"itemType": "Pin", "itemIcon": "builtin:white"},
     {"itemType": "Kettle", "itemIcon": "builtin:circle"},
     {"itemType": "Cup", "itemIcon": "builtin:rounded"}]}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "GamePlayUIManager", "fields": {
     "pickAndDropBtn": "Canvas/PickDrop", "actionBtn": "Canvas/Action", "pauseScreen": "Canvas/Pause"}}], "children": [
    {"name": "Pause", "active": false},
    {"name": "Stick"},
    {"name": "PickDrop", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Action", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Items", "active": false, "children": [
      {"name": "Item1", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item2", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item3", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Item4", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]},
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
  {"name": "Wall", "position": [-3, 1.5, -8], "components": [{"type": "BoxCollider", "fields": {"size": [6, 3, 0.2]}}]},
  )" + stairs + R"(
  {"name": "Upstairs", "position": [6, 1.2, -6.6], "components": [{"type": "BoxCollider", "fields": {"size": [4, 2.4, 6]}}]},
  {"name": "Player", "tag": "Player", "layer": 2, "position": [0, 1, 0], "components": [
     {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 2}},
     {"type": "Rigidbody", "fields": {"freezeRotation": true, "stepOffset": 0.3}},
     {"type": "FirstPersonController", "fields": {"playerCamera": "Player/Joint/Camera", "joint": "Player/Joint",
        "handTransform": "Player/Joint/Camera/Hand", "inventory": "Inventory", "enableSprint": false)" + playerFields + R"(,
        "sprintBarBG": "Player/Hud/SprintBar/Background", "sprintBar": "Player/Hud/SprintBar/Fill",
        "item1Btn": "Canvas/Items/Item1", "item2Btn": "Canvas/Items/Item2", "item3Btn": "Canvas/Items/Item3",
        "item4Btn": "Canvas/Items/Item4",
        "onItemPicking": [{"target": "Notes", "op": "Note", "arg": "arrived"}]}}],
   "children": [
     {"name": "Joint", "position": [0, 0.7, 0], "children": [
       {"name": "Camera", "components": [{"type": "Camera"}], "children": [
         {"name": "Hand", "position": [0.3, -0.3, -0.6]}]}]},
     {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
       {"name": "Crosshair", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "SprintBar", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}], "children": [
         {"name": "Background", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
         {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]},
  {"name": "Kettle", "tag": "pickableItem", "layer": 9, "position": [2, 0.15, -4], "components": [
     {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}, {"type": "Rigidbody"},
     {"type": "PickableItem", "fields": {"itemType": "Kettle", "pickedUpScale": [0.5, 0.5, 0.5],
        "indicationParticles": "Kettle/Glow"}},
     {"type": "CurveMovement", "fields": {"isPosition": true, "directionFactor": 1, "heightFactor": 0.5,
        "animationCurve": [[0, 0], [0.5, 1], [1, 0]]}}], "children": [{"name": "Glow"}]},
  {"name": "Cup", "tag": "pickableItem", "layer": 9, "position": [3, 0.15, -4], "components": [
     {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}, {"type": "Rigidbody"},
     {"type": "PickableItem", "fields": {"itemType": "Cup"}}]},
  {"name": "Milk", "tag": "pickableItem", "layer": 9, "position": [4, 0.15, -4], "components": [
     {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}, {"type": "Rigidbody"},
     {"type": "PickableItem", "fields": {"itemType": "Milk"}}]},
  {"name": "Stove", "tag": "genericAction", "layer": 8, "position": [-2, 0.5, -4], "components": [
     {"type": "BoxCollider", "fields": {"size": [0.8, 1, 0.8]}},
     {"type": "GenericActionListener", "fields": {"indicationParticles": "Stove/Glow",
        "onDoingAction": [{"target": "Notes", "op": "Note", "arg": "stove used"}]}}],
   "children": [{"name": "Glow"}, {"name": "Plate", "position": [0, 0.6, 0]}]}
  )" + extraObjects + R"(
]})";
}

class PlayerRoomTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override { Load(""); }

    /// Builds the room with `extraObjects` (",{...}" scene objects) added and `playerFields` given to
    /// the controller.
    void Load(const std::string& extraObjects, const std::string& playerFields = "") {
        static bool registered = [] {
            RegisterAllTypes(TypeRegistry::Global());
            TypeRegistry::Global().Register<RoomNotes>("RoomNotes");
            return true;
        }();
        (void)registered;
        RoomNotes::lines.clear();
        std::string error;
        auto doc = ParseScene("player-room.json", PlayerRoomScene(extraObjects, playerFields), error);
        ASSERT_TRUE(doc) << error;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors)) << (errors.empty() ? "" : errors[0]);
        manager = world.Find("GamePlay")->GetComponent<GamePlayManager>();
        manager->currentLevel = world.Find("Level")->GetComponent<LevelBasedParams>();
        manager->JoinWorld();
        ui = manager->uiManager.Get();
        player = world.Find("Player")->GetComponent<FirstPersonController>();
        body = world.Find("Player")->GetComponent<Rigidbody>();
        Steps(1);
    }

    void Steps(int n) { world.Step(n, kStep); }
    // Rounds to the nearest whole step: 0.8 s gives 40. Plain truncation could lose a step
    // whenever the float division lands just under a whole number.
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }

    GameObject* Obj(const std::string& path) { return world.Find(path); }
    // A path that does not exist counts as inactive, so a misspelt path also satisfies
    // EXPECT_FALSE(Active(...)).
    bool Active(const std::string& path) { return Obj(path) && Obj(path)->ActiveInHierarchy(); }
    // The object must exist, as the result of Obj is used unchecked here and in Item; only Active
    // allows for a missing one.
    Button* ButtonAt(const std::string& path) { return Obj(path)->GetComponent<Button>(); }
    PickableItem* Item(const std::string& name) { return Obj(name)->GetComponent<PickableItem>(); }
    Vec3 PlayerPosition() { return player->GetTransform().Position(); }
    // Drops the height, so that distances and directions can be compared along the floor alone.
    Vec3 Flat(Vec3 v) { return {v.x, 0.0f, v.z}; }

    /// Places the husband at `at` looking along `direction` (level).
    void Place(Vec3 at, Vec3 direction) {
        player->GetTransform().SetPosition(at);
        // The y part is dropped to keep the body upright, so direction needs a horizontal part.
        // The camera's own tilt is left as it was.
        player->GetTransform().SetRotation(LookRotation({direction.x, 0, direction.z}));
        // Without this, speed from an earlier walk or fall would carry the player away from the
        // new spot.
        body->SetVelocity({0, 0, 0});
    }
    /// Sets an item down `distance` metres straight in front of the camera, at rest.
    void PutInView(const std::string& name, float distance) {
        // Measured from the camera rather than the body, so the item lands on the line of sight
        // even when the view is tilted.
        const Transform& eye = player->playerCamera->GetTransform();
        Obj(name)->GetTransform().SetPosition(eye.Position() + eye.Forward() * distance);
        if (auto* rb = Obj(name)->GetComponent<Rigidbody>()) {
            // A kinematic body ignores gravity; otherwise the item would fall out of the line of
            // sight during the steps that follow.
            rb->SetIsKinematic(true);
        }
    }
    /// Looks at an item from close by and presses the pick-and-drop button; runs until it arrives.
    void PickUp(const std::string& name) {
        PutInView(name, 1.5f);
        // The ray sees the world as the last physics step left it.
        Steps(2);
        // Stops before pressing a button that was never offered. It leaves only PickUp, so the
        // calling test still continues.
        ASSERT_TRUE(Active("Canvas/PickDrop")) << "the ray offers " << name;
        ButtonAt("Canvas/PickDrop")->Press();
        // 0.8 s is 40 steps, time enough for the item to reach the hand.
        Seconds(0.8f);
    }
    // Names in the order the player holds them. An entry without an item shows as "<gone>" instead
    // of being skipped, so the positions of the others stay readable.
    std::vector<std::string> Carried() {
        std::vector<std::string> out;
        for (auto& item : player->pickableItems) out.push_back(item ? item->Object().Name() : "<gone>");
        return out;
    }
    // Uses the state in the hierarchy, so the list is empty while the parent Items strip is
    // hidden, whatever the single buttons are set to.
    std::vector<std::string> VisibleItemButtons() {
        std::vector<std::string> out;
        for (const char* b : {"Item1", "Item2", "Item3", "Item4"}) {
            if (Active(std::string("Canvas/Items/") + b)) out.push_back(b);
        }
        return out;
    }

    // Must stay the first member: the initialisers below run in declaration order and install
    // their systems into this world.
    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    InputSystem& input = InstallInput(world);
    UiSystem& uiSystem = InstallUi(world, {1280, 720});
    GamePlayManager* manager = nullptr;
    GamePlayUIManager* ui = nullptr;
    FirstPersonController* player = nullptr;
    Rigidbody* body = nullptr;
};

}  // namespace tiptoe::testing
