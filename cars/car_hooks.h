// What the car subsystem asks of the program above it: the game flow's state,
// room in the track streamer's pool, resident chunk files and names drawn in
// the front end's font.
// Filled by the program's wiring (main/) or by tests; an empty entry answers
// the stated default.
#pragma once

class View;
struct bMatrix4;

struct CarHooks {
    int (*mGameFlowState)() = nullptr; // GameFlowManager state: 3 front end, 6 racing; 0 when empty
    // The track streamer makes a free block of bytes in its pool; false when empty or it cannot.
    bool (*mTrackMakeSpaceInPool)(int bytes) = nullptr;
    // Starts loading a whole chunk file that stays for the life of the program
    // (a resource file of type 6, no callback); false when empty or refused.
    bool (*mLoadResidentFile)(const char* name) = nullptr;
    // Keeps sound and the disc going during a long operation (the 256-colour reduction); skipped when empty.
    void (*mUpdateEssentials)() = nullptr;
    // Draws a driver's name in the world in the front end's body font: packed
    // text centred on the matrix's origin, colour 0xRRGGBBAA (0x80 full);
    // names are not drawn when empty.
    void (*mDrawName)(View* view, const char* name, unsigned colour, const bMatrix4* matrix) = nullptr;
    // GameFlowManager::IsPaused; false when empty.
    bool (*mGameIsPaused)() = nullptr;
    // The names-above-cars option (data-access integer 5051); off when empty.
    bool (*mNamesAboveOn)() = nullptr;
};

inline constexpr int kCarGameFlowRacing = 6;

// Constant-initialised, so installers may write it from static constructors.
inline constinit CarHooks gCarHooks;

inline int CarGameFlowState() { return gCarHooks.mGameFlowState ? gCarHooks.mGameFlowState() : 0; }

// The front end shows its cars at their alternative detail and poses them as it
// sculpts; every car drawing file asks the same question of the game flow.
inline constexpr int kCarGameFlowFrontEnd = 3;
inline bool CarInFrontEnd() { return CarGameFlowState() == kCarGameFlowFrontEnd; }
