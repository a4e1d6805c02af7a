/*
 * Offers prizes in rotation behind a persistent timer. Awake builds the timer, Tick redraws the
 * screen once a second, and ClaimReward spends the timer, advances the saved index and tells the
 * listeners. Refresh derives everything shown from the timer and that index, so it can be called
 * at any moment.
 */
#include "game/menus/TimedRewards.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/TimedRewardTimer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/SoundController.h"
#include "engine/core/RecordReader.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

// Constructor and destructor are defined here because the header only forward-declares
// TimedRewardTimer, and unique_ptr needs the complete type to delete it.
TimedRewards::TimedRewards() = default;
TimedRewards::~TimedRewards() = default;

TimedRewards* TimedRewards::Instance() { return RegisteredInPlay<TimedRewards>(); }

void TimedRewards::Awake() {
    RegisterLatest(*this);
    // Until this runs timer_ is null, and Refresh and ClaimReward return at once.
    timer_ = std::make_unique<TimedRewardTimer>(keyPrefix, waitSeconds);
}

void TimedRewards::Start() { StartRoutine(Tick()); }

void TimedRewards::OnDestroy() {
    Unregister(*this);
}

Routine TimedRewards::Tick() {
    while (true) {
        Refresh();
        co_await WaitRealSeconds{1.0f};
    }
}

void TimedRewards::Open() {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
    if (panel) panel->SetActive(true);
    // Redraws immediately instead of leaving the panel to wait up to a second for the next Tick.
    Refresh();
}

void TimedRewards::Close() {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
    if (panel) panel->SetActive(false);
}

// A saved index outside the list, such as 3 after the list shrank to 3 prizes, falls back to 0. An
// empty list also gives 0, for which GetReward returns nullptr.
int TimedRewards::NextRewardIndex() const {
    if (rewards.empty()) return 0;
    int next = PlayerPrefs::GetInt(keyPrefix + "_Next", 0);
    return next >= 0 && next < static_cast<int>(rewards.size()) ? next : 0;
}

const TimedRewardPrize* TimedRewards::GetReward(int index) const {
    if (index < 0 || index >= static_cast<int>(rewards.size())) return nullptr;
    return &rewards[static_cast<size_t>(index)];
}

void TimedRewards::ClaimReward() {
    // Claim is tested last because it spends the wait: with no prizes to give, the timer must stay
    // untouched.
    if (!timer_ || rewards.empty() || !timer_->Claim()) return;
    int index = NextRewardIndex();
    // The next index is stored before the event is raised, so listeners must use the index they
    // are handed. With 3 prizes, claiming index 2 stores 0 and emits 2.
    PlayerPrefs::SetInt(keyPrefix + "_Next", (index + 1) % static_cast<int>(rewards.size()));
    if (SoundController::instance()) SoundController::instance()->PlayPickUpSound();
    claim_.Emit(index);
    Refresh();
}

void TimedRewards::Refresh() {
    if (!timer_) return;
    const TimedRewardPrize* prize = GetReward(NextRewardIndex());
    std::int64_t left = timer_->SecondsLeft();
    if (rewardText && prize) rewardText->SetText("+" + std::to_string(prize->amount) + " " + prize->unitName);
    if (timerText) {
        char text[48] = "Ready";
        if (left > 0) {
            // 3725 seconds gives "01:02:05". The hours are not wrapped at 24, so a wait of 100
            // hours reads "100:00:00".
            std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(left / 3600),
                          static_cast<long long>(left / 60 % 60), static_cast<long long>(left % 60));
        }
        timerText->SetText(text);
    }
    // An empty prize list keeps the button and badge off even when the wait is over.
    bool ready = left == 0 && prize;
    if (claimButton) claimButton->SetInteractable(ready);
    if (badge) badge->SetActive(ready);
}

void TimedRewards::Register(TypeBuilder<TimedRewards>& type) {
    type.Field("rewards", &TimedRewards::rewards);
    type.Field("waitSeconds", &TimedRewards::waitSeconds);
    type.Field("panel", &TimedRewards::panel);
    type.Field("rewardText", &TimedRewards::rewardText);
    type.Field("timerText", &TimedRewards::timerText);
    type.Field("claimButton", &TimedRewards::claimButton);
    type.Field("badge", &TimedRewards::badge);
    type.Field("keyPrefix", &TimedRewards::keyPrefix);
    type.Operation("Open", &TimedRewards::Open);
    type.Operation("Close", &TimedRewards::Close);
    type.Operation("ClaimReward", &TimedRewards::ClaimReward);
    type.Operation("Refresh", &TimedRewards::Refresh);
}

// Lists the prize's fields with their keys in one place, so reading and writing can share the same
// names.
template <RecordOf<TimedRewardPrize> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("unitName", v.unitName);
    visit("amount", v.amount);
}

void FieldCodec<TimedRewardPrize>::Read(TimedRewardPrize& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "TimedRewardPrize");
}
nlohmann::json FieldCodec<TimedRewardPrize>::Write(const TimedRewardPrize& v) {
    return WriteRecord(v);
}

}  // namespace tiptoe
