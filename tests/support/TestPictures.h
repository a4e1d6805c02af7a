#pragma once
// Small PNG and JPEG files made in memory, for tests of picture downloads.
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tiptoe::testing {

enum class PictureKind { Png, Jpeg };

/// A width x height picture of one colour, encoded as `kind`.
inline std::string MakePicture(PictureKind kind, int width, int height, uint8_t r = 200, uint8_t g = 80, uint8_t b = 40) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    std::string out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (kind == PictureKind::Png) {
        stbi_write_png_to_func(append, &out, width, height, 3, pixels.data(), width * 3);
    } else {
        stbi_write_jpg_to_func(append, &out, width, height, 3, pixels.data(), 90);
    }
    return out;
}

}  // namespace tiptoe::testing
