#pragma once
// Decodes downloaded pictures (PNG or JPEG only) into RGBA8 pixels through SDL2_image over the system's
// libpng and libjpeg. The bytes are untrusted: the format is told by its signature, the width and
// height are read from the header and checked before anything is decoded, and the decoded picture
// must have the size its header promised.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tiptoe {

enum class ImageFormat { Unknown, Png, Jpeg };

struct DecodedImage {
    int width = 0;
    int height = 0;
    /// Top row first, four bytes a pixel.
    std::vector<uint8_t> rgba;
};

/// The format and size a PNG or JPEG header declares; Unknown when the bytes are neither or the
/// header is cut short.
ImageFormat PeekImageSize(std::string_view bytes, int& width, int& height);

/// Decodes a picture of at most `maxSide` pixels a side; false with `error` saying why.
bool DecodeImage(std::string_view bytes, int maxSide, DecodedImage& out, std::string& error);

}  // namespace tiptoe
