/*
 * Looks for Xvfb on PATH, starts it as a child process and points DISPLAY at the display number it
 * reports through a pipe. The first call does this work, and later calls return the stored result.
 * The child's pid is kept in a file-wide object whose destructor stops the server at normal exit.
 */
#include "support/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace tiptoe::testing {

namespace {

std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

struct Server {
    pid_t pid = -1;
    ~Server() {
        // The guard matters: kill with a pid of -1 would signal every process the user may signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Server gServer;

}  // namespace

bool EnsureDisplay(std::string& why) {
    static bool tried = false;
    static bool ok = false;
    static std::string reason;
    if (tried) {
        why = reason;
        return ok;
    }
    tried = true;
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        // With DISPLAY already set this returns true yet still fills the reason, so `why` has
        // meaning only beside a false result.
        ok = std::getenv("DISPLAY") != nullptr;
        reason = "no X display (DISPLAY unset) and no Xvfb to start one";
        why = reason;
        return ok;
    }
    // Xvfb writes the display number it took to -displayfd once it accepts connections.
    int fds[2];
    if (pipe(fds) != 0) {
        reason = "cannot make a pipe for Xvfb";
        why = reason;
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The server dies with the test program, even when that crashes, and keeps off its output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        // _exit skips the exit handlers and static destructors that the child inherited from the
        // test program.
        _exit(127);
    }
    // While the parent held this end open, a child that died early would never show up as end of
    // file on the read below.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Waits up to 10 s for each byte; "99" and a newline give DISPLAY ":99".
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (pid < 0 || number.empty()) {
        if (pid > 0) kill(pid, SIGTERM);
        ok = std::getenv("DISPLAY") != nullptr;
        reason = "Xvfb did not start";
        why = reason;
        return ok;
    }
    gServer.pid = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ok = true;
    return ok;
}

}  // namespace tiptoe::testing
