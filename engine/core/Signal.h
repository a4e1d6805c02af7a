#pragma once
// Typed signals for engine events. The owner keeps the Signal private and hands out its Sink, so
// listeners can connect and disconnect but never emit.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tiptoe {

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    class Sink {
    public:
        explicit Sink(Signal& signal) : signal_(signal) {}
        /// Returns an id for Disconnect.
        uint64_t Connect(Slot slot) { return signal_.Connect(std::move(slot)); }
        void Disconnect(uint64_t id) { signal_.Disconnect(id); }

    private:
        Signal& signal_;
    };

    uint64_t Connect(Slot slot) {
        slots_.emplace_back(++lastId_, std::move(slot));
        return lastId_;
    }
    void Disconnect(uint64_t id) {
        std::erase_if(slots_, [id](auto& s) { return s.first == id; });
    }
    void Clear() { slots_.clear(); }
    size_t Count() const { return slots_.size(); }
    /// Calls every slot connected when the emit began, in connection order.
    void Emit(Args... args) const {
        auto copy = slots_;
        for (auto& [id, slot] : copy) slot(args...);
    }

private:
    std::vector<std::pair<uint64_t, Slot>> slots_;
    uint64_t lastId_ = 0;
};

}  // namespace tiptoe
