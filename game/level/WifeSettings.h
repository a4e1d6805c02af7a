#pragma once
// How the wife behaves in one level: put it on the root of a level template beside LevelBasedParams.
// When play starts the game-play manager copies every field onto the scene's wife before she takes her
// first step (so `randomWandering` already decides her first waypoint). A level without it leaves the
// wife as the game-play scene made her. Each default is WifeAI's own, so a level names only what it
// changes, and nothing of the level before carries over.
#include "engine/core/Component.h"

namespace tiptoe {

class WifeAI;
template <class T>
class TypeBuilder;

class WifeSettings : public Component {
public:
    float walkingSpeed = 1.5f;
    float runningSpeed = 2.5f;
    /// Length of her sight ray (metres) and full opening angle of her view cone (degrees).
    float visibilityDistance = 10.0f;
    float fieldOfViewAngle = 45.0f;
    /// False: her waypoints in child order, a round a player can learn.
    bool randomWandering = true;
    float catchDistance = 1.0f;
    float reactionTime = 0.5f;
    float searchTime = 3.0f;
    float waypointWaitTime = 0.0f;

    void ApplyTo(WifeAI& wife) const;

    static void Register(TypeBuilder<WifeSettings>& type);
};

}  // namespace tiptoe
