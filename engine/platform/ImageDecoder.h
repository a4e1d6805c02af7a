#pragma once
// Decodes downloaded pictures (PNG or JPEG only) into RGBA8 pixels: PNG through the system's libpng,
// JPEG through SDL2_image over libjpeg. The bytes are untrusted: the format is told by its signature,
// the width and height are read from the header and checked before anything is decoded, and the
// decoded picture must have the size its header promised.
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

/// What the decoder warned about while reading one picture: libpng warns once for every damaged chunk,
/// so a hostile picture can warn without end. The first few messages are kept as the decoder gave
/// them (text from outside: quote them before logging) and the rest only counted.
struct ImageWarnings {
    static constexpr size_t kKept = 3;
    std::vector<std::string> first;
    int64_t total = 0;
    void Add(std::string_view message);
};

/// Decodes a picture of at most `maxSide` pixels a side; false with `error` saying why. The decoder's
/// warnings go to `warnings` when given, and are never printed.
bool DecodeImage(std::string_view bytes, int maxSide, DecodedImage& out, std::string& error,
                 ImageWarnings* warnings = nullptr);

}  // namespace tiptoe
