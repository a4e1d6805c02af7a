#include "engine/platform/Analytics.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace tiptoe {
namespace {

struct Entry {
    std::string line;
    bool written = false;
};

struct State {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::deque<Entry> recent;
    long long nextSeq = 1;
    std::string uploadEndpoint;
    // One error line per file, not one per event, when the disk refuses writes.
    bool reportedWriteError = false;
};

State& GetState() {
    static State state;
    return state;
}

const char* Name(ProgressionStatus status) {
    constexpr const char* names[] = {"Start", "Complete", "Fail"};
    return names[static_cast<int>(status)];
}
const char* Name(AdAction action) {
    constexpr const char* names[] = {"Clicked", "Show", "FailedShow", "RewardReceived", "Request", "Loaded"};
    return names[static_cast<int>(action)];
}
const char* Name(AdType type) {
    constexpr const char* names[] = {"RewardedVideo", "Interstitial", "Banner",
                                     "OfferWall",     "Playable",     "Video"};
    return names[static_cast<int>(type)];
}
const char* Name(ErrorSeverity severity) {
    constexpr const char* names[] = {"Debug", "Info", "Warning", "Error", "Critical"};
    return names[static_cast<int>(severity)];
}

std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40] = {};
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

/// Writes one entry to the open file; returns an error sentence the first time writing fails.
std::string WriteEntry(State& state, Entry& entry) {
    bool ok = std::fputs(entry.line.c_str(), state.file) >= 0 && std::fputc('\n', state.file) != EOF &&
              std::fflush(state.file) == 0;
    if (ok) {
        entry.written = true;
        return {};
    }
    if (state.reportedWriteError) return {};
    state.reportedWriteError = true;
    return "Analytics: cannot write to " + state.path.string() + "; events are kept in memory only";
}

void Record(nlohmann::json event) {
    std::string error;
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        nlohmann::json line = {{"seq", state.nextSeq++}, {"time", UtcNow()}};
        line.update(event);
        // Texts come from content and the network: invalid UTF-8 is replaced rather than thrown on.
        state.recent.push_back({line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
        if (state.recent.size() > Analytics::RecentLimit) state.recent.pop_front();
        if (state.file) error = WriteEntry(state, state.recent.back());
    }
    // Logged outside the lock: a log listener may send an analytics event in turn.
    if (!error.empty()) Log::Error(error);
}

}  // namespace

bool Analytics::Initialize(const std::filesystem::path& dataDir) {
    std::string error;
    bool opened = false;
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        if (state.file) std::fclose(state.file);
        state.path = dataDir / FileName;
        state.reportedWriteError = false;
        state.file = std::fopen(state.path.c_str(), "a");
        if (!state.file) {
            error = "Analytics: cannot open " + state.path.string() + " (" + std::strerror(errno) +
                    "); events are kept in memory only";
            state.path.clear();
        } else {
            opened = true;
            for (Entry& entry : state.recent) {
                if (!entry.written && error.empty()) error = WriteEntry(state, entry);
            }
        }
    }
    if (!error.empty()) Log::Error(error);
    return opened;
}

void Analytics::Reset() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
    state.path.clear();
    state.recent.clear();
    state.nextSeq = 1;
    state.uploadEndpoint.clear();
    state.reportedWriteError = false;
}

std::filesystem::path Analytics::File() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.path;
}

void Analytics::NewProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                    std::string_view progression02, std::string_view progression03) {
    if (progression01.empty() || (progression02.empty() && !progression03.empty())) {
        Log::Warning("Analytics: a progression event needs its texts in order from the first; event dropped");
        return;
    }
    nlohmann::json event = {
        {"category", "progression"}, {"status", Name(status)}, {"progression01", progression01}};
    if (!progression02.empty()) event["progression02"] = progression02;
    if (!progression03.empty()) event["progression03"] = progression03;
    Record(std::move(event));
}

void Analytics::NewDesignEvent(std::string_view eventId, std::optional<float> value) {
    if (eventId.empty()) {
        Log::Warning("Analytics: a design event needs an identifier; event dropped");
        return;
    }
    nlohmann::json event = {{"category", "design"}, {"eventId", eventId}};
    if (value) event["value"] = *value;
    Record(std::move(event));
}

void Analytics::NewAdEvent(AdAction action, AdType adType, std::string_view sdkName,
                           std::string_view placement) {
    Record({{"category", "ads"},
            {"action", Name(action)},
            {"adType", Name(adType)},
            {"sdk", sdkName},
            {"placement", placement}});
}

void Analytics::NewErrorEvent(ErrorSeverity severity, std::string_view message) {
    Record({{"category", "error"}, {"severity", Name(severity)}, {"message", message}});
}

std::vector<std::string> Analytics::RecentEvents() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> lines;
    lines.reserve(state.recent.size());
    for (const Entry& entry : state.recent) lines.push_back(entry.line);
    return lines;
}

void Analytics::SetUploadEndpoint(std::string_view url) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.uploadEndpoint = url;
}

std::string Analytics::UploadEndpoint() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.uploadEndpoint;
}

bool Analytics::UploadEnabled() {
    return !UploadEndpoint().empty();
}

}  // namespace tiptoe
