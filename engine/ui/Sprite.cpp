/*
 * Builds a texture-backed sprite from top-first RGBA rows by copying them in reverse order.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>

#include "engine/render/Texture.h"

namespace tiptoe {

Sprite Sprite::FromPixels(int width, int height, const std::vector<uint8_t>& rgbaTopFirst) {
    // A 2 by 2 picture needs 16 bytes; extra bytes are ignored. Widening to size_t first keeps the
    // product from overflowing int.
    if (width <= 0 || height <= 0 || rgbaTopFirst.size() < static_cast<size_t>(width) * height * 4)
        return Sprite{};
    // Textures keep the bottom row first.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 takes source row 2.
        std::copy_n(rgbaTopFirst.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    pixels.data() + y * row);
    }
    auto texture = Texture::FromPixels(width, height, std::move(pixels));
    texture->SetRepeat(false);
    return Sprite{std::string(), texture};
}

}  // namespace tiptoe
