#include "app/Options.h"

#include <charconv>

namespace tiptoe {

std::string Usage() {
    return "usage: tiptoe [options]\n"
           "  --headless          no window, GL or audio device; fixed frame time\n"
           "  --frames N          stop after N frames\n"
           "  --seed N            seed of the random generator (default 1)\n"
           "  --data-dir DIR      where saved progress and analytics live (default: the user's data folder)\n"
           "  --content DIR       the game's content folder\n"
           "  --scene N           first scene: 0 splash (default), 1 menu, 2 game play\n"
           "  --scene-file FILE   start with this scene file instead (level work, tests)\n"
           "  --script FILE       drive the game with a script (see docs/SCRIPTING.md)\n"
           "  --screenshot FILE   write a PNG of the last frame (window mode)\n"
           "  --frame-time S      seconds per frame when headless (default 1/60)\n"
           "  --size WxH          window size (default 1280x720)\n"
           "  --fullscreen        start fullscreen\n"
           "  --quality N         rendering quality: 0 Fastest, 1 Low, 2 Medium, 3 High\n"
           "                      (default: the level chosen in the settings)\n"
           "  --vsync on|off      wait for the display's refresh (default on)\n"
           "  --help              this text\n";
}

namespace {
template <class N>
bool ParseNumber(const std::string& text, N& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseFloat(const std::string& text, float& out) {
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

std::vector<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& o) {
    std::vector<std::string> warnings;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                warnings.push_back(flag + " needs a value; ignored");
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--fullscreen") {
            o.fullscreen = true;
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--frames") {
            int n = 0;
            if (value(v) && !(ParseNumber(v, n) && n >= 0)) {
                warnings.push_back("--frames expects a whole number of frames, got '" + v + "'; ignored");
            } else if (!v.empty()) {
                o.frames = n;
            }
        } else if (flag == "--seed") {
            uint64_t n = 0;
            if (value(v) && !ParseNumber(v, n)) {
                warnings.push_back("--seed expects a whole number, got '" + v + "'; ignored");
            } else if (!v.empty()) {
                o.seed = n;
            }
        } else if (flag == "--scene") {
            int n = 0;
            if (value(v) && !(ParseNumber(v, n) && n >= 0)) {
                warnings.push_back("--scene expects a scene number (0 splash, 1 menu, 2 game play), got '" + v +
                                   "'; starting with the splash");
            } else if (!v.empty()) {
                o.scene = n;
            }
        } else if (flag == "--frame-time") {
            float s = 0;
            if (value(v) && !(ParseFloat(v, s) && s > 0.0f && s <= 1.0f)) {
                warnings.push_back("--frame-time expects seconds between 0 and 1, got '" + v + "'; ignored");
            } else if (!v.empty()) {
                o.frameTime = s;
            }
        } else if (flag == "--size") {
            int w = 0, h = 0;
            size_t x = std::string::npos;
            if (value(v)) x = v.find('x');
            if (!v.empty() && !(x != std::string::npos && ParseNumber(v.substr(0, x), w) &&
                                ParseNumber(v.substr(x + 1), h) && w >= 160 && h >= 90)) {
                warnings.push_back("--size expects WIDTHxHEIGHT such as 1280x720, got '" + v + "'; ignored");
            } else if (!v.empty()) {
                o.width = w;
                o.height = h;
            }
        } else if (flag == "--quality") {
            int n = 0;
            if (value(v) && !(ParseNumber(v, n) && n >= 0 && n <= 3)) {
                warnings.push_back("--quality expects a level from 0 to 3, got '" + v + "'; ignored");
            } else if (!v.empty()) {
                o.quality = n;
            }
        } else if (flag == "--vsync") {
            if (value(v) && v != "on" && v != "off") {
                warnings.push_back("--vsync expects on or off, got '" + v + "'; ignored");
            } else if (!v.empty()) {
                o.vsync = v == "on";
            }
        } else if (flag == "--data-dir") {
            if (value(v)) o.dataDir = v;
        } else if (flag == "--content") {
            if (value(v)) o.contentDir = v;
        } else if (flag == "--scene-file") {
            if (value(v)) o.sceneFile = v;
        } else if (flag == "--script") {
            if (value(v)) o.script = v;
        } else if (flag == "--screenshot") {
            if (value(v)) o.screenshot = v;
        } else {
            warnings.push_back("unknown option '" + flag + "' (see --help); ignored");
        }
    }
    return warnings;
}

}  // namespace tiptoe
