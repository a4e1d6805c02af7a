// A flying coin: one second from its start to a (moving) target along a sideways arc, then gone.
#include "game/ui/CoinMove.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {
namespace {

class CoinMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallInput(world);
        InstallUi(world, {1280, 720});
        GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* counter = world.CreateObject("Counter", canvas);
        target = counter->AddComponent<RectTransform>();
        target->anchorMin = target->anchorMax = {1, 1};
        target->anchoredPosition = {-100, -50};  // window point (1180, 670), origin bottom left
        coinObject = world.CreateObject("Coin", canvas);
        coinObject->AddComponent<RectTransform>()->anchorMin = {0, 0};
        coinObject->GetComponent<RectTransform>()->anchorMax = {0, 0};
        coin = coinObject->AddComponent<CoinMove>();
        coin->animationCurve = AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}});
        coin->directionFactor = -1;
        started = coin->OnStart.Connect([this] { events.push_back("start"); });
        completed = coin->OnComplete.Connect([this] {
            events.push_back("complete");
            landed = CoinAt();
        });
        world.Step(1);
    }
    Vec2 CoinAt() const { return coinObject->GetComponent<RectTransform>()->GetWorldPosition(); }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.Frame(1.0f / 60.0f);
    }

    World world;
    RectTransform* target = nullptr;
    GameObject* coinObject = nullptr;
    CoinMove* coin = nullptr;
    std::vector<std::string> events;
    Subscription started, completed;
    Vec2 landed{-1.0f};
};

TEST_F(CoinMoveTest, ArcsToTheChosenSideAndLandsOnTheTarget) {
    Ref<GameObject> alive(coinObject);
    coin->SetCoinsMove({200, 100, 0}, target);
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
    // The first step ran inside the call with this frame's time; 29 more make half a second.
    for (int i = 0; i < 29; ++i) world.Frame(1.0f / 60.0f);
    // Mid-flight: halfway along the line, pushed the full 600 units to the negative x side.
    Vec2 mid = CoinAt();
    EXPECT_NEAR(mid.x, (200 + 1180) / 2.0f - 600.0f, 0.01f);
    EXPECT_NEAR(mid.y, (100 + 670) / 2.0f, 0.01f);
    Seconds(0.47);
    ASSERT_TRUE(alive);
    // The target moves: the coin follows it and lands on it (the curve is 0 past its end).
    target->anchoredPosition = {-300, -50};
    Seconds(0.1);
    EXPECT_FALSE(alive) << "the coin removes itself when it lands";
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
    EXPECT_NEAR(landed.x, 980.0f, 0.01f);
    EXPECT_NEAR(landed.y, 670.0f, 0.01f);
}

TEST_F(CoinMoveTest, StandsStillWhileTheTimeScaleIsZero) {
    coin->SetCoinsMove({200, 100, 0}, target);
    Seconds(0.3);
    Vec2 before = CoinAt();
    world.GetTime().SetTimeScale(0.0f);
    Seconds(2.0);
    EXPECT_NEAR(CoinAt().x, before.x, 1e-3);
    EXPECT_NEAR(CoinAt().y, before.y, 1e-3);
    EXPECT_EQ(events.size(), 1u);
    world.GetTime().SetTimeScale(1.0f);
    Seconds(0.75);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(CoinMoveTest, TheSidewaysOffsetStaysWithinTheArcWhateverTheCurve) {
    struct Case {
        float peak;  // the curve's value halfway
        float side;  // the offset the coin gets there
    };
    for (Case c : {Case{2.0f, 600.0f}, Case{-1.0f, 0.0f}, Case{0.25f, 150.0f}}) {
        SCOPED_TRACE(c.peak);
        GameObject* o = world.CreateObject("Coin" + std::to_string(c.peak), world.Find("Canvas"));
        o->AddComponent<RectTransform>();
        auto* flying = o->AddComponent<CoinMove>();
        flying->animationCurve = AnimationCurve({{0, 0}, {0.5f, c.peak}, {1, 0}});
        flying->SetCoinsMove({200, 100, 0}, target);
        for (int i = 0; i < 29; ++i) world.Frame(1.0f / 60.0f);
        EXPECT_NEAR(o->GetComponent<RectTransform>()->GetWorldPosition().x, (200 + 1180) / 2.0f + c.side, 0.01f);
    }
}

}  // namespace
}  // namespace tiptoe
