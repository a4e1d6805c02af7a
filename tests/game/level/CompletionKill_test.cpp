// A game killed at any moment around a level's completion keeps the level's coins whenever it keeps
// the level's progression: a child process plays the test scene on a real store file and is killed
// at random moments from shortly before the completion until after the panel has shown.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "engine/platform/PreferenceStore.h"
#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Prefs = PlayerPrefsHandler;

class CompletionKillTest : public GamePlaySceneTest {
protected:
    /// Writes a mark and the moment it was reached: the parent may read it late on a busy machine, so
    /// the moments are the child's own (the steady clock is the same for both processes).
    static bool Report(int out, char mark) {
        char message[1 + sizeof(Clock::rep)];
        message[0] = mark;
        const Clock::rep now = Clock::now().time_since_epoch().count();
        std::memcpy(message + 1, &now, sizeof now);
        return write(out, message, sizeof message) == static_cast<ssize_t>(sizeof message);
    }
    static Clock::time_point ReadReport(int in, char mark) {
        char message[1 + sizeof(Clock::rep)] = {};
        EXPECT_EQ(read(in, message, sizeof message), static_cast<ssize_t>(sizeof message));
        EXPECT_EQ(message[0], mark);
        Clock::rep at = 0;
        std::memcpy(&at, message + 1, sizeof at);
        return Clock::time_point(Clock::duration(at));
    }

    /// In the child: plays to the objective, reports 'R', waits for the parent's go, plays 30 frames,
    /// completes the level, runs until a few frames after the panel has shown, reports 'D' and waits to
    /// be killed. The go makes the stretch start when the parent's clock does, however late the parent
    /// reads the 'R' on a busy machine.
    [[noreturn]] void PlayInChild(const fs::path& file, int out, int go) {
        auto disk = PreferenceStore::Open(file);
        if (disk->InMemory()) _exit(2);
        PlayerPrefs::Attach(disk.get());
        LoadGamePlay();
        if (!manager) _exit(3);
        Play();
        if (!Report(out, 'R')) _exit(4);
        char start = 0;
        if (read(go, &start, 1) != 1) _exit(6);
        for (int i = 0; i < 30; ++i) world.Frame(kFrame);
        manager->currentLevel->LevelComplete();
        for (int i = 0; i < 120 && !Active("Canvas/Complete"); ++i) world.Frame(kFrame);
        for (int i = 0; i < 5; ++i) world.Frame(kFrame);
        if (!Report(out, 'D')) _exit(5);
        for (;;) pause();
    }

    static constexpr Clock::duration kAfterPanel{-1};
    static constexpr Clock::duration kBeforeGo{-2};

    /// Runs one child; kills it `delay` after its go (kAfterPanel: after its 'D'; kBeforeGo: at its
    /// 'R', without a go) and returns the time from the go to 'D' (zero when it was killed before 'D').
    Clock::duration RunChild(const fs::path& file, Clock::duration delay) {
        fs::remove(file);
        fs::remove(file.string() + "-wal");
        fs::remove(file.string() + "-shm");
        int fds[2], go[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(pipe(go), 0);
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            close(go[1]);
            PlayInChild(file, fds[1], go[0]);
        }
        close(fds[1]);
        close(go[0]);
        ReadReport(fds[0], 'R');
        Clock::duration took{};
        if (delay != kBeforeGo) {
            const Clock::time_point started = Clock::now();
            EXPECT_EQ(write(go[1], "g", 1), 1);
            if (delay == kAfterPanel) {
                took = ReadReport(fds[0], 'D') - started;
            } else {
                std::this_thread::sleep_until(started + delay);
            }
        }
        kill(child, SIGKILL);
        close(fds[0]);
        close(go[1]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early, status " << status;
        return took;
    }
};

TEST_F(CompletionKillTest, NoKillKeepsTheProgressionAndLosesTheCoins) {
    std::string pattern = (fs::temp_directory_path() / "tiptoe-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "prefs.db";

    // One whole run first, to learn how long the stretch from before the completion to the panel takes.
    const Clock::duration whole = RunChild(file, kAfterPanel);
    ASSERT_GT(whole, Clock::duration::zero());
    {
        auto saved = PreferenceStore::Open(file);
        ASSERT_EQ(saved->GetInt(Prefs::currentLevelString, -1), 1) << "the run completed the level";
        ASSERT_EQ(saved->GetInt(Prefs::coins, -1), 1100);
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run of " +
                 std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()) + " us");
    std::mt19937 random(seed);
    // Random moments over the stretch and a little past it; the first run is killed before it starts
    // and the last after the panel, so both sides are checked whatever the machine's load does to the
    // moments between.
    std::uniform_int_distribution<Clock::rep> at(0, whole.count() * 11 / 10);
    int before = 0, after = 0;
    for (int run = 0; run < 40; ++run) {
        const Clock::duration delay = run == 0 ? kBeforeGo : run == 39 ? kAfterPanel : Clock::duration(at(random));
        RunChild(file, delay);
        auto saved = PreferenceStore::Open(file);
        const int level = saved->GetInt(Prefs::currentLevelString, 0);
        const int coins = saved->GetInt(Prefs::coins, 1000);
        const int unlocked = saved->GetInt(Prefs::mode0_UnlockLevelString, 1);
        const std::string where =
            "killed " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
            " us after the start";
        if (level == 1) {
            ++after;
            EXPECT_EQ(coins, 1100) << where << ": the progression was kept without the coins";
            EXPECT_EQ(unlocked, 2) << where;
        } else {
            ++before;
            EXPECT_EQ(level, 0) << where;
            EXPECT_EQ(coins, 1000) << where << ": coins paid for a level not completed";
            EXPECT_EQ(unlocked, 1) << where;
        }
    }
    // The kills fell on both sides of the completion, so both sides were checked.
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace tiptoe::testing
