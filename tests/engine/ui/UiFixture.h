/*
 * Builds a windowless world for each interface test, fills it from inline JSON and drives it frame
 * by frame. The base fixture installs input and interface, then a test loads its objects, injects
 * pointer events and runs a frame before checking results. The derived fixtures add a ready scene
 * of touch controls, and painting into a draw list whose bounds can be measured. The string
 * helpers build the JSON that the loader wraps into a scene.
 */
#pragma once
// The interface tests' fixtures: a world with input and the interface installed (no window), scene
// objects written inline, and the fixtures that several test files share.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe::testing {

class UiTest : public ::testing::Test {
protected:
    // Each test constructs a new fixture, so this registration into the global registry is
    // repeated within one test process.
    UiTest() {
        RegisterUiTypes(TypeRegistry::Global());
        input = &InstallInput(world);
        ui = &InstallUi(world, Vec2(1280, 720));
    }
    // Takes one or more comma-separated JSON objects. A failed ASSERT leaves Load alone, and the
    // calling test or constructor carries on.
    void Load(const std::string& objects) {
        std::string error;
        auto doc = ParseScene("ui_test.json", R"({"objects": [)" + objects + "]}", error);
        ASSERT_TRUE(doc) << error;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors)) << (errors.empty() ? "" : errors[0]);
    }
    void Frame() { world.Frame(1.0f / 60.0f); }
    void Tap(Vec2 at) {
        input->InjectPointerDown(at);
        input->InjectPointerUp(at);
        Frame();
    }
    /// The object's window rectangle as (left, top, right, bottom).
    Vec4 Rect(const char* path) {
        // A missing object fails the test and yields a zero rectangle, since ASSERT cannot be used
        // in a function that returns a value.
        GameObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        Vec2 tl(0.0f), br(0.0f);
        EXPECT_TRUE(o && ui->ScreenRect(*o, tl, br)) << path;
        return Vec4(tl, br);
    }
    template <class T>
    T* Get(const char* path) {
        GameObject* o = world.Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    World world;
    InputSystem* input = nullptr;
    UiSystem* ui = nullptr;
};

// The arguments are pasted in unescaped: rect is the inside of a fields object, more and children
// are comma-separated objects without a leading comma.
inline std::string RectObject(const std::string& name, const std::string& rect, const std::string& more = "",
                       const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "fields": {)" + rect +
           "}}" + (more.empty() ? "" : ", " + more) + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

inline constexpr const char* kBlueImage = R"({"type": "Image", "fields": {"color": [0, 0, 1, 1]}})";

// ---------------------------------------------------------------- shared fixtures

class OnScreenTest : public UiTest {
protected:
    // In the 1280 x 720 window the stick is centred at (150, 570) and the jump button at (1180,
    // 620).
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

class PaintTest : public UiTest {
protected:
    DrawList2D Paint() {
        DrawList2D list;
        ui->PaintOverlay(list, 1280, 720);
        return list;
    }
    // An empty list gives inverted bounds, 1e9 to -1e9, so check for emptiness first.
    static Vec4 Bounds(const DrawList2D& list) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (const Vertex2D& v : list.Vertices()) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return Vec4(lo, hi);
    }
};

}  // namespace tiptoe::testing
