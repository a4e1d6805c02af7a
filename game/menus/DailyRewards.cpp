/*
 * Paints the calendar screen from the schedule and turns a press of the claim button into an event
 * carrying the day. Awake creates the calendar, Start launches a loop that repaints every second,
 * and Open and ClaimReward repaint at once instead of waiting for it. The schedule stays in the
 * calendar object; Refresh asks it again each time and keeps no copy of its answers.
 */
#include "game/menus/DailyRewards.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/DailyRewardCalendar.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SoundController.h"

namespace tiptoe {

namespace {
// From two days up the wait is rounded up to whole days: 172800 seconds give 2 days, 172801 give
// 3. Below that it is a clock whose hours may pass 24, so 172799 reads 47:59:59.
std::string Countdown(std::int64_t seconds) {
    // A clock set back far behind the last claim waits days; say so rather than thousands of hours.
    if (seconds >= 2 * 86400) return "Next reward in " + std::to_string((seconds + 86399) / 86400) + " days";
    char text[48];
    std::snprintf(text, sizeof text, "Next reward in %02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}
}  // namespace

DailyRewards::DailyRewards() = default;
// Defined here because the header only forward-declares DailyRewardCalendar, and unique_ptr needs
// the complete type to delete it.
DailyRewards::~DailyRewards() = default;

// Until this has run, Refresh and ClaimReward return without doing anything. The keyPrefix must be
// set by now, since the calendar is built from it here.
void DailyRewards::Awake() { calendar_ = std::make_unique<DailyRewardCalendar>(keyPrefix); }

void DailyRewards::Start() { StartRoutine(Tick()); }

Routine DailyRewards::Tick() {
    while (true) {
        Refresh();
        co_await WaitRealSeconds{1.0f};
    }
}

void DailyRewards::Open() {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
    if (panel) panel->SetActive(true);
    Refresh();
}

void DailyRewards::Close() {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
    if (panel) panel->SetActive(false);
}

void DailyRewards::ClaimReward() {
    if (!calendar_) return;
    int day = calendar_->Claim();
    if (day == 0) return;  // already taken today: the button was stale for a moment
    if (SoundController::instance()) SoundController::instance()->PlayPickUpSound();
    // Listeners get the day before the screen is repainted; MenusManager pays the reward from this
    // event.
    claim_.Emit(day);
    Refresh();
}

void DailyRewards::Refresh() {
    if (!calendar_) return;
    int claimable = calendar_->ClaimableDay();
    int streak = calendar_->CurrentStreakDay();
    // Claimed cells run up to the last day paid, unless a new week starts with today's claim.
    int claimedUpTo = claimable == 1 ? 0 : streak;
    for (size_t i = 0; i < dayCells.size(); ++i) {
        if (!dayCells[i]) continue;
        int day = static_cast<int>(i) + 1;
        // The claimable day is tested first, so it wins over the claimed range. With day 4
        // claimable and a streak of 3, cells 1 to 3 are claimed, 4 is today's and 5 to 7 are
        // upcoming.
        dayCells[i]->color = day == claimable ? todayColor : (day <= claimedUpTo ? claimedColor : upcomingColor);
    }
    if (claimButton) claimButton->SetInteractable(claimable != 0);
    if (statusText) {
        statusText->SetText(claimable != 0 ? "Day " + std::to_string(claimable) + " is ready"
                                           : Countdown(calendar_->SecondsUntilNextClaim()));
    }
    if (badge) badge->SetActive(claimable != 0);
}

void DailyRewards::Register(TypeBuilder<DailyRewards>& type) {
    type.Field("panel", &DailyRewards::panel);
    type.Field("dayCells", &DailyRewards::dayCells);
    type.Field("claimButton", &DailyRewards::claimButton);
    type.Field("statusText", &DailyRewards::statusText);
    type.Field("badge", &DailyRewards::badge);
    type.Field("claimedColor", &DailyRewards::claimedColor);
    type.Field("todayColor", &DailyRewards::todayColor);
    type.Field("upcomingColor", &DailyRewards::upcomingColor);
    type.Field("keyPrefix", &DailyRewards::keyPrefix);
    type.Operation("Open", &DailyRewards::Open);
    type.Operation("Close", &DailyRewards::Close);
    type.Operation("ClaimReward", &DailyRewards::ClaimReward);
    type.Operation("Refresh", &DailyRewards::Refresh);
}

}  // namespace tiptoe
