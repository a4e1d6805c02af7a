#include "support/TestPictures.h"

#include <vector>

// The writer's own copy, private to this file: the test programs need not link the render module
// (which holds the engine's copy) to make a picture.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tiptoe::testing {

std::string MakePicture(PictureKind kind, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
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
