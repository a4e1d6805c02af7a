/*
 * Thin, stateless wrappers give callers local calendar time and a thread sleep.
 */
#include "engine/platform/SystemTime.h"

#include <chrono>
#include <thread>

namespace tiptoe {

std::tm LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills our own struct, so threads share no static buffer.
    localtime_r(&now, &local);
    return local;
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tiptoe
