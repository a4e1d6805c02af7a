#include "engine/platform/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace tiptoe {

namespace {

// Reads two bytes, high byte first: 01 90 gives 400. The casts matter because char may be signed,
// and a byte such as 0x90 would then bring its sign bits along. The caller must already have
// checked that at + 1 lies inside the view.
uint32_t Big16(std::string_view b, size_t at) {
    return (static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]);
}
uint32_t Big32(std::string_view b, size_t at) { return (Big16(b, at) << 16) | Big16(b, at + 2); }

// Steps from segment to segment, starting after the two-byte start marker, until a frame header
// gives the size. Width and height are set only when it returns true.
bool PeekJpeg(std::string_view b, int& width, int& height) {
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[at]) != 0xFF) return false;
        uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so only their own two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // image data before any frame header
        uint32_t length = Big16(b, at + 2);
        if (length < 2) return false;
        // C4, C8 and CC fall inside the numeric range of the frame headers but mark other
        // segments, which hold no picture size.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The loop promised only four bytes here, while height and width occupy bytes 5 to 8
            // of the segment.
            if (at + 9 > b.size()) return false;
            height = static_cast<int>(Big16(b, at + 5));
            width = static_cast<int>(Big16(b, at + 7));
            return true;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // puts the next one at 20. A jump past the end simply ends the loop.
        at += 2 + length;
    }
    return false;
}

/// Why a PNG's chunks cannot be read to their end: a chunk whose declared length runs past the end of
/// the data, or data that ends before the IEND chunk; empty when every chunk fits up to IEND. libpng
/// reads chunk after chunk until it has what it needs, and SDL_image's reader hands it nothing past
/// the end of the data without an error: a 2 GB length in a file of a few hundred bytes kept it
/// checksumming for minutes, and a file ending after a text chunk made it read that chunk again and
/// again, without end.
std::string PngChunksUnreadable(std::string_view b) {
    size_t at = 8;
    while (at + 8 <= b.size()) {
        const uint64_t length = Big32(b, at);
        if (length > 0x7fffffff || at + 12 + length > b.size())
            return "its PNG chunk at byte " + std::to_string(at) + " runs past the end of the data";
        if (b.substr(at + 4, 4) == "IEND") return "";
        at += 12 + length;
    }
    return "the data ends at byte " + std::to_string(b.size()) + ", before its PNG end chunk";
}

}  // namespace

ImageFormat PeekImageSize(std::string_view b, int& width, int& height) {
    static const char png[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (b.size() >= 24 && std::memcmp(b.data(), png, 8) == 0 && b.substr(12, 4) == "IHDR") {
        uint32_t w = Big32(b, 16), h = Big32(b, 20);
        // A larger value would not fit the int results.
        if (w > 0x7fffffff || h > 0x7fffffff) return ImageFormat::Unknown;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return ImageFormat::Png;
    }
    if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
        return PeekJpeg(b, width, height) ? ImageFormat::Jpeg : ImageFormat::Unknown;
    }
    return ImageFormat::Unknown;
}

void ImageWarnings::Add(std::string_view message) {
    if (first.size() < kKept) first.emplace_back(message);
    ++total;
}

namespace {

/// One PNG being read through libpng, with the game's own read, error and warning functions: libpng's
/// own print every warning to stderr, one a damaged chunk, so a picture made of damaged chunks would
/// flood the log.
struct PngRead {
    std::string_view bytes;
    size_t at = 0;
    std::string error;
    ImageWarnings* warnings = nullptr;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t count) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    if (count > read->bytes.size() - read->at) png_error(png, "the data ends inside a chunk");
    std::memcpy(out, read->bytes.data() + read->at, count);
    read->at += count;
}

void OnPngError(png_structp png, png_const_charp message) {
    static_cast<PngRead*>(png_get_error_ptr(png))->error = message ? message : "";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    if (read->warnings) read->warnings->Add(message ? message : "");
}

/// Decodes a PNG whose header said width x height into RGBA8 rows. Nothing here may own memory across
/// png_longjmp (it skips destructors), so the pixels and row pointers are allocated before the jump
/// point, in `out` and `rows`.
bool DecodePng(PngRead& read, int width, int height, DecodedImage& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnPngError, OnPngWarning);
    if (!png) {
        read.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = out.rgba.data() + static_cast<size_t>(y) * width * 4;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (read.error.empty()) read.error = "out of memory";
        return false;
    }
    png_set_read_fn(png, &read, ReadPngBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height));
    png_read_info(png, info);
    // Every kind of PNG comes out as eight-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_image_width(png, info) != static_cast<png_uint_32>(width) ||
        png_get_image_height(png, info) != static_cast<png_uint_32>(height) ||
        png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_error(png, "its pixels do not come out as four bytes each");
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool DecodeImage(std::string_view bytes, int maxSide, DecodedImage& out, std::string& error, ImageWarnings* warnings) {
    int width = 0, height = 0;
    ImageFormat format = PeekImageSize(bytes, width, height);
    if (format == ImageFormat::Unknown) {
        error = "not a PNG or JPEG picture";
        return false;
    }
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        error = "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels; at most " + std::to_string(maxSide) + " a side is accepted";
        return false;
    }
    if (format == ImageFormat::Png) {
        if (std::string why = PngChunksUnreadable(bytes); !why.empty()) {
            error = "the picture cannot be decoded: " + why;
            return false;
        }
        PngRead read;
        read.bytes = bytes;
        read.warnings = warnings;
        if (!DecodePng(read, width, height, out)) {
            out = DecodedImage{};
            error = "the picture cannot be decoded: " + read.error;
            return false;
        }
        out.width = width;
        out.height = height;
        return true;
    }
    // JPEG goes through SDL_image, which keeps libjpeg's messages to itself.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* decoded = IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) {
        error = std::string("the picture cannot be decoded: ") + IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    bool sameSize = rgba->w == width && rgba->h == height;
    if (sameSize) {
        out.width = width;
        out.height = height;
        out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < height; ++y) {
            std::memcpy(out.rgba.data() + static_cast<size_t>(y) * width * 4, pixels + static_cast<size_t>(y) * rgba->pitch,
                        static_cast<size_t>(width) * 4);
        }
    } else {
        error = "the picture's data does not match its header";
    }
    SDL_FreeSurface(rgba);
    return sameSize;
}

}  // namespace tiptoe
