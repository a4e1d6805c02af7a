/*
 * Runs a scene change as a coroutine that starts on enabling and polls an asynchronous load about
 * once a second. The target index is read at that moment, so it has to be set before the object is
 * activated. A load that cannot go on ends in GiveUp, which either loads the menu or switches this
 * object off.
 */
#include "game/ui/LoadingScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toast.h"
#include "game/core/PlayerPrefsHandler.h"

namespace tiptoe {

namespace {
constexpr int kMenuScene = 1;
}

void LoadingScript::OnEnable() {
    // The panel is only ever switched on here; at unlock level 2 or below it keeps whatever state
    // it had.
    if (PlayerPrefsHandler::Mode0_UnlockLevel() > 2 && cp) cp->SetActive(true);
    SetProgress(0.0f);
    Image* own = Object().GetComponent<Image>();
    if (loadingBackgrounds.empty()) {
        Log::Warning("LoadingScript on '" + ObjectPath(&Object()) +
                     "': no loading backgrounds are set; the screen keeps its picture");
    } else if (own) {
        // Indexing relies on Range leaving out its upper bound: three pictures give 0, 1 or 2.
        int i = GetWorld().GetRandom().Range(0, static_cast<int>(loadingBackgrounds.size()));
        own->SetSprite(loadingBackgrounds[static_cast<size_t>(i)]);
    }
    StartRoutine(LoadScene(sceneToLoadIndex));
}

Routine LoadingScript::LoadScene(int index) {
    co_await WaitSeconds{1.0f};
    SceneManager& scenes = GetWorld().Scenes();
    if (!scenes.HasScene(index)) {
        GiveUp(index, "there is no scene " + std::to_string(index));
        co_return;
    }
    std::shared_ptr<AsyncSceneLoad> load = scenes.LoadSceneAsync(index);
    load->SetAllowSceneActivation(false);
    while (true) {
        if (load->Failed()) {
            GiveUp(index, "scene " + std::to_string(index) + " could not be loaded: " + load->Error());
            co_return;
        }
        if (load->IsDone()) {
            co_await WaitSeconds{1.0f};
            co_return;
        }
        SetProgress(load->Progress());
        // The threshold must be a value that progress can reach while activation is still held
        // back, otherwise the loop would never release the scene. A pass that reads 0.5 only moves
        // the bar; one that reads 0.9 also lets the scene in.
        if (load->Progress() >= 0.9f) load->SetAllowSceneActivation(true);
        co_await WaitSeconds{1.0f};
    }
}

void LoadingScript::GiveUp(int index, const std::string& why) {
    SceneManager& scenes = GetWorld().Scenes();
    // Retrying the menu after the menu itself failed would only repeat the failure, hence the
    // index test.
    if (index != kMenuScene && scenes.HasScene(kMenuScene)) {
        Log::Error("LoadingScript: " + why + "; going back to the menu");
        // The player sees why the screen they asked for did not come.
        Toast::Show(GetWorld(), "That part of the game could not be opened");
        scenes.LoadScene(kMenuScene);
        return;
    }
    // The menu itself cannot be loaded: at least do not cover the current scene for ever.
    Log::Error("LoadingScript: " + why + "; staying in the current scene");
    Object().SetActive(false);
}

void LoadingScript::SetSceneToLoadIndex(int index) {
    sceneToLoadIndex = index;
}

void LoadingScript::SetProgress(float progress) {
    if (fillbar) fillbar->SetFillAmount(progress);
}

void LoadingScript::Register(TypeBuilder<LoadingScript>& type) {
    type.Field("sceneToLoadIndex", &LoadingScript::sceneToLoadIndex);
    type.Field("cp", &LoadingScript::cp);
    type.Field("fillbar", &LoadingScript::fillbar);
    type.Field("loadingBackgrounds", &LoadingScript::loadingBackgrounds);
    type.Operation("SetSceneToLoadIndex", &LoadingScript::SetSceneToLoadIndex);
    type.Operation("SetProgress", &LoadingScript::SetProgress);
}

}  // namespace tiptoe
