#pragma once
// A destructible prop (a vase, a plate, a lamp): an intact object that breaks into pre-cut chunks flying
// apart under physics when something hits it harder than `strength`, when the player bumps into it, when
// projectiles have worn its Health down, or when a hook calls Crush. It can remove itself some time after
// breaking, or reset to its intact look. With the defaults it breaks by itself 2 seconds after its first
// frame and is removed 15 seconds later: props that must stay intact clear AutoDestroy in the scene.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"
#include "game/world/ChuckTransform.h"

namespace tiptoe {

class Collider;
class GameObject;
class MeshRenderer;
class Rigidbody;
template <class T>
class TypeBuilder;

enum class PropState : int32_t { Default = 0, Crushed = 1 };
template <>
struct EnumNames<PropState> {
    static constexpr std::array names{"Default", "Crushed"};
};

class destruction : public Component {
public:
    PropState propState = PropState::Default;
    /// The pre-cut pieces, switched off while the prop is intact.
    std::vector<Ref<GameObject>> Chunks;
    /// Parts of the intact look switched off when it breaks.
    std::vector<Ref<GameObject>> HidingObjs;
    /// Hit points against projectiles (1 to 100).
    int32_t Health = 100;
    float ExplosionForce = 200.0f;
    float ChunksRotation = 20.0f;
    /// Collision speed above which the prop breaks.
    float strength = 5.0f;
    /// Read by nothing: a click never breaks a prop.
    bool breakByClick = false;
    bool DestroyAftertime = true;
    float time = 15.0f;
    Ref<GameObject> FX;
    bool AutoDestroy = true;
    float AutoDestTime = 2.0f;
    bool AutoReset = false;
    float AutoResetTime = 5.0f;
    EventHook onCrush;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;

    /// Breaks the prop and lets the player walk through its pieces.
    void Crush();
    /// Restores the intact prop (Health stays as it is; pending removals and resets still come).
    void ResetIt();
    /// The break itself.
    void Crushing();
    /// Removes the prop's object with its children.
    void DestructObject();

    /// The chunks' starting poses, in Chunks order.
    const std::vector<ChuckTransform>& ChunkPoses() const { return _chunksPositionTransforms; }

    static void Register(TypeBuilder<destruction>& type);

private:
    void SetStartingPositions();
    void IgnoreCollision(bool ignoreFlag);

    std::vector<ChuckTransform> _chunksPositionTransforms;
    Ref<Rigidbody> _rb;
    Ref<Collider> _collider;
    Ref<MeshRenderer> _renderer;
};

}  // namespace tiptoe
