#pragma once
// A sound by content path ("audio/click.wav"; WAV or OGG). The sound data is loaded by the audio
// subsystem the first time it is played or measured.
#include <string>

#include "engine/core/FieldCodec.h"

namespace tiptoe {

struct AudioClip {
    std::string path;

    static AudioClip FromPath(std::string path) { return AudioClip{std::move(path)}; }
    explicit operator bool() const { return !path.empty(); }
    bool operator==(const AudioClip& other) const = default;
};

template <>
struct FieldCodec<AudioClip> {
    static const char* Name() { return "audio clip"; }
    static void Read(AudioClip& v, const nlohmann::json& j, FieldReader& r) {
        if (j.is_null()) {
            v = AudioClip{};
            return;
        }
        detail::ExpectType(j, j.is_string(), "a sound path", r);
        if (j.is_string()) v = AudioClip::FromPath(j.get<std::string>());
    }
    static nlohmann::json Write(const AudioClip& v) { return v.path.empty() ? nlohmann::json() : nlohmann::json(v.path); }
};

}  // namespace tiptoe
