#include "engine/platform/LinkOpener.h"

#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;
#endif

#include "engine/core/Log.h"

namespace tiptoe {

namespace {
bool SafeChars(std::string_view s) {
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}
}  // namespace

LinkOpener::Kind LinkOpener::Classify(std::string_view link, std::string& why) {
    if (link.empty()) {
        why = "the link is empty";
        return Kind::Refused;
    }
    if (!SafeChars(link)) {
        why = "the link holds spaces or control characters";
        return Kind::Refused;
    }
    if (link.starts_with("https://") && link.size() > 8) return Kind::Web;
    if (link.starts_with("market:") && link.size() > 7) return Kind::Store;
    why = "only https: and market: links are opened";
    return Kind::Refused;
}

bool LinkOpener::Open(std::string_view link) {
    std::string why;
    std::string address(link);
    switch (Classify(link, why)) {
        case Kind::Refused:
            Log::Warning("LinkOpener: '" + address + "' not opened: " + why);
            return false;
        case Kind::Store:
            // Not a failure: the desktop simply has no store app to hand the link to.
            Log::Info("LinkOpener: " + address + " not opened: store links open in the phone's store app, and the desktop has none");
            return false;
        case Kind::Web:
            break;
    }
#ifdef __EMSCRIPTEN__
    // In a browser the page opens the address in a new tab (the checked address, never script text).
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address.c_str());
    Log::Info("LinkOpener: opened " + address);
    return true;
#else
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        Log::Info("LinkOpener: no desktop session; would open " + address);
        return false;
    }
    std::string program = "xdg-open";
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("LinkOpener: the desktop opener (xdg-open) could not be started for " + address);
        return false;
    }
    // Reap the opener when it ends, so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    Log::Info("LinkOpener: opened " + address);
    return true;
#endif
}

}  // namespace tiptoe
