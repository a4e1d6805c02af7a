// The game-play screen's on-screen controls, laid out at the screen shapes players hold: every control
// stands wholly on the screen and none covers another, and a finger on a button's middle reaches that
// button (not the look pad behind it), so a thumb always presses the one it aims at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/setup/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {
namespace {

// Everything a player may press or must read while playing, all shown at once (the context buttons
// and the item strip appear together when he looks at an item with his hands full; a control hint
// or a level's notice can be up while she chases him and her alert shows).
const char* const kControls[] = {
    "Canvas/Controls/Joystick",    "Canvas/Controls/Jump",     "Canvas/Controls/PauseButton",
    "Canvas/Controls/BodyButtons/Crouch", "Canvas/Controls/BodyButtons/Zoom",
    "Canvas/Controls/BodyButtons/Sprint", "Canvas/PickDrop", "Canvas/Action", "Canvas/Items",
    "Canvas/Distract", "Canvas/WifeView", "Canvas/Task", "Canvas/Radar",
    "Canvas/Note", "Canvas/WifeAlert", "Canvas/Coins",
};

// The ones a finger presses.
const char* const kPressed[] = {
    "Canvas/Controls/Joystick", "Canvas/Controls/Jump", "Canvas/Controls/PauseButton",
    "Canvas/Controls/BodyButtons/Crouch", "Canvas/Controls/BodyButtons/Zoom", "Canvas/Controls/BodyButtons/Sprint",
    "Canvas/PickDrop", "Canvas/Action", "Canvas/Distract",
};

struct Rect {
    Vec2 lo, hi;
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}

TEST(GamePlayControlsTest, NoControlCoversAnotherOrLeavesTheScreen) {
    RegisterAllTypes(TypeRegistry::Global());
    World world;
    EngineSubsystems engine;
    std::string error;
    ASSERT_TRUE(InstallEngine(world, EngineSetup{}, engine, error)) << error;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.Scenes().LoadFileNow(world.Scenes().ContentRoot() / "scenes/gameplay.json", errors))
        << (errors.empty() ? "" : errors.front());

    std::vector<GameObject*> controls;
    for (const char* path : kControls) {
        GameObject* object = world.Find(path);
        ASSERT_NE(object, nullptr) << path;
        for (GameObject* o = object; o; o = o->Parent()) o->SetActive(true);
        controls.push_back(object);
    }

    // Phones in landscape (16:9, 19.5:9, 20:9) and a 4:3 tablet.
    for (Vec2 screen : {Vec2(1280, 720), Vec2(1920, 1080), Vec2(2340, 1080), Vec2(1600, 720), Vec2(1024, 768)}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        engine.ui->SetScreenSize(screen);
        std::vector<Rect> rects;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            Rect r;
            ASSERT_TRUE(engine.ui->ScreenRect(*controls[i], r.lo, r.hi)) << kControls[i] << " is not shown";
            EXPECT_TRUE(r.lo.x >= 0 && r.lo.y >= 0 && r.hi.x <= screen.x && r.hi.y <= screen.y)
                << kControls[i] << " leaves the screen";
            rects.push_back(r);
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(rects[i], rects[j])) << kControls[i] << " covers " << kControls[j];
        for (const char* path : kPressed) {
            GameObject* object = world.Find(path);
            UiSystem::Hit hit = engine.ui->Raycast(engine.ui->ScreenCenter(*object));
            const GameObject* touched = hit.graphic ? &hit.graphic->Object() : nullptr;
            EXPECT_TRUE(touched && (touched == object || touched->IsChildOf(object)))
                << "a finger on " << path << " touches " << (touched ? touched->Name() : "nothing");
        }
    }
}

}  // namespace
}  // namespace tiptoe
