#pragma once
// The game-analytics service: progression, design, ad and error events.
//
// Each event becomes one JSON line appended to "analytics.jsonl" in the data folder and flushed at once,
// so a player or a test can read the file while the game runs. Every line carries "seq" (1, 2, 3, ...,
// going on from the last line of earlier runs) and "time" (UTC wall clock, ISO 8601 with milliseconds).
// A journal that reaches the rotation size is moved to "analytics.jsonl.1" (replacing the one before)
// and a new one begins, so the two never take much more than twice that size. The latest events are also kept in
// memory (bounded), including events sent before Initialize; those are written out when Initialize opens
// the file. Uploading is a setting only, off by default: nothing here uses the network.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiptoe {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { RewardedVideo, Interstitial, Banner, OfferWall, Playable, Video };
enum class ErrorSeverity { Debug, Info, Warning, Error, Critical };

/// Static analytics facade over the journal of the World in play (World::InPlay), or of the process
/// while no World lives; safe to call from any thread while that World lives.
class Analytics {
public:
    Analytics() = delete;

    static constexpr std::string_view FileName = "analytics.jsonl";
    /// How many of the latest events RecentEvents keeps.
    static constexpr std::size_t RecentLimit = 256;
    /// The size at which the journal is rotated: some ten thousand events.
    static constexpr std::size_t DefaultRotateBytes = 2u << 20;
    /// Rotates at `bytes` from now on (tests use a small size); Reset restores the default.
    static void SetRotateBytes(std::size_t bytes);

    /// Appends events to `dataDir`/analytics.jsonl from now on, starting with any kept events not yet
    /// written. Returns false (and logs why) when the file cannot be opened; events then stay in memory.
    static bool Initialize(const std::filesystem::path& dataDir);
    /// Closes the file, forgets kept events and the settings and restarts the numbering, as a new
    /// process would (tests).
    static void Reset();
    /// The file events are appended to; empty before a successful Initialize.
    static std::filesystem::path File();

    /// A progression event; `progression01` is required, the others are left out when empty.
    static void NewProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                    std::string_view progression02 = {}, std::string_view progression03 = {});
    /// A design event with an identifier (for example "CP : Clicked") and an optional value.
    static void NewDesignEvent(std::string_view eventId, std::optional<float> value = std::nullopt);
    /// An ad event: what happened, to which kind of ad, in which ad network, at which placement.
    static void NewAdEvent(AdAction action, AdType adType, std::string_view sdkName,
                           std::string_view placement);
    /// An error event.
    static void NewErrorEvent(ErrorSeverity severity, std::string_view message);

    /// The latest events (at most RecentLimit), oldest first, each as its JSON line without newline.
    static std::vector<std::string> RecentEvents();

    /// Where events would be uploaded; empty (the default) means uploading is off.
    static void SetUploadEndpoint(std::string_view url);
    static std::string UploadEndpoint();
    static bool UploadEnabled();
};

}  // namespace tiptoe
