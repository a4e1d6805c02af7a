#pragma once
// A one-shot computation with an integer result on a worker thread. The main thread never
// waits for it: it asks to be called back once the task has completed, and the call arrives through
// the world's MainThreadQueue (at the next frame, also when the task had completed already).
#include <functional>
#include <memory>

#include "engine/platform/MainThreadQueue.h"

namespace tiptoe {

class BackgroundTask {
public:
    /// Starts `work` on a worker thread (engine/core/WorkerThreads.h). The thread touches only the task's own state.
    static std::shared_ptr<BackgroundTask> Run(std::function<int()> work);

    bool Done() const;
    /// The result; 0 until Done.
    int Result() const;
    /// Calls `then` on the main thread, through `queue`, once the task has completed (a queue that waits
    /// for promised work delivers it at its next frame).
    void WhenDone(MainThreadQueue& queue, std::function<void()> then);
    /// Blocks until the task has completed (tests and shutdown only).
    void Wait() const;

    struct State;

private:
    explicit BackgroundTask(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace tiptoe
