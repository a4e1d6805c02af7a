#pragma once
// The wife of the game-play scene: patrols the level's waypoints on the navigation mesh (standing a while
// at each when the level asks), looks for the husband in a view cone every physics step, and when she
// sees him the interface's alert shows at once: she stops and turns to him for a short reaction beat,
// then runs at him, and within reach she catches him (the level fails). While she is after him she keeps
// him in sight as long as nothing stands between them, whatever the cone; out of sight for a quarter of
// a second she has lost him: she walks to where she saw him last, looks around there for a while, then
// walks back to her patrol. A touch from behind turns
// her to him: alert, beat, catch; she never catches without the alert showing first. A custom target
// (the distraction, level scripts) sends her running to a point where she then stands idle. Her camera
// rig feeds the interface's wife view.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Animator;
class GameObject;
class NavMeshAgent;
template <class T>
class TypeBuilder;

class WifeAI : public Component {
public:
    /// Wandering: her patrol (and the walk back to it). Alerted: the reaction beat, alert shown, before
    /// she runs. Searching: walking to where she lost him and looking around there. Idle is not entered.
    enum class AIState : int32_t { Wandering = 0, Chasing = 1, Idle = 2, Alerted = 3, Searching = 4 };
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
    /// While she runs at him, this near (metres, along the floor) she catches him.
    float catchDistance = 1.0f;
    /// Seconds between the alert showing and her running; she stands and turns to him meanwhile.
    float reactionTime = 0.5f;
    /// Seconds she looks around where she lost him before walking back to her patrol.
    float searchTime = 3.0f;
    /// Seconds she stands and looks around at each waypoint; 0 walks straight on.
    float waypointWaitTime = 0.0f;
    /// Night: farther than darkSightDistance she sees him only where the light on him is at least
    /// litThreshold (see LightAt), so a dark room hides him and a lamp's pool gives him away. With the
    /// night's ambient and moon (0.05 and 0.08) that is about 4.5 m round a house lamp.
    bool darkHidesHusband = false;
    float darkSightDistance = 2.5f;
    float litThreshold = 0.15f;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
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
    /// The light falling on `point`: the sun's ambient (the mean of its colour), its intensity where
    /// nothing on her sight layers shades the point from it, and each lamp's intensity faded by
    /// distance as the renderer fades it, where no wall stands between the lamp and the point.
    float LightAt(const Vec3& point, const GameObject* husband);
    /// True while the alert shows: from the moment she sees him until she loses him.
    bool IsAlerted() const { return aiState == AIState::Alerted || aiState == AIState::Chasing; }
    void PickWaypoint();
    void ChangeAIState(int no);
    void ChangeAnimationState(int no);
    void ChangeAgentSpeed(int no);

    static void Register(TypeBuilder<WifeAI>& type);

private:
    /// Logs a problem with the level data once per wife.
    void WarnOnce(const std::string& text);
    /// The sight ray alone (no cone): whether it meets him first within visibilityDistance.
    bool SightRayMeetsHusband();
    bool Playing() const;
    /// She has seen (or felt) him: alert, and the reaction beat begins.
    void Notice();
    /// She has lost him: off to the spot where she saw him last.
    void StartSearch();
    /// Back to the waypoint she was heading for before she saw him.
    void BackToPatrol();
    void Catch();
    bool HusbandInReach() const;
    /// The animation her state and what she is doing in it ask for.
    AnimationState WantedAnimation() const;
    /// Animation, agent speed and the alert, from the state.
    void ApplyState();
    /// Turns her in place towards a world direction at most `degrees`.
    void TurnTowards(const Vec3& direction, float degrees);
    /// Sweeps her gaze left and right around where she faced when she began to look.
    void LookAround(float dt);
    void BeginLooking();
    void Stand();

    // Set when the waypoints cannot give a patrol (none, or a single one in random order): she stands.
    bool standing_ = false;
    // Standing at a waypoint, looking around, for waitLeft_ more seconds.
    bool waiting_ = false;
    // At the search spot, looking around, for the rest of the search.
    bool looking_ = false;
    // Standing at her custom target.
    bool atTarget_ = false;
    float timer_ = 0.0f;      // seconds left of the wait or search, or spent in the reaction beat
    float lookClock_ = 0.0f;  // seconds since she began to look around
    float unseen_ = 0.0f;     // seconds she has not seen him while after him
    Quat lookBase_{1.0f, 0.0f, 0.0f, 0.0f};  // how she faced when she began to look around
    Vec3 lastSeen_{0.0f};                    // where the husband was when she last saw him
    std::vector<std::string> warned_;
};

template <>
struct EnumNames<WifeAI::AIState> {
    static constexpr std::array names{"Wandering", "Chasing", "Idle", "Alerted", "Searching"};
};
template <>
struct EnumNames<WifeAI::AnimationState> {
    static constexpr std::array names{"Idle", "Walk", "Run"};
};

}  // namespace tiptoe
