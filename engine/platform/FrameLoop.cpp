#include "engine/platform/FrameLoop.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tiptoe {

#ifdef __EMSCRIPTEN__

namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<void()> finished;
};

void OneFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> owned(loop);
    owned->finished();
    // The page shows what comes after the game (a way to play again).
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
}
}  // namespace

void RunFrameLoop(std::function<bool()> frame, std::function<void()> finished) {
    auto* loop = new Loop{std::move(frame), std::move(finished)};
    // 0 frames per second: follow the browser's display refresh (requestAnimationFrame).
    emscripten_set_main_loop_arg(OneFrame, loop, 0, false);
}

bool FrameLoopReturnsAtOnce() { return true; }

#else

void RunFrameLoop(std::function<bool()> frame, std::function<void()> finished) {
    while (frame()) {
    }
    finished();
}

bool FrameLoopReturnsAtOnce() { return false; }

#endif

}  // namespace tiptoe
