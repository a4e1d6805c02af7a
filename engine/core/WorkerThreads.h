#pragma once
// Work for threads that outlive it. A job goes to an idle worker thread, or to a new one when all are
// busy; worker threads are never ended, so there are as many as jobs ever ran at once (a handful). In the
// browser every thread is a Web Worker taken from a small pool made at start-up (a thread beyond it
// starts only once the page's script returns to the browser): kept threads keep within that pool.
#include <functional>

namespace tiptoe {

/// Runs `job` on a worker thread; returns at once. The job must not throw.
void RunOnWorkerThread(std::function<void()> job);

}  // namespace tiptoe
