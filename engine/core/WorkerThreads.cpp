#include "engine/core/WorkerThreads.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tiptoe {

namespace {

class WorkerPool {
public:
    void Run(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ >= jobs_.size()) {
            wake_.notify_one();
            return;
        }
        std::thread([this] { Serve(); }).detach();
    }

private:
    void Serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            --idle_;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // its captures go before the thread counts as idle again
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    size_t idle_ = 0;
};

}  // namespace

void RunOnWorkerThread(std::function<void()> job) {
    // Never destroyed: its threads wait on it until the process ends.
    static WorkerPool* pool = new WorkerPool();
    pool->Run(std::move(job));
}

}  // namespace tiptoe
