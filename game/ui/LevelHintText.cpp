/*
 * Writes the played level's hint into the Text on its own object, as supplied by the World's level
 * flow.
 */
#include "game/ui/LevelHintText.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/core/LevelFlow.h"

namespace tiptoe {

void LevelHintText::OnEnable() {
    Text* text = Object().GetComponent<Text>();
    if (!text) return;
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    std::optional<std::string> hint = flow ? flow->LevelHint(flow->PlayedMode(), flow->PlayedLevel()) : std::nullopt;
    // An absent hint still sets the text, so nothing from an earlier showing stays behind.
    text->SetText(hint && !hint->empty() ? "Hint: " + *hint : std::string());
}

void LevelHintText::Register(TypeBuilder<LevelHintText>&) {}

}  // namespace tiptoe
