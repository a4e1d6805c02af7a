#include "game/wife/TypeDialouge.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Text.h"

namespace tiptoe {

void TypeDialouge::Start() { StartTypeWriter(dialogue); }

void TypeDialouge::StartTypeWriter(std::string text) {
    dialogueStarted.Invoke();
    if (typingRoutine) StopRoutine(typingRoutine);
    typingRoutine = StartRoutine(Type(std::move(text)));
}

Routine TypeDialouge::Type(std::string text) {
    if (txt) txt->SetText("");
    // One character at a time: a whole UTF-8 sequence, so that no half letter ever shows.
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        // Appended to what the element holds now: text others wrote meanwhile stays.
        if (txt) txt->SetText(txt->GetText() + text.substr(i, n));
        i += n;
        co_await WaitSeconds{CharacterDelay};
    }
    co_await WaitSeconds{HoldTime};
    dialogueEnded.Invoke();
}

void TypeDialouge::Register(TypeBuilder<TypeDialouge>& type) {
    type.Field("txt", &TypeDialouge::txt);
    type.Field("dialogue", &TypeDialouge::dialogue);
    type.Field("dialogueStarted", &TypeDialouge::dialogueStarted);
    type.Field("dialogueEnded", &TypeDialouge::dialogueEnded);
    type.Operation("StartTypeWriter", &TypeDialouge::StartTypeWriter);
}

}  // namespace tiptoe
