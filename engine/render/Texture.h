#pragma once
// Pictures for meshes and the interface: pixels made on the CPU (a shipped PNG, a font atlas, a built-in
// sprite) or a camera's render target. The renderer uploads pixels on first use and again when the
// version changes; headless runs keep textures as plain pixel arrays or never make them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tiptoe {

class Texture {
public:
    /// GPU objects, owned and filled by the renderer (0 until then).
    struct Gpu {
        unsigned context = 0;  // which renderer made the objects (0: none yet)
        unsigned texture = 0;
        unsigned framebuffer = 0;
        unsigned depth = 0;
        unsigned version = 0;
        int width = 0;
        int height = 0;
    };

    /// A texture of RGBA8 pixels, bottom row first (texture coordinate v = 0 is the bottom).
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba);
    /// A render target of the given size that a camera draws into.
    static std::shared_ptr<Texture> RenderTarget(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    /// Replaces the pixels (same layout as FromPixels); the renderer uploads them again.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    /// Changes a render target's size; the renderer remakes its buffers.
    void Resize(int width, int height);
    bool IsRenderTarget() const { return renderTarget_; }
    /// Bumped by SetPixels and Resize.
    unsigned Version() const { return version_; }
    /// Whether texture coordinates outside 0..1 repeat (meshes) or clamp (interface pictures).
    bool Repeat() const { return repeat_; }
    void SetRepeat(bool repeat) { repeat_ = repeat; }

    /// Pixels at the edges (left, bottom, right, top) kept at their size when the picture is drawn
    /// sliced into nine parts (rounded panels).
    float sliceBorder[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    Gpu gpu;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    bool renderTarget_ = false;
    bool repeat_ = true;
    unsigned version_ = 1;
};

/// Decodes a shipped PNG or JPEG file (never downloaded bytes); nullptr with `error` set.
std::shared_ptr<Texture> LoadTextureFile(const std::filesystem::path& file, std::string& error);

/// The textures of one world: shipped pictures by content path, built-in sprites ("builtin:white",
/// "builtin:circle", "builtin:ring", "builtin:rounded") and named render targets shared by a camera
/// (Camera::targetTexture) and the images that show it (Image::renderTexture).
class TextureLibrary {
public:
    explicit TextureLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}
    const std::filesystem::path& ContentRoot() const { return root_; }
    /// Reads files from another content folder from now on (what was loaded is forgotten).
    void SetContentRoot(std::filesystem::path root);
    /// The picture at a content path or a built-in name; nullptr (reported once) when it cannot be read.
    std::shared_ptr<Texture> Get(const std::string& path);
    /// The named render target, made at the given size on first use and resized when asked for another.
    std::shared_ptr<Texture> Target(const std::string& name, int width, int height);
    /// The named render target if some camera made it; nullptr otherwise.
    std::shared_ptr<Texture> FindTarget(const std::string& name) const;
    /// Every texture the library holds (for the renderer to release GPU objects).
    std::vector<std::shared_ptr<Texture>> All() const;

private:
    std::filesystem::path root_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> files_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> targets_;
};

/// A built-in sprite by name ("white", "circle", "ring", "rounded"); nullptr for other names.
std::shared_ptr<Texture> MakeBuiltinSprite(const std::string& name);

}  // namespace tiptoe
