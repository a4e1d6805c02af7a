#pragma once
// The one seedable random generator that serves every random draw of a world, so runs repeat.
#include <cstdint>
#include <random>

namespace tiptoe {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    /// A whole number in the half-open range [low, high); low when the range is empty.
    int Range(int low, int high);
    /// A number in the closed range [low, high].
    float Range(float low, float high);
    /// A number in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace tiptoe
