#pragma once
// Saved counters (coins, counts) stop at their type's limits instead of overflowing: a payout past the
// limit would otherwise be saved negative, and signed overflow is undefined behaviour.
#include <concepts>
#include <limits>

namespace tiptoe {

/// a + b, held at the limits of T.
template <std::integral T>
constexpr T SaturatingAdd(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace tiptoe
