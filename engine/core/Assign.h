#pragma once
// For property setters that act only on a change (rebuild a shape, queue a body).
#include <utility>

namespace tiptoe {

/// Stores `value` in `field` and says whether it differed from what was there.
template <class V>
bool AssignIfChanged(V& field, V value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace tiptoe
