/*
 * Steers her through two loops: FixedUpdate tests her sight and sets the AI state, and Update
 * turns that state into destinations for the agent. The state changes go down a chain, from
 * ChangeAIState to ChangeAnimationState to ChangeAgentSpeed, so alert, clip and speed follow one
 * decision. While no chase is on, moveTowardsAPoint chooses between the custom target and the
 * patrol. OnTriggerEnter stands apart from sight: contact alone is enough to fail the level.
 */
#include "game/wife/WifeAI.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/level/GamePlayManager.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GamePlayUIManager.h"

namespace tiptoe {

namespace {
// The cone's edge counts as inside; this much rounding of the angle still does.
constexpr float kConeEdgeTolerance = 1e-3f;

// The last return catches numbers outside the enumeration, which the cast in ChangeAnimationState
// lets through.
const char* AnimationTrigger(WifeAI::AnimationState state) {
    switch (state) {
        case WifeAI::AnimationState::Idle:
            return "Idle";
        case WifeAI::AnimationState::Walk:
            return "Walk";
        case WifeAI::AnimationState::Run:
            return "Run";
    }
    return "Idle";
}
}  // namespace

// The text itself is the key: the same message is dropped on repeat, while a different one still
// gets logged. This matters because callers run every frame or physics step.
void WifeAI::WarnOnce(const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), text) != warned_.end()) return;
    warned_.push_back(text);
    Log::Warning("WifeAI on '" + ObjectPath(&Object()) + "': " + text);
}

bool WifeAI::IsInLayerMask(const GameObject* obj, int32_t mask) {
    return obj && LayerInMask(obj->Layer(), mask);
}

// ---------------------------------------------------------------- life cycle

void WifeAI::Start() {
    GamePlayManager* manager = GamePlayManager::Instance;
    // Without a manager or player the reference keeps what it held; if that is empty,
    // CanSeeHusband answers false.
    if (manager && manager->player) husbandTransform.Reset(&manager->player->Object());
    if (aiState == AIState::Wandering) PickWaypoint();
}

void WifeAI::Update() {
    NavMeshAgent* navAgent = agent.Get();
    if (aiState == AIState::Chasing) {
        // The destination is renewed each frame because he moves. The return below keeps a short
        // remaining path from being taken for a reached waypoint.
        if (navAgent && husbandTransform) navAgent->SetDestination(husbandTransform->GetTransform().Position());
        return;
    }
    const float d = navAgent ? navAgent->RemainingDistance() : 0.0f;
    if (!moveTowardsAPoint) {
        // While she stands for want of waypoints this can call PickWaypoint again and again, which
        // is how she notices a route that has become usable.
        if (d < distanceDifference) PickWaypoint();
        return;
    }
    if (d < distanceDifference) {
        ChangeAnimationState(static_cast<int>(AnimationState::Idle));
    } else {
        ChangeAnimationState(static_cast<int>(AnimationState::Run));
        // Renewed while she runs, so a target that moves is followed.
        if (navAgent && customTarget) navAgent->SetDestination(customTarget->GetTransform().Position());
    }
}

void WifeAI::FixedUpdate() {
    // Sight comes before the custom target. When sight is lost on patrol, only the state changes,
    // not the destination: she walks on to the last point Update set during the chase, and Update
    // picks a waypoint once she is near it.
    if (CanSeeHusband()) {
        ChangeAIState(static_cast<int>(AIState::Chasing));
    } else if (!moveTowardsAPoint) {
        ChangeAIState(static_cast<int>(AIState::Wandering));
    }
}

void WifeAI::OnTriggerEnter(Collider& other) {
    GamePlayManager* manager = GamePlayManager::Instance;
    if (!manager || !manager->IsGameReadyToPlay() || _isHusbandCaught) return;
    const GameObject& entering = other.Object();
    // Tag and layer must both match; a listed tag on a layer outside layersToDetect is ignored.
    if (std::find(tagsToDetect.begin(), tagsToDetect.end(), entering.Tag()) == tagsToDetect.end()) return;
    if (!IsInLayerMask(&entering, layersToDetect)) return;
    Log::Info("Husband has been caught");
    // Latched before the cut scene is requested, so another contact cannot request it twice.
    _isHusbandCaught = true;
    // Her catching pose; the walking and running triggers set every step no longer take her out of it.
    if (animator) {
        animator->SetBool("Caught", true);
        animator->SetTrigger("Catch");
    }
    manager->ShowCutScene(manager->levelFailCutScene.Get());
}

// ---------------------------------------------------------------- patrol

void WifeAI::PickWaypoint() {
    const int n = waypoints ? static_cast<int>(waypoints->ChildCount()) : 0;
    // A patrol needs one waypoint in child order and two in random order (a single one can never be
    // drawn anew); without them she stands where she is instead of drawing for ever.
    if (n == 0 || (randomWandering && n == 1 && currentWaypointIndex == 0)) {
        // A single waypoint in random order is still visited once: the index goes from -1 to 0,
        // she walks there, and the next call ends up here.
        if (!standing_) {
            WarnOnce(n == 0 ? "no waypoints to patrol; she stands"
                            : "random patrol needs at least two waypoints; she stands");
        }
        standing_ = true;
        ChangeAnimationState(static_cast<int>(AnimationState::Idle));
        return;
    }
    standing_ = false;
    // In random order the draw repeats until it differs from the present index. In child order
    // three waypoints give -1, 0, 1, 2, 0 and so on.
    if (randomWandering) {
        int pick = currentWaypointIndex;
        while (pick == currentWaypointIndex) pick = GetWorld().GetRandom().Range(0, n);
        currentWaypointIndex = pick;
    } else if (currentWaypointIndex < n - 1) {
        ++currentWaypointIndex;
    } else if (currentWaypointIndex == n - 1) {
        currentWaypointIndex = 0;
    }
    // An index left beyond a route that shrank has no waypoint: start the route again.
    if (currentWaypointIndex >= n) currentWaypointIndex = 0;
    GameObject* waypoint = waypoints->Child(static_cast<size_t>(currentWaypointIndex));
    if (agent) agent->SetDestination(waypoint->GetTransform().Position());
    ChangeAnimationState(static_cast<int>(AnimationState::Walk));
}

void WifeAI::SetCustomTarget(GameObject* target) {
    customTarget.Reset(target);
    // Set at once, not left to Update: if the rest of the old path were already shorter than
    // distanceDifference, Update would idle her and never reach its own SetDestination.
    if (target && agent) agent->SetDestination(target->GetTransform().Position());
    // With an empty target the old destination stays; she finishes that path before Update picks a
    // waypoint.
    moveTowardsAPoint = target != nullptr;
}

void WifeAI::SetWaypoints(GameObject* paramWaypoints) {
    waypoints.Reset(paramWaypoints);
    // Lets ChangeAIState use the walk again. The index is kept from the old route, so PickWaypoint
    // has to cope with one that is too large for the new one.
    standing_ = false;
}

// ---------------------------------------------------------------- sight

bool WifeAI::CanSeeHusband() {
    // The tests run from cheap to costly: references, then the angle, and the ray last. Any
    // missing piece means she does not see him.
    GameObject* husband = husbandTransform.Get();
    GameObject* eye = fieldOfViewRayPoint.Get();
    if (!husband || !eye) return false;
    if (tagsToDetect.empty()) {
        WarnOnce("tagsToDetect is empty; she sees nobody");
        return false;
    }
    const Vec3 origin = eye->GetTransform().Position();
    // She looks at the middle of his body: the player's origin is at his feet, where a ray from her
    // eyes would graze the floor.
    const Collider* body = husband->GetComponent<Collider>();
    const Vec3 target =
        body ? husband->GetTransform().TransformPoint(body->center()) : husband->GetTransform().Position();
    const Vec3 v = target - origin;
    const float length = glm::length(v);
    // Eye and target at the same point give no direction, and the divisions by length below would
    // yield NaN.
    if (length <= 0.0f) return false;
    const Vec3 forward = eye->GetTransform().Forward();
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN; the clamp prevents that.
    const float cosine = std::clamp(glm::dot(v / length, glm::normalize(forward)), -1.0f, 1.0f);
    const float angle = glm::degrees(std::acos(cosine));
    // The field holds the full opening, so half of it counts on either side: 45 degrees allows
    // 22.5 off the forward axis.
    if (angle > fieldOfViewAngle * 0.5f + kConeEdgeTolerance) return false;
    PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    if (!physics) return false;
    RaycastHit hit;
    // The ray aims at his body but reports whatever it meets first in layersToSee, so a nearer
    // wall on such a layer hides him. It ends at visibilityDistance: with 10, a body whose near
    // side is 12 away is not seen. Trigger volumes do not block it.
    if (!physics->Raycast(origin, v / length, visibilityDistance, hit, layersToSee, QueryTriggers::Ignore))
        return false;
    // front() needs a non-empty list, which the check at the top ensures.
    return hit.object && hit.object->CompareTag(tagsToDetect.front());
}

// ---------------------------------------------------------------- states

void WifeAI::ChangeAIState(int no) {
    aiState = static_cast<AIState>(no);
    const bool chasing = aiState == AIState::Chasing;
    // A wife without a usable patrol stands rather than walking on the spot.
    AnimationState walk = standing_ && !moveTowardsAPoint ? AnimationState::Idle : AnimationState::Walk;
    ChangeAnimationState(static_cast<int>(chasing ? AnimationState::Run : walk));
    GamePlayManager* manager = GamePlayManager::Instance;
    // FixedUpdate comes through here every step she sees him or patrols, so the alert follows her
    // sight without a separate reset.
    if (manager && manager->uiManager && manager->uiManager->wifeAlertUI)
        manager->uiManager->wifeAlertUI->SetActive(chasing);
}

void WifeAI::ChangeAnimationState(int no) {
    animationState = static_cast<AnimationState>(no);
    // Trigger and speed are set from the same number, so the legs match the pace.
    if (animator) animator->SetTrigger(AnimationTrigger(animationState));
    ChangeAgentSpeed(no);
}

void WifeAI::ChangeAgentSpeed(int no) {
    if (!agent) return;
    switch (static_cast<AnimationState>(no)) {
        case AnimationState::Idle:
            agent->speed = 0.0f;
            break;
        case AnimationState::Walk:
            agent->speed = walkingSpeed;
            break;
        default:
            agent->speed = runningSpeed;
            break;
    }
}

// ---------------------------------------------------------------- camera

void WifeAI::EnableWifeCamera(bool flag) {
    if (wifeCamera) wifeCamera->SetActive(flag);
    // The range check also covers an empty list, where the default index 0 is already out of
    // range.
    if (_CameraViewIndex >= 0 && _CameraViewIndex < static_cast<int>(wifeCameraViews.size())) {
        if (GameObject* view = wifeCameraViews[static_cast<size_t>(_CameraViewIndex)].Get()) view->SetActive(flag);
    }
}

void WifeAI::ChangeWifeCameraView() {
    const int n = static_cast<int>(wifeCameraViews.size());
    // With one position (or none) there is no other to draw.
    if (n < 2) return;
    // Ends because at least two positions exist: with four and index 2, it yields 0, 1 or 3.
    int pick = _CameraViewIndex;
    while (pick == _CameraViewIndex) pick = GetWorld().GetRandom().Range(0, n);
    // All positions go dark before the new one is lit, so at most one stays active even if several
    // were on.
    for (auto& view : wifeCameraViews) {
        if (view) view->SetActive(false);
    }
    _CameraViewIndex = pick;
    if (GameObject* view = wifeCameraViews[static_cast<size_t>(pick)].Get()) view->SetActive(true);
}

// ---------------------------------------------------------------- registration

void WifeAI::Register(TypeBuilder<WifeAI>& type) {
    // Names are registered as they are spelled in the class; standing_ and warned_ are left out
    // and start fresh with each component.
    type.Field("husbandTransform", &WifeAI::husbandTransform);
    type.Field("customTarget", &WifeAI::customTarget);
    type.Field("animator", &WifeAI::animator);
    type.Field("agent", &WifeAI::agent);
    type.Field("distanceDifference", &WifeAI::distanceDifference);
    type.Field("fieldOfViewAngle", &WifeAI::fieldOfViewAngle);
    type.Field("visibilityDistance", &WifeAI::visibilityDistance);
    type.Field("moveTowardsAPoint", &WifeAI::moveTowardsAPoint);
    type.Field("randomWandering", &WifeAI::randomWandering);
    type.Field("fieldOfViewRayPoint", &WifeAI::fieldOfViewRayPoint);
    type.Field("walkingSpeed", &WifeAI::walkingSpeed);
    type.Field("runningSpeed", &WifeAI::runningSpeed);
    type.Field("aiState", &WifeAI::aiState);
    type.Field("animationState", &WifeAI::animationState);
    type.Field("currentWaypointIndex", &WifeAI::currentWaypointIndex);
    type.Field("waypoints", &WifeAI::waypoints);
    type.Field("tagsToDetect", &WifeAI::tagsToDetect);
    type.Field("layersToDetect", &WifeAI::layersToDetect);
    type.Field("layersToSee", &WifeAI::layersToSee);
    type.Field("wifeCamera", &WifeAI::wifeCamera);
    type.Field("wifeCameraViews", &WifeAI::wifeCameraViews);
    type.Field("_CameraViewIndex", &WifeAI::_CameraViewIndex);
    type.Field("_isHusbandCaught", &WifeAI::_isHusbandCaught);
    type.Operation("SetCustomTarget", &WifeAI::SetCustomTarget);
    type.Operation("SetWaypoints", &WifeAI::SetWaypoints);
    type.Operation("EnableWifeCamera", &WifeAI::EnableWifeCamera);
    type.Operation("ChangeWifeCameraView", &WifeAI::ChangeWifeCameraView);
}

}  // namespace tiptoe
