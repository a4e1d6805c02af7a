/*
 * Walks an object along path corners by moving its feet, the transform position less baseOffset.
 * SetDestination fills corners_ and aims next_ at the first corner to reach; Advance spends each
 * frame's step along them, and UpdateRemaining refreshes the distance that braking and arrival
 * read. ResetPath clears that state for disabling, Warp and failed re-plans. Code here that moves
 * the object must also set lastPosition_, or Advance takes the move for an outside one.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"

namespace tiptoe {

namespace {
// Closer than this to the end counts as there.
constexpr float kArrived = 0.01f;
// A move of the object by more than this since the agent's own last move means someone else moved it.
constexpr float kMovedByOthers = 0.01f;
}  // namespace

void NavMeshAgent::Register(TypeBuilder<NavMeshAgent>& type) {
    type.Field("speed", &NavMeshAgent::speed);
    type.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    type.Field("acceleration", &NavMeshAgent::acceleration);
    type.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    type.Field("autoBraking", &NavMeshAgent::autoBraking);
    type.Field("updateRotation", &NavMeshAgent::updateRotation);
    type.Field("baseOffset", &NavMeshAgent::baseOffset);
    type.Operation("ResetPath", &NavMeshAgent::ResetPath);
    type.Operation("SetIsStopped", &NavMeshAgent::SetIsStopped);
}

// The system lists agents by raw pointer, so a joined agent must leave the list before it dies.
// The pointer is null when the system went first.
NavMeshAgent::~NavMeshAgent() {
    if (navigation_) navigation_->Remove(*this);
}

void NavMeshAgent::OnEnable() {
    SubsystemMember::OnEnable();
    destination_ = FeetPosition();
}

void NavMeshAgent::OnDisable() {
    SubsystemMember::OnDisable();
    ResetPath();
}

Vec3 NavMeshAgent::FeetPosition() const {
    return GetTransform().Position() - Vec3(0.0f, baseOffset, 0.0f);
}

bool NavMeshAgent::IsOnNavMesh() const {
    Vec3 hit;
    return navigation_ && navigation_->Mesh() &&
           navigation_->Mesh()->SamplePosition(FeetPosition(), 0.5f, hit);
}

// On false the earlier path stays in place and is still walked. A partial path counts as success,
// with destination_ at its last corner rather than at the target.
bool NavMeshAgent::SetDestination(const Vec3& target) {
    const NavMesh* mesh = navigation_ ? navigation_->Mesh() : nullptr;
    if (!mesh || !IsActiveAndEnabled()) {
        Log::Warning("NavMeshAgent on '" + ObjectPath(&Object()) +
                     "': SetDestination needs an enabled agent and a baked navigation mesh");
        return false;
    }
    NavMeshPath path;
    const Vec3 position = FeetPosition();
    if (mesh->CalculatePath(position, target, path) == NavMeshPathStatus::Invalid) return false;
    corners_ = std::move(path.corners);
    // Corner 0 is the start, so walking begins at corner 1. A lone corner puts next_ past the end,
    // which makes the remaining distance 0.
    next_ = corners_.size() > 1 ? 1 : corners_.size();
    destination_ = corners_.back();
    lastPosition_ = position;
    hasPath_ = true;
    UpdateRemaining(position);
    // Already in range: the call still returns true but leaves no path. The 1 cm floor lets a
    // stoppingDistance of 0 be met despite rounding.
    if (remaining_ <= std::max(stoppingDistance, kArrived)) hasPath_ = false;
    return true;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    isStopped_ = stopped;
    if (stopped) {
        velocity_ = Vec3(0.0f);
        currentSpeed_ = 0.0f;
    }
}

// Leaves isStopped_ alone, so a held agent stays held when it gets its next path.
void NavMeshAgent::ResetPath() {
    corners_.clear();
    next_ = 0;
    hasPath_ = false;
    remaining_ = 0.0f;
    velocity_ = Vec3(0.0f);
    currentSpeed_ = 0.0f;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    const NavMesh* mesh = navigation_ ? navigation_->Mesh() : nullptr;
    Vec3 onMesh;
    if (!mesh || !mesh->SamplePosition(position, 2.0f, onMesh)) return false;
    ResetPath();
    GetTransform().SetPosition(onMesh + Vec3(0.0f, baseOffset, 0.0f));
    destination_ = onMesh;
    // Keeps the next Advance from reading the warp as a move by someone else.
    lastPosition_ = onMesh;
    return true;
}

void NavMeshAgent::UpdateRemaining(const Vec3& position) {
    if (next_ >= corners_.size()) {
        remaining_ = 0.0f;
        return;
    }
    // With corners at 0, 3 and 7 on a line, the agent at 1 and next_ at 1, this gives 2 + 4 = 6.
    float d = glm::distance(position, corners_[next_]);
    for (size_t i = next_ + 1; i < corners_.size(); ++i) d += glm::distance(corners_[i - 1], corners_[i]);
    remaining_ = d;
}

void NavMeshAgent::Advance(float dt) {
    if (!hasPath_ || isStopped_ || dt <= 0.0f) {
        velocity_ = Vec3(0.0f);
        return;
    }
    Vec3 position = FeetPosition();
    if (glm::distance(position, lastPosition_) > kMovedByOthers) {
        // Someone moved the object: find the way again from where it is now.
        if (!SetDestination(destination_) || !hasPath_) {
            // Also reached when the re-plan succeeds but finds the agent already in range; the
            // leftover speed has to go too.
            ResetPath();
            return;
        }
    }
    // Distance left before the stopping range. Braking follows v² = 2as: at acceleration 8, 0.25 m
    // to go caps the speed at 2 m/s, while 1 m allows 4, so a speed of 3.5 holds.
    const float brakeFrom = std::max(0.0f, remaining_ - stoppingDistance);
    float target = speed;
    // Easing to a stop: never faster than what `acceleration` can still brake from.
    if (autoBraking && acceleration > 0.0f)
        target = std::min(target, std::sqrt(2.0f * acceleration * brakeFrom));
    // Speeding up is gradual, but a lower target applies at once, since the braking curve already
    // falls smoothly.
    currentSpeed_ = currentSpeed_ < target ? std::min(target, currentSpeed_ + acceleration * dt) : target;
    float step = std::min(currentSpeed_ * dt, brakeFrom);
    if (autoBraking) step = std::max(step, std::min(brakeFrom, kArrived));  // the last centimetre

    const Vec3 start = position;
    // One step may pass several corners: with 0.5 to spend and a corner 0.2 away, the other 0.3
    // goes into the next leg, so corners are neither cut nor overshot.
    while (step > 0.0f && next_ < corners_.size()) {
        const Vec3 corner = corners_[next_];
        const float d = glm::distance(position, corner);
        if (d <= step) {
            position = corner;
            step -= d;
            ++next_;
        } else {
            position += (corner - position) * (step / d);
            step = 0.0f;
        }
    }
    UpdateRemaining(position);
    // Straight-line displacement over time, so a frame that rounds a corner reports less than
    // currentSpeed_.
    velocity_ = (position - start) / dt;
    GetTransform().SetPosition(position + Vec3(0.0f, baseOffset, 0.0f));
    lastPosition_ = position;
    if (updateRotation) TurnTowards(position - start, dt);
    if (remaining_ <= std::max(stoppingDistance, kArrived)) {
        // corners_ is kept, so PathCorners still shows the finished path; velocity_ holds the last
        // move until the next Advance clears it.
        hasPath_ = false;
        currentSpeed_ = 0.0f;
    }
}

void NavMeshAgent::TurnTowards(const Vec3& direction, float dt) {
    Vec3 flat(direction.x, 0.0f, direction.z);
    // A standing or purely vertical move has no heading, and normalizing a zero vector would give
    // NaN.
    if (glm::length(flat) < 1e-5f) return;
    Transform& t = GetTransform();
    const Quat current = t.Rotation();
    const Quat wanted = LookRotation(glm::normalize(flat));
    float angle = glm::degrees(glm::angle(glm::inverse(current) * wanted));
    if (angle > 180.0f) angle = 360.0f - angle;  // q and -q are the same turn
    const float turn = angularSpeed * dt;
    if (angle <= turn || angle < 1e-3f) {
        t.SetRotation(wanted);
    } else {
        // The fraction limits the turn: 90 degrees to go at 120 degrees/s over 0.05 s turns 6
        // degrees, a fraction of 6/90.
        t.SetRotation(glm::slerp(current, wanted, turn / angle));
    }
}

}  // namespace tiptoe
