/*
 * Finds or creates a single toast, builds its panel on first use and runs a routine that fades and
 * hides it. Show leads to ShowText, which restarts that routine for each message. The message text
 * is cleared only after the fade, so Visible and Current still report it while it fades.
 */
#include "engine/ui/Toast.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tiptoe {

void Toast::Register(TypeBuilder<Toast>& type) {
    type.Field("showSeconds", &Toast::showSeconds).Field("fadeSeconds", &Toast::fadeSeconds);
    type.Operation("ShowText", &Toast::ShowText);
}

void Toast::Show(World& world, const std::string& text) {
    Toast* toast = world.FindObjectOfType<Toast>(true);
    if (!toast) {
        GameObject* root = world.CreateObject("Toast");
        world.DontDestroyOnLoad(root);
        Canvas* canvas = root->AddComponent<Canvas>();
        // Canvases are painted in ascending order, so this one covers those with lower values.
        canvas->sortingOrder = 32000;
        toast = root->AddComponent<Toast>();
    }
    if (!toast->Object().ActiveSelf()) toast->Object().SetActive(true);
    toast->ShowText(text);
}

std::string Toast::Current(World& world) {
    Toast* toast = world.FindObjectOfType<Toast>();
    return toast && toast->Visible() ? toast->Message() : std::string();
}

void Toast::Build() {
    GameObject* panel = Object().CreateChild("Panel");
    auto* rt = panel->AddComponent<RectTransform>();
    // Both anchors and the pivot sit at the bottom centre, so the panel spans 48 to 104 units
    // above the canvas's lower edge.
    rt->anchorMin = rt->anchorMax = Vec2(0.5f, 0.0f);
    rt->pivot = Vec2(0.5f, 0.0f);
    rt->anchoredPosition = Vec2(0.0f, 48.0f);
    rt->sizeDelta = Vec2(720.0f, 56.0f);
    auto* bg = panel->AddComponent<Image>();
    bg->sprite = Sprite::FromPath("builtin:rounded");
    bg->color = Vec4(0.08f, 0.08f, 0.1f, 0.85f);
    // The panel and its label let presses through to the controls beneath.
    bg->raycastTarget = false;
    GameObject* labelObject = panel->CreateChild("Label");
    auto* label = labelObject->AddComponent<Text>();
    label->fontSize = 24.0f;
    label->alignment = TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    panel_.Reset(panel);
    label_.Reset(label);
    background_.Reset(bg);
}

void Toast::ShowText(std::string text) {
    if (!panel_) Build();
    message_ = std::move(text);
    label_->text = message_;
    panel_->SetActive(true);
    // Shown at full strength at once, whatever fade was running.
    label_->CrossFadeAlpha(1.0f, 0.0f, true);
    background_->CrossFadeAlpha(1.0f, 0.0f, true);
    // A routine left from an earlier message would hide the new one early: with 2 seconds to show,
    // a message replaced after 1.5 would take its successor away half a second later.
    StopAllRoutines();
    StartRoutine(HideLater());
}

bool Toast::Visible() const { return panel_ && panel_->ActiveInHierarchy() && !message_.empty(); }

Routine Toast::HideLater() {
    co_await WaitRealSeconds{showSeconds};
    label_->CrossFadeAlpha(0.0f, fadeSeconds, true);
    background_->CrossFadeAlpha(0.0f, fadeSeconds, true);
    // The panel has to stay active while the fade runs.
    co_await WaitRealSeconds{fadeSeconds};
    panel_->SetActive(false);
    message_.clear();
}

}  // namespace tiptoe
