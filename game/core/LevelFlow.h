#pragma once
// The level flow as the parts of an attempt see it. GamePlayManager (game/level) is the one that plays:
// it registers with its World while it lives, and the husband, the wife, the house and the interface,
// which sit below the level flow, reach it through their World instead of including it.
#include <optional>
#include <string>

namespace tiptoe {

class FirstPersonController;
class GameObject;
class GamePlayUIManager;
class WifeAI;
class World;

class LevelFlow {
public:
    /// The four play flags, as GamePlayManager's gameStartFlag, gamePauseFlag, gameOverFlag, gameCompleteFlag.
    struct Flags {
        bool start = false;
        bool pause = false;
        bool over = false;
        bool complete = false;
    };

    /// The level flow of `world`; null when it has none (the menu, a test room without a manager).
    static LevelFlow* Of(const World& world);

    /// True only while playing: started, and not paused, over or complete.
    virtual bool IsGameReadyToPlay() const = 0;
    virtual Flags PlayFlags() const = 0;
    virtual void SetPlayFlags(Flags flags) = 0;
    /// Starts play (the objective's OK).
    virtual void GameStart() = 0;
    /// Clears the four flags and sets one: 0 start, 1 pause, 2 over, other complete.
    virtual void SetGameToPlay(int no) = 0;
    /// Shows or hides the husband and his play controls.
    virtual void EnablePlayer(bool flag) = 0;
    /// Shows or hides the wife, her camera and view picture.
    virtual void EnableWife(bool flag) = 0;
    /// Ends the attempt as failed.
    virtual void GameOver() = 0;
    /// The husband is caught (or she woke): false, and nothing changes, once the level is complete.
    virtual bool MarkHusbandCaught() = 0;
    /// Starts the level-fail sequence.
    virtual void ShowCutScene(GameObject* cutScene) = 0;
    /// The cut scene played when the level fails.
    virtual GameObject* LevelFailCutScene() const = 0;
    /// Moves the saved progress on past the level played.
    virtual void UnlockNextLevel() = 0;
    /// Sends the skip-level design event.
    virtual void GASkipLevelRewardEvent() = 0;
    /// The mode and level this attempt plays.
    virtual int PlayedMode() const = 0;
    virtual int PlayedLevel() const = 0;
    virtual FirstPersonController* Husband() const = 0;
    virtual WifeAI* Wife() const = 0;
    virtual GamePlayUIManager* Interface() const = 0;
    /// The copied level's play area and the point the wife goes to when distracted; null before set-up.
    virtual GameObject* PlayArea() const = 0;
    virtual GameObject* WifeDistractionPoint() const = 0;
    /// The objective text of a mode's level in the texts catalogue; empty when it has none.
    virtual std::optional<std::string> LevelObjective(int mode, int level) const = 0;
    /// The hint text of a mode's level in the texts catalogue; empty when it has none.
    virtual std::optional<std::string> LevelHint(int mode, int level) const = 0;

protected:
    ~LevelFlow() = default;
};

}  // namespace tiptoe
