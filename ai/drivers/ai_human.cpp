// The local player's driver: the pad's actions, gears, force stops, the hand-over to the AI.
#include "ai/drivers/ai_human.h"

#include "ai/drivers/ai_driver_class.h"
#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "messages/message.h"
#include "messages/message_kinds.h"
#include "physics/performance/dynometer.h"
#include "platform/os_report.h"
#include "save/dal_options_commands.h"
#include "save/player_settings.h"
#include "sim/events/vehicle_events.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/chassis.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/resetable.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"
#include "world/roads/race_line.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_network.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Turns the local player's queued pad actions into the car's driving controls, and lets the AI
// racer take over the same car. FetchInput drains the queue into stored values, then passes them
// through gears, auto reverse, steering assists and auto braking on the way to the controls; under
// AI control it returns before that step. Update keeps gates, navigator and planned best-line
// speeds current, and OnTaskSimulate lays force stops over whatever the fetch left. The stored pad
// values outlive a tick, so the controls are rebuilt from them even when the queue is empty.
bool AIControlPlayerCar = false;

namespace {

constexpr int kPhysicsModeFull = 1;
constexpr int kRacerStateRacing = GRacerInfo::kStateRacing;

// A driving aid's switch for the current race, as the player's options give it.
template <class Command>
int OptionForRace(const IPlayer* player) {
    // Callers get 0 when the command writes nothing through the pointer.
    int value = 0;
    Command command(player, &value);
    gTheDALManager.HandleCommand(&command, -1);
    return value;
}

// A pedal within the dead zone of either end reads as that end.
float PedalDeadZone(float value) {
    // With a dead zone of 0.05, 0.97 reads as 1 and 0.03 as 0, while 0.5 passes unchanged. The
    // middle is not rescaled, so the result steps from 0 to about 0.05.
    if (value > 1.0f - AIVehicleHuman::kPadDeadZone) return 1.0f;
    if (value < AIVehicleHuman::kPadDeadZone) return 0.0f;
    return value;
}

} // namespace

// The owner is dereferenced here, so it must not be null; Construct checks that.
// AIControlPlayerCar is copied once, so changing it later affects new drivers only, and
// SetAiControl is the way to switch a live one.
AIVehicleHuman::AIVehicleHuman(const BehaviorParams& params)
    : AIVehicleRacecar(params, 1.0f, 0.0f, 2), IInputPlayer(params.mOwner->GetCOMObject()),
      IHumanAI(params.mOwner->GetCOMObject()), mQueue(new ActionQueue(true)), mAiControl(AIControlPlayerCar) {
    mReportRoadKeeping = false;
}

AIVehicleHuman::~AIVehicleHuman() {
    // A development run with the AI at the wheel tells how well it kept to the road.
    const RoadKeeping& r = GetRoadKeeping();
    if (r.mDrivenTime > 0.0f) {
        // Called ahead of the formatting, since the car can be destroyed while it is still off the
        // road.
        EndOffRoadStretchAndReport(Sim::GetTime());
        char worst[96];
        FormatWorstOffRoad(r, worst, sizeof(worst));
        OSReport("AI-driven player car: %.1f s driven, most off the road %.2f m with a half width of %.2f m, longest "
                 "off the road %.2f s%s\n",
                 double(r.mDrivenTime), double(r.mMostOffRoad), double(r.mHalfWidth), double(r.mLongestOffRoad), worst);
    }
    // The queue lives as long as the driver, which is why the other methods use it without a null
    // check.
    delete mQueue;
}

Behavior* AIVehicleHuman::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleHuman(params) : nullptr;
}

IPlayer* AIVehicleHuman::GetPlayer() const { return GetOwner() != nullptr ? GetOwner()->GetPlayer() : nullptr; }

PlayerSettings* AIVehicleHuman::GetSettings() const {
    const IPlayer* player = GetPlayer();
    return player != nullptr ? player->GetSettings() : nullptr;
}

ITransmission* AIVehicleHuman::Transmission() const {
    return GetOwner() != nullptr ? UCOM::QueryInterface<ITransmission>(GetOwner()) : nullptr;
}

// Negative when the car rolls backwards, so callers that want plain speed take the absolute value.
float AIVehicleHuman::Rired() const {
    const IVehicle* vehicle = GetVehicle();
    return vehicle != nullptr ? vehicle->GetRired() : 0.0f;
}

bool AIVehicleHuman::IsDragStyle() const {
    const IVehicle* vehicle = GetVehicle();
    return vehicle != nullptr && vehicle->GetDriverStyle() == kDriverStyleDrag;
}

// The fallback is false: with no camera call installed, the game breaker and the reset action are
// refused.
bool AIVehicleHuman::CameraAllows() const { return Sim::CallOr(false, Sim::gCameraCalls.mPlayerDriveCameraActive); }

// The fallback is loaded before the lookup, so it stands when there is no player or the manager
// leaves the value alone.
int AIVehicleHuman::ReadInt(int id, int fallback) const {
    const IPlayer* player = GetPlayer();
    int value = fallback;
    if (player != nullptr) gTheDALManager.GetInt(id, value, player->GetSettingsIndex());
    return value;
}

void AIVehicleHuman::Reset() {
    AIVehicle::Reset();
    ClearInput();
}

// The stored pad values must go along with the controls. FetchInput computes gas, brake and
// steering from them every tick, so clearing the controls alone would bring an old press back on
// the next fetch.
void AIVehicleHuman::ClearInput() {
    AIVehicle::ClearInput();
    mOverSteerButton = false;
    mSteerRight = mSteerLeft = mOverSteerAmount = mOverSteerRight = mOverSteerLeft = 0.0f;
    mGas = mBrake = mClutchValue = mClutchKick = 0.0f;
    mLookBack = mPullBack = mCameraRotation = 0.0f;
    mQueue->Flush();
}

// Blocking stops new actions but does not zero the stored values or the controls; ClearInput does
// that.
void AIVehicleHuman::BlockInput(bool block) {
    if (block == mBlocked) return;
    mBlocked = block;
    mQueue->Enable(!block);
}

// Settings.

// The transmission is the race's: the player's option for the race's mode.
bool AIVehicleHuman::IsAutomaticShift() const {
    if (mAiControl) return AIVehicle::IsAutomaticShift();
    if (GetSettings() == nullptr) return true;
    const int t = OptionForRace<DALOptionsCommands::GetTransmission>(GetPlayer());
    // Options 1 and 2 both leave shifting to the player, and 2 adds the manual clutch (see
    // IsManualClutch). Every other value, including the 0 an unwritten option gives, is automatic.
    return t != 1 && t != 2;
}

// The AI and a car without settings get no manual clutch, since nobody would work it.
bool AIVehicleHuman::IsManualClutch() const {
    if (mAiControl || GetSettings() == nullptr) return false;
    return OptionForRace<DALOptionsCommands::GetTransmission>(GetPlayer()) == 2;
}

int AIVehicleHuman::GetTractionControlSetting() const {
    return OptionForRace<DALOptionsCommands::GetTractionControl>(GetPlayer());
}
int AIVehicleHuman::GetStabilityManagmentSetting() const {
    return OptionForRace<DALOptionsCommands::GetElectronicControl>(GetPlayer());
}
int AIVehicleHuman::GetABSSetting() const {
    return OptionForRace<DALOptionsCommands::GetABSBreaks>(GetPlayer());
}
int AIVehicleHuman::GetDifficultySetting() const {
    return GetSettings() != nullptr ? ReadInt(DALIds::kAssistLevel, 0) : 0;
}

// Fetching input.

void AIVehicleHuman::FirstPedal(float value) {
    // Only the first press after StartRace counts; later ones return here, as do touches of 0.01
    // or less.
    if (mPedalPressed || !(value > 0.01f)) return;
    mPedalPressed = true;
    // Update grows the time until this press. A first pedal after 12 s gives the head start, one
    // after 4 s does not.
    mGaveHeadStart = mTimeToFirstPedal > kHeadStartTime;
}

// Picks only the direction, +1, -1 or 0 for none; DoShifting does the shift and makes the final
// checks.
int AIVehicleHuman::ShiftRequest(bool up) const {
    if (!IsDragStyle()) return up ? 1 : -1;
    // The drag set has one shift button: it shifts down when the car lugs.
    if (mDragShiftTimer > 0.0f) return 0;
    const ITransmission* transmission = Transmission();
    const GearID gear = transmission != nullptr ? transmission->GetGear() : G_NEUTRAL;
    // With no transmission the gear reads as neutral and the answer is up, which DoShifting then
    // refuses.
    if (gear == G_REVERSE || gear == G_NEUTRAL) return 1;
    const IEngine* engine = GetEngine();
    const float rpm = engine != nullptr ? engine->GetRPM() : 0.0f;
    const float maxRpm = engine != nullptr ? engine->GetMaxRPM() : 0.0f;
    // With a maximum of 8000 rpm the threshold is 3600: 3000 rpm shifts down, 5000 rpm on full gas
    // shifts up, and gas below 0.5 shifts down at any rpm. mGas already holds pedal actions taken
    // earlier from the same queue.
    return mGas < 0.5f || rpm < 0.45f * maxRpm ? -1 : 1;
}

void AIVehicleHuman::FetchInput() {
    if (mBlocked) {
        // Dropping the actions now keeps old presses from landing once the block is lifted.
        mQueue->Flush();
        return;
    }
    // Clearing the stored values as well means a pedal held on entering the scene does not still
    // act when the HUD returns.
    if (UTL::Singleton<INIS>::Exists() && !UTL::Singleton<INIS>::Get()->GetDrawHud()) {
        ClearInput();
        return;
    }
    IVehicle* vehicle = GetVehicle();
    if (vehicle != nullptr && vehicle->GetForceStop() != 0) {
        ClearInput();
        // The brake must follow ClearInput, which zeroes the driving input. Every force-stop bit
        // gets full brake here; OnTaskSimulate then sets the strength bit by bit.
        SetControlBrake(1.0f);
        return;
    }
    IPlayer* player = GetPlayer();
    PlayerSettings* settings = GetSettings();
    if (settings == nullptr) {
        mQueue->SetPort(-1);
        mQueue->SetConfig(0, "InputPlayer");
        return;
    }
    const int level = GetDifficultySetting();
    const GRaceStatus* race = GRaceStatus::fObj;
    const int raceType = race != nullptr ? race->GetRaceType() : -1;
    // An unchanged port and set rebind nothing, so the steady tick allocates nothing.
    mQueue->SetPort(player->GetControllerPort());
    // The action set depends on the race type, with -1 standing for no race.
    mQueue->SetConfig(PlayerSettings::GetControllerAttribs(PlayerSettings::kControllerKindDriving, raceType),
                      "InputPlayer");
    // Reached only when not blocked, so this cannot undo the disable made by BlockInput.
    mQueue->Enable(Sim::IsInputEnabled());

    const bool inControl = !mAiControl;
    const bool cameraAllows = CameraAllows();
    const float rired = Rired();
    const float speed = std::fabs(rired);
    // Grows from 0 at a standstill to 1 at 100 m/s and stays there.
    const float riredFactor = std::min(speed / 100.0f, 1.0f);
    const bool drag = IsDragStyle();
    const bool humanDrag = drag && vehicle != nullptr && vehicle->GetDriverClass() == kDriverClassHuman;
    IChassis* chassis = GetOwner() != nullptr ? UCOM::QueryInterface<IChassis>(GetOwner()) : nullptr;
    const bool slotCar = chassis != nullptr && chassis->IsSlotCar();
    int shift = 0;
    bool nos = false;

    // Actions apply in queue order, so the last value of an action wins. Shift buttons only leave
    // a request, giving at most one DoShifting per fetch, while direct gear actions act at once.
    // Nitrous starts off on each fetch and needs an action above 0.1 to be on.
    for (; !mQueue->IsEmpty(); mQueue->PopAction()) {
        const ActionData* action = mQueue->GetAction();
        const int id = action != nullptr ? action->mID : 0;
        const float value = action != nullptr ? action->mData : 0.0f;
        switch (id) {
        case GAMEACTION_STEERLEFT:
        // At level 1 a drag car doing 8 m/s keeps its wheel straight and one doing 12 m/s steers.
        // Level 0 ignores steering at any speed, and from level 3 up it is never ignored.
        case GAMEACTION_STEERRIGHT: {
            // Drag racing at the low assist levels keeps the wheel straight off the line.
            const bool ignore = humanDrag && (level == 0 || (level == 1 && speed < 10.0f) || (level == 2 && speed < 3.0f));
            (id == GAMEACTION_STEERLEFT ? mSteerLeft : mSteerRight) = ignore ? 0.0f : value;
            break;
        }
        case GAMEACTION_OVERSTEER: mOverSteerButton = value > 0.0f; break;
        case GAMEACTION_OVERSTEERLEFT: mOverSteerLeft = value; break;
        case GAMEACTION_OVERSTEERRIGHT: mOverSteerRight = value; break;
        case GAMEACTION_TURNLEFT:
        case GAMEACTION_TURNRIGHT:
            if (chassis != nullptr) chassis->ChangeSlot(id == GAMEACTION_TURNLEFT);
            break;
        case GAMEACTION_GAS:
        case GAMEACTION_GAS_SLOTCAR:
            // A slot car takes only the slot-car gas action and other cars only the plain one, so
            // two bound gas actions cannot overwrite each other.
            if (slotCar == (id == GAMEACTION_GAS_SLOTCAR)) {
                mGas = value;
                FirstPedal(value);
            }
            break;
        case GAMEACTION_BRAKE:
            mBrake = value;
            FirstPedal(value);
            break;
        case GAMEACTION_HANDBRAKE:
            // This writes the control directly, and the AI return comes only after the loop, so
            // the check is needed here.
            if (inControl) SetControlHandBrake(value > 0.0f ? value : 0.0f);
            break;
        case GAMEACTION_GAMEBREAKER:
            // The player needs no null check: the settings were reached through it, and a fetch
            // without settings has already returned.
            if (inControl && cameraAllows && ReadInt(DALIds::kRiredBreakerEnabled, 0) != 0) player->ToggleGameBreaker();
            break;
        case GAMEACTION_SHIFTUP:
        case GAMEACTION_SHIFTDOWN: shift = ShiftRequest(id == GAMEACTION_SHIFTUP); break;
        case GAMEACTION_SHIFTFIRST:
        case GAMEACTION_SHIFTSECOND:
        case GAMEACTION_SHIFTTHIRD:
        case GAMEACTION_SHIFTFOURTH:
        case GAMEACTION_SHIFTFIFTH:
        // Relies on the shift actions and the gears being numbered consecutively in the same
        // order: SHIFTTHIRD is two past SHIFTFIRST, so it gives G_FIRST + 2.
        case GAMEACTION_SHIFTSIXTH: GoToGear(GearID(G_FIRST + (id - GAMEACTION_SHIFTFIRST))); break;
        case GAMEACTION_SHIFTNEUTRAL: GoToGear(G_NEUTRAL); break;
        case GAMEACTION_SHIFTREVERSE: GoToGear(G_REVERSE); break;
        case GAMEACTION_NOS:
            // Until the options record exists nitrous counts as enabled.
            if (ReadInt(DALIds::kNitrousEnabled, 1) != 0) nos = value > 0.1f;
            break;
        case GAMEACTION_RESET:
            // Only a car that has almost stopped may be reset, so the action cannot serve as an
            // instant stop at speed.
            if (inControl && vehicle != nullptr && !vehicle->IsStaging() && cameraAllows && speed < 1.0f)
                ResetVehicle();
            break;
        case GAMEACTION_CLUTCH:
            mClutchValue = value;
            SetControlClutch(value);
            break;
        case GAMEACTION_CLUTCH_KICK:
            mClutchKick = value;
            SetClutchKick(value);
            break;
        case CAMERAACTION_LOOKBACK: mLookBack = value; break;
        // A toggle: an action that arrives while the view is on turns it off, whatever value it
        // carries.
        case CAMERAACTION_PULLBACK: mPullBack = mPullBack > 0.0f ? 0.0f : value; break;
        case CAMERAACTION_ROT_LEFT: mCameraRotation = -value; break;
        case CAMERAACTION_ROT_RIGHT: mCameraRotation = value; break;
        // The player picks the next drive camera whoever steers: the view is
        // the player's even while the AI drives.
        case CAMERAACTION_CHANGE: settings->ScrollDriveCam(1); break;
        default: break; // consumed and ignored
        }
    }
    // The button gives half strength at a standstill and full strength from 100 m/s. At 50 m/s it
    // gives 0.5 + 0.5 * 0.5 = 0.75.
    mOverSteerAmount = mOverSteerButton ? riredFactor + 0.5f * (1.0f - riredFactor) : 0.0f;
    // The stored values stay current for the camera and HUD, but from here on the controls belong
    // to the AI.
    if (mAiControl) return;

    // Must run before SetControlNOS: it compares with the previous tick's control, so the event
    // fires when nitrous comes on and not while it is held.
    if (!GetControlNOS() && nos && GetOwner() != nullptr) EPlayerTriggeredNOS::Fire(GetOwner()->GetInstanceHandle());
    SetControlNOS(nos);

    float s = mSteerRight - mSteerLeft;
    // The button's amount takes the side of the player's own steering, before any assist changes
    // it: 0.75 becomes +0.75 when steering right and -0.75 when steering left. The separate left
    // and right actions add to that.
    SetControlOverSteer(mOverSteerRight + (s > 0.0f ? mOverSteerAmount : -mOverSteerAmount) - mOverSteerLeft);
    const float gas = PedalDeadZone(mGas);
    const float brake = PedalDeadZone(mBrake);
    SetControlGas(gas);
    SetControlBrake(brake);
    DoShifting(shift);
    DoAutoReverse(gas, brake);
    s = Steering_AddTorqueSteer(s);
    if (chassis != nullptr && chassis->IsRacelineAssistOn() && !mFacingWrongWay) s = SteeringAIAssisted_RaceLine(s);
    DoAutoBraking(gas, brake, GetControlClutch());
    // These two assists run only for driving style 0, the track boundaries first, so the oversteer
    // damping works on the corrected steering.
    if (vehicle != nullptr && vehicle->GetDriverStyle() == 0)
        s = SteeringAIAssisted_DampenOversteer(SteeringAIAssisted_TrackBoundaries(s));
    // Zeroed last so that no assist can put steering back; a slot car moves sideways through
    // ChangeSlot.
    if (slotCar) s = 0.0f;
    SetControlSteering(s);
}

// Gears.

bool AIVehicleHuman::DoShifting(int step) {
    ITransmission* transmission = Transmission();
    if (step == 0 || transmission == nullptr) return false;
    if (IsDragStyle()) {
        if (mDragShiftTimer > 0.0f) return false;
        // The cooldown starts ahead of the tests below, so a request they refuse uses it up too.
        // Update counts it down.
        mDragShiftTimer = kDragShiftCooldown;
    }
    const int gear = transmission->GetGear();
    // In top gear a step up clamps back to the same gear, which the equality test below refuses.
    const int target = std::clamp(gear + step, 0, int(transmission->GetTopGear()));
    const IVehicle* vehicle = GetVehicle();
    if (gear == G_REVERSE && IsAutomaticShift()) return false;
    if (target == gear) return false;
    // While staging, the car may go no higher than first; in drag staging no step is allowed.
    if (vehicle != nullptr && ((vehicle->IsStaging() && target > G_FIRST) || vehicle->IsDragStaging())) return false;
    return GoToGear(GearID(target));
}

// Direct gear actions come straight here, without the cooldown and staging tests of DoShifting.
bool AIVehicleHuman::GoToGear(GearID gear) {
    ITransmission* transmission = Transmission();
    if (transmission == nullptr) return false;
    // Queued before the shift is tried, so the message reports a request for a higher gear, not a
    // completed shift.
    if (gear > transmission->GetGear() && gear <= transmission->GetTopGear() && GetOwner() != nullptr)
        MShiftedUp(GetOwner()->GetInstanceHandle()).Enqueue(Verude::kPortFrontend, 0);
    // A manual box is shifted directly. An automatic one goes through ITiptronic, and a car
    // without that interface refuses.
    if (!IsAutomaticShift()) return transmission->Shift(gear);
    ITiptronic* tiptronic = UCOM::QueryInterface<ITiptronic>(GetOwner());
    return tiptronic != nullptr && tiptronic->SportShift(gear);
}

bool AIVehicleHuman::SetClutchKick(float value) {
    ITransmission* transmission = Transmission();
    return transmission != nullptr && transmission->DoClutchKick(value);
}

// Simulation and thinking.

void AIVehicleHuman::OnTaskSimulate(float dt) {
    // The base step runs first so that the force stop below has the last word on the controls.
    AIVehicle::OnTaskSimulate(dt);
    IVehicle* vehicle = GetVehicle();
    const char f = vehicle != nullptr ? vehicle->GetForceStop() : 0;
    if (f != 0) {
        ClearInput();
        // The bits are tested in turn and the last write wins: with 0x10 and 0x4 both set, the
        // brake ends at 0.5.
        if (f & kForceStopFullBrake) SetControlBrake(1.0f);
        if (f & kForceStopBrake) SetControlBrake(1.0f);
        if (f & kForceStopHalfBrake) SetControlBrake(0.5f);
        // Repeated on every step while the bit is set, so forces cannot build up motion in
        // between.
        if (f & kForceStopFreeze) {
            if (IRigidBody* body = UCOM::QueryInterface<IRigidBody>(GetOwner())) {
                body->SetAngularVelocity(UMath::Vector3::kZero);
                body->SetLinearVelocity(UMath::Vector3::kZero);
            }
        }
    }
    const IChassis* chassis = UCOM::QueryInterface<IChassis>(GetOwner());
    // In an online event a stuck car is reset without the player asking.
    if (chassis != nullptr && chassis->IsStaticResetCondition() && ReadInt(DALIds::kEventIsOnline, 0) != 0)
        ResetVehicle();
}

void AIVehicleHuman::StartRace(int driverStyle) {
    AIVehicleRacecar::StartRace(driverStyle);
    // A player's car the AI drives for the player races on whatever the
    // style: parked short of the line (a drift race's style), nothing would
    // ever bring it round, and the player's finish is what ends the race.
    if (mAiControl && driverStyle == kDriverStyleStopShort) SetGoal(UCrc32("AIGoalRacer"));
    // Without this, FirstPedal would ignore the new race's first press and the last race's head
    // start would still stand.
    mTimeToFirstPedal = 0.0f;
    mPedalPressed = mGaveHeadStart = false;
    SetBrakeAggression(1.0f);
    SetCornerAggression(1.0f);
}

void AIVehicleHuman::Update(float dt) {
    if (!mPedalPressed) mTimeToFirstPedal += dt;
    UpdateWrongWay();
    // The racer's update replaces everything below, including the drag cooldown and the best-line
    // planning.
    if (mAiControl) {
        AIVehicleRacecar::Update(dt);
        return;
    }
    driveline::gate_vector<78>& gates = GetGates();
    const IVehicle* vehicle = GetVehicle();
    // The width test keeps the division by line_b - line_a below away from zero.
    if (gates.count > 0 && std::fabs(gates[0].line_b - gates[0].line_a) >= 1e-5f && vehicle != nullptr) {
        // The line near the car follows the player's place in the band, more strongly further ahead.
        const UMath::Vector3& p = vehicle->GetPosition();
        const driveline::road_gate& g0 = gates[0];
        // Gates lie in the ground plane, so their y pairs with the world's z. The result is the
        // car's distance along the gate's own direction.
        const float along = (p.x - g0.pos.x) * g0.dir.x + (p.z - g0.pos.y) * g0.dir.y;
        // With a band from -4 to 4 and the car at 2, f is 6 / 8 = 0.75; a car outside the band
        // counts as at its edge.
        const float f = std::clamp((along - g0.line_a) / (g0.line_b - g0.line_a), 0.0f, 1.0f);
        SetTargetLineOffset(f);
        SetTargetLineOffsetForce(1.0f);
        SetDynamicGateCount(6);
        const unsigned n = std::min(6u, gates.count);
        for (unsigned i = 0; i < n; ++i) {
            driveline::road_gate& g = gates[i];
            // Gate 0 never moves. At 60 steps a second gate 5 closes 0.0075 of its gap to the
            // player's place per step.
            g.line += dt * 0.09f * float(i) * (g.line_a + f * (g.line_b - g.line_a) - g.line);
        }
    }
    AIVehicle::Update(dt);
    // The race line is set up with the race: its speeds are planned on the first think after.
    if (const WRaceLine* line = WRaceLine::s_instance;
        line != nullptr && (line->mLoadedKey != mBestLineKey || line->mBestLine.size() != mBestLineCount))
        CalculateBestLineSpeeds();
    const GRacerInfo* info = GetRacerInfo();
    const int state = info != nullptr ? info->GetState() : -1;
    // The speed and gas tests belong together, while states 5 and 3 give 0 on their own at any
    // speed.
    SetRiredLevel((std::fabs(Rired()) < 5.0f && GetControlGas() < 1e-6f) || state == 5 || state == 3 ? 0.0f : 1.0f);
    CheckOffPath(true);
    UpdateNavPos(200.0f, UMath::Vector3::kZero, dt);
    RouteToTarget();
    if (WRoadNav* nav = GetDriveToNav()) nav->fLaneType = 0;
    mDragShiftTimer = std::max(0.0f, mDragShiftTimer - dt);
}

// Outside a race's driving (roaming, or a race not yet under way) the
// player's navigator is routed to the car's target, so the road ahead it
// reads follows the way there. A race asks for no route while it runs: the
// race status carries no route request, so a race keeps the route it laid.
void AIVehicleHuman::RouteToTarget() {
    const GRaceStatus* race = GRaceStatus::fObj;
    WRoadNav* nav = GetDriveToNav();
    if (race == nullptr || race->IsRacing() || nav == nullptr || !nav->fValid) return;
    // A path in use or still being searched is left alone; otherwise every update would start a
    // new search.
    if (nav->fNavType == WRoadNav::kTypePath || nav->FindingPath()) return;
    AITarget& target = GetTarget();
    if (target.IsValid()) nav->FindPath(&target.GetPosition(), &target.GetDirection(), nullptr);
}

void AIVehicleHuman::UpdateWrongWay() {
    // Cleared first, so each early return below leaves the flag off.
    mFacingWrongWay = false;
    IVehicle* vehicle = GetVehicle();
    const GRaceStatus* race = GRaceStatus::fObj;
    if (vehicle == nullptr || vehicle->GetPhysicsMode() != kPhysicsModeFull || vehicle->IsAnimating() ||
        vehicle->IsStaging() || race == nullptr || !race->IsRacing() || GetPlayer() == nullptr ||
        GetDriveToNav() == nullptr)
        return;
    const GRacerInfo* info = GetRacerInfo();
    if (info == nullptr || info->GetState() != kRacerStateRacing) return;
    UMath::Vector3 heading{0.0f, 0.0f, 0.0f};
    vehicle->ComputeHeading(&heading);
    // A navigator of its own: the car's must keep its trail.
    WRoadNav probe;
    probe.SetPathType(WRoadNav::kPathPlayer);
    probe.fRaceFilter = WRoadNetwork::fValidRaceFilter;
    probe.InitAtPoint(vehicle->GetPosition(), heading, false, 1.0f);
    if (!probe.fValid || probe.fSegmentInd < 0 || probe.fSegmentInd >= WRoadNetwork::fNumSegments) return;
    // Off the race's segments the road's forward direction says nothing about the way the race
    // runs.
    if ((WRoadNetwork::GetSegment(probe.fSegmentInd).mFlags & RoadFormat::kRace) == 0) return;
    const UMath::Vector3& fwd = probe.fForwardVector;
    // A negative dot product means the car points more than 90 degrees away from the road's
    // forward; exactly sideways gives 0 and does not count.
    mFacingWrongWay = heading.x * fwd.x + heading.y * fwd.y + heading.z * fwd.z < 0.0f;
}

// Hand-over and reset.

void AIVehicleHuman::SetAiControl(bool on) {
    // A repeated call must not drop the current goal or fire the physics event again.
    if (on == mAiControl) return;
    mAiControl = on;
    ClearGoal();
    SetGoal(UCrc32("AIGoalRacer"));
    if (WRoadNav* nav = GetDriveToNav()) nav->SetPathType(on ? WRoadNav::kPathRacer : WRoadNav::kPathPlayer);
    // Brake lights forced on under the AI would otherwise stay lit for the player.
    if (!on) SetForceBrakeLightsOn(false);
    if (GetOwner() != nullptr) EEnableAIPhysics::Fire(GetOwner()->GetInstanceHandle(), Rired(), on);
}

void AIVehicleHuman::ResetVehicle() {
    if (IResetable* resetable = GetOwner() != nullptr ? UCOM::QueryInterface<IResetable>(GetOwner()) : nullptr)
        resetable->ResetVehicle(true);
    // Runs even when the car has no IResetable.
    Sim::Call(Sim::gCameraCalls.mResetCameraAI);
}

namespace {

// A car set back on the road takes its player's pad again.
void BlockPlayerInput(ISimable* car, bool block) {
    if (IInputPlayer* input = car != nullptr ? UCOM::QueryInterface<IInputPlayer>(car) : nullptr)
        input->BlockInput(block);
}
// The constant exists only for its initializer, which installs the hook during static
// initialization; the comma expression then yields true.
const bool sResetCallsInstalled = (Sim::gResetCalls.mBlockPlayerInput = &BlockPlayerInput, true);
// The dynometer holds the pad off the car it drives; false for a car no pad drives.
bool BlockPadForDyno(ISimable* car, bool block) {
    IInputPlayer* input = car != nullptr ? UCOM::QueryInterface<IInputPlayer>(car) : nullptr;
    if (input == nullptr) return false;
    input->BlockInput(block);
    return true;
}
const bool sDynoBlockInstalled = (Dynometer::sBlockPlayerInput = &BlockPadForDyno, true);

// Registers the driver under its hashed name, so the factory can build it from that name alone.
const BehaviorFactory::Prototype sHuman(UCrc32("AIVehicleHuman"), &AIVehicleHuman::Construct);

} // namespace

// Best-line speeds: the speed plan of the race line, section by section. The
// plan works on a gate ring, so a long section is planned in overlapping
// windows: each keeps the speeds of its first part, whose braking the rest of
// the window already sees.
void AIVehicleHuman::CalculateBestLineSpeeds() {
    const WRaceLine* line = WRaceLine::s_instance;
    mBestLineSpeeds.clear();
    // Update compares this key and count with the loaded line. They are stored even when the line
    // is empty, so it is not planned again on every update.
    mBestLineKey = line != nullptr ? line->mLoadedKey : 0;
    mBestLineCount = line != nullptr ? unsigned(line->mBestLine.size()) : 0;
    if (line == nullptr || line->mBestLine.empty()) return;
    const unsigned n = unsigned(line->mBestLine.size());
    mBestLineSpeeds.assign(n, 0.0f);
    SetupHandlingStats();
    const zqf_acceleration_model model(GetHandlingStats(), 1.0f, 1.0f, 1.0f);
    // A section of 200 points is planned from 0, 60, 120 and 180 in windows of 78, 78, 78 and 20
    // points, keeping 60, 60, 60 and 20. The 18 extra points let the kept speeds allow for a
    // corner just beyond them.
    constexpr unsigned kWindow = 78, kKept = 60;
    auto point = [&](unsigned i) {
        // Indices wrap, so a section may run past the end of the line to its start; n is not zero
        // after the empty check above.
        const bVector2& p = line->mBestLine[i % n];
        return driveline::vec2{p.x, p.y};
    };
    auto height = [&](unsigned i) { return i % n < line->mHeightBest.size() ? line->mHeightBest[i % n] : 0.0f; };
    for (const WRaceLine::corner_line_range& section : line->mCornerLineRanges) {
        if (section.mFirst >= n || section.mCount == 0) continue;
        // Capped at one lap, so a section cannot overwrite its own speeds.
        const unsigned count = std::min(section.mCount, n);
        for (unsigned begin = 0; begin < count; begin += kKept) {
            const unsigned first = section.mFirst + begin;
            driveline::vec2 heading = point(first + 1) - point(first);
            const float l = std::sqrt(heading.x * heading.x + heading.y * heading.y);
            // Two points in the same place give no direction, and skipping the division avoids
            // dividing by zero.
            if (l >= 1.1920929e-7f) heading = driveline::vec2{heading.x / l, heading.y / l};
            driveline::gate_ring gates;
            const unsigned points = std::min(kWindow, count - begin);
            for (unsigned k = 0; k < points; ++k) {
                driveline::road_gate g{};
                g.pos = point(first + k);
                // The heading turned a quarter: (1, 0) becomes (0, -1). All gates of a window
                // share the direction of its first step.
                g.dir = driveline::vec2{heading.y, -heading.x};
                g.height = height(first + k);
                g.left = g.road_left = g.line_a = -1.0f;
                g.right = g.road_right = g.line_b = 1.0f;
                g.weight = 1.0f;
                // The gate sets no limit of its own, so the planned speed comes from the solver's
                // arguments and the line's shape.
                g.rired_limit = FLT_MAX;
                gates.push_back(g);
            }
            driveline::solve_rired(gates, point(first), heading, 277.777802f, 0.0f, false, model);
            const unsigned keep = begin + kKept >= count ? points : std::min(points, kKept);
            for (unsigned k = 0; k < keep; ++k) mBestLineSpeeds[(first + k) % n] = gates[k].rired;
        }
    }
}
