#pragma once
// Weak references to objects and components: a Ref reads as null once its target is destroyed,
// so a component may keep one to an object that can disappear (a handed-over item, a broken prop).
#include <memory>

namespace tiptoe {

/// Base of everything a Ref can point at; the token dies with the object.
class Trackable {
public:
    Trackable() = default;
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    /// Called when the object is destroyed: every Ref to it reads null from now on.
    void ExpireRefs() { token_.reset(); }
    const std::shared_ptr<char>& Token() const { return token_; }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>();
};

/// A pointer that turns null when the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    void Reset(T* target = nullptr) {
        ptr_ = target;
        if (target) {
            alive_ = target->Token();
        } else {
            alive_.reset();
        }
    }
    /// The target, or nullptr when unset or destroyed.
    T* Get() const { return ptr_ && !alive_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
};

}  // namespace tiptoe
