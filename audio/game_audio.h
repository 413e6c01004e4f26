// Game audio as start-up and the frame reach it: the sound switches, the
// sound-data manager and the audio system singleton. The driver's start-up
// configures and starts the sound library; an update serves it.
#pragma once

// 32-bit switches, 1 at start; recorded into or replayed from the input log's header.
extern int IsSoundEnabled;
extern int IsAudioStreamingEnabled;
extern int IsSpeechEnabled;
extern int IsNISAudioEnabled;
extern int DisableSoundUpdate; // development switch: Update does nothing

class UqXSound {
public:
    virtual ~UqXSound() = default;

    // All game audio for one frame; nothing when sound is disabled or dt < 0.
    void Update(float dt);
    bool AreResourceLoadsPending() const { return false; }
    void CloseSound() { ++mCloses; }
    int GetCloses() const { return mCloses; }
    // The player's car over the cliff at a race's end: no sound answers it yet.
    void PlayerOverCliff() { ++mOverCliffs; }
    int GetOverCliffs() const { return mOverCliffs; }

    int GetUpdates() const { return mUpdates; }
    float GetLastStep() const { return mLastStep; }

private:
    int mUpdates = 0;
    int mCloses = 0;
    int mOverCliffs = 0;
    float mLastStep = 0.0f;
};

extern UqXSound* g_pUqXSound; // null until the sound driver is set up

void InitAEMSMgr();          // the sound-data manager
bool IsAEMSMgrInitialized();
// The audio system (g_pUqXSound) and the sound library; a library that cannot
// start clears IsSoundEnabled.
void InitializeSoundDriver();

// Pausing sound: nothing in this program. Sound control states switch one
// state (0..31) on or off; the label is for reports.
void SoundPause(bool pause, int reason);
void SetSoundControlState(bool on, int state, const char* label);
bool IsSoundControlStateOn(int state);

// The game-audio cameras: which camera action (its name's key) each player
// view (1 or 2) switched to last; 0 before any. Other views are ignored.
void SetNewSndCamAction(unsigned action, int view);
unsigned GetSndCamAction(int view);
