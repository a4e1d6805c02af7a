/*
 * Plays an animator controller on a game object and keeps the registry that makes state behaviours
 * by name. SetController builds the behaviours of each state and room for the track bindings of
 * each clip; Reset puts the state and parameters back to the start. Advance then enters the first
 * or requested state, moves time on, fires events, samples the clip, calls the behaviours and last
 * looks for a transition. Events, active tracks and behaviours run outside code in the middle of
 * this, so several steps compare serial_ and the active flag afterwards and drop the rest of the
 * frame when the state has moved on.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/ConfinedPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace tiptoe {

// ---------------------------------------------------------------- state behaviour types

namespace {
// A function-local static is built at first use, so a registration made from another file's static
// initialiser finds the mutex ready.
std::mutex& FactoryMutex() {
    static std::mutex m;
    return m;
}
// Use the map only while holding FactoryMutex. std::less<> lets find take a string_view without
// building a string first.
std::map<std::string, StateBehaviourFactory, std::less<>>& Factories() {
    static std::map<std::string, StateBehaviourFactory, std::less<>> f;
    return f;
}

// Field tracks write through the type registry, which reads JSON; this reader resolves nothing.
class ValueReader : public FieldReader {
public:
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    std::shared_ptr<const PrefabAsset> LoadPrefab(std::string_view) override { return nullptr; }
    // Keeps just the last message; Sample looks for a non-empty text after the read and passes it
    // to WarnOnce.
    void Error(const std::string& message) override { error = message; }
    TypeRegistry& Types() override { return TypeRegistry::Global(); }
    std::string error;
};

// A clip's events come at most this many rounds per frame (a huge frame would call them forever).
constexpr int kMaxLoopsPerFrame = 100;
}  // namespace

// Registering a name a second time replaces the earlier factory; behaviours already made are not
// touched.
void RegisterStateBehaviour(std::string name, StateBehaviourFactory factory) {
    std::lock_guard lock(FactoryMutex());
    Factories()[std::move(name)] = std::move(factory);
}

// Gives null for an unknown name, which SetController reports. The factory runs while the lock is
// held and the mutex is not recursive, so a factory must not register or create behaviours itself.
std::unique_ptr<StateMachineBehaviour> CreateStateBehaviour(std::string_view name) {
    std::lock_guard lock(FactoryMutex());
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

// ---------------------------------------------------------------- animator

struct Animator::Binding {
    // One binding belongs to one track, at the same index as the track in its clip. Component and
    // field stay empty unless it is a field track that passed the checks in Bind.
    Ref<GameObject> target;
    Ref<Component> component;
    const FieldInfo* field = nullptr;
    // The values of the latest write and whether they still count as written; Sample skips a track
    // whose new values equal them.
    float last[3] = {0, 0, 0};
    bool written = false;
    // Where a cross-fade into this clip starts from.
    bool fading = false;
    // Holds position, scale or a single number in from[0]; a rotation is kept as a quaternion so
    // that it can be turned with slerp.
    float from[3] = {0, 0, 0};
    Quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

void Animator::Register(TypeBuilder<Animator>& type) {
    type.Field("controller", &Animator::controller).NamesFile();
    type.Field("speed", &Animator::speed);
    // PlayState takes just the state name, which fits the single argument a clip event can carry.
    // Since events call operations by name, a clip can play a state or set a trigger on its own
    // animator.
    type.Operation("Play", &Animator::PlayState);
    type.Operation("SetTrigger", &Animator::SetTrigger);
    type.Operation("ResetTrigger", &Animator::ResetTrigger);
}

Animator::Animator() = default;

Animator::~Animator() {
    // The animation system calls Advance on its members, so a dying animator has to leave it
    // first.
    if (system_) system_->Remove(*this);
}

void Animator::Awake() {
    if (controller_) return;  // given in code
    // An inline controller is already parsed at this point, so only a path without a controller
    // leads to a file being read.
    if (!controller.controller && !controller.path.empty()) {
        std::string error;
        std::filesystem::path file =
            ResolveInside(GetWorld().Scenes().ContentRoot(), controller.path, FileArea::Content, error);
        // When the path cannot be resolved the file is empty and Load is skipped, which leaves the
        // resolver's error as the one that is logged.
        if (!file.empty()) controller.controller = AnimatorController::Load(file, error);
        if (!controller.controller) {
            Log::Error("Animator on '" + ObjectPath(&Object()) + "': " + error);
            return;
        }
    }
    if (controller.controller) SetController(controller.controller);
}

void Animator::OnEnable() {
    SubsystemMember::OnEnable();
    // Starting over here also drops a Play request or parameter value set while the animator was
    // off.
    Reset();
}

// Replaces everything that depends on the controller, including behaviours given through
// AddBehaviour, which must be added again afterwards. Requests and parameter values set earlier
// are lost too, through Reset. A null controller leaves the animator idle.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller_ = std::move(c);
    behaviours_.clear();
    bindings_.clear();
    bound_.clear();
    current_ = -1;
    if (!controller_) return;
    // One list per state, even when it stays empty, because the other methods index behaviours_ by
    // state number without a check.
    behaviours_.resize(controller_->states.size());
    for (size_t s = 0; s < controller_->states.size(); ++s) {
        for (const StateBehaviourEntry& entry : controller_->states[s].behaviours) {
            auto behaviour = CreateStateBehaviour(entry.type);
            std::string error;
            if (!behaviour) {
                Log::Error("Animator on '" + ObjectPath(&Object()) + "': state '" +
                           controller_->states[s].name + "' names an unknown behaviour '" + entry.type + "'");
                // A behaviour that is unknown or fails to configure is left out; the state still
                // plays with the others.
                continue;
            }
            if (entry.fields && !behaviour->Configure(*entry.fields, error)) {
                Log::Error("Animator on '" + ObjectPath(&Object()) + "': behaviour '" + entry.type +
                           "' of state '" + controller_->states[s].name + "': " + error);
                continue;
            }
            behaviours_[s].push_back(std::move(behaviour));
        }
    }
    // Sized per clip now, but the tracks are only looked up by Bind when the clip is first used.
    bindings_.resize(controller_->clips.size());
    bound_.assign(controller_->clips.size(), false);
    Reset();
}

// Leaves the playing state without calling OnStateExit. Behaviours and bindings are kept, so
// switching an animator off and on does not search for its objects again.
void Animator::Reset() {
    current_ = -1;
    time_ = 0.0f;
    requested_ = -1;
    fadeDuration_ = fadeElapsed_ = 0.0f;
    values_.clear();
    if (!controller_) return;
    // Fills values_ in the controller's parameter order, so an index from FindParameter fits both
    // lists.
    for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
}

// The behaviour is owned by this call either way: when the state is unknown it is destroyed on
// return. Adding to the state that is playing does not call OnStateEnter; the behaviour joins in
// at the next update.
bool Animator::AddBehaviour(std::string_view state, std::unique_ptr<StateMachineBehaviour> behaviour) {
    int s = controller_ ? controller_->FindState(state) : -1;
    if (s < 0) return false;
    behaviours_[s].push_back(std::move(behaviour));
    return true;
}

// Keeps the texts already logged, so a problem met every frame is logged once. Reset and
// SetController leave the list alone.
void Animator::WarnOnce(const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), text) != warned_.end()) return;
    warned_.push_back(text);
    Log::Warning("Animator on '" + ObjectPath(&Object()) + "': " + text);
}

// ---------------------------------------------------------------- parameters

float& Animator::Value(std::string_view name, ParameterType type, const char* what) {
    static float ignored = 0.0f;
    int p = controller_ ? controller_->FindParameter(name) : -1;
    if (p < 0 || controller_->parameters[p].type != type) {
        WarnOnce(std::string(what) + ": no " +
                 (type == ParameterType::Trigger ? "trigger"
                  : type == ParameterType::Bool  ? "bool"
                  : type == ParameterType::Int   ? "int"
                                                 : "float") +
                 " parameter '" + std::string(name) + "'");
        // Setters write through the returned reference, so a failed lookup hands out a dummy. It
        // is cleared each time, or a failed getter would return what an earlier failed setter
        // wrote.
        ignored = 0.0f;
        return ignored;
    }
    return values_[p];
}

float Animator::ValueOf(std::string_view name, ParameterType type, const char* what) const {
    // The cast is needed because a failed lookup adds to warned_; the parameter itself is only
    // read.
    return const_cast<Animator*>(this)->Value(name, type, what);
}

void Animator::SetTrigger(std::string_view name) {
    // Stays set until a transition that tests it is taken, ResetTrigger is called or the animator
    // starts over.
    Value(name, ParameterType::Trigger, "SetTrigger") = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    Value(name, ParameterType::Trigger, "ResetTrigger") = 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
    Value(name, ParameterType::Bool, "SetBool") = value ? 1.0f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // Parameters share one list of floats, which holds whole numbers exactly up to 16777216.
    Value(name, ParameterType::Int, "SetInteger") = static_cast<float>(value);
}
void Animator::SetFloat(std::string_view name, float value) {
    Value(name, ParameterType::Float, "SetFloat") = value;
}
bool Animator::GetBool(std::string_view name) const {
    return ValueOf(name, ParameterType::Bool, "GetBool") != 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    return static_cast<int>(ValueOf(name, ParameterType::Int, "GetInteger"));
}
float Animator::GetFloat(std::string_view name) const {
    return ValueOf(name, ParameterType::Float, "GetFloat");
}

// ---------------------------------------------------------------- states

void Animator::Play(std::string_view state, float normalizedTime) {
    int s = controller_ ? controller_->FindState(state) : -1;
    if (s < 0) {
        WarnOnce("Play: no state '" + std::string(state) + "'");
        return;
    }
    requested_ = s;
    requestedTime_ = normalizedTime;
    requestedFade_ = 0.0f;
}

void Animator::CrossFade(std::string_view state, float duration) {
    Play(state);
    // Has to follow Play, which sets the fade back to 0. A negative duration becomes 0 and means a
    // plain switch.
    if (requested_ >= 0) requestedFade_ = std::max(duration, 0.0f);
}

AnimatorStateInfo Animator::Info(bool nextIsSame) const {
    AnimatorStateInfo info;
    if (!controller_ || current_ < 0) return info;
    const AnimatorState& state = controller_->states[current_];
    info.name = state.name;
    if (state.clip >= 0) {
        const AnimationClip& clip = controller_->clips[state.clip];
        info.length = clip.length;
        info.loop = clip.loop;
        // Not wrapped for loops: 5 seconds into a clip of 2 seconds gives 2.5, two full plays and
        // a half.
        info.normalizedTime = time_ / clip.length;
    }
    info.nextStateIsSame = nextIsSame;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    return Info();
}

// Runs before Enter changes current_, so the behaviours still see the state being left.
void Animator::Exit(bool toSame) {
    if (current_ < 0) return;
    const AnimatorStateInfo info = Info(toSame);
    const int state = current_;
    // Loops by index and reads the size each time because a callback may call AddBehaviour, which
    // can move the list's storage.
    for (size_t i = 0; i < behaviours_[state].size(); ++i) behaviours_[state][i]->OnStateExit(*this, info);
}

// Makes a state current in a fixed order: time and fade first, then events, pose and behaviours,
// so OnStateEnter already sees the object in the clip's first pose. A state without a clip has
// time 0 and no fade.
void Animator::Enter(int state, float normalizedTime, float fade) {
    current_ = state;
    ++serial_;
    // A copy to compare with after outside code has run; a different serial_ means a newer state
    // was entered and this call must not go on.
    const uint32_t serial = serial_;
    const AnimatorState& s = controller_->states[state];
    const AnimationClip* clip = s.clip >= 0 ? &controller_->clips[s.clip] : nullptr;
    time_ = clip ? normalizedTime * clip->length : 0.0f;
    if (clip && static_cast<size_t>(s.clip) < bindings_.size()) {
        // Another state may have moved the same objects since this one last wrote them: entering a
        // state writes its whole pose once.
        for (Binding& b : bindings_[s.clip]) b.written = false;
    }
    fadeDuration_ = clip ? fade : 0.0f;
    fadeElapsed_ = 0.0f;
    // Must come before the events and Sample below, since both can change the values the fade is
    // to start from.
    if (fadeDuration_ > 0.0f) CaptureFadeStart(s.clip);
    if (clip) {
        // Events at the start time fire on entry; later ones as time passes them.
        if (!FireEvents(*clip, time_, time_, true)) return;
        Sample(*clip, time_);
        if (serial != serial_ || !IsActiveAndEnabled()) return;
    }
    const AnimatorStateInfo info = Info();
    for (size_t i = 0; i < behaviours_[state].size() && serial == serial_; ++i) {
        behaviours_[state][i]->OnStateEnter(*this, info);
    }
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // A negative exitTime means there is none. Time counts in plays of the clip, so 1.5 in a loop
    // of 2 seconds is reached at 3 seconds. A state without a clip counts as exactly one play
    // done, so an exitTime of 1 holds at once.
    if (t.exitTime >= 0.0f) {
        const AnimatorState& s = controller_->states[current_];
        float normalized = s.clip >= 0 ? time_ / controller_->clips[s.clip].length : 1.0f;
        if (normalized < t.exitTime) return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
        const float v = values_[c.parameter];
        bool ok = false;
        switch (c.test) {
            case AnimatorCondition::Test::IsSet:
                ok = v != 0.0f;
                break;
            case AnimatorCondition::Test::IsNotSet:
                ok = v == 0.0f;
                break;
            case AnimatorCondition::Test::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorCondition::Test::Less:
                ok = v < c.threshold;
                break;
            case AnimatorCondition::Test::Equals:
                // An exact comparison, which suits int parameters; a float has to be set to the
                // very same value.
                ok = v == c.threshold;
                break;
            case AnimatorCondition::Test::NotEquals:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

int Animator::FindTransition() const {
    // Transitions from any state come first, then the current state's, each in file order.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < controller_->transitions.size(); ++i) {
            const AnimatorTransition& t = controller_->transitions[i];
            const bool fromAny = t.from == AnimatorTransition::kAnyState;
            // The first pass lets through only transitions from any state, the second only those
            // that start at the current state.
            if ((pass == 0) != fromAny || (!fromAny && t.from != current_)) continue;
            if (ConditionsHold(t)) return static_cast<int>(i);
        }
    }
    return -1;
}

void Animator::Advance(float dt) {
    // Called once per frame. A step that hits a state change or a switched-off animator returns at
    // once and leaves the rest to the next frame.
    if (!controller_ || !IsActiveAndEnabled()) return;
    if (current_ < 0) {
        // The first update enters the default state, or the one asked for by Play.
        const int first = requested_ >= 0 ? requested_ : controller_->defaultState;
        const float start = requested_ >= 0 ? std::max(requestedTime_, 0.0f) : 0.0f;
        requested_ = -1;
        // The first state gets no fade, even when it was asked for through CrossFade.
        Enter(first, start);
        // Enter runs outside code that may have reset the animator, and then there is no state to
        // update.
        if (!IsActiveAndEnabled() || current_ < 0) return;
    }
    if (requested_ >= 0) {
        const int state = requested_;
        const float start = requestedTime_;
        const float fade = requestedFade_;
        // Cleared before Exit and Enter, so that a request made by their callbacks is kept for the
        // next frame instead of being wiped.
        requested_ = -1;
        // Play without a time leaves start at -1, so asking for the playing state does nothing.
        // With a start of 0 or more the state is left and entered again.
        if (state != current_ || start >= 0.0f) {
            Exit(state == current_);
            Enter(state, std::max(start, 0.0f), fade);
            if (!IsActiveAndEnabled()) return;
        }
    }
    const uint32_t serial = serial_;
    const AnimatorState& state = controller_->states[current_];
    const AnimationClip* clip = state.clip >= 0 ? &controller_->clips[state.clip] : nullptr;
    const float from = time_;
    // Time never runs backwards: a negative speed holds the clip, because events are looked for
    // between the old and the new time.
    time_ += std::max(0.0f, dt * speed * state.speed);
    // The fade ignores the state's own speed: with a state speed of 2, a fade of 0.25 seconds
    // still takes 0.25 seconds of the animator's time.
    if (fadeElapsed_ < fadeDuration_) fadeElapsed_ += std::max(0.0f, dt * speed);
    if (clip) {
        if (!FireEvents(*clip, from, time_, false)) return;
        Sample(*clip, time_);
        if (serial != serial_ || !IsActiveAndEnabled()) return;
    }
    const AnimatorStateInfo info = Info();
    const int playing = current_;
    for (size_t i = 0; i < behaviours_[playing].size(); ++i) {
        behaviours_[playing][i]->OnStateUpdate(*this, info);
        if (serial != serial_ || !IsActiveAndEnabled()) return;
    }
    // When the first transition found is dropped below, its triggers are used up and a second
    // search can find another. One that rests on bools or numbers would be found again and again,
    // so the search is limited to two rounds.
    for (int guard = 0; guard < 2; ++guard) {
        const int t = FindTransition();
        if (t < 0) return;
        const AnimatorTransition& transition = controller_->transitions[t];
        // Triggers are cleared before Exit and Enter, so one that a callback sets again survives
        // for the next search.
        for (const AnimatorCondition& c : transition.conditions) {
            if (controller_->parameters[c.parameter].type == ParameterType::Trigger)
                values_[c.parameter] = 0.0f;
        }
        // A state already playing is not restarted from "any state" (a trigger set every frame would
        // otherwise restart it every frame); the trigger is used up all the same.
        if (transition.to == current_ && transition.from == AnimatorTransition::kAnyState &&
            !transition.canTransitionToSelf) {
            continue;
        }
        Exit(transition.to == current_);
        // The new state starts at 0 and is not moved on this frame; time by which the old clip ran
        // past its exitTime is not carried over.
        Enter(transition.to, 0.0f, transition.duration);
        return;
    }
}

// ---------------------------------------------------------------- clips

bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
    // Returns false when an event's receiver changed the state or switched the animator off, and
    // the caller must then stop.
    if (clip.events.empty() || to < from) return true;
    const uint32_t serial = serial_;
    auto fire = [&](const AnimationEvent& e, float at) {
        // The span leaves out its start and includes its end, so an event at 1.0 fires in the
        // frame from 0.9 to 1.0 and not again from 1.0 to 1.1. On entry both ends are equal and
        // the start counts.
        if ((includeFrom ? at < from : at <= from) || at > to) return true;
        Object().SendMessage(e.function, e.arg);
        return serial == serial_ && IsActiveAndEnabled();
    };
    if (!clip.loop) {
        for (const AnimationEvent& e : clip.events) {
            if (!fire(e, e.time)) return false;
        }
        return true;
    }
    // Round k of a looping clip places each event at time + k × length.
    const int first = static_cast<int>(std::floor(from / clip.length));
    // With a length of 2 and a frame from 1.9 to 2.6 the rounds are 0 and 1. An event at 0.5 lies
    // at 0.5 in round 0, already past, and at 2.5 in round 1, where it fires.
    const int last = std::min(static_cast<int>(std::floor(to / clip.length)), first + kMaxLoopsPerFrame);
    for (int k = first; k <= last; ++k) {
        for (const AnimationEvent& e : clip.events) {
            // An event beyond the end is skipped in a loop: with a length of 2, one at 2.5 would
            // otherwise fire half a second into the next round.
            if (e.time > clip.length) continue;
            if (!fire(e, e.time + static_cast<float>(k) * clip.length)) return false;
        }
    }
    return true;
}

void Animator::Bind() {
    const AnimatorState& state = controller_->states[current_];
    const int c = state.clip;
    if (c < 0 || bound_[c]) return;
    // Set before the search, so a track with a missing object is not looked up every frame.
    // Objects or components added later are therefore not picked up until SetController clears the
    // bindings.
    bound_[c] = true;
    const AnimationClip& clip = controller_->clips[c];
    bindings_[c].resize(clip.tracks.size());
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        Binding& b = bindings_[c][i];
        GameObject* target = track.path.empty() ? &Object() : Object().Find(track.path);
        const std::string where = "clip '" + clip.name + "' track " + std::to_string(i) + ": ";
        if (!target) {
            WarnOnce(where + "no object '" + track.path + "' below it");
            continue;
        }
        b.target.Reset(target);
        // Transform and active tracks need no more than the target.
        if (track.property != TrackProperty::Field) continue;
        Component* component = target->GetComponent(track.component);
        const FieldInfo* field = component ? component->Type().FindField(track.field) : nullptr;
        if (!component) {
            WarnOnce(where + "'" + ObjectPath(target) + "' has no " + track.component);
        } else if (!field) {
            WarnOnce(where + track.component + " has no field '" + track.field + "'");
        } else if (track.index < 0 && field->typeName != std::string("float") &&
                   field->typeName != std::string("int")) {
            WarnOnce(where + track.component + "." + track.field + " is not a number");
        } else if (track.index >= 0 && field->typeName != std::string("list")) {
            WarnOnce(where + track.component + "." + track.field + " is not a list");
        } else {
            b.component.Reset(component);
            b.field = field;
        }
    }
}

// Stores where each value of the clip stands now. Tracks without a target or a readable number
// keep fading off and take the clip's value at once.
void Animator::CaptureFadeStart(int clip) {
    Bind();
    const AnimationClip& c = controller_->clips[clip];
    for (size_t i = 0; i < c.tracks.size(); ++i) {
        const AnimationTrack& track = c.tracks[i];
        Binding& b = bindings_[clip][i];
        GameObject* target = b.target.Get();
        b.fading = false;
        if (!target) continue;
        const Transform& tr = target->GetTransform();
        switch (track.property) {
            case TrackProperty::Position: {
                const Vec3 p = tr.LocalPosition();
                b.from[0] = p.x, b.from[1] = p.y, b.from[2] = p.z;
                break;
            }
            case TrackProperty::Rotation:
                b.fromRotation = tr.LocalRotation();
                break;
            case TrackProperty::Scale: {
                const Vec3 p = tr.LocalScale();
                b.from[0] = p.x, b.from[1] = p.y, b.from[2] = p.z;
                break;
            }
            case TrackProperty::Active:
                continue;  // switches at once
            case TrackProperty::Field: {
                Component* component = b.component.Get();
                if (!component || !b.field) continue;
                // Goes through the field's JSON form, the same way Sample writes it, so one piece
                // of code serves each registered number type.
                nlohmann::json value = b.field->write(*component);
                if (track.index >= 0) {
                    if (!value.is_array() || track.index >= static_cast<int>(value.size())) continue;
                    value = value[track.index];
                }
                if (!value.is_number()) continue;
                b.from[0] = value.get<float>();
                break;
            }
        }
        b.fading = true;
    }
}

void Animator::Sample(const AnimationClip& clip, float time) {
    Bind();
    const uint32_t serial = serial_;
    const int c = controller_->states[current_].clip;
    // A loop folds time into the clip, so 5 seconds in a clip of 2 become 1; a clip that does not
    // loop holds its end.
    const float t = clip.loop ? std::fmod(time, clip.length) : std::min(time, clip.length);
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        Binding& b = bindings_[c][i];
        GameObject* target = b.target.Get();
        if (!target) continue;
        float v[3] = {track.curves[0].Evaluate(t), 0.0f, 0.0f};
        for (int k = 1; k < track.channels; ++k) v[k] = track.curves[k].Evaluate(t);
        // Within a cross-fade the clip's value is blended with where the value stood at the state's start.
        const bool blending = b.fading && fadeElapsed_ < fadeDuration_;
        float w = blending ? fadeElapsed_ / fadeDuration_ : 1.0f;
        // Eases the blend in and out: a quarter of the way gives 0.0625 × 2.5 = 0.15625, so a
        // value going from 0 to 10 stands at about 1.56. A weight of 1 stays 1.
        w = w * w * (3.0f - 2.0f * w);
        // Also clears the mark left by a fade that was cut short, when the state is entered again
        // without one.
        if (b.fading && !blending) {
            b.fading = false;
            b.written = false;  // the clip's own value from now on
        }
        // Rotations are left as the clip's angles here, since from is not filled for them; they
        // are blended as quaternions below.
        if (blending && track.property != TrackProperty::Rotation) {
            for (int k = 0; k < track.channels; ++k) v[k] = b.from[k] + (v[k] - b.from[k]) * w;
        }
        // Unchanged values are not written again, so untouched objects keep their Transform version.
        if (!blending && b.written && std::equal(v, v + track.channels, b.last)) continue;
        std::copy(v, v + 3, b.last);
        // A blended value does not count as written, so the first frame after the fade writes the
        // clip's value in any case.
        b.written = !blending;
        Transform& tr = target->GetTransform();
        switch (track.property) {
            case TrackProperty::Position:
                tr.SetLocalPosition(Vec3(v[0], v[1], v[2]));
                break;
            case TrackProperty::Rotation:
                if (blending) {
                    tr.SetLocalRotation(glm::slerp(b.fromRotation, QuatFromEuler(Vec3(v[0], v[1], v[2])), w));
                } else {
                    tr.SetLocalEulerAngles(Vec3(v[0], v[1], v[2]));
                }
                break;
            case TrackProperty::Scale:
                tr.SetLocalScale(Vec3(v[0], v[1], v[2]));
                break;
            case TrackProperty::Active:
                target->SetActive(v[0] > 0.5f);
                if (serial != serial_ || !IsActiveAndEnabled()) return;  // it switched this animator off
                break;
            case TrackProperty::Field: {
                Component* component = b.component.Get();
                if (!component || !b.field) break;
                ValueReader reader;
                if (track.index < 0) {
                    b.field->read(*component, nlohmann::json(v[0]), reader);
                } else {
                    // The field is read and written as a whole, so one element is changed by
                    // taking the list out, replacing the number and giving the list back. The
                    // length is checked each time because it can change while the clip plays.
                    nlohmann::json list = b.field->write(*component);
                    if (!list.is_array() || track.index >= static_cast<int>(list.size())) {
                        WarnOnce("clip '" + clip.name + "' track " + std::to_string(i) + ": " +
                                 track.component + "." + track.field + " has no element " +
                                 std::to_string(track.index));
                        break;
                    }
                    list[track.index] = v[0];
                    b.field->read(*component, list, reader);
                }
                if (!reader.error.empty())
                    WarnOnce("clip '" + clip.name + "' track " + std::to_string(i) + ": " + reader.error);
                break;
            }
        }
    }
}

}  // namespace tiptoe
