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
#include "engine/render/Light.h"
#include "game/core/GamePlayEvents.h"
#include "game/core/LevelFlow.h"
#include "game/player/FirstPersonController.h"

namespace tiptoe {

namespace {
// The cone's edge counts as inside; this much rounding of the angle still does.
constexpr float kConeEdgeTolerance = 1e-3f;
// Looking around: how far she turns either way from where she faced, and how long one sweep takes.
constexpr float kLookAngle = 65.0f;
constexpr float kLookPeriod = 4.0f;
// How fast she turns to face him during the reaction beat, degrees per second: a turn from facing
// away takes well under the default beat.
constexpr float kFaceTurnSpeed = 420.0f;
// He is out of her reach above this height difference (another floor, the top of the stairs); her
// origin is at her feet, his at the middle of his body.
constexpr float kReachHeight = 1.6f;
// The reaction beat is counted in physics steps; this much rounding still ends it.
constexpr float kBeatTolerance = 1e-4f;
// Out of her sight this long she has lost him: a chair back or a door frame that hides him for a
// moment as he runs does not end a chase.
constexpr float kLoseSightAfter = 0.25f;

// She looks at the middle of his body: the player's origin may be at his feet, where a ray from her
// eyes would graze the floor.
Vec3 BodyCentre(const GameObject& husband) {
    const Collider* body = husband.GetComponent<Collider>();
    return body ? husband.GetTransform().TransformPoint(body->center()) : husband.GetTransform().Position();
}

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

bool WifeAI::Playing() const {
    const LevelFlow* flow = LevelFlow::Of(GetWorld());
    return !flow || flow->IsGameReadyToPlay();
}

// ---------------------------------------------------------------- life cycle

void WifeAI::Start() {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    if (FirstPersonController* husband = flow ? flow->Husband() : nullptr) husbandTransform.Reset(&husband->Object());
    if (aiState == AIState::Wandering) PickWaypoint();
}

void WifeAI::OnDisable() {
    // Hidden (a cut scene, the fail sequence) she warns nobody; the next step after she is shown again
    // puts the alert back if she is still after him.
    GamePlayEvents::Of(GetWorld()).alertChanged.Emit(false);
}

void WifeAI::Update() {
    if (_isHusbandCaught) return;
    NavMeshAgent* navAgent = agent.Get();
    const float dt = DeltaTime();
    const float d = navAgent ? navAgent->RemainingDistance() : 0.0f;
    switch (aiState) {
        case AIState::Chasing:
            if (navAgent && husbandTransform)
                navAgent->SetDestination(husbandTransform->GetTransform().Position());
            return;
        case AIState::Alerted:
            if (husbandTransform)
                TurnTowards(husbandTransform->GetTransform().Position() - GetTransform().Position(),
                            kFaceTurnSpeed * dt);
            return;
        case AIState::Searching:
            if (looking_) {
                LookAround(dt);
            } else if (d < distanceDifference) {
                // At the spot where he slipped away: she stands and looks for him.
                looking_ = true;
                timer_ = searchTime;
                BeginLooking();
                ApplyState();
            }
            return;
        default:
            break;
    }
    if (moveTowardsAPoint) {
        atTarget_ = d < distanceDifference;
        // A moving target is followed.
        if (!atTarget_ && navAgent && customTarget)
            navAgent->SetDestination(customTarget->GetTransform().Position());
        ChangeAnimationState(static_cast<int>(WantedAnimation()));
        return;
    }
    if (waiting_) {
        LookAround(dt);
        return;
    }
    if (d >= distanceDifference) return;
    if (waypointWaitTime > 0.0f && !standing_ && currentWaypointIndex >= 0) {
        waiting_ = true;
        timer_ = waypointWaitTime;
        BeginLooking();
        ApplyState();
        return;
    }
    PickWaypoint();
}

void WifeAI::FixedUpdate() {
    if (_isHusbandCaught) return;
    const float dt = DeltaTime();
    if (!Playing()) {
        // Before the level starts and once it has ended she looks for nobody.
        if (IsAlerted() || aiState == AIState::Searching) BackToPatrol();
        ApplyState();
        return;
    }
    switch (aiState) {
        case AIState::Alerted:
        case AIState::Chasing:
            if (SightRayMeetsHusband()) {
                lastSeen_ = husbandTransform->GetTransform().Position();
                unseen_ = 0.0f;
            } else if (!moveTowardsAPoint) {
                // With a custom target set a chase lasts until the target is cleared.
                unseen_ += dt;
                if (unseen_ + kBeatTolerance >= kLoseSightAfter) {
                    StartSearch();
                    break;
                }
            }
            if (aiState == AIState::Alerted) {
                timer_ += dt;
                if (timer_ + kBeatTolerance >= reactionTime) aiState = AIState::Chasing;
            }
            if (aiState == AIState::Chasing && HusbandInReach()) {
                Catch();
                return;
            }
            break;
        default:
            if (CanSeeHusband()) {
                Notice();
                break;
            }
            if ((aiState == AIState::Searching && looking_) || (aiState == AIState::Wandering && waiting_)) {
                timer_ -= dt;
                if (timer_ > 0.0f) break;
                if (aiState == AIState::Searching) {
                    BackToPatrol();
                } else {
                    waiting_ = false;
                    PickWaypoint();
                }
            }
            break;
    }
    ApplyState();
}

void WifeAI::OnTriggerEnter(Collider& other) {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    if (!flow || !flow->IsGameReadyToPlay() || _isHusbandCaught) return;
    const GameObject& entering = other.Object();
    if (std::find(tagsToDetect.begin(), tagsToDetect.end(), entering.Tag()) == tagsToDetect.end()) return;
    if (!IsInLayerMask(&entering, layersToDetect)) return;
    if (aiState == AIState::Chasing) {
        Catch();
        return;
    }
    // A touch she did not see coming (from behind, from the side) turns her to him first: the alert
    // shows and the beat runs before she may catch him. During the beat it changes nothing.
    if (aiState != AIState::Alerted) Notice();
}

// ---------------------------------------------------------------- states

void WifeAI::Notice() {
    aiState = AIState::Alerted;
    timer_ = unseen_ = 0.0f;
    waiting_ = looking_ = false;
    if (husbandTransform) lastSeen_ = husbandTransform->GetTransform().Position();
    Stand();
    ApplyState();
}

void WifeAI::StartSearch() {
    aiState = AIState::Searching;
    waiting_ = looking_ = false;
    if (agent) agent->SetDestination(lastSeen_);
    ApplyState();
}

void WifeAI::BackToPatrol() {
    aiState = AIState::Wandering;
    waiting_ = looking_ = false;
    const int n = waypoints ? static_cast<int>(waypoints->ChildCount()) : 0;
    if (currentWaypointIndex >= 0 && currentWaypointIndex < n) {
        // The waypoint she was heading for when she saw him.
        const GameObject* waypoint = waypoints->Child(static_cast<size_t>(currentWaypointIndex));
        if (agent) agent->SetDestination(waypoint->GetTransform().Position());
    } else {
        PickWaypoint();
    }
    ApplyState();
}

void WifeAI::Catch() {
    if (!LevelFlow::Of(GetWorld())) return;
    Log::Info("Husband has been caught");
    _isHusbandCaught = true;
    Stand();
    // Her catching pose; the walking and running triggers set every step no longer take her out of it.
    if (animator) {
        animator->SetBool("Caught", true);
        animator->SetTrigger("Catch");
    }
    GamePlayEvents::Of(GetWorld()).caught.Emit();
}

bool WifeAI::HusbandInReach() const {
    if (!husbandTransform) return false;
    const Vec3 offset = husbandTransform->GetTransform().Position() - GetTransform().Position();
    return std::abs(offset.y) <= kReachHeight && glm::length(Vec2(offset.x, offset.z)) <= catchDistance;
}

void WifeAI::Stand() {
    if (agent) agent->ResetPath();
}

void WifeAI::BeginLooking() {
    Stand();
    lookClock_ = 0.0f;
    lookBase_ = GetTransform().Rotation();
}

void WifeAI::LookAround(float dt) {
    lookClock_ += dt;
    const float yaw = kLookAngle * std::sin(lookClock_ * 2.0f * glm::pi<float>() / kLookPeriod);
    GetTransform().SetRotation(lookBase_ * glm::angleAxis(glm::radians(yaw), Axis::Up));
}

void WifeAI::TurnTowards(const Vec3& direction, float degrees) {
    const Vec3 flat(direction.x, 0.0f, direction.z);
    if (glm::length(flat) < 1e-4f) return;
    const Quat current = GetTransform().Rotation();
    const Quat wanted = LookRotation(glm::normalize(flat));
    float angle = glm::degrees(glm::angle(glm::inverse(current) * wanted));
    if (angle > 180.0f) angle = 360.0f - angle;  // q and -q are the same turn
    GetTransform().SetRotation(angle <= degrees ? wanted : glm::slerp(current, wanted, degrees / angle));
}

// ---------------------------------------------------------------- patrol

void WifeAI::PickWaypoint() {
    waiting_ = false;
    const int n = waypoints ? static_cast<int>(waypoints->ChildCount()) : 0;
    // A patrol needs one waypoint in child order and two in random order (a single one can never be
    // drawn anew); without them she stands where she is instead of drawing for ever.
    if (n == 0 || (randomWandering && n == 1 && currentWaypointIndex == 0)) {
        if (!standing_) {
            WarnOnce(n == 0 ? "no waypoints to patrol; she stands"
                            : "random patrol needs at least two waypoints; she stands");
        }
        standing_ = true;
        ChangeAnimationState(static_cast<int>(AnimationState::Idle));
        return;
    }
    standing_ = false;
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
    if (target && agent) agent->SetDestination(target->GetTransform().Position());
    moveTowardsAPoint = target != nullptr;
    atTarget_ = false;
    // Sent somewhere, she gives up a search or a wait; a chase goes on.
    if (target && !IsAlerted()) {
        aiState = AIState::Wandering;
        waiting_ = looking_ = false;
    }
}

void WifeAI::SetWaypoints(GameObject* paramWaypoints) {
    waypoints.Reset(paramWaypoints);
    // Lets ChangeAIState use the walk again. The index is kept from the old route, so PickWaypoint
    // has to cope with one that is too large for the new one.
    standing_ = false;
}

// ---------------------------------------------------------------- sight

bool WifeAI::CanSeeHusband() {
    GameObject* husband = husbandTransform.Get();
    GameObject* eye = fieldOfViewRayPoint.Get();
    if (!husband || !eye) return false;
    const Vec3 v = BodyCentre(*husband) - eye->GetTransform().Position();
    const float length = glm::length(v);
    if (length <= 0.0f) return false;
    const Vec3 forward = eye->GetTransform().Forward();
    const float cosine = std::clamp(glm::dot(v / length, glm::normalize(forward)), -1.0f, 1.0f);
    const float angle = glm::degrees(std::acos(cosine));
    if (angle > fieldOfViewAngle * 0.5f + kConeEdgeTolerance) return false;
    return SightRayMeetsHusband();
}

bool WifeAI::SightRayMeetsHusband() {
    GameObject* husband = husbandTransform.Get();
    GameObject* eye = fieldOfViewRayPoint.Get();
    if (!husband || !eye) return false;
    if (tagsToDetect.empty()) {
        WarnOnce("tagsToDetect is empty; she sees nobody");
        return false;
    }
    const Vec3 origin = eye->GetTransform().Position();
    const Vec3 v = BodyCentre(*husband) - origin;
    const float length = glm::length(v);
    if (length <= 0.0f) return false;
    PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    if (!physics) return false;
    RaycastHit hit;
    if (!physics->Raycast(origin, v / length, visibilityDistance, hit, layersToSee, QueryTriggers::Ignore))
        return false;
    if (!hit.object || !hit.object->CompareTag(tagsToDetect.front())) return false;
    if (darkHidesHusband && length > darkSightDistance) return LightAt(origin + v, husband) >= litThreshold;
    return true;
}

float WifeAI::LightAt(const Vec3& point, const GameObject* husband) {
    PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    // Whether a ray from `from` along `dir` reaches `length` without meeting anything but him.
    auto open = [&](const Vec3& from, const Vec3& dir, float length) {
        RaycastHit hit;
        return !physics || !physics->Raycast(from, dir, length, hit, layersToSee, QueryTriggers::Ignore) ||
               hit.object == husband;
    };
    constexpr float kStepOff = 0.2f;      // past a lamp's own shade, off his own body
    constexpr float kSunRay = 100.0f;     // far enough to leave the house
    float light = 0.0f;
    bool sunCounted = false;
    for (Light* lamp : GetWorld().FindObjectsOfType<Light>()) {
        if (!lamp->IsActiveAndEnabled() || lamp->intensity <= 0.0f) continue;
        if (!lamp->IsLamp()) {
            if (sunCounted) continue;  // the first sun only, as the renderer has it
            sunCounted = true;
            const Vec4& a = lamp->ambientColor;
            light += (a.r + a.g + a.b) / 3.0f;
            const Vec3 toSun = -lamp->Direction();
            if (open(point + toSun * kStepOff, toSun, kSunRay)) light += lamp->intensity;
            continue;
        }
        const Vec3 toPoint = point - lamp->GetTransform().Position();
        const float d = glm::length(toPoint);
        if (lamp->range <= 0.0f || d >= lamp->range) continue;
        // The renderer's fall-off: the square of the distance, faded to nothing at the range.
        const float x = d / lamp->range;
        const float window = std::clamp(1.0f - x * x * x * x, 0.0f, 1.0f);
        const float reaching = lamp->intensity * window * window / (1.0f + d * d);
        if (reaching < 1e-3f) continue;  // nothing a ray is worth
        const Vec3 dir = d > 0.0f ? toPoint / d : Vec3(0, -1, 0);
        if (d > kStepOff && !open(lamp->GetTransform().Position() + dir * kStepOff, dir, d - kStepOff)) continue;
        light += reaching;
    }
    return light;
}

// ---------------------------------------------------------------- states

void WifeAI::ChangeAIState(int no) {
    aiState = static_cast<AIState>(no);
    ApplyState();
}

WifeAI::AnimationState WifeAI::WantedAnimation() const {
    switch (aiState) {
        case AIState::Chasing:
            return AnimationState::Run;
        case AIState::Alerted:
        case AIState::Idle:
            return AnimationState::Idle;
        case AIState::Searching:
            return looking_ ? AnimationState::Idle : AnimationState::Walk;
        case AIState::Wandering:
            break;
    }
    if (moveTowardsAPoint) return atTarget_ ? AnimationState::Idle : AnimationState::Run;
    // A wife without a usable patrol stands rather than walking on the spot.
    return standing_ || waiting_ ? AnimationState::Idle : AnimationState::Walk;
}

void WifeAI::ApplyState() {
    ChangeAnimationState(static_cast<int>(WantedAnimation()));
    GamePlayEvents::Of(GetWorld()).alertChanged.Emit(IsAlerted());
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
    type.Field("catchDistance", &WifeAI::catchDistance);
    type.Field("darkHidesHusband", &WifeAI::darkHidesHusband);
    type.Field("darkSightDistance", &WifeAI::darkSightDistance);
    type.Field("litThreshold", &WifeAI::litThreshold);
    type.Field("reactionTime", &WifeAI::reactionTime);
    type.Field("searchTime", &WifeAI::searchTime);
    type.Field("waypointWaitTime", &WifeAI::waypointWaitTime);
    type.Operation("SetCustomTarget", &WifeAI::SetCustomTarget);
    type.Operation("SetWaypoints", &WifeAI::SetWaypoints);
    type.Operation("EnableWifeCamera", &WifeAI::EnableWifeCamera);
    type.Operation("ChangeWifeCameraView", &WifeAI::ChangeWifeCameraView);
}

}  // namespace tiptoe
