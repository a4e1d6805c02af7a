#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace tiptoe {
namespace {
// Log's listeners: a signal whose slot list, connections and calls are all guarded by one mutex, so a
// line written on a worker thread and a Subscription reset on the main thread never meet halfway. The
// mutex is recursive because a listener may write a line or reset a subscription on the same thread.
class LogLines : public detail::SignalCore, public std::enable_shared_from_this<LogLines> {
public:
    Subscription Connect(Log::Listener listener) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*slots_);
        next->emplace_back(++lastId_, std::move(listener));
        slots_ = std::move(next);
        return Subscription(weak_from_this(), lastId_);
    }
    void Disconnect(uint64_t id) override {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*slots_);
        std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
        slots_ = std::move(next);
    }
    bool IsConnected(uint64_t id) const override {
        std::lock_guard lock(mutex_);
        return ConnectedLocked(id);
    }
    void Write(LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        if (echo_) {
            const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
            std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        }
        // The list as it stood when the line came; a slot that a listener disconnected meanwhile is
        // skipped, so it hears nothing after its Reset.
        std::shared_ptr<const List> snapshot = slots_;
        for (const auto& [id, listener] : *snapshot)
            if (ConnectedLocked(id)) listener(level, text);
    }
    void SetEcho(bool echo) {
        std::lock_guard lock(mutex_);
        echo_ = echo;
    }

private:
    using List = std::vector<std::pair<uint64_t, Log::Listener>>;
    bool ConnectedLocked(uint64_t id) const {
        return std::any_of(slots_->begin(), slots_->end(), [id](const auto& entry) { return entry.first == id; });
    }

    mutable std::recursive_mutex mutex_;
    std::shared_ptr<const List> slots_ = std::make_shared<const List>();
    uint64_t lastId_ = 0;
    bool echo_ = true;
};

const std::shared_ptr<LogLines>& Lines() {
    static const std::shared_ptr<LogLines> lines = std::make_shared<LogLines>();
    return lines;
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) { Lines()->Write(level, text); }

Subscription Connect(Listener listener) { return Lines()->Connect(std::move(listener)); }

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

void SetEcho(bool echo) { Lines()->SetEcho(echo); }
}  // namespace Log

LogCapture::LogCapture() {
    lines_ = Log::Connect([this](LogLevel, std::string_view line) {
        std::lock_guard lock(mutex_);
        text_.append(line);
        text_.push_back('\n');
    });
}
LogCapture::~LogCapture() { lines_.Reset(); }
bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return text_.find(text) != std::string::npos;
}
std::string LogCapture::Text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace tiptoe
