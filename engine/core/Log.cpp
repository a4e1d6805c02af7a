/*
 * Sends each line to stderr while echo is on, then to the listeners in the order they were added.
 * One mutex guards the listener list, the id counter and the echo flag; it is held only to copy or
 * change them, so printing and callbacks run unlocked. LogCapture is itself a listener, registered
 * for as long as it lives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace tiptoe {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    bool echo = true;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) {
    // Lines may come from the loader thread; copy the listeners so a listener may log in turn.
    std::vector<std::pair<int, Listener>> listeners;
    bool echo;
    {
        std::lock_guard lock(State().mutex);
        listeners = State().listeners;
        echo = State().echo;
    }
    if (echo) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        // A string_view need not end in a zero byte, so the length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    for (auto& [id, listener] : listeners) listener(level, text);
}

int AddListener(Listener listener) {
    std::lock_guard lock(State().mutex);
    int id = State().nextId++;
    State().listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    std::lock_guard lock(State().mutex);
    auto& l = State().listeners;
    std::erase_if(l, [id](auto& entry) { return entry.first == id; });
}

void SetEcho(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}
}  // namespace Log

LogCapture::LogCapture() {
    // Registered in the body, when text_ is already constructed, because a line may arrive at
    // once.
    id_ = Log::AddListener([this](LogLevel, std::string_view line) {
        text_.append(line);
        text_.push_back('\n');
    });
}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }
bool LogCapture::Contains(std::string_view text) const { return text_.find(text) != std::string::npos; }

}  // namespace tiptoe
