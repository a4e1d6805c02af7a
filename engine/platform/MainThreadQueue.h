#pragma once
// Work handed to the main thread: another thread (or a callback that must not run inside its caller)
// posts it, and the world runs it at the start of its next frame, in the order posted. Work posted while
// the queue runs waits for the following frame, so a callback never runs inside the step that posted it.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/World.h"

namespace tiptoe {

class MainThreadQueue : public Subsystem {
    struct Inbox {
        std::mutex mutex;
        std::vector<std::function<void()>> work;
    };

public:
    /// A handle any thread may keep: posting through it after the world has gone drops the work.
    class Poster {
    public:
        Poster() = default;
        /// Hands `work` to the main thread; false when the queue is gone.
        bool Post(std::function<void()> work) const;

    private:
        friend class MainThreadQueue;
        explicit Poster(std::weak_ptr<Inbox> inbox) : inbox_(std::move(inbox)) {}
        std::weak_ptr<Inbox> inbox_;
    };

    /// The world's queue, added to the world on first use.
    static MainThreadQueue& Of(World& world);

    Poster GetPoster() const { return Poster(inbox_); }
    /// Any thread.
    void Post(std::function<void()> work) const { GetPoster().Post(std::move(work)); }
    /// Work waiting for the next frame.
    size_t Pending() const;
    /// Runs everything posted before this call (the world calls it at the start of a frame).
    void RunPending();

    /// Headless runs repeat exactly: when set, work that another thread has promised (Expect) is waited
    /// for at the start of the next frame instead of arriving at whichever frame the thread finishes in.
    void SetWaitForPromised(bool wait) { waitForPromised_ = wait; }
    bool WaitsForPromised() const { return waitForPromised_; }
    /// Notes that `waitUntilPosted` blocks until another thread has posted its work (main thread only;
    /// used only while WaitsForPromised).
    void Expect(std::function<void()> waitUntilPosted);

    void BeginFrame(World&) override { RunPending(); }

private:
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    bool waitForPromised_ = false;
    std::vector<std::function<void()>> promised_;
};

}  // namespace tiptoe
