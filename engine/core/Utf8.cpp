/*
 * Turns UTF-8 bytes into code points through one shared decoder. Decode reports a length of 0 on
 * failure, and the callers turn that into an advance of one byte, so a walk over bad text still
 * moves forward and ends.
 */
#include "engine/core/Utf8.h"

namespace tiptoe {

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

/// Decodes one character at s[i]; `length` is 0 when the bytes there are not a whole sequence.
uint32_t Decode(std::string_view s, size_t i, size_t& length) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    length = 0;
    if (len == 0 || i + len > s.size()) return kReplacement;
    // Keeps the lead byte's payload bits. For C3 A9, C3 & 1F gives 3, then 3 << 6 | 29 gives E9.
    uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
    for (size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2) return kReplacement;
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    length = len;
    return cp;
}
}  // namespace

size_t Utf8SequenceLength(std::string_view s, size_t i) {
    size_t length = 0;
    Decode(s, i, length);
    return length == 0 ? 1 : length;
}

uint32_t Utf8CodePoint(std::string_view s, size_t i) {
    size_t length = 0;
    return Decode(s, i, length);
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t length = 0;
        out.push_back(Decode(s, i, length));
        i += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace tiptoe
