#include "engine/core/Log.h"

#include <algorithm>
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

std::string Quote(std::string_view text, size_t maxBytes) {
    size_t keep = std::min(text.size(), maxBytes);
    // Cut before a UTF-8 continuation byte, never inside a character.
    while (keep < text.size() && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::string out;
    out.reserve(keep + 16);
    for (char c : text.substr(0, keep)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    if (keep < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void SetEcho(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}
}  // namespace Log

LogCapture::LogCapture() {
    id_ = Log::AddListener([this](LogLevel, std::string_view line) {
        text_.append(line);
        text_.push_back('\n');
    });
}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }
bool LogCapture::Contains(std::string_view text) const { return text_.find(text) != std::string::npos; }

}  // namespace tiptoe
