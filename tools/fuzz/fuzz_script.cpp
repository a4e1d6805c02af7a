// Fuzz target: bytes as a test script, run by the script driver against a small loaded scene for at
// most kMaxFrames frames (the app's headless loop, without a window).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/ScriptRunner.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "tools/fuzz/FuzzWorld.h"

using namespace tiptoe;

namespace {
constexpr int kMaxFrames = 200;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    // The driver prints results on stdout; keep the fuzzer's output readable.
    if (!std::getenv("TIPTOE_FUZZ_VERBOSE")) (void)std::freopen("/dev/null", "w", stdout);
    fuzz::RegisterTypes();
    fuzz::ContentRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto prefs = PreferenceStore::OpenInMemory();
    PlayerPrefs::Attach(prefs.get());
    Analytics::Reset();
    {
        World world;
        world.Scenes().SetContentRoot(fuzz::ContentRoot());
        world.Scenes().SetWaitForReader(true);
        std::vector<std::string> errors;
        if (!world.Scenes().LoadFileNow(fuzz::ContentRoot() / "scenes/small.json", errors)) std::abort();

        ScriptRunner runner(world);
        runner.LoadText("fuzz.tts", text);
        for (int frame = 0; frame < kMaxFrames && !world.QuitRequested(); ++frame) {
            if (!runner.BeforeFrame()) break;
            world.Frame(1.0f / 60.0f);
            runner.AfterFrame();
        }
        if (std::getenv("TIPTOE_FUZZ_VERBOSE") && runner.FailedScript())
            std::fprintf(stderr, "%s\n", runner.Error().c_str());
    }
    PlayerPrefs::Attach(nullptr);
    return 0;
}
