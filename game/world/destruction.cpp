/*
 * Swaps an intact prop for its chunks and back again. Start caches the components and records the
 * chunk poses; collisions, the timer or a hook lead to Crushing, which hides the intact parts,
 * pushes the chunks and schedules removal or reset. ResetIt undoes this from the recorded poses,
 * so it depends on Start having run. Chunks and poses are matched by index, and the chunk list
 * must keep its order after Start.
 */
#include "game/world/destruction.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/LevelFlow.h"
#include "game/player/FirstPersonController.h"
#include "game/world/BulletsDamage.h"

namespace tiptoe {

namespace {
void SetActive(const Ref<GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

void destruction::Start() {
    _rb.Reset(Object().GetComponent<Rigidbody>());
    _collider.Reset(Object().GetComponent<Collider>());
    _renderer.Reset(Object().GetComponent<MeshRenderer>());
    // Delayed calls name their method by text, so renaming the method means changing this string
    // as well.
    if (AutoDestroy) Invoke("Crushing", AutoDestTime);
    // The pitch is drawn once per prop, so several props sharing one sound do not break in unison.
    if (AudioSource* sound = Object().GetComponent<AudioSource>()) sound->pitch = GetWorld().GetRandom().Range(0.7f, 1.1f);
    for (auto& part : HidingObjs) SetActive(part, true);
    SetStartingPositions();
}

void destruction::SetStartingPositions() {
    // A missing chunk still gets a zero pose, which keeps the indices aligned: with chunks A,
    // none, C, index 2 is C in both lists. Poses are appended without clearing, so this must run
    // just once.
    for (auto& chunk : Chunks) {
        const Transform* t = chunk ? &chunk->GetTransform() : nullptr;
        _chunksPositionTransforms.emplace_back(t ? t->Position() : Vec3(0.0f), t ? t->EulerAngles() : Vec3(0.0f));
    }
}

void destruction::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.other;
    if (!other) return;
    // Projectiles are tested first and work through Health alone, whatever their speed. With
    // Health 100 and Damage 40 the prop goes to 60, then 20, and breaks on the third hit at -20.
    if (const BulletsDamage* bullet = other->GetComponent<BulletsDamage>()) {
        Health -= bullet->Damage;
        if (Health > 0) return;
        // The comparison is strict: at the default strength of 5, a hit at exactly 5 does not
        // pass.
        Crushing();
    } else if (collision.relativeSpeed > strength) {
        Crushing();
    } else if (other->CompareTag("Player")) {
        // A touch by the player is enough, even at or below strength.
        Crushing();
        IgnoreCollision(true);
    }
}

void destruction::Crushing() {
    for (auto& part : HidingObjs) SetActive(part, false);
    SetActive(FX, true);
    if (AudioSource* sound = Object().GetComponent<AudioSource>()) sound->Play();
    // The intact look is switched off by component and the object itself stays active, since it
    // still has to receive the delayed calls.
    if (_renderer) _renderer->SetEnabled(false);
    if (_collider) _collider->SetEnabled(false);
    if (_rb) _rb->SetIsKinematic(true);
    Random& random = GetWorld().GetRandom();
    for (auto& chunk : Chunks) {
        if (!chunk) continue;
        // The chunk is switched on before it is pushed, because it is off while the prop is
        // intact.
        chunk->SetActive(true);
        Rigidbody* body = chunk->GetComponent<Rigidbody>();
        if (!body) continue;
        // Forces follow the chunk's own axes: the push is 200 backwards by default, and each
        // torque is a random value between -100 and 100 (20 times up to 5 either way).
        body->AddRelativeForce(Axis::Forward * -ExplosionForce, ForceMode::Force);
        body->AddRelativeTorque(Axis::Forward * (-ChunksRotation * random.Range(-5.0f, 5.0f)), ForceMode::Force);
        body->AddRelativeTorque(Axis::Right * (-ChunksRotation * random.Range(-5.0f, 5.0f)), ForceMode::Force);
    }
    propState = PropState::Crushed;
    // The two timers are independent: with both on and the default times, the reset comes after 5
    // seconds and the removal still follows at 15.
    if (DestroyAftertime) Invoke("DestructObject", time);
    if (AutoReset) Invoke("ResetIt", AutoResetTime);
    // Fired last, so the hook finds the state already Crushed and the chunks in motion.
    onCrush.Invoke();
}

void destruction::Crush() {
    Crushing();
    // Must follow Crushing: pairs are set just for colliders in the physics world, and the chunks
    // are switched on there.
    IgnoreCollision(true);
}

void destruction::IgnoreCollision(bool ignoreFlag) {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    FirstPersonController* husband = flow ? flow->Husband() : nullptr;
    Collider* player = husband ? husband->Object().GetComponent<Collider>() : nullptr;
    // Without physics, a player collider or its presence in the physics world there is no pair to
    // change, so the call does nothing.
    if (!physics || !player || !player->InWorld()) return;
    // Colliders out of the physics world (switched off) have no pairs to keep; the world forgets the
    // ignored pairs of colliders that leave it.
    for (Collider* c : Object().GetComponentsInChildren<Collider>(true)) {
        if (c->InWorld()) physics->IgnoreCollision(*c, *player, ignoreFlag);
    }
}

void destruction::ResetIt() {
    // Bounded by both lists: before Start there are no poses, and no chunk is moved.
    for (size_t i = 0; i < Chunks.size() && i < _chunksPositionTransforms.size(); ++i) {
        GameObject* chunk = Chunks[i].Get();
        if (!chunk) continue;
        chunk->GetTransform().SetPosition(_chunksPositionTransforms[i].Pos);
        chunk->GetTransform().SetEulerAngles(_chunksPositionTransforms[i].Rot);
        if (Rigidbody* body = chunk->GetComponent<Rigidbody>()) {
            // The old motion is cleared so that the next break starts from rest.
            body->SetVelocity(Vec3(0.0f));
            body->SetAngularVelocity(Vec3(0.0f));
        }
        chunk->SetActive(false);
    }
    SetActive(FX, false);
    // The intact look comes back whole, the parts hidden by the break included.
    for (auto& part : HidingObjs) SetActive(part, true);
    propState = PropState::Default;
    if (_renderer) _renderer->SetEnabled(true);
    if (_collider) _collider->SetEnabled(true);
    if (_rb) _rb->SetIsKinematic(false);
    // Comes after the prop's collider is switched on, because colliders outside the physics world
    // are skipped.
    IgnoreCollision(false);
}

void destruction::DestructObject() { GetWorld().Destroy(&Object()); }

void destruction::Register(TypeBuilder<destruction>& type) {
    type.Field("propState", &destruction::propState);
    type.Field("Chunks", &destruction::Chunks);
    type.Field("HidingObjs", &destruction::HidingObjs);
    type.Field("Health", &destruction::Health);
    type.Field("ExplosionForce", &destruction::ExplosionForce);
    type.Field("ChunksRotation", &destruction::ChunksRotation);
    type.Field("strength", &destruction::strength);
    type.Field("breakByClick", &destruction::breakByClick);
    type.Field("DestroyAftertime", &destruction::DestroyAftertime);
    type.Field("time", &destruction::time);
    type.Field("FX", &destruction::FX);
    type.Field("AutoDestroy", &destruction::AutoDestroy);
    type.Field("AutoDestTime", &destruction::AutoDestTime);
    type.Field("AutoReset", &destruction::AutoReset);
    type.Field("AutoResetTime", &destruction::AutoResetTime);
    type.Field("onCrush", &destruction::onCrush);
    type.Operation("Crush", &destruction::Crush);
    // These three names also appear as text in the Invoke calls above; keep the two in step.
    type.Operation("ResetIt", &destruction::ResetIt);
    type.Operation("Crushing", &destruction::Crushing);
    type.Operation("DestructObject", &destruction::DestructObject);
}

}  // namespace tiptoe
