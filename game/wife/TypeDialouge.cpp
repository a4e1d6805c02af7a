#include "game/wife/TypeDialouge.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace tiptoe {

namespace {
/// Bytes of the UTF-8 sequence that starts at `lead` (a stray byte counts as one).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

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
        const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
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
