/*
 * Keeps a walker moving between waypoints: Start picks the first one, and Update picks another as
 * soon as the agent is nearly there. A pick sets the destination and switches to "Walk";
 * ChangeAnimation passes that same name on to ChangeAgentSpeed, so clip and speed change together.
 * The flag _isWandering gates the polling, and both StopWandering and a failed pick clear it.
 */
#include "game/wife/SimpleAI.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"

namespace tiptoe {

void SimpleAI::Start() { PickWaypoint(); }

void SimpleAI::Update() {
    // The flag is tested first, so a stopped walker no longer asks its disabled agent for a
    // distance.
    if (_isWandering && agent && agent->RemainingDistance() < 0.5f) PickWaypoint();
}

void SimpleAI::PickWaypoint() {
    // A missing parent counts as zero waypoints and takes the standing branch below.
    const int n = waypoints ? static_cast<int>(waypoints->ChildCount()) : 0;
    // A single waypoint could never be drawn anew: stand rather than draw for ever.
    if (n < 2) {
        if (!warned_) Log::Warning("SimpleAI on '" + ObjectPath(&Object()) + "': needs two waypoints at least; it stands");
        warned_ = true;
        // Ends the polling in Update: waypoints added later do not start her again while this
        // stays false.
        _isWandering = false;
        ChangeAnimation("Idle");
        return;
    }
    // The index starts at -1, so the first draw is accepted whatever it is. Later, with three
    // waypoints and index 1, a draw of 1 is repeated until 0 or 2 comes up.
    int pick = currentWaypointIndex;
    while (pick == currentWaypointIndex) pick = GetWorld().GetRandom().Range(0, n);
    currentWaypointIndex = pick;
    if (agent) agent->SetDestination(waypoints->Child(static_cast<size_t>(pick))->GetTransform().Position());
    ChangeAnimation("Walk");
}

void SimpleAI::StopWandering() {
    _isWandering = false;
    ChangeAnimation("Idle");
    if (agent) agent->SetEnabled(false);
}

void SimpleAI::ChangeAnimation(std::string animationName) {
    if (animator) animator->SetTrigger(animationName);
    ChangeAgentSpeed(animationName);
}

void SimpleAI::ChangeAgentSpeed(std::string animationName) {
    if (!agent) return;
    if (animationName == "Idle") {
        agent->speed = 0.0f;
    } else if (animationName == "Walk") {
        agent->speed = walkingSpeed;
    }
}

void SimpleAI::Register(TypeBuilder<SimpleAI>& type) {
    type.Field("currentWaypointIndex", &SimpleAI::currentWaypointIndex);
    type.Field("walkingSpeed", &SimpleAI::walkingSpeed);
    type.Field("waypoints", &SimpleAI::waypoints);
    type.Field("animator", &SimpleAI::animator);
    type.Field("agent", &SimpleAI::agent);
    type.Field("_isWandering", &SimpleAI::_isWandering);
    type.Operation("StopWandering", &SimpleAI::StopWandering);
    type.Operation("ChangeAnimation", &SimpleAI::ChangeAnimation);
    type.Operation("ChangeAgentSpeed", &SimpleAI::ChangeAgentSpeed);
}

}  // namespace tiptoe
