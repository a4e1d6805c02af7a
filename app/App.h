#pragma once
#include <string>
#include <vector>

#include "game/GameTypes.h"  // RegisterAllTypes, for the app's callers

namespace tiptoe {

/// Parses the command line, sets up the game and runs it; returns the process exit status
/// (0 fine, 1 a script expectation failed or the game could not start, 2 bad usage of the script).
int RunApp(int argc, char** argv);
int RunApp(const std::vector<std::string>& args);

}  // namespace tiptoe
