#pragma once
// An event of the reward hub: an ordered list of handlers, each an operation bound to its subscriber.
// Two handlers are equal when both the subscriber and the operation are the same, so a screen can
// unsubscribe with a handler it makes afresh. Subscribing and unsubscribing replace the list as a
// whole; a raise runs over the list as it stood when the raise began.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace tiptoe {

/// An operation without result bound to its subscriber object.
template <class... Args>
class RewardHandler {
public:
    /// Binds `operation` of `subscriber`; the subscriber must outlive its subscription.
    template <class T>
    static RewardHandler Bind(T* subscriber, void (T::*operation)(Args...)) {
        RewardHandler h;
        h.subscriber_ = subscriber;
        h.type_ = typeid(T);
        static_assert(sizeof(operation) <= sizeof(h.operation_), "member pointer larger than expected");
        std::memcpy(h.operation_.data(), &operation, sizeof(operation));
        h.call_ = [subscriber, operation](Args... args) { (subscriber->*operation)(args...); };
        return h;
    }

    /// Runs the bound operation.
    void operator()(Args... args) const { call_(args...); }
    /// Same subscriber and same operation.
    bool operator==(const RewardHandler& other) const {
        return subscriber_ == other.subscriber_ && type_ == other.type_ && operation_ == other.operation_;
    }

private:
    RewardHandler() = default;
    const void* subscriber_ = nullptr;
    std::type_index type_ = typeid(void);
    // The member pointer's bytes identify the operation (member pointers of different classes do not
    // compare).
    std::array<unsigned char, 2 * sizeof(void*)> operation_{};
    std::function<void(Args...)> call_;
};

/// An ordered list of handlers of one reward.
template <class... Args>
class RewardEvent {
public:
    using Handler = RewardHandler<Args...>;

    /// Appends the handler (a handler subscribed twice runs twice).
    void Subscribe(const Handler& handler) {
        auto next = std::make_shared<std::vector<Handler>>(*list_);
        next->push_back(handler);
        list_ = std::move(next);
    }
    /// Removes the last handler equal to `handler`; does nothing when there is none.
    void Unsubscribe(const Handler& handler) {
        for (size_t i = list_->size(); i-- > 0;) {
            if ((*list_)[i] == handler) {
                auto next = std::make_shared<std::vector<Handler>>(*list_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                list_ = std::move(next);
                return;
            }
        }
    }
    /// Runs every handler of the list as it stands now, in subscription order.
    void Raise(Args... args) const {
        std::shared_ptr<const std::vector<Handler>> snapshot = list_;
        for (const Handler& h : *snapshot) h(args...);
    }
    bool HasSubscribers() const { return !list_->empty(); }
    size_t Count() const { return list_->size(); }
    /// Forgets every handler (tests).
    void Clear() { list_ = std::make_shared<const std::vector<Handler>>(); }

private:
    std::shared_ptr<const std::vector<Handler>> list_ = std::make_shared<const std::vector<Handler>>();
};

}  // namespace tiptoe
