// The interface without a window: layout, hit testing, controls, fades, the toast and painting into a
// draw list (the renderer only uploads that list).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/RealtimeHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LookPad.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {
namespace {

// Google Test builds a new fixture for each test, so objects, time scale and input state do not
// carry over from one test to the next. The type registry is global and is registered into again
// every time.
class UiTest : public ::testing::Test {
protected:
    // The screen is set to 1280 x 720, the size at which one canvas unit is one pixel, so the
    // tests can use layout numbers directly as window coordinates.
    UiTest() {
        RegisterEngineTypes(TypeRegistry::Global());
        input = &InstallInput(world);
        ui = &InstallUi(world, Vec2(1280, 720));
    }
    // Wraps the given text in an objects array, so it may hold several root objects separated by
    // commas, as the hit test scene does. The ASSERTs return from Load alone; the caller continues
    // after a failure.
    void Load(const std::string& objects) {
        std::string error;
        auto doc = ParseScene("ui_test.json", R"({"objects": [)" + objects + "]}", error);
        ASSERT_TRUE(doc) << error;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors)) << (errors.empty() ? "" : errors[0]);
    }
    // Injected pointer events are followed by a frame before their effects are checked. One frame
    // is a sixtieth of a second.
    void Frame() { world.Frame(1.0f / 60.0f); }
    // Press and release are both injected before the frame runs, so a whole click must be handled
    // within a single frame.
    void Tap(Vec2 at) {
        input->InjectPointerDown(at);
        input->InjectPointerUp(at);
        Frame();
    }
    /// The object's window rectangle as (left, top, right, bottom).
    Vec4 Rect(const char* path) {
        // EXPECT is used because ASSERT needs a function returning void. The null check in the
        // second EXPECT keeps a wrong path from being dereferenced; the test fails and gets a
        // rectangle of zeros.
        GameObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        Vec2 tl(0.0f), br(0.0f);
        EXPECT_TRUE(o && ui->ScreenRect(*o, tl, br)) << path;
        return Vec4(tl, br);
    }
    template <class T>
    T* Get(const char* path) {
        // Returns null, without failing the test, when the path finds no object. Tests use the
        // result directly, so the path must match the loaded scene.
        GameObject* o = world.Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // The two pointers refer to the systems installed into this world and are not deleted by the
    // fixture.
    World world;
    InputSystem* input = nullptr;
    UiSystem* ui = nullptr;
};

// Builds the JSON of one object whose first component is a RectTransform. The parts are pasted in
// without escaping: rect is the inside of the fields braces, while more and children are lists of
// whole objects without a leading comma. Empty more or children leave out their part, comma
// included, so the JSON stays valid.
std::string RectObject(const std::string& name, const std::string& rect, const std::string& more = "",
                       const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "fields": {)" + rect +
           "}}" + (more.empty() ? "" : ", " + more) + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

// Gives an object a graphic that can catch pointers. It is a plain char pointer, so callers wrap
// it in std::string before adding a literal to it.
constexpr const char* kBlueImage = R"({"type": "Image", "fields": {"color": [0, 0, 1, 1]}})";

// ---------------------------------------------------------------- layout

TEST_F(UiTest, AnchorsPlaceRectanglesAndTheCanvasScalesToTheWindow) {
    // Layout fields count y upwards, window rectangles count it downwards. Corner hangs from the
    // top right: its right edge is 1280 - 24 = 1256 and its top is 20, then 220 x 64 gives left
    // 1036 and bottom 84. Half takes the left half of that, up to 1036 + 110 = 1146.
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject(
             "Corner", R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                 "anchoredPosition": [-24, -20], "sizeDelta": [220, 64])",
             "", RectObject("Half", R"("anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0])")) +
         "," + RectObject("Stretch", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40])") +
         "," + RectObject("Centre", R"("anchoredPosition": [100, 50], "sizeDelta": [200, 100])") + "," +
         R"({"name": "Plain"}]})");
    struct Case {
        const char* path;
        Vec4 rect;  // at the reference resolution 1280 x 720
    };
    // With stretched anchors sizeDelta is added to the parent's size, so -40 leaves 1240 x 680 and
    // a margin of 20 on each side. Centre gives no anchors or pivot and is placed by its middle:
    // 640 + 100 across and 360 - 50 down, that is (740, 310).
    const Case cases[] = {
        {"Canvas/Corner", {1036, 20, 1256, 84}}, {"Canvas/Corner/Half", {1036, 20, 1146, 84}},
        {"Canvas/Stretch", {20, 20, 1260, 700}}, {"Canvas/Centre", {640, 260, 840, 360}},
        {"Canvas/Plain", {0, 0, 1280, 720}},  // no rectangle of its own: fills its parent
    };
    for (const Case& c : cases) EXPECT_EQ(Rect(c.path), c.rect) << c.path;
    // Twice the pixels: everything twice as large, same places.
    ui->SetScreenSize(Vec2(2560, 1440));
    for (const Case& c : cases) EXPECT_EQ(Rect(c.path), c.rect * 2.0f) << c.path;
    // A 4:3 window matches width and height half each: the corner keeps its margin in scaled units.
    ui->SetScreenSize(Vec2(1280, 960));
    // The width has grown by 1 and the height by 4/3. Equal weights give the geometric mean, the
    // square root of 4/3 or about 1.155, so the margin of 24 becomes about 27.7 pixels.
    float s = std::sqrt(960.0f / 720.0f);
    Vec4 corner = Rect("Canvas/Corner");
    EXPECT_NEAR(corner.z, 1280 - 24 * s, 1e-3f);
    EXPECT_NEAR(corner.y, 20 * s, 1e-3f);
    EXPECT_NEAR(corner.z - corner.x, 220 * s, 1e-3f);
}

// The pivot is the middle of the left edge, so scaling x by 0.25 keeps the left edge at 100 and
// pulls the right edge from 500 to 200. The tip is centred on that edge, and its width of 10
// becomes 2.5, from 198.75 to 201.25, while its height stays 10.
TEST_F(UiTest, LocalScaleShrinksAroundThePivotAndCarriesToChildren) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject(
             "Bar", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0.5],
                              "anchoredPosition": [100, 360], "sizeDelta": [400, 20])",
             kBlueImage,
             RectObject("Tip", R"("anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [10, 10])")) +
         "]}");
    world.Find("Canvas/Bar")->GetTransform().SetLocalScale(Vec3(0.25f, 1, 1));
    EXPECT_EQ(Rect("Canvas/Bar"), Vec4(100, 350, 200, 370));
    // The tip sits at the bar's (scaled) right end and is squeezed with it.
    EXPECT_EQ(Rect("Canvas/Bar/Tip"), Vec4(198.75f, 355, 201.25f, 365));
}

// At twice the reference size the coin's centre is at (1280, 720). Moving it to (400, 200) is a
// shift of (-880, -520) pixels, which is halved to give the anchored position in canvas units.
TEST_F(UiTest, WorldPositionIsThePivotInBottomLeftWindowCoordinates) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Coin", R"("anchoredPosition": [0, 0], "sizeDelta": [50, 50])") + "]}");
    ui->SetScreenSize(Vec2(2560, 1440));
    auto* coin = Get<RectTransform>("Canvas/Coin");
    EXPECT_EQ(coin->GetWorldPosition(), Vec2(1280, 720));
    coin->SetWorldPosition(Vec2(400, 200));
    EXPECT_EQ(coin->GetWorldPosition(), Vec2(400, 200));
    EXPECT_EQ(coin->anchoredPosition, Vec2(-440, -260));  // canvas units are half a pixel here
}

// ---------------------------------------------------------------- hit testing

class HitTest : public UiTest {
protected:
    // In window pixels Under spans x 540 to 740 and Over 640 to 840, both y 310 to 410, so they
    // share x 640 to 740. Label is centred at x 340, Group at (640, 610), and Cover takes the
    // rightmost 100 pixels over the full height.
    HitTest() {
        // Two overlapping buttons (the later one on top), a label that lets pointers through, a blocking
        // panel under a group that does not block, and a second canvas above everything on the right.
        auto button = [](const char* name, const char* pos) {
            // The first literal is made a std::string so that the char pointer pos can be
            // appended. Position is the one thing besides the name that differs between the two
            // buttons.
            return RectObject(name,
                              std::string(R"("anchoredPosition": )") + pos + R"(, "sizeDelta": [200, 100])",
                              std::string(kBlueImage) + R"(, {"type": "Button"})");
        };
        Load(
            R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
            button("Under", "[0, 0]") + "," + button("Over", "[100, 0]") + "," +
            RectObject("Label", R"("anchoredPosition": [-300, 0], "sizeDelta": [200, 100])",
                       R"({"type": "Text", "fields": {"text": "x", "raycastTarget": false}})") +
            "," +
            RectObject("Group", R"("anchoredPosition": [0, -250], "sizeDelta": [400, 100])",
                       R"({"type": "CanvasGroup", "fields": {"blocksRaycasts": false}})",
                       RectObject("Panel", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                                  kBlueImage)) +
            "]}," +
            R"({"name": "Top", "components": [{"type": "Canvas", "fields": {"sortingOrder": 5}}], "children": [)" +
            RectObject(
                "Cover",
                R"("anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "sizeDelta": [100, 0])",
                kBlueImage) +
            "]}");
    }
    // An empty name stands for a point where no graphic caught the pointer, which lets hits and
    // misses share one table.
    std::string HitName(Vec2 at) {
        UiSystem::Hit h = ui->Raycast(at);
        return h.graphic ? h.graphic->Object().Name() : "";
    }
};

TEST_F(HitTest, TopmostCatchingGraphicWins) {
    struct Case {
        Vec2 at;
        const char* hit;
    };
    const Case cases[] = {
        {{600, 360}, "Under"},   // only the lower button is here
        {{700, 360}, "Over"},    // both: the later sibling is drawn on top
        {{340, 360}, ""},        // the label does not catch pointers
        {{640, 610}, ""},        // its group lets pointers through
        {{1250, 360}, "Cover"},  // the canvas with the higher sorting order
        {{10, 10}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.at), c.hit) << c.at.x << ", " << c.at.y;
    // The same point now reaches the lower button, so an inactive object no longer takes part in
    // hit testing.
    world.Find("Canvas/Over")->SetActive(false);
    EXPECT_EQ(HitName(Vec2(700, 360)), "Under");
}

// Catching a pointer and reacting to it are separate: the raycast still returns the button's
// graphic, but with interactable false. Nothing behind it, here Under, gets the press instead.
TEST_F(HitTest, NonInteractableGroupCatchesThePressButClicksNothing) {
    int clicks = 0;
    Get<Button>("Canvas/Over")->onClick.AddListener([&] { ++clicks; });
    auto* group = world.Find("Canvas/Over")->AddComponent<CanvasGroup>();
    group->interactable = false;
    UiSystem::Hit h = ui->Raycast(Vec2(700, 360));
    EXPECT_EQ(h.graphic->Object().Name(), "Over");
    EXPECT_FALSE(h.interactable);
    Tap(Vec2(700, 360));
    EXPECT_EQ(clicks, 0);
    // Pressing from code obeys the group as well, not just pointer input.
    EXPECT_FALSE(Get<Button>("Canvas/Over")->Press());
    // Switching the group back on makes the same tap count, which shows that the group was what
    // stopped the first one.
    group->interactable = true;
    Tap(Vec2(700, 360));
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------- controls

class ButtonTest : public UiTest {
protected:
    // The bound call writes clicked into Status, so its text tells whether a click went through.
    // Status sits at the top of the window, away from the button, and does not catch pointers. The
    // button covers x 540 to 740 and y 310 to 410.
    ButtonTest() {
        Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
             RectObject("Status", R"("sizeDelta": [10, 10], "anchoredPosition": [0, 300])",
                        R"({"type": "Text", "fields": {"text": "idle", "raycastTarget": false}})") +
             "," +
             RectObject("Ok", R"("sizeDelta": [200, 100])",
                        std::string(kBlueImage) + R"(, {"type": "Button", "fields": {"onClick": [
                            {"target": "Canvas/Status", "component": "Text", "op": "SetText", "arg": "clicked"}]}})") +
             "]}");
        // The lookups must follow Load, because the objects do not exist before it.
        button = Get<Button>("Canvas/Ok");
        status = Get<Text>("Canvas/Status");
    }
    Button* button = nullptr;
    Text* status = nullptr;
};

TEST_F(ButtonTest, PressAndReleaseOverItRunsBoundCallsThenListeners) {
    std::vector<std::string> order;
    // The listener records the text as it stands when it runs. Had it run before the bound call,
    // it would have stored idle.
    button->onClick.AddListener([&] { order.push_back(status->text); });
    input->InjectPointerDown(Vec2(640, 360));
    Frame();
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(status->text, "idle");  // a click is a release, not a press
    // The pointer moves while held but stays within the button, so the release still counts as a
    // click.
    input->InjectPointerMove(Vec2(700, 380));
    input->InjectPointerUp(Vec2(700, 380));
    Frame();
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(status->text, "clicked");
    EXPECT_EQ(order, std::vector<std::string>{"clicked"});  // the bound call ran first
}

// The release at (1000, 100) lies outside the button, and the pointer goes down on it first, so it
// is the place of the release that decides.
TEST_F(ButtonTest, ReleaseOutsideCancelsTheClick) {
    input->InjectPointerDown(Vec2(640, 360));
    input->InjectPointerUp(Vec2(1000, 100));
    Frame();
    EXPECT_EQ(status->text, "idle");
}

TEST_F(ButtonTest, ClearedListenersGoButBoundCallsStay) {
    int listened = 0;
    button->onClick.AddListener([&] { ++listened; });
    button->onClick.AddListener([&] { ++listened; });
    button->onClick.RemoveAllListeners();
    // Press clicks without a pointer and returns true when the click was carried out. The bound
    // call from the scene data still runs, though both listeners added in code are gone.
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(listened, 0);
    EXPECT_EQ(status->text, "clicked");
}

TEST_F(ButtonTest, NotInteractableIgnoresTapsAndPressAndIsTintedDisabled) {
    // The flag is changed after loading, so the button has to look at it at the time of each
    // press.
    button->interactable = false;
    Tap(Vec2(640, 360));
    EXPECT_FALSE(button->Press());
    EXPECT_EQ(status->text, "idle");
    EXPECT_EQ(button->CurrentTint(), button->disabledColor);
    // The pointer was still caught: the game does not see a Fire1 for a mouse press on the button.
    input->QueueMouseButton(MouseButton::Left, true, Vec2(640, 360));
    Frame();
    EXPECT_FALSE(input->GetButton("Fire1"));
}

// The press at x 540 is (540 - 440) / 400 = 0.25 along the track, which on the range 0 to 10 is
// 2.5.
TEST_F(UiTest, SliderFollowsTheDragAndReportsOnlyChanges) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject("Volume", R"("sizeDelta": [400, 40])",
                   std::string(kBlueImage) + R"(, {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10,
                        "value": 5, "fillRect": "Canvas/Volume/Fill"}})",
                   RectObject("Fill", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])")) +
        "]}");
    auto* slider = Get<Slider>("Canvas/Volume");
    std::vector<float> reported;
    // The callback refers to reported, which is declared before the subscription and is therefore
    // destroyed after it.
    Subscription listening = slider->ValueChanged().Connect([&](float v) { reported.push_back(v); });
    EXPECT_EQ(slider->Value(), 5.0f);
    // The scene sets this anchor to 1; the slider has already brought it to 5 / 10 without any
    // drag.
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Volume/Fill")->anchorMax.x, 0.5f);
    // The slider spans x 440..840 on the screen.
    input->InjectPointerDown(Vec2(540, 360));
    input->InjectPointerMove(Vec2(2000, 360));  // past the end: held at the maximum
    Frame();
    // Both events fall in one frame, and each is reported in its turn rather than just the final
    // value.
    EXPECT_EQ(reported, (std::vector<float>{2.5f, 10.0f}));
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Volume/Fill")->anchorMax.x, 1.0f);
    input->InjectPointerMove(Vec2(2100, 360));
    input->InjectPointerUp(Vec2(2100, 360));
    Frame();
    EXPECT_EQ(reported.size(), 2u);  // no change, no report
    slider->wholeNumbers = true;
    // With whole numbers on, 3.4 is rounded to 3, and the rounded value is what listeners get.
    slider->SetValue(3.4f);
    EXPECT_EQ(slider->Value(), 3.0f);
    slider->SetValueWithoutNotify(7.0f);
    // Had the silent change to 7 been reported, 7 would now be the last entry.
    EXPECT_EQ(reported.back(), 3.0f);
}

class OnScreenTest : public UiTest {
protected:
    // Stick is anchored bottom left and Jump bottom right, which puts their centres at (150, 570)
    // and (1180, 620) in the window. Look covers the upper right quarter, x 640 to 1280 and y 0 to
    // 360, so the three areas do not overlap.
    OnScreenTest() {
        Load(
            R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
            RectObject(
                "Stick", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150],
                                    "sizeDelta": [200, 200])",
                std::string(kBlueImage) +
                    R"(, {"type": "OnScreenJoystick", "fields": {"movementRange": 80, "handle": "Canvas/Stick/Handle"}})",
                RectObject("Handle", R"("sizeDelta": [50, 50])")) +
            "," +
            RectObject("Jump", R"("anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-100, 100],
                                   "sizeDelta": [100, 100])",
                       std::string(kBlueImage) +
                           R"(, {"type": "OnScreenButton", "fields": {"buttonName": "Jump"}})") +
            "," +
            RectObject("Look", R"("anchorMin": [0.5, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                       std::string(kBlueImage) + R"(, {"type": "LookPad", "fields": {"sensitivity": 0.1}})") +
            "]}");
    }
};

TEST_F(OnScreenTest, JoystickDragSetsMovementAxesWithinTheCircle) {
    const Vec2 center(150, 570);  // window coordinates, origin top left
    // The second argument is the pointer's id. The moves and the release must carry the same id to
    // belong to this drag.
    input->InjectPointerDown(center, 1);
    input->InjectPointerMove(center + Vec2(40, 0), 1);
    Frame();
    // The movement range is 80 units, so a drag of 40 gives 40 / 80 = 0.5, and the handle shifts
    // by the same 40 units.
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Get<RectTransform>("Canvas/Stick/Handle")->anchoredPosition, Vec2(40, 0));
    // Far up and right: full deflection, but along the circle.
    input->InjectPointerMove(center + Vec2(300, -300), 1);
    Frame();
    // The drag of (300, -300) is cut to length 80, about 56.6 each way, and 56.6 / 80 is about
    // 0.707. Up is negative in window coordinates but positive on the axis.
    EXPECT_NEAR(input->GetAxis("Horizontal"), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(input->GetAxis("Vertical"), std::sqrt(0.5f), 1e-5f);
    // A second finger on the jump button does not disturb the stick.
    input->InjectPointerDown(Vec2(1180, 620), 2);
    Frame();
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_NEAR(input->GetAxis("Horizontal"), std::sqrt(0.5f), 1e-5f);
    // Lifting finger 1 zeroes the axis and recentres the handle, while finger 2 keeps Jump held:
    // each control follows its own pointer.
    input->InjectPointerUp(center + Vec2(300, -300), 1);
    Frame();
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Get<RectTransform>("Canvas/Stick/Handle")->anchoredPosition, Vec2(0, 0));
    EXPECT_TRUE(input->GetButton("Jump"));
    input->InjectPointerUp(Vec2(1180, 620), 2);
    Frame();
    EXPECT_TRUE(input->GetButtonUp("Jump"));
}

TEST_F(OnScreenTest, DisabledJoystickLetsGoOfItsAxes) {
    input->InjectPointerDown(Vec2(150, 570), 1);
    // 230 - 150 is exactly the range of 80, so the axis reaches 1.
    input->InjectPointerMove(Vec2(230, 570), 1);
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1.0f);
    world.Find("Canvas/Stick")->SetActive(false);
    // No frame runs between the deactivation and this check, so the axis is released at once. The
    // finger is never lifted, so no release event would have cleared it.
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
}

// The press alone gives no motion; it sets the point from which the next move is measured.
TEST_F(OnScreenTest, LookPadDragIsLookMotionForThatFrame) {
    input->InjectPointerDown(Vec2(900, 200), 4);
    Frame();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
    input->InjectPointerMove(Vec2(950, 180), 4);
    input->InjectPointerMove(Vec2(1000, 180), 4);
    // The two moves of 50 within one frame add up to 100 rather than the last one replacing the
    // first.
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 10.0f);  // 100 units at 0.1
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), 2.0f);   // dragged up 20
    // The finger is still down but has not moved, so the motion falls back to zero.
    Frame();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
}

// ---------------------------------------------------------------- fades and the toast

TEST_F(UiTest, CrossFadeFollowsGameTimeOrRealTime) {
    // Both images get the same fade to 0 over one second and differ in the last argument alone:
    // false follows the scaled game time, true ignores the scale.
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Fader", R"("sizeDelta": [100, 100])", kBlueImage) + "," +
         RectObject("Real", R"("sizeDelta": [100, 100])", kBlueImage) + "]}");
    auto* fader = Get<Image>("Canvas/Fader");
    auto* real = Get<Image>("Canvas/Real");
    world.GetTime().SetTimeScale(0.5f);
    fader->CrossFadeAlpha(0.0f, 1.0f, false);
    real->CrossFadeAlpha(0.0f, 1.0f, true);
    world.Step(60);  // one real second, half a game second
    EXPECT_NEAR(fader->FadeAlpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(real->FadeAlpha(), 0.0f, 1e-6f);
    EXPECT_TRUE(fader->Fading());
    world.GetTime().SetTimeScale(0.0f);
    world.Step(60);
    EXPECT_NEAR(fader->FadeAlpha(), 0.5f, 1e-3f);  // held while the game is stopped
    // A new fade starts from where the old one got to, and replaces it.
    world.GetTime().SetTimeScale(1.0f);
    fader->CrossFadeAlpha(1.0f, 0.5f, false);
    EXPECT_NEAR(fader->FadeAlpha(), 0.5f, 1e-3f);
    // Fifteen steps are a quarter of a second, half of this fade, so alpha is midway between 0.5
    // and 1.
    world.Step(15);
    EXPECT_NEAR(fader->FadeAlpha(), 0.75f, 1e-3f);
    world.Step(15);
    // The comparison is exact: a finished fade must land on its target with no rounding left over.
    EXPECT_EQ(fader->FadeAlpha(), 1.0f);
    EXPECT_FALSE(fader->Fading());
    // A fade of no time lands at once.
    fader->CrossFadeAlpha(0.2f, 0.0f, false);
    EXPECT_FLOAT_EQ(fader->FadeAlpha(), 0.2f);
    fader->color.a = 0.5f;
    // The fade multiplies the colour's own alpha: 0.5 x 0.2 = 0.1.
    EXPECT_FLOAT_EQ(fader->EffectiveAlpha(), 0.1f);
}

TEST_F(UiTest, ToastShowsInRealTimeAndANewMessageRestartsIt) {
    world.GetTime().SetTimeScale(0.0f);  // a paused game still shows it and takes it away
    Toast::Show(world, "Video ad not available at this time");
    EXPECT_EQ(Toast::Current(world), "Video ad not available at this time");
    world.Step(90);
    // This is 1.5 s into the first message. Without a restart, the check 1.5 s later would fall 3
    // s after the start, and the next one shows that a message is gone after 2.5 s.
    Toast::Show(world, "Again");
    world.Step(90);  // 1.5 s after the second message
    EXPECT_EQ(Toast::Current(world), "Again");
    world.Step(60);
    EXPECT_EQ(Toast::Current(world), "");
    // Shown near the bottom, centred.
    Toast::Show(world, "Back");
    Vec2 c = ui->ScreenCenter(*world.Find("Toast/Panel"));
    EXPECT_NEAR(c.x, 640, 1e-3f);
    EXPECT_GT(c.y, 600);
    // Three messages have been shown by now, and they share one Toast.
    EXPECT_EQ(world.FindObjectsOfType<Toast>(true).size(), 1u);
}

// ---------------------------------------------------------------- painting

class PaintTest : public UiTest {
protected:
    // Each call starts a new list, so results from earlier paints do not mix in. The size matches
    // the screen set up by the fixture.
    DrawList2D Paint() {
        DrawList2D list;
        ui->PaintOverlay(list, 1280, 720);
        return list;
    }
    // The corners start inverted so that the first vertex replaces both. An empty list keeps them
    // at 1e9 and -1e9, so tests check for emptiness separately.
    static Vec4 Bounds(const DrawList2D& list) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (const Vertex2D& v : list.Vertices()) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return Vec4(lo, hi);
    }
};

// The full bar covers x 440 to 840 and y 310 to 410. A quarter is 100 pixels from the left, or
// from the right with origin 1, and 25 pixels from the bottom when vertical.
TEST_F(PaintTest, FilledImagesDrawPartOfTheirRectangle) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject(
            "Bar", R"("sizeDelta": [400, 100])",
            R"({"type": "Image", "fields": {"type": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25}})") +
        "]}");
    auto* bar = Get<Image>("Canvas/Bar");
    EXPECT_EQ(Bounds(Paint()), Vec4(440, 310, 540, 410));
    bar->fillOrigin = 1;
    EXPECT_EQ(Bounds(Paint()), Vec4(740, 310, 840, 410));
    bar->fillMethod = FillMethod::Vertical;
    bar->fillOrigin = 0;
    EXPECT_EQ(Bounds(Paint()), Vec4(440, 385, 840, 410));  // from the bottom
    bar->fillMethod = FillMethod::Radial360;
    bar->fillAmount = 0.5f;  // from the bottom, clockwise: the left half
    Vec4 b = Bounds(Paint());
    EXPECT_NEAR(b.x, 440, 1e-3f);
    EXPECT_NEAR(b.z, 640, 1e-3f);
    bar->fillAmount = 0.0f;
    // Nothing at all is emitted for a fill of zero, not even quads without area.
    EXPECT_TRUE(Paint().Empty());
}

TEST_F(PaintTest, SlicedPictureKeepsItsCornersAndShrinksThemToFit) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Pill", R"("sizeDelta": [400, 100])",
                    R"({"type": "Image", "fields": {"sprite": "builtin:rounded", "type": "Sliced"}})") +
         "]}");
    // Headless worlds have no renderer; the image finds its picture in the world's texture library.
    TextureLibrary library(world.Scenes().ContentRoot());
    // The world gets a pointer to a local here, and the fixture's world outlives it, so the
    // pointer is withdrawn at the end of the test.
    world.Provide<TextureLibrary>(&library);
    // Returns the number of quads and the distinct x positions of their corners. Sorting comes
    // first because std::unique removes adjacent duplicates alone.
    auto corners = [&] {
        DrawList2D list = Paint();
        std::vector<float> xs;
        for (const Vertex2D& v : list.Vertices()) xs.push_back(v.position.x);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return std::make_pair(list.Vertices().size() / 4, xs);
    };
    // A sliced picture is a grid of three by three quads, so its vertices lie on four distinct x
    // positions. The outer gaps between them are the corner widths.
    auto [quads, xs] = corners();
    EXPECT_EQ(quads, 9u);
    ASSERT_EQ(xs.size(), 4u);
    const float border = 0.2f * 128.0f + 1.0f;  // the built-in panel's corner radius in its pixels
    EXPECT_NEAR(xs[1] - xs[0], border, 1e-3f);
    EXPECT_NEAR(xs[3] - xs[2], border, 1e-3f);
    // A bar lower than two corners: they shrink to half its height each, and the corner stays round.
    world.Find("Canvas/Pill")->GetComponent<RectTransform>()->sizeDelta = Vec2(400, 20);
    // Two borders of 26.6 do not fit into a height of 20, so each becomes 10. The width has room
    // to spare but shrinks equally.
    std::tie(quads, xs) = corners();
    EXPECT_NEAR(xs[1] - xs[0], 10.0f, 1e-3f);
    world.Provide<TextureLibrary>(nullptr);
}

TEST_F(PaintTest, RunTimePixelsShowTheRightWayUp) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Picture", R"("sizeDelta": [100, 100])", R"({"type": "Image"})") + "]}");
    // Two rows, top red and bottom blue, as a decoder delivers them.
    Sprite s = Sprite::FromPixels(1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    // One by two pixels at four bytes each need the eight bytes given.
    ASSERT_TRUE(s);
    Get<Image>("Canvas/Picture")->SetSprite(s);
    DrawList2D list = Paint();
    ASSERT_EQ(list.Commands().size(), 1u);
    ASSERT_EQ(list.Commands()[0].texture, s.texture);
    // v = 1 (the top of the rectangle) must read the first row given: red.
    EXPECT_EQ(s.texture->Pixels()[4], 255);
    // The rows are stored bottom first: byte 0 is the red channel of the blue row, byte 4 that of
    // the red row.
    EXPECT_EQ(s.texture->Pixels()[0], 0);
    // A 4 x 4 picture needs 64 bytes, so three give an empty sprite.
    EXPECT_FALSE(Sprite::FromPixels(4, 4, {1, 2, 3}));
}

TEST_F(PaintTest, GroupAlphaAndTintReachTheVertexColours) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject(
            "Panel", R"("sizeDelta": [100, 100])",
            R"({"type": "CanvasGroup", "fields": {"alpha": 0.5}}, {"type": "Image", "fields": {"color": [1, 1, 1, 1]}},
                       {"type": "Button", "fields": {"interactable": false}})") +
        "]}");
    DrawList2D list = Paint();
    ASSERT_EQ(list.Vertices().size(), 4u);
    // The image is opaque white, so the colour is the disabled tint's 0.78, and the alpha is the
    // tint's 0.5 times the group's 0.5.
    EXPECT_EQ(list.Vertices()[0].color,
              PackColor(Vec4(0.78f, 0.78f, 0.78f, 0.25f)));  // disabled tint x group
    Get<CanvasGroup>("Canvas/Panel")->alpha = 0.0f;
    // A fully transparent group leaves no vertices in the list.
    EXPECT_TRUE(Paint().Empty());
}

TEST_F(PaintTest, TextWrapsInsideItsRectangleAndAligns) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject(
            "Note", R"("sizeDelta": [300, 200])",
            R"({"type": "Text", "fields": {"text": "the quick brown fox jumps over the lazy dog", "fontSize": 32,
                        "alignment": "MiddleCenter"}})") +
        "]}");
    DrawList2D list = Paint();
    // Stops here with a hint, since the checks below mean nothing for an empty list.
    ASSERT_FALSE(list.Empty()) << "no font: install fonts-dejavu-core";
    Vec4 b = Bounds(list);
    // 35 letters (spaces have no quads), on several lines within the box's width, centred in it.
    EXPECT_EQ(list.Indices().size(), 35u * 6u);
    // The box is 300 wide around the window's centre, from x 490 to 790.
    EXPECT_GE(b.x, 490.0f);
    EXPECT_LE(b.z, 790.0f);
    // 64 is twice the font size, more height than one line of glyphs takes.
    EXPECT_GT(b.w - b.y, 64.0f);  // more than one line
    EXPECT_NEAR((b.y + b.w) * 0.5f, 360.0f, 12.0f);
    // One line when wrapping is off: wider than the box.
    Get<Text>("Canvas/Note")->wrap = false;
    Vec4 line = Bounds(Paint());
    EXPECT_GT(line.z - line.x, 300.0f);
    // The height is now that of a single line at size 32.
    EXPECT_LT(line.w - line.y, 40.0f);
}

}  // namespace
}  // namespace tiptoe
