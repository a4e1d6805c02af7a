#pragma once
// A world with physics, a game-play manager (its flags and player only; no level) and an interface
// manager with a fading panel, for the world-interaction tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "engine/core/EventHook.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/level/GamePlayManager.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/ui/ImageFader.h"

namespace tiptoe::testing {

/// Writes each call it receives ("Note") into a shared list, so hooks can be checked in order.
class HookJournal : public Component {
public:
    static inline std::vector<std::string> lines;
    void Note(std::string line) { lines.push_back(std::move(line)); }
    static void Register(TypeBuilder<HookJournal>& type) { type.Operation("Note", &HookJournal::Note); }
};

class WorldTest : public ::testing::Test {
protected:
    bool registered = [] {
        RegisterAllTypes(TypeRegistry::Global());
        TypeRegistry::Global().Register<HookJournal>("HookJournal");
        return true;
    }();
    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    GamePlayManager* manager = nullptr;
    GamePlayUIManager* ui = nullptr;
    GameObject* fader = nullptr;
    GameObject* player = nullptr;
    HookJournal* journal = nullptr;
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        HookJournal::lines.clear();
        journal = world.CreateObject("Journal")->AddComponent<HookJournal>();
        GameObject* canvas = world.CreateObject("Canvas");
        ui = canvas->AddComponent<GamePlayUIManager>();
        fader = world.CreateObject("Fader", canvas);
        fader->SetActive(false);
        auto* image = fader->AddComponent<Image>();
        auto* fading = fader->AddComponent<ImageFader>();
        fading->img = image;
        ui->fadingPanel = fading;
        player = Body("Player", {0, 0.9f, 20}, {0.6f, 1.8f, 0.6f}, true);
        player->SetTag("Player");
        // The husband's controller only stands there: no movement, no look.
        auto* controller = player->AddComponent<FirstPersonController>();
        controller->playerCanMove = controller->cameraCanMove = false;
        manager = world.CreateObject("GamePlay")->AddComponent<GamePlayManager>();
        // Only its references and flags take part: there is no level to set up here.
        manager->SetEnabled(false);
        manager->uiManager = ui;
        manager->player = controller;
    }

    /// A box with a rigidbody (kinematic when asked).
    GameObject* Body(const std::string& name, Vec3 at, Vec3 size, bool kinematic, int layer = 0) {
        GameObject* o = world.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize(size);
        o->AddComponent<Rigidbody>()->SetIsKinematic(kinematic);
        return o;
    }
    /// Hook call that notes `line` in the journal.
    HookCall Note(const std::string& line) {
        HookCall call;
        call.target.Reset(&journal->Object());
        call.type = &journal->Type();
        call.operation = journal->Type().FindOperation("Note");
        call.arg = Arg(line);
        return call;
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Frame(kFrame);
    }
    void MoveTo(GameObject* o, Vec3 p) {
        o->GetTransform().SetPosition(p);
        world.Step(3, kFrame);
    }
};

}  // namespace tiptoe::testing
