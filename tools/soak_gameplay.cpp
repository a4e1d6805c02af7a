// The soak: many attempts played headless by a random finger, across every level of the index, in one
// game process, to show that nothing crashes, no attempt gets stuck and memory stays flat.
//
//   soak_gameplay [--attempts 1000] [--seed 1] [--max-seconds 1200] [--report-every 100]
//                 [--data-dir DIR] [--journal] [--frames F]
//   soak_gameplay --dump-store --data-dir DIR
//
// The finger works the game through the interface's hit testing as a player's would: in the menu it
// opens the level picker and taps a level (every level of the index is unlocked first, so any can be
// picked); on the objective card it taps OK; in play it moves and looks at random, taps the pick and
// action buttons when they show, pauses, watches the distraction video; each attempt ends by itself (she
// catches him) or, after a random time, by the level's completion or a failure; on the panels it picks
// retry, next, replay, skip (a reward video), double coins (a reward video) or home; from the pause screen
// resume, restart or home. Reward videos last 0 to 2 s and are closed with their close button.
// An attempt that does not end within 5 minutes of game time, or a screen that offers nothing to tap for
// 2 minutes, is stuck: the program says where and exits 1. The resident memory is printed every
// --report-every attempts; growth of more than 32 MB after the first tenth of the run fails it.
// Exit status: 0 all attempts played; 1 stuck, out of time or memory grew; 2 bad usage.
//
// --data-dir DIR plays on a data folder that stays (by default a fresh one is made and removed), and
// --journal prints, after every frame, each saved value that changed ("w<TAB>KEY<TAB>i:12" or "s:text")
// and then "f<TAB>FRAME": every value printed had been committed when it was printed, which is what
// tools/kill_store.py checks after killing this program at random moments; --frames F stops after F
// frames (a run with the same seed and data repeats frame for frame, so the checker can replay one).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/RealtimeHost.h"
#include "engine/core/Arg.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/GameConfig.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/level/LevelIndex.h"
#include "game/menus/LevelSelectionScript.h"
#include "game/player/FirstPersonController.h"

namespace {

using namespace tiptoe;
using P = PlayerPrefsHandler;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kAttemptLimit = 300.0;  // game seconds from OK to the attempt's end
constexpr double kIdleLimit = 120.0;     // game seconds on screens that offer no tap

/// A text on one journal line: backslash, tab and line breaks written as escapes.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

/// --dump-store: opens the store of a data folder as the game does and prints every value in journal
/// form, then "opened<TAB>file", or "opened<TAB>set-aside" / "opened<TAB>memory" with the warnings.
int DumpStore(const std::string& dataDir) {
    LogCapture log;
    Log::SetEcho(false);
    auto store = PreferenceStore::Open(std::filesystem::path(dataDir) / PreferenceStore::DefaultFileName);
    for (const auto& [key, value] : store->Entries())
        std::printf("w\t%s\t%s\n", Escaped(key).c_str(), Escaped(value).c_str());
    bool warned = !log.Text().empty();
    std::printf("opened\t%s\n", store->InMemory() ? "memory" : warned ? "set-aside" : "file");
    if (warned) std::printf("log\t%s\n", Escaped(log.Text()).c_str());
    return store->InMemory() || warned ? 1 : 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

double RssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Options {
    int attempts = 1000;
    uint64_t seed = 1;
    double maxSeconds = 1200;
    int reportEvery = 100;
    std::string dataDir;  // empty: a fresh temporary folder, removed at the end
    bool journal = false;
    long frameLimit = 0;  // --frames F: stop after F frames (the kill checker's replays)
};

class Soak {
public:
    explicit Soak(const Options& o) : o_(o), rng_(o.seed) {}

    int Run() {
        if (!Open()) return 1;
        auto started = std::chrono::steady_clock::now();
        double startRss = -1;
        world_->Scenes().LoadScene(0);
        while (attempts_ < o_.attempts) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > o_.maxSeconds) {
                std::printf("soak: OUT OF TIME after %d attempts (--max-seconds %.0f)\n", attempts_, o_.maxSeconds);
                return Close(1);
            }
            Step();
            if (o_.frameLimit > 0 && frames_ >= o_.frameLimit) return Close(0);
            if (!stuck_.empty()) {
                std::printf("soak: STUCK at attempt %d: %s (scene %d, game time %.1f s; on screen:%s)\n", attempts_,
                            stuck_.c_str(), world_->Scenes().ActiveSceneIndex(), Now(), OnScreen().c_str());
                return Close(1);
            }
            if (world_->QuitRequested()) {
                std::printf("soak: the game quit by itself at attempt %d\n", attempts_);
                return Close(1);
            }
            if (attempts_ != reported_ && attempts_ % o_.reportEvery == 0) {
                reported_ = attempts_;
                double rss = RssMb();
                if (attempts_ >= std::max(1, o_.attempts / 10) && startRss < 0) startRss = rss;
                std::printf("soak: %d attempts, %.0f s of game time, %.1f s real, rss %.1f MB\n", attempts_, Now(),
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), rss);
                std::fflush(stdout);
            }
        }
        double endRss = RssMb();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("soak: %d attempts in %.1f s real, %.0f s of game time (seed %llu)\n", attempts_, seconds, Now(),
                    static_cast<unsigned long long>(o_.seed));
        std::printf("soak: endings: caught %d, completed %d, failed %d, left from the pause screen %d\n", caught_,
                    completed_, failed_, leftFromPause_);
        std::printf("soak: taps: pause %d, distraction videos %d, double-coins videos %d, skip videos %d, retry %d, "
                    "next %d, replay %d, home %d, restart %d, pick/drop %d, action %d\n",
                    taps_["pause"], taps_["distract"], taps_["double"], taps_["skip"], taps_["retry"], taps_["next"],
                    taps_["replay"], taps_["home"], taps_["restart"], taps_["pick"], taps_["action"]);
        std::string levels;
        int unplayed = 0;
        for (size_t m = 0; m < index_.modes.size(); ++m) {
            for (size_t l = 0; l < index_.modes[m].levels.size(); ++l) {
                int n = perLevel_[{static_cast<int>(m), static_cast<int>(l)}];
                if (n == 0) ++unplayed;
                levels += " " + std::to_string(m) + ":" + std::to_string(l) + "=" + std::to_string(n);
            }
        }
        std::printf("soak: attempts per level:%s\n", levels.c_str());
        std::printf("soak: log lines: %d errors, %d warnings, %d others%s%s\n", errors_, warnings_, infos_,
                    firstError_.empty() ? "" : ("; first error: " + firstError_).c_str(),
                    firstWarning_.empty() ? "" : ("; first warning: " + firstWarning_).c_str());
        int status = 0;
        if (startRss >= 0) {
            std::printf("soak: rss %.1f MB after the first tenth, %.1f MB at the end (%+.1f MB)\n", startRss, endRss,
                        endRss - startRss);
            if (kUnderAddressSanitizer) {
                // Its quarantine holds up to 256 MB of freed memory before reusing any: resident memory
                // grows by design there, and leaks are LeakSanitizer's to find at exit.
                std::printf("soak: memory growth not checked under AddressSanitizer\n");
            } else if (endRss - startRss > 32.0) {
                std::printf("soak: MEMORY GREW by more than 32 MB\n");
                status = 1;
            }
        }
        if (unplayed > 0 && o_.attempts >= 20 * LevelCount()) {
            std::printf("soak: %d levels of the index were never played\n", unplayed);
            status = 1;
        }
        return Close(status);
    }

private:
    bool Open() {
        RegisterAllTypes(TypeRegistry::Global());
        world_ = std::make_unique<World>(o_.seed);
        if (o_.dataDir.empty()) {
            char folder[] = "/tmp/soak_gameplay.XXXXXX";
            if (!mkdtemp(folder)) return false;
            dataDir_ = folder;
            removeData_ = true;
        } else {
            dataDir_ = o_.dataDir;
            std::error_code ec;
            std::filesystem::create_directories(dataDir_, ec);
        }
        world_->Scenes().SetDataRoot(dataDir_);
        Analytics::Initialize(dataDir_);
        store_ = PreferenceStore::Open(dataDir_ / PreferenceStore::DefaultFileName);
        PlayerPrefs::Attach(store_.get());
        world_->Provide<PreferenceStore>(store_.get());
        std::filesystem::path content = TIPTOE_CONTENT_DIR;
        if (!world_->Scenes().SetContentRoot(content)) {
            std::fprintf(stderr, "soak: no content at %s\n", content.string().c_str());
            return false;
        }
        std::string error;
        GameConfig::Load(content / GameConfig::FileName, {}, error);
        index_ = LevelIndex::Read(content, "levels/index.json");
        if (!index_.Clean() || index_.modes.empty()) {
            std::fprintf(stderr, "soak: the level index cannot be read\n");
            return false;
        }
        HostOptions options;
        options.headless = true;
        host_ = RealtimeHost::Create(*world_, options, error);
        if (!host_) {
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return false;
        }
        world_->Scenes().SetWaitForReader(true);
        MainThreadQueue::Of(*world_).SetWaitForPromised(true);
        Log::SetEcho(false);
        logLines_ = Log::Connect([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) {
                ++errors_;
                if (firstError_.empty()) firstError_ = std::string(text.substr(0, 200));
            } else if (level == LogLevel::Warning) {
                ++warnings_;
                if (firstWarning_.empty()) firstWarning_ = std::string(text.substr(0, 200));
            } else {
                ++infos_;
            }
        });
        return true;
    }

    int Close(int status) {
        logLines_.Reset();
        world_->Clear();
        host_.reset();
        world_.reset();
        PlayerPrefs::Save();
        PlayerPrefs::Attach(nullptr);
        store_.reset();
        std::error_code ec;
        if (removeData_) std::filesystem::remove_all(dataDir_, ec);
        return status;
    }

    /// The canvas's panels that show, for a report.
    std::string OnScreen() const {
        std::string out;
        if (GameObject* canvas = world_->Find("Canvas"))
            for (const auto& child : canvas->Children())
                if (child->ActiveInHierarchy()) out += " " + child->Name();
        return out;
    }

    int LevelCount() const {
        int n = 0;
        for (auto& m : index_.modes) n += static_cast<int>(m.levels.size());
        return n;
    }
    double Now() const { return world_->GetTime().UnscaledTimeSinceStart(); }
    static double RealNow() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double Between(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

    bool Shown(const char* path) const {
        GameObject* o = world_->Find(path);
        return o && o->ActiveInHierarchy();
    }
    /// A tap at the widget's centre through hit testing; false when it is not there to take one.
    bool Tap(const std::string& path) {
        GameObject* o = world_->Find(path);
        Vec2 topLeft, bottomRight;
        if (!o || !o->ActiveInHierarchy() || !host_->Ui().ScreenRect(*o, topLeft, bottomRight)) {
            return false;
        }
        Vec2 at = host_->Ui().ScreenCenter(*o);
        UiSystem::Hit hit = host_->Ui().Raycast(at);
        if (!hit.control || !hit.interactable ||
            !(&hit.control->Object() == o || hit.control->Object().IsChildOf(o) || o->IsChildOf(&hit.control->Object())))
            return false;
        host_->Input().InjectPointerDown(at);
        host_->Input().InjectPointerUp(at);
        lastTap_ = Now();
        lastTapReal_ = RealNow();
        return true;
    }
    bool TapCounted(const std::string& path, const char* what) {
        if (!Tap(path)) return false;
        ++taps_[what];
        return true;
    }
    void ClearHands() {
        for (const char* axis : {"Vertical", "Horizontal", "Mouse X", "Mouse Y"}) host_->Input().ClearAxis(axis);
    }
    /// The next reward video lasts 0 to 2 seconds.
    void ShortVideo() {
        if (GameObject* ads = world_->Find("AdServices")) {
            char line[64];
            std::snprintf(line, sizeof line, "ads.videoSeconds=%.1f", Between(0.0, 2.0));
            ads->SendMessage("Configure", Arg(std::string(line)));
        }
    }

    /// One frame of the finger, then one frame of the game.
    void Step() {
        if (Now() >= nextMove_) Act();
        host_->PumpEvents();
        world_->Frame(kFrame);
        host_->EndFrame();
        ++frames_;
        if (o_.journal) Journal();
        // A screen with nothing to do for too long, or an attempt that never ends, is stuck.
        if (inAttempt_ && Now() - attemptStart_ > kAttemptLimit) stuck_ = "the attempt did not end";
        // Some waits are in real time (the splash's start-up gate), so an idle screen needs both clocks.
        if (Now() - lastTap_ > kIdleLimit && !InPlay() && RealNow() - lastTapReal_ > 10.0)
            stuck_ = "nothing to tap on this screen for two minutes of game time and ten real seconds";
    }

    /// The saved values that changed since the last frame, then the frame's number; flushed, so a
    /// reader sees each line as soon as it is written.
    void Journal() {
        std::map<std::string, std::string> now = store_->Entries();
        for (const auto& [key, value] : now) {
            auto was = saved_.find(key);
            if (was == saved_.end() || was->second != value)
                std::printf("w\t%s\t%s\n", Escaped(key).c_str(), Escaped(value).c_str());
        }
        saved_ = std::move(now);
        std::printf("f\t%ld\n", frames_);
        std::fflush(stdout);
    }

    bool InPlay() const {
        GamePlayManager* m = GamePlayManager::Instance();
        return m && m->IsGameReadyToPlay();
    }

    void EndAttempt(int& counter) {
        if (!inAttempt_) return;
        inAttempt_ = false;
        ++counter;
        ++attempts_;
        ClearHands();
    }

    void Act() {
        nextMove_ = Now() + Between(0.05, 0.6);
        int scene = world_->Scenes().ActiveSceneIndex();
        // Every level of every mode open (after the first launch has set its defaults, before the menu
        // sets its picker up), so that the picker offers each one. Unchanged values are not written again.
        if (scene != 1 && world_->GetTime().TimeSinceStart() > 0.5) {
            P::SetMode0_UnlockLevel(P::Mode0TotalLevels);
            P::SetMode1_UnlockLevel(P::Mode1TotalLevels);
        }
        // A reward video in front of everything: close it once it lets the player.
        if (Shown("AdServices/VideoCanvas/Screen")) {
            Tap("AdServices/VideoCanvas/Screen/Close");
            return;
        }
        // The large cross promotion over a panel: closed (its picture opens a web page, which a soak
        // should not).
        if (Shown("Canvas/BigPromo")) {
            Tap("Canvas/BigPromo/Card/Close");
            return;
        }
        if (Shown("Canvas/PrivacyPolicy")) {
            Tap(Chance(0.7) ? "Canvas/PrivacyPolicy/Panel/Accept" : "Canvas/PrivacyPolicy/Panel/Decline");
            return;
        }
        if (Shown("Canvas/Loading")) return;
        if (scene == 1) return Menu();
        if (scene != 2) return;
        GamePlayManager* m = GamePlayManager::Instance();
        if (!m) return;
        if (m->gameOverFlag && inAttempt_) EndAttempt(failedByUs_ ? failed_ : caught_);
        if (m->gameCompleteFlag && inAttempt_) EndAttempt(completed_);
        if (Shown("Canvas/Pause")) return PauseScreen();
        if (Shown("Canvas/Complete")) return CompletePanel();
        if (Shown("Canvas/Over")) return OverPanel();
        if (Shown("Canvas/Objective")) {
            if (Tap("Canvas/Objective/Card/Ok")) StartAttempt();
            return;
        }
        if (InPlay()) return Play(*m);
        // A cut scene, a fade or a sequence in progress (her catch, the fail cut scene): look on. These
        // are timed; the attempt's own limit still holds.
        lastTap_ = std::max(lastTap_, Now() - kIdleLimit / 2);
        lastTapReal_ = std::max(lastTapReal_, RealNow() - 5.0);
    }

    void StartAttempt() {
        inAttempt_ = true;
        failedByUs_ = false;
        attemptStart_ = Now();
        attemptLength_ = Between(1.0, 40.0);
        ++perLevel_[{P::CurrentMode(), P::CurrentLevel()}];
    }

    void Menu() {
        // The picker: a mode, then a level; otherwise open it from the main menu.
        if (Shown("Canvas/LevelSelection")) {
            // One choice per visit to the picker, kept until its level button takes the tap.
            if (pickedMode_ < 0) {
                pickedMode_ = Pick(static_cast<int>(index_.modes.size()));
                pickedLevel_ = Pick(static_cast<int>(index_.modes[static_cast<size_t>(pickedMode_)].levels.size()));
            }
            std::string levels = "Canvas/LevelSelection/Mode" + std::to_string(pickedMode_) + "Levels";
            GameObject* picker = world_->Find("Canvas/LevelSelection");
            auto* script = picker ? picker->GetComponent<LevelSelectionScript>() : nullptr;
            if (script && script->currentModeIndex != pickedMode_) {
                Tap("Canvas/LevelSelection/Mode" + std::to_string(pickedMode_));
                return;
            }
            if (Tap(levels + "/Viewport/Level" + std::to_string(pickedLevel_))) pickedMode_ = -1;
            return;
        }
        // Now and then a look at the store or the settings on the way.
        if (Shown("Canvas/Store")) {
            Tap("Canvas/Store/Back");
            return;
        }
        if (Shown("Canvas/Settings")) {
            Tap("Canvas/Settings/Panel/Close");
            return;
        }
        if (Shown("Canvas/DailyRewards")) {
            if (!Tap("Canvas/DailyRewards/Panel/Claim")) Tap("Canvas/DailyRewards/Panel/Close");
            return;
        }
        if (Shown("Canvas/TimedRewards")) {
            if (!Tap("Canvas/TimedRewards/Panel/Claim")) Tap("Canvas/TimedRewards/Panel/Close");
            return;
        }
        if (Shown("Canvas/MainMenu")) {
            if (Chance(0.05)) {
                Tap("Canvas/MainMenu/Store");
            } else if (Chance(0.05)) {
                Tap("Canvas/MainMenu/Settings");
            } else if (Chance(0.03)) {
                Tap("Canvas/MainMenu/DailyGift");
            } else {
                Tap("Canvas/MainMenu/Play");
            }
        }
    }

    void Play(GamePlayManager& m) {
        InputSystem& in = host_->Input();
        in.SetAxis("Vertical", static_cast<float>(Between(-1, 1)));
        in.SetAxis("Horizontal", static_cast<float>(Between(-1, 1)));
        in.SetAxis("Mouse X", static_cast<float>(Between(-1.5, 1.5)));
        in.SetAxis("Mouse Y", static_cast<float>(Between(-1, 1)));
        lastTap_ = Now();
        lastTapReal_ = RealNow();
        if (Chance(0.15) && TapCounted("Canvas/PickDrop", "pick")) return;
        if (Chance(0.15) && TapCounted("Canvas/Action", "action")) return;
        if (Chance(0.02)) {
            ShortVideo();
            if (TapCounted("Canvas/Distract", "distract")) return;
        }
        if (Chance(0.015) && TapCounted("Canvas/Controls/PauseButton", "pause")) {
            ClearHands();
            return;
        }
        if (Now() - attemptStart_ < attemptLength_) return;
        // Time is up for this attempt: the level completes, or fails, as its tasks or her catch would.
        ClearHands();
        if (Chance(0.5) && m.currentLevel) {
            m.currentLevel->LevelComplete();
        } else {
            failedByUs_ = true;
            m.GameOver();
        }
    }

    void PauseScreen() {
        double r = Between(0, 1);
        if (r < 0.6) {
            Tap("Canvas/Pause/Resume");
        } else if (r < 0.75) {
            if (TapCounted("Canvas/Pause/Restart", "restart")) EndAttempt(leftFromPause_);
        } else if (TapCounted("Canvas/Pause/Home", "home")) {
            EndAttempt(leftFromPause_);
        }
    }

    void CompletePanel() {
        if (Chance(0.2)) {
            ShortVideo();
            if (TapCounted("Canvas/Complete/DoubleCoins", "double")) return;
        }
        double r = Between(0, 1);
        if (r < 0.4) {
            TapCounted("Canvas/Complete/Next", "next");
        } else if (r < 0.6) {
            TapCounted("Canvas/Complete/Replay", "replay");
        } else {
            TapCounted("Canvas/Complete/Home", "home");
        }
    }

    void OverPanel() {
        double r = Between(0, 1);
        if (r < 0.2) {
            ShortVideo();
            if (TapCounted("Canvas/Over/Skip", "skip")) return;
        }
        if (r < 0.6) {
            TapCounted("Canvas/Over/Retry", "retry");
        } else {
            TapCounted("Canvas/Over/Home", "home");
        }
    }

    Options o_;
    std::mt19937_64 rng_;
    std::unique_ptr<World> world_;
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<RealtimeHost> host_;
    std::filesystem::path dataDir_;
    bool removeData_ = false;
    std::map<std::string, std::string> saved_;  // the journal's last view of the store
    long frames_ = 0;
    LevelIndex index_;
    Subscription logLines_;

    int attempts_ = 0, reported_ = 0;
    int pickedMode_ = -1, pickedLevel_ = 0;
    bool inAttempt_ = false, failedByUs_ = false;
    double attemptStart_ = 0, attemptLength_ = 0, nextMove_ = 0, lastTap_ = 0, lastTapReal_ = RealNow();
    int caught_ = 0, completed_ = 0, failed_ = 0, leftFromPause_ = 0;
    int errors_ = 0, warnings_ = 0, infos_ = 0;
    std::string firstError_, firstWarning_, stuck_;
    std::map<std::string, int> taps_;
    std::map<std::pair<int, int>, int> perLevel_;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--attempts" && more) {
            o.attempts = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seed" && more) {
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--max-seconds" && more) {
            o.maxSeconds = std::atof(argv[++i]);
        } else if (a == "--report-every" && more) {
            o.reportEvery = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--data-dir" && more) {
            o.dataDir = argv[++i];
        } else if (a == "--journal") {
            o.journal = true;
        } else if (a == "--frames" && more) {
            o.frameLimit = std::max(1L, std::atol(argv[++i]));
        } else if (a == "--dump-store") {
            dump = true;
        } else {
            std::fprintf(stderr, "usage: soak_gameplay [--attempts N] [--seed S] [--max-seconds T] [--report-every N] "
                         "[--data-dir DIR] [--journal] [--frames F] | --dump-store --data-dir DIR\n");
            return 2;
        }
    }
    if (dump) return o.dataDir.empty() ? 2 : DumpStore(o.dataDir);
    Soak soak(o);
    return soak.Run();
}
