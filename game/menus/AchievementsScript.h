#pragma once
// The achievements screen of the menu: a fixed list, each unlocked by progress in one mode (how many
// of its levels are open) and paying coins once when its claim button is pressed. Unlocked and claimed
// states are saved per achievement index. Achievements 0 and 1 follow mode 0, 2 and 3 mode 1, later
// ones mode 2.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Button;
template <class T>
class TypeBuilder;

enum class AchievementType { UnlockLevels = 0, UnlockPlayer = 1 };
template <>
struct EnumNames<AchievementType> {
    static constexpr std::array names{"UnlockLevels", "UnlockPlayer"};
};

struct Achievement {
    AchievementType achievementType = AchievementType::UnlockLevels;
    /// Unlocks when the mode's unlocked-level count is greater than this.
    int achievementValue = 0;
    Ref<Button> _ClaimButton;
    int coinsRewardPerAchievement = 0;
};

class AchievementsScript : public Component {
public:
    std::vector<Achievement> achievements;

    /// Unlocks what progress allows and sets the claim buttons.
    void Start() override;

    /// Pays achievement `achievementNo` and removes its claim button.
    void ClaimBtnClicked(int achievementNo);
    void HandleAchivements();
    void UnlockAchievement(int achievementNo);
    bool IsAchievementUnlocked(int achievementNo) const;
    bool IsAchievementClaimed(int achievementNo) const;

    static void Register(TypeBuilder<AchievementsScript>& type);
};

template <>
struct FieldCodec<Achievement> {
    static const char* Name() { return "Achievement"; }
    static void Read(Achievement& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const Achievement& v);
};

}  // namespace tiptoe
