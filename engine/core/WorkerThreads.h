#pragma once
// Work for threads that outlive it. A job goes to an idle worker thread, or to a new one when all are
// busy; worker threads are never ended, so there are as many as jobs ever ran at once (a handful).
// In the browser a thread that ends hands its stack and thread data back to the heap from the main
// thread while the worker is still unwinding on them; with threads started per job the game's heap was
// seen corrupted there (a worker stopping in the allocator). Kept threads never take that path.
#include <functional>

namespace tiptoe {

/// Runs `job` on a worker thread; returns at once. The job must not throw.
void RunOnWorkerThread(std::function<void()> job);

}  // namespace tiptoe
