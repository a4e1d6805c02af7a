#pragma once
// Hides its object once the reward it offers has been paid: a video button that has done its work
// goes away (the double-coins button of the completion panel).
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class HideOnReward : public Component {
public:
    /// The reward number (Data_KJ::AdType) whose payment hides the object.
    int adType = 7;

    /// Listens to the reward while the object is shown.
    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeBuilder<HideOnReward>& type);

private:
    Subscription paid_;
};

}  // namespace tiptoe
