#pragma once
// A background walker: wanders between random waypoints on the navigation mesh at a slow walk, with no
// perception at all, until told to stop for good.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Animator;
class GameObject;
class NavMeshAgent;
template <class T>
class TypeBuilder;

class SimpleAI : public Component {
public:
    int currentWaypointIndex = -1;
    float walkingSpeed = 0.5f;
    /// Parent whose direct children are the waypoints (two at least).
    Ref<GameObject> waypoints;
    Ref<Animator> animator;
    Ref<NavMeshAgent> agent;
    bool _isWandering = true;

    void Start() override;
    void Update() override;

    /// Stops the walker for good.
    void StopWandering();
    /// Sets the animator trigger and the matching agent speed.
    void ChangeAnimation(std::string animationName);
    /// "Idle" stops the agent, "Walk" gives walkingSpeed; other names leave the speed.
    void ChangeAgentSpeed(std::string animationName);
    void PickWaypoint();

    static void Register(TypeBuilder<SimpleAI>& type);

private:
    bool warned_ = false;
};

}  // namespace tiptoe
