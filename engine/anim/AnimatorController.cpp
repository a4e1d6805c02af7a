/*
 * Turns the JSON of an animator controller into an AnimatorController whose states, clips and
 * parameters refer to each other by index. Parse runs a Reader over parameters, clips, states and
 * transitions in that order, since each part looks up names in the parts before it. The first
 * problem ends the reading and becomes one text of the form "place: message". Load adds the file
 * reading and a cache shared by path, and the field codec at the end chooses between a path kept
 * for later and an inline object parsed at once.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <charconv>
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

// Reading stops at the first problem, which names its place as a JSON pointer. Nothing throws (the web
// build cannot catch): each reader returns false once the problem is kept.
struct Problem {
    // Empty for the document itself, otherwise a pointer such as /states/0/name.
    std::string place;
    std::string message;
};

// Leaves test alone when the sign is unknown. IsSet and IsNotSet have no sign here because they
// come from the true or false form of a condition.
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

// Reads one controller. On failure the output objects may be half filled, so the caller has to
// throw them away, as Parse does.
class Reader {
public:
    Problem problem;

    // Gives back false so that a reader can record the problem and leave in one statement. Callers
    // must return straight after, or a later problem would replace the first.
    bool Fail(const std::string& place, const std::string& message) {
        problem = {place, message};
        return false;
    }

    // Also proves that the value is an object, so callers may look up keys right after it. Unknown
    // keys are an error, or a misspelt optional key would pass unnoticed: "lenght" in a clip is
    // reported together with the list of allowed keys. A "comment" key is accepted in each object
    // checked here.
    bool OnlyKeys(const json& j, const std::string& place, std::initializer_list<const char*> allowed) {
        if (!j.is_object()) return Fail(place, "expected an object");
        for (auto& [key, value] : j.items()) {
            bool known = key == "comment";
            for (const char* a : allowed) known = known || key == a;
            if (!known) {
                std::string all;
                for (const char* a : allowed) all += std::string(all.empty() ? "" : ", ") + a;
                return Fail(place + "/" + key, "unknown key '" + key + "' (" + all + ")");
            }
        }
        return true;
    }

    bool Number(const json& j, const std::string& place, float& out) {
        // Whole numbers are accepted and converted; true and false are not numbers in this
        // library. On failure out keeps its value, so defaults survive.
        if (!j.is_number()) return Fail(place, "expected a number");
        out = j.get<float>();
        return true;
    }

    // Points into the JSON instead of copying, so the result is valid only as long as j. The type
    // is checked first because get_ref throws on a mismatch.
    const std::string* Text(const json& j, const std::string& place) {
        if (!j.is_string()) {
            Fail(place, "expected a text");
            return nullptr;
        }
        return &j.get_ref<const std::string&>();
    }

    bool ModeOf(const json& track, const std::string& place, CurveMode& mode) {
        // Without the key the mode keeps what the caller put in, which is how a track gets its own
        // default.
        if (!track.contains("interpolation")) return true;
        const std::string* m = Text(track["interpolation"], place + "/interpolation");
        if (!m) return false;
        if (*m == "linear") {
            mode = CurveMode::Linear;
        } else if (*m == "smooth") {
            mode = CurveMode::Smooth;
        } else if (*m == "constant") {
            mode = CurveMode::Constant;
        } else {
            return Fail(place + "/interpolation", "interpolation is \"linear\", \"smooth\" or \"constant\"");
        }
        return true;
    }

    // The property is read before the keys because it decides how many curves there are, which
    // form a key takes and what the default interpolation is.
    bool ReadTrack(const json& j, const std::string& place, AnimationTrack& track) {
        if (!OnlyKeys(j, place, {"path", "property", "keys", "interpolation"})) return false;
        if (j.contains("path")) {
            const std::string* path = Text(j["path"], place + "/path");
            if (!path) return false;
            track.path = *path;
        }
        if (!j.contains("property")) return Fail(place, "a track needs a \"property\"");
        const std::string* propertyText = Text(j["property"], place + "/property");
        if (!propertyText) return false;
        const std::string& property = *propertyText;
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
            // For "field:BlendShapes.weights[2]" the rest is "BlendShapes.weights[2]". The first
            // dot splits it into the component "BlendShapes" and the field "weights[2]", and the
            // block below takes the index off.
            std::string rest = property.substr(6);
            size_t dot = rest.find('.');
            // A name is needed on both sides of the dot.
            if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
                return Fail(place + "/property", "a field property is \"field:<Component>.<field>\"");
            }
            track.component = rest.substr(0, dot);
            track.field = rest.substr(dot + 1);
            // In "weights[2]" the brackets stand at 7 and 9, so the digits are "2", the index is 2
            // and the field becomes "weights".
            if (size_t open = track.field.find('['); open != std::string::npos) {
                size_t close = track.field.find(']', open);
                std::string digits =
                    close == std::string::npos ? "" : track.field.substr(open + 1, close - open - 1);
                int index = 0;
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                // The digit test refuses a minus sign, which from_chars would accept; ec catches a
                // number too large for an int; the last test refuses text after the bracket. A
                // missing bracket leaves digits empty and fails at the first test.
                if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit) ||
                    ec != std::errc() || end != digits.data() + digits.size() || close + 1 != track.field.size()) {
                    return Fail(place + "/property", "an element index is written [0], [1]...");
                }
                track.index = index;
                track.field = track.field.substr(0, open);
            }
        } else {
            return Fail(place + "/property", "unknown property '" + property +
                                                 "' (position, rotation, scale, active, field:<Component>.<field>)");
        }
        const bool vector = track.property == TrackProperty::Position ||
                            track.property == TrackProperty::Rotation || track.property == TrackProperty::Scale;
        // Vectors use one curve each for x, y and z; the other properties use only the first
        // curve.
        track.channels = vector ? 3 : 1;
        // An active flag steps by default, since values between off and on mean nothing for it.
        CurveMode mode = track.property == TrackProperty::Active ? CurveMode::Constant : CurveMode::Linear;
        if (!ModeOf(j, place, mode)) return false;
        for (auto& c : track.curves) c.mode = mode;
        // An empty list is refused too, as ReadClip takes the last key of each track to work out
        // the clip's length.
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
            return Fail(place + "/keys", "a track needs a list of keys");
        }
        const json& keys = j["keys"];
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string at = place + "/keys/" + std::to_string(i);
            const json& k = keys[i];
            if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
                return Fail(at, vector ? "a key is [time, [x, y, z]]" : "a key is [time, value]");
            }
            const float time = k[0].get<float>();
            if (vector) {
                // The three numbers become one key in each curve at the same time, so the curves
                // of a track have equal key times.
                if (!k[1].is_array() || k[1].size() != 3) return Fail(at + "/1", "expected [x, y, z]");
                for (int c = 0; c < 3; ++c) {
                    float value = 0.0f;
                    if (!Number(k[1][c], at + "/1/" + std::to_string(c), value)) return false;
                    track.curves[c].keys.push_back({time, value});
                }
            } else if (k[1].is_boolean()) {
                // True and false are stored as 1 and 0, and Animator::Sample switches an object on
                // above 0.5. Field tracks may use them as well.
                track.curves[0].keys.push_back({time, k[1].get<bool>() ? 1.0f : 0.0f});
            } else {
                float value = 0.0f;
                if (!Number(k[1], at + "/1", value)) return false;
                track.curves[0].keys.push_back({time, value});
            }
            // Each key adds exactly one entry to the first curve, so entry i - 1 is the key before
            // this one. Equal times are refused as well as falling ones.
            if (i > 0 && !(time > track.curves[0].keys[i - 1].time)) return Fail(at + "/0", "key times must increase");
        }
        return true;
    }

    // Used both for the named clips and for a clip written inside a state, with place telling the
    // two apart in messages.
    bool ReadClip(const json& j, const std::string& name, const std::string& place, AnimationClip& clip) {
        if (!OnlyKeys(j, place, {"length", "loop", "tracks", "events"})) return false;
        clip.name = name;
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean()) return Fail(place + "/loop", "expected true or false");
            clip.loop = j["loop"].get<bool>();
        }
        // The latest key or event time seen so far, which becomes the length when none is given.
        float last = 0.0f;
        if (j.contains("tracks")) {
            if (!j["tracks"].is_array()) return Fail(place + "/tracks", "expected a list of tracks");
            for (size_t i = 0; i < j["tracks"].size(); ++i) {
                AnimationTrack track;
                if (!ReadTrack(j["tracks"][i], place + "/tracks/" + std::to_string(i), track)) return false;
                clip.tracks.push_back(std::move(track));
                // Key times increase and the curves of a track share them, so the last key of the
                // first curve is the latest of the track. Tracks ending at 1 and 1.5 with an event
                // at 1.2 give 1.5.
                last = std::max(last, clip.tracks.back().curves[0].keys.back().time);
            }
        }
        if (j.contains("events")) {
            if (!j["events"].is_array()) return Fail(place + "/events", "expected a list of events");
            for (size_t i = 0; i < j["events"].size(); ++i) {
                const std::string at = place + "/events/" + std::to_string(i);
                const json& e = j["events"][i];
                if (!OnlyKeys(e, at, {"time", "function", "arg"})) return false;
                AnimationEvent event;
                if (!e.contains("time") || !e.contains("function"))
                    return Fail(at, "an event needs \"time\" and \"function\"");
                if (!Number(e["time"], at + "/time", event.time)) return false;
                if (event.time < 0.0f) return Fail(at + "/time", "an event time is 0 or more");
                const std::string* function = Text(e["function"], at + "/function");
                if (!function) return false;
                event.function = *function;
                if (e.contains("arg")) {
                    const json& a = e["arg"];
                    // The order matters because is_number is also true for whole numbers: 2 is
                    // passed as an int and 2.0 as a float.
                    if (a.is_boolean()) {
                        event.arg = Arg(a.get<bool>());
                    } else if (a.is_number_integer()) {
                        event.arg = Arg(a.get<int>());
                    } else if (a.is_number()) {
                        event.arg = Arg(a.get<float>());
                    } else if (a.is_string()) {
                        event.arg = Arg(a.get<std::string>());
                    } else {
                        return Fail(at + "/arg", "an event argument is a bool, a number or a text");
                    }
                }
                last = std::max(last, event.time);
                clip.events.push_back(std::move(event));
            }
            // Events may stand in any order in the file, but Animator::FireEvents goes through
            // them as listed. The stable sort keeps events of the same time in file order.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        clip.length = last;
        // A given length wins even when it is shorter than the tracks: with a length of 1 and keys
        // up to 2, the pose does not get past time 1.
        if (j.contains("length") && !Number(j["length"], place + "/length", clip.length)) return false;
        // The animator divides by the length, so 0 must not get through. A clip with no tracks and
        // no events needs the length written out.
        if (!(clip.length > 0.0f))
            return Fail(place + "/length", "a clip needs a length above 0 (or keys after time 0)");
        for (auto& track : clip.tracks) {
            // Animator::Sample already folds time into a loop, so the curves themselves must not
            // repeat: a track whose last key is at 1 in a loop of 2 seconds holds that value for
            // the second half.
            for (auto& c : track.curves) c.wrap = CurveWrap::Clamp;
        }
        return true;
    }

    bool StateAt(const AnimatorController& c, const json& v, const std::string& at, bool allowAny, int& state) {
        const std::string* name = Text(v, at);
        if (!name) return false;
        // Only the "from" of a transition allows this, and there the word wins over a state that
        // is itself named "any". In "to" it is looked up like other names.
        if (allowAny && *name == "any") {
            state = AnimatorTransition::kAnyState;
            return true;
        }
        state = c.FindState(*name);
        if (state < 0) return Fail(at, "no state named '" + *name + "'");
        return true;
    }

    // The index found here is also the position of the value in the animator's own list.
    bool ParameterAt(const AnimatorController& c, const json& v, const std::string& at, int& parameter) {
        const std::string* name = Text(v, at);
        if (!name) return false;
        parameter = c.FindParameter(*name);
        if (parameter < 0) return Fail(at, "no parameter named '" + *name + "' in \"parameters\"");
        return true;
    }

    // The state is added to the controller only at the end, so the check for a second state of the
    // same name compares it with the earlier ones alone.
    bool ReadState(AnimatorController& c, const std::map<std::string, int>& clipIndex, const json& s,
                   const std::string& at) {
        if (!OnlyKeys(s, at, {"name", "clip", "speed", "behaviours"})) return false;
        AnimatorState state;
        if (!s.contains("name")) return Fail(at, "a state needs a \"name\"");
        const std::string* name = Text(s["name"], at + "/name");
        if (!name) return false;
        state.name = *name;
        // FindState returns the first match, so a second state of that name could not be reached
        // by name.
        if (c.FindState(state.name) >= 0) return Fail(at + "/name", "a second state named '" + state.name + "'");
        if (s.contains("clip")) {
            const json& clip = s["clip"];
            if (clip.is_string()) {
                auto it = clipIndex.find(clip.get<std::string>());
                if (it == clipIndex.end())
                    return Fail(at + "/clip", "no clip named '" + clip.get<std::string>() + "' in \"clips\"");
                state.clip = it->second;
            } else {
                // A clip written inside the state takes the state's name and goes into the same
                // list as the others. It is not added to clipIndex, so other states cannot refer
                // to it.
                AnimationClip own;
                if (!ReadClip(clip, state.name, at + "/clip", own)) return false;
                state.clip = static_cast<int>(c.clips.size());
                c.clips.push_back(std::move(own));
            }
        }
        if (s.contains("speed") && !Number(s["speed"], at + "/speed", state.speed)) return false;
        if (s.contains("behaviours")) {
            if (!s["behaviours"].is_array()) return Fail(at + "/behaviours", "expected a list of behaviours");
            for (size_t b = 0; b < s["behaviours"].size(); ++b) {
                const std::string bat = at + "/behaviours/" + std::to_string(b);
                const json& entry = s["behaviours"][b];
                StateBehaviourEntry e;
                if (entry.is_string()) {
                    e.type = entry.get<std::string>();
                } else {
                    if (!OnlyKeys(entry, bat, {"type", "fields"})) return false;
                    if (!entry.contains("type")) return Fail(bat, "a behaviour needs a \"type\"");
                    const std::string* type = Text(entry["type"], bat + "/type");
                    if (!type) return false;
                    e.type = *type;
                    // A copy of the raw JSON, which outlives the document. It is not checked here:
                    // Animator::SetController makes the behaviour by its type name, hands it the
                    // fields and reports what fails.
                    if (entry.contains("fields")) e.fields = std::make_shared<const json>(entry["fields"]);
                }
                state.behaviours.push_back(std::move(e));
            }
        }
        c.states.push_back(std::move(state));
        return true;
    }

    // Takes three forms: a bare name, a name with true or false, and a name with a sign and a
    // number. A bare name leaves the test at its default.
    bool ReadCondition(const AnimatorController& c, const json& w, const std::string& cat, AnimatorCondition& cond) {
        if (w.is_string()) {
            if (!ParameterAt(c, w, cat, cond.parameter)) return false;
        } else if (w.is_array() && w.size() == 2 && w[1].is_boolean()) {
            if (!ParameterAt(c, w[0], cat + "/0", cond.parameter)) return false;
            // Works for triggers too, so a transition may ask that a trigger is not set.
            cond.test = w[1].get<bool>() ? AnimatorCondition::Test::IsSet : AnimatorCondition::Test::IsNotSet;
        } else if (w.is_array() && w.size() == 3) {
            if (!ParameterAt(c, w[0], cat + "/0", cond.parameter)) return false;
            const std::string* test = Text(w[1], cat + "/1");
            if (!test) return false;
            if (!ConditionTest(*test, cond.test)) return Fail(cat + "/1", "a test is \">\", \"<\", \"==\" or \"!=\"");
            if (!Number(w[2], cat + "/2", cond.threshold)) return false;
        } else {
            return Fail(cat, "a condition is \"trigger\", [\"bool\", true] or [\"number\", \">\", 0.5]");
        }
        ParameterType type = c.parameters[cond.parameter].type;
        bool flag = cond.test == AnimatorCondition::Test::IsSet || cond.test == AnimatorCondition::Test::IsNotSet;
        bool isFlag = type == ParameterType::Bool || type == ParameterType::Trigger;
        // The form must suit the type: ["Speed", true] on a float and ["Angry", ">", 0.5] on a
        // bool are both refused, each with its own hint.
        if (flag != isFlag) {
            return Fail(cat, flag ? "'" + c.parameters[cond.parameter].name + "' is a number: compare it"
                                  : "'" + c.parameters[cond.parameter].name + "' is a bool or trigger: test it");
        }
        return true;
    }

    // Needs all states and parameters read before it, because names become indices here. This also
    // lets a transition lead to a state written later in the list.
    bool ReadTransition(AnimatorController& c, const json& t, const std::string& at) {
        if (!OnlyKeys(t, at, {"from", "to", "trigger", "when", "exitTime", "canTransitionToSelf", "duration"}))
            return false;
        AnimatorTransition tr;
        if (!t.contains("from") || !t.contains("to")) return Fail(at, "a transition needs \"from\" and \"to\"");
        if (!StateAt(c, t["from"], at + "/from", true, tr.from) || !StateAt(c, t["to"], at + "/to", false, tr.to))
            return false;
        if (t.contains("trigger")) {
            int p = 0;
            if (!ParameterAt(c, t["trigger"], at + "/trigger", p)) return false;
            // Stricter than "when", which also takes bools and numbers.
            if (c.parameters[p].type != ParameterType::Trigger)
                return Fail(at + "/trigger", "'" + c.parameters[p].name + "' is not a trigger");
            // Goes into the same list as the conditions of "when", and all of them must hold for
            // the transition to happen.
            tr.conditions.push_back({p, AnimatorCondition::Test::IsSet, 0.0f});
        }
        if (t.contains("when")) {
            if (!t["when"].is_array())
                return Fail(at + "/when", "conditions are a list: [[\"speed\", \">\", 0.5], [\"angry\", true]]");
            for (size_t k = 0; k < t["when"].size(); ++k) {
                AnimatorCondition cond;
                if (!ReadCondition(c, t["when"][k], at + "/when/" + std::to_string(k), cond)) return false;
                tr.conditions.push_back(cond);
            }
        }
        if (t.contains("exitTime") && !Number(t["exitTime"], at + "/exitTime", tr.exitTime)) return false;
        if (t.contains("duration")) {
            if (!Number(t["duration"], at + "/duration", tr.duration)) return false;
            // A duration of 0 is allowed and means a plain switch.
            if (tr.duration < 0.0f) return Fail(at + "/duration", "a cross-fade cannot last less than 0 seconds");
        }
        if (t.contains("canTransitionToSelf")) {
            if (!t["canTransitionToSelf"].is_boolean()) return Fail(at + "/canTransitionToSelf", "expected true or false");
            tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
        }
        // Without this check a transition with nothing to wait for would be taken as soon as it is
        // looked at. A negative exitTime counts as none, just as in Animator::ConditionsHold.
        if (tr.conditions.empty() && tr.exitTime < 0.0f)
            return Fail(at, "a transition needs a trigger, conditions or an exitTime");
        c.transitions.push_back(std::move(tr));
        return true;
    }

    // The order of the sections is fixed by what they look up: states need the clips, while the
    // default state and the transitions need the states. The order of the keys in the file does
    // not matter.
    bool ReadController(const json& j, AnimatorController& c) {
        if (!OnlyKeys(j, "", {"parameters", "states", "defaultState", "transitions", "clips"})) return false;
        if (j.contains("parameters")) {
            const json& p = j["parameters"];
            if (!p.is_object())
                return Fail("/parameters", "parameters are {\"name\": \"trigger\" | \"bool\" | \"int\" | \"float\"}");
            // This JSON type keeps object keys sorted, so parameters are numbered by name and not
            // by their order in the file. A key can be there only once, so no check for doubles is
            // needed as it is for states, which come as a list.
            for (auto& [name, type] : p.items()) {
                AnimatorParameter param;
                param.name = name;
                const std::string* t = Text(type, "/parameters/" + name);
                if (!t) return false;
                if (*t == "trigger") {
                    param.type = ParameterType::Trigger;
                } else if (*t == "bool") {
                    param.type = ParameterType::Bool;
                } else if (*t == "int") {
                    param.type = ParameterType::Int;
                } else if (*t == "float") {
                    param.type = ParameterType::Float;
                } else {
                    return Fail("/parameters/" + name, "a parameter type is \"trigger\", \"bool\", \"int\" or \"float\"");
                }
                c.parameters.push_back(param);
            }
        }
        // Needed only while reading: states keep the position in c.clips, not the name.
        std::map<std::string, int> clipIndex;
        if (j.contains("clips")) {
            if (!j["clips"].is_object()) return Fail("/clips", "clips are {\"name\": {clip}, ...}");
            for (auto& [name, clip] : j["clips"].items()) {
                AnimationClip read;
                if (!ReadClip(clip, name, "/clips/" + name, read)) return false;
                clipIndex[name] = static_cast<int>(c.clips.size());
                c.clips.push_back(std::move(read));
            }
        }
        // At least one state is required, so that the animator has something to enter at its first
        // update.
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
            return Fail("/states", "a controller needs a list of states");
        }
        for (size_t i = 0; i < j["states"].size(); ++i) {
            if (!ReadState(c, clipIndex, j["states"][i], "/states/" + std::to_string(i))) return false;
        }
        if (j.contains("defaultState")) {
            const std::string* name = Text(j["defaultState"], "/defaultState");
            if (!name) return false;
            // FindState gives -1 for an unknown name, which is refused here, because the animator
            // uses defaultState as an index without checking it.
            c.defaultState = c.FindState(*name);
            if (c.defaultState < 0) return Fail("/defaultState", "no state named '" + *name + "'");
        }
        if (j.contains("transitions")) {
            if (!j["transitions"].is_array()) return Fail("/transitions", "expected a list of transitions");
            for (size_t i = 0; i < j["transitions"].size(); ++i) {
                if (!ReadTransition(c, j["transitions"][i], "/transitions/" + std::to_string(i))) return false;
            }
        }
        return true;
    }
};

}  // namespace

// Returns the first match or -1, and callers must test for -1 before using it as an index. The
// search goes through the whole list, so code that needs a state often may want to keep the
// number.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Same contract as FindState. The number stays valid for the life of the controller, which is
// handed out as const.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Sets error only on failure, and then drops the half-filled controller and returns null. A
// problem with the document itself has an empty place and is shown as "/". FieldCodec::Read takes
// this text apart again, so the colon and the space after the place are part of the contract.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const nlohmann::json& j,
                                                                    std::string& error) {
    Reader reader;
    auto c = std::make_shared<AnimatorController>();
    if (reader.ReadController(j, *c)) return c;
    error = (reader.problem.place.empty() ? "/" : reader.problem.place) + ": " + reader.problem.message;
    return nullptr;
}

// Returns the same controller to each animator that names the same file, which works because it is
// const and the playing state lives in the Animator. An entry stays for the rest of the run, so a
// file changed later is not read again. Failures are not cached, and the next call tries once
// more.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::filesystem::path& file,
                                                                   std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    std::error_code ec;  // the throwing form would stop the web page on an odd path
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    // Different spellings of one path, such as a/../b.json and b.json, should end in one cache
    // entry. When the file system cannot resolve the path, it is tidied as plain text instead.
    const std::string key = (ec ? file.lexically_normal() : canonical).string();
    {
        // The lock covers only the lookup, so a slow file does not hold up other threads.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    // A non-empty text tells what the path is instead of an ordinary file. The file is then not
    // opened, and the text goes into the error.
    std::string kind = NonRegularKind(file);
    std::ifstream in;
    if (kind.empty()) in.open(file, std::ios::binary);
    if (!kind.empty() || !in) {
        error = file.string() + ": cannot read the animator controller" + (kind.empty() ? "" : " (it is " + kind + ")");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off; broken text gives a discarded value, which is tested
    // next.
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
    std::lock_guard lock(mutex);
    // Two threads may have read the same file at once. emplace keeps the entry that came first and
    // both get that one, so the later copy is dropped.
    return cache.emplace(key, controller).first->second;
}

void FieldCodec<AnimatorControllerRef>::Read(AnimatorControllerRef& v, const nlohmann::json& j,
                                             FieldReader& r) {
    if (j.is_string()) {
        // A content file, read when the animator is created (the loader knows no content folder).
        v.path = j.get<std::string>();
        // An old controller has to go, because Animator::Awake reads the file only when none is
        // set.
        v.controller.reset();
        return;
    }
    if (!j.is_object()) {
        // The value is left as it was when the JSON is neither a text nor an object.
        r.Error("an animator controller is a content file path or an object with \"states\"");
        return;
    }
    std::string error;
    // An inline controller replaces an earlier path, which Write would otherwise still give back.
    // If parsing fails, both path and controller are empty and Animator::Awake has nothing to
    // load.
    v.path.clear();
    v.controller = AnimatorController::Parse(j, error);
    if (!v.controller) {
        // Name the place inside the field, after the field's own place.
        const size_t colon = error.find(':');
        // For "/states/0: a state needs..." the colon is at 9, so the inside is "states/0" and the
        // message starts at 11. For a text starting with "/:" the inside is empty and nothing is
        // pushed.
        const std::string inside = error.substr(1, colon - 1);
        if (!inside.empty()) r.Push(inside);
        r.Error(error.substr(colon + 2));
        // Each Push needs its Pop, or later errors would be reported below this place.
        if (!inside.empty()) r.Pop();
    }
}

nlohmann::json FieldCodec<AnimatorControllerRef>::Write(const AnimatorControllerRef& v) {
    // A path is written back as it was read. A controller given inline is written as a short
    // marker, not with its content.
    return v.path.empty() ? nlohmann::json(v.controller ? "(inline)" : nullptr) : nlohmann::json(v.path);
}

}  // namespace tiptoe
