#pragma once
// The engine object of one running game: time, the random generator, the live objects, the
// per-frame lists, routines, delayed calls, scene loading and the subsystems (physics, navigation,
// rendering...) that later layers plug in. Tests make one, fill it and step it by a given delta.
//
// One frame (Frame):
//   1. time moves on; subsystems begin the frame (input)
//   2. a scene load whose activation is allowed completes
//   3. Start for components enabled since the last frame
//   4. physics steps from the accumulator: FixedUpdate, then each subsystem's FixedStep
//      (physics steps the world and hands out contacts)
//   5. Update
//   6. subsystems' AfterUpdate (navigation agents, animators)
//   7. routines whose wait is over; delayed calls that are due
//   8. LateUpdate
//   9. subsystems' LateFrame (audio, interface, drawing)
//  10. end-of-frame routines; destroyed objects go; lists are compacted
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace tiptoe {

class World;
class SceneManager;
class PrefabAsset;

/// A part of the engine that takes part in the frame (physics, navigation, animation, rendering...).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void BeginFrame(World&) {}
    virtual void FixedStep(World&, float /*step*/) {}
    virtual void AfterUpdate(World&) {}
    virtual void LateFrame(World&) {}
    /// An object left the live scene (deactivated or destroyed) or entered it.
    virtual void ObjectActivated(GameObject&) {}
    virtual void ObjectDeactivated(GameObject&) {}
};

class World {
public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Random& GetRandom() { return random_; }
    RoutineScheduler& Routines() { return routines_; }
    SceneManager& Scenes() { return *scenes_; }

    /// Runs one frame of `realDelta` seconds.
    void Frame(float realDelta);
    /// Runs `count` frames of `delta` seconds each.
    void Step(int count, float delta = 1.0f / 60.0f);
    /// Drops the game time not yet taken by a physics step, so that the steps fall on the same frames
    /// from here on whatever ran before (a headless run does it as each scene starts).
    void RestartFixedClock() { time_.fixedAccumulator_ = 0.0; }

    // ---- objects ----
    /// Creates an active root object (or a child of parent).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// Destroys the object and everything below it at the end of the frame.
    void Destroy(GameObject* object, float delaySeconds = 0.0f);
    void Destroy(Component* component);
    /// Copies a prefab into the live scene under parent; its components are created and enabled now.
    GameObject* Instantiate(const PrefabAsset& prefab, GameObject* parent = nullptr);
    /// Copies an object tree that was described in a scene or prefab file (its authored state).
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Keeps the root object (and its tree) alive across scene loads.
    void DontDestroyOnLoad(GameObject* object);
    bool SurvivesLoads(const GameObject* object) const;

    std::span<const std::unique_ptr<GameObject>> Roots() const { return roots_; }
    /// Object by path from the roots ("Canvas/Pause/Resume"); a single name also matches any object.
    GameObject* Find(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& root : roots_) {
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& root : roots_) {
            for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        }
        return out;
    }

    // ---- subsystems ----
    /// Adds a subsystem; the world owns it and calls it every frame in the order added.
    template <class T>
    T& AddSubsystem(std::unique_ptr<T> subsystem) {
        T& ref = *subsystem;
        ServiceSlot(TypeSlot<T>()) = subsystem.get();
        subsystems_.push_back(std::move(subsystem));
        return ref;
    }
    template <class T>
    T* Get() const {
        const size_t slot = TypeSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }
    /// Registers an object that is not a subsystem (the preference store, a log sink) for lookups.
    template <class T>
    void Provide(T* service) {
        ServiceSlot(TypeSlot<T>()) = service;
    }

    // ---- state reached through static names ----
    /// The World in play: the one whose frame, scene activation or teardown is running; between those,
    /// the one that ran last (or was made last); null when no World lives. The engine's static names
    /// (AudioListener::SetVolume, QualitySettings::SetQualityLevel, Analytics) act on its state.
    static World* InPlay();
    /// Makes this the World in play (a test that drives two Worlds in turn).
    void EnterPlay();
    /// A module's state that belongs to this World although the game reaches it through static names
    /// (the listener's volume and pause, the quality level, analytics). Made on first use, gone with the
    /// World. Safe to call from any thread while the World lives.
    template <class T>
    T& State() {
        const size_t index = TypeSlot<T>();
        std::lock_guard lock(statesMutex_);
        if (index >= states_.size()) states_.resize(index + 1);
        std::shared_ptr<void>& slot = states_[index];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    /// Asks the application to end after this frame.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    /// Number of enabled components ticked each frame (for tests and the inspector).
    size_t UpdateCount() const;

    // ---- used by GameObject, Component and the scene loader ----
    void AdoptRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject* object);
    /// Creates and enables a tree that just joined the live scene (when it is active).
    void Activate(GameObject& root);
    /// The same for several roots at once: every Awake of all of them before any OnEnable.
    void ActivateRoots(const std::vector<GameObject*>& roots);
    /// Destroys every root that does not survive loads, now (scene change).
    void UnloadScene();
    /// Destroys every object, survivors too, now (shutting down while the services still exist).
    void Clear();
    uint64_t NextObjectId() { return ++lastObjectId_; }
    void InvokeLater(Component* target, std::string operation, float seconds, float repeatRate);
    void CancelInvokes(const Component* target, std::string_view operation = {});
    bool HasInvoke(const Component* target, std::string_view operation) const;

    /// True the first time a message of this name to this object reached nobody (for its warning).
    bool FirstUnheard(uint64_t objectId, std::string_view operation);

private:
    friend class GameObject;
    friend class Component;

    // Services and states are found by a small number per type, given out on the type's first lookup
    // (a frame looks several up, and hashing a type's name each time cost more than the rest of it).
    static size_t NextTypeSlot();
    template <class T>
    static size_t TypeSlot() {
        static const size_t slot = NextTypeSlot();
        return slot;
    }
    void*& ServiceSlot(size_t slot) {
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        return services_[slot];
    }

    struct Invocation {
        Component* target = nullptr;
        std::string operation;
        double due = 0.0;
        float repeat = 0.0f;
        bool cancelled = false;
    };
    struct PendingDestroy {
        Ref<GameObject> object;
        double due = 0.0;
    };

    // Activation and deactivation of a subtree (two passes: Awake all, then OnEnable all).
    void ActivateTree(GameObject& object);
    void CollectAwake(GameObject& object, std::vector<GameObject*>& activated);
    void DeactivateTree(GameObject& object);
    void SetComponentRunning(Component& c, bool running);
    void Enlist(std::vector<Component*>& list, int& slot, Component* c);
    void Delist(std::vector<Component*>& list, int& slot);
    void RunStarts();
    /// Calls `hook` on every component of the list, a run of one type at a time through `run`.
    void RunHooks(const std::vector<Component*>& list, TypeInfo::HookRun TypeInfo::*run, void (Component::*hook)());
    void RunFixedSteps();
    void RunInvokes();
    void FlushDestroys(bool all);
    void DestroyNow(GameObject* object);
    /// Destroys many roots with one sweep of the root list: one by one, each searched the list, a cost
    /// in the square of the number of roots (a million took minutes).
    void DestroyRootsNow(const std::vector<GameObject*>& roots);
    /// OnDestroy for every component of the tree, children first; the objects stay owned.
    void EndTree(GameObject& object, bool leaveStartQueue);
    void DestroyComponentNow(Component* component);
    static void Compact(std::vector<Component*>& list, int Component::*slot);

    // First, so that it goes last: components' OnDestroy and subsystems still reach it while they go.
    std::mutex statesMutex_;
    std::vector<std::shared_ptr<void>> states_;  // by TypeSlot
    Time time_;
    Random random_;
    RoutineScheduler routines_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<GameObject*> persistent_;
    std::set<std::pair<uint64_t, std::string>, std::less<>> unheard_;  // messages already warned about
    std::vector<Component*> starts_;
    std::vector<Component*> updates_;
    std::vector<Component*> fixedUpdates_;
    std::vector<Component*> lateUpdates_;
    bool listsDirty_ = false;
    std::vector<Invocation> invokes_;
    std::vector<PendingDestroy> destroys_;
    std::vector<Ref<Component>> componentDestroys_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::vector<void*> services_;  // by TypeSlot
    uint64_t lastObjectId_ = 0;
    bool quitRequested_ = false;
};

/// The state T of the World in play, or of the process while no World lives (a tool without one).
template <class T>
T& StateInPlay() {
    if (World* world = World::InPlay()) return world->State<T>();
    static T process;
    return process;
}

}  // namespace tiptoe
