// The HUD commands' view of the players' cars, the race status between
// racers and of its sectors, the gameplay timers, the world clock and the
// players' HUDs: the source registered with the data layer at start-up. The
// front end's pause blocks the first player's car through the input toggle.
#include "ai/ai_input.h"
#include "data/dal_hud_gauges.h"
#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "main/real_time.h"
#include "physics/performance/performance_format.h"
#include "physics/performance/performance_info.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

namespace {

// The horsepower figure of a car's measured performance.
constexpr unsigned kHudHorsePowerFigure = 30; // GetNameForPerformanceType: "HORSEPOWER"

// The lookups here turn a player or a racer index into a live object, or null when there is no
// player, car or race. GameHudSource builds on them and has no data of its own, so its answers are
// read afresh from the game at each call.
GRaceStatus* HudStatus() { return GRaceStatus::fObj; }
ISimable* HudCarOf(const IPlayer* p) { return p ? p->GetSimable() : nullptr; }
GRacerInfo* HudRacer(int i) { return HudStatus() ? HudStatus()->GetRacerInfo(i) : nullptr; }

class GameHudSource : public DALHudSource {
public:
    // -1 stands for no player, no car or no race status; otherwise the race status's own index
    // comes back unchanged.
    int RacerIndexOf(const IPlayer* p) override {
        ISimable* car = HudCarOf(p);
        return car && HudStatus() ? HudStatus()->GetRacerIndex(car) : -1;
    }

    // Fills the record one interface at a time. Flags such as mVehicle and mEngine tell whether
    // their group was read; a group whose interface the car lacks keeps the record's defaults.
    // False means no car, and out is then left as it was.
    bool Car(const IPlayer* p, DALHudCar& out) override {
        ISimable* car = HudCarOf(p);
        if (!car) return false;
        // Clears what an earlier call left, so a reused record can't show the previous car's
        // figures.
        out = DALHudCar();
        if (const IVehicle* v = UCOM::QueryInterface<IVehicle>(car)) {
            out.mVehicle = true;
            out.mRired = v->GetRired();
            out.mSlipAngle = v->GetSlipAngle();
        }
        // Kept outside the if because the engine's shift range below also needs the gear.
        const ITransmission* t = UCOM::QueryInterface<ITransmission>(car);
        if (t) {
            out.mTransmission = true;
            out.mGear = int(t->GetGear());
            out.mTopGear = int(t->GetTopGear());
        }
        if (const IEngine* e = UCOM::QueryInterface<IEngine>(car)) {
            out.mEngine = true;
            out.mRPM = e->GetRPM();
            out.mMinRPM = e->GetMinRPM();
            out.mMaxRPM = e->GetMaxRPM();
            out.mRedline = e->GetRedline();
            out.mEngineTemperature = e->GetEngineTemperature();
            out.mTractionControl = e->IsTractionControlOn();
            // A car with an engine but no transmission falls back on mGear, which still holds the
            // record's default because the block above was skipped.
            const GearID gear = t ? t->GetGear() : GearID(out.mGear);
            out.mShiftMinRPM = e->GetPerfectShiftMinRPM(gear);
            out.mShiftMaxRPM = e->GetPerfectShiftMaxRPM(gear);
        }
        if (const IChassis* c = UCOM::QueryInterface<IChassis>(car)) {
            out.mChassis = true;
            out.mDragBoost = c->GetDragBoost();
            out.mStabilityManagement = c->IsStabilityManagementOn();
            out.mAntiBrakeLock = c->IsAntiBrakeLockOn();
        }
        if (const IInput* i = UCOM::QueryInterface<IInput>(car)) {
            out.mInput = true;
            out.mAutomaticShift = i->IsAutomaticShift();
            out.mManualClutch = i->IsManualClutch();
            out.mClutch = i->GetControlClutch();
        }
        if (const IRaceEngine* r = UCOM::QueryInterface<IRaceEngine>(car)) {
            out.mRaceEngine = true;
            out.mLaunchLow = r->GetPerfectLaunchRange(out.mLaunchWidth);
        }
        out.mInputPlayer = UCOM::QueryInterface<IInputPlayer>(car) != nullptr;
        return true;
    }

    // Car reports the shift range for the gear engaged; this one takes the gear from the caller.
    // low and high are written only when the result is true.
    bool PerfectShift(const IPlayer* p, int gear, float& low, float& high) override {
        const IEngine* e = HudCarOf(p) ? UCOM::QueryInterface<IEngine>(HudCarOf(p)) : nullptr;
        if (!e) return false;
        low = e->GetPerfectShiftMinRPM(GearID(gear));
        high = e->GetPerfectShiftMaxRPM(GearID(gear));
        return true;
    }

    bool BoostWindow(const IPlayer* p, float boost, float& width, float& centre) override {
        ISimable* car = HudCarOf(p);
        if (!car) return false;
        const Attrib::Gen::vehicle vehicle = Attrib::Gen::ResolveVehicle(car->GetAttributes());
        const UMath::Vector3 window = Physics::Info::GetCurrentBoostWindow(vehicle, boost);
        // The window comes packed in a vector, x its width and y its centre. Both are floats, so a
        // swap would still compile.
        width = window.x;
        centre = window.y;
        return true;
    }

    // Writes zero once to each control and sets no block, which is BlockInput's separate job.
    // Without a car or its IInput nothing happens.
    void ZeroGasAndBrake(const IPlayer* p) override {
        if (IInput* i = HudCarOf(p) ? UCOM::QueryInterface<IInput>(HudCarOf(p)) : nullptr) {
            i->SetControlGas(0.0f);
            i->SetControlBrake(0.0f);
        }
    }
    void BlockInput(const IPlayer* p, bool block) override {
        if (IInputPlayer* i = HudCarOf(p) ? UCOM::QueryInterface<IInputPlayer>(HudCarOf(p)) : nullptr) i->BlockInput(block);
    }

    // True means that the racer exists, not that it has a car: a racer without one gives true with
    // mCar false, and a car without IVehicle gives mCar true with mVehicle false.
    bool MatchupCar(int index, DALHudMatchupCar& out) override {
        GRacerInfo* r = HudRacer(index);
        if (!r) return false;
        out = DALHudMatchupCar();
        ISimable* car = r->GetSimable();
        if (!car) return true;
        out.mCar = true;
        out.mIsPlayer = car->IsPlayer();
        const IVehicle* v = UCOM::QueryInterface<IVehicle>(car);
        if (!v) return true;
        out.mVehicle = true;
        out.mAttributes = car->GetAttributes() != nullptr;
        // A missing name becomes an empty string, so out is never handed null.
        out.mCollectionName = v->GetVehicleName() ? v->GetVehicleName() : "";
        Physics::Info::CorrectedPerformance performance;
        // When no performance can be had, mHorsePower keeps the default from the reset above.
        if (v->GetPerformance(performance)) out.mHorsePower = performance.mStats.mFigures[kHudHorsePowerFigure];
        return true;
    }

    // False can mean that either racer is missing or that the estimate itself failed.
    bool EstimateTimeAhead(int a, int b, float& out) override {
        GRacerInfo* ra = HudRacer(a);
        GRacerInfo* rb = HudRacer(b);
        return ra && rb && GRace::EstimateTimeAhead(out, ra, rb);
    }
    int NumCheckpoints() override {
        GRaceParameters* p = HudStatus() ? HudStatus()->GetRaceParameters() : nullptr;
        return p ? int(p->GetNumCheckpoints()) : 0;
    }
    // The sign test has to come before the cast: -1 made unsigned would be 4294967295. A negative
    // index or no race gives -1, no owner.
    int SectorOwner(int i) override { return HudStatus() && i >= 0 ? HudStatus()->GetSectorOwner(unsigned(i)) : -1; }
    // Zero is also the answer without a race, so it doesn't prove that a sector has been scored.
    float SectorBestPoints(int i) override {
        return HudStatus() && i >= 0 ? HudStatus()->GetSectorBestPoints(unsigned(i)) : 0.0f;
    }
    bool CurrentHubIsChallenge() override {
        GHub* hub = GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr;
        return hub && hub->IsChallenge();
    }
    bool TimerTimeRemaining(const char* name, float& left) override {
        return GManagerBase::mObj && GManagerBase::mObj->GetTimerTimeRemaining(name, &left);
    }
    // The leading :: is needed, as inside the class the plain name means this method and not the
    // global clock.
    unsigned WorldTimer() override { return unsigned(::WorldTimer.GetPackedTime()); }

    // p is used twice, to find the HUD and as an argument of the flasher. Without a player or a
    // HUD the message is dropped.
    void ShowFlasher(const char* text, unsigned script, int priority, const IPlayer* p, bool looping) override {
        if (FEngHud* hud = p ? p->GetHud() : nullptr) hud->ShowFlasher(text, script, priority, p, looping);
    }
};

// Stands above the registration because objects in one file are initialised from top to bottom.
// The data layer is given its address, so it needs static lifetime.
GameHudSource sHudSource;
// The constant is there to run the lambda during static initialisation; its value carries no
// result.
const bool sHudSourceRegistered = [] {
    DALHud::SetSource(&sHudSource);
    // The pause blocks the first player's car and the race's return releases it.
    gFEManagerCalls.mTogglePlayerCarInput = [](bool block) {
        // The command lives on the stack, so its address is good only until HandleCommand returns.
        DALRacerCommands::TogglePlayerCarInput toggle;
        toggle.mBlock = block;
        gTheDALManager.HandleCommand(&toggle, -1);
    };
    return true;
}();

} // namespace
