// The local player: ports, settings and HUD, the game breaker's charge, and
// rumble from driving and from hits with the world.
#include "game/local_player.h"

#include "fe/ingame/hud.h"
#include "foundation/files/loading_monitor.h"
#include "gameplay/race_status.h"
#include "input/feedback.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "save/save_startup.h"
#include "sim/iface/game_state.h"
#include "sim/iface/nis.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_system.h"
#include "data/dal_manager.h"

float Tweak_HudUpdateRate = 0.5f;
bool Tweak_InfiniteRaceBreaker = false;
float Tweak_GameBreakerRechargeRired = 80.0f;
float Tweak_GameBreakerRechargeTime = 25.0f;
bool bForceRumbleOn = false;
bool bRumbleEnabled = true;

namespace {

constexpr float kMphPerMetrePerSecond = 2.23699f;
constexpr float kGameBreakerMinMph = 30.0f;
constexpr float kGameBreakerDrainTime = 10.0f; // seconds from full at modifier 1
// A car must have been moving at least this fast (squared m/s) for a hit to rumble.
constexpr float kCollisionMinSpeedSquared = 5.0f;
constexpr int kHudUpdateSlot = 13;

// The game state's input pause, or true without a game state (no race runs).
bool GameInputPaused() {
    IGameState* state = UTL::Singleton<IGameState>::Get();
    if (!state) return true;
    Sim::IStateManager* manager = UCOM::QueryInterface<Sim::IStateManager>(state);
    return manager == nullptr || manager->ShouldPauseInput();
}

} // namespace

LocalPlayer::LocalPlayer(const Sim::Param&) : IPlayer(this) {
    Sim::IEntity::AddToList(static_cast<Sim::eEntityList>(1));
    IPlayer::AddToList(PLAYER_LOCAL);
    IPlayer::AddToList(PLAYER_ALL);
    mSoundAI = Sim::ActivityFactory::CreateInstance(UCrc32("SoundAI"), Sim::Param());
    if (mSoundAI) Attach(mSoundAI);
    mTask = AddTask(kHudUpdateSlot, Tweak_HudUpdateRate, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mTask, "Hud");
}

LocalPlayer::~LocalPlayer() {
    if (mFeedback) mFeedback->ResetEffects();
    SetGameBreaker(false);
    RemoveTask(mTask);
    mTask = nullptr;
    ReleaseHud();
    delete mHud; // an uninitialised HUD is not left behind by a player that goes
    mHud = nullptr;
    Sim::Collision::RemoveListener(this);
    IPlayer::UnList();
}

Sim::IEntity* LocalPlayer::Construct(Sim::Param param) { return new LocalPlayer(param); }

IVehicle* LocalPlayer::GetVehicle() const { return UCOM::QueryInterface<IVehicle>(GetSimable()); }

bool LocalPlayer::OnTask(HSIMTASK task, float dt) {
    if (task != mTask) return Sim::Entity::OnTask(task, dt);
    const float speed = Sim::GetRired();
    const float unscaled = speed > 0.000001f ? dt / speed : 0.0f;
    UpdateHud(dt);
    DoGameBreaker(dt, unscaled);
    DoFFB();
    return true;
}

void LocalPlayer::SetControllerPort(int port) {
    if (port == mControllerPort) return;
    mControllerPort = port;
    if (mFeedback) mFeedback->ResetEffects();
    mFeedback = nullptr;
    mSteeringDevice = nullptr;
    if (port >= 0)
        if (InputDevice* device = IOModule::GetIOModule()->GetDevice(port)) mFeedback = device->GetInterfaces();
    if (mFeedback) mFeedback->ResetEffects();
}

PlayerSettings* LocalPlayer::GetSettings() const {
    if (mSettingsIndex < 0 || UserProfile::Get() == nullptr) return nullptr;
    return UserProfile::Get()->GetPlayerSettings(mSettingsIndex);
}

void LocalPlayer::OnAttached(IAttachable* other) {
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
        SetGameBreaker(false);
    } else if (mSoundAI && UCOM::ComparePtr(other, mSoundAI)) {
        mSoundAI = nullptr;
    }
    Sim::Entity::OnDetached(other);
}

// HUD ------------------------------------------------------------------------

void LocalPlayer::ResetHudType() {
    GRaceStatus* status = GRaceStatus::fObj;
    if (!status || !status->GetRaceParameters() || mSettingsIndex < 0 || !FEngHud::sShouldCreateHUD) return;
    const int variant = status->GetRaceParameters()->GetRaceVariant();
    const int users = Sim::GetNumUsers();
    const bool race = (variant >= 1 && variant <= 5) || (variant >= 8 && variant <= 10);
    const bool drift = variant == 6 || variant == 7;
    int type = 0;
    if (race) type = users == 1 ? 1 : users == 2 ? 3 + mSettingsIndex : 0;
    else if (drift) type = users == 1 ? 2 : users == 2 ? 5 + mSettingsIndex : 0;
    if (type == 0) return;
    const char* name = HudResourceManager::GetHudFengName(type);
    if (mHud && mHud->GetHudType() != type) {
        ReleaseHud();
        if (mHud) return; // an uninitialised HUD stays until it can go
    }
    if (!mHud) mHud = new FEngHud(type, name, this, mSettingsIndex);
}

void LocalPlayer::ReleaseHud() {
    if (!mHud || !mHud->WasInitialized()) return;
    delete mHud;
    mHud = nullptr;
}

void LocalPlayer::UpdateHud(float dt) {
    GRaceStatus* status = GRaceStatus::fObj;
    if (!mHud && status && status->GetRaceParameters() && FEngHud::sShouldCreateHUD) ResetHudType();
    if (mHud && GetSimable()) {
        mHud->Update(this, dt);
        if (mHud->ShouldDeleteHUD()) ReleaseHud();
    }
    // The neighbourhood zones and the road network come with the world's track
    // paths and roads; encounter messages need the localised strings.
    mEncounterMessage = -1;
}

// Game breaker -----------------------------------------------------------------

bool LocalPlayer::CanDoGameBreaker() const {
    if (Sim::GetNumUsers() != 1) return false;
    IVehicle* v = GetVehicle();
    if (!v || UTL::Singleton<INIS>::Exists()) return false;
    if (v->GetSpeedometer() * kMphPerMetrePerSecond < kGameBreakerMinMph) return false;
    return !v->IsAnimating() && !v->IsStaging() && !v->IsLoading();
}

void LocalPlayer::SetGameBreaker(bool on) { mInGameBreaker = on; }

bool LocalPlayer::ToggleGameBreaker() {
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
    mGameBreakerCharge = UMath::Clamp(mGameBreakerCharge + amount, 0.0f, 1.0f);
}

void LocalPlayer::DoGameBreaker(float dt, float unscaledDt) {
    IVehicle* v = GetVehicle();
    if (!v || !CanDoGameBreaker()) SetGameBreaker(false);
    // A modifier of 0 (drain) or 2 (recharge) would divide by zero: the charge stays.
    if (mInGameBreaker) {
        const float divisor = kGameBreakerDrainTime * mGameBreakerModifier;
        if (!Tweak_InfiniteRaceBreaker && divisor != 0.0f)
            mGameBreakerCharge = UMath::Clamp(mGameBreakerCharge - unscaledDt / divisor, 0.0f, 1.0f);
    } else if (v && v->GetSpeedometer() * kMphPerMetrePerSecond > Tweak_GameBreakerRechargeRired) {
        const float divisor = Tweak_GameBreakerRechargeTime * (2.0f - mGameBreakerModifier);
        if (divisor != 0.0f) mGameBreakerCharge = UMath::Clamp(mGameBreakerCharge + dt / divisor, 0.0f, 1.0f);
    }
    if (!(mGameBreakerCharge > 0.0f)) SetGameBreaker(false);
}

// Rumble -----------------------------------------------------------------------

bool LocalPlayer::RumbleAllowedBySettings() const {
    PlayerSettings* settings = GetSettings();
    return bForceRumbleOn || (settings && settings->IsRumbleOn());
}

bool LocalPlayer::CanDoFFB() const {
    if (!RumbleAllowedBySettings() || !bRumbleEnabled) return false;
    if (GameInputPaused()) return false;
    IVehicle* v = GetVehicle();
    if (!v || v->IsAnimating() || v->IsStaging() || v->IsDestroyed()) return false;
    return !DALPauseStates::mbOnlinePause && !LoadingMonitor::IsLoading();
}

void LocalPlayer::DoFFB() {
    if (!mFeedback) return;
    if (!CanDoFFB()) {
        mFeedback->PauseEffects();
        return;
    }
    // The car's input, chassis, engine and transmission report the driving
    // effects once the powertrain offers them; the velocity the hits are
    // measured against is kept from here on.
    mFeedback->ResumeEffects();
    mFeedback->BeginUpdate();
    GetSimable()->GetLinearVelocity(mLastVelocity);
    mFeedback->EndUpdate();
}

void LocalPlayer::OnCollision(const Sim::Collision::Info& info) {
    ISimable* first = ISimable::FindInstance(info.mObjA);
    if (!first || !mFeedback || !GetSettings()) return;
    if (!RumbleAllowedBySettings() || !bRumbleEnabled) return;
    const UMath::Vector3& last = mLastVelocity;
    if (last.x * last.x + last.y * last.y + last.z * last.z < kCollisionMinSpeedSquared) return;
    const Sim::Collision::Info::Kind kind = info.Type();
    if (kind != Sim::Collision::Info::kWorld && kind != Sim::Collision::Info::kGround) return;
    ISimable* mine = GetSimable();
    UMath::Vector3 now{0.0f, 0.0f, 0.0f};
    if (mine) mine->GetLinearVelocity(now);
    const UMath::Vector3 impulse{now.x - last.x, now.y - last.y, now.z - last.z};
    mFeedback->ReportCollision(info, mine != nullptr && UCOM::ComparePtr(first, mine), impulse);
}

namespace {
const Sim::EntityFactory::Prototype sPrototype(UCrc32("LocalPlayer"), &LocalPlayer::Construct);
}
