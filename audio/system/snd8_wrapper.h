// The sound library's set-up for this game: the heaps it mixes from, the slot
// pool behind every Csis module instance, and the audio output mode (mono or
// stereo) chosen from the console's setting and re-applied when the player's
// audio option changes or a region loads.
#pragma once
#include "audio/system/audio_memory.h"

enum eSndAudioMode : int { eSND_AUDIOMODE_MONO = 0, eSND_AUDIOMODE_STEREO = 1, eSND_AUDIOMODE_SURROUND = 2 };

class UqXSND8Wrapper : public AudioMemBase {
public:
    static constexpr int kMainHeapSize = 409600;  // device 0, "SND Heap"
    static constexpr int kHardwareHeapSize = 1280; // device 2, "SND HARDWARE heap(wii)"
    static constexpr int MAIN_SAMPLERATE = 32000;
    static constexpr int kOptionAudioMode = 5066; // GetAudioMode
    static constexpr int kChangeModeControlState = 16;

    UqXSND8Wrapper();
    ~UqXSND8Wrapper() override;

    // Sets the library up; false only with sound disabled.
    bool Initialize();
    // Re-reads the audio option and restarts the library with its mode.
    void ReInit();
    // Applies a changed audio option, once, while a region is loaded.
    void Update();
    bool HasAudioModeChanged();
    eSndAudioMode SetAudioRenderMode(eSndAudioMode mode);
    eSndAudioMode SetSnd8RenderMode(eSndAudioMode mode);
    static eSndAudioMode GetDefaultPlatformAudioMode();
    // The stored mode is ignored: the console's own setting wins.
    eSndAudioMode SetAudioModeFromMemoryCard(eSndAudioMode mode);

    eSndAudioMode GetAudioMode() const { return mRequestedMode; }
    eSndAudioMode GetAppliedOptionMode() const { return mAppliedOptionMode; }
    int GetReInits() const { return mReInits; }
    int GetModeChanges() const { return mModeChanges; } // option changes applied by Update

    // Tests only: every set-up call as it is made ("SetMaxBanks 32", ...), or
    // null for none.
    static void SetStepObserver(void (*observer)(const char* step));
    // Tests only: forgets the library's heap blocks (they went with the heap).
    static void ResetForTests();

private:
    void* mMainHeap = nullptr;     // audio pool; the library's for the program's life
    void* mHardwareHeap = nullptr; // audio pool
    [[maybe_unused]] int mReserved = 0;
    int mMainHeapSize = kMainHeapSize;
    eSndAudioMode mRequestedMode = eSND_AUDIOMODE_STEREO;
    eSndAudioMode mAppliedOptionMode = eSND_AUDIOMODE_STEREO;
    int mReInits = 0;
    int mModeChanges = 0;
};
