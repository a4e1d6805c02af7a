// Fuzz target: bytes as a downloaded cross-promotion picture, checked and decoded as CPManager does
// (DecodeImage with the game's largest side). A picture that decodes must be exactly what its header
// declared: within the side limit, four bytes a pixel, nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/ImageDecoder.h"

using namespace tiptoe;

namespace {
// crossPromotion.maxImageSide's default; kept small enough that a run is not all memset.
constexpr int kMaxSide = 2048;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int peekedWidth = 0, peekedHeight = 0;
    const ImageFormat format = PeekImageSize(bytes, peekedWidth, peekedHeight);
    DecodedImage image;
    std::string error;
    const bool ok = DecodeImage(bytes, kMaxSide, image, error);
    // Decoded without an error, or refused with one.
    if (ok != error.empty()) std::abort();
    if (!ok) return 0;
    const bool asDeclared = format != ImageFormat::Unknown && image.width == peekedWidth &&
                            image.height == peekedHeight && image.width > 0 && image.height > 0 &&
                            image.width <= kMaxSide && image.height <= kMaxSide &&
                            image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4;
    if (!asDeclared) std::abort();
    return 0;
}
