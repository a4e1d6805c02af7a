// Texts from outside made safe for one log line.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace tiptoe {
namespace {

TEST(LogQuoteTest, ControlCharactersAreEscapedAndLongTextsCut) {
    struct Case {
        std::string text;
        size_t max;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain https://x.example/a.png", 300, "plain https://x.example/a.png"},
        {"a\nerror: forged", 300, "a\\nerror: forged"},
        {"cr\r\ttab\x1b[31m\x7f", 300, "cr\\r\\ttab\\x1b[31m\\x7f"},
        {"back\\slash", 300, "back\\\\slash"},
        {"abcdefgh", 4, "abcd... (8 bytes)"},
        // Not cut inside a character: "é" is two bytes, the cut falls back before it.
        {"ab\xc3\xa9zz", 3, "ab... (6 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::Quote(c.text, c.max), c.quoted) << c.text;
}

}  // namespace
}  // namespace tiptoe
