#include "engine/platform/Analytics.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

struct Entry {
    std::string line;
    bool written = false;
};

// One journal per World (World::InPlay): two Worlds in one process keep their own events and numbering.
struct State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (file) std::fclose(file);
    }

    std::mutex mutex;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::size_t fileBytes = 0;  // of the current file, for rotation
    std::size_t rotateBytes = Analytics::DefaultRotateBytes;
    std::deque<Entry> recent;
    long long nextSeq = 1;
    std::string uploadEndpoint;
    // One error line per file, not one per event, when the disk refuses writes.
    bool reportedWriteError = false;
};

State& GetState() { return StateInPlay<State>(); }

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

std::filesystem::path RotatedPath(const std::filesystem::path& path) {
    std::filesystem::path old = path;
    old += ".1";
    return old;
}

/// The "seq" of the last whole line of a journal; 0 when there is none. Only the file's tail is read.
long long LastSeq(const std::filesystem::path& path) {
    if (!NonRegularKind(path).empty()) return 0;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return 0;
    const std::streamoff size = in.tellg();
    const std::streamoff start = std::max<std::streamoff>(0, size - 65536);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    in.seekg(start);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    // From the end: a line cut short by a crash, or not ours, is passed over.
    for (size_t end = tail.size(); end > 0;) {
        size_t begin = tail.rfind('\n', end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        auto line = nlohmann::json::parse(tail.substr(begin, end - begin), nullptr, false);
        // A number past any real count (a damaged file) would overflow the numbering: start it again.
        if (line.is_object() && line.contains("seq") && line["seq"].is_number_unsigned())
            return line["seq"].get<std::uint64_t>() < (std::uint64_t{1} << 62) ? line["seq"].get<long long>() : 0;
        if (begin == 0) break;
        end = begin - 1;
    }
    return 0;
}

bool EndsWithNewline(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return true;
    in.seekg(-1, std::ios::end);
    return in.get() == '\n';
}

/// Moves a full journal to "analytics.jsonl.1" (replacing the one before) and starts an empty one, so
/// the journal never takes more than about twice the rotation size. Returns an error sentence on failure.
std::string Rotate(State& state) {
    std::fclose(state.file);
    state.file = nullptr;
    std::error_code ec;
    std::filesystem::rename(state.path, RotatedPath(state.path), ec);
    state.file = std::fopen(state.path.c_str(), ec ? "a" : "w");
    state.fileBytes = 0;
    if (!state.file) return "Analytics: cannot reopen " + state.path.string() + "; events are kept in memory only";
    if (ec) return "Analytics: cannot rotate " + state.path.string() + " (" + ec.message() + ")";
    return {};
}

/// Writes one entry to the open file; returns an error sentence the first time writing fails.
std::string WriteEntry(State& state, Entry& entry) {
    if (state.fileBytes > 0 && state.fileBytes + entry.line.size() + 1 > state.rotateBytes) {
        std::string error = Rotate(state);
        if (!state.file) return error;
    }
    bool ok = std::fputs(entry.line.c_str(), state.file) >= 0 && std::fputc('\n', state.file) != EOF &&
              std::fflush(state.file) == 0;
    if (ok) {
        entry.written = true;
        state.fileBytes += entry.line.size() + 1;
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
        state.file = nullptr;
        state.path = dataDir / FileName;
        state.reportedWriteError = false;
        // Opening a FIFO for appending would wait for a reader for ever.
        if (std::string kind = NonRegularKind(state.path); !kind.empty()) {
            error = "Analytics: " + state.path.string() + " is " + kind + ", not a file; events are kept in memory only";
        } else {
            state.file = std::fopen(state.path.c_str(), "a");
            if (!state.file) {
                error = "Analytics: cannot open " + state.path.string() + " (" + std::strerror(errno) +
                        "); events are kept in memory only";
            }
        }
        if (!state.file) {
            state.path.clear();
        } else {
            opened = true;
            std::fseek(state.file, 0, SEEK_END);
            state.fileBytes = static_cast<std::size_t>(std::max(0L, std::ftell(state.file)));
            // A line cut short by a crash is ended, so the next event starts a line of its own.
            if (state.fileBytes > 0 && !EndsWithNewline(state.path)) {
                std::fputc('\n', state.file);
                ++state.fileBytes;
            }
            // The numbering goes on from the journal of earlier runs; events kept from before now are
            // numbered after it.
            long long last = LastSeq(state.path);
            if (last == 0) last = LastSeq(RotatedPath(state.path));
            for (Entry& entry : state.recent) {
                if (entry.written) continue;
                auto line = nlohmann::json::parse(entry.line, nullptr, false);
                if (line.is_object()) {
                    line["seq"] = ++last;
                    entry.line = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                }
            }
            state.nextSeq = std::max(state.nextSeq, last + 1);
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
    state.fileBytes = 0;
    state.rotateBytes = DefaultRotateBytes;
    state.uploadEndpoint.clear();
    state.reportedWriteError = false;
}

void Analytics::SetRotateBytes(std::size_t bytes) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.rotateBytes = std::max<std::size_t>(bytes, 1);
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
