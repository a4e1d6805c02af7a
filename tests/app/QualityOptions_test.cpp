// --quality and --vsync on the command line: good values are taken, bad ones warn and keep the default.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace tiptoe {
namespace {

TEST(QualityOptions, ValuesAreTakenOrRefusedWithAWarning) {
    struct Case {
        std::vector<std::string> args;
        int quality;
        bool vsync;
        const char* warning;  // part of the one warning expected, or nullptr for none
    };
    const Case cases[] = {
        {{}, -1, true, nullptr},  // the saved setting
        {{"--quality", "0", "--vsync", "off"}, 0, false, nullptr},
        {{"--quality", "3", "--vsync", "on"}, 3, true, nullptr},
        {{"--quality", "4"}, -1, true, "--quality expects a level from 0 to 3, got '4'"},
        {{"--quality", "high"}, -1, true, "got 'high'"},
        {{"--quality"}, -1, true, "--quality needs a value"},
        {{"--vsync", "maybe"}, -1, true, "--vsync expects on or off, got 'maybe'"},
    };
    for (const Case& c : cases) {
        AppOptions o;
        auto warnings = ParseOptions(c.args, o);
        std::string line = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        SCOPED_TRACE(line);
        EXPECT_EQ(o.quality, c.quality);
        EXPECT_EQ(o.vsync, c.vsync);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

}  // namespace
}  // namespace tiptoe
