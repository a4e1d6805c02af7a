#pragma once
// The wife of the game-play scene: patrols the level's waypoints on the navigation mesh, looks for the
// husband in a view cone every physics step, runs after him while she sees him (the interface shows an
// alert), walks on to where she last saw him when she loses him, and fails the level when he touches
// her trigger volume while the level runs. A custom target (the distraction, level scripts) sends her
// running to a point where she then stands idle. Her camera rig feeds the interface's wife view.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Animator;
class GameObject;
class NavMeshAgent;
template <class T>
class TypeBuilder;

class WifeAI : public Component {
public:
    enum class AIState : int32_t { Wandering = 0, Chasing = 1, Idle = 2 };
    /// The names double as the animator's trigger names.
    enum class AnimationState : int32_t { Idle = 0, Walk = 1, Run = 2 };

    /// The husband, taken from the game-play manager when she first starts.
    Ref<GameObject> husbandTransform;
    /// The point she is sent to, or empty.
    Ref<GameObject> customTarget;
    /// Receives the "Idle", "Walk" and "Run" triggers.
    Ref<Animator> animator;
    Ref<NavMeshAgent> agent;
    /// A target counts as reached when the remaining path is shorter than this.
    float distanceDifference = 1.0f;
    /// Full opening angle of the view cone, degrees.
    float fieldOfViewAngle = 45.0f;
    /// Length of the sight ray.
    float visibilityDistance = 10.0f;
    /// True while a custom target is set.
    bool moveTowardsAPoint = false;
    /// Waypoints in random order; else in child order, wrapping.
    bool randomWandering = true;
    /// The eye: origin of the sight ray and forward axis of the view cone.
    Ref<GameObject> fieldOfViewRayPoint;
    float walkingSpeed = 1.5f;
    float runningSpeed = 2.5f;
    AIState aiState = AIState::Wandering;
    AnimationState animationState = AnimationState::Idle;
    /// The waypoint she heads for; -1 before the first pick.
    int currentWaypointIndex = -1;
    /// Parent whose direct children, in order, are the waypoints.
    Ref<GameObject> waypoints;
    /// Tags of what she catches; the first is also the tag the sight ray must hit.
    std::vector<std::string> tagsToDetect{"Player"};
    /// Layers she catches on contact.
    int32_t layersToDetect = 0;
    /// Layers the sight ray hits: only these can block her sight or be seen.
    int32_t layersToSee = 0;
    /// The camera rig shown in the interface's wife view.
    Ref<GameObject> wifeCamera;
    /// Camera positions under the rig; one is active at a time.
    std::vector<Ref<GameObject>> wifeCameraViews;
    int _CameraViewIndex = 0;
    /// Set once the husband has been caught; never cleared.
    bool _isHusbandCaught = false;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    /// Sends her to `target` (running, then idle there); an empty target sends her back to her patrol.
    void SetCustomTarget(GameObject* target);
    /// Stores the waypoint parent; picks nothing.
    void SetWaypoints(GameObject* paramWaypoints);
    /// Shows or hides the camera rig together with the active camera position.
    void EnableWifeCamera(bool flag);
    /// Moves the rig to another of its camera positions, at random.
    void ChangeWifeCameraView();

    /// mask AND (1 << layer of obj) > 0, on signed 32-bit numbers: layer 31 never counts.
    static bool IsInLayerMask(const GameObject* obj, int32_t mask);

    /// Whether the husband is inside the view cone and the sight ray meets him first.
    bool CanSeeHusband();
    void PickWaypoint();
    void ChangeAIState(int no);
    void ChangeAnimationState(int no);
    void ChangeAgentSpeed(int no);

    static void Register(TypeBuilder<WifeAI>& type);

private:
    /// Logs a problem with the level data once per wife.
    void WarnOnce(const std::string& text);

    // Set when the waypoints cannot give a patrol (none, or a single one in random order): she stands.
    bool standing_ = false;
    std::vector<std::string> warned_;
};

template <>
struct EnumNames<WifeAI::AIState> {
    static constexpr std::array names{"Wandering", "Chasing", "Idle"};
};
template <>
struct EnumNames<WifeAI::AnimationState> {
    static constexpr std::array names{"Idle", "Walk", "Run"};
};

}  // namespace tiptoe
