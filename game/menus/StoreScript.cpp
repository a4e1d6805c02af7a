/*
 * Turns reward events into coins. OnEnable connects one handler per reward; the 1000-coin handler
 * pays directly, while the other five go through PackStep, which advances a saved counter and pays
 * when the pack is complete. The kPacks table holds the rules, and its order ties together the
 * pack index, the counter, the payout and the progress text.
 */
#include "game/menus/StoreScript.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "game/menus/MenusManager.h"
#include "game/rewards/Data_KJ.h"

namespace tiptoe {

namespace {
/// One coin pack: its saved counter, the videos it needs and what it pays.
struct Pack {
    // The counter is reached through a getter and a setter, so one PackStep serves all the packs
    // although each has its own saved value.
    int (*counter)();
    void (*setCounter)(int);
    int videosNeeded;
    int coins;
};

constexpr std::array<Pack, 5> kPacks{{
    {&PlayerPrefsHandler::VideoPack1Counter, &PlayerPrefsHandler::SetVideoPack1Counter, 2, 3000},
    {&PlayerPrefsHandler::VideoPack2Counter, &PlayerPrefsHandler::SetVideoPack2Counter, 3, 5000},
    {&PlayerPrefsHandler::VideoPack3Counter, &PlayerPrefsHandler::SetVideoPack3Counter, 4, 10000},
    {&PlayerPrefsHandler::VideoPack4Counter, &PlayerPrefsHandler::SetVideoPack4Counter, 5, 15000},
    {&PlayerPrefsHandler::VideoPack5Counter, &PlayerPrefsHandler::SetVideoPack5Counter, 6, 20000},
}};

// The sum saturates, so a balance near the top of the int range stays at the limit instead of
// wrapping to a negative number.
void AddCoins(int amount) {
    PlayerPrefsHandler::SetCoins(SaturatingAdd(PlayerPrefsHandler::Coins(), amount));
    if (MenusManager::Instance()) MenusManager::Instance()->RefreshCoinsTexts();
}
}  // namespace

void StoreScript::OnEnable() {
    rewards_.push_back(Data_KJ::OnRewardCoins_1000.Connect([this] { GiveCoinsReward_1000(); }));
    rewards_.push_back(Data_KJ::OnRewardCoins_3000.Connect([this] { GiveCoinsReward_3000(); }));
    rewards_.push_back(Data_KJ::OnRewardCoins_5000.Connect([this] { GiveCoinsReward_5000(); }));
    rewards_.push_back(Data_KJ::OnRewardCoins_10000.Connect([this] { GiveCoinsReward_10000(); }));
    rewards_.push_back(Data_KJ::OnRewardCoins_15000.Connect([this] { GiveCoinsReward_15000(); }));
    rewards_.push_back(Data_KJ::OnRewardCoins_20000.Connect([this] { GiveCoinsReward_20000(); }));
    for (int pack = 0; pack < static_cast<int>(kPacks.size()); ++pack) ShowProgress(pack);
}

void StoreScript::OnDisable() {
    // Dropping the subscriptions stops the handlers, which capture this. Without it the next
    // OnEnable would add a second set, and one video would count twice.
    rewards_.clear();
}

// The argument is ignored: any value opens the same panel.
void StoreScript::OpenBundles(int /*no*/) {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
    if (cashBundles) cashBundles->SetActive(true);
}

void StoreScript::GiveCoinsReward_1000() { AddCoins(1000); }
// The number in these names is the pack's full payout, not what one call pays: each call counts a
// single video. The index must match the pack's row in kPacks.
void StoreScript::GiveCoinsReward_3000() { PackStep(0); }
void StoreScript::GiveCoinsReward_5000() { PackStep(1); }
void StoreScript::GiveCoinsReward_10000() { PackStep(2); }
void StoreScript::GiveCoinsReward_15000() { PackStep(3); }
void StoreScript::GiveCoinsReward_20000() { PackStep(4); }

// The index is not checked, so callers must pass a row of kPacks. For pack 0, which needs 2
// videos, the first call moves the counter from 0 to 1; the second finds 1 == 2 - 1, pays 3000 and
// sets it back to 0.
void StoreScript::PackStep(int pack) {
    const Pack& p = kPacks[static_cast<size_t>(pack)];
    int counter = p.counter();
    if (counter < 0 || counter >= p.videosNeeded) {
        // A damaged counter would otherwise count past the payout and never pay.
        Log::Warning("StoreScript: saved videoPack" + std::to_string(pack + 1) + "Counter = " + std::to_string(counter) +
                     " is outside 0 to " + std::to_string(p.videosNeeded - 1) + "; the pack counts from 0 again");
        // The current video still counts after the reset, so a damaged counter ends up at 1.
        counter = 0;
    }
    if (counter == p.videosNeeded - 1) {
        AddCoins(p.coins);
        p.setCounter(0);
    } else {
        p.setCounter(counter + 1);
    }
    // Drawn after the counter is stored, so a pack that has just paid shows "0/2" again.
    ShowProgress(pack);
}

void StoreScript::ShowProgress(int pack) {
    size_t i = static_cast<size_t>(pack);
    // The scene may supply fewer texts than packs or leave some empty; those packs still count,
    // without a display.
    if (i >= videoCounterTexts.size() || !videoCounterTexts[i]) return;
    videoCounterTexts[i]->SetText(std::to_string(kPacks[i].counter()) + "/" + std::to_string(kPacks[i].videosNeeded));
}

void StoreScript::Register(TypeBuilder<StoreScript>& type) {
    type.Field("videoCounterTexts", &StoreScript::videoCounterTexts);
    type.Field("cashBundles", &StoreScript::cashBundles);
    type.Operation("OpenBundles", &StoreScript::OpenBundles);
    type.Operation("GiveCoinsReward_1000", &StoreScript::GiveCoinsReward_1000);
    type.Operation("GiveCoinsReward_3000", &StoreScript::GiveCoinsReward_3000);
    type.Operation("GiveCoinsReward_5000", &StoreScript::GiveCoinsReward_5000);
    type.Operation("GiveCoinsReward_10000", &StoreScript::GiveCoinsReward_10000);
    type.Operation("GiveCoinsReward_15000", &StoreScript::GiveCoinsReward_15000);
    type.Operation("GiveCoinsReward_20000", &StoreScript::GiveCoinsReward_20000);
}

}  // namespace tiptoe
