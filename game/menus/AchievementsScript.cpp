/*
 * Compares saved level progress with each achievement's threshold, records those reached and pays
 * coins for those claimed. On start, HandleAchivements walks the list, letting UnlockAchievement
 * update the saved flags before it sets each claim button from them. A claim comes in separately
 * from a button press. The list index is the shared key: it selects the mode to follow and the
 * saved flags, so reordering the list changes which saved state belongs to which entry.
 */
#include "game/menus/AchievementsScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Saturating.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "engine/core/RecordReader.h"
#include "game/menus/MenusManager.h"

namespace tiptoe {

namespace {
/// The unlocked-level count an achievement follows, by its index.
int UnlockedLevelsFor(int achievementNo) {
    // The split goes by position, not by a field of the record: index 1 still reads mode 0, index
    // 2 is the first to read mode 1, and 4 and above read mode 2.
    if (achievementNo <= 1) return PlayerPrefsHandler::Mode0_UnlockLevel();
    if (achievementNo <= 3) return PlayerPrefsHandler::Mode1_UnlockLevel();
    return PlayerPrefsHandler::Mode2_UnlockLevel();
}
}  // namespace

void AchievementsScript::Start() { HandleAchivements(); }

void AchievementsScript::UnlockAchievement(int achievementNo) {
    if (achievementNo < 0 || achievementNo >= static_cast<int>(achievements.size())) return;
    const Achievement& a = achievements[static_cast<size_t>(achievementNo)];
    // Entries of type UnlockPlayer stop here; this method leaves their saved flag as it is.
    if (a.achievementType != AchievementType::UnlockLevels) return;
    if (PlayerPrefsHandler::GetUnlockedAchievement(achievementNo) != 0) return;
    // The comparison is strict: with an achievementValue of 5, a count of 5 unlocks nothing and 6
    // does.
    if (UnlockedLevelsFor(achievementNo) > a.achievementValue) PlayerPrefsHandler::SetUnlockedAchievement(achievementNo);
}

bool AchievementsScript::IsAchievementUnlocked(int achievementNo) const {
    return PlayerPrefsHandler::GetUnlockedAchievement(achievementNo) == 1;
}

bool AchievementsScript::IsAchievementClaimed(int achievementNo) const {
    return PlayerPrefsHandler::GetClaimedAchievement(achievementNo) == 1;
}

void AchievementsScript::HandleAchivements() {
    for (int i = 0; i < static_cast<int>(achievements.size()); ++i) {
        // Runs before the button is looked up, so new progress shows in the same pass and an entry
        // without a button is still unlocked.
        UnlockAchievement(i);
        Button* button = achievements[static_cast<size_t>(i)]._ClaimButton.Get();
        if (!button) continue;
        if (!IsAchievementUnlocked(i)) {
            button->SetInteractable(false);
        } else if (IsAchievementClaimed(i)) {
            button->Object().SetActive(false);
        } else {
            button->SetInteractable(true);
        }
    }
}

void AchievementsScript::ClaimBtnClicked(int achievementNo) {
    if (achievementNo < 0 || achievementNo >= static_cast<int>(achievements.size())) return;
    const Achievement& a = achievements[static_cast<size_t>(achievementNo)];
    PlayerPrefsHandler::SetClaimedAchievement(achievementNo);
    PlayerPrefsHandler::SetCoins(SaturatingAdd(PlayerPrefsHandler::Coins(), a.coinsRewardPerAchievement));
    if (a._ClaimButton) a._ClaimButton->Object().SetActive(false);
    if (MenusManager::Instance()) MenusManager::Instance()->RefreshCoinsTexts();
    if (SoundController::instance()) SoundController::instance()->PlayPickUpSound();
}

void AchievementsScript::Register(TypeBuilder<AchievementsScript>& type) {
    type.Field("achievements", &AchievementsScript::achievements);
    type.Operation("ClaimBtnClicked", &AchievementsScript::ClaimBtnClicked);
    type.Operation("HandleAchivements", &AchievementsScript::HandleAchivements);
    type.Operation("UnlockAchievement", &AchievementsScript::UnlockAchievement);
}

// One list of names and members, templated so that the mutable record of Read and the const record
// of Write can share it.
template <RecordOf<Achievement> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("achievementType", v.achievementType);
    visit("achievementValue", v.achievementValue);
    visit("_ClaimButton", v._ClaimButton);
    visit("coinsRewardPerAchievement", v.coinsRewardPerAchievement);
}

void FieldCodec<Achievement>::Read(Achievement& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "Achievement");
}
nlohmann::json FieldCodec<Achievement>::Write(const Achievement& v) {
    return WriteRecord(v);
}

}  // namespace tiptoe
