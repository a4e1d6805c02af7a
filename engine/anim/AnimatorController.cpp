/*
 * Turns the JSON of an animator controller into an AnimatorController whose transitions,
 * conditions and states point at each other, at parameters and at clips by vector index instead of
 * by name. ReadController walks the document once, handing clips to ReadClip and their tracks to
 * ReadTrack; the first problem throws a Failure, which Parse turns into nullptr and a text of the
 * form "/place: message". Load puts file reading and a mutex-guarded cache for the whole process
 * in front of Parse, while the field codec passes inline controllers straight to Parse and relies
 * on that text form to split place from message.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/ConfinedPath.h"

namespace tiptoe {

namespace {

using json = nlohmann::json;

// Parsing stops at the first problem; the message names its place as a JSON pointer.
struct Failure {
    // Empty for the document root, which Parse prints as "/".
    std::string place;
    std::string message;
};

// Being [[noreturn]], it can end a function such as ModeOf that must return a value, and code
// after a failed check may rely on the check having held.
[[noreturn]] void Fail(const std::string& place, const std::string& message) {
    throw Failure{place, message};
}

// Run this before reading an object's members: it also proves that j is an object. A "comment" key
// is accepted in addition to the allowed ones. A misspelt "spede" in a state fails with "unknown
// key 'spede' (name, clip, speed, behaviours)".
void OnlyKeys(const json& j, const std::string& place, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) Fail(place, "expected an object");
    for (auto& [key, value] : j.items()) {
        bool known = key == "comment";
        for (const char* a : allowed) known = known || key == a;
        if (!known) {
            std::string all;
            for (const char* a : allowed) all += std::string(all.empty() ? "" : ", ") + a;
            Fail(place + "/" + key, "unknown key '" + key + "' (" + all + ")");
        }
    }
}

// Integers count as numbers, so 1 and 1.0 both give 1.0f; true and false do not and fail here.
float Number(const json& j, const std::string& place) {
    if (!j.is_number()) Fail(place, "expected a number");
    return j.get<float>();
}

// The result refers into j and is not a copy, so it may be used only while the document lives and
// stays unchanged.
const std::string& Text(const json& j, const std::string& place) {
    if (!j.is_string()) Fail(place, "expected a text");
    return j.get_ref<const std::string&>();
}

// The fallback applies only when the key is absent; an unknown word fails rather than falling
// back.
CurveMode ModeOf(const json& track, const std::string& place, CurveMode fallback) {
    if (!track.contains("interpolation")) return fallback;
    const std::string& m = Text(track["interpolation"], place + "/interpolation");
    if (m == "linear") return CurveMode::Linear;
    if (m == "smooth") return CurveMode::Smooth;
    if (m == "constant") return CurveMode::Constant;
    Fail(place + "/interpolation", "interpolation is \"linear\", \"smooth\" or \"constant\"");
}

// Returns a track whose first curve has at least one key, with strictly rising times. ReadClip
// depends on both when it takes the last key's time as the end of the track.
AnimationTrack ReadTrack(const json& j, const std::string& place) {
    OnlyKeys(j, place, {"path", "property", "keys", "interpolation"});
    AnimationTrack track;
    if (j.contains("path")) track.path = Text(j["path"], place + "/path");
    // The const operator[] of nlohmann::json must not be used with a missing key, so contains()
    // comes first here and throughout the readers.
    if (!j.contains("property")) Fail(place, "a track needs a \"property\"");
    const std::string& property = Text(j["property"], place + "/property");
    if (property == "position") {
        track.property = TrackProperty::Position;
    } else if (property == "rotation") {
        track.property = TrackProperty::Rotation;
    } else if (property == "scale") {
        track.property = TrackProperty::Scale;
    } else if (property == "active") {
        track.property = TrackProperty::Active;
    } else if (property.starts_with("field:")) {
        // field:<Component>.<field> or field:<Component>.<field>[<index>]
        track.property = TrackProperty::Field;
        // Skips the six characters of "field:". With "field:Light.colors[2]", rest is
        // "Light.colors[2]" and the dot at 5 splits it into component "Light" and field
        // "colors[2]".
        std::string rest = property.substr(6);
        size_t dot = rest.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
            Fail(place + "/property", "a field property is \"field:<Component>.<field>\"");
        }
        track.component = rest.substr(0, dot);
        track.field = rest.substr(dot + 1);
        // For "colors[2]", open is 6 and close is 8, so digits is "2", index becomes 2 and the
        // field is cut back to "colors". Without a bracket, index stays -1.
        if (size_t open = track.field.find('['); open != std::string::npos) {
            size_t close = track.field.find(']', open);
            std::string digits =
                close == std::string::npos ? "" : track.field.substr(open + 1, close - open - 1);
            // A missing "]" leaves digits empty, so the first test rejects it before close is used
            // in arithmetic. The last test refuses text after the bracket, as in "colors[2]x".
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit) ||
                close + 1 != track.field.size()) {
                Fail(place + "/property", "an element index is written [0], [1]...");
            }
            track.index = std::stoi(digits);
            track.field = track.field.substr(0, open);
        }
    } else {
        Fail(place + "/property", "unknown property '" + property +
                                      "' (position, rotation, scale, active, field:<Component>.<field>)");
    }
    const bool vector = track.property == TrackProperty::Position ||
                        track.property == TrackProperty::Rotation || track.property == TrackProperty::Scale;
    // Decides the key format below as well: three channels take [x, y, z], one channel takes a
    // single value.
    track.channels = vector ? 3 : 1;
    // Active tracks default to constant because an on/off value has no meaningful halfway point;
    // the others default to linear. An explicit "interpolation" overrides either default.
    const CurveMode mode =
        ModeOf(j, place, track.property == TrackProperty::Active ? CurveMode::Constant : CurveMode::Linear);
    // Sets the mode on all three curves, including the two that a single-channel track leaves
    // without keys.
    for (auto& c : track.curves) c.mode = mode;
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
        Fail(place + "/keys", "a track needs a list of keys");
    }
    const json& keys = j["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string at = place + "/keys/" + std::to_string(i);
        const json& k = keys[i];
        // The size is checked before k[0] is touched, as indexing past the end of a const JSON
        // array is undefined.
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
            Fail(at, vector ? "a key is [time, [x, y, z]]" : "a key is [time, value]");
        }
        const float time = k[0].get<float>();
        if (vector) {
            if (!k[1].is_array() || k[1].size() != 3) Fail(at + "/1", "expected [x, y, z]");
            for (int c = 0; c < 3; ++c)
                track.curves[c].keys.push_back({time, Number(k[1][c], at + "/1/" + std::to_string(c))});
        } else if (k[1].is_boolean()) {
            // In a single-channel track true and false are stored as 1 and 0, so a key may be
            // written [0.5, true] or [0.5, 1].
            track.curves[0].keys.push_back({time, k[1].get<bool>() ? 1.0f : 0.0f});
        } else {
            track.curves[0].keys.push_back({time, Number(k[1], at + "/1")});
        }
        // Curve 0 receives a key in both formats, so it can stand for all channels. Equal times
        // fail too, including two that differ in the file but round to the same float.
        if (i > 0 && !(time > track.curves[0].keys[i - 1].time)) Fail(at + "/0", "key times must increase");
    }
    return track;
}

// The name comes from the caller: the key in "clips" for a shared clip, or the state's name for
// one written inside a state.
AnimationClip ReadClip(const json& j, const std::string& name, const std::string& place) {
    OnlyKeys(j, place, {"length", "loop", "tracks", "events"});
    AnimationClip clip;
    clip.name = name;
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) Fail(place + "/loop", "expected true or false");
        clip.loop = j["loop"].get<bool>();
    }
    float last = 0.0f;
    if (j.contains("tracks")) {
        if (!j["tracks"].is_array()) Fail(place + "/tracks", "expected a list of tracks");
        for (size_t i = 0; i < j["tracks"].size(); ++i) {
            clip.tracks.push_back(ReadTrack(j["tracks"][i], place + "/tracks/" + std::to_string(i)));
            // keys.back() is the latest key, since ReadTrack refuses empty lists and times that do
            // not increase.
            last = std::max(last, clip.tracks.back().curves[0].keys.back().time);
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) Fail(place + "/events", "expected a list of events");
        for (size_t i = 0; i < j["events"].size(); ++i) {
            const std::string at = place + "/events/" + std::to_string(i);
            const json& e = j["events"][i];
            OnlyKeys(e, at, {"time", "function", "arg"});
            AnimationEvent event;
            if (!e.contains("time") || !e.contains("function"))
                Fail(at, "an event needs \"time\" and \"function\"");
            event.time = Number(e["time"], at + "/time");
            if (event.time < 0.0f) Fail(at + "/time", "an event time is 0 or more");
            event.function = Text(e["function"], at + "/function");
            if (e.contains("arg")) {
                const json& a = e["arg"];
                if (a.is_boolean()) {
                    // Integers are tested before numbers in general, because is_number() is true
                    // for them as well and would turn an argument of 3 into the float 3.0.
                    event.arg = Arg(a.get<bool>());
                } else if (a.is_number_integer()) {
                    event.arg = Arg(a.get<int>());
                } else if (a.is_number()) {
                    event.arg = Arg(a.get<float>());
                } else if (a.is_string()) {
                    event.arg = Arg(a.get<std::string>());
                } else {
                    Fail(at + "/arg", "an event argument is a bool, a number or a text");
                }
            }
            last = std::max(last, event.time);
            clip.events.push_back(std::move(event));
        }
        // Events may be listed in any order in the file. The stable sort keeps file order among
        // those with the same time.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // Without "length" the clip ends at its latest key or event: keys up to 1.5 and an event at 2
    // give a length of 2. A given length is taken as it stands.
    clip.length = j.contains("length") ? Number(j["length"], place + "/length") : last;
    // A clip whose only keys are at time 0 has no length of its own and must state one.
    if (!(clip.length > 0.0f))
        Fail(place + "/length", "a clip needs a length above 0 (or keys after time 0)");
    // Curves are clamped even in a looping clip; looping is recorded in clip.loop alone.
    for (auto& track : clip.tracks) {
        for (auto& c : track.curves) c.wrap = CurveWrap::Clamp;
    }
    return clip;
}

// Leaves test untouched when op is unknown, so the caller can report the failure with its own
// place.
bool ConditionTest(const std::string& op, AnimatorCondition::Test& test) {
    static const std::map<std::string, AnimatorCondition::Test> ops{
        {">", AnimatorCondition::Test::Greater},
        {"<", AnimatorCondition::Test::Less},
        {"==", AnimatorCondition::Test::Equals},
        {"!=", AnimatorCondition::Test::NotEquals}};
    auto it = ops.find(op);
    if (it == ops.end()) return false;
    test = it->second;
    return true;
}

// The order of the sections matters: clips are read before the states that name them, and states
// and parameters before the transitions, because each name is looked up among entries already
// stored.
std::shared_ptr<AnimatorController> ReadController(const json& j) {
    OnlyKeys(j, "", {"parameters", "states", "defaultState", "transitions", "clips"});
    auto c = std::make_shared<AnimatorController>();
    if (j.contains("parameters")) {
        const json& p = j["parameters"];
        if (!p.is_object())
            Fail("/parameters", "parameters are {\"name\": \"trigger\" | \"bool\" | \"int\" | \"float\"}");
        // nlohmann::json iterates objects in key order, not file order, so {"speed": ..., "angry":
        // ...} puts "angry" at index 0 and "speed" at 1. No default can be given here, so
        // defaultValue stays 0.
        for (auto& [name, type] : p.items()) {
            AnimatorParameter param;
            param.name = name;
            const std::string& t = Text(type, "/parameters/" + name);
            if (t == "trigger") {
                param.type = ParameterType::Trigger;
            } else if (t == "bool") {
                param.type = ParameterType::Bool;
            } else if (t == "int") {
                param.type = ParameterType::Int;
            } else if (t == "float") {
                param.type = ParameterType::Float;
            } else {
                Fail("/parameters/" + name,
                     "a parameter type is \"trigger\", \"bool\", \"int\" or \"float\"");
            }
            c->parameters.push_back(param);
        }
    }
    // Holds only the clips of the "clips" section; a clip written inside a state is not added, so
    // other states cannot refer to it by name.
    std::map<std::string, int> clipIndex;
    if (j.contains("clips")) {
        if (!j["clips"].is_object()) Fail("/clips", "clips are {\"name\": {clip}, ...}");
        for (auto& [name, clip] : j["clips"].items()) {
            // Taken before the push, so the size is the index the new clip will get.
            clipIndex[name] = static_cast<int>(c->clips.size());
            c->clips.push_back(ReadClip(clip, name, "/clips/" + name));
        }
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        Fail("/states", "a controller needs a list of states");
    }
    for (size_t i = 0; i < j["states"].size(); ++i) {
        const std::string at = "/states/" + std::to_string(i);
        const json& s = j["states"][i];
        OnlyKeys(s, at, {"name", "clip", "speed", "behaviours"});
        AnimatorState state;
        if (!s.contains("name")) Fail(at, "a state needs a \"name\"");
        state.name = Text(s["name"], at + "/name");
        // The state is not stored yet, so this finds only earlier ones. Unique names keep later
        // lookups by name unambiguous.
        if (c->FindState(state.name) >= 0) Fail(at + "/name", "a second state named '" + state.name + "'");
        if (s.contains("clip")) {
            const json& clip = s["clip"];
            if (clip.is_string()) {
                auto it = clipIndex.find(clip.get<std::string>());
                if (it == clipIndex.end())
                    Fail(at + "/clip", "no clip named '" + clip.get<std::string>() + "' in \"clips\"");
                state.clip = it->second;
            } else {
                // An inline clip goes after those already stored: with two shared clips, the first
                // inline one gets index 2.
                state.clip = static_cast<int>(c->clips.size());
                c->clips.push_back(ReadClip(clip, state.name, at + "/clip"));
            }
        }
        if (s.contains("speed")) state.speed = Number(s["speed"], at + "/speed");
        if (s.contains("behaviours")) {
            if (!s["behaviours"].is_array()) Fail(at + "/behaviours", "expected a list of behaviours");
            for (size_t b = 0; b < s["behaviours"].size(); ++b) {
                const std::string bat = at + "/behaviours/" + std::to_string(b);
                const json& entry = s["behaviours"][b];
                StateBehaviourEntry e;
                // A plain string is shorthand for an entry with no fields. The type name is not
                // checked against the registered behaviours here.
                if (entry.is_string()) {
                    e.type = entry.get<std::string>();
                } else {
                    OnlyKeys(entry, bat, {"type", "fields"});
                    if (!entry.contains("type")) Fail(bat, "a behaviour needs a \"type\"");
                    e.type = Text(entry["type"], bat + "/type");
                    // Copies the JSON, so the fields outlive the document being parsed.
                    if (entry.contains("fields")) e.fields = std::make_shared<const json>(entry["fields"]);
                }
                state.behaviours.push_back(std::move(e));
            }
        }
        c->states.push_back(std::move(state));
    }
    // When the key is absent defaultState stays 0, the first state, which exists because an empty
    // list was refused above.
    if (j.contains("defaultState")) {
        const std::string& name = Text(j["defaultState"], "/defaultState");
        c->defaultState = c->FindState(name);
        if (c->defaultState < 0) Fail("/defaultState", "no state named '" + name + "'");
    }
    // "any" is special only where allowAny is set, which is for "from"; a "to" must name a real
    // state.
    auto stateAt = [&](const json& v, const std::string& at, bool allowAny) {
        const std::string& name = Text(v, at);
        if (allowAny && name == "any") return AnimatorTransition::kAnyState;
        int s = c->FindState(name);
        if (s < 0) Fail(at, "no state named '" + name + "'");
        return s;
    };
    auto parameterAt = [&](const json& v, const std::string& at) {
        const std::string& name = Text(v, at);
        int p = c->FindParameter(name);
        if (p < 0) Fail(at, "no parameter named '" + name + "' in \"parameters\"");
        return p;
    };
    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) Fail("/transitions", "expected a list of transitions");
        for (size_t i = 0; i < j["transitions"].size(); ++i) {
            const std::string at = "/transitions/" + std::to_string(i);
            const json& t = j["transitions"][i];
            OnlyKeys(t, at, {"from", "to", "trigger", "when", "exitTime", "canTransitionToSelf", "duration"});
            AnimatorTransition tr;
            if (!t.contains("from") || !t.contains("to")) Fail(at, "a transition needs \"from\" and \"to\"");
            tr.from = stateAt(t["from"], at + "/from", true);
            tr.to = stateAt(t["to"], at + "/to", false);
            if (t.contains("trigger")) {
                int p = parameterAt(t["trigger"], at + "/trigger");
                if (c->parameters[p].type != ParameterType::Trigger)
                    Fail(at + "/trigger", "'" + c->parameters[p].name + "' is not a trigger");
                // "trigger": "jump" gives the same condition as "when": ["jump"]. If both keys are
                // present, their conditions go into one list, this one first.
                tr.conditions.push_back({p, AnimatorCondition::Test::IsSet, 0.0f});
            }
            if (t.contains("when")) {
                if (!t["when"].is_array())
                    Fail(at + "/when", "conditions are a list: [[\"speed\", \">\", 0.5], [\"angry\", true]]");
                for (size_t k = 0; k < t["when"].size(); ++k) {
                    const std::string cat = at + "/when/" + std::to_string(k);
                    const json& w = t["when"][k];
                    AnimatorCondition cond;
                    // A bare name keeps the default test, IsSet, and works for bools as well as
                    // triggers.
                    if (w.is_string()) {
                        cond.parameter = parameterAt(w, cat);
                    } else if (w.is_array() && w.size() == 2 && w[1].is_boolean()) {
                        cond.parameter = parameterAt(w[0], cat + "/0");
                        cond.test = w[1].get<bool>() ? AnimatorCondition::Test::IsSet
                                                     : AnimatorCondition::Test::IsNotSet;
                    } else if (w.is_array() && w.size() == 3) {
                        cond.parameter = parameterAt(w[0], cat + "/0");
                        if (!ConditionTest(Text(w[1], cat + "/1"), cond.test))
                            Fail(cat + "/1", "a test is \">\", \"<\", \"==\" or \"!=\"");
                        cond.threshold = Number(w[2], cat + "/2");
                    } else {
                        Fail(cat, "a condition is \"trigger\", [\"bool\", true] or [\"number\", \">\", 0.5]");
                    }
                    // Flag tests belong to bools and triggers, comparisons to ints and floats.
                    // ["speed", true] fails for a float "speed", and ["angry", ">", 0.5] fails for
                    // a bool "angry".
                    ParameterType type = c->parameters[cond.parameter].type;
                    bool flag = cond.test == AnimatorCondition::Test::IsSet ||
                                cond.test == AnimatorCondition::Test::IsNotSet;
                    bool isFlag = type == ParameterType::Bool || type == ParameterType::Trigger;
                    if (flag != isFlag) {
                        Fail(cat, flag
                                      ? "'" + c->parameters[cond.parameter].name + "' is a number: compare it"
                                      : "'" + c->parameters[cond.parameter].name +
                                            "' is a bool or trigger: test it");
                    }
                    tr.conditions.push_back(cond);
                }
            }
            if (t.contains("exitTime")) tr.exitTime = Number(t["exitTime"], at + "/exitTime");
            if (t.contains("duration")) {
                tr.duration = Number(t["duration"], at + "/duration");
                if (tr.duration < 0.0f) Fail(at + "/duration", "a cross-fade cannot last less than 0 seconds");
            }
            if (t.contains("canTransitionToSelf")) {
                if (!t["canTransitionToSelf"].is_boolean())
                    Fail(at + "/canTransitionToSelf", "expected true or false");
                tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
            }
            // A negative exitTime means none, so writing -1 with no conditions fails just like
            // leaving both out. An empty "when" list adds nothing either.
            if (tr.conditions.empty() && tr.exitTime < 0.0f)
                Fail(at, "a transition needs a trigger, conditions or an exitTime");
            c->transitions.push_back(std::move(tr));
        }
    }
    return c;
}

}  // namespace

// Returns the first match or -1. The scan is linear, and the reader also calls it on a controller
// that is still being filled.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Sets error only on failure. A root problem reads "/: expected an object", so a place always
// starts with a slash, which the field codec cuts off.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const nlohmann::json& j,
                                                                    std::string& error) {
    try {
        return ReadController(j);
    } catch (const Failure& f) {
        error = (f.place.empty() ? "/" : f.place) + ": " + f.message;
        return nullptr;
    }
}

// Only successes are cached, so a file that failed is read again on the next call. A cached
// controller is kept until the program ends, and later edits to its file are not picked up.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::filesystem::path& file,
                                                                   std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    // Resolving the path first lets different spellings of one file, such as "a/../b.json" and
    // "b.json", share an entry.
    const std::string key = std::filesystem::weakly_canonical(file).string();
    {
        // The lock is released before the file is read, so a slow load does not hold up other
        // threads.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    std::string kind = NonRegularKind(file);
    std::ifstream in;
    // A non-empty kind skips the open altogether and is named in the error instead.
    if (kind.empty()) in.open(file, std::ios::binary);
    if (!kind.empty() || !in) {
        error = file.string() + ": cannot read the animator controller" + (kind.empty() ? "" : " (it is " + kind + ")");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns off exceptions, so bad syntax comes back as a discarded value.
    json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        error = file.string() + ": not valid JSON";
        return nullptr;
    }
    auto controller = Parse(j, error);
    if (!controller) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    // Two threads may both have missed and parsed the same file. emplace keeps the entry already
    // there, so both return the same controller.
    std::lock_guard lock(mutex);
    return cache.emplace(key, controller).first->second;
}

// A value that is neither text nor object leaves v as it was; a malformed inline controller leaves
// it with no path and no controller.
void FieldCodec<AnimatorControllerRef>::Read(AnimatorControllerRef& v, const nlohmann::json& j,
                                             FieldReader& r) {
    if (j.is_string()) {
        // A content file, read when the animator is created (the loader knows no content folder).
        v.path = j.get<std::string>();
        // Drops a controller from an earlier read, which would not belong to the new path.
        v.controller.reset();
        return;
    }
    if (!j.is_object()) {
        r.Error("an animator controller is a content file path or an object with \"states\"");
        return;
    }
    std::string error;
    v.path.clear();
    v.controller = AnimatorController::Parse(j, error);
    if (!v.controller) {
        // Name the place inside the field, after the field's own place.
        const size_t colon = error.find(':');
        // For "/states/2/clip: no clip named 'run'", the colon is at 14, so inside is
        // "states/2/clip" and the message starts at 16. A root error gives an empty inside, and
        // nothing is pushed.
        const std::string inside = error.substr(1, colon - 1);
        if (!inside.empty()) r.Push(inside);
        r.Error(error.substr(colon + 2));
        if (!inside.empty()) r.Pop();
    }
}

// A path takes precedence, even when its controller is already loaded.
nlohmann::json FieldCodec<AnimatorControllerRef>::Write(const AnimatorControllerRef& v) {
    return v.path.empty() ? nlohmann::json(v.controller ? "(inline)" : nullptr) : nlohmann::json(v.path);
}

}  // namespace tiptoe
