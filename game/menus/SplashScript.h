#pragma once
// The splash scene: starts the menu music, stores the first-launch defaults, shows the splash for
// 3 seconds, asks for acceptance of the privacy policy until it is accepted, then hands over to the
// loading screen, which loads the menu.
#include <string>

#include "engine/core/Component.h"

namespace tiptoe {

class GameObject;
class LoadingScript;
template <class T>
class TypeBuilder;

class SplashScript : public Component {
public:
    /// The privacy-policy panel with its accept, decline and link buttons; inactive at start.
    Ref<GameObject> privacyPolicyPanel;
    /// Address of the privacy policy page.
    std::string privacyPolicyLink = "https://tiptoe-game.example/privacy";
    /// The splash scene's loading screen, present but disabled at start.
    Ref<LoadingScript> loadingScript;

    void Start() override;
    /// Stores the acceptance and goes on to the menu.
    void AcceptBtnClicked();
    /// Goes on to the menu without storing anything; the panel is asked again next launch.
    void DeclineBtnClicked();
    /// Opens the privacy policy in the system browser; the panel stays.
    void OpenPrivacyPolicyLink();

    static void Register(TypeBuilder<SplashScript>& type);

private:
    Routine Splash();
    Routine Opening();
};

}  // namespace tiptoe
