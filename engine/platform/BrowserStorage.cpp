#include "engine/platform/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tiptoe {

void PersistDataFolder() {
#ifdef __EMSCRIPTEN__
    // The page's hook batches requests that arrive while a copy is under way.
    EM_ASM({
        if (typeof window !== 'undefined' && window.tiptoe && window.tiptoe.flush) window.tiptoe.flush();
    });
#endif
}

}  // namespace tiptoe
