// A writer killed without warning must not lose any write it was told had been committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

/// Reads one int from the pipe; false at end of stream.
bool ReadInt(int fd, int& value) {
    char* out = reinterpret_cast<char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        ssize_t n = read(fd, out + got, sizeof value - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(PreferenceStoreCrashTest, EveryReportedWriteSurvivesSigkill) {
    std::string pattern = (fs::temp_directory_path() / "tiptoe-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / "prefs.db";

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto store = PreferenceStore::Open(file);
        if (store->InMemory()) _exit(2);
        for (int i = 0; i < 10'000'000; ++i) {
            store->SetInt("key_" + std::to_string(i), i);
            // Reported only once SetInt has returned, that is once the write is committed.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
        _exit(0);
    }
    close(fds[1]);

    // Kill at a point that varies from run to run, well inside the loop.
    const int killAfter = 1500 + static_cast<int>(getpid() % 1000);
    int last = -1;
    int value = 0;
    while (last < killAfter && ReadInt(fds[0], value)) {
        ASSERT_EQ(value, last + 1);
        last = value;
    }
    kill(child, SIGKILL);
    // Numbers already in the pipe were reported before the kill, so they count as committed too.
    while (ReadInt(fds[0], value)) last = value;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early, status " << status;
    ASSERT_GE(last, killAfter);

    auto store = PreferenceStore::Open(file);
    ASSERT_FALSE(store->InMemory());
    int missing = 0;
    for (int i = 0; i <= last; ++i) {
        if (store->GetInt("key_" + std::to_string(i), -1) != i) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << last + 1 << " reported writes";
    store.reset();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tiptoe
