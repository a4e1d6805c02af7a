#pragma once
// A curve of keys (time, value) evaluated at any time: linear between keys, smooth (Hermite, with the
// keys' tangents or automatic ones), or constant (each key holds until the next). Outside its keys the
// curve holds the first and last values, or repeats when it loops.
//
// As a field in scene files:
//   [[0, 0], [1, 1]]                                     linear from 0 to 1 over a second
//   {"keys": [[0, 0], [0.5, 1, 0, 0], [1, 0]], "mode": "smooth", "wrap": "loop"}
// A key is [time, value] or [time, value, inTangent, outTangent] (tangents in value per second, used
// by smooth curves); times must increase. mode: "linear" (default), "smooth", "constant";
// wrap: "clamp" (default), "loop", "pingPong".
#include <limits>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace tiptoe {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    /// Slopes into and out of the key; NaN: worked out from the neighbouring keys.
    float inTangent = std::numeric_limits<float>::quiet_NaN();
    float outTangent = std::numeric_limits<float>::quiet_NaN();
};

enum class CurveMode { Linear, Smooth, Constant };
enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    std::vector<Keyframe> keys;
    CurveMode mode = CurveMode::Linear;
    CurveWrap wrap = CurveWrap::Clamp;

    AnimationCurve() = default;
    AnimationCurve(std::vector<Keyframe> k, CurveMode m = CurveMode::Linear) : keys(std::move(k)), mode(m) {}
    /// A straight line between two keys.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// A curve that eases out of the first key and into the second (flat tangents).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    /// The value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;
    /// Time of the last key minus the first (0 with fewer than two keys).
    float Duration() const;
    /// Empty when the keys are usable, else what is wrong (times out of order...).
    std::string Problem() const;

private:
    float Slope(size_t i, bool outgoing) const;
    size_t SegmentAfter(float time) const;
    // The last segment read (its second key): clips read their curves at times that move on a little
    // each frame, so the next read mostly falls in the same segment or the next one.
    mutable size_t lastSegment_ = 1;
};

template <>
struct FieldCodec<AnimationCurve> {
    static const char* Name() { return "curve"; }
    static void Read(AnimationCurve& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const AnimationCurve& v);
};

/// Reads a curve from JSON (the field forms above); false with `error` set when it is malformed.
bool ReadCurve(const nlohmann::json& j, AnimationCurve& curve, std::string& error);

}  // namespace tiptoe
