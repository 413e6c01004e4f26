// The HUD's rev counter: a ring of rev pieces lit up to the engine speed with
// its red zone, the green shift window and the shift indicator of drag races,
// the gear letter, the speed and its unit, the driver-assist lights, the
// engine damage state, and the verdicts on a drag launch and each up-shift.
#pragma once
#include "fe/ingame/hud/race_elements.h"

class MDragLaunch;
class MShiftedUp;

// A tachometer's damage state forced from the debugger or a test; -1 follows the car.
inline int HUD_DebugTachDamageLevel = -1;

// The rpm at the end of a rev scale: the smallest of 8000, 10000 and 12000
// that holds the rev limit (12000 for anything above).
int HudRevScaleMax(float revLimit);
// ceil(value / scaleMax x pieces), as a piece number.
int HudRevPieceCeil(float value, int scaleMax, int pieces);
// Starts the object's script from its beginning unless it is already the one
// set: a gauge's pieces change state now and then, not every frame, and a
// script restarted every frame would never play past its first key.
void HudRunScript(FEObject* object, u32 script);

class DigitalTachometer : public CommandElement<DALRacerCommands::TachCmd> {
public:
    static constexpr int kMaxPieces = 55, kPieces = 41;
    static constexpr int kLaunchPriority = 2;
    enum Indicator { kIndicatorNone, kIndicatorLow, kIndicatorGood, kIndicatorHigh };

    DigitalTachometer(FEngHud* hud, const char* package);
    ~DigitalTachometer() override;
    void StartNewMode(IPlayer* player, int eventType) override;
    void Update(IPlayer* player) override;
    void OnDragLaunch(const MDragLaunch& m);
    void OnShiftedUp(const MShiftedUp& m);

    // "R" reverse (0), "N" neutral (1) and any id from 10 on, "1" to "8" for 2 to 9.
    static const char* GetLetterForGear(int gear);

    int GetPieceCount() const { return mPieceCount; }
    int GetScaleMax() const { return mScaleMax; }
    int GetRedStartPiece() const { return mRedStartPiece; }
    int GetRedlinePiece() const { return mRedlinePiece; }
    bool HasShiftZone() const { return mShiftZone != nullptr; }
    Indicator GetIndicator() const { return mIndicator; }

private:
    // The lit piece and the window's pieces of the command's last run.
    void Pieces(int& lit, int& low, int& high) const;
    void DrawRedPieces(int lit);
    void Script(int piece, const char* script);
    void QueueMessage(const char* message) const;
    void Flash(const char* label) const;

    int mPieceCount = 1;
    FEGroup* mMainGauge = nullptr;
    FEObject* mRevPieces[kMaxPieces] = {};
    int mLastDamageLevel = -1;
    FEObject* mGearText = nullptr;
    FEObject* mRiredText = nullptr;
    FEObject* mUnitsText = nullptr;
    FEObject* mAbsLight = nullptr;
    FEObject* mEscLight = nullptr;
    FEObject* mTcLight = nullptr;
    FEObject* mShiftZone = nullptr; // drag races outside split screen only
    int mScaleMax = 8000, mRedStartPiece = 0, mRedlinePiece = 0;
    Verude::HHANDLER mShiftedHandler = nullptr, mLaunchHandler = nullptr;
    bool mBeforeStart = true;
    Indicator mIndicator = kIndicatorNone; // the package's indicator is told only of a change
};
