#pragma once
// A picture an Image shows: a shipped file or built-in sprite by content path, or pixels made at run
// time (a downloaded picture decoded by the platform layer). Scene files give the path as text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace tiptoe {

class Texture;

struct Sprite {
    /// Content path ("sprites/coin.png") or built-in name ("builtin:circle"); empty with `texture` set.
    std::string path;
    /// Pixels made at run time (take precedence over `path`).
    std::shared_ptr<Texture> texture;

    /// A sprite of RGBA8 pixels given top row first (as decoders deliver them); empty when the size and
    /// the pixels do not agree.
    static Sprite FromPixels(int width, int height, const std::vector<uint8_t>& rgbaTopFirst);
    static Sprite FromPath(std::string path) { return Sprite{std::move(path), nullptr}; }
    explicit operator bool() const { return !path.empty() || texture; }
    bool operator==(const Sprite& other) const { return path == other.path && texture == other.texture; }
};

template <>
struct FieldCodec<Sprite> {
    static const char* Name() { return "sprite"; }
    static void Read(Sprite& v, const nlohmann::json& j, FieldReader& r) {
        if (j.is_null()) {
            v = Sprite{};
            return;
        }
        detail::ExpectType(j, j.is_string(), "a picture path", r);
        // Every sprite field names a picture of the content folder (or a built-in one).
        if (j.is_string() && r.CheckFilePath(j.get_ref<const std::string&>(), FileArea::Content))
            v = Sprite::FromPath(j.get<std::string>());
    }
    static nlohmann::json Write(const Sprite& v) {
        return v.path.empty() ? (v.texture ? nlohmann::json("<pixels>") : nlohmann::json())
                              : nlohmann::json(v.path);
    }
};

}  // namespace tiptoe
