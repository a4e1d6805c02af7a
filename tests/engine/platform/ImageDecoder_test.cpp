// Downloaded pictures: PNG and JPEG decode to RGBA, the size is checked before decoding, and anything
// else is refused with a reason.
#include "engine/platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "support/TestPictures.h"

namespace tiptoe {
namespace {

using testing::MakePicture;
using testing::PictureKind;

/// A picture of tests/engine/platform/pictures (made by make_pictures.py there).
std::string Picture(const std::string& name) {
    std::ifstream file(std::string(TIPTOE_TEST_SOURCE_DIR) + "/engine/platform/pictures/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(ImageDecoderTest, DecodesPngAndJpegToTheirSize) {
    for (PictureKind kind : {PictureKind::Png, PictureKind::Jpeg}) {
        std::string bytes = MakePicture(kind, 12, 7, 200, 80, 40);
        int w = 0, h = 0;
        EXPECT_EQ(PeekImageSize(bytes, w, h), kind == PictureKind::Png ? ImageFormat::Png : ImageFormat::Jpeg);
        EXPECT_EQ(w, 12);
        EXPECT_EQ(h, 7);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(bytes, 64, image, error)) << error;
        ASSERT_EQ(image.rgba.size(), 12u * 7u * 4u);
        EXPECT_NEAR(image.rgba[0], 200, 6);
        EXPECT_NEAR(image.rgba[1], 80, 6);
        EXPECT_NEAR(image.rgba[2], 40, 6);
        EXPECT_EQ(image.rgba[3], 255);
    }
}

TEST(ImageDecoderTest, RefusesOversizedForeignAndBrokenPictures) {
    std::string png = MakePicture(PictureKind::Png, 40, 10);
    std::string fits = MakePicture(PictureKind::Png, 16, 16, 10, 200, 90);
    // A header claiming 100000 x 10 pixels is refused before any pixel is decoded.
    std::string huge = png;
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = static_cast<char>(0x86);
    huge[19] = static_cast<char>(0xA0);
    // A text chunk after the header declares 2 GB and holds three bytes: libpng would read (and
    // checksum) all 2 GB of what is not there, for minutes. A whole text chunk ending the data made it
    // read the same chunk again and again, without end.
    std::string pastEnd = fits.substr(0, 33) + std::string("\x7f\xff\x00\x00tEXtabc", 11);
    std::string noEnd = fits.substr(0, 33) + std::string("\x00\x00\x00\x03tEXtabc\x01\x02\x03\x04", 15);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    for (const Case& c : {Case{"wider than allowed", png, "at most 32"}, Case{"huge header", huge, "at most 32"},
                          Case{"cut short", fits.substr(0, fits.size() - 20), "cannot be decoded"},
                          Case{"chunk past the end", pastEnd, "chunk at byte 33 runs past the end"},
                          Case{"no end chunk", noEnd, "ends at byte 48, before its PNG end chunk"},
                          Case{"not a picture", std::string("GIF89a......"), "not a PNG or JPEG"},
                          Case{"empty", std::string(), "not a PNG or JPEG"}}) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes, 32, image, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(image.rgba.empty()) << c.name;
    }
}

// Each kind of PNG comes out as eight-bit RGBA, top row first.
TEST(ImageDecoderTest, EveryKindOfPngDecodesToRgba) {
    struct Case {
        const char* file;
        std::array<int, 16> rgba;
    };
    const Case cases[] = {
        {"palette_trns.png", {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 0, 0, 255}},
        {"grey4.png", {0, 0, 0, 255, 255, 255, 255, 255, 85, 85, 85, 255, 170, 170, 170, 255}},
        {"grey_alpha.png", {10, 10, 10, 20, 30, 30, 30, 40, 50, 50, 50, 60, 70, 70, 70, 80}},
        {"rgb16.png", {0x12, 0x56, 0x9A, 255, 0xFF, 0x00, 0x80, 255, 0x01, 0x03, 0x05, 255, 0xFE, 0xBA, 0x76, 255}},
        {"interlaced.png", {200, 0, 0, 255, 0, 200, 0, 100, 0, 0, 200, 50, 9, 8, 7, 6}},
        {"warns_per_chunk.png", {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(Picture(c.file), 64, image, error)) << error;
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(std::vector<int>(image.rgba.begin(), image.rgba.end()), std::vector<int>(c.rgba.begin(), c.rgba.end()));
    }
}

// libpng warns once for every damaged chunk: the decoder keeps the first few messages and counts the
// rest, and prints none of them.
TEST(ImageDecoderTest, WarningsAreCountedAndOnlyTheFirstFewKept) {
    ImageWarnings warnings;
    DecodedImage image;
    std::string error;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(DecodeImage(Picture("warns_per_chunk.png"), 64, image, error, &warnings)) << error;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(warnings.total, 50);
    EXPECT_EQ(warnings.first, std::vector<std::string>(ImageWarnings::kKept, "tEXt: CRC error"));

    // A clean picture warns nothing, and so does one decoded without asking for its warnings.
    ImageWarnings none;
    ASSERT_TRUE(DecodeImage(Picture("grey4.png"), 64, image, error, &none)) << error;
    EXPECT_EQ(none.total, 0);
    EXPECT_TRUE(none.first.empty());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(DecodeImage(Picture("warns_per_chunk.png"), 64, image, error)) << error;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tiptoe
