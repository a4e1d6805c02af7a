#pragma once
// The user's data folder: where the preference store, the analytics journal and downloads live.
#include <filesystem>
#include <string>
#include <string_view>

namespace tiptoe::DataDir {

/// The folder, or why there is none.
struct Result {
    std::filesystem::path path;
    /// Empty when `path` exists and is a folder; otherwise a sentence naming the folder and the cause.
    std::string error;
    bool Ok() const { return error.empty(); }
};

/// Picks the folder without touching the disk: `overrideDir` (the executable's --data-dir) wins, then
/// `xdgDataHome`/tiptoe when it is an absolute path, then `home`/.local/share/tiptoe. Empty arguments
/// count as unset. Returns an empty path when none applies.
std::filesystem::path Choose(const std::filesystem::path& overrideDir, std::string_view xdgDataHome,
                             std::string_view home);

/// Chooses the folder from `overrideDir` and the environment ($XDG_DATA_HOME, $HOME) and creates it.
Result Resolve(const std::filesystem::path& overrideDir = {});

}  // namespace tiptoe::DataDir
