// Pad scripts: a text file of per-frame controller states that replaces the
// host's controllers, so a run sees the same presses on the same frames.
//
//   # comments and blank lines are ignored
//   FRAME PORT ITEM...
//   12 0 buttons=A+B acc=0,-1,0.5
//   40 0 attach=nunchuk stick=0.5,0 ncacc=0,-1,0
//   90 1 unplug
//
// A line changes the port's state from its frame on; what it does not name
// stays as it was. Frames never go back. A port is plugged in from its first
// line until `unplug` (`plug` puts it back). Items: buttons=NAME+NAME... or
// buttons=none (A B 1 2 PLUS MINUS HOME UP DOWN LEFT RIGHT C Z); acc=X,Y,Z and
// ncacc=X,Y,Z in g (-8..8); stick=X,Y (-1..1); attach=none|nunchuk|classic;
// error=N (a transient read error -16..-2, or 0 to end it); plug; unplug;
// reset=down|up (the console's reset button, on whichever port's line).
//
//   FRAME wait TEXT
//   300 wait fe: push Splash.fng
//
// ties the script's frame FRAME to the game: it is the first frame read after
// the run prints a line that begins with TEXT. A script that gets there first
// holds (its lines from FRAME on wait for the line); one whose line came
// sooner goes on from FRAME at once, the lines before FRAME taking effect
// together. A wait watches for its line from the frame the wait before it was
// met (the first from the start). So presses after a wait count from a screen
// or a state, not from a frame whose place depends on the wall clock (a
// window's movies end by it). The line must be printed: its trace option on.
#pragma once
#include "platform/os_types.h"

#include <string>
#include <vector>

struct PadScriptState {
    bool mPlugged = false;
    u32 mHold = 0;
    float mAcc[3] = {0.0f, -1.0f, 0.0f};
    float mStick[2] = {0.0f, 0.0f};
    float mNcAcc[3] = {0.0f, -1.0f, 0.0f};
    u8 mAttach = 0; // WPAD_DEV_*
    s8 mError = 0;  // transient read error while not 0
    bool mReset = false; // the console's reset button is held
};

// One line: the fields it sets (bits of kSet*) and their values.
struct PadScriptLine {
    static constexpr u32 kSetButtons = 1, kSetAcc = 2, kSetStick = 4, kSetNcAcc = 8, kSetAttach = 16,
                         kSetError = 32, kSetPlugged = 64, kSetReset = 128;
    int mFrame = 0;
    int mPort = 0;
    u32 mSet = 0;
    PadScriptState mValues;
    int mSourceLine = 0;
};

// A wait: frame mFrame is the first after a printed line beginning with mText.
struct PadScriptWait {
    int mFrame = 0;
    std::string mText; // not empty, at most kMaxText characters
    int mSourceLine = 0;
    static constexpr size_t kMaxText = 200;
};

struct PadScript {
    std::string mName;                // the file, for messages
    std::vector<PadScriptLine> mLines; // in frame order
    std::vector<PadScriptWait> mWaits; // in rising frame order

    // Applies every line of `frame` to the four port states.
    void Apply(int frame, PadScriptState (&ports)[4], size_t& next) const;
};

// Reads a script from text. False with "NAME:LINE: fault" in error on a
// malformed or out-of-range line; script is then left empty.
bool ParsePadScript(const char* text, size_t size, const char* name, PadScript& script, std::string& error);
// Reads a script file; a file that cannot be read is named in the error.
bool LoadPadScript(const char* path, PadScript& script, std::string& error);
