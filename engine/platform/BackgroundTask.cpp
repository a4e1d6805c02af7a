#include "engine/platform/BackgroundTask.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tiptoe {

struct BackgroundTask::State {
    mutable std::mutex mutex;
    mutable std::condition_variable finished;
    bool done = false;
    int result = 0;
    std::vector<std::pair<MainThreadQueue::Poster, std::function<void()>>> waiting;
};

std::shared_ptr<BackgroundTask> BackgroundTask::Run(std::function<int()> work) {
    auto state = std::make_shared<State>();
    // Detached: the thread keeps the state alive, so the task may be dropped while it still runs.
    std::thread([state, work = std::move(work)] {
        int result = work();
        decltype(state->waiting) waiting;
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->result = result;
            waiting.swap(state->waiting);
        }
        state->finished.notify_all();
        for (auto& [queue, then] : waiting) queue.Post(std::move(then));
    }).detach();
    return std::shared_ptr<BackgroundTask>(new BackgroundTask(state));
}

bool BackgroundTask::Done() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

int BackgroundTask::Result() const {
    std::lock_guard lock(state_->mutex);
    return state_->result;
}

void BackgroundTask::WhenDone(const MainThreadQueue::Poster& queue, std::function<void()> then) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->done) {
            state_->waiting.emplace_back(queue, std::move(then));
            return;
        }
    }
    queue.Post(std::move(then));
}

void BackgroundTask::Wait() const {
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [&] { return state_->done; });
}

}  // namespace tiptoe
