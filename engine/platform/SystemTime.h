#pragma once
// The system's clock and sleeping, for game code, which makes no system call of its own.
#include <ctime>

namespace tiptoe {

/// The local calendar time now, as the system's time zone gives it.
std::tm LocalTimeNow();

/// Blocks the calling thread for `milliseconds` (a worker thread's simulated work; never the frame).
void SleepMilliseconds(int milliseconds);

}  // namespace tiptoe
