// The meter a drag race is staged with: a bar of 41 rev pieces with the
// launch window in green and the red zone in red, a marker framing the
// window, a bar growing with the grip bonus, the race's staging messages, an
// overheating warning once the engine is held in the red for over 2 s, and a
// banner and a red timer as the staging time runs out.
#pragma once
#include "fe/ingame/hud/race_elements.h"

class DragStagingMeter : public CommandElement<DALRacerCommands::StagingTachCmd> {
public:
    static constexpr int kPieces = 41, kWarning = 64, kPriority = 3, kMessageSound = 88;
    static constexpr unsigned kGripBar = 0x9E778B78u, kWarningLabel = 0x31589E64u, kOverheatingLabel = 0x8037D02Du;
    static constexpr float kOverRevSeconds = 2.0f, kWarnAt = 8.5f, kRedAt = 5.0f;

    DragStagingMeter(FEngHud* hud, const char* package);
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;

    int GetScaleMax() const { return mScaleMax; }
    int GetRedStartPiece() const { return mRedStartPiece; }
    int GetRedlinePiece() const { return mRedlinePiece; }
    bool HasGainedGrip() const { return mGripGained; }

private:
    FEObject* mPieces[kPieces] = {};
    int mScaleMax = 1;
    int mRedStartPiece = 0, mRedlinePiece = 0;
    FEObject* mGripBar = nullptr;
    FEObject* mWindowMarker = nullptr;
    bool mGripGained = false;
    bool mWarningShown = false;
    char mWarningText[kWarning] = {};
    unsigned mOverRevSince = 0; // world clock, 1/4000 s; 0 or 0x7FFFFFFF: not running
};
