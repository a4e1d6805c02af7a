/*
 * Runs the splash as two timed routines. Splash stores the defaults, waits, then either enables
 * the loading screen or shows the policy panel; in the second case the flow rests until a button
 * starts Opening, which enables the loading screen instead.
 */
#include "game/menus/SplashScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/core/SoundController.h"
#include "engine/platform/LinkOpener.h"
#include "game/ui/LoadingScript.h"

namespace tiptoe {

void SplashScript::Start() {
    // On the very first launch the music switch is still off here, so the splash is silent.
    if (SoundController::instance()) SoundController::instance()->PlayMainMenuBackgroundMusic();
    StartRoutine(Splash());
}

Routine SplashScript::Splash() {
    // "FirstPlay" guards the defaults: they are written once, so a player who later switches sound
    // or music off keeps that choice on the next launch.
    if (PlayerPrefs::GetInt("FirstPlay", 0) == 0) {
        PlayerPrefs::SetInt("FirstPlay", 1);
        PlayerPrefs::SetInt("Sound", 1);
        PlayerPrefs::SetInt("Music", 1);
    }
    co_await WaitSeconds{3.0f};
    if (PlayerPrefs::GetInt("PrivacyPolicy", 0) != 0) {
        if (loadingScript) loadingScript->SetEnabled(true);
    } else if (privacyPolicyPanel) {
        privacyPolicyPanel->SetActive(true);
    }
}

void SplashScript::AcceptBtnClicked() {
    PlayerPrefs::SetInt("PrivacyPolicy", 1);
    StartRoutine(Opening());
}

// Differs from accepting only in leaving "PrivacyPolicy" unset, which is what makes Splash show
// the panel again.
void SplashScript::DeclineBtnClicked() {
    StartRoutine(Opening());
}

// The panel is hidden first and the loading screen enabled 0.05 seconds later, so the two are not
// switched in the same step.
Routine SplashScript::Opening() {
    if (privacyPolicyPanel) privacyPolicyPanel->SetActive(false);
    co_await WaitSeconds{0.05f};
    if (loadingScript) loadingScript->SetEnabled(true);
}

void SplashScript::OpenPrivacyPolicyLink() {
    LinkOpener::Open(privacyPolicyLink);
}

void SplashScript::Register(TypeBuilder<SplashScript>& type) {
    type.Field("privacyPolicyPanel", &SplashScript::privacyPolicyPanel);
    type.Field("privacyPolicyLink", &SplashScript::privacyPolicyLink);
    type.Field("loadingScript", &SplashScript::loadingScript);
    type.Operation("AcceptBtnClicked", &SplashScript::AcceptBtnClicked);
    type.Operation("DeclineBtnClicked", &SplashScript::DeclineBtnClicked);
    type.Operation("OpenPrivacyPolicyLink", &SplashScript::OpenPrivacyPolicyLink);
}

}  // namespace tiptoe
