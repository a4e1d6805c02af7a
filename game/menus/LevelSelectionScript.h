#pragma once
// The mode and level picker of the menu: a row of mode buttons; pressing one opens that mode's panel
// of level buttons while the mode buttons slide aside in 0.75 s, pressing it again closes the panel
// and slides them back. Unlocked level buttons carry the level's name from the texts catalogue;
// pressing one stores the level and opens the game-play scene through the menu's loading screen.
// Modes 0 and 1 have panels; mode 2 has a button but no panel.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Animator;
class Button;
class RectTransform;
template <class T>
class TypeBuilder;

/// One mode of the picker, as laid out in the scene.
struct LevelSelectionModeEntity {
    /// The mode button's rectangle; its anchored position slides.
    Ref<RectTransform> modeBtn;
    Ref<Button> button;
    /// Animator of the mode's level panel: "LevelsViewPortOpen" and "LevelsViewPortClose".
    Ref<Animator> levelsContent;
    /// The level buttons in level order; child 0 carries the name text, child 1 the locked marker.
    std::vector<Ref<Button>> levelsButtons;
    Vec2 startPos{0.0f};
    Vec2 leftTargetPos{0.0f};
    Vec2 rightTargetPos{0.0f};
};

class LevelSelectionScript : public Component {
public:
    LevelSelectionModeEntity mode0;
    LevelSelectionModeEntity mode1;
    LevelSelectionModeEntity mode2;
    /// The open mode, or -1.
    int currentModeIndex = -1;
    /// Duration of one slide in seconds.
    static constexpr float Speed = 0.75f;
    /// Progress of the running slide, 0 to 1.
    float _fraction = 0.0f;

    /// Starts closed: positions reset, level buttons refreshed, mode buttons pressable.
    void OnEnable() override;

    /// Opens mode `modeNo`, or closes it when it is the open one.
    void ModeBtnClicked(int modeNo);
    /// Plays level `lvlNo` of the mode opened last.
    void LevelBtnClicked(int lvlNo);
    /// Refreshes the level buttons (`lvlNo` is not used).
    void UnlockLevelWithVideo(int lvlNo);
    /// Names and unlocks the level buttons of modes 0 and 1 from the saved unlock counts.
    void LevelsBtnUISettings();
    /// Puts the three mode buttons back at their start positions.
    void SetModesDefaultState();

    static void Register(TypeBuilder<LevelSelectionScript>& type);

private:
    struct Move {
        LevelSelectionModeEntity* mode;
        Vec2 from;
        Vec2 to;
    };
    /// Mode 0 opening or closing: modes 1 and 2 slide right and back.
    Routine RightSlide(std::string direction);
    /// Mode 1 opening or closing: modes 0 and 1 slide left, mode 2 right, and back.
    Routine LeftRightSlide(std::string direction);
    Routine Slide(std::vector<Move> moves);
    /// Puts the panel of `mode` (0 or 1) over the other mode's panel.
    void RaisePanel(LevelSelectionModeEntity& mode);
    void SetModeButtonsInteractable(bool value);
    void SetAnimatorsEnabled(bool value);
    void RefreshMode(LevelSelectionModeEntity& mode, int unlocked, int modeIndex);

    /// The mode (0 or 1) whose level panel was opened last, -1 before any.
    int lastOpenedPanelMode_ = -1;
};

template <>
struct FieldCodec<LevelSelectionModeEntity> {
    static const char* Name() { return "LevelSelectionModeEntity"; }
    static void Read(LevelSelectionModeEntity& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const LevelSelectionModeEntity& v);
};

}  // namespace tiptoe
