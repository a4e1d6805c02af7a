// Downloaded pictures: PNG and JPEG decode to RGBA, the size is checked before decoding, and anything
// else is refused with a reason.
#include "engine/platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include "support/TestPictures.h"

namespace tiptoe {
namespace {

using testing::MakePicture;
using testing::PictureKind;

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

}  // namespace
}  // namespace tiptoe
