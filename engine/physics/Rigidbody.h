#pragma once
// A rigid body: gives the solid colliders of its object mass and motion. The physics world writes the
// body's pose back to the Transform after each step; moving the Transform of a dynamic body teleports it,
// and a kinematic body follows its Transform (or MovePosition) and pushes dynamic bodies on its way.
// The centre of mass is the object's origin. Solid colliders on child objects (down to the next object
// with a Rigidbody of its own) are parts of the body's shape, placed where the children are.
//
// Walking bodies: with freezeRotation a body never tips over; with stepOffset above 0 a dynamic body that
// is pushed sideways against a ledge (a stair) no higher than stepOffset above its bottom is lifted onto
// it before the step, as long as it can stand there (ground no steeper than slopeLimit) and nothing
// above or beyond blocks it. Ground up to slopeLimit is walked by the contacts themselves.
//
// Settings are properties (`mass()`, `SetMass`): a setter in code, a scene file or a script's `set`
// takes effect at the next step (or SyncTransforms), sleeping body or not; a body not in the world yet
// keeps the value for when it joins. Only the bodies whose settings were set are looked at.
//
// Scene files: {"type": "Rigidbody", "fields": {"mass": 2, "drag": 0.1, "angularDrag": 0.05,
//               "isKinematic": false, "useGravity": true, "freezeRotation": false,
//               "stepOffset": 0.3, "slopeLimit": 45}}
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

class btRigidBody;
class btMotionState;
class btCollisionShape;
class btCompoundShape;

namespace tiptoe {

class Collider;

/// How AddForce and AddTorque read their vector.
enum class ForceMode {
    Force,          ///< a force (N) over the next step; depends on mass
    Acceleration,   ///< an acceleration (m/s²) over the next step; ignores mass
    Impulse,        ///< an instant impulse (N·s); depends on mass
    VelocityChange  ///< an instant change of velocity (m/s); ignores mass
};

class Rigidbody : public SubsystemMember<PhysicsWorld, Rigidbody> {
public:
    static void Register(TypeBuilder<Rigidbody>& type);
    Rigidbody();
    ~Rigidbody() override;


    /// Linear velocity in world space (m/s).
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    /// Angular velocity in world space (radians/s).
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);

    /// Pushes the body through its centre of mass (world space); wakes it.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// AddForce with the vector given in the body's local space.
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Turns the body: torque in world space, or in the body's local space for AddRelativeTorque.
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Moves the body to a world position (and rotation) at the next step; a kinematic body sweeps there,
    /// pushing dynamic bodies, a dynamic one is placed there.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    /// True while the body takes part in the physics world.
    bool InWorld() const { return physics_ != nullptr; }

    float mass() const { return mass_; }
    void SetMass(float mass);
    /// Linear and angular drag: the fraction of velocity lost is about drag × step each step.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    /// Kinematic bodies are moved by their Transform, not by forces or gravity.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool isKinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freezeRotation);
    /// Highest ledge (m) the body climbs when pushed sideways against it; 0: no climbing.
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float stepOffset) { stepOffset_ = stepOffset; }
    /// Steepest ground (degrees from level) that climbing may land on and does not treat as a ledge.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float slopeLimit) { slopeLimit_ = slopeLimit; }

private:
    friend class PhysicsWorld;

    /// Puts the body on the world's list of bodies whose settings the next step applies.
    void SettingsEdited();
    void ApplyForce(const Vec3& force, ForceMode mode);
    void ApplyTorque(const Vec3& torque, ForceMode mode);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool freezeRotation_ = false;
    float stepOffset_ = 0.0f;
    float slopeLimit_ = 45.0f;
    // What the Bullet body was built with: a new mass or kinematic switch rebuilds it.
    float appliedMass_ = 0.0f;
    bool appliedKinematic_ = false;
    PhysicsWorld* physics_ = nullptr;
    std::unique_ptr<btMotionState> motion_;  // before body_, which refers to it
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;  // when several colliders or an offset centre
    std::unique_ptr<btCollisionShape> empty_;    // when it has no solid collider
    std::vector<Collider*> solids_;              // colliders merged into the shape, by compound index
    Vec3 appliedScale_{1.0f};                    // the object's scale the shapes were made for
    std::vector<Collider*> followers_;           // colliders with objects of their own that move with it
    int appliedLayer_ = 0;
    int slot_ = -1;
    unsigned syncedVersion_ = 0;
    Vec3 lastPosition_{0.0f};  // where the physics world last placed it (kinematic speed)
    Vec3 stepVelocity_{0.0f};  // velocity expected over the step being taken (impact speeds)
    uint64_t awakeStep_ = 0;     // the last step Bullet moved it in
    uint64_t preparedStep_ = 0;  // the step it was last prepared for
    bool pending_ = false;       // on the world's list of bodies touched by scripts
    bool edited_ = false;        // on the world's list of bodies whose settings were set
    bool listedKinematic_ = false;  // on the world's list of kinematic bodies
    // Values given before the body is in the world.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vec3 movePosition_{0.0f};
    Quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace tiptoe
