#include "app/AuthoringCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/render/Camera.h"
#include "game/player/FirstPersonController.h"

namespace tiptoe {

namespace {

using Args = std::vector<std::string>;

// A person's hand on the mouse: the inputs hold for a tenth of a second before they are decided again.
constexpr double kBlockSeconds = 0.1;
// How near the floor point walk-to comes, in metres.
constexpr float kArrival = 0.3f;
// The quickest turn, in degrees per second: a brisk look round, not a spin.
constexpr float kTurnRate = 180.0f;
// The view faces the point when both its angles are this close, in degrees.
constexpr float kAimTolerance = 0.3f;
// Facing further off than this, walk-to turns on the spot before it walks.
constexpr float kWalkCone = 45.0f;
constexpr float kWalkDeadBand = 0.5f;
constexpr double kDefaultWalkSeconds = 30.0;
constexpr double kDefaultLookSeconds = 10.0;
constexpr double kMaxSeconds = 3600.0;

constexpr float kDegrees = 57.29578f;

/// A number as a script writes it: `decimals` places at most, no trailing zeros, never "-0".
std::string Number(double value, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string Quoted(const std::string& name) { return name.find(' ') == std::string::npos ? name : "\"" + name + "\""; }

bool ReadFloat(ScriptRunner& s, const std::string& word, float& out) {
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || !std::isfinite(v)) {
        s.Fail("expected a number, got '" + word + "'");
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

/// Takes a trailing "within S" off the words; false after failing the script.
bool ReadWithin(ScriptRunner& s, Args& words, double& seconds) {
    if (words.size() < 2 || words[words.size() - 2] != "within") return true;
    float v = 0.0f;
    if (!ReadFloat(s, words.back(), v)) return false;
    if (v < 0.0f || v > kMaxSeconds) {
        s.Fail("within: expected 0 to 3600 seconds, got " + words.back());
        return false;
    }
    seconds = v;
    words.resize(words.size() - 2);
    return true;
}

/// The husband as the script steers him; fails the script when he is not playing now.
FirstPersonController* Husband(ScriptRunner& s, const std::string& command) {
    auto* c = s.GetWorld().FindObjectOfType<FirstPersonController>(true);
    if (!c) {
        s.Fail(command + ": there is no husband (FirstPersonController) in the scene");
        return nullptr;
    }
    if (!c->Object().ActiveInHierarchy()) {
        s.Fail(command + ": the husband is not playing yet ('" + c->Object().Name() +
               "' is inactive; wait-until active " + c->Object().Name() + " true)");
        return nullptr;
    }
    return c;
}

/// The angle, in degrees, to turn right (positive) or left to face the horizontal direction (dx, dz)
/// from the body's facing.
float HeadingError(const Transform& body, float dx, float dz) {
    Vec3 f = body.Forward(), r = body.Right();
    return std::atan2(dx * r.x + dz * r.z, dx * f.x + dz * f.z) * kDegrees;
}

/// The virtual axes an authoring command holds: each set only when its value changes, all let go at
/// the end, so a recording holds one line per change. The first value of each is always applied: the
/// script may have held that axis before.
class Hands {
public:
    explicit Hands(ScriptRunner& s) : s_(s) {}
    void Set(const std::string& axis, const std::string& value) {
        auto [it, first] = held_.try_emplace(axis, value);
        std::string& held = it->second;
        if (!first && held == value) return;
        if (value == "0") {
            s_.Generate("axis-clear " + Quoted(axis));
        } else {
            s_.Generate("axis " + Quoted(axis) + " " + value);
        }
        held = value;
    }
    void LetGo() {
        for (auto& [axis, value] : held_) Set(axis, "0");
    }

private:
    ScriptRunner& s_;
    std::map<std::string, std::string> held_;
};

/// The look axis per frame that turns `degrees` over a block, no quicker than a person turns, as the
/// script text the axis is set to (so a recording applies exactly the same value).
std::string TurnAxis(float degrees, int blockFrames, float frameTime, float sensitivity) {
    float perFrame = std::clamp(degrees / static_cast<float>(blockFrames), -kTurnRate * frameTime, kTurnRate * frameTime);
    return Number(perFrame / sensitivity, 3);
}

/// What a steering command shares: its block length, time limit, hands and the husband's look speed.
struct Steering {
    Steering(ScriptRunner& s, float frameTime, double limit)
        : hands(s), frameTime(frameTime), limit(limit),
          blockFrames(std::max(1, static_cast<int>(std::lround(kBlockSeconds / frameTime)))) {}
    Hands hands;
    float frameTime;
    double limit;
    int blockFrames;
    long long frames = 0;
    double Elapsed() const { return static_cast<double>(frames) * frameTime; }
    void RunBlock(ScriptRunner& s) {
        s.Generate("frames " + std::to_string(blockFrames));
        frames += blockFrames;
    }
};

float LookSensitivity(const FirstPersonController& c) { return c.mouseSensitivity * PlatformSettings::LookSpeed(); }

void WalkTo(ScriptRunner& s, const Args& a, float frameTime) {
    Args w = a;
    double limit = kDefaultWalkSeconds;
    if (!ReadWithin(s, w, limit)) return;
    float x = 0.0f, z = 0.0f;
    if (w.size() != 2) return s.Fail("usage: walk-to X Z [within SECONDS]");
    if (!ReadFloat(s, w[0], x) || !ReadFloat(s, w[1], z)) return;
    if (!Husband(s, "walk-to")) return;
    auto steering = std::make_shared<Steering>(s, frameTime, limit);
    std::string where = "walk-to " + w[0] + " " + w[1];
    ScriptRunner* self = &s;
    s.RunTask([self, steering, x, z, where] {
        ScriptRunner& s = *self;
        FirstPersonController* c = Husband(s, where);
        if (!c) return false;
        const Transform& body = c->GetTransform();
        Vec3 p = body.Position();
        float dx = x - p.x, dz = z - p.z;
        float distance = std::hypot(dx, dz);
        if (distance <= kArrival) {
            steering->hands.LetGo();
            return false;
        }
        if (steering->Elapsed() >= steering->limit) {
            steering->hands.LetGo();
            s.Fail(where + ": not within " + Number(kArrival, 1) + " m after " + Number(steering->limit, 3) +
                   " s: he stands at (" + Number(p.x, 2) + ", " + Number(p.z, 2) + "), " + Number(distance, 2) +
                   " m away (a wall or a closed door in the way?)");
            return false;
        }
        const float sensitivity = LookSensitivity(*c);
        if (!(sensitivity > 0.0f)) {
            s.Fail(where + ": the husband's look sensitivity is 0: he cannot turn");
            return false;
        }
        float error = HeadingError(body, dx, dz);
        // Walking, a small error is left alone (0.5 degrees over 10 m is 9 cm): fewer lines recorded.
        float turn = std::abs(error) < kWalkDeadBand ? 0.0f : error;
        steering->hands.Set("Mouse X", TurnAxis(turn, steering->blockFrames, steering->frameTime, sensitivity));
        // Walk when roughly facing the point, slowing so that the block ends short of it, never past.
        float speed = c->enableSprint ? c->sprintSpeed : c->walkSpeed;
        float forward = 0.0f;
        if (std::abs(error) < kWalkCone && speed > 0.0f) {
            float blockDistance = speed * static_cast<float>(steering->blockFrames) * steering->frameTime;
            forward = std::clamp((distance - 0.1f) / blockDistance, 0.1f, 1.0f) * std::cos(error / kDegrees);
        }
        steering->hands.Set("Vertical", Number(std::round(forward * 20.0f) / 20.0f, 2));
        steering->RunBlock(s);
        return true;
    });
}

void LookAt(ScriptRunner& s, const Args& a, float frameTime) {
    Args w = a;
    double limit = kDefaultLookSeconds;
    if (!ReadWithin(s, w, limit)) return;
    Vec3 point{0.0f};
    std::string what;
    if (w.size() == 3) {
        if (!ReadFloat(s, w[0], point.x) || !ReadFloat(s, w[1], point.y) || !ReadFloat(s, w[2], point.z)) return;
        what = w[0] + " " + w[1] + " " + w[2];
    } else if (w.size() == 1) {
        GameObject* o = s.Object(w[0]);
        if (!o) return;
        const Collider* collider = o->GetComponent<Collider>();
        point = collider ? o->GetTransform().TransformPoint(collider->center()) : o->GetTransform().Position();
        what = w[0];
    } else {
        return s.Fail("usage: look-at X Y Z [within SECONDS] | look-at PATH [within SECONDS]");
    }
    FirstPersonController* husband = Husband(s, "look-at");
    if (!husband) return;
    if (!husband->playerCamera) return s.Fail("look-at: the husband has no camera");
    auto steering = std::make_shared<Steering>(s, frameTime, limit);
    std::string where = "look-at " + what;
    ScriptRunner* self = &s;
    s.RunTask([self, steering, point, where] {
        ScriptRunner& s = *self;
        FirstPersonController* c = Husband(s, where);
        if (!c) return false;
        if (!c->playerCamera) {
            s.Fail(where + ": the husband has no camera");
            return false;
        }
        const Transform& eye = c->playerCamera->GetTransform();
        Vec3 d = point - eye.Position();
        float yawError = HeadingError(c->GetTransform(), d.x, d.z);
        // Pitch as the player reads it: positive looks down, within the controller's limit.
        float wanted = std::atan2(-d.y, std::hypot(d.x, d.z)) * kDegrees;
        wanted = std::clamp(wanted, -c->maxLookAngle, c->maxLookAngle);
        float pitch = -std::asin(std::clamp(eye.Forward().y, -1.0f, 1.0f)) * kDegrees;
        float pitchError = wanted - pitch;
        if (std::abs(yawError) < kAimTolerance && std::abs(pitchError) < kAimTolerance) {
            steering->hands.LetGo();
            return false;
        }
        if (steering->Elapsed() >= steering->limit) {
            steering->hands.LetGo();
            s.Fail(where + ": the view did not come to face it within " + Number(steering->limit, 3) + " s (" +
                   Number(yawError, 1) + " degrees to turn, " + Number(pitchError, 1) + " to tilt)");
            return false;
        }
        const float sensitivity = LookSensitivity(*c);
        if (!(sensitivity > 0.0f) || !c->cameraCanMove) {
            s.Fail(where + ": the view cannot turn now (cameraCanMove is off or the look sensitivity is 0)");
            return false;
        }
        // Mouse Y up looks up (pitch goes down) unless the view is inverted.
        const bool inverted = c->invertCamera != PlatformSettings::InvertY();
        steering->hands.Set("Mouse X", TurnAxis(yawError, steering->blockFrames, steering->frameTime, sensitivity));
        steering->hands.Set("Mouse Y", TurnAxis(inverted ? pitchError : -pitchError, steering->blockFrames,
                                                steering->frameTime, sensitivity));
        steering->RunBlock(s);
        return true;
    });
}

}  // namespace

void AddAuthoringCommands(ScriptRunner& script, float frameTime) {
    script.AddCommand(
        "walk-to", [frameTime](ScriptRunner& s, const Args& a) { WalkTo(s, a, frameTime); },
        ScriptRunner::Recorded::Generated);
    script.AddCommand(
        "look-at", [frameTime](ScriptRunner& s, const Args& a) { LookAt(s, a, frameTime); },
        ScriptRunner::Recorded::Generated);
}

}  // namespace tiptoe
