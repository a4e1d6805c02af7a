#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the world on the main thread.
//
//   Routine Blink() {
//       while (true) {
//           light->SetEnabled(!light->Enabled());
//           co_await WaitSeconds(0.5f);   // game seconds: held while the time scale is 0
//       }
//   }
//   StartRoutine(Blink());
//
// Waits: WaitSeconds (scaled game time), WaitRealSeconds (unscaled), NextFrame, EndOfFrame,
// WaitUntil(condition, checked once a frame), WaitRoutine(handle), or co_await another Routine to run
// it to its end. Routines resume after the frame's Updates; EndOfFrame waits resume after everything
// else of the frame. A stopped routine never resumes.
#include "engine/core/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace tiptoe {

class Component;
class RoutineScheduler;

/// Identifies a started routine; stays safe to use after the routine ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, Routine };

class [[nodiscard]] Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        RoutineScheduler* scheduler = nullptr;
        Component* owner = nullptr;
        uint64_t id = 0;
        WaitKind wait = WaitKind::None;
        double until = 0.0;
        uint64_t frame = 0;
        std::function<bool()> condition;
        uint64_t waitFor = 0;
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // co_await on a Routine starts it under the same owner and waits for its end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// ---- awaitables ----

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Waits until `predicate(args...)` holds, checked once a frame:
///   co_await WaitUntil{[this] { return done; }};
///   co_await WaitUntil{[](const std::shared_ptr<HttpRequest>& r) { return r->Done(); }, request};
/// The predicate may capture only what needs no destructor (this, pointers, references, numbers); what
/// the wait must keep alive goes in as an argument. GCC 12 copies a lambda made inside a co_await
/// expression bit for bit into the coroutine frame and then destroys both copies, so a captured
/// shared_ptr or string is released twice; the arguments are ordinary parameters, which it keeps right.
class WaitUntil {
public:
    template <class Predicate, class... Args>
        requires std::is_trivially_destructible_v<Predicate> && std::is_invocable_r_v<bool, Predicate&, Args&...>
    explicit WaitUntil(Predicate predicate, Args... args)
        : condition_([predicate, ... kept = std::move(args)]() mutable -> bool { return predicate(kept...); }) {}

    bool await_ready() { return condition_(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

struct WaitRoutine {
    RoutineHandle routine;
    bool await_ready() const noexcept { return routine.id == 0; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// The clock a scheduler reads; the world fills it at the start of every frame.
struct RoutineClock {
    double scaledTime = 0.0;
    double realTime = 0.0;
    uint64_t frame = 0;
};

/// Runs the routines of one world. Owned by the World; components reach it through StartRoutine.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Registers the routine and runs it up to its first wait.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    /// Live routines (for tests and the inspector).
    size_t Count() const;
    size_t CountOwnedBy(const Component* owner) const;

    /// Resumes every routine whose wait is over (all but end-of-frame waits).
    void ResumeFrame();
    /// Resumes the routines waiting for the end of this frame.
    void ResumeEndOfFrame();

    RoutineClock& Clock() { return clock_; }
    const RoutineClock& Clock() const { return clock_; }

private:
    struct Record {
        uint64_t id = 0;
        Component* owner = nullptr;
        Routine::Handle handle;
        bool executing = false;
        bool stopRequested = false;
        bool dead = false;
    };

    RoutineHandle Register(Component* owner, Routine::Handle handle);
    bool Ready(const Routine::promise_type& p, bool endOfFrame) const;
    void ResumeAt(size_t index);
    void Kill(size_t index);
    void Compact();
    Record* Find(uint64_t id);
    const Record* Find(uint64_t id) const;

    std::vector<Record> records_;
    RoutineClock clock_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace tiptoe
