// The local player: ports, settings and HUD, the game breaker's charge, and
// rumble from driving and from hits with the world.
#include "game/local_player.h"

#include "fe/ingame/hud.h"
#include "game/feedback_trace.h"
#include "foundation/files/loading_monitor.h"
#include "gameplay/race_status.h"
#include "input/feedback.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "save/save_startup.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/game_state.h"
#include "sim/iface/input.h"
#include "sim/iface/nis.h"
#include "sim/iface/simable.h"
#include "sim/iface/spikeable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"
#include "data/dal_manager.h"

float Tweak_HudUpdateRate = 0.5f;
bool Tweak_InfiniteRaceBreaker = false;
float Tweak_GameBreakerRechargeRired = 80.0f;
float Tweak_GameBreakerRechargeTime = 25.0f;
bool bForceRumbleOn = false;
// Vetoes rumble even while bForceRumbleOn is set: the force flag only stands in for the settings
// check, and both CanDoFFB and OnCollision require this flag as well.
bool bRumbleEnabled = true;

namespace {

// Speedometer readings are multiplied by this before they meet the mph thresholds, so 30 mph
// corresponds to about 13.4 m/s and 80 mph to about 35.8 m/s.
constexpr float kMphPerMetrePerSecond = 2.23699f;
constexpr float kGameBreakerMinMph = 30.0f;
constexpr float kGameBreakerDrainTime = 10.0f; // seconds from full at modifier 1
// A car must have been moving at least this fast (squared m/s) for a hit to rumble.
constexpr float kCollisionMinSpeedSquared = 5.0f;
constexpr int kHudUpdateSlot = 13;

// The game state's input pause, or true without a game state (no race runs).
bool GameInputPaused() {
    // The pause is asked of the same object through its IStateManager interface. A game state
    // without that interface also counts as paused, so CanDoFFB keeps rumble off in either case.
    IGameState* state = UTL::Singleton<IGameState>::Get();
    if (!state) return true;
    Sim::IStateManager* manager = UCOM::QueryInterface<Sim::IStateManager>(state);
    return manager == nullptr || manager->ShouldPauseInput();
}

} // namespace

LocalPlayer::LocalPlayer(const Sim::Param&) : IPlayer(this) {
    Sim::IEntity::AddToList(static_cast<Sim::eEntityList>(1));
    // QuickGame finds the first player through the local list and walks the full list to answer
    // vehicle cache queries, so the player has to be in both.
    IPlayer::AddToList(PLAYER_LOCAL);
    IPlayer::AddToList(PLAYER_ALL);
    mSoundAI = Sim::ActivityFactory::CreateInstance(UCrc32("SoundAI"), Sim::Param());
    if (mSoundAI) Attach(mSoundAI);
    mTask = AddTask(kHudUpdateSlot, Tweak_HudUpdateRate, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mTask, "Hud");
}

LocalPlayer::~LocalPlayer() {
    // The interface belongs to the controller, so its effects are reset here rather than the
    // object deleted; otherwise a running effect could carry on after the player is gone.
    if (mFeedback) mFeedback->ResetEffects();
    SetGameBreaker(false);
    RemoveTask(mTask);
    mTask = nullptr;
    // ReleaseHud deletes only an initialised HUD and then nulls the pointer, so the delete that
    // follows acts only on one that was never initialised.
    ReleaseHud();
    delete mHud; // an uninitialised HUD is not left behind by a player that goes
    mHud = nullptr;
    Sim::Collision::RemoveListener(this);
    IPlayer::UnList();
}

Sim::IEntity* LocalPlayer::Construct(Sim::Param param) { return new LocalPlayer(param); }

IVehicle* LocalPlayer::GetVehicle() const { return UCOM::QueryInterface<IVehicle>(GetSimable()); }

bool LocalPlayer::OnTask(HSIMTASK task, float dt) {
    // Any other task belongs to the base entity.
    if (task != mTask) return Sim::Entity::OnTask(task, dt);
    const float speed = Sim::GetRired();
    // Undoes the time scale for the game breaker's drain: a dt of 0.004 at speed 0.25 gives 0.016.
    // At a speed of practically zero the result is 0, which avoids the division and drains
    // nothing.
    const float unscaled = speed > 0.000001f ? dt / speed : 0.0f;
    UpdateHud(dt);
    DoGameBreaker(dt, unscaled);
    DoFFB();
    return true;
}

void LocalPlayer::SetControllerPort(int port) {
    // Setting the current port again does nothing: effects keep running and the device is not
    // looked up anew.
    if (port == mControllerPort) return;
    mControllerPort = port;
    // The old controller must be silenced before its pointer is dropped, since nothing here could
    // reach it afterwards. A negative port, or one without a device, then leaves the player with
    // no feedback.
    if (mFeedback) mFeedback->ResetEffects();
    mFeedback = nullptr;
    mSteeringDevice = nullptr;
    if (port >= 0)
        if (InputDevice* device = IOModule::GetIOModule()->GetDevice(port)) mFeedback = device->GetInterfaces();
    if (mFeedback) mFeedback->ResetEffects();
}

PlayerSettings* LocalPlayer::GetSettings() const {
    // Null until SetSettings has given an index, and whenever no profile exists; callers have to
    // test the result.
    if (mSettingsIndex < 0 || UserProfile::Get() == nullptr) return nullptr;
    return UserProfile::Get()->GetPlayerSettings(mSettingsIndex);
}

void LocalPlayer::OnAttached(IAttachable* other) {
    // Only a car matters here: the sound activity follows it and its collisions start to reach
    // OnCollision. OnDetached undoes both for the same object.
    if (UCOM::QueryInterface<IVehicle>(other)) {
        if (mSoundAI) mSoundAI->Attach(other);
        Sim::Collision::AddListener(this, other, "LocalPlayer");
    }
    Sim::Entity::OnAttached(other);
}

void LocalPlayer::OnDetached(IAttachable* other) {
    if (UCOM::QueryInterface<IVehicle>(other)) {
        if (mSoundAI) mSoundAI->Detach(other);
        Sim::Collision::RemoveListener(this, other);
        // Without its car the player may not stay in the game breaker, or QuickGame would go on
        // holding time in slow motion.
        SetGameBreaker(false);
    } else if (mSoundAI && UCOM::ComparePtr(other, mSoundAI)) {
        // The sound activity itself is leaving, so the pointer is cleared before a later car could
        // be attached to it.
        mSoundAI = nullptr;
    }
    Sim::Entity::OnDetached(other);
}

// HUD ------------------------------------------------------------------------

void LocalPlayer::ResetHudType() {
    GRaceStatus* status = GRaceStatus::fObj;
    // The settings index is required because it picks the left or right member of a split-screen
    // pair below.
    if (!status || !status->GetRaceParameters() || mSettingsIndex < 0 || !FEngHud::sShouldCreateHUD) return;
    const int variant = status->GetRaceParameters()->GetRaceVariant();
    const int users = Sim::GetNumUsers();
    const bool race = (variant >= 1 && variant <= 5) || (variant >= 8 && variant <= 10);
    const bool drift = variant == 6 || variant == 7;
    int type = 0;
    // With two users the index is added to a base: a race with index 1 gives 3 + 1 = 4, and a
    // drift race with index 0 gives 5. Three or more users, like an unlisted variant, give 0,
    // which leaves any present HUD untouched.
    if (race) type = users == 1 ? 1 : users == 2 ? 3 + mSettingsIndex : 0;
    else if (drift) type = users == 1 ? 2 : users == 2 ? 5 + mSettingsIndex : 0;
    if (type == 0) return;
    const char* name = HudResourceManager::GetHudFengName(type);
    // A HUD of the right type is kept, so repeated calls do not rebuild it.
    if (mHud && mHud->GetHudType() != type) {
        ReleaseHud();
        if (mHud) return; // an uninitialised HUD stays until it can go
    }
    if (!mHud) mHud = new FEngHud(type, name, this, mSettingsIndex);
}

void LocalPlayer::ReleaseHud() {
    // An uninitialised HUD is deliberately left in place, so callers must look at mHud again
    // rather than assume it is null. The destructor is the exception and deletes it anyway.
    if (!mHud || !mHud->WasInitialized()) return;
    delete mHud;
    mHud = nullptr;
}

void LocalPlayer::UpdateHud(float dt) {
    GRaceStatus* status = GRaceStatus::fObj;
    // Retries on each update while there is no HUD, so one appears once the race parameters and
    // the creation flag are both there.
    if (!mHud && status && status->GetRaceParameters() && FEngHud::sShouldCreateHUD) ResetHudType();
    if (mHud && GetSimable()) {
        mHud->Update(this, dt); // a pause request in it releases the HUD
        if (mHud && mHud->ShouldDeleteHUD()) ReleaseHud();
    }
    // The neighbourhood zones and the road network come with the world's track
    // paths and roads; encounter messages need the localised strings.
    mEncounterMessage = -1;
}

// Game breaker -----------------------------------------------------------------

bool LocalPlayer::CanDoGameBreaker() const {
    // DoGameBreaker repeats this test on every update, so these are conditions for staying in the
    // game breaker as well as for entering it: slowing below 30 mph or the start of an INIS ends
    // it.
    if (Sim::GetNumUsers() != 1) return false;
    IVehicle* v = GetVehicle();
    if (!v || UTL::Singleton<INIS>::Exists()) return false;
    if (v->GetSpeedometer() * kMphPerMetrePerSecond < kGameBreakerMinMph) return false;
    return !v->IsAnimating() && !v->IsStaging() && !v->IsLoading();
}

// Only the flag changes here. QuickGame::OnManageTime reads it through InGameBreaker and moves the
// time scale.
void LocalPlayer::SetGameBreaker(bool on) { mInGameBreaker = on; }

bool LocalPlayer::ToggleGameBreaker() {
    // Switching off is never refused. Switching on needs CanDoGameBreaker and some charge, and a
    // false result means that nothing changed.
    if (mInGameBreaker) {
        SetGameBreaker(false);
        return true;
    }
    if (!CanDoGameBreaker() || !(mGameBreakerCharge > 0.0f)) return false;
    SetGameBreaker(true);
    return true;
}

void LocalPlayer::ResetGameBreaker(bool full) {
    mGameBreakerCharge = full ? 1.0f : 0.0f;
    SetGameBreaker(false);
}

void LocalPlayer::ChargeGameBreaker(float amount) {
    // The clamp keeps the charge in 0..1: 0.9 plus 0.3 stores 1.0. A negative amount may empty it,
    // in which case DoGameBreaker ends an active game breaker at its next update.
    mGameBreakerCharge = UMath::Clamp(mGameBreakerCharge + amount, 0.0f, 1.0f);
}

void LocalPlayer::DoGameBreaker(float dt, float unscaledDt) {
    IVehicle* v = GetVehicle();
    if (!v || !CanDoGameBreaker()) SetGameBreaker(false);
    // A modifier of 0 (drain) or 2 (recharge) would divide by zero: the charge stays.
    if (mInGameBreaker) {
        // Draining uses unscaled time: at modifier 1 a full charge lasts 10 real seconds, where
        // scaled time at 0.25 would stretch it to 40. A modifier of 1.5 lasts 15 seconds.
        const float divisor = kGameBreakerDrainTime * mGameBreakerModifier;
        if (!Tweak_InfiniteRaceBreaker && divisor != 0.0f)
            mGameBreakerCharge = UMath::Clamp(mGameBreakerCharge - unscaledDt / divisor, 0.0f, 1.0f);
    } else if (v && v->GetSpeedometer() * kMphPerMetrePerSecond > Tweak_GameBreakerRechargeRired) {
        // Recharging runs on scaled time and the modifier works the other way round: 1 needs 25
        // seconds for a full charge, 1.5 needs 25 * 0.5 = 12.5.
        const float divisor = Tweak_GameBreakerRechargeTime * (2.0f - mGameBreakerModifier);
        if (divisor != 0.0f) mGameBreakerCharge = UMath::Clamp(mGameBreakerCharge + dt / divisor, 0.0f, 1.0f);
    }
    // Runs after the drain, so the update that empties the charge also ends the game breaker. It
    // applies with the infinite tweak too if the charge is already 0.
    if (!(mGameBreakerCharge > 0.0f)) SetGameBreaker(false);
}

// Rumble -----------------------------------------------------------------------

bool LocalPlayer::RumbleAllowedBySettings() const {
    PlayerSettings* settings = GetSettings();
    // The force flag also covers a player without a settings record.
    return bForceRumbleOn || (settings && settings->IsRumbleOn());
}

bool LocalPlayer::CanDoFFB() const {
    if (!RumbleAllowedBySettings() || !bRumbleEnabled) return false;
    if (GameInputPaused()) return false;
    IVehicle* v = GetVehicle();
    // Staging silences the car except for drag staging, where rumble stays on.
    if (!v || v->IsAnimating() || (v->IsStaging() && !v->IsDragStaging()) || v->IsDestroyed()) return false;
    // A car the AI drives for the player (a scripted stretch) does not rumble.
    if (const IHumanAI* human = UCOM::QueryInterface<IHumanAI>(GetSimable()); human && human->GetAiControl())
        return false;
    return !DALPauseStates::mbOnlinePause && !LoadingMonitor::IsLoading();
}

namespace {

constexpr u32 kFlatTyreSurfaceKey = 0xD929E923; // the surface a damaged tyre rides on
constexpr int kFeedbackDragStyle = 2;
constexpr float kShiftingMinSpeed = 0.1f; // m/s

float FeedbackShare01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

IFeedback& LocalPlayer::Out() {
    // Callers must have tested mFeedback, as it is dereferenced here. The trace is bound again on
    // each call, so it follows a change of controller or settings index.
    if (!FeedbackTrace::sEnabled) return *mFeedback;
    mTrace.Bind(mFeedback, mSettingsIndex);
    return mTrace;
}

void LocalPlayer::ReportDriving(ISimable& car, IVehicle& vehicle) {
    IInput* input = UCOM::QueryInterface<IInput>(&car);
    IChassis* chassis = UCOM::QueryInterface<IChassis>(&car);
    IEngine* engine = UCOM::QueryInterface<IEngine>(&car);
    ITransmission* transmission = UCOM::QueryInterface<ITransmission>(&car);
    // All four interfaces are needed, so a car lacking one sends no driving report at all. Tyre
    // damage and engine damage are optional and are queried separately.
    if (!input || !chassis || !engine || !transmission) return;
    IFeedback& out = Out();
    out.UpdateSteering(input->GetControlSteering());

    const ISpikeable* tyres = UCOM::QueryInterface<ISpikeable>(&car);
    const unsigned wheels = chassis->GetNumWheels();
    float total = 0.0f;
    // The total covers at most the first four wheels, although the loop below reports every wheel.
    for (unsigned w = 0; w < 4 && w < wheels; ++w) total += chassis->GetWheelLoad(w);
    const float divisor = 0.45f * total;
    const bool drag = vehicle.GetDriverStyle() == kFeedbackDragStyle;
    for (unsigned w = 0; w < wheels; ++w) {
        // Tyre damage is tested first, so a damaged tyre reports the flat surface even off the
        // ground. An intact wheel in the air reports the null surface.
        const SimSurface surface =
            tyres && tyres->GetTireDamage(w) != 0 ? SimSurface(SimSurface::Lookup(UCrc32(kFlatTyreSurfaceKey)))
            : chassis->IsWheelOnGround(w)         ? chassis->GetWheelRoadSurface(w)
                                                  : SimSurface(SimSurface::mNullSpec);
        // Maps a wheel's load from 5% to 50% of the total onto 0..1: with a total of 1000, a load
        // of 250 gives (250 - 50) / 450 = 0.44. Without any load the share is 0.
        const float share =
            divisor > 0.000001f ? FeedbackShare01((chassis->GetWheelLoad(w) - 0.05f * total) / divisor) : 0.0f;
        out.UpdateShockDigression(int(w), chassis->GetSuspensionDigression(w), surface);
        const float angle = chassis->GetWheelDynamicSlipAngle(w);
        const float low = chassis->GetWheelEdgeOfControlSlipAngleLow(int(w));
        const float high = chassis->GetWheelEdgeOfControlSlipAngleHigh(int(w));
        // In the drag style only wheels from index 2 up report a skid, through a call of its own,
        // and tyre slip is left out; the shock report above still goes out for every wheel.
        if (drag) {
            if (w >= 2) out.UpdateDrifSkid(surface, angle, low, high);
            continue;
        }
        out.UpdateTireSlip(surface, chassis->GetWheelSlipRatio(w), chassis->GetToleratedSlip(w));
        out.UpdateTireSkid(surface, angle, low, high, share);
    }

    // Revs are sent as a share of the usable range: 4000 between 1000 and 7000 gives 0.5. A range
    // that is empty or negative sends 0.
    const float span = engine->GetRedline() - engine->GetMinRPM();
    out.UpdateRPM(span > 0.0f ? FeedbackShare01((engine->GetRPM() - engine->GetMinRPM()) / span) : 0.0f, 0.0f,
                  input->GetControlGas());
    out.UpdateShiftPotential(static_cast<ShiftPotential>(transmission->GetShiftPotential()));
    if (engine->HasNOS()) out.UpdateNOS(engine->IsNOSEngaged(), engine->GetNOSCapacity());
    // The two reports are alternatives: a car with IEngineDamage sends its blown state, and only a
    // car without it sends gear changes, and those only while moving.
    if (const IEngineDamage* damage = UCOM::QueryInterface<IEngineDamage>(&car))
        out.UpdateEngineBlown(damage->IsBlown());
    else
        out.UpdateShifting(transmission->IsGearChanging() && vehicle.GetRired() > kShiftingMinSpeed);
}

void LocalPlayer::DoFFB() {
    if (!mFeedback) return;
    IFeedback& out = Out();
    if (!CanDoFFB()) {
        // Effects are paused, not reset, and mLastVelocity keeps its value until updates resume.
        out.PauseEffects();
        return;
    }
    // The driving reports need the car's input, chassis, engine and gearbox;
    // the velocity the hits are measured against is kept whatever the car.
    out.ResumeEffects();
    out.BeginUpdate();
    // CanDoFFB has just passed, which requires a vehicle queried from this same simable, so it is
    // used without a null test.
    ISimable* car = GetSimable();
    if (IVehicle* vehicle = GetVehicle()) ReportDriving(*car, *vehicle);
    // Stored after the reports as the reference for OnCollision, which needs the speed from before
    // a hit.
    car->GetLinearVelocity(mLastVelocity);
    out.EndUpdate();
}

void LocalPlayer::OnCollision(const Sim::Collision::Info& info) {
    ISimable* first = ISimable::FindInstance(info.mObjA);
    if (!first || !mFeedback || !GetSettings()) return;
    if (!RumbleAllowedBySettings() || !bRumbleEnabled) return;
    const UMath::Vector3& last = mLastVelocity;
    // Judged by the speed before the hit, since the hit may already have stopped the car. The
    // limit of 5 squared is about 2.2 m/s.
    if (last.x * last.x + last.y * last.y + last.z * last.z < kCollisionMinSpeedSquared) return;
    const Sim::Collision::Info::Kind kind = info.Type();
    if (kind != Sim::Collision::Info::kWorld && kind != Sim::Collision::Info::kGround) return;
    ISimable* mine = GetSimable();
    UMath::Vector3 now{0.0f, 0.0f, 0.0f};
    // Without a car the current velocity stays zero, so the change reported is the whole of the
    // last velocity reversed.
    if (mine) mine->GetLinearVelocity(now);
    // A change of velocity in m/s with no mass in it: going from (20, 0, 0) to (5, 0, 0) gives
    // (-15, 0, 0).
    const UMath::Vector3 impulse{now.x - last.x, now.y - last.y, now.z - last.z};
    Out().ReportCollision(info, mine != nullptr && UCOM::ComparePtr(first, mine), impulse);
}

namespace {
// Registers the class under the name that QuickGame::CreateOpponents passes to the entity factory;
// the two strings must stay equal.
const Sim::EntityFactory::Prototype sPrototype(UCrc32("LocalPlayer"), &LocalPlayer::Construct);
}
