#pragma once
// The wife's behaviour in one level: a level template carries one and its onLevelStart hook calls
// Apply, which hands these values to the scene's wife (her speeds, her sight, her patrol order and her
// pauses). The wife is the game-play scene's own object, shared by every level, so a level cannot set
// her fields in its file directly; this is the level's part of her.
#include "engine/core/Component.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class WifeTuning : public Component {
public:
    float walkingSpeed = 1.5f;
    float runningSpeed = 2.5f;
    /// Length of her sight ray.
    float visibilityDistance = 10.0f;
    /// Full opening angle of her view cone, degrees.
    float fieldOfViewAngle = 45.0f;
    /// False: the waypoints in child order, a route a player can learn.
    bool randomWandering = false;
    float catchDistance = 1.0f;
    float reactionTime = 0.5f;
    float searchTime = 3.0f;
    float waypointWaitTime = 0.0f;
    /// Night levels: a dark room hides him beyond darkSightDistance (see WifeAI).
    bool darkHidesHusband = false;
    float darkSightDistance = 2.5f;

    /// Copies the values to the game-play manager's wife; does nothing without one.
    void Apply();

    static void Register(TypeBuilder<WifeTuning>& type);
};

}  // namespace tiptoe
