// kerbline: sets up the platform over the chosen disc and runs the game.
#include "main/command_line.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/os_report.h"

#include <cstdio>

#ifndef KL_SAMPLE_DISC
#define KL_SAMPLE_DISC "disc"
#endif

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!ParseCommandLine(argc, argv, KL_SAMPLE_DISC, cl, error)) {
        fprintf(stderr, "kerbline: %s\n%s", error.c_str(), CommandLineUsage());
        return 2;
    }
    if (cl.mHelp) {
        fputs(CommandLineUsage(), stdout);
        return 0;
    }
    char discError[512];
    if (!PlatformDiscSetRoot(cl.mDisc.c_str(), discError, sizeof(discError))) {
        fprintf(stderr, "kerbline: %s\n", discError);
        return 2;
    }
    if (!PlatformArenaInit()) {
        fprintf(stderr, "kerbline: cannot map the memory arenas\n");
        return 1;
    }
    OSReport("disc: %s\n", PlatformDiscGetRoot());
    OSReport("save: %s\n", cl.mSave.c_str());
    OSReport("MEM1 arena: %p-%p (%u bytes)\n", OSGetArenaLo(), OSGetArenaHi(),
             static_cast<unsigned>(static_cast<char*>(OSGetArenaHi()) - static_cast<char*>(OSGetArenaLo())));
    OSReport("MEM2 arena: %p-%p (%u bytes)\n", OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi(),
             static_cast<unsigned>(static_cast<char*>(OSGetMEM2ArenaHi()) - static_cast<char*>(OSGetMEM2ArenaLo())));
    return 0;
}
