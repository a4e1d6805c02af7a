#pragma once
// The one UTF-8 decoder: text drawing, typewriters and anything else that walks text by character.
// A byte that does not start a whole, well-formed sequence counts as one character (U+FFFD).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tiptoe {

/// Bytes of the character that starts at s[i]: 1 to 4, and 1 for a stray or malformed byte.
size_t Utf8SequenceLength(std::string_view s, size_t i);
/// The code point of the character that starts at s[i] (U+FFFD for a stray or malformed byte).
uint32_t Utf8CodePoint(std::string_view s, size_t i);
/// Decodes UTF-8 into code points; malformed bytes become U+FFFD, one each.
std::vector<uint32_t> DecodeUtf8(std::string_view s);

}  // namespace tiptoe
