#pragma once
// The game's side of the timed reward: each claimed prize's amount is added to a running total saved
// under "MY_REWARD_KEY".
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class IntegrationTimedRewards : public Component {
public:
    /// Listens to the timed reward's claims while enabled.
    void OnEnable() override;
    void OnDisable() override;
    /// Logs the prize's unit and amount and adds the amount to the saved total.
    void OnClaimPrizeTimedRewards(int index);

    static void Register(TypeBuilder<IntegrationTimedRewards>& type);

private:
    Subscription connection_;
};

}  // namespace tiptoe
