#include "engine/core/WorkerThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace tiptoe {
namespace {

using namespace std::chrono_literals;

thread_local int jobsOnThisThread = 0;

// A few jobs that each wait until all of them run, so they must run on as many threads at once.
struct Round {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    std::set<std::thread::id> threads;
    int onUsedThreads = 0;  // jobs that ran on a thread that had run a job before

    bool Run(int jobs) {
        for (int i = 0; i < jobs; ++i) {
            RunOnWorkerThread([this, jobs] {
                std::unique_lock lock(mutex);
                ++started;
                threads.insert(std::this_thread::get_id());
                onUsedThreads += jobsOnThisThread++ > 0 ? 1 : 0;
                changed.notify_all();
                // A pool that made a job wait behind a busy thread would never get here for all jobs.
                bool all = changed.wait_for(lock, 10s, [&] { return started >= jobs; });
                finished += all ? 1 : 0;
                changed.notify_all();
            });
        }
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return finished == jobs; });
    }
};

TEST(WorkerThreads, BusyWorkersNeverHoldUpAJobAndIdleOnesAreUsedAgain) {
    Round first;
    ASSERT_TRUE(first.Run(4)) << "jobs waited for each other: " << first.finished << " of 4 finished";
    EXPECT_EQ(first.threads.size(), 4u);
    EXPECT_EQ(first.threads.count(std::this_thread::get_id()), 0u);

    // The first round's threads went idle (give them a moment to come back to the queue): no new ones.
    std::this_thread::sleep_for(200ms);
    Round second;
    ASSERT_TRUE(second.Run(4));
    EXPECT_EQ(second.onUsedThreads, 4);
}

}  // namespace
}  // namespace tiptoe
