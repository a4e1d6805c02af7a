/*
 * Turns the trees of objects under the canvases into flat lists of rectangles, and both painting
 * and pointer hits read those lists. Flatten walks a canvas depth first and Child works out one
 * object's rectangle, scale and group state from its parent's, so a list runs from the bottom
 * picture to the top one. PaintOverlay goes through it forwards and Raycast backwards. A press
 * that lands on a control is captured by pointer id, and later moves and the release go to that
 * control wherever the pointer is. Layout is in canvas units with y up, while window positions
 * have y down, so each crossing between them scales and flips.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LookPad.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"

namespace tiptoe {

namespace {

// Walks past the canvas up to the topmost object. A group's own switch is tested before its
// ignoreParentGroups, so such a group can still forbid interaction but shields the subtree from
// the groups above it.
bool GroupsAllowInteraction(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

// Component and PointerTarget are unrelated bases that a control inherits side by side, so only a
// dynamic_cast can cross from one to the other.
PointerTarget* AsTarget(Component* c) {
    return c ? dynamic_cast<PointerTarget*>(c) : nullptr;
}

}  // namespace

UiRect UiSystem::Node::CanvasRect() const {
    // A negative scale mirrors the rectangle and swaps its corners; taking min and max again keeps
    // Contains and Size valid.
    Vec2 a = local.min * scale + offset, b = local.max * scale + offset;
    return UiRect{glm::min(a, b), glm::max(a, b)};
}

// The list holds bare pointers, so a canvas has to be removed before it is destroyed. A canvas
// listed twice would also be painted twice.
void UiSystem::Add(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

// A nested canvas is flattened as part of the outer one's tree, so listing it as well would paint
// it twice.
bool UiSystem::IsRoot(const Canvas& canvas) const {
    const GameObject* parent = canvas.Object().Parent();
    return !parent || !parent->GetComponentInParent<Canvas>();
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_) {
        if (c->IsActiveAndEnabled() && IsRoot(*c)) out.push_back(c);
    }
    // The sort is stable, so canvases with equal sortingOrder keep the order they were added in
    // and the later one lies on top.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// ---------------------------------------------------------------- layout

UiSystem::Node UiSystem::Child(const Node& parent, const GameObject& object) {
    Node n;
    const RectTransform* rt = object.GetComponent<RectTransform>();
    // Layout happens in the parent's unscaled space; scale and offset are carried separately and
    // applied only in CanvasRect.
    n.local = rt ? rt->Layout(parent.local) : parent.local;
    Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    Vec2 pivotAt = n.local.min + n.local.Size() * pivot;
    Vec2 s = Vec2(object.GetTransform().LocalScale());
    n.scale = s * parent.scale;
    // Keeps the pivot fixed while scaling. With the pivot at 100, s = 2 and an unscaled parent,
    // the offset is 100 * (1 - 2) = -100, so 100 maps to 200 - 100 = 100 and 150 maps to 200.
    n.offset = pivotAt * (Vec2(1.0f) - s) * parent.scale + parent.offset;
    n.alpha = parent.alpha;
    n.interactable = parent.interactable;
    n.blocks = parent.blocks;
    if (const CanvasGroup* g = object.GetComponent<CanvasGroup>(); g && g->Enabled()) {
        float a = std::clamp(g->alpha, 0.0f, 1.0f);
        // Replaces the inherited state instead of combining with it, so this subtree can be
        // visible or catch pointers even under a group that hides or disables its surroundings.
        if (g->ignoreParentGroups) {
            n.alpha = a;
            n.interactable = g->interactable;
            n.blocks = g->blocksRaycasts;
        } else {
            n.alpha *= a;
            n.interactable = n.interactable && g->interactable;
            n.blocks = n.blocks && g->blocksRaycasts;
        }
    }
    return n;
}

void UiSystem::FlattenBelow(const GameObject& object, const Node& node, std::vector<Entry>& out) const {
    for (const auto& child : object.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        // Kept as a local copy because the recursion grows `out`, which may move its entries and
        // leave a reference into it dangling.
        Node n = Child(node, *child);
        out.push_back(Entry{child.get(), n});
        FlattenBelow(*child, n, out);
    }
}

void UiSystem::Flatten(const Canvas& canvas, Vec2 windowSize, std::vector<Entry>& out) const {
    out.clear();
    Node root;
    // The root is the window in canvas units: 2560x1440 with a 1280x720 reference gives scale 2
    // and a root of 1280x720. The canvas object's own RectTransform and Transform scale are not
    // applied.
    root.local = UiRect{Vec2(0.0f), windowSize / canvas.ScaleFor(windowSize)};
    if (const CanvasGroup* g = canvas.Object().GetComponent<CanvasGroup>(); g && g->Enabled()) {
        root.alpha = std::clamp(g->alpha, 0.0f, 1.0f);
        root.interactable = g->interactable;
        root.blocks = g->blocksRaycasts;
    }
    out.push_back(Entry{&canvas.Object(), root});
    FlattenBelow(canvas.Object(), root, out);
}

// Lays out just the path from the canvas down to one object, at the size in screen_. The canvas's
// own group is left out of the root, so use the results for geometry, not for alpha or flags.
// False when the object is inactive or has no active canvas.
bool UiSystem::Resolve(const GameObject& object, const Canvas*& canvas, Node& node, Node& parent) const {
    if (!object.ActiveInHierarchy()) return false;
    std::vector<const GameObject*> chain;
    const GameObject* o = &object;
    canvas = nullptr;
    // The outermost canvas above the object lays out the whole tree.
    for (const GameObject* p = &object; p; p = p->Parent()) {
        if (const Canvas* c = p->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) canvas = c;
    }
    if (!canvas) return false;
    for (; o != &canvas->Object(); o = o->Parent()) chain.push_back(o);
    Node current;
    current.local = UiRect{Vec2(0.0f), screen_ / canvas->ScaleFor(screen_)};
    // Covers the canvas object itself: its chain is empty, so it counts as its own parent.
    parent = current;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        parent = current;
        current = Child(current, **it);
    }
    node = current;
    return true;
}

bool UiSystem::ScreenRect(const GameObject& object, Vec2& topLeft, Vec2& bottomRight) const {
    const Canvas* canvas = nullptr;
    Node node, parent;
    if (!Resolve(object, canvas, node, parent)) return false;
    float cs = canvas->ScaleFor(screen_);
    UiRect r = node.CanvasRect();
    // The flip makes the upper edge (max.y) the top. With cs = 2 and a screen 1440 high, canvas y
    // 100..150 becomes 1140..1240 in the window.
    topLeft = Vec2(r.min.x * cs, screen_.y - r.max.y * cs);
    bottomRight = Vec2(r.max.x * cs, screen_.y - r.min.y * cs);
    return true;
}

Vec2 UiSystem::ScreenCenter(const GameObject& object) const {
    Vec2 tl(0.0f), br(0.0f);
    // (-1, -1) lies outside the window and stands for an object that has no place on screen.
    if (!ScreenRect(object, tl, br)) return Vec2(-1.0f);
    return (tl + br) * 0.5f;
}

Vec2 UiSystem::PivotPosition(const GameObject& object) const {
    const Canvas* canvas = nullptr;
    Node node, parent;
    if (!Resolve(object, canvas, node, parent)) return Vec2(0.0f);
    const RectTransform* rt = object.GetComponent<RectTransform>();
    Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    Vec2 local = node.local.min + node.local.Size() * pivot;
    // Not flipped, unlike ScreenRect: the result has its origin at the bottom left.
    return (local * node.scale + node.offset) * canvas->ScaleFor(screen_);
}

Vec2 UiSystem::ScreenScale(const GameObject& object) const {
    const Canvas* canvas = nullptr;
    Node node, parent;
    if (!Resolve(object, canvas, node, parent)) return Vec2(1.0f);
    // Uses the parent's scale, not the object's own, because an object's position is measured in
    // its parent's units. A parent scale of 0.5 with cs = 2 gives 1 window pixel per unit.
    return parent.scale * canvas->ScaleFor(screen_);
}

// ---------------------------------------------------------------- pointers

UiSystem::Hit UiSystem::Raycast(Vec2 windowPoint) const {
    std::vector<Canvas*> order = SortedCanvases();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Canvas& canvas = **it;
        float cs = canvas.ScaleFor(screen_);
        Vec2 p(windowPoint.x / cs, (screen_.y - windowPoint.y) / cs);
        Flatten(canvas, screen_, scratch_);
        // Last drawn is on top: search backwards.
        for (auto e = scratch_.rbegin(); e != scratch_.rend(); ++e) {
            // Skips this object only. Its children have entries of their own and may block again
            // through a group with ignoreParentGroups. Alpha is not looked at, so a fully
            // transparent graphic still catches pointers.
            if (!e->node.blocks) continue;
            for (const auto& c : e->object->Components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
                if (!e->node.CanvasRect().Contains(p)) continue;
                Hit hit;
                hit.graphic = g;
                // The nearest active control at or above the graphic takes the hit, so a label
                // inside a button presses the button. The search ends at the canvas object.
                for (GameObject* o = e->object; o; o = o->Parent()) {
                    for (const auto& oc : o->Components()) {
                        if (AsTarget(oc.get()) && oc->IsActiveAndEnabled()) {
                            hit.control = oc.get();
                            break;
                        }
                    }
                    if (hit.control || o == &canvas.Object()) break;
                }
                if (hit.control) {
                    hit.interactable = AsTarget(hit.control)->Interactable() &&
                                       GroupsAllowInteraction(hit.control->Object());
                }
                // The topmost graphic ends the search even without a control, which is how a plain
                // picture shields what lies below it.
                return hit;
            }
        }
    }
    return Hit{};
}

bool UiSystem::MakeInfo(Component& control, const PointerEvent& event, PointerInfo& info) const {
    const Canvas* canvas = nullptr;
    Node node, parent;
    if (!Resolve(control.Object(), canvas, node, parent)) return false;
    float cs = canvas->ScaleFor(screen_);
    info.pointer = event.pointer;
    info.position = Vec2(event.position.x / cs, (screen_.y - event.position.y) / cs);
    info.rect = node.CanvasRect();
    return true;
}

bool UiSystem::HandlePointer(const PointerEvent& event) {
    PointerInfo info;
    switch (event.phase) {
        case PointerEvent::Phase::Down: {
            Hit hit = Raycast(event.position);
            if (!hit.graphic) return false;
            // Only the press checks interactability; drags and the release then need just an
            // active, enabled control. A press on a disabled control is still consumed, but
            // captures nothing.
            if (hit.control && hit.interactable && MakeInfo(*hit.control, event, info)) {
                captures_[event.pointer] = Capture{Ref<Component>(hit.control), nullptr};
                AsTarget(hit.control)->OnPointerDown(info);
            }
            return true;
        }
        case PointerEvent::Phase::Move: {
            auto it = captures_.find(event.pointer);
            if (it == captures_.end()) return false;
            Component* control = it->second.control.Get();
            if (control && control->IsActiveAndEnabled() && MakeInfo(*control, event, info)) {
                AsTarget(control)->OnPointerDrag(info);
            }
            return true;
        }
        case PointerEvent::Phase::Up: {
            auto it = captures_.find(event.pointer);
            if (it == captures_.end()) return false;
            Component* control = it->second.control.Get();
            // Erased before the control is called, so the press is already over if its handler
            // leads to more pointer events. `it` is invalid from here on.
            captures_.erase(it);
            if (!control) return true;
            if (control->IsActiveAndEnabled() && MakeInfo(*control, event, info)) {
                // Casts again rather than testing the rectangle, so a release over something
                // covering the control counts as outside.
                bool inside = Raycast(event.position).control == control;
                AsTarget(control)->OnPointerUp(info, inside);
            } else {
                AsTarget(control)->OnPointerCancel();
            }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- painting

void UiSystem::PaintOverlay(DrawList2D& list, int width, int height) {
    // Lays out for the size passed in, while pointers use screen_. Canvas units agree as long as
    // both have the same aspect ratio, since ScaleFor grows in step with the window.
    Vec2 window(static_cast<float>(width), static_cast<float>(height));
    for (Canvas* canvas : SortedCanvases()) {
        float cs = canvas->ScaleFor(window);
        Flatten(*canvas, window, scratch_);
        // Iterates the shared scratch_ list, so nothing called from Paint may lead to Raycast or
        // PaintOverlay, which would refill it during the loop.
        for (const Entry& e : scratch_) {
            if (e.node.alpha <= 0.0f) continue;
            UiRect r = e.node.CanvasRect();
            GraphicPaint paint;
            paint.topLeft = Vec2(r.min.x * cs, window.y - r.max.y * cs);
            paint.bottomRight = Vec2(r.max.x * cs, window.y - r.min.y * cs);
            // Text size follows the vertical scale; abs keeps it positive when the object is
            // mirrored.
            paint.scale = cs * std::abs(e.node.scale.y);
            paint.groupAlpha = e.node.alpha;
            for (const auto& c : e.object->Components()) {
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled())
                    g->Paint(list, paint);
            }
        }
    }
}

// ---------------------------------------------------------------- module

Vec2 ScreenSize(const World& world) {
    const UiSystem* ui = world.Get<UiSystem>();
    return ui ? ui->ScreenSize() : Vec2(1280.0f, 720.0f);
}

void RegisterUiTypes(TypeRegistry& registry) {
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<Graphic>("Graphic");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Selectable>("Selectable");
    registry.Register<Button>("Button");
    registry.Register<Slider>("Slider");
    registry.Register<OnScreenJoystick>("OnScreenJoystick");
    registry.Register<LookPad>("LookPad");
    registry.Register<OnScreenButton>("OnScreenButton");
    registry.Register<Toast>("Toast");
}

void UiSystem::ListenToPointers(InputSystem& input) {
    // The handler captures a bare `this`, so the connection kept in pointers_ must not outlive
    // this system.
    pointers_ = input.Pointers().Connect([this](const PointerEvent& event) { HandlePointer(event); });
}

UiSystem& InstallUi(World& world, Vec2 screenSize) {
    UiSystem* ui = world.Get<UiSystem>();
    if (!ui) ui = &world.AddSubsystem(std::make_unique<UiSystem>(world));
    ui->SetScreenSize(screenSize);
    // Pointers are connected only if the input system is already in the world, so install input
    // first or call this again afterwards.
    if (InputSystem* input = world.Get<InputSystem>()) ui->ListenToPointers(*input);
    Canvas::JoinEnabled(world, *ui);
    return *ui;
}

}  // namespace tiptoe
