/*
 * Drives the picker from two inputs, a mode press and a level press, and stores both choices
 * before the game-play scene is opened. Enabling the screen resets positions and refreshes the
 * level buttons from saved progress. A mode press updates the selection, plays the panel animation
 * and starts a routine that builds a list of moves, which Slide carries out for both directions. A
 * level press stores the level, settles which mode it belongs to, hides the picker and hands over
 * to MenusManager.
 */
#include "game/menus/LevelSelectionScript.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "game/level/MissionObjectives.h"
#include "engine/core/RecordReader.h"
#include "game/menus/MenusManager.h"

namespace tiptoe {

namespace {
void PlayClick() {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
}
}  // namespace

void LevelSelectionScript::OnEnable() {
    // No mode counts as open after enabling, so the first press of any mode button goes forward.
    // The mode saved in the preferences is not touched.
    currentModeIndex = -1;
    SetModesDefaultState();
    LevelsBtnUISettings();
    // Slide turns the mode buttons off and turns them on again only at its end; one that was cut
    // short would leave them unpressable without this.
    SetModeButtonsInteractable(true);
    SetAnimatorsEnabled(true);
}

void LevelSelectionScript::SetModesDefaultState() {
    for (LevelSelectionModeEntity* m : {&mode0, &mode1, &mode2}) {
        if (m->modeBtn) m->modeBtn->SetAnchoredPosition(m->startPos);
    }
}

void LevelSelectionScript::SetModeButtonsInteractable(bool value) {
    for (LevelSelectionModeEntity* m : {&mode0, &mode1, &mode2}) {
        if (m->button) m->button->SetInteractable(value);
    }
}

void LevelSelectionScript::SetAnimatorsEnabled(bool value) {
    // Mode 2 is left out because it has no level panel to animate.
    for (LevelSelectionModeEntity* m : {&mode0, &mode1}) {
        if (m->levelsContent) m->levelsContent->SetEnabled(value);
    }
}

// Only ever opens buttons: those at or beyond the count keep the state they already have, so a
// lower count does not lock them again. With 12 levels unlocked and 10 buttons, all 10 are opened;
// with a count of 0 or less the loop is skipped and only the card changes.
void LevelSelectionScript::RefreshMode(LevelSelectionModeEntity& mode, int unlocked, int modeIndex) {
    const MissionObjectives* texts =
        MenusManager::Instance() && MenusManager::Instance()->levelsData ? MenusManager::Instance()->levelsData.Get() : nullptr;
    // The count comes from the saved progress: never reach past the buttons the screen has.
    int count = std::min(unlocked, static_cast<int>(mode.levelsButtons.size()));
    for (int i = 0; i < count; ++i) {
        Button* button = mode.levelsButtons[static_cast<size_t>(i)].Get();
        if (!button) continue;
        button->SetInteractable(true);
        GameObject& o = button->Object();
        if (GameObject* nameObject = o.Child(0)) {
            // Without a catalogue or a matching entry the button keeps its present text but is
            // still unlocked.
            const LevelData* level = texts ? texts->Find(modeIndex, i) : nullptr;
            if (Text* name = nameObject->GetComponent<Text>(); name && level) name->SetText(level->levelNames);
        }
        if (GameObject* lockMarker = o.Child(1)) lockMarker->SetActive(false);
    }
    // The mode's card says whether any of its levels can be played yet: its "Hint" invites a tap while
    // one is open, its "Locked" line (when the card has one) says how to open the mode while none is.
    if (!mode.button) return;
    GameObject& card = mode.button->Object();
    GameObject* lockedLine = card.Find("Locked");
    // A card without a "Locked" line is left alone entirely, its "Hint" included.
    if (!lockedLine) return;
    lockedLine->SetActive(unlocked <= 0);
    if (GameObject* hint = card.Find("Hint")) hint->SetActive(unlocked > 0);
}

void LevelSelectionScript::LevelsBtnUISettings() {
    RefreshMode(mode0, PlayerPrefsHandler::Mode0_UnlockLevel(), 0);
    RefreshMode(mode1, PlayerPrefsHandler::Mode1_UnlockLevel(), 1);
}

void LevelSelectionScript::UnlockLevelWithVideo(int /*lvlNo*/) { LevelsBtnUISettings(); }

// A press on the open mode closes it, any other press opens the new one. Pressing 1, then 1 again,
// takes currentModeIndex from -1 to 1 and back to -1. Closing leaves the saved current mode as it
// was.
void LevelSelectionScript::ModeBtnClicked(int modeNo) {
    PlayClick();
    std::string direction;
    std::string state;
    if (modeNo == currentModeIndex) {
        currentModeIndex = -1;
        direction = "back";
        state = "LevelsViewPortClose";
    } else {
        PlayerPrefsHandler::SetCurrentMode(modeNo);
        currentModeIndex = modeNo;
        Log::Info("Forward: " + std::to_string(modeNo));
        direction = "forward";
        state = "LevelsViewPortOpen";
    }
    // Mode 2 gets no entity here: its press is stored and logged, but no panel plays and nothing
    // slides.
    LevelSelectionModeEntity* mode = modeNo == 0 ? &mode0 : (modeNo == 1 ? &mode1 : nullptr);
    if (mode && direction == "forward") lastOpenedPanelMode_ = modeNo;
    if (mode) {
        if (mode->levelsContent) {
            // Slide ends by disabling the panel animators, so this one has to be enabled before it
            // can play.
            mode->levelsContent->SetEnabled(true);
            mode->levelsContent->Play(state);
            if (direction == "forward") RaisePanel(*mode);
        }
        StartRoutine(modeNo == 1 ? LeftRightSlide(direction) : RightSlide(direction));
    }
    Log::Info("ModeNo: " + std::to_string(modeNo));
}

void LevelSelectionScript::RaisePanel(LevelSelectionModeEntity& mode) {
    // Both panels sit in one place and the other one keeps its state, open or not: the panel opened
    // last must draw over it (and take the touches), whatever their order in the scene.
    LevelSelectionModeEntity& other = &mode == &mode0 ? mode1 : mode0;
    if (!other.levelsContent) return;
    GameObject& panel = mode.levelsContent->Object();
    const GameObject& below = other.levelsContent->Object();
    // Sibling indices can be compared only under one parent; panels with different parents keep
    // their order.
    if (panel.Parent() != below.Parent()) return;
    if (panel.SiblingIndex() < below.SiblingIndex()) panel.SetSiblingIndex(below.SiblingIndex());
}

// The direction is taken by value because a coroutine outlives the call that started it, and a
// reference could dangle after the first suspension. Mode 0's own button is not in the list and
// stays in place.
Routine LevelSelectionScript::RightSlide(std::string direction) {
    bool back = direction == "back";
    std::vector<Move> moves;
    for (LevelSelectionModeEntity* m : {&mode1, &mode2}) {
        moves.push_back(back ? Move{m, m->rightTargetPos, m->startPos} : Move{m, m->startPos, m->rightTargetPos});
    }
    co_await Slide(std::move(moves));
}

Routine LevelSelectionScript::LeftRightSlide(std::string direction) {
    bool back = direction == "back";
    std::vector<Move> moves;
    for (LevelSelectionModeEntity* m : {&mode0, &mode1}) {
        moves.push_back(back ? Move{m, m->leftTargetPos, m->startPos} : Move{m, m->startPos, m->leftTargetPos});
    }
    // Mode 2 moves by its right target while the other two use their left ones, which opens a gap
    // between them.
    moves.push_back(back ? Move{&mode2, mode2.rightTargetPos, mode2.startPos}
                         : Move{&mode2, mode2.startPos, mode2.rightTargetPos});
    co_await Slide(std::move(moves));
}

// Runs the moves together on one shared progress value. Each Move points into this component's
// mode entities, so they must stay in place until the routine ends.
Routine LevelSelectionScript::Slide(std::vector<Move> moves) {
    _fraction = 0.0f;
    // Keeps a second mode press from starting another slide over the same buttons and the shared
    // _fraction.
    SetModeButtonsInteractable(false);
    Tween slide(_fraction, 1.0f);
    // Dividing by the duration turns frame time into a share of the slide: a frame of 0.15 s
    // advances it by 0.2, whatever the distance.
    while (slide.Step(DeltaTime() / Speed)) {
        float t = slide.Clamped();
        for (const Move& m : moves) {
            if (m.mode->modeBtn) m.mode->modeBtn->SetAnchoredPosition(m.from + (m.to - m.from) * t);
        }
        co_await NextFrame{};
    }
    _fraction = 0.0f;
    SetAnimatorsEnabled(false);
    SetModeButtonsInteractable(true);
}

void LevelSelectionScript::LevelBtnClicked(int lvlNo) {
    PlayClick();
    PlayerPrefsHandler::SetCurrentLevel(lvlNo);
    // Level buttons live only in the panels of modes 0 and 1. After a press on the panel-less mode 2
    // the stored mode has no such level; the button pressed belongs to the panel opened last.
    int mode = PlayerPrefsHandler::CurrentMode();
    // Pressing mode 1 and then mode 2 stores 2 while panel 1 is the last opened; a level press
    // then puts the stored mode back to 1. With no panel opened yet the stored mode is kept.
    if (mode != 0 && mode != 1 && lastOpenedPanelMode_ >= 0) PlayerPrefsHandler::SetCurrentMode(lastOpenedPanelMode_);
    Object().SetActive(false);
    if (MenusManager::Instance()) MenusManager::Instance()->OpenScene();
}

void LevelSelectionScript::Register(TypeBuilder<LevelSelectionScript>& type) {
    type.Field("mode0", &LevelSelectionScript::mode0);
    type.Field("mode1", &LevelSelectionScript::mode1);
    type.Field("mode2", &LevelSelectionScript::mode2);
    type.Field("currentModeIndex", &LevelSelectionScript::currentModeIndex);
    type.Field("_fraction", &LevelSelectionScript::_fraction);
    type.Operation("ModeBtnClicked", &LevelSelectionScript::ModeBtnClicked);
    type.Operation("LevelBtnClicked", &LevelSelectionScript::LevelBtnClicked);
    type.Operation("UnlockLevelWithVideo", &LevelSelectionScript::UnlockLevelWithVideo);
    type.Operation("LevelsBtnUISettings", &LevelSelectionScript::LevelsBtnUISettings);
    type.Operation("SetModesDefaultState", &LevelSelectionScript::SetModesDefaultState);
}

// Shared by Read and Write below; a new member of the record has to be added here to be visited by
// either.
template <RecordOf<LevelSelectionModeEntity> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("modeBtn", v.modeBtn);
    visit("button", v.button);
    visit("levelsContent", v.levelsContent);
    visit("levelsButtons", v.levelsButtons);
    visit("startPos", v.startPos);
    visit("leftTargetPos", v.leftTargetPos);
    visit("rightTargetPos", v.rightTargetPos);
}

void FieldCodec<LevelSelectionModeEntity>::Read(LevelSelectionModeEntity& v, const nlohmann::json& j,
                                                FieldReader& r) {
    ReadRecord(v, j, r, "LevelSelectionModeEntity");
}
nlohmann::json FieldCodec<LevelSelectionModeEntity>::Write(const LevelSelectionModeEntity& v) {
    return WriteRecord(v);
}

}  // namespace tiptoe
