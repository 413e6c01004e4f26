// The rev counter's ring, indicator, texts and lights, and its drag launch
// and shift verdicts.
#include "fe/ingame/hud/tachometer.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kTachIdManualGearbox = 2034, kTachIdDragStaging = 2035, kTachIdSplitScreen = 3035,
              kTachIdEventMode = 3057;
constexpr int kTachEventModeDrag = 3;
constexpr int kTachReverse = 0, kTachNeutral = 1;
constexpr int kTachUnitsKph = 1;
constexpr unsigned kTachFinished = 0x2; // the finish-reason bit of a racer no longer racing
constexpr float kTachShiftZoneTurn = 27.0f;
constexpr float kTachMovingSpeed = 0.1f;

FEObject* TachObject(const char* package, const char* name) { return FE::Object::FindObject(package, bStringHash(name)); }

// The fallback is what the caller gets back if the data source leaves the value unwritten, so each
// call picks the answer it can live with when there is nothing to read.
int TachRead(int id, int fallback, int a1) {
    int v = fallback;
    gTheDALManager.GetInt(id, v, a1);
    return v;
}

} // namespace

// The limits are inclusive: a rev limit of exactly 8000 keeps the 8000 scale and 8001 moves to
// 10000. Above 12000 the scale stops growing, so red pieces worked out from such a limit can lie
// past the ring; Script drops those.
int HudRevScaleMax(float revLimit) {
    if (revLimit <= 8000.0f) return 8000;
    if (revLimit <= 10000.0f) return 10000;
    return 12000;
}

int HudRevPieceCeil(float value, int scaleMax, int pieces) {
    // Rounds up, so 7000 rpm on an 8000 scale with 41 pieces is 35.875 and gives piece 36.
    return int(std::ceil(double(value) / double(scaleMax) * double(pieces)));
}

void HudRunScript(FEObject* object, u32 script) {
    // A null object is skipped, so callers can pass an object they never looked up.
    if (object && !FE::Object::IsScriptSet(object, script)) FE::Object::SetScript(object, script, true);
}

const char* DigitalTachometer::GetLetterForGear(int gear) {
    static const char* const kLetters[] = {"R", "N", "1", "2", "3", "4", "5", "6", "7", "8"};
    return gear >= 0 && gear <= 9 ? kLetters[gear] : "N";
}

DigitalTachometer::DigitalTachometer(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_Tach") {
    mMainGauge = FE::Object::FindGroup(package, bStringHash("MAIN_TAC_GAUGE"));
    RegisterGroup(mMainGauge);
    // The package numbers its pieces from 1 while the array counts from 0. All 55 are looked up
    // here because the number in use is chosen only in StartNewMode.
    for (int i = 0; i < kMaxPieces; ++i)
        mRevPieces[i] = FE::Object::FindObject(package, FE::String::HashString("REVPIECE_%d", i + 1));
    mGearText = TachObject(package, "GEAR_GROUP");
    mRiredText = TachObject(package, "RIRED_TEXT");
    mUnitsText = TachObject(package, "KMH_GROUP");
    mAbsLight = TachObject(package, "DRIVERASSIST_LIGHT_ABS");
    mEscLight = TachObject(package, "DRIVERASSIST_LIGHT_ESC");
    mTcLight = TachObject(package, "DRIVERASSIST_LIGHT_TC");
    const int variant = Sim::CallOr(0, gHudCalls.mRaceVariant);
    // In other race variants, and in split screen, mShiftZone stays null, which is what Update
    // tests before it animates the zone.
    if ((variant == 6 || variant == 7) && TachRead(kTachIdSplitScreen, 0, -1) == 0) {
        mShiftZone = TachObject(package, "SHIFT_ZONE");
        RegisterGroup(FEHash("SHIFT_ZONE_GROUP"));
    }
    // Both handlers call into this object, so they must live no longer than it does; the
    // destructor destroys them.
    mShiftedHandler = Verude::Handler::Create<MShiftedUp>(this, &DigitalTachometer::OnShiftedUp, Verude::kPortFrontend, 0);
    mLaunchHandler = Verude::Handler::Create<MDragLaunch>(this, &DigitalTachometer::OnDragLaunch, Verude::kPortFrontend, 0);
    RegisterGroup(bStringHash("READY_GROUP"));
}

DigitalTachometer::~DigitalTachometer() {
    Verude::Handler::Destroy(mShiftedHandler);
    Verude::Handler::Destroy(mLaunchHandler);
}

void DigitalTachometer::QueueMessage(const char* message) const {
    // Without a front-end engine instance the message is dropped, not kept for later.
    if (cFEng::mInstance) cFEng::Get().QueuePackageMessage(FEHashUpper(message), mPackage, nullptr);
}

void DigitalTachometer::Flash(const char* label) const {
    mHud->ShowFlasher(Localize::GetLocalizedString(bStringHash(label)), DALRacerCommands::kZoomInWhite, kLaunchPriority,
                      mCommand.mPlayer, false);
}

void DigitalTachometer::StartNewMode(IPlayer* player, int eventType) {
    if (!player) return;
    // Must come before the reads below: the gearbox flag, rev limit and redline are all taken from
    // the command.
    mCommand.SetupNewRaceMode(player, eventType);
    const int index = DALHud::SettingsIndex(player);
    const bool manual = TachRead(kTachIdManualGearbox, mCommand.mManualGearbox ? 1 : 0, index) != 0;
    QueueMessage(manual ? "USE_BIG_SHIFT_INDICATOR" : "NO_BIG_SHIFT_INDICATOR");
    const bool longRing = TachRead(kTachIdEventMode, 0, -1) == kTachEventModeDrag &&
                          TachRead(kTachIdDragStaging, 0, index) == 0 && TachRead(kTachIdSplitScreen, 0, -1) == 0;
    // The piece count and the scale both have to be settled before the two red pieces are computed
    // from them. With a limit of 7500, a redline of 7000 and 41 pieces, the scale is 8000, the red
    // zone starts at piece 36 and ends before piece 39.
    mPieceCount = longRing ? kMaxPieces : kPieces;
    mScaleMax = HudRevScaleMax(mCommand.mMaxRPM);
    mRedStartPiece = HudRevPieceCeil(mCommand.mRedline, mScaleMax, mPieceCount);
    mRedlinePiece = HudRevPieceCeil(mCommand.mMaxRPM, mScaleMax, mPieceCount);
    char name[32];
    std::snprintf(name, sizeof name, "RPM_TEMPLATE_%d", mScaleMax);
    QueueMessage(name);
    // No real state equals kIndicatorNone, so the first Update that evaluates the indicator sends
    // its message even if the state matches that of the previous race.
    mIndicator = kIndicatorNone;
    int racer = -1;
    DALRacerView record;
    if (player->GetSimable() && DALHud::PlayerRacer(player, racer, record)) mBeforeStart = record.mRaceTimer <= 0.0f;
}

void DigitalTachometer::Pieces(int& lit, int& low, int& high) const {
    const double count = double(mPieceCount), scale = double(mScaleMax);
    // The engine speed is truncated while the window is widened outwards, low down and high up. On
    // an 8000 scale with 41 pieces, 6000 rpm lights up to piece 30, and a window of 6500 to 6800
    // rpm covers pieces 33 to 35.
    lit = int(double(mCommand.mRPM) / scale * count);
    low = int(std::floor(double(mCommand.mShiftLow) / scale * count));
    high = int(std::ceil(double(mCommand.mShiftHigh) / scale * count));
}

void DigitalTachometer::Script(int piece, const char* script) {
    // A window or red zone from a car's figures may reach past the ring.
    if (piece >= 0 && piece < mPieceCount) HudRunScript(mRevPieces[piece], bStringHash(script));
}

void DigitalTachometer::DrawRedPieces(int lit) {
    // The end is exclusive: piece mRedlinePiece itself belongs to the pieces Update switches off.
    for (int i = mRedStartPiece; i < mRedlinePiece; ++i) Script(i, i <= lit ? "ACTIVE RED" : "INACTIVE RED");
}

void DigitalTachometer::Update(IPlayer* player) {
    gTheDALManager.HandleCommand(&mCommand, -1);
    const DALRacerCommands::TachCmd& c = mCommand;
    // The ready prompt is shown once per mode: the flag is cleared with it and only StartNewMode
    // can set it again.
    if (mBeforeStart && TachRead(kTachIdEventMode, 0, -1) == kTachEventModeDrag) {
        int racer = -1;
        DALRacerView record;
        if (DALHud::PlayerRacer(player, racer, record) && record.mRaceTimer <= 0.0f) {
            FE::String::SetLanguageHash(TachObject(mPackage, "FONT_ZQF_FX"), bStringHash("HUD_READY"));
            FE::Object::SetScript(TachObject(mPackage, "READY_GROUP"), bStringHash("SHOW"), true);
            mBeforeStart = false;
        }
    }
    int lit, low, high;
    Pieces(lit, low, high);
    // The lit piece is included, so lit = 30 turns on pieces 0 to 30. The ring is covered in three
    // runs: normal pieces here, the switched-off end next, and the red zone last.
    for (int i = 0; i < mRedStartPiece && i < mPieceCount; ++i) Script(i, i <= lit ? "ACTIVE" : "INACTIVE");
    for (int i = mRedlinePiece < 0 ? 0 : mRedlinePiece; i < mPieceCount; ++i) Script(i, "OFF");
    const bool inWindow = low <= lit && lit <= high;
    if (mShiftZone)
        HudRunScript(FE::Object::FindObject(mPackage, FEHash("SHIFT_ZONE_GROUP")),
                     bStringHash(inWindow ? "ACTIVE GREEN" : "INACTIVE GREEN"));
    const bool topGear = c.mGear == c.mTopGear;
    if (c.IsDragRace() || c.mManualGearbox) {
        // The red zone is tested first, so it wins where the shift window overlaps it. Top gear
        // never reports a good moment, as there is no higher gear to take.
        const Indicator now = lit >= mRedStartPiece ? kIndicatorHigh : !inWindow || topGear ? kIndicatorLow : kIndicatorGood;
        if (now != mIndicator) {
            mIndicator = now;
            QueueMessage(now == kIndicatorHigh  ? "SHIFT_INDICATOR_HIGH"
                         : now == kIndicatorLow ? "SHIFT_INDICATOR_LOW"
                                                : "SHIFT_INDICATOR_GOOD");
        }
    }
    using FE::String::LocArg;
    FE::String::Printf(mRiredText, "{0:d}", {LocArg::Int(int(c.mSpeed))});
    FE::String::Printf(mUnitsText, "{0:s}",
                       {LocArg::Text(Localize::GetLocalizedString(
                           bStringHash(c.mSpeedoUnits == kTachUnitsKph ? "COMMON_ABBREV_KPH" : "COMMON_ABBREV_MPH")))});
    FE::String::Printf(mGearText, "{0:s}", {LocArg::Text(GetLetterForGear(c.mGear))});
    if (HUD_DebugTachDamageLevel != -1) mLastDamageLevel = HUD_DebugTachDamageLevel;
    if (c.mDamageLevel != mLastDamageLevel) {
        mLastDamageLevel = c.mDamageLevel;
        QueueMessage(c.mDamageLevel == 3 ? "DAMAGE_LEVEL_2" : c.mDamageLevel == 4 ? "DAMAGE_LEVEL_3" : "DAMAGE_LEVEL_0");
    }
    const struct {
        FEObject* mLight;
        bool mOn;
    } lights[] = {{mAbsLight, c.mAntiLock}, {mEscLight, c.mStability}, {mTcLight, c.mTraction}};
    for (const auto& l : lights) HudRunScript(l.mLight, bStringHash(l.mOn ? "ON" : "OFF"));
    if (c.IsDragRace()) {
        // There is no up-shift to time in neutral before the launch or in top gear, so the green
        // window is left out. The red pieces still have to be drawn before this early return.
        if ((c.mGear == kTachNeutral && !c.IsLaunching()) || topGear) {
            FE::Object::SetVisibility(mShiftZone, false);
            DrawRedPieces(lit);
            return;
        }
        if (mShiftZone) {
            FE::Object::SetVisibility(mShiftZone, mVisible);
            // The rotation follows the window's first piece and the image rotation its size in
            // pieces, high - low + 1. A window of 33 to 35 gives 27 - 33 = -6 and 27 - 2 - 1 = 24.
            FE::Object::SetRotationZ(mShiftZone, kTachShiftZoneTurn - float(low));
            FE::Object::SetMultiImageRot(mShiftZone, kTachShiftZoneTurn - float(high - low) - 1.0f);
        }
        for (int i = low; i <= high; ++i) Script(i, i <= lit ? "ACTIVE GREEN" : "INACTIVE GREEN");
    }
    // Last: a piece both in the window and in the red zone is red.
    DrawRedPieces(lit);
}

void DigitalTachometer::OnDragLaunch(const MDragLaunch&) {
    if (!Sim::CallOr(false, gHudCalls.mRaceExists) || mCommand.mRacerIndex < 0 || !mCommand.IsDragRace()) return;
    if (mCommand.IsManualClutch() && !mCommand.IsClutchReleased()) return;
    if (mCommand.mGear == kTachNeutral) return;
    DALRaceSource* race = DALHud::Race();
    DALRacerView record;
    // A racer who has already finished gets no verdict, nor does one whose record cannot be read.
    if (!race || !race->GetRacer(mCommand.mRacerIndex, record) || (record.mFinishReason & kTachFinished)) return;
    int lit, low, high;
    Pieces(lit, low, high);
    // Judged on the command as Update last ran it. With a window of 33 to 35, pieces 33 to 35 are
    // perfect, 31, 32, 36 and 37 are good, and anything else passes without a message.
    if (low <= lit && lit <= high)
        Flash("HUD_LAUNCHED_PERFECT");
    else if (low - 2 <= lit && lit <= high + 2)
        Flash("HUD_LAUNCHED_GOOD");
}

void DigitalTachometer::OnShiftedUp(const MShiftedUp& m) {
    if (!Sim::CallOr(false, gHudCalls.mRaceExists) || mCommand.mRacerIndex < 0 || !mCommand.IsDragRace()) return;
    if (mCommand.IsManualClutch() && mCommand.IsClutchReleased()) return;
    // The message may concern another racer's car. The -1 fallback cannot match, because a
    // negative mRacerIndex has already returned above.
    if (Sim::CallOr(-1, gHudCalls.mRacerIndexOfSimable, static_cast<const void*>(m.GetRacer())) != mCommand.mRacerIndex)
        return;
    // Being in reverse or neutral, or practically standing still, does not count as an up-shift to
    // be judged.
    if (mCommand.mGear == kTachReverse || mCommand.mGear == kTachNeutral || mCommand.mSpeed <= kTachMovingSpeed) return;
    int lit, low, high;
    Pieces(lit, low, high);
    // The upper end is exclusive here, unlike in the launch test. With a window of 33 to 35,
    // pieces 33 and 34 are perfect, 32, 35 and 36 are good, and all others are flashed as missed.
    if (low <= lit && lit < high)
        Flash("HUD_SHIFTED_PERFECT");
    else if (low - 1 <= lit && lit <= high + 1)
        Flash("HUD_SHIFTED_GOOD");
    else
        Flash("HUD_SHIFTED_MISSED");
}
