#pragma once
// Small PNG and JPEG files made in memory, for tests of picture downloads.
#include <cstdint>
#include <string>

namespace tiptoe::testing {

enum class PictureKind { Png, Jpeg };

/// A width x height picture of one colour, encoded as `kind`.
std::string MakePicture(PictureKind kind, int width, int height, uint8_t r = 200, uint8_t g = 80, uint8_t b = 40);

}  // namespace tiptoe::testing
