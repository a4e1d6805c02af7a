/*
 * Turns a link into an https address and hands it to xdg-open as a separate process.
 * DesktopAddress decides alone what may be opened and gives a reason for each refusal; Open treats
 * its empty result as a refusal, checks for a desktop session, and then starts the opener without
 * waiting for it.
 */
#include "game/menus/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace tiptoe {

namespace {
constexpr std::string_view kMarketPrefix = "market://details?id=";
constexpr std::string_view kStorePage = "https://play.google.com/store/apps/details?id=";

// The byte is read as unsigned because a signed char from 0x80 up would be negative and fall under
// the 0x20 test; as it is, UTF-8 bytes pass.
bool SafeChars(std::string_view s) {
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}
}  // namespace

std::string LinkOpener::DesktopAddress(std::string_view link, std::string& why) {
    if (link.empty()) {
        why = "the link is empty";
        return {};
    }
    if (!SafeChars(link)) {
        why = "the link holds spaces or control characters";
        return {};
    }
    if (link.starts_with("https://") && link.size() > 8) return std::string(link);
    // The id is moved behind kStorePage unchanged, so "a.b" ends up as its last three characters.
    // A bare prefix without an id falls through to the refusal.
    if (link.starts_with(kMarketPrefix) && link.size() > kMarketPrefix.size()) {
        return std::string(kStorePage) + std::string(link.substr(kMarketPrefix.size()));
    }
    why = "only https: and market://details?id= links are opened";
    return {};
}

bool LinkOpener::Open(std::string_view link) {
    std::string why;
    std::string address = DesktopAddress(link, why);
    if (address.empty()) {
        Log::Warning("LinkOpener: '" + std::string(link) + "' not opened: " + why);
        return false;
    }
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
        // The pid is held by value, since this detached thread outlives the call to Open.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    Log::Info("LinkOpener: opened " + address);
    return true;
}

}  // namespace tiptoe
