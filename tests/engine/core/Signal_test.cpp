// Signals and their subscription handles: a listener is connected exactly as long as its handle.
#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tiptoe {
namespace {

TEST(SignalTest, ASubscriptionConnectsUntilItIsResetMovedOverOrGone) {
    Signal<int> changed;
    std::vector<std::string> heard;
    Subscription a = changed.Connect([&](int v) { heard.push_back("a" + std::to_string(v)); });
    {
        Subscription b = changed.Connect([&](int v) { heard.push_back("b" + std::to_string(v)); });
        changed.Emit(1);
    }
    changed.Emit(2);  // b went with its scope
    Subscription c = changed.Connect([&](int v) { heard.push_back("c" + std::to_string(v)); });
    c = std::move(a);  // c's own slot is dropped, a's slot now belongs to c
    EXPECT_FALSE(a.Connected());
    changed.Emit(3);
    c.Reset();
    changed.Emit(4);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
    EXPECT_EQ(changed.Count(), 0u);
}

TEST(SignalTest, AnEmitRunsOverTheSlotsConnectedWhenItBegan) {
    Signal<> tick;
    std::vector<std::string> heard;
    Subscription late, second;
    Subscription first = tick.Connect([&] {
        heard.push_back("first");
        second.Reset();
        late = tick.Connect([&] { heard.push_back("late"); });
    });
    second = tick.Connect([&] { heard.push_back("second"); });
    tick.Emit();
    tick.Emit();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first", "late"}));
}

TEST(SignalTest, ASubscriptionMayOutliveItsSignalAndClearDisconnectsAll) {
    Subscription kept;
    auto signal = std::make_unique<Signal<>>();
    Subscription cleared = signal->Connect([] {});
    kept = signal->Connect([] {});
    signal->Clear();
    EXPECT_FALSE(cleared.Connected());
    kept = signal->Connect([] {});
    EXPECT_TRUE(kept.Connected());
    signal.reset();
    EXPECT_FALSE(kept.Connected());
    kept.Reset();  // the signal is gone: nothing to do, nothing touched
}

}  // namespace
}  // namespace tiptoe
