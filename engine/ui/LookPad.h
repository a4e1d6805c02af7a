#pragma once
// A touch area for looking about: dragging across it adds the motion to "Mouse X" and "Mouse Y" for the
// frame it happens in (scaled by sensitivity, per canvas unit; up is positive).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerTarget.h"

namespace tiptoe {

class LookPad : public Component, public PointerTarget {
public:
    static void Register(TypeBuilder<LookPad>& type);

    float sensitivity = 0.08f;
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";

    bool Interactable() const override { return true; }
    void OnPointerDown(const PointerInfo& info) override { last_ = info.position; }
    void OnPointerDrag(const PointerInfo& info) override;

private:
    Vec2 last_{0.0f};
};

}  // namespace tiptoe
