#pragma once
// Game time of one world: scale, scaled and unscaled frame time, the fixed physics step.

#include <cstdint>

namespace tiptoe {

class Time {
public:
    /// Global time scale: 0 holds routines, fades and physics; 0.25 runs the game at a quarter speed.
    float TimeScale() const { return timeScale_; }
    /// A negative or NaN scale counts as 0.
    void SetTimeScale(float scale) { timeScale_ = scale >= 0.0f ? scale : 0.0f; }

    /// Scaled seconds of this frame (what per-frame game code uses).
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    /// Real seconds of this frame, for work that goes on while paused.
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Game seconds of one physics step.
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds > 0.0f ? seconds : fixedDeltaTime_; }
    /// Scaled game seconds since the world started.
    double TimeSinceStart() const { return time_; }
    double UnscaledTimeSinceStart() const { return unscaledTime_; }
    /// Frames completed since the world started.
    uint64_t FrameCount() const { return frameCount_; }
    /// Longest frame, in real and in game time, the world accepts; longer frames are cut (game time falls
    /// behind), so a frame runs at most MaximumDeltaTime / FixedDeltaTime physics steps (17 by default).
    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    bool InFixedStep() const { return inFixedStep_; }

private:
    friend class World;
    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace tiptoe
