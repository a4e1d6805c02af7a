// The one UTF-8 decoder: whole sequences are one character, anything malformed is one byte of U+FFFD.
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiptoe {
namespace {

TEST(Utf8Test, WholeSequencesAreOneCharacterAndBrokenBytesOneEach) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint32_t> codePoints;
        std::vector<size_t> lengths;  // of each character, in bytes, walking the text
    };
    const Case cases[] = {
        {"ascii", "Hi", {'H', 'i'}, {1, 1}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}, {2, 3, 4}},
        {"a stray continuation byte", "a\x80" "b", {'a', 0xFFFD, 'b'}, {1, 1, 1}},
        {"a sequence cut by the end", "\xE2\x82", {0xFFFD, 0xFFFD}, {1, 1}},
        {"a lead byte followed by ascii", "\xC3" "A", {0xFFFD, 'A'}, {1, 1}},
        {"a byte no sequence starts with", "\xFF", {0xFFFD}, {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.text), c.codePoints) << c.what;
        std::vector<size_t> lengths;
        std::vector<uint32_t> walked;
        for (size_t i = 0; i < c.text.size(); i += lengths.back()) {
            lengths.push_back(Utf8SequenceLength(c.text, i));
            walked.push_back(Utf8CodePoint(c.text, i));
        }
        EXPECT_EQ(lengths, c.lengths) << c.what;
        EXPECT_EQ(walked, c.codePoints) << c.what;
    }
}

}  // namespace
}  // namespace tiptoe
