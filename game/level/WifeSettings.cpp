/*
 * Carries a level's nine wife settings from its template onto the scene's WifeAI. Register exposes
 * the fields by name and ApplyTo copies them, so a new setting needs a line in both.
 */
#include "game/level/WifeSettings.h"

#include "engine/core/TypeRegistry.h"
#include "game/wife/WifeAI.h"

namespace tiptoe {

// Copies without asking which fields the template named: one that sets only `catchDistance` still
// writes 1.5 to `walkingSpeed`, replacing whatever the wife had.
void WifeSettings::ApplyTo(WifeAI& wife) const {
    wife.walkingSpeed = walkingSpeed;
    wife.runningSpeed = runningSpeed;
    wife.visibilityDistance = visibilityDistance;
    wife.fieldOfViewAngle = fieldOfViewAngle;
    wife.randomWandering = randomWandering;
    wife.catchDistance = catchDistance;
    wife.reactionTime = reactionTime;
    wife.searchTime = searchTime;
    wife.waypointWaitTime = waypointWaitTime;
}

void WifeSettings::Register(TypeBuilder<WifeSettings>& type) {
    type.Field("walkingSpeed", &WifeSettings::walkingSpeed);
    type.Field("runningSpeed", &WifeSettings::runningSpeed);
    type.Field("visibilityDistance", &WifeSettings::visibilityDistance);
    type.Field("fieldOfViewAngle", &WifeSettings::fieldOfViewAngle);
    type.Field("randomWandering", &WifeSettings::randomWandering);
    type.Field("catchDistance", &WifeSettings::catchDistance);
    type.Field("reactionTime", &WifeSettings::reactionTime);
    type.Field("searchTime", &WifeSettings::searchTime);
    type.Field("waypointWaitTime", &WifeSettings::waypointWaitTime);
}

}  // namespace tiptoe
