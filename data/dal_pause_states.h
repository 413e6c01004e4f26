// Slot 8: the game's pause count. The pause menu, the front end, the
// memory-card flows and the streaming bar request and release pauses; a
// request while running waits for the end of the frame's drawing, so nothing
// mid-frame sees a half-applied pause, and requests while paused stack at
// once. Serves no data id: its operations are static.
#pragma once
#include "sim/iface/dal_interface.h"

class DALPauseStates : public DALInterface {
public:
    static constexpr int kPhotoModeOff = 8000, kPhotoModeOn = 8001;
    static constexpr int kGameFlowRacing = 6;
    static constexpr int kGameModePauseMenu = 8, kGameModeBlocksPause = 14;
    static constexpr const char* kPausePackage = "X360_Pause.fng";

    // Valid, and every data operation is the base's (not handled).
    explicit DALPauseStates(int number) : DALInterface(number) {}

    static int mPauseRequest;       // pauses in force; paused while above 0
    static int mPauseOnEndOfRender; // requests made while running, applied after the frame is drawn
    static int mPauseState;         // photo mode: 8000 off, 8001 on
    // Set and cleared by the front end around an online pause; the game has
    // no online play, so nothing sets it yet.
    static bool mbOnlinePause;

    static bool IsPaused() { return mPauseRequest > 0; }
    static bool ShouldPause() { return mPauseRequest > 0; }
    // 0 when not forced and a pause is not possible (nothing changes); else 1.
    static int RequestPause(bool force);
    // Undoes one request: one in force, else one waiting for the frame's end
    // (which then never takes effect); nothing below 0.
    static void RequestUnPause();
    // The main loop's call after the frame is drawn.
    static void PauseOnEndOfRender();
    static void RequestPhotoModePause() { mPauseState = kPhotoModeOn; }
    static void RequestPhotoModeUnPause() { mPauseState = kPhotoModeOff; }
    // False at the first of the eleven conditions that forbid a pause.
    static bool IsPausePossible();
    // The condition (1 to 11) that forbids a pause now; 0 when none does.
    static int PauseBlocker();
    // Pauses in force plus those waiting for the end of the frame.
    static int GetPauseRequests() { return mPauseRequest + mPauseOnEndOfRender; }
    // Back to running with photo mode off: a test's or a new session's start.
    static void Reset();
};
