#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/AuthoringCommands.h"
#include "app/Options.h"
#include "app/RealtimeCommands.h"
#include "app/RealtimeHost.h"
#include "app/ScriptRecorder.h"
#include "app/ScriptRunner.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/GameConfig.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/setup/Engine.h"
#include "game/GameTypes.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/level/GamePlayManager.h"

namespace tiptoe {

namespace {

void Say(const std::string& line) { std::fprintf(stderr, "tiptoe: %s\n", line.c_str()); }

/// The game cannot start as asked: each reason, then the usage line. The exit status of a bad command line.
int RefuseToStart(const std::vector<std::string>& reasons, const std::string& where = {}) {
    for (auto& r : reasons) Say("error: " + (where.empty() ? "" : where + ": ") + r);
    std::fprintf(stderr, "%s\n", UsageLine().c_str());
    return 2;
}

/// Saved progress and analytics in the data folder; an unusable folder means playing without saving.
std::unique_ptr<PreferenceStore> OpenStore(const AppOptions& options, World& world) {
    DataDir::Result dir = DataDir::Resolve(options.dataDir);
    if (!dir.Ok()) {
        Say("warning: " + dir.error + "; progress will not be saved this time");
        return PreferenceStore::OpenInMemory();
    }
    world.Scenes().SetDataRoot(dir.path);
    Analytics::Initialize(dir.path);
    PlatformSettings::Open(dir.path / PlatformSettings::DefaultFileName);
    return PreferenceStore::Open(dir.path / PreferenceStore::DefaultFileName);
}

/// The script's first line for a recording written to another folder: relative --scene-file and
/// --content paths are made relative to the recording, so that it replays from where it lies.
std::optional<std::string> RebasedHeader(const std::vector<std::string>& header, const std::filesystem::path& scriptDir,
                                        const std::filesystem::path& recordDir) {
    namespace fs = std::filesystem;
    std::string line = "#!";
    bool rebased = false;
    for (size_t i = 0; i < header.size(); ++i) {
        std::string word = header[i];
        if (i > 0 && (header[i - 1] == "--scene-file" || header[i - 1] == "--content") && fs::path(word).is_relative()) {
            std::error_code ec;
            fs::path target = fs::weakly_canonical(fs::absolute(scriptDir.empty() ? fs::path(".") : scriptDir) / word, ec);
            fs::path folder = fs::weakly_canonical(fs::absolute(recordDir.empty() ? fs::path(".") : recordDir), ec);
            word = target.lexically_relative(folder).generic_string();
            rebased = true;
        }
        if (word.empty() || word.find_first_of(" \t\"#\\") != std::string::npos) {
            std::string quoted = "\"";
            for (char c : word) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
            word = quoted + "\"";
        }
        line += " " + word;
    }
    if (!rebased) return std::nullopt;
    return line;
}

/// A headless run starts each scene alike however it was reached, so that a level's walkthrough holds
/// both on its own and after the levels before it in the run of the mode: the physics steps fall on
/// the same frames from the scene's start, and the random generator starts again from the run's seed
/// (so the first scene of a run starts as it always did). Holds while the returned subscription does.
Subscription StartScenesAlike(World& world, uint64_t seed) {
    return world.Scenes().SceneStarting().Connect([&world, seed](int) {
        world.RestartFixedClock();
        world.GetRandom().Seed(seed);
        if (auto* physics = world.Get<PhysicsWorld>()) physics->RestartWhenEmpty();
    });
}

/// --level MODE:LEVEL, as a level designer's launcher would: the saved current mode and level, that
/// mode unlocked up to the level (never locked down from further on; mode 1 opens only once mode 0 is
/// done, so starting in mode 1 unlocks all of mode 0 as well), and what a player who got there has
/// saved on the way: the first launch's sound and music switches (as the splash sets them) and, past the
/// very first level, the game's opening cut scene seen. So a level plays the same started this way as
/// reached by playing the levels before it.
void StartAtLevel(const AppOptions& options) {
    if (options.levelMode < 0) return;
    using P = PlayerPrefsHandler;
    P::SetCurrentMode(options.levelMode);
    P::SetCurrentLevel(options.level);
    if (options.levelMode == 0) {
        P::SetMode0_UnlockLevel(std::max(P::Mode0_UnlockLevel(), options.level + 1));
    } else {
        P::SetMode0_UnlockLevel(std::max(P::Mode0_UnlockLevel(), P::Mode0TotalLevels));
        P::SetMode1_UnlockLevel(std::max(P::Mode1_UnlockLevel(), options.level + 1));
    }
    if (PlayerPrefs::GetInt("FirstPlay", 0) == 0) {
        PlayerPrefs::SetInt("FirstPlay", 1);
        PlayerPrefs::SetInt("Sound", 1);
        PlayerPrefs::SetInt("Music", 1);
    }
    if (options.levelMode > 0 || options.level > 0) P::SetBool("StartingCutScene", true);
}

bool LoadFirstScene(World& world, const AppOptions& options) {
    if (!options.sceneFile.empty()) {
        std::vector<std::string> errors;
        if (world.Scenes().LoadFileNow(options.sceneFile, errors)) return true;
        Say("the scene file " + options.sceneFile.string() + " could not be loaded (see the messages above)");
        return false;
    }
    int scene = options.scene;
    if (!world.Scenes().HasScene(scene)) {
        Say("warning: there is no scene " + std::to_string(scene) + "; starting with the splash");
        scene = 0;
    }
    world.Scenes().LoadScene(scene);
    return true;
}

}  // namespace

int RunApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunApp(args);
}

int RunApp(const std::vector<std::string>& args) {
    AppOptions options;
    if (auto errors = ParseOptions(args, options); !errors.empty()) return RefuseToStart(errors);
    if (options.help) {
        std::printf("%s", Usage().c_str());
        return 0;
    }
    if (!options.record.empty() && options.script.empty()) return RefuseToStart({"--record needs --script FILE"});

    // A script may carry its own options on its first line; the command line wins over them.
    auto worldOwner = std::make_unique<World>(options.seed);
    World& world = *worldOwner;
    std::unique_ptr<ScriptRunner> script;
    if (!options.script.empty()) {
        script = std::make_unique<ScriptRunner>(world);
        if (!script->Load(options.script)) return RefuseToStart({script->Error()});
        AppOptions merged;
        if (auto errors = ParseOptions(script->HeaderOptions(), merged); !errors.empty())
            return RefuseToStart(errors, options.script.string() + ":1");
        // A recording copies the first line: one that records again would overwrite itself on replay.
        if (!merged.record.empty())
            return RefuseToStart({"--record belongs on the command line, not on the script's first line"},
                                 options.script.string() + ":1");
        // "#restart" splits a scene test into runs (tests/scene/RunScript.cmake); a direct run, and so a
        // recording, goes straight through it, and its replay would not.
        const auto& source = script->SourceLines();
        for (size_t i = 0; !options.record.empty() && i < source.size(); ++i) {
            if (source[i] == "#restart" || source[i] == "#restart\r")
                return RefuseToStart({"--record: a #restart cannot be recorded (the run goes straight through it); "
                                      "record each part as a route of its own"},
                                     options.script.string() + ":" + std::to_string(i + 1));
        }
        ParseOptions(args, merged);  // checked above
        // Paths in the script's own options are relative to the script.
        std::filesystem::path base = options.script.parent_path();
        auto fromScript = [&](std::filesystem::path& p, const std::filesystem::path& cli) {
            if (cli.empty() && !p.empty() && p.is_relative()) p = base / p;
        };
        fromScript(merged.sceneFile, options.sceneFile);
        fromScript(merged.contentDir, options.contentDir);
        options = merged;
        world.GetRandom().Seed(options.seed);
    }

    RegisterAllTypes(TypeRegistry::Global());
    std::unique_ptr<PreferenceStore> store = OpenStore(options, world);
    PlayerPrefs::Attach(store.get());
    world.Provide<PreferenceStore>(store.get());

    std::filesystem::path content = options.contentDir.empty() ? std::filesystem::path(TIPTOE_CONTENT_DIR) : options.contentDir;
    if (!world.Scenes().SetContentRoot(content)) {
        Say("cannot start: the content folder " + content.string() + " is missing or damaged (--content DIR)");
        PlayerPrefs::Attach(nullptr);
        return 1;
    }
    std::string settingsError;
    if (!GameConfig::Load(content / GameConfig::FileName,
                        world.Scenes().DataRoot().empty() ? std::filesystem::path()
                                                          : world.Scenes().DataRoot() / GameConfig::FileName,
                        settingsError)) {
        Say("warning: " + settingsError + "; the values it holds take their defaults");
    }
    // The host installs every engine subsystem (engine/setup/Engine.h), headless or windowed.
    HostOptions hostOptions;
    hostOptions.headless = options.headless;
    hostOptions.width = options.width;
    hostOptions.height = options.height;
    // The platform's own settings from the last run; --fullscreen and --quality ask for theirs this time only.
    hostOptions.fullscreen = options.fullscreen || PlatformSettings::Fullscreen();
    hostOptions.quality = options.quality >= 0 ? options.quality : PlatformSettings::QualityLevel();
    hostOptions.vsync = options.vsync;
    AudioListener::SetVolume(PlatformSettings::MasterVolume());
    std::string error;
    std::unique_ptr<RealtimeHost> host = RealtimeHost::Create(world, hostOptions, error);
    if (!host) {
        Say("warning: " + error + "; running headless");
        options.headless = hostOptions.headless = true;
        host = RealtimeHost::Create(world, hostOptions, error);
        if (!host) {
            Say("cannot start: " + error);
            return 1;
        }
    }
    std::unique_ptr<ScriptRecorder> recorder;
    if (script) {
        AddRealtimeCommands(*script, *host);
        AddAuthoringCommands(*script, options.frameTime);
        if (!options.record.empty()) {
            recorder = std::make_unique<ScriptRecorder>(script->SourceLines());
            if (auto header = RebasedHeader(script->HeaderOptions(), options.script.parent_path(),
                                            options.record.parent_path()))
                recorder->SetHeader(*header);
            script->RecordTo(recorder.get());
        }
    }
    if (options.headless) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.4g", 1.0 / options.frameTime);
        Say(std::string("running headless: no window or sound, ") + rate + " frames per second" +
            (options.frames >= 0 ? ", " + std::to_string(options.frames) + " frames" : ", until the game quits"));
    }
    // Headless and --repeatable runs repeat exactly: fixed frame time, and loads finish on the frame
    // their reader does.
    world.Scenes().SetWaitForReader(options.Repeats());
    Subscription scenesAlike;
    if (options.Repeats()) scenesAlike = StartScenesAlike(world, options.seed);
    MainThreadQueue::Of(world).SetWaitForPromised(options.Repeats());

    StartAtLevel(options);
    GamePlayManager::SetLevelIndexOfRun(options.levelIndex);
    bool loaded = LoadFirstScene(world, options);

    // Everything the frames use, owned by the loop: in a browser the frames outlive this call.
    struct Running {
        AppOptions options;
        std::unique_ptr<World> world;
        std::unique_ptr<PreferenceStore> store;
        std::unique_ptr<RealtimeHost> host;
        std::unique_ptr<ScriptRunner> script;
        std::unique_ptr<ScriptRecorder> recorder;
        Subscription scenesAlike;
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        bool loaded = false;
        int frame = 0;
        int status = 0;
    };
    auto run = std::make_shared<Running>(
        Running{options, std::move(worldOwner), std::move(store), std::move(host), std::move(script), std::move(recorder),
                std::move(scenesAlike)});
    run->loaded = loaded;
    run->status = loaded ? 0 : 1;

    auto frame = [run] {
        World& world = *run->world;
        const AppOptions& options = run->options;
        if (!run->loaded || world.QuitRequested() || (options.frames >= 0 && run->frame >= options.frames))
            return false;
        if (run->script && !run->script->BeforeFrame()) return false;
        float delta = options.frameTime;
        if (!options.Repeats()) {
            auto now = std::chrono::steady_clock::now();
            delta = std::chrono::duration<float>(now - run->last).count();
            run->last = now;
        }
        if (!run->host->PumpEvents()) return false;  // the player closed the window
        world.Frame(delta);
        run->host->EndFrame();
        if (run->script) run->script->AfterFrame();
        ++run->frame;
        return true;
    };
    auto finished = [run] {
        const AppOptions& options = run->options;
        if (run->loaded && !options.screenshot.empty() && !run->host->Screenshot(options.screenshot))
            run->status = 1;
        if (run->loaded && run->script) {
            if (run->script->FailedScript()) {
                Say(run->script->Error());
                run->status = 1;
            } else if (!run->script->Finished()) {
                Say(options.script.string() + ": the run ended (--frames " + std::to_string(options.frames) +
                    ") before the script did");
                run->status = 1;
            }
        }
        if (run->recorder) {
            // Only a run that reached its end is a walkthrough; a failed one leaves the old file alone.
            std::string error;
            if (run->status != 0 || !run->loaded) {
                Say("the recording " + options.record.string() + " was not written: the script did not run to its end");
            } else {
                run->recorder->Finish();
                if (run->recorder->Write(options.record, error)) {
                    Say("recorded " + options.record.string());
                } else {
                    Say(error);
                    run->status = 1;
                }
            }
        }
        // Objects may save on their way out: tear the world down while the store is still attached.
        // The host releases the window and GPU through the world's subsystems: objects go first, then
        // the host, then the world.
        run->script.reset();
        run->world->Clear();
        run->host.reset();
        run->world.reset();
        PlayerPrefs::Save();
        PlayerPrefs::Attach(nullptr);
        run->store.reset();
        PlatformSettings::Reset();
    };
    RunFrameLoop(frame, finished);
    // In a browser the game goes on after this call; its status is the page's to show.
    if (FrameLoopReturnsAtOnce()) return 0;
    return run->status;
}

}  // namespace tiptoe
