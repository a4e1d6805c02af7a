/*
 * Runs a job on a worker thread and hands back its int result, through callbacks posted to queues
 * or to a thread blocked in Wait. Worker and task share one State under its mutex. It passes two
 * stages: done once the result is stored, then posted once the callbacks waiting by then are
 * queued.
 */
#include "engine/platform/BackgroundTask.h"

#include "engine/core/WorkerThreads.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace tiptoe {

struct BackgroundTask::State {
    mutable std::mutex mutex;
    mutable std::condition_variable finished;
    bool done = false;
    bool posted = false;
    int result = 0;
    std::vector<std::pair<MainThreadQueue::Poster, std::function<void()>>> waiting;
};

std::shared_ptr<BackgroundTask> BackgroundTask::Run(std::function<int()> work) {
    auto state = std::make_shared<State>();
    // The job keeps the state alive, so the task may be dropped while it still runs.
    RunOnWorkerThread([state, work = std::move(work)] {
        int result = work();
        decltype(state->waiting) waiting;
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->result = result;
            // Taken under the lock that sets done, so a concurrent WhenDone either gets into this
            // list or sees done and posts for itself; no callback is lost.
            waiting.swap(state->waiting);
        }
        for (auto& [queue, then] : waiting) queue.Post(std::move(then));
        {
            std::lock_guard lock(state->mutex);
            state->posted = true;
        }
        state->finished.notify_all();
    });
    return std::shared_ptr<BackgroundTask>(new BackgroundTask(state));
}

bool BackgroundTask::Done() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

int BackgroundTask::Result() const {
    // Does not block: reads 0 until the work is done.
    std::lock_guard lock(state_->mutex);
    return state_->result;
}

void BackgroundTask::WhenDone(MainThreadQueue& queue, std::function<void()> then) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->done) {
            state_->waiting.emplace_back(queue.GetPoster(), std::move(then));
            // Captured instead of this, so the wait outlives a dropped task.
            std::shared_ptr<State> state = state_;
            // The worker posts before it lets Wait return, so the work is in the queue when this returns.
            queue.Expect([state] {
                std::unique_lock wait(state->mutex);
                state->finished.wait(wait, [&] { return state->posted; });
            });
            return;
        }
    }
    // May overtake earlier callbacks the worker is still posting.
    queue.Post(std::move(then));
}

void BackgroundTask::Wait() const {
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [&] { return state_->posted; });
}

}  // namespace tiptoe
