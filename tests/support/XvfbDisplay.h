#pragma once
// A private X server for window tests: Xvfb on a free display number, started once per test program and
// stopped when it exits, so the tests run from a plain shell. Falls back to an existing DISPLAY.
#include <string>

namespace tiptoe::testing {

/// Makes sure DISPLAY names a usable X server; false with `why` when there is none and no Xvfb.
bool EnsureDisplay(std::string& why);

}  // namespace tiptoe::testing
