/*
 * Makes textures in main memory and hands them out by name. A change of pixels or size raises
 * version_, which tells the owner of the GPU copy that it is stale. TextureLibrary::Get looks in
 * files_ first, then either draws a built-in sprite or resolves, checks and decodes a file. Named
 * render targets live in a separate map, so their names cannot clash with picture paths.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"

namespace tiptoe {

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto t = std::make_shared<Texture>();
    t->SetPixels(width, height, std::move(rgba));
    return t;
}

std::shared_ptr<Texture> Texture::RenderTarget(int width, int height) {
    auto t = std::make_shared<Texture>();
    t->renderTarget_ = true;
    t->repeat_ = false;
    t->Resize(width, height);
    return t;
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++version_;
}

// Equal sizes return before the version is raised, so asking again for the same size costs no
// rebuild. Sizes below 1 become 1.
void Texture::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    ++version_;
}

std::shared_ptr<Texture> LoadTextureFile(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file has; the row size below relies on
    // it.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = file.string() + ": cannot read the picture (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    // stb gives the top row first; textures keep the bottom row first.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    // With three rows, row 0 here is taken from row 2 of the file, and row 2 from row 0.
    for (int y = 0; y < h; ++y) std::copy_n(data + (h - 1 - y) * row, row, pixels.data() + y * row);
    stbi_image_free(data);
    return Texture::FromPixels(w, h, std::move(pixels));
}

std::shared_ptr<Texture> MakeBuiltinSprite(const std::string& name) {
    const int size = name == "white" ? 4 : 128;
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    auto coverage = [&](float x, float y) -> float {
        // Distance-based anti-aliased shapes in a unit square centred at (0.5, 0.5).
        float dx = x - 0.5f, dy = y - 0.5f;
        float d = std::sqrt(dx * dx + dy * dy);
        // Edges fade over 1.5 pixels, about 0.0117 of the width at size 128.
        float aa = 1.5f / static_cast<float>(size);
        if (name == "circle") return std::clamp((0.5f - d) / aa, 0.0f, 1.0f);
        if (name == "ring")
            return std::clamp((0.5f - d) / aa, 0.0f, 1.0f) * std::clamp((d - 0.42f) / aa, 0.0f, 1.0f);
        if (name == "rounded") {
            const float r = 0.2f;
            // qx and qy tell how far the point lies beyond an inner box, 0 within it. At the very
            // corner both are 0.2, the length 0.283 exceeds r, and the coverage is 0.
            float qx = std::max(std::abs(dx) - (0.5f - r), 0.0f),
                  qy = std::max(std::abs(dy) - (0.5f - r), 0.0f);
            return std::clamp((r - std::sqrt(qx * qx + qy * qy)) / aa, 0.0f, 1.0f);
        }
        return 1.0f;
    };
    if (name != "white" && name != "circle" && name != "ring" && name != "rounded") return nullptr;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float c = coverage((static_cast<float>(x) + 0.5f) / size, (static_cast<float>(y) + 0.5f) / size);
            // Colour stays white and the shape sits in alpha alone, so a tint colours it evenly,
            // soft edges included.
            px[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(std::lround(c * 255.0f));
        }
    }
    auto t = Texture::FromPixels(size, size, std::move(px));
    t->SetRepeat(false);
    if (name == "rounded") {
        // At size 128 this is 26.6 pixels, just past the 25.6 where the curve ends, so the
        // stretched parts are straight.
        for (float& b : t->sliceBorder) b = 0.2f * static_cast<float>(size) + 1.0f;  // the corner radius
    }
    return t;
}

void TextureLibrary::SetContentRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Render targets stay, as they do not come from the content folder.
    files_.clear();
}

std::shared_ptr<Texture> TextureLibrary::Get(const std::string& path) {
    if (path.empty()) return nullptr;
    // A failed load is stored as null and found here too, so its error is logged once and the file
    // is not tried again until SetContentRoot.
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    std::shared_ptr<Texture> t;
    if (path.rfind("builtin:", 0) == 0) {
        t = MakeBuiltinSprite(path.substr(8));
        if (!t)
            Log::Error(
                path +
                ": no such built-in sprite (builtin:white, builtin:circle, builtin:ring, builtin:rounded)");
    } else {
        std::string error;
        const std::filesystem::path file = ResolveInside(root_, path, FileArea::Content, error);
        if (file.empty()) {
            Log::Error("picture " + error);
        } else if (std::string kind = NonRegularKind(file); !kind.empty()) {
            Log::Error(path + ": cannot read the picture (it is " + kind + ")");
        } else if (t = LoadTextureFile(file, error); !t) {
            Log::Error(error);
        }
    }
    files_[path] = t;
    return t;
}

std::shared_ptr<Texture> TextureLibrary::Target(const std::string& name, int width, int height) {
    // The slot is created empty on first use. Later calls resize the same object, so those who
    // hold it see the new size.
    auto& t = targets_[name];
    if (!t) {
        t = Texture::RenderTarget(width, height);
    } else {
        t->Resize(width, height);
    }
    return t;
}

std::shared_ptr<Texture> TextureLibrary::FindTarget(const std::string& name) const {
    auto it = targets_.find(name);
    return it == targets_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Texture>> TextureLibrary::All() const {
    std::vector<std::shared_ptr<Texture>> all;
    for (auto& [k, t] : files_) {
        // Failed loads leave null entries in files_; targets_ has none, because Target fills its
        // slot at once.
        if (t) all.push_back(t);
    }
    for (auto& [k, t] : targets_) all.push_back(t);
    return all;
}

}  // namespace tiptoe
