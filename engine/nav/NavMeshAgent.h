#pragma once
// An agent that walks its object over the navigation mesh. SetDestination plans a path at once (there
// is no pending state); each frame, after Update, the agent moves along the path's corners by its
// speed (reached with `acceleration`, and eased to a stop near the end when autoBraking is on) and turns
// towards where it goes at `angularSpeed`. It arrives when the remaining distance is within
// stoppingDistance: then it stops and has no path. Moving the object by other means re-plans.
//
// Scene files: {"type": "NavMeshAgent", "fields": {"speed": 3.5, "angularSpeed": 120, "acceleration": 8,
//               "stoppingDistance": 0.5, "autoBraking": true, "baseOffset": 0}}
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavigationSystem.h"

namespace tiptoe {

class NavMeshAgent : public SubsystemMember<NavigationSystem, NavMeshAgent> {
public:
    float speed = 3.5f;           ///< top speed (m/s)
    float angularSpeed = 120.0f;  ///< turning speed (degrees/s)
    float acceleration = 8.0f;    ///< m/s²
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    bool updateRotation = true;
    /// Height of the object's origin above the mesh.
    float baseOffset = 0.0f;

    static void Register(TypeBuilder<NavMeshAgent>& type);
    ~NavMeshAgent() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Plans a path to the point (the nearest reachable one when it cannot be reached); false when the
    /// agent or the point is not on the mesh, or there is no mesh.
    bool SetDestination(const Vec3& target);
    /// The end of the current path (where SetDestination led), or the agent's position without one.
    Vec3 Destination() const { return destination_; }
    /// Distance left along the path; 0 without a path.
    float RemainingDistance() const { return remaining_; }
    bool HasPath() const { return hasPath_; }
    /// Paths are planned at once, so never pending.
    bool PathPending() const { return false; }
    bool IsStopped() const { return isStopped_; }
    /// Holds the agent where it is (keeping its path) or lets it go on.
    void SetIsStopped(bool stopped);
    /// Drops the path; the agent stops.
    void ResetPath();
    /// Moves the agent to the nearest mesh point to `position` without walking; false when none is near.
    bool Warp(const Vec3& position);
    /// Velocity of the last move (m/s).
    Vec3 Velocity() const { return velocity_; }
    /// The path's corners, from where the agent was when it planned.
    const std::vector<Vec3>& PathCorners() const { return corners_; }
    bool IsOnNavMesh() const;

    /// One frame of walking (the navigation system calls it after Update).
    void Advance(float deltaTime);

private:
    friend class NavigationSystem;
    Vec3 FeetPosition() const;
    void UpdateRemaining(const Vec3& position);
    void TurnTowards(const Vec3& direction, float deltaTime);

    NavigationSystem* navigation_ = nullptr;
    int slot_ = -1;
    std::vector<Vec3> corners_;
    size_t next_ = 0;  // the corner the agent walks to
    Vec3 destination_{0.0f};
    Vec3 velocity_{0.0f};
    Vec3 lastPosition_{0.0f};  // where the agent put its object last
    float currentSpeed_ = 0.0f;
    float remaining_ = 0.0f;
    bool hasPath_ = false;
    bool isStopped_ = false;
};

}  // namespace tiptoe
