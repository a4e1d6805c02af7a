#pragma once

namespace tiptoe {
/// Parses the command line, sets up the game and runs it; returns the process exit status.
int RunApp(int argc, char** argv);
}
