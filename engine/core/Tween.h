#pragma once
// A blend over time that a routine runs frame by frame (a move, a scale, a fade, a blend-shape
// weight): the check whether it is over, the step of progress, the clamped weight, in one place.
//
//   Tween tween(_fraction, 1.0f);
//   while (tween.Step(DeltaTime() / _speed)) {
//       t.SetLocalScale(glm::mix(from, to, tween.Clamped()));
//       co_await NextFrame{};
//   }
//
// The progress is a float the caller keeps (a member that others read or reset, or a local), so a
// tween that is stopped and started again goes on from where it got to unless the caller resets it.
#include <algorithm>

namespace tiptoe {

class Tween {
public:
    /// Where the blend stops: the first Step that finds the progress at `end` (Reached) or above it
    /// (Passed: one more frame when a step lands on `end` exactly, as the timed flights do).
    enum class Stop { Reached, Passed };

    Tween(float& progress, float end, Stop stop = Stop::Reached) : progress_(progress), end_(end), stop_(stop) {}

    /// False once the blend is over; otherwise moves the progress on by `step` and returns true.
    bool Step(float step) {
        if (stop_ == Stop::Reached ? !(progress_ < end_) : !(progress_ <= end_)) return false;
        progress_ += step;
        return true;
    }
    float Progress() const { return progress_; }
    /// The progress held to 0..1, the weight of a blend from 0 to 1.
    float Clamped() const { return std::clamp(progress_, 0.0f, 1.0f); }

private:
    float& progress_;
    float end_;
    Stop stop_;
};

}  // namespace tiptoe
