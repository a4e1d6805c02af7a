#pragma once
// A short message at the bottom of the screen for a couple of seconds (real time, so it shows while the
// game is paused), then faded out. One toast object serves the whole run; a new message replaces the one
// on show and starts its time again.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class Text;
class Image;

class Toast : public Component {
public:
    static void Register(TypeBuilder<Toast>& type);

    /// Seconds the message stays before fading.
    float showSeconds = 2.0f;
    float fadeSeconds = 0.3f;

    /// Shows `text` in the world's toast (made on first use).
    static void Show(World& world, const std::string& text);
    /// The message on show now; empty when none.
    static std::string Current(World& world);

    /// Shows `text` in this toast.
    void ShowText(std::string text);
    bool Visible() const;
    const std::string& Message() const { return message_; }

private:
    Routine HideLater();
    void Build();

    std::string message_;
    Ref<GameObject> panel_;
    Ref<Text> label_;
    Ref<Image> background_;
};

}  // namespace tiptoe
