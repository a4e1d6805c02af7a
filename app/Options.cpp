/*
 * Turns command-line words into an AppOptions and supplies the matching help text. ParseOptions
 * walks the words once, writes each valid value straight into the caller's object and gathers a
 * message for each problem, so one start can report several mistakes. A field whose flag is absent
 * or refused keeps its earlier value, which is what lets RunApp parse a script's header words and
 * then the command line into the same object, the later pass winning. The number helpers judge
 * only the form of a text; the branches that call them check the range.
 */
#include "app/Options.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace tiptoe {

std::string UsageLine() { return "usage: tiptoe [options]  (tiptoe --help lists them)"; }

// The defaults and ranges quoted here are plain text, so a change to an option has to be made here
// as well as in ParseOptions. The text ends in a newline of its own, which RunApp relies on when
// it prints it; UsageLine has none.
std::string Usage() {
    return "usage: tiptoe [options]\n"
           "  --headless          no window, GL or audio device; fixed frame time\n"
           "  --frames N          stop after N frames\n"
           "  --seed N            seed of the random generator (default 1)\n"
           "  --data-dir DIR      where saved progress and analytics live (default: the user's data folder)\n"
           "  --content DIR       the game's content folder\n"
           "  --scene N           first scene: 0 splash (default), 1 menu, 2 game play\n"
           "  --scene-file FILE   start with this scene file instead (level work, tests)\n"
           "  --level MODE:LEVEL  start at this level (both zero-based: 0:0 is the first level of the\n"
           "                      first mode), unlocked up to it (level work, walkthroughs)\n"
           "  --level-index PATH  play the levels of this index (a content path, such as\n"
           "                      levels/test_index.json) instead of the game's (level work, tests)\n"
           "  --script FILE       drive the game with a script (see docs/SCRIPTING.md)\n"
           "  --record FILE       with --script: write the run as a plain script (inputs and frames in\n"
           "                      place of walk-to and look-at) that replays it exactly\n"
           "  --screenshot FILE   write a PNG of the last frame (window mode)\n"
           "  --frame-time S      seconds per frame when headless or repeatable (default 1/60)\n"
           "  --repeatable        in a window, run as headless runs do (fixed frame time, same start\n"
           "                      for every scene), so a walkthrough replays exactly and can be pictured\n"
           "  --size WxH          window size (default 1280x720)\n"
           "  --fullscreen        start fullscreen\n"
           "  --quality N         rendering quality: 0 Fastest, 1 Low, 2 Medium, 3 High\n"
           "                      (default: the level chosen in the settings)\n"
           "  --vsync on|off      wait for the display's refresh (default on)\n"
           "  --help              this text\n";
}

namespace {
// Accepts a text only if the number fills it: "12x", "" and " 12" fail, and so does a value too
// large for N. After "12x" `out` already holds 12, so callers parse into a local and copy it on
// success.
template <class N>
bool ParseNumber(const std::string& text, N& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// strtof, not stof: stof throws on a bad number, which the web build cannot catch.
bool ParseFloat(const std::string& text, float& out) {
    // strtof reads nothing from an empty text and leaves `end` at its start, which would pass the
    // length test below as a valid 0.
    if (text.empty()) return false;
    // strtof sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = v;
    return true;
}
}  // namespace

// An empty result means success. With errors, the valid options around the bad ones have still
// been written to `o`. When a flag is repeated, the last valid value stands.
std::vector<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& o) {
    std::vector<std::string> errors;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // The flag's value, or nullopt after an error: a missing value, or an empty one (an empty
        // folder name would quietly mean the current or the home folder).
        auto value = [&]() -> std::optional<std::string> {
            // A following option is not swallowed as the value: "--frames --headless" reports
            // --frames and still turns headless on. A single dash does pass, so "--frames -5"
            // reaches the range check.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                errors.push_back(flag + " needs a value");
                return std::nullopt;
            }
            // Steps past the value even when it is empty, so the loop does not then report it as
            // an unknown option.
            const std::string& v = args[++i];
            if (v.empty()) {
                errors.push_back(flag + " needs a value, got an empty text");
                return std::nullopt;
            }
            return v;
        };
        auto path = [&](std::filesystem::path& out) {
            if (auto v = value()) out = *v;
        };
        if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--repeatable") {
            o.repeatable = true;
        } else if (flag == "--fullscreen") {
            o.fullscreen = true;
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--frames") {
            int n = 0;
            // When value() has already reported an error, `v` is empty and both branches are
            // skipped, so there is no second message.
            if (auto v = value(); v && !(ParseNumber(*v, n) && n >= 0)) {
                errors.push_back("--frames expects a whole number of frames (0 or more), got '" + *v + "'");
            } else if (v) {
                o.frames = n;
            }
        } else if (flag == "--seed") {
            uint64_t n = 0;
            // No sign check is needed: from_chars does not accept a minus for an unsigned type.
            if (auto v = value(); v && !ParseNumber(*v, n)) {
                errors.push_back("--seed expects a whole number (0 or more), got '" + *v + "'");
            } else if (v) {
                o.seed = n;
            }
        } else if (flag == "--scene") {
            int n = 0;
            // Only the lower bound is checked here; LoadFirstScene warns about a number with no
            // scene and starts with scene 0.
            if (auto v = value(); v && !(ParseNumber(*v, n) && n >= 0)) {
                errors.push_back("--scene expects a scene number (0 splash, 1 menu, 2 game play), got '" + *v + "'");
            } else if (v) {
                o.scene = n;
            }
        } else if (flag == "--frame-time") {
            float s = 0;
            // The range is tested as a condition to meet, then negated, so "nan", which strtof
            // accepts, fails it too.
            if (auto v = value(); v && !(ParseFloat(*v, s) && s > 0.0f && s <= 1.0f)) {
                errors.push_back("--frame-time expects seconds above 0 and at most 1, got '" + *v + "'");
            } else if (v) {
                o.frameTime = s;
            }
        } else if (flag == "--size") {
            int w = 0, h = 0;
            auto v = value();
            size_t x = v ? v->find('x') : std::string::npos;
            // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" leaves
            // "720x2", which ParseNumber refuses. The npos test must come first, since npos + 1
            // wraps to 0.
            if (v && !(x != std::string::npos && ParseNumber(v->substr(0, x), w) && ParseNumber(v->substr(x + 1), h) &&
                       w >= 160 && h >= 90 && w <= 16384 && h <= 16384)) {
                errors.push_back("--size expects WIDTHxHEIGHT from 160x90 to 16384x16384, such as 1280x720, got '" + *v + "'");
            } else if (v) {
                o.width = w;
                o.height = h;
            }
        } else if (flag == "--quality") {
            int n = 0;
            // Negative levels are refused because RunApp reads a negative quality as "not given"
            // and uses the saved setting.
            if (auto v = value(); v && !(ParseNumber(*v, n) && n >= 0 && n <= 3)) {
                errors.push_back("--quality expects a level from 0 to 3, got '" + *v + "'");
            } else if (v) {
                o.quality = n;
            }
        } else if (flag == "--vsync") {
            if (auto v = value(); v && *v != "on" && *v != "off") {
                errors.push_back("--vsync expects on or off, got '" + *v + "'");
            } else if (v) {
                o.vsync = *v == "on";
            }
        } else if (flag == "--level") {
            int mode = 0, level = 0;
            auto v = value();
            size_t colon = v ? v->find(':') : std::string::npos;
            // "0:3" gives mode 0, level 3. Both fields are set together or not at all;
            // StartAtLevel takes a negative mode to mean that no level was asked for.
            if (v && !(colon != std::string::npos && ParseNumber(v->substr(0, colon), mode) &&
                       ParseNumber(v->substr(colon + 1), level) && mode >= 0 && mode <= 1 && level >= 0 &&
                       level <= 9)) {
                errors.push_back("--level expects MODE:LEVEL, zero-based: mode 0 or 1 and level 0 to 9, such as 0:3, got '" +
                                 *v + "'");
            } else if (v) {
                o.levelMode = mode;
                o.level = level;
            }
        } else if (flag == "--record") {
            // That --record needs --script is checked in RunApp after parsing, so the two may come
            // in either order.
            path(o.record);
        } else if (flag == "--level-index") {
            if (auto v = value()) o.levelIndex = *v;
        } else if (flag == "--data-dir") {
            path(o.dataDir);
        } else if (flag == "--content") {
            path(o.contentDir);
        } else if (flag == "--scene-file") {
            path(o.sceneFile);
        } else if (flag == "--script") {
            path(o.script);
        } else if (flag == "--screenshot") {
            path(o.screenshot);
        } else {
            // Stray words without dashes end up here too. An unknown flag takes no value, so
            // "--foo 3" gives two errors.
            errors.push_back("unknown option '" + flag + "'");
        }
    }
    return errors;
}

}  // namespace tiptoe
