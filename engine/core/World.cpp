/*
 * Runs one game world frame by frame and decides when its components wake, start, tick and go. A
 * component passes through Awake and OnEnable, waits in a start queue for its Start, and only then
 * joins the per-frame lists that Frame walks in a fixed order. Switching off or destroying it
 * leaves a null in those lists, and they are closed up at the end of the frame, when queued
 * destroys are also carried out. Much of the code assumes that any hook may create, disable or
 * destroy other objects while a pass is running, so it indexes, re-checks flags and moves queues
 * aside before walking them.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace tiptoe {

// Slots are shared by every World in the process, while each World grows its own tables to fit.
// The counter is atomic because State may be the first lookup of a type on any thread.
size_t World::NextTypeSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}


namespace {
// Slack in seconds for comparing summed times, so that rounding does not push a fixed step,
// delayed call or timed destroy to the following frame.
constexpr double kTimeEpsilon = 1e-6;

// Every live World, oldest first, and the one in play. Read from any thread (analytics), changed on
// the thread that runs the World.
std::mutex gWorldsMutex;
std::vector<World*> gLiveWorlds;
std::atomic<World*> gInPlay{nullptr};
}  // namespace

// The World is published only in the body, once its members exist, because other threads may read
// the World in play.
World::World(uint64_t seed) : random_(seed), scenes_(std::make_unique<SceneManager>(*this)) {
    std::lock_guard lock(gWorldsMutex);
    gLiveWorlds.push_back(this);
    gInPlay = this;
}

World::~World() {
    // The OnDestroy calls of its objects belong to this World; afterwards the one in play before it.
    World* before = InPlay();
    // OnDestroy calls and subsystem destructors reach state through static names, so this World
    // must be in play while they run. The mutex is taken only after them, so none of that code
    // runs with it held.
    EnterPlay();
    Clear();
    subsystems_.clear();
    std::lock_guard lock(gWorldsMutex);
    std::erase(gLiveWorlds, this);
    // If this World was already in play, the youngest one still living takes over, or null when it
    // was the last.
    if (before == this) before = gLiveWorlds.empty() ? nullptr : gLiveWorlds.back();
    gInPlay = before;
}

// Acquire here pairs with the release in EnterPlay: a thread that sees the pointer also sees what
// was written to the World before it was stored.
World* World::InPlay() { return gInPlay.load(std::memory_order_acquire); }

void World::EnterPlay() { gInPlay.store(this, std::memory_order_release); }

void World::Clear() {
    // Every object is disabled before any is destroyed, so OnDestroy still finds its neighbours.
    for (auto& root : roots_) {
        if (root->activeInHierarchy_) DeactivateTree(*root);
    }
    // OnDestroy may make new objects: sweep until none is left.
    while (!roots_.empty()) {
        // A copy of raw pointers, because OnDestroy may add to roots_ during the call.
        // DestroyRootsNow keeps such newcomers, and the next turn of the loop takes them.
        std::vector<GameObject*> all;
        all.reserve(roots_.size());
        for (auto& root : roots_) all.push_back(root.get());
        DestroyRootsNow(all);
    }
    persistent_.clear();
    destroys_.clear();
    componentDestroys_.clear();
}

// ---------------------------------------------------------------- frame

void World::Frame(float realDelta) {
    EnterPlay();
    // A negative delta becomes 0 and a long one is cut to maximumDeltaTime_. With a cap of 0.1 and
    // a time scale of 4, a frame of 0.05 s gives 0.05 of unscaled time and min(0.2, 0.1) = 0.1 of
    // game time.
    float unscaled = std::clamp(realDelta, 0.0f, time_.maximumDeltaTime_);
    time_.unscaledDeltaTime_ = unscaled;
    // Game time per frame is capped as real time is: at a high time scale a frame would otherwise need
    // more fixed steps than it has time for, making the next frame longer still. Game time falls behind.
    time_.deltaTime_ = std::min(unscaled * time_.timeScale_, time_.maximumDeltaTime_);
    time_.time_ += time_.deltaTime_;
    time_.unscaledTime_ += unscaled;
    // The routine clock is set before anything runs, so routines resumed in the middle and at the
    // end of this frame measure against the same times.
    RoutineClock& clock = routines_.Clock();
    clock.scaledTime = time_.time_;
    clock.realTime = time_.unscaledTime_;
    clock.frame = time_.frameCount_;

    for (auto& s : subsystems_) s->BeginFrame(*this);
    scenes_->Poll();
    RunStarts();
    RunFixedSteps();

    RunHooks(updates_, &TypeInfo::updateRun, &Component::Update);
    for (auto& s : subsystems_) s->AfterUpdate(*this);
    routines_.ResumeFrame();
    RunInvokes();
    RunHooks(lateUpdates_, &TypeInfo::lateUpdateRun, &Component::LateUpdate);
    for (auto& s : subsystems_) s->LateFrame(*this);
    routines_.ResumeEndOfFrame();
    FlushDestroys(false);
    // Lists are closed up only here, with no hook pass under way: RunHooks holds an index into
    // them, and moving entries earlier would make it skip components.
    if (listsDirty_) {
        Compact(updates_, &Component::updateSlot_);
        Compact(fixedUpdates_, &Component::fixedSlot_);
        Compact(lateUpdates_, &Component::lateSlot_);
        listsDirty_ = false;
    }
    ++time_.frameCount_;
}

// The set insertion does the test: it succeeds once per pair of object and name, and fails for
// each repeat.
bool World::FirstUnheard(uint64_t objectId, std::string_view operation) {
    return unheard_.emplace(objectId, std::string(operation)).second;
}

void World::Step(int count, float delta) {
    // A quit request lets the current frame finish and stops the ones after it.
    for (int i = 0; i < count && !quitRequested_; ++i) Frame(delta);
}

// The size is read again on each turn, so a component enlisted by a hook is reached in the same
// pass. A type's own runner, when it has one, handles neighbours of that type and returns the
// index to go on from, which must lie beyond i or the loop would not advance.
void World::RunHooks(const std::vector<Component*>& list, TypeInfo::HookRun TypeInfo::*run,
                     void (Component::*hook)()) {
    // An index loop with a null check: components may be enabled or disabled by the hooks themselves.
    for (size_t i = 0; i < list.size();) {
        Component* c = list[i];
        if (!c) {
            ++i;
        } else if (TypeInfo::HookRun runOfType = c->type_->*run) {
            i = runOfType(list, i);
        } else {
            (c->*hook)();
            ++i;
        }
    }
}

void World::RunStarts() {
    if (starts_.empty()) return;
    std::vector<Component*> batch;
    // The queue is emptied first, so components enabled by a Start call queue for the next frame
    // instead of growing the batch being walked.
    batch.swap(starts_);
    for (Component* c : batch) {
        c->startQueued_ = false;
        // A component switched off before its Start leaves the queue here with startQueued_
        // cleared, so enabling it later queues it again.
        if (c->destroyed_ || c->started_ || !c->running_) continue;
        c->started_ = true;
        c->Start();
        // Start may have disabled its own component, hence the second check. Joining the lists
        // only now is what keeps Update from running before Start.
        if (c->running_ && !c->destroyed_) {
            if (c->type_->callbacks & Callback::Update) Enlist(updates_, c->updateSlot_, c);
            if (c->type_->callbacks & Callback::FixedUpdate) Enlist(fixedUpdates_, c->fixedSlot_, c);
            if (c->type_->callbacks & Callback::LateUpdate) Enlist(lateUpdates_, c->lateSlot_, c);
        }
    }
}

void World::RunFixedSteps() {
    const double step = time_.fixedDeltaTime_;
    time_.fixedAccumulator_ += time_.deltaTime_;
    // With a step of 0.02 and an empty accumulator, a 0.05 s frame runs two steps and carries 0.01
    // over; the next such frame has 0.06 and runs three. The step must be above zero, since
    // subtracting it is what ends the loop.
    while (time_.fixedAccumulator_ + kTimeEpsilon >= step) {
        time_.fixedAccumulator_ -= step;
        time_.inFixedStep_ = true;
        RunHooks(fixedUpdates_, &TypeInfo::fixedUpdateRun, &Component::FixedUpdate);
        for (auto& s : subsystems_) s->FixedStep(*this, static_cast<float>(step));
        time_.inFixedStep_ = false;
    }
    // The slack can start a step slightly early: 0.0199995 counts as 0.02 and leaves -0.0000005,
    // which is set back to zero.
    if (time_.fixedAccumulator_ < 0.0) time_.fixedAccumulator_ = 0.0;
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    // The count is fixed beforehand, so calls added by an operation wait at least until the next
    // frame.
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || time_.time_ + kTimeEpsilon < invokes_[i].due) continue;
        Component* target = invokes_[i].target;
        // Copied, because an operation that adds invokes may reallocate the vector and leave a
        // reference into it dangling.
        std::string operation = invokes_[i].operation;
        if (invokes_[i].repeat > 0.0f) {
            // The next time is counted from the due time, not from now, so lateness does not build
            // up. A call due at 1.0 and repeating every 0.1 runs once in a frame at 1.25 and is
            // then due at 1.1, catching up by one call per frame.
            invokes_[i].due += invokes_[i].repeat;
        } else {
            // Marked before the call, so HasInvoke no longer counts it while the operation runs,
            // and the operation can schedule itself anew.
            invokes_[i].cancelled = true;
        }
        target->CallOperation(operation);  // may add invokes: index again afterwards
    }
    std::erase_if(invokes_, [](const Invocation& i) { return i.cancelled; });
}

// Due times are in game time, so they stretch and shrink with the time scale. A repeatRate of zero
// or less means a single call.
void World::InvokeLater(Component* target, std::string operation, float seconds, float repeatRate) {
    invokes_.push_back(Invocation{target, std::move(operation), time_.time_ + seconds, repeatRate, false});
}

// Entries are only marked, since RunInvokes may be walking the vector by index and erasing would
// shift it. An empty operation cancels every call of the target.
void World::CancelInvokes(const Component* target, std::string_view operation) {
    for (auto& i : invokes_) {
        if (i.target == target && (operation.empty() || i.operation == operation)) i.cancelled = true;
    }
}

bool World::HasInvoke(const Component* target, std::string_view operation) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& i) {
        return !i.cancelled && i.target == target && (operation.empty() || i.operation == operation);
    });
}

size_t World::UpdateCount() const {
    return std::count_if(updates_.begin(), updates_.end(), [](Component* c) { return c != nullptr; });
}

// ---------------------------------------------------------------- lists

void World::Enlist(std::vector<Component*>& list, int& slot, Component* c) {
    // A slot of -1 means not listed, so enlisting twice does nothing. This matters when Start
    // disables and re-enables its own component, which has then joined already.
    if (slot >= 0) return;
    slot = static_cast<int>(list.size());
    list.push_back(c);
}

void World::Delist(std::vector<Component*>& list, int& slot) {
    if (slot < 0) return;
    list[slot] = nullptr;
    slot = -1;
    listsDirty_ = true;
}

// Order is kept and each survivor learns its new index: [A, null, B] becomes [A, B], with B's slot
// going from 2 to 1. The write position never passes the read position.
void World::Compact(std::vector<Component*>& list, int Component::*slot) {
    size_t out = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->*slot = static_cast<int>(out);
        list[out++] = c;
    }
    list.resize(out);
}

void World::SetComponentRunning(Component& c, bool running) {
    if (c.running_ == running) return;
    // Set before the callbacks, so a nested call asking for the same state returns at once.
    c.running_ = running;
    if (running) {
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            starts_.push_back(&c);
        }
        c.OnEnable();
        // A component not yet started is left for RunStarts to enlist. running_ is checked again
        // because OnEnable may have switched the component off.
        if (c.started_ && c.running_) {
            if (c.type_->callbacks & Callback::Update) Enlist(updates_, c.updateSlot_, &c);
            if (c.type_->callbacks & Callback::FixedUpdate) Enlist(fixedUpdates_, c.fixedSlot_, &c);
            if (c.type_->callbacks & Callback::LateUpdate) Enlist(lateUpdates_, c.lateSlot_, &c);
        }
    } else {
        Delist(updates_, c.updateSlot_);
        Delist(fixedUpdates_, c.fixedSlot_);
        Delist(lateUpdates_, c.lateSlot_);
        c.OnDisable();
    }
}

// ---------------------------------------------------------------- activation

void World::CollectAwake(GameObject& object, std::vector<GameObject*>& activated) {
    // An object that is already active ends the descent, so its subtree is not woken twice.
    if (!object.activeSelf_ || object.destroyed_ || object.activeInHierarchy_) return;
    object.activeInHierarchy_ = true;
    activated.push_back(&object);
    // Indexed, because an Awake may add components to this object. awoken_ is set before the call
    // so that re-entry cannot wake a component twice.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->awoken_ || c->destroyed_) continue;
        c->awoken_ = true;
        c->Awake();
    }
    for (size_t i = 0; i < object.children_.size(); ++i) CollectAwake(*object.children_[i], activated);
}

void World::ActivateTree(GameObject& object) { ActivateRoots({&object}); }

void World::ActivateRoots(const std::vector<GameObject*>& roots) {
    // A load or an instantiation outside a frame wakes components of this World.
    EnterPlay();
    // Two passes, so that every component of the trees exists and is created before any is enabled.
    std::vector<GameObject*> activated;
    for (GameObject* root : roots) {
        // A root counts as active only once AdoptRoot has put it in the world; a child depends on
        // its parent.
        bool parentActive = root->parent_ ? root->parent_->activeInHierarchy_ : root->inWorld_;
        if (parentActive) CollectAwake(*root, activated);
    }
    for (GameObject* o : activated) {
        if (!o->activeInHierarchy_) continue;  // switched off again by an Awake
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // The flags are read again for each component, since an earlier OnEnable may have
            // disabled or deactivated what follows.
            if (c->enabled_ && c->awoken_ && !c->destroyed_ && o->activeInHierarchy_) SetComponentRunning(*c, true);
        }
        for (auto& s : subsystems_) s->ObjectActivated(*o);
    }
}

void World::DeactivateTree(GameObject& object) {
    if (!object.activeInHierarchy_) return;
    object.activeInHierarchy_ = false;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->running_) SetComponentRunning(*c, false);
        // Routines stop even for components that were not running. Delayed calls stay queued and
        // still come due while the object is inactive.
        routines_.StopAll(c);
    }
    for (auto& s : subsystems_) s->ObjectDeactivated(object);
    for (size_t i = 0; i < object.children_.size(); ++i) DeactivateTree(*object.children_[i]);
}

void World::Activate(GameObject& root) {
    if (root.activeSelf_ && (root.parent_ ? root.parent_->activeInHierarchy_ : root.inWorld_)) ActivateTree(root);
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    if (parent) {
        parent->AddChild(std::move(object));
        raw->transform_.MarkDirty();
        Activate(*raw);
    } else {
        AdoptRoot(std::move(object));
        Activate(*raw);
    }
    return raw;
}

// Only takes ownership; the caller must follow with Activate or ActivateRoots to wake the tree.
void World::AdoptRoot(std::unique_ptr<GameObject> object) {
    object->parent_ = nullptr;
    object->inWorld_ = true;
    object->transform_.MarkDirty();
    roots_.push_back(std::move(object));
}

// Returns null for an object that is not a root. The tree is handed over as it is, without being
// deactivated, and loses its place among the survivors of loads.
std::unique_ptr<GameObject> World::ReleaseRoot(GameObject* object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [object](auto& r) { return r.get() == object; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots_.erase(it);
    owned->inWorld_ = false;
    std::erase(persistent_, object);
    return owned;
}

void World::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->destroyed_) return;
    // The delay is game time, and even a delay of zero waits for the end of the frame. The same
    // object may be queued twice; FlushDestroys looks the Ref up again before using it.
    destroys_.push_back(PendingDestroy{Ref<GameObject>(object), time_.time_ + delaySeconds});
}

void World::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    componentDestroys_.emplace_back(component);
}

void World::FlushDestroys(bool all) {
    if (!componentDestroys_.empty()) {
        // Moved out before the walk because OnDestroy may queue more. Components queued that way
        // wait for the next flush, while objects queued by this loop are still taken up below.
        auto batch = std::move(componentDestroys_);
        componentDestroys_.clear();
        for (auto& ref : batch) {
            if (Component* c = ref.Get()) DestroyComponentNow(c);
        }
    }
    if (destroys_.empty()) return;
    std::vector<PendingDestroy> later;
    auto batch = std::move(destroys_);
    destroys_.clear();
    for (auto& d : batch) {
        GameObject* o = d.object.Get();
        if (!o) continue;
        if (all || time_.time_ + kTimeEpsilon >= d.due) {
            DestroyNow(o);
        } else {
            later.push_back(std::move(d));
        }
    }
    for (auto& d : destroys_) later.push_back(std::move(d));  // queued by OnDestroy calls
    destroys_ = std::move(later);
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    if (c->running_) SetComponentRunning(*c, false);
    // Set before OnDestroy, so destroying the component again from there does nothing.
    c->destroyed_ = true;
    routines_.StopAll(c);
    // Delayed calls and the start queue hold raw pointers, so both must let go of the component
    // before the last line frees it.
    CancelInvokes(c);
    if (c->startQueued_) {
        std::erase(starts_, c);
        c->startQueued_ = false;
    }
    if (c->awoken_) c->OnDestroy();
    c->ExpireRefs();
    GameObject& owner = c->Object();
    std::erase_if(owner.components_, [c](auto& p) { return p.get() == c; });
}

void World::DestroyNow(GameObject* object) {
    if (object->destroyed_) return;
    EndTree(*object, false);
    std::erase(persistent_, object);
    // Releasing ownership frees the tree.
    if (object->parent_) {
        object->parent_->DetachChild(object);
    } else {
        ReleaseRoot(object);
    }
}

void World::DestroyRootsNow(const std::vector<GameObject*>& roots) {
    for (GameObject* o : roots) {
        if (!o->destroyed_) EndTree(*o, true);
    }
    // Nothing is freed before the lists that point at the objects are swept.
    std::erase_if(starts_, [](Component* c) {
        if (!c->destroyed_) return false;
        c->startQueued_ = false;
        return true;
    });
    std::erase_if(persistent_, [](const GameObject* o) { return o->destroyed_; });
    std::vector<std::unique_ptr<GameObject>> gone;
    // Sweeping by flag keeps roots that OnDestroy has just created. For [A, B, C] with B
    // destroyed, roots_ ends as [A, C] and B is freed from gone.
    size_t kept = 0;
    for (auto& root : roots_) {
        if (root->destroyed_) {
            root->inWorld_ = false;
            gone.push_back(std::move(root));
        } else {
            roots_[kept++] = std::move(root);
        }
    }
    roots_.resize(kept);
    // Freed in the order they were in, with the root list already whole again.
    for (auto& root : gone) root.reset();
}

void World::EndTree(GameObject& object, bool leaveStartQueue) {
    if (object.activeInHierarchy_) DeactivateTree(object);
    // Components of the whole subtree get OnDestroy, children first.
    std::vector<GameObject*> order;
    // The stack yields parents before children, and the list is then walked backwards. For a root
    // R with children X and Y the order is R, Y, X, so OnDestroy runs for X, Y, then R.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (auto& child : o->children_) stack.push_back(child.get());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        o->destroyed_ = true;
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            routines_.StopAll(c.get());
            CancelInvokes(c.get());
            // A batch sweeps the start queue once, after all its trees.
            if (c->startQueued_ && !leaveStartQueue) {
                std::erase(starts_, c.get());
                c->startQueued_ = false;
            }
            if (c->awoken_) c->OnDestroy();
            c->ExpireRefs();
        }
        o->ExpireRefs();
    }
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->parent_) object = object->parent_;
    // Only topmost objects are recorded, each once, so keeping a child keeps its whole tree.
    if (std::find(persistent_.begin(), persistent_.end(), object) == persistent_.end()) persistent_.push_back(object);
}

bool World::SurvivesLoads(const GameObject* object) const {
    while (object && object->parent_) object = object->parent_;
    return std::find(persistent_.begin(), persistent_.end(), object) != persistent_.end();
}

void World::UnloadScene() {
    EnterPlay();
    std::vector<GameObject*> doomed;
    for (auto& root : roots_) {
        if (!SurvivesLoads(root.get())) doomed.push_back(root.get());
    }
    // All doomed trees are switched off before any is destroyed, so their OnDisable calls still
    // find one another.
    for (GameObject* o : doomed) {
        if (o->activeInHierarchy_) DeactivateTree(*o);
    }
    DestroyRootsNow(doomed);
    // These include calls whose targets have just been freed, so the entries go now and not at the
    // next RunInvokes.
    std::erase_if(invokes_, [](const Invocation& i) { return i.cancelled; });
}

GameObject* World::Instantiate(const PrefabAsset& prefab, GameObject* parent) {
    return BuildPrefab(*this, prefab, parent);
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent) {
    return CopyObject(*this, original, parent);
}

GameObject* World::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // Several roots may share the first name, so a failed search below one moves on to the next. A
    // path with a slash that matches nowhere gives null, without trying its parts as bare names.
    for (auto& root : roots_) {
        if (root->destroyed_ || root->name_ != first) continue;
        if (slash == std::string_view::npos) return root.get();
        if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    if (slash != std::string_view::npos) return nullptr;
    // A bare name: the first object of that name anywhere, depth first.
    std::vector<GameObject*> stack;
    // Pushed in reverse so that the first root, and later the first child, is popped first.
    // Inactive objects are found as well.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->destroyed_ && o->name_ == path) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    auto all = FindAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips everything below an inactive object too, so only objects active in the hierarchy
        // are returned.
        if (!o->activeInHierarchy_) continue;
        if (o->tag_ == tag) out.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

}  // namespace tiptoe
