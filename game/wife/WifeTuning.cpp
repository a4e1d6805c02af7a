/*
 * Copies one level's tuning onto the wife that the levels share. Apply finds her through the
 * world's LevelFlow and overwrites her public fields in one pass, while Register names the same
 * fields for the level data. The copy is a snapshot: later changes here reach her only through
 * another Apply.
 */
#include "game/wife/WifeTuning.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "game/core/LevelFlow.h"
#include "game/wife/WifeAI.h"

namespace tiptoe {

void WifeTuning::Apply() {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    WifeAI* wife = flow ? flow->Wife() : nullptr;
    if (!wife) return;
    // Fields left at their defaults are written too, since she may still carry another level's
    // values; a tuning field added to the class needs a line here as well as one in Register.
    wife->walkingSpeed = walkingSpeed;
    wife->runningSpeed = runningSpeed;
    wife->visibilityDistance = visibilityDistance;
    wife->fieldOfViewAngle = fieldOfViewAngle;
    wife->randomWandering = randomWandering;
    wife->catchDistance = catchDistance;
    wife->reactionTime = reactionTime;
    wife->searchTime = searchTime;
    wife->waypointWaitTime = waypointWaitTime;
    wife->darkHidesHusband = darkHidesHusband;
    wife->darkSightDistance = darkSightDistance;
}

void WifeTuning::Register(TypeBuilder<WifeTuning>& type) {
    type.Field("walkingSpeed", &WifeTuning::walkingSpeed);
    type.Field("runningSpeed", &WifeTuning::runningSpeed);
    type.Field("visibilityDistance", &WifeTuning::visibilityDistance);
    type.Field("fieldOfViewAngle", &WifeTuning::fieldOfViewAngle);
    type.Field("randomWandering", &WifeTuning::randomWandering);
    type.Field("catchDistance", &WifeTuning::catchDistance);
    type.Field("reactionTime", &WifeTuning::reactionTime);
    type.Field("searchTime", &WifeTuning::searchTime);
    type.Field("waypointWaitTime", &WifeTuning::waypointWaitTime);
    type.Field("darkHidesHusband", &WifeTuning::darkHidesHusband);
    type.Field("darkSightDistance", &WifeTuning::darkSightDistance);
    type.Operation("Apply", &WifeTuning::Apply);
}

}  // namespace tiptoe
