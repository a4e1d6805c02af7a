// Log lines: texts from outside made safe for one line, and listeners that hear lines from any thread
// exactly as long as their subscription holds.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace tiptoe {
namespace {

TEST(LogQuoteTest, ControlCharactersAreEscapedAndLongTextsCut) {
    struct Case {
        std::string text;
        size_t max;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain https://x.example/a.png", 300, "plain https://x.example/a.png"},
        {"a\nerror: forged", 300, "a\\nerror: forged"},
        {"cr\r\ttab\x1b[31m\x7f", 300, "cr\\r\\ttab\\x1b[31m\\x7f"},
        {"back\\slash", 300, "back\\\\slash"},
        {"abcdefgh", 4, "abcd... (8 bytes)"},
        // Not cut inside a character: "é" is two bytes, the cut falls back before it.
        {"ab\xc3\xa9zz", 3, "ab... (6 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::Quote(c.text, c.max), c.quoted) << c.text;
}

// Keeps stderr quiet for a test that writes many lines.
struct QuietLog {
    QuietLog() { Log::SetEcho(false); }
    ~QuietLog() { Log::SetEcho(true); }
};

TEST(LogListenerTest, AListenerHearsLinesOnlyWhileItsSubscriptionHolds) {
    QuietLog quiet;
    std::vector<std::string> heard;
    Subscription second;
    Subscription first = Log::Connect([&](LogLevel level, std::string_view line) {
        heard.push_back("first " + std::string(line) + (level == LogLevel::Warning ? " (warning)" : ""));
        // A listener may write in turn, and may drop another listener before that one hears this line.
        if (line == "drop") second.Reset();
        if (line == "echo") Log::Info("echoed");
    });
    second = Log::Connect([&](LogLevel, std::string_view line) { heard.push_back("second " + std::string(line)); });
    Log::Warning("one");
    Log::Info("echo");
    Log::Info("drop");
    Log::Info("after drop");
    first.Reset();
    Log::Info("after reset");
    EXPECT_FALSE(first.Connected());
    EXPECT_EQ(heard, (std::vector<std::string>{"first one (warning)", "second one", "first echo", "first echoed",
                                               "second echoed", "second echo", "first drop", "first after drop"}));
}

// Lines written on worker threads while the main thread connects and resets listeners: nothing may run
// a listener after its Reset returned (its owner may be gone by then), and nothing may tear the list.
TEST(LogListenerTest, LinesFromWorkerThreadsNeverReachAListenerAfterItsReset) {
    QuietLog quiet;
    struct Owner {
        std::atomic<bool> gone{false};
    };
    std::deque<Owner> owners;  // kept to the end, so a late call reads a flag rather than freed memory
    std::atomic<int> heard{0};
    std::atomic<int> late{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&stop, t] {
            for (int line = 1; !stop; ++line) {
                Log::Info("worker " + std::to_string(t));
                if (line % 8 == 0) std::this_thread::yield();  // the main thread gets its turn at the lock
            }
        });
    // At least 3,000 subscriptions, and on until the listeners heard a good many lines however slowly
    // the writers got going.
    for (int i = 0; i < 1000000 && (i < 3000 || heard < 1000); ++i) {
        Owner& owner = owners.emplace_back();
        Subscription lines = Log::Connect([&owner, &heard, &late](LogLevel, std::string_view line) {
            if (owner.gone) ++late;
            if (line.starts_with("worker ")) ++heard;
        });
        std::this_thread::yield();
        lines.Reset();
        owner.gone = true;
    }
    stop = true;
    for (std::thread& writer : writers) writer.join();
    EXPECT_GT(heard.load(), 0) << "the listeners heard no worker's line";
    EXPECT_EQ(late.load(), 0) << "listeners called after their Reset";
}

}  // namespace
}  // namespace tiptoe
