#pragma once
// Typed signals: the one mechanism for run-time listeners. Connect returns a Subscription; the
// listener keeps it (usually as a member) and is disconnected when the Subscription is reset or goes,
// so a destroyed listener is never called. The owner keeps the Signal private and hands out its Sink,
// so listeners can connect but never emit.
//
//   class Panel : public Component {
//       Subscription skip_;
//       void OnEnable() override { skip_ = hub.OnSkip.Connect([this] { Skip(); }); }
//       void OnDisable() override { skip_.Reset(); }
//   };
//
// Connecting and disconnecting replace the slot list as a whole; an emit runs over the list as it
// stood when the emit began, so a slot that connects or disconnects during an emit changes only later
// emits. A Subscription may outlive its Signal.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tiptoe {

namespace detail {
/// The part of a signal a Subscription can reach without knowing its argument types.
class SignalCore {
public:
    virtual ~SignalCore() = default;
    virtual void Disconnect(uint64_t id) = 0;
    virtual bool IsConnected(uint64_t id) const = 0;
};
}  // namespace detail

/// Owns one connection to a Signal; disconnects it when reset, reassigned or destroyed. Move-only.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::SignalCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
    Subscription(Subscription&& other) noexcept : core_(std::move(other.core_)), id_(other.id_) {
        other.core_.reset();
    }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            core_ = std::move(other.core_);
            id_ = other.id_;
            other.core_.reset();
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    /// Disconnects now; does nothing when already disconnected or the signal is gone.
    void Reset() {
        if (auto core = core_.lock()) core->Disconnect(id_);
        core_.reset();
    }
    /// True while the slot is connected to a living signal.
    bool Connected() const {
        auto core = core_.lock();
        return core && core->IsConnected(id_);
    }

private:
    std::weak_ptr<detail::SignalCore> core_;
    uint64_t id_ = 0;
};

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    /// What a listener sees of a signal: connect only.
    class Sink {
    public:
        explicit Sink(Signal& signal) : signal_(signal) {}
        [[nodiscard]] Subscription Connect(Slot slot) { return signal_.Connect(std::move(slot)); }

    private:
        Signal& signal_;
    };

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    /// Appends a slot; it stays connected as long as the returned Subscription does.
    [[nodiscard]] Subscription Connect(Slot slot) {
        auto next = std::make_shared<List>(*core_->slots);
        next->emplace_back(++core_->lastId, std::move(slot));
        core_->slots = std::move(next);
        return Subscription(core_, core_->lastId);
    }
    /// Disconnects every slot (their Subscriptions read as disconnected).
    void Clear() { core_->slots = std::make_shared<const List>(); }
    size_t Count() const { return core_->slots->size(); }
    bool HasSubscribers() const { return !core_->slots->empty(); }
    /// Calls every slot connected when the emit began, in connection order.
    void Emit(Args... args) const {
        std::shared_ptr<const List> snapshot = core_->slots;
        for (const auto& [id, slot] : *snapshot) slot(args...);
    }

private:
    using List = std::vector<std::pair<uint64_t, Slot>>;
    struct Core : detail::SignalCore {
        std::shared_ptr<const List> slots = std::make_shared<const List>();
        uint64_t lastId = 0;
        void Disconnect(uint64_t id) override {
            for (size_t i = 0; i < slots->size(); ++i) {
                if ((*slots)[i].first != id) continue;
                auto next = std::make_shared<List>(*slots);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                slots = std::move(next);
                return;
            }
        }
        bool IsConnected(uint64_t id) const override {
            for (const auto& entry : *slots)
                if (entry.first == id) return true;
            return false;
        }
    };
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace tiptoe
