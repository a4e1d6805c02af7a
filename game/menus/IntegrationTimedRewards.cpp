/*
 * Connects the timed reward's claim signal to a saved running total. The subscription is held only
 * between OnEnable and OnDisable, and each claim looks its prize up by index, then reads, adds to,
 * limits and saves the total.
 */
#include "game/menus/IntegrationTimedRewards.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/menus/TimedRewards.h"

namespace tiptoe {

void IntegrationTimedRewards::OnEnable() {
    // The instance is looked up only at this moment: without one no connection is made until the
    // component is enabled again.
    if (!TimedRewards::Instance()) {
        Log::Warning("IntegrationTimedRewards: the scene has no timed reward to listen to");
        return;
    }
    connection_ = TimedRewards::Instance()->OnClaimPrize().Connect([this](int index) { OnClaimPrizeTimedRewards(index); });
}

void IntegrationTimedRewards::OnDisable() {
    connection_.Reset();
}

void IntegrationTimedRewards::OnClaimPrizeTimedRewards(int index) {
    const TimedRewardPrize* prize = TimedRewards::Instance() ? TimedRewards::Instance()->GetReward(index) : nullptr;
    if (!prize) return;
    Log::Info(prize->unitName);
    Log::Info(std::to_string(prize->amount));
    // Widening before the addition keeps the sum from overflowing an int: 2147483000 plus 1000
    // gives 2147484000, which is then cut to 2147483647.
    long long total = static_cast<long long>(PlayerPrefs::GetInt("MY_REWARD_KEY", 0)) + prize->amount;
    // A running total that has run for ages stops at the top instead of turning negative.
    total = std::min<long long>(std::max<long long>(total, std::numeric_limits<int>::min()), std::numeric_limits<int>::max());
    PlayerPrefs::SetInt("MY_REWARD_KEY", static_cast<int>(total));
    PlayerPrefs::Save();
}

void IntegrationTimedRewards::Register(TypeBuilder<IntegrationTimedRewards>& type) {
    type.Operation("OnClaimPrizeTimedRewards", &IntegrationTimedRewards::OnClaimPrizeTimedRewards);
}

}  // namespace tiptoe
