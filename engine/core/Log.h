#pragma once
// Plain log lines. The game's diagnostics are quoted texts; they go to stderr and to any listener
// (tests and the script driver listen to check what was said).
#include <functional>
#include <string>
#include <string_view>

namespace tiptoe {

enum class LogLevel { Info, Warning, Error };

namespace Log {
/// Writes one line at the given level to stderr and to every listener.
void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

using Listener = std::function<void(LogLevel, std::string_view)>;
/// Adds a listener; returns an id for RemoveListener.
int AddListener(Listener listener);
void RemoveListener(int id);
/// A text from outside (an address, a downloaded field, a script line, a file name) made safe for one
/// log line: control characters and backslashes are written as escapes (\n, \x1b, \\), so the text
/// cannot start a line of its own, and it is cut after maxBytes with a note of its full length.
std::string Quote(std::string_view text, size_t maxBytes = 300);
/// Stops or resumes the copy to stderr (quiet tests, benchmarks). Listeners still hear every line.
void SetEcho(bool echo);
}  // namespace Log

/// Collects log lines while alive; handy in tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    /// True when any captured line contains the text.
    bool Contains(std::string_view text) const;
    const std::string& Text() const { return text_; }

private:
    int id_ = 0;
    std::string text_;
};

}  // namespace tiptoe
