/*
 * Keeps a body's settings and passes them to Bullet by two routes. Settings are stored and queued
 * through EditSettings for the next sync, while velocities, forces and torques go straight to the
 * Bullet body, wake it and report it with Touch. While there is no Bullet body, velocities wait in
 * the component's own fields, but forces and torques are dropped. Methods that have checked body_
 * use physics_ unchecked, so a Bullet body must never exist without a physics world.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Assign.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiptoe {

void Rigidbody::Register(TypeBuilder<Rigidbody>& type) {
    // Writing a registered field bypasses the setters, so ThenCall queues the change just as they
    // do.
    type.Field("mass", &Rigidbody::mass_).ThenCall(&Rigidbody::SettingsEdited);
    type.Field("drag", &Rigidbody::drag_).ThenCall(&Rigidbody::SettingsEdited);
    type.Field("angularDrag", &Rigidbody::angularDrag_).ThenCall(&Rigidbody::SettingsEdited);
    type.Field("isKinematic", &Rigidbody::isKinematic_).ThenCall(&Rigidbody::SettingsEdited);
    type.Field("useGravity", &Rigidbody::useGravity_).ThenCall(&Rigidbody::SettingsEdited);
    type.Field("freezeRotation", &Rigidbody::freezeRotation_).ThenCall(&Rigidbody::SettingsEdited);
    // Read afresh at every step: nothing to apply.
    type.Field("stepOffset", &Rigidbody::stepOffset_);
    type.Field("slopeLimit", &Rigidbody::slopeLimit_);
    type.Operation("WakeUp", &Rigidbody::WakeUp);
    type.Operation("Sleep", &Rigidbody::Sleep);
}

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // The world lists bodies by plain pointer, so this one must leave before its memory goes.
    if (physics_) physics_->Remove(*this);
}

void Rigidbody::SettingsEdited() {
    if (physics_) physics_->EditSettings(*this);
}

// Here and in the setters below, a value that did not change queues nothing, so scripts may set it
// every frame at little cost.
void Rigidbody::SetMass(float mass) {
    if (AssignIfChanged(mass_, mass)) SettingsEdited();
}

void Rigidbody::SetDrag(float drag) {
    if (AssignIfChanged(drag_, drag)) SettingsEdited();
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    if (AssignIfChanged(angularDrag_, angularDrag)) SettingsEdited();
}

// Takes effect at the next sync. Until then appliedKinematic_ keeps the old state, so a force
// added right after switching to kinematic still reaches the dynamic body.
void Rigidbody::SetIsKinematic(bool isKinematic) {
    if (AssignIfChanged(isKinematic_, isKinematic)) SettingsEdited();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    if (AssignIfChanged(useGravity_, useGravity)) SettingsEdited();
}

void Rigidbody::SetFreezeRotation(bool freezeRotation) {
    if (AssignIfChanged(freezeRotation_, freezeRotation)) SettingsEdited();
}

Vec3 Rigidbody::Velocity() const {
    return body_ ? FromBt(body_->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
    if (!body_) {
        velocity_ = velocity;
        return;
    }
    body_->setLinearVelocity(ToBt(velocity));
    // Setting a velocity does not wake a sleeping body in Bullet; without this it would stay put.
    body_->activate(true);
    physics_->Touch(*this);
}

Vec3 Rigidbody::AngularVelocity() const {
    return body_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
    if (!body_) {
        angularVelocity_ = velocity;
        return;
    }
    // Bullet stores an angular velocity as given, so locked axes are masked here: a factor of (0,
    // 1, 0) turns (3, 2, 1) into (0, 2, 0).
    body_->setAngularVelocity(ToBt(velocity) * body_->getAngularFactor());
    body_->activate(true);
    physics_->Touch(*this);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    ApplyForce(force, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    // Turned into world space by the rotation at the time of the call; turning the object later
    // does not redirect it.
    ApplyForce(GetTransform().Rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    ApplyTorque(torque, mode);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    ApplyTorque(GetTransform().Rotation() * torque, mode);
}

void Rigidbody::ApplyForce(const Vec3& force, ForceMode mode) {
    if (!body_ || appliedKinematic_) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            // Bullet adds up forces until its step uses and clears them, so several calls before
            // one step combine.
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Dividing by the inverse mass cancels the mass in Bullet's step: with mass 4 (inverse
            // 0.25), an acceleration of 2 becomes a force of 8, which yields 2 again.
            body_->applyCentralForce(f / body_->getInvMass());
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + f);
            break;
    }
    body_->activate(true);
    physics_->Touch(*this);
}

void Rigidbody::ApplyTorque(const Vec3& torque, ForceMode mode) {
    if (!body_ || appliedKinematic_) return;
    const btVector3 t = ToBt(torque);
    // Needed for the two modes that write the velocity directly; Bullet's torque calls apply this
    // factor themselves.
    const btVector3 factor = body_->getAngularFactor();
    const float step = GetWorld().GetTime().FixedDeltaTime();
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(t);
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(t);
            break;
        // Mass-free modes change the angular velocity directly: by t over one step, or by t now.
        case ForceMode::Acceleration:
            // With a step of 0.02, an angular acceleration of 10 adds 0.2 to the angular velocity,
            // at once rather than during the step.
            body_->setAngularVelocity(body_->getAngularVelocity() + t * factor * step);
            break;
        case ForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + t * factor);
            break;
    }
    body_->activate(true);
    physics_->Touch(*this);
}

// Only notes the target; the move happens in the next step, and a second call before then replaces
// the first. MoveRotation works alike, with a flag of its own, so either can be asked for alone.
void Rigidbody::MovePosition(const Vec3& position) {
    movePosition_ = position;
    hasMovePosition_ = true;
    if (physics_) physics_->Touch(*this);
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    moveRotation_ = rotation;
    hasMoveRotation_ = true;
    if (physics_) physics_->Touch(*this);
}

bool Rigidbody::IsSleeping() const {
    // A body not yet in Bullet, or a kinematic one, counts as awake.
    return body_ && !appliedKinematic_ && !body_->isActive();
}

void Rigidbody::WakeUp() {
    if (!body_) return;
    body_->activate(true);
    physics_->Touch(*this);
}

void Rigidbody::Sleep() {
    if (!body_ || appliedKinematic_) return;
    // Both velocities are cleared first, or the body would carry on with its old motion once
    // woken.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

}  // namespace tiptoe
