/*
 * Works out where the user's data goes and makes sure the folder exists. Resolve feeds the
 * environment to Choose, creates the folder it picks and reports trouble as text in the result
 * instead of throwing.
 */
#include "engine/platform/DataDir.h"

#include <cstdlib>
#include <system_error>

namespace tiptoe::DataDir {

std::filesystem::path Choose(const std::filesystem::path& overrideDir, std::string_view xdgDataHome,
                             std::string_view home) {
    if (!overrideDir.empty()) {
        // A relative folder is pinned to the working directory of this moment, so a later change
        // of directory cannot move it: "save" given in /work becomes /work/save.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(overrideDir, ec);
        return ec ? overrideDir : absolute;
    }
    // The XDG base-directory rules say a relative $XDG_DATA_HOME is invalid and is to be ignored.
    if (!xdgDataHome.empty() && std::filesystem::path(xdgDataHome).is_absolute()) {
        return std::filesystem::path(xdgDataHome) / "tiptoe";
    }
    if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / "tiptoe";
    return {};
}

Result Resolve(const std::filesystem::path& overrideDir) {
    auto env = [](const char* name) {
        // getenv returns null for an unset variable, which a string_view must not be built from;
        // the empty text counts as unset in Choose.
        const char* value = std::getenv(name);
        return std::string_view(value ? value : "");
    };
    Result result;
    result.path = Choose(overrideDir, env("XDG_DATA_HOME"), env("HOME"));
    if (result.path.empty()) {
        result.error = "No data folder: neither --data-dir, $XDG_DATA_HOME nor $HOME is set";
        return result;
    }
    std::error_code ec;
    std::filesystem::create_directories(result.path, ec);
    if (ec) {
        result.error = "Cannot create the data folder " + result.path.string() + ": " + ec.message();
    } else if (!std::filesystem::is_directory(result.path, ec)) {
        result.error = "The data folder " + result.path.string() + " exists but is not a folder";
    }
    return result;
}

}  // namespace tiptoe::DataDir
