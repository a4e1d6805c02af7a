/*
 * Evaluates keyed curves and converts them to and from JSON. Evaluate first folds a looping or
 * ping-pong time back into the key range, answers the ends directly, then asks SegmentAfter for
 * the surrounding pair of keys and blends them by mode; smooth blending takes its slopes from
 * Slope. ReadCurve builds and checks a whole curve before handing it over, and the field codec
 * wraps it for scene files. The arithmetic relies on strictly increasing key times, which Problem
 * checks; ReadCurve calls it, while curves built in code are not checked here.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tiptoe {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0}, {t1, v1}}, CurveMode::Linear);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}}, CurveMode::Smooth);
}

float AnimationCurve::Duration() const {
    return keys.size() < 2 ? 0.0f : keys.back().time - keys.front().time;
}

std::string AnimationCurve::Problem() const {
    for (size_t i = 1; i < keys.size(); ++i) {
        // The negated comparison also rejects a NaN time, which `<=` would let through. Equal
        // times fail too, since they would make a segment of zero length and a division by zero in
        // Evaluate.
        if (!(keys[i].time > keys[i - 1].time)) {
            char time[32];
            std::snprintf(time, sizeof time, "%g", keys[i].time);
            return "key " + std::to_string(i) + " at time " + time + " does not come after the one before";
        }
    }
    return {};
}

// Inlined into Evaluate, which reads two slopes for every smooth segment of every clip each frame.
[[gnu::always_inline]] inline float AnimationCurve::Slope(size_t i, bool outgoing) const {
    const Keyframe& k = keys[i];
    float given = outgoing ? k.outTangent : k.inTangent;
    if (!std::isnan(given)) return given;
    // Automatic tangents: through the neighbours, flat at the ends.
    if (i == 0 || i + 1 == keys.size()) return 0.0f;
    // For keys (0, 0), (1, 5), (3, 6) the middle slope is (6 - 0) / (3 - 0) = 2 per second; the
    // key's own value plays no part.
    return (keys[i + 1].value - keys[i - 1].value) / (keys[i + 1].time - keys[i - 1].time);
}

// The segment holding `time` (strictly inside the keys): the first key after it. The last segment read
// or the next one is taken when it holds `time`, which is the key a search would find.
size_t AnimationCurve::SegmentAfter(float time) const {
    const size_t n = keys.size();
    // The remembered index is only a hint: keys is public and may have changed since, so both the
    // bound and the times are tested again. It starts at 1, which keeps keys[i - 1] valid.
    for (size_t i = lastSegment_; i < n && i <= lastSegment_ + 1; ++i) {
        if (keys[i - 1].time <= time && time < keys[i].time) {
            lastSegment_ = i;
            return i;
        }
    }
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    // With time strictly inside the keys the search can return neither the first key nor end(), so
    // the stored index is at least 1.
    lastSegment_ = static_cast<size_t>(after - keys.begin());
    return lastSegment_;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (keys.size() == 1) return keys[0].value;
    const float start = keys.front().time;
    const float length = keys.back().time - start;
    // Only times outside the keys are folded, so the exact end still gives the last value. With
    // keys from 0 to 2, looping turns -0.5 into 1.5, because fmod keeps the sign and one length is
    // added. Ping-pong has a period of 4: time 3 lies past the length and mirrors to 4 - 3 = 1.
    if (wrap != CurveWrap::Clamp && length > 0.0f && (time < start || time > keys.back().time)) {
        float local = std::fmod(time - start, wrap == CurveWrap::PingPong ? 2.0f * length : length);
        if (local < 0.0f) local += wrap == CurveWrap::PingPong ? 2.0f * length : length;
        if (wrap == CurveWrap::PingPong && local > length) local = 2.0f * length - local;
        time = start + local;
    }
    // These two exits leave a time strictly between the first and last key, which SegmentAfter
    // requires.
    if (time <= start) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const size_t i1 = SegmentAfter(time);
    const size_t i0 = i1 - 1;
    const Keyframe& a = keys[i0];
    const Keyframe& b = keys[i1];
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    switch (mode) {
        case CurveMode::Constant:
            return a.value;
        case CurveMode::Linear:
            return a.value + (b.value - a.value) * s;
        case CurveMode::Smooth:
            break;
    }
    // Tangents are per second while s runs from 0 to 1 over the segment, so they are scaled by its
    // duration: a slope of 2 over half a second becomes 1.
    const float m0 = Slope(i0, true) * dt;
    const float m1 = Slope(i1, false) * dt;
    const float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite blend: s = 0 gives a.value and s = 1 gives b.value. With flat tangents from 0
    // to 1, s = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * m1;
}

namespace {

bool ReadKey(const nlohmann::json& j, Keyframe& key, std::string& error) {
    bool ok = j.is_array() && (j.size() == 2 || j.size() == 4);
    for (size_t i = 0; ok && i < j.size(); ++i) ok = j[i].is_number();
    if (!ok) {
        error = "a key is [time, value] or [time, value, inTangent, outTangent]";
        return false;
    }
    // Nothing is written to the key until every element has proved to be a number. The two-number
    // form leaves the tangents NaN, so Slope works them out.
    key.time = j[0].get<float>();
    key.value = j[1].get<float>();
    if (j.size() == 4) {
        key.inTangent = j[2].get<float>();
        key.outTangent = j[3].get<float>();
    }
    return true;
}

// Turns a name into the enum value equal to its position in the table; on failure `out` is
// untouched and the error lists the accepted names.
template <class E, size_t N>
bool ReadName(const nlohmann::json& j, const char* what, const std::array<const char*, N>& names, E& out,
              std::string& error) {
    if (j.is_string()) {
        for (size_t i = 0; i < N; ++i) {
            if (j.get<std::string>() == names[i]) {
                out = static_cast<E>(i);
                return true;
            }
        }
    }
    error = std::string(what) + " is one of";
    for (const char* n : names) error += std::string(" \"") + n + "\"";
    return false;
}

// The order must match CurveMode and CurveWrap, because reading casts the position to the enum and
// writing indexes by it.
constexpr std::array<const char*, 3> kModes{"linear", "smooth", "constant"};
constexpr std::array<const char*, 3> kWraps{"clamp", "loop", "pingPong"};

}  // namespace

// Fills a local curve and moves it out only after the last check, so a failure leaves the caller's
// curve as it was. An empty key list is accepted and evaluates to 0.
bool ReadCurve(const nlohmann::json& j, AnimationCurve& curve, std::string& error) {
    AnimationCurve out;
    const nlohmann::json* keys = &j;
    if (j.is_object()) {
        for (auto& [name, value] : j.items()) {
            if (name != "keys" && name != "mode" && name != "wrap") {
                error = "unknown key '" + name + "' in a curve (keys, mode, wrap)";
                return false;
            }
        }
        if (!j.contains("keys")) {
            error = "a curve needs \"keys\"";
            return false;
        }
        keys = &j["keys"];
        if (j.contains("mode") && !ReadName(j["mode"], "mode", kModes, out.mode, error)) return false;
        if (j.contains("wrap") && !ReadName(j["wrap"], "wrap", kWraps, out.wrap, error)) return false;
    }
    if (!keys->is_array()) {
        error = "a curve is a list of keys [[time, value], ...] or {\"keys\": [...]}";
        return false;
    }
    for (size_t i = 0; i < keys->size(); ++i) {
        Keyframe key;
        if (!ReadKey((*keys)[i], key, error)) {
            error = "key " + std::to_string(i) + ": " + error;
            return false;
        }
        out.keys.push_back(key);
    }
    if (std::string problem = out.Problem(); !problem.empty()) {
        error = problem;
        return false;
    }
    curve = std::move(out);
    return true;
}

void FieldCodec<AnimationCurve>::Read(AnimationCurve& v, const nlohmann::json& j, FieldReader& r) {
    std::string error;
    if (!ReadCurve(j, v, error)) r.Error(error);
}

nlohmann::json FieldCodec<AnimationCurve>::Write(const AnimationCurve& v) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& k : v.keys) {
        // Two automatic tangents are written by omission, so they come back as NaN when read.
        if (std::isnan(k.inTangent) && std::isnan(k.outTangent)) {
            keys.push_back({k.time, k.value});
        } else {
            keys.push_back({k.time, k.value, std::isnan(k.inTangent) ? 0.0f : k.inTangent,
                            std::isnan(k.outTangent) ? 0.0f : k.outTangent});
        }
    }
    // The bare list is enough here because ReadCurve falls back to the same mode and wrap.
    if (v.mode == CurveMode::Linear && v.wrap == CurveWrap::Clamp) return keys;
    return {{"keys", keys},
            {"mode", kModes[static_cast<size_t>(v.mode)]},
            {"wrap", kWraps[static_cast<size_t>(v.wrap)]}};
}

}  // namespace tiptoe
