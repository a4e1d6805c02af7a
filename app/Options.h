#pragma once
// The executable's command line.
#include <filesystem>
#include <string>
#include <vector>

namespace tiptoe {

struct AppOptions {
    bool headless = false;
    int frames = -1;                // stop after this many frames (-1: run until quit)
    uint64_t seed = 1;
    std::filesystem::path dataDir;  // empty: the user's data folder
    std::filesystem::path contentDir;
    int scene = 0;
    std::filesystem::path sceneFile;  // a scene file to start with instead of a numbered scene
    std::filesystem::path script;
    std::filesystem::path record;      // with a script: the plain script of the run, written at its end
    std::filesystem::path screenshot;  // written after the last frame
    float frameTime = 1.0f / 60.0f;    // headless (and --repeatable) frame time
    // --repeatable: a window run that repeats as a headless one does (the fixed frame time, loads finished
    // on their frame, every scene started alike), so a recorded walkthrough replays in a window and its
    // pictures show the run the test saw. Headless runs always repeat.
    bool repeatable = false;
    bool Repeats() const { return headless || repeatable; }
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    int quality = -1;   // rendering quality level, 0 Fastest to 3 High (-1: the saved setting)
    bool vsync = true;  // wait for the display's refresh (off for benchmarks)
    // --level MODE:LEVEL (zero-based, as the saved currentMode and currentLevel): the level to start at,
    // unlocked up to it before the first scene loads. -1: as saved.
    int levelMode = -1;
    int level = -1;
    // --level-index PATH (a content path): the level index the game-play scene plays instead of its own.
    std::string levelIndex;
    bool help = false;
};

/// Usage text for --help.
std::string Usage();
/// The one line shown under an option error.
std::string UsageLine();

/// Reads the command line into options. Returns the errors, one sentence each naming the flag and
/// the value: a bad or missing value, an empty path, an unknown flag. Any error means the game does
/// not start (a typo must not turn into a headless run that never ends).
std::vector<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& options);

}  // namespace tiptoe
