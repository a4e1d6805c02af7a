/*
 * Passes work between threads through a locked inbox, which posters hold only weakly. RunPending
 * first waits for promised work, then takes the whole inbox and runs it.
 */
#include "engine/platform/MainThreadQueue.h"

namespace tiptoe {

bool MainThreadQueue::Poster::Post(std::function<void()> work) const {
    std::shared_ptr<Inbox> inbox = inbox_.lock();
    if (!inbox) return false;
    std::lock_guard lock(inbox->mutex);
    inbox->work.push_back(std::move(work));
    return true;
}

MainThreadQueue& MainThreadQueue::Of(World& world) {
    if (MainThreadQueue* queue = world.Get<MainThreadQueue>()) return *queue;
    return world.AddSubsystem(std::make_unique<MainThreadQueue>());
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->work.size();
}

void MainThreadQueue::Expect(std::function<void()> waitUntilPosted) {
    if (waitForPromised_) promised_.push_back(std::move(waitUntilPosted));
}

void MainThreadQueue::RunPending() {
    std::vector<std::function<void()>> waits;
    waits.swap(promised_);
    // Waited for without holding the lock, because the other threads need it to post.
    for (auto& wait : waits) wait();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(inbox_->mutex);
        batch.swap(inbox_->work);
    }
    // Run from a private batch with the lock released, so work may itself post without deadlock;
    // that lands in the inbox for the next run.
    for (auto& work : batch) work();
}

}  // namespace tiptoe
