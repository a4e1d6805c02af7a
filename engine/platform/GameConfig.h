#pragma once
// The game's own configuration: values no other file decides (ad-network identifiers, links, the
// catalogue address and its download limits, the ping address, and how the local reward-video network
// behaves). The player's own settings (volume, quality...) are PlatformSettings, not these.
//
// They live in one file, content/game_config.json. A file of the same name in the data folder may set any
// key again (a player or tester changes how the local video network behaves without touching the
// shipped content). Keys are dotted paths into the JSON ("ads.rewardedAdUnit"). A key that is missing
// or holds the wrong kind of value reads as the caller's fallback; a wrong kind is said once in the log.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tiptoe {

/// Process-wide configuration table; main thread only.
class GameConfig {
public:
    GameConfig() = delete;

    static constexpr std::string_view FileName = "game_config.json";

    /// Replaces the table with `shipped`, then applies `override` when that file exists. Returns false
    /// with a message naming the file and the fault when a file cannot be read; the keys that could be
    /// read stay in force.
    static bool Load(const std::filesystem::path& shipped, const std::filesystem::path& override,
                     std::string& error);
    /// Forgets every key (tests).
    static void Reset();

    static std::string Text(std::string_view key, std::string_view fallback = "");
    static double Number(std::string_view key, double fallback);
    static bool Flag(std::string_view key, bool fallback);
    /// Sets one key for the rest of the run (tests and scripts).
    static void Set(std::string_view key, const nlohmann::json& value);
};

}  // namespace tiptoe
