#pragma once
// The seven-day reward calendar of the menu: its own claim screen (seven day cells, a claim button, a
// countdown to the next day) over the calendar schedule, and a claim event that hands the claimed
// day (1..7) to whoever pays it (MenusManager.Claim). A badge on the main menu shows while a day waits.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class Button;
class DailyRewardCalendar;
class GameObject;
class Image;
class Text;
template <class T>
class TypeBuilder;

class DailyRewards : public Component {
public:
    /// The claim screen; opened by Open, closed by Close.
    Ref<GameObject> panel;
    /// The seven day cells, day 1 first; tinted as claimed, today's or to come.
    std::vector<Ref<Image>> dayCells;
    Ref<Button> claimButton;
    /// "Claim day 3" or the time until the next day.
    Ref<Text> statusText;
    /// Shown while a day can be claimed (a marker on the main menu's calendar button).
    Ref<GameObject> badge;
    Vec4 claimedColor{0.35f, 0.6f, 0.35f, 1.0f};
    Vec4 todayColor{1.0f, 0.75f, 0.25f, 1.0f};
    Vec4 upcomingColor{0.3f, 0.32f, 0.4f, 1.0f};
    /// Prefix of the calendar's own keys in the preference store.
    std::string keyPrefix = "DailyRewards";

    DailyRewards();
    ~DailyRewards() override;

    void Awake() override;
    /// Keeps the screen and badge up to date, once a second of real time.
    void Start() override;

    void Open();
    void Close();
    /// The claim button: claims today's day and raises the claim event with it.
    void ClaimReward();
    /// Shows the schedule as it stands now.
    void Refresh();

    /// Raised with the claimed day, 1 to 7.
    Signal<int>::Sink OnClaim() { return Signal<int>::Sink(claim_); }

    static void Register(TypeBuilder<DailyRewards>& type);

private:
    Routine Tick();

    std::unique_ptr<DailyRewardCalendar> calendar_;
    Signal<int> claim_;
};

}  // namespace tiptoe
