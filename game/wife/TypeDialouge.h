#pragma once
// Types a line of dialogue into a text element one character every 0.03 seconds, firing
// dialogueStarted when a line begins and dialogueEnded once the finished line has shown for 2 seconds.
// A new line abandons the one being typed (whose end is then never announced).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Text;
template <class T>
class TypeBuilder;

class TypeDialouge : public Component {
public:
    static constexpr float CharacterDelay = 0.03f;
    static constexpr float HoldTime = 2.0f;

    Ref<Text> txt;
    /// The line typed when the component starts.
    std::string dialogue;
    EventHook dialogueStarted;
    EventHook dialogueEnded;
    RoutineHandle typingRoutine;

    void Start() override;
    /// Types `text`, replacing any line being typed.
    void StartTypeWriter(std::string text);

    static void Register(TypeBuilder<TypeDialouge>& type);

private:
    Routine Type(std::string text);
};

}  // namespace tiptoe
