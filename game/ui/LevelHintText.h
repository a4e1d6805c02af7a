#pragma once
// Shows the level's hint from the texts catalogue ("Hint: ...") on the Text of its object whenever the
// object is switched on: the pause panel and the failure panel carry one, so a player who is stuck or
// was just caught reads how the level is meant to be played. Empty (and so blank) when the level has
// no hint or there is no level being played.
#include "engine/core/Component.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class LevelHintText : public Component {
public:
    void OnEnable() override;

    static void Register(TypeBuilder<LevelHintText>& type);
};

}  // namespace tiptoe
