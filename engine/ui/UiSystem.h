#pragma once
// The interface subsystem: lays out the canvases' rectangles, routes pointers to the control under them
// and paints the widgets over the 3D view. Layout and hit testing need no GL, so headless worlds press
// buttons and read rectangles exactly as windowed ones do.
//
// Pointer routing: the topmost graphic that catches pointers (raycastTarget, under canvas groups that
// block raycasts) takes the press; the control on its object or the nearest one above it (a Button,
// Slider, joystick...) gets the press when it and the canvas groups above it are interactable, and then
// that pointer's drags and its release.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/RectTransform.h"

namespace tiptoe {

class Canvas;
class Graphic;
class PointerTarget;

class UiSystem : public Subsystem, public OverlayPainter {
public:
    explicit UiSystem(World& world) : world_(world) {}

    /// Window size in the coordinates pointers use (the host keeps it current).
    void SetScreenSize(Vec2 size) { screen_ = glm::max(size, Vec2(1.0f)); }
    Vec2 ScreenSize() const { return screen_; }

    /// Canvases join on enable and leave on disable.
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

    struct Hit {
        Graphic* graphic = nullptr;    // the graphic that caught the pointer
        Component* control = nullptr;  // the control it belongs to (may be null)
        bool interactable = false;     // the control takes presses now
    };
    /// What a pointer at a window point (origin top left) would hit.
    Hit Raycast(Vec2 windowPoint) const;
    /// The object's rectangle in window coordinates (origin top left); false when it is not shown.
    bool ScreenRect(const GameObject& object, Vec2& topLeft, Vec2& bottomRight) const;
    /// Centre of the object's rectangle in window coordinates (origin top left), for taps from scripts.
    Vec2 ScreenCenter(const GameObject& object) const;
    /// The object's pivot in window coordinates with the origin at the bottom left.
    Vec2 PivotPosition(const GameObject& object) const;
    /// Window units per unit of the object's anchoredPosition.
    Vec2 ScreenScale(const GameObject& object) const;

    /// Routes one pointer event (it listens to the input subsystem's); true when the interface took it.
    bool HandlePointer(const PointerEvent& event);
    /// Listens to `input`'s pointer events from now on.
    void ListenToPointers(InputSystem& input);
    /// Adds every visible widget's geometry, canvases in sorting order, each tree in hierarchy order.
    void PaintOverlay(DrawList2D& list, int width, int height) override;

private:
    // Where one object sits: its rectangle in its parent's frame and the map from its own frame to
    // canvas units (p * scale + offset), with the canvas groups' effect so far.
    struct Node {
        UiRect local;
        Vec2 scale{1.0f};
        Vec2 offset{0.0f};
        float alpha = 1.0f;
        bool interactable = true;
        bool blocks = true;
        UiRect CanvasRect() const;
    };
    struct Entry {
        GameObject* object = nullptr;
        Node node;
    };
    struct Capture {
        Ref<Component> control;
        Canvas* canvas = nullptr;
    };

    std::vector<Canvas*> SortedCanvases() const;
    bool IsRoot(const Canvas& canvas) const;
    static Node Child(const Node& parent, const GameObject& object);
    void Flatten(const Canvas& canvas, Vec2 windowSize, std::vector<Entry>& out) const;
    void FlattenBelow(const GameObject& object, const Node& node, std::vector<Entry>& out) const;
    /// Finds the object's canvas and its node (and its parent's); false when it is not under one.
    bool Resolve(const GameObject& object, const Canvas*& canvas, Node& node, Node& parent) const;
    bool MakeInfo(Component& control, const PointerEvent& event, struct PointerInfo& info) const;

    World& world_;
    std::vector<Canvas*> canvases_;
    Vec2 screen_{1280.0f, 720.0f};
    std::unordered_map<int64_t, Capture> captures_;
    mutable std::vector<Entry> scratch_;
    Subscription pointers_;  // to the input subsystem's pointer events
};

/// The window's size in pixels as the interface sees it (1280 x 720 when the world has no interface).
Vec2 ScreenSize(const World& world);

/// Registers every interface type for scene files.
void RegisterUiTypes(TypeRegistry& registry);
/// Adds the interface subsystem (after input, whose pointers it takes) and hands it the live canvases.
UiSystem& InstallUi(World& world, Vec2 screenSize);

}  // namespace tiptoe
