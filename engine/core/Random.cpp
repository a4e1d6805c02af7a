#include "engine/core/Random.h"

namespace tiptoe {

int Random::Range(int low, int high) {
    if (high <= low) return low;
    // Own arithmetic instead of std::uniform_int_distribution: its results differ between standard
    // libraries, and seeded runs must repeat on every machine.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x;
    do {
        x = engine_();
    } while (x >= limit);
    return static_cast<int>(low + static_cast<int64_t>(x % span));
}

float Random::Range(float low, float high) {
    if (high <= low) return low;
    double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
    return static_cast<float>(low + (high - low) * unit);
}

}  // namespace tiptoe
