// The command line of kerbline: which disc to read, where saves go, how many
// frames to run. Parsing is separate from main() so tests can drive it.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct CommandLine {
    std::string mDisc;      // disc root directory
    std::string mSave;      // save directory
    long mFrames = -1;      // frames to run, -1 = until the game exits
    std::string mCapture;   // input log to capture into, "" = none
    std::string mReplay;    // input log to replay, "" = none
    std::string mAudioOut;  // WAV file the sound goes to, "" = none (see audio_device.h)
    bool mWallClock = false; // pace frames by the wall clock instead of one video field each
    bool mSkipFE = false;    // start a race from the development settings instead of the front end
    bool mSeedGiven = false; // mSeed replaces the fixed (or, with --wall-clock, time-based) seed
    unsigned mSeed = 0;
    std::vector<std::string> mSets; // --set NAME=VALUE, in order (checked when applied)
    bool mAbortOnStop = false;      // the system's stop aborts (for a debugger) instead of exiting
    std::string mPadScript;  // pad script driving the controllers, "" = the host's controllers
    bool mTraceInput = false; // print every action a queue accepts
    bool mTraceEngines = false; // print each frame the engine speeds the engine voices follow
    bool mTraceAudio = false;   // print each frame the audio system's state
    bool mTraceAIInput = false; // print each tick the AI-driven cars whose input is not at rest
    bool mTraceRumble = false;  // print each local player's feedback reports and its remote's rumble
    bool mTraceRaceFrames = false; // print each race frame the heap's counts and the animated props' headings
    bool mTraceFeFrames = false;   // print each front-end frame the heap's counts
    bool mTraceSpeech = false; // print the sound AI's changes, the announcer's calls and each frame's checksums
    bool mTraceScreenshots = false; // print with each screenshot view 1's matrices, the cars' positions and the race clock
    bool mTracePlatform = false;    // print what SDL, ALSA, EGL and Mesa write while devices start and stop
    bool mTraceDisc = false;        // print every disc file opened
    bool mTraceFe = false;          // print each front-end package push, pop and flow state change
    bool mTraceGx = false;          // print each drawing pass's draws and time
    bool mHeadless = false;  // draw off-screen (EGL) instead of in a window
    bool mNoDisplay = false; // draw nothing at all (runs that only look at the simulation)
    long mScreenshotEvery = 0; // write every N-th presented frame into mScreenshotDir, 0 = none
    std::string mScreenshotDir;
    // --draw-frames: the shown frames that are drawn (first and last, both
    // counted); empty = every frame. The rest run as --no-display runs them.
    std::vector<std::pair<long, long>> mDrawFrames;
    bool mHelp = false;
    bool mListSettings = false; // print the development settings as a Markdown table and stop
};

// Fills `out` from argv. Returns false and writes one line to `error` on a bad argument.
bool ParseCommandLine(int argc, const char* const* argv, const char* defaultDisc, CommandLine& out, std::string& error);
// The default save directory: $XDG_DATA_HOME/kerbline, else $HOME/.local/share/kerbline.
std::string DefaultSaveDirectory();
// Makes the save directory when it is missing, with any missing parents (a new
// user may have no ~/.local/share yet); the levels it makes are the user's
// alone, as a data directory should be. False, with one line naming the
// directory and the fault in `error`, only when it cannot be made.
bool MakeSaveDirectory(const std::string& dir, std::string& error);
// An input-log path as given, or a bare file name placed in the save directory.
std::string InputLogPath(const std::string& saveDirectory, const std::string& file);
const char* CommandLineUsage();
