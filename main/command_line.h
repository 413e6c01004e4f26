// The command line of kerbline: which disc to read, where saves go, how many
// frames to run. Parsing is separate from main() so tests can drive it.
#pragma once
#include <string>

struct CommandLine {
    std::string mDisc;      // disc root directory
    std::string mSave;      // save directory
    long mFrames = -1;      // frames to run, -1 = until the game exits
    bool mHelp = false;
};

// Fills `out` from argv. Returns false and writes one line to `error` on a bad argument.
bool ParseCommandLine(int argc, const char* const* argv, const char* defaultDisc, CommandLine& out, std::string& error);
// The default save directory: $XDG_DATA_HOME/kerbline, else $HOME/.local/share/kerbline.
std::string DefaultSaveDirectory();
const char* CommandLineUsage();
