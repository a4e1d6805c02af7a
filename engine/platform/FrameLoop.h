#pragma once
// The frame loop of the executable. On the desktop it is a plain loop; in a browser the page must never
// block, so the browser calls one frame at a time (once per display refresh) and RunFrameLoop returns
// at once: whatever the frames use must outlive the call (the callers hand it over in the lambdas).
#include <functional>

namespace tiptoe {

/// Calls `frame` until it returns false, then `finished` once. Returns after `finished` on the desktop;
/// on the web it returns at once and the frames follow from the browser.
void RunFrameLoop(std::function<bool()> frame, std::function<void()> finished);

/// True where RunFrameLoop returns before the frames have run (the web).
bool FrameLoopReturnsAtOnce();

}  // namespace tiptoe
