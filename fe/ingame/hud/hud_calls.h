// What the HUD asks of the layers above the front end: the race status and
// its racers, the cinematic, the game flow, cameras, the world clock, the
// sound layer's cinematic stream and the world's animation triggers.
// Installed by the program; an empty entry gives the answer its comment names,
// so the HUD runs in tests and headless without them.
#pragma once

class IPlayer;

struct HudCalls {
    // The race status singleton and its race parameters exist; empty: false.
    bool (*mRaceExists)() = nullptr;
    // The race status is actively racing (past the start); empty: false.
    bool (*mActivelyRacing)() = nullptr;
    // GRaceParameters::GetRaceVariant of the current race, 0 without one; empty: 0.
    int (*mRaceVariant)() = nullptr;
    // The player's racer record exists (GRaceStatus::GetRacerInfo of its car); empty: false.
    bool (*mHasRacerInfo)(const IPlayer* player) = nullptr;
    // The player's racer carries the finish reason bit; empty: false.
    bool (*mRacerFinishReason)(const IPlayer* player, int reason) = nullptr;
    // The race status's hurry-up timer runs; empty: false.
    bool (*mHurryUpRunning)() = nullptr;
    // A cinematic exists (the INIS singleton), and its draw-HUD flag; empty: none.
    bool (*mCinematicExists)() = nullptr;
    bool (*mCinematicDrawHud)() = nullptr;
    // The driving camera of the player's view looks back; empty: false.
    bool (*mLookingBack)(const IPlayer* player) = nullptr;
    // The camera's HUD shake of a render port, and the noise magnitude of its view's camera; empty: 0.
    float (*mHudShake)(int renderPort) = nullptr;
    float (*mCameraNoise)(int renderPort) = nullptr;
    // The game-flow state (4 loading a region, 5 loading a track); empty: 6, racing.
    int (*mGameFlowState)() = nullptr;
    // The world clock in 1/4000 s, 0 or 0x7FFFFFFF while it is not running; empty: 0.
    unsigned (*mWorldTimer)() = nullptr;
    // The sound layer has the countdown's cinematic stream queued; empty: true.
    bool (*mNISStreamQueued)() = nullptr;
    // ENISWorldAnimTrigger for a world object (time, two integer arguments); empty: nothing.
    void (*mWorldAnimTrigger)(const char* object, float time, int a, int b) = nullptr;
    // EShowCanyonInstructionFlashers; empty: nothing.
    void (*mInstructionFlashers)() = nullptr;
    // The HUD's engage and voice-chat actions: ESelectEngagableTrigger,
    // EVoipActivated and EVoipDeactivated for a settings index; empty: nothing.
    void (*mEngageEvent)() = nullptr;
    void (*mVoip)(int settingsIndex, bool on) = nullptr;
    // The controller configuration of the HUD's queue (PlayerSettings::GetControllerAttribs(0, steering)); empty: 0.
    unsigned (*mControllerConfig)(bool steering) = nullptr;
    // The debug start: SkipFE set, and SkipFERaceID empty; HUD_ShowDebugHudElement. Empty: false.
    bool (*mSkipFE)() = nullptr;
    bool (*mSkipFERaceIDEmpty)() = nullptr;
    bool (*mShowDebugHudElement)() = nullptr;
    // EFlasherGeneric (settings index, text, icon, script, mode, placement, priority); empty: nothing.
    void (*mFlasherGeneric)(int settingsIndex, const char* text, unsigned icon, unsigned script, int mode,
                            int placement, int priority) = nullptr;
    // EHideLoopingFlasherGeneric (settings index, placement, priority); empty: nothing.
    void (*mHideLoopingFlasher)(int settingsIndex, int placement, int priority) = nullptr;
    // EShowResults(kind); empty: nothing.
    void (*mShowResults)(int kind) = nullptr;
    // Timer::PrintToString of a time in 1/4000 s with its format flags; empty: seconds with 2 decimals.
    void (*mPrintTime)(int ticks, int format, char* out) = nullptr;
    // A countdown begins on the HUD: the race starter ends the race-start shot; empty: nothing.
    void (*mCountdownBegins)() = nullptr;
    // The race-status index of the racer whose car has this simable handle; empty: -1.
    int (*mRacerIndexOfSimable)(const void* handle) = nullptr;
    // eWaitUntilRenderingDone, before elements are deleted; empty: nothing.
    void (*mWaitUntilRenderingDone)() = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit HudCalls gHudCalls;
