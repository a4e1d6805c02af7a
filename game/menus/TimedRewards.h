#pragma once
// The timed reward of the menu: a prize that opens again a waiting time after it was last claimed,
// with its own claim screen (the prize on offer, a countdown, a claim button). The prizes are taken in
// turn. One shared instance; the claim event hands the index of the claimed prize to its listeners,
// who look the prize up with GetReward.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class Button;
class GameObject;
class Text;
class TimedRewardTimer;
template <class T>
class TypeBuilder;

/// One prize of the timed reward.
struct TimedRewardPrize {
    std::string unitName;
    int amount = 0;
};

class TimedRewards : public Component {
public:
    static TimedRewards* Instance();

    /// The prizes, taken in turn.
    std::vector<TimedRewardPrize> rewards;
    /// Seconds between two claims.
    int waitSeconds = 4 * 3600;
    /// The claim screen.
    Ref<GameObject> panel;
    /// The prize on offer ("+50 Stars").
    Ref<Text> rewardText;
    /// "Ready" or the time left.
    Ref<Text> timerText;
    Ref<Button> claimButton;
    /// Shown while the prize can be claimed.
    Ref<GameObject> badge;
    /// Prefix of the timer's own keys in the preference store.
    std::string keyPrefix = "TimedRewards";

    TimedRewards();
    ~TimedRewards() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Open();
    void Close();
    /// The claim button: claims the prize on offer when the time has come.
    void ClaimReward();
    void Refresh();
    /// The prize at `index`, or nullptr when there is none.
    const TimedRewardPrize* GetReward(int index) const;
    /// Index of the prize the next claim pays.
    int NextRewardIndex() const;

    /// Raised with the index of the claimed prize.
    Signal<int>::Sink OnClaimPrize() { return Signal<int>::Sink(claim_); }

    static void Register(TypeBuilder<TimedRewards>& type);

private:
    Routine Tick();

    std::unique_ptr<TimedRewardTimer> timer_;
    Signal<int> claim_;
};

template <>
struct FieldCodec<TimedRewardPrize> {
    static const char* Name() { return "TimedRewardPrize"; }
    static void Read(TimedRewardPrize& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const TimedRewardPrize& v);
};

}  // namespace tiptoe
