#pragma once
// Runs the built executable as a player would, with a time limit so a hang fails the test instead of
// stalling the suite.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace tiptoe {

struct RunResult {
    int status = -1;     // the exit status; 124 when the time limit ended it
    std::string output;  // standard output and standard error together
};

inline RunResult RunTiptoe(const std::vector<std::string>& args, int timeLimitSeconds = 60) {
    auto quoted = [](const std::string& word) {
        std::string q = "'";
        for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string command = "timeout " + std::to_string(timeLimitSeconds) + " " + quoted(TIPTOE_BINARY_DIR "/tiptoe");
    for (const auto& a : args) command += " " + quoted(a);
    command += " </dev/null 2>&1";
    RunResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace tiptoe
