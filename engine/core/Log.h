#pragma once
// Plain log lines. The game's diagnostics are quoted texts; they go to stderr and to any listener
// (tests and the script driver listen to check what was said).
//
// Any thread may write a line (a job on a worker thread too), so listening is guarded by Log's own
// mutex: connecting, disconnecting and calling the listeners all hold it. A listener is therefore never
// called after its Subscription's Reset has returned, on whichever thread the line was written; it runs
// on the writer's thread, one line at a time, and must not wait for another thread (which may be
// waiting to log). It may write a line itself or reset a subscription.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Signal.h"

namespace tiptoe {

enum class LogLevel { Info, Warning, Error };

namespace Log {
/// Writes one line at the given level to stderr and to every listener.
void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

using Listener = std::function<void(LogLevel, std::string_view)>;
/// Connects a listener to every line written from now on, until the Subscription is reset or goes.
[[nodiscard]] Subscription Connect(Listener listener);
/// A text from outside (an address, a downloaded field, a script line, a file name) made safe for one
/// log line: control characters and backslashes are written as escapes (\n, \x1b, \\), so the text
/// cannot start a line of its own, and it is cut after maxBytes with a note of its full length.
std::string Quote(std::string_view text, size_t maxBytes = 300);
/// Stops or resumes the copy to stderr (quiet tests, benchmarks). Listeners still hear every line.
void SetEcho(bool echo);
}  // namespace Log

/// Collects log lines while alive, from any thread; handy in tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    /// True when any captured line contains the text.
    bool Contains(std::string_view text) const;
    /// A copy of what was captured so far.
    std::string Text() const;

private:
    mutable std::mutex mutex_;  // a line from a worker thread appends while the test reads
    std::string text_;
    Subscription lines_;        // last: disconnected before text_ goes
};

}  // namespace tiptoe
