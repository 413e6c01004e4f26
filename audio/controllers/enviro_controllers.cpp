// The tunnel controller (tunnels from the track's zones, their mouths'
// wooshes, occlusion and the reverb modules' cross-fade) and the game-flow
// controller, with the game flow's sound states they and the mix read.
#include "audio/controllers/enviro_controllers.h"

#include "audio/controllers/car_controllers.h"
#include "audio/mixer/mix_shape.h"
#include "audio/system/sound_parts.h"
#include "audio/system/uqx_sound.h"
#include "foundation/math/bmath.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/iface/nis.h"
#include "sim/iface/presentation_calls.h"
#include "world/collision/collision_mgr.h"
#include "world/track/track_data.h"

#include <cmath>
#include <cstdio>

// Follows each car through the track's tunnel zones and turns that into mixer inputs, entry and
// exit wooshes, an occlusion flag and a cross-fade between the reverb modules in this table.
// SFXCTL_Tunnel::UpdateParams finds the zone first, because the wooshes, the reverb and the
// occlusion test all read it; reverb requests are only recorded and UpdateReflectionParams carries
// them out over later updates. The player's zone type is static, so the other cars' controllers
// can compare theirs with it. SFXCTL_GameFlow separately turns the race mode, staging and the
// pre-race scene into inputs. The end of the code registers both classes and hooks up the trace
// and the game's sound states.
stREVERB_PARAMS g_REVERBFXMODULES[eREVERBFX_COUNT] = {
    {-300, 0, -300, 0, 120, 120},   {-300, 0, -300, 0, 120, 120},   {-300, 0, -300, 0, 120, 120},
    {-300, 0, -300, 0, 120, 120},   {-300, 0, -300, 0, 120, 120},   {-200, 0, 0, 0, 300, 120},
    {-200, 0, 0, 0, 120, 120},      {-1200, 0, -1200, 0, 120, 120}, {-1200, 0, -1200, 0, 120, 120},
    {-1200, 0, -1200, 0, 120, 120}, {-1200, 0, -1200, 0, 120, 120}, {-300, 0, -300, 0, 120, 120},
};
// City zone to reverb module, read through CityModule. Each zone maps to itself here, so changing
// an entry gives a zone another module without touching the module table.
int ReverbZoneCrossMap[eREVERBFX_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

float SFXCTL_Tunnel::TimeBetweenOcclusionTests = 0.5f;
float SFXCTL_Tunnel::MaxDistanceToOccludeTest = 100.0f;
// Written by the controller whose context is 0 and read by the others in UpdateOcclusion, which
// may see the value of the previous update, depending on the order of the cars.
int SFXCTL_Tunnel::m_PlayerZoneType = 0;

const SndBase::TypeInfo SFXCTL_Tunnel::s_TypeInfo{0x00020040, "SFXCTL_Tunnel", &SFXCTL::s_TypeInfo, &SndCtl::Create<SFXCTL_Tunnel>};

namespace {
// The audio system's game mode, else the one the controller's manager entered the world in.
bool FrontEnd(const SndBase& c) {
    if (g_pUqXSound) return g_pUqXSound->GetSndGameMode() == eSND_GAMEMODE_FRONTEND;
    const CSTATEMGR_Base* m = c.GetOwner() ? c.GetOwner()->GetManager() : nullptr;
    return m && m->GetWorldMode() == eSND_GAMEMODE_FRONTEND;
}
// The clamp limits a level to the range from -100 dB to 0 dB, so an offset can lower a module but
// never lift it above full level: -200 + 500 gives 0.
float LevelFromHundredths(int level) { return ZqfMixShape::GetFloatFromHundredthsdB(std::clamp(level, -10000, 0)); }
constexpr u32 kTypeTunnel = 3, kTypeSubTypeZone = 10;
} // namespace

// The random first wait spreads the cars' collision tests over different updates instead of having
// them all fall together.
SFXCTL_Tunnel::SFXCTL_Tunnel() : mOcclusionCountdown(bRandom(1.0f, &SoundRandomSeed)) {}

// Without a car the answer is 1, so such a controller isn't taken for the player's, which is
// context 0.
int SFXCTL_Tunnel::Context() const {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    return car ? car->mContext : 1;
}

void SFXCTL_Tunnel::InitSFX() {
    SFXCTL::InitSFX();
    mInTunnel = mPrevInTunnel = mOccluded = false;
    // Restricts the reset request in UpdateReflectionParams to context 0, runtime kind 2 and state
    // number 0; the other controllers still run their own fades.
    mReverbOwner = Context() == 0 && GetRuntimeKind() == 2 && GetOwner() && GetOwner()->GetStateNumber() == 0;
}

void SFXCTL_Tunnel::UpdateParams(float dt) {
    // -1 means that no tunnel message was sent in this update; the trace prints it.
    mSent = -1;
    const UqX_CarState* car = SndCtl::CarOf(*this);
    // A car that isn't being serviced is still followed while a cinematic plays its own audio.
    // That case can also let a missing car through, hence the second test.
    if (!(car && car->mServiced) && !SndCtl::CinematicWithAudio()) return;
    if (!car) return;
    UpdateIsInTunnel();
    UpdateDriveBySnds(dt);
    UpdateCityVerb();
    UpdateReflectionParams();
    const int context = Context();
    if (context == 1 || context == 2) UpdateOcclusion(dt);
}

// Walks every zone of one type under the point, passing the last one back to get the next. An
// elevation of 0 covers all heights; otherwise the zone counts only up to its elevation, so a car
// at height 20 on a bridge isn't inside a tunnel with elevation 12. The height is the car's own,
// even for a point ahead of it.
TrackPathZone* SFXCTL_Tunnel::GetTunnelType(const bVector3& pos, eTrackPathZoneType type) const {
    const bVector2 p(pos.x, pos.y);
    const UqX_CarState* car = SndCtl::CarOf(*this);
    const float height = car ? car->GetPosition().z : pos.z;
    for (TrackPathZone* z = TheTrackPathManager.FindZone(&p, type, nullptr); z; z = TheTrackPathManager.FindZone(&p, type, z))
        if (z->mElevation == 0.0f || z->mElevation >= height) return z;
    return nullptr;
}

void SFXCTL_Tunnel::UpdateIsInTunnel() {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    const bVector3 at = car->GetPosition();
    TrackPathZone* found = nullptr;
    u32 type = 0;
    // The first type in kTunnelTypes that matches wins, so their order is the priority where zones
    // overlap.
    for (u32 t : kTunnelTypes) {
        found = GetTunnelType(at, eTrackPathZoneType(t));
        // A type-10 zone of sub-type 1 is open to the sky.
        if (found && t == kTypeSubTypeZone && found->mData[0] == 1) found = nullptr;
        if (found) {
            type = t;
            break;
        }
    }
    mZoneType = int(type);
    const bool player = Context() == 0;
    // Message and reverb change only at the step in or out. Driving straight from one zone type
    // into another updates mZoneType but sends nothing and keeps the reverb. Other cars track
    // their state without sending.
    if (found && !mInTunnel) {
        mInTunnel = true;
        if (player) {
            MMiscSound(1).Send(Verude::kPortTunnelUpdate);
            mSent = 1;
            // Type 3 uses module 5, types 4, 5 and 48 module 6, and the remaining types module 3.
            const int module = type == kTypeTunnel ? 5 : type == 4 || type == 5 || type == 48 ? 6 : 3;
            SetCurrentReverbType(module, 0);
        }
    } else if (!found && mInTunnel) {
        mInTunnel = false;
        if (player) {
            MMiscSound(0).Send(Verude::kPortTunnelUpdate);
            mSent = 0;
            EndTunnelVerb();
        }
    }
    mPrevInTunnel = mInTunnel;
    // Stored after the search, so it is 0 when the player is in no zone.
    if (player) m_PlayerZoneType = mZoneType;
}

// Looks ahead for tunnel mouths, so that a woosh starts before the car gets there. The holds run
// down to 0, and the two trigger flags last for one update.
void SFXCTL_Tunnel::UpdateDriveBySnds(float dt) {
    mEntryHold = std::max(0.0f, mEntryHold - dt);
    mExitHold = std::max(0.0f, mExitHold - dt);
    mEntryTrigger = mExitTrigger = false;
    const UqX_CarState* car = SndCtl::CarOf(*this);
    const bVector3 at = car->GetPosition();
    const bVector3 f = car->GetForward();
    float fx = f.x, fy = f.y;
    const float l = std::sqrt(fx * fx + fy * fy);
    // The direction is flattened and normalised, so a steep road doesn't shorten the look ahead; a
    // purely vertical forward stays 0 and gives the car's own place.
    if (l > 0.0f) fx /= l, fy /= l;
    const float speed = car->mSpeed;
    // Where the car will be in 0.4 seconds at this speed: 12 units ahead at a speed of 30.
    const bVector3 ahead(at.x + fx * 0.4f * speed, at.y + fy * 0.4f * speed, at.z);
    TrackPathZone* zone = nullptr;
    mZoneAhead = 0;
    for (u32 t : {3u, 4u, 5u, 48u})
        if ((zone = GetTunnelType(ahead, eTrackPathZoneType(t))) != nullptr) {
            mZoneAhead = int(t);
            break;
        }
    const float volume = g_WooshVol_vs_Vel.GetValue(speed);
    // Asks manager 7 for a free state and hands it the drive-by. With no free state the sound is
    // dropped, yet the caller still sets its trigger and hold, so it isn't tried again at once.
    auto woosh = [&](int kind, const TrackPathZone* source) {
        stDriveByInfo d;
        d.mKind = kind;
        d.mCar = GetCarState();
        d.mClosingSpeed = speed;
        d.mPosition = bVector3(ahead.x, ahead.y, at.z + 10.0f);
        d.mSource = reinterpret_cast<uintptr_t>(source);
        if (CSTATEMGR_Base* m = UqXSound::m_pStateMgr[7])
            if (CSTATE_Base* s = m->GetFreeState(&d)) s->Attach(&d);
        return d.mPosition;
    };
    // The same mouth can sound again only when its three-second hold has almost run out, which
    // stops it repeating in each update of the approach; a different zone may sound at once. A
    // volume of 0.01 or less, as the speed curve gives it, starts nothing.
    if (!mInTunnel && zone && (zone != mEntryZone || mEntryHold < 0.01f) && volume > 0.01f) {
        mEntryTrigger = true;
        mEntryZone = zone;
        mEntryHold = 3.0f;
        mEntryVolume = volume;
        mEntryPosition = woosh(4, zone);
    }
    // An exit is type 3 around the car and none of the four types at the point ahead. It relies on
    // UpdateIsInTunnel having refreshed mInTunnel and mZoneType earlier in this update.
    if (mInTunnel && mZoneType == int(kTypeTunnel) && !zone && (mExitHold < 0.01f || mExitZone != nullptr) && volume > 0.01f) {
        mExitTrigger = true;
        mExitZone = nullptr;
        mExitHold = 3.0f;
        mExitVolume = volume;
        woosh(5, nullptr);
    }
}

void SFXCTL_Tunnel::UpdateOcclusion(float dt) {
    // With more than one player no test is made and the flag stays as it was.
    if (SndCamera::NumPlayers > 1) return;
    mOcclusionCountdown -= dt;
    if (mOcclusionCountdown > 0.0f) return;
    mOcclusionCountdown = TimeBetweenOcclusionTests;
    // A ray is cast only if car and player are in different zone types and at least one of these
    // is type 3. Player in type 3 and car in none is tested; player in type 4 and car in none
    // counts as clear. This saves the costly query for most pairs.
    if (mZoneType == m_PlayerZoneType || (mZoneType != int(kTypeTunnel) && m_PlayerZoneType != int(kTypeTunnel))) {
        mOccluded = false;
        return;
    }
    const UqX_CarState* car = SndCtl::CarOf(*this);
    const bVector3 to = car->GetPosition();
    // Starts two units above the player's car, so the ray doesn't begin at road level.
    const bVector3 from(SndCamera::m_v3WorldCarPos[0].x, SndCamera::m_v3WorldCarPos[0].y, SndCamera::m_v3WorldCarPos[0].z + 2.0f);
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float full = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The same place counts as clear, which also avoids dividing by 0 below.
    if (full <= 0.0f) {
        mOccluded = false;
        return;
    }
    // Only the first stretch is tested: for a car 250 units away the ray stops at 100.
    const float d = std::min(full, MaxDistanceToOccludeTest);
    const bVector3 end(from.x + dx / full * d, from.y + dy / full * d, from.z + dz / full * d);
    // The world's queries take simulation space (Y up).
    const UMath::Vector4 segment[2] = {{-from.y, from.z, from.x, 1.0f}, {-end.y, end.z, end.x, 1.0f}};
    WCollisionMgr::WorldCollisionInfo hit;
    const bool any = WCollisionMgr(0, 3).CheckHitWorld(segment, hit, 3) && hit.HitSomething();
    if (!any) {
        mOccluded = false;
        return;
    }
    const UMath::Vector4& p = hit.fCollidePt;
    const float hx = p.x - segment[0].x, hy = p.y - segment[0].y, hz = p.z - segment[0].z;
    // The margin ignores hits close to the ray's end. With d = 5 the hit must be nearer than 4,
    // and with d = 3 or less the car never counts as occluded. Comparing squares saves the roots.
    mOccluded = hx * hx + hy * hy + hz * hz < d * d - 9.0f;
}

// Both the zone and the mapped module are checked, so the result is a valid index into the module
// table, with 9 as the fallback.
int SFXCTL_Tunnel::CityModule(int zone) const {
    const int m = zone >= 0 && zone < eREVERBFX_COUNT ? ReverbZoneCrossMap[zone] : 9;
    return m >= 0 && m < eREVERBFX_COUNT ? m : 9;
}

void SFXCTL_Tunnel::UpdateCityVerb() {
    mPrevCityZone = mCityZone;
    // A zone outside the table, such as a negative one, becomes 0 in the front end and 9
    // elsewhere. The replacement starts a fade unless the car is in a tunnel; there the zone is
    // only stored, and EndTunnelVerb uses it on the way out.
    if (mCityZone < 0 || mCityZone >= eREVERBFX_COUNT) mCityZone = FrontEnd(*this) ? 0 : 9;
    if (mCityZone != mPrevCityZone && !mInTunnel) SetCurrentReverbType(CityModule(mCityZone), 0);
    else AdjustReverbOffset(0);
}

void SFXCTL_Tunnel::EndTunnelVerb() { SetCurrentReverbType(CityModule(mCityZone < 0 ? (FrontEnd(*this) ? 0 : 9) : mCityZone), 0); }

// Starts the fade-out only: the outgoing module's time is used and mCurrentModule stays until
// UpdateReflectionParams switches. Entries 0 and 2 are the wet levels and go to 0, entries 1 and 3
// the dry levels and go to 1. A second request before the switch replaces the first and restarts
// the line.
void SFXCTL_Tunnel::SetCurrentReverbType(int type, int offset) {
    mRequestedModule = std::clamp(type, 0, eREVERBFX_COUNT - 1);
    mChangePending = true;
    mLevelOffset = float(offset);
    mFade.Initialize(0.0f, 1.0f, float(g_REVERBFXMODULES[mCurrentModule].mFadeOut), eCURVE_LINEAR);
    mTarget[0] = 0.0f, mTarget[1] = 1.0f, mTarget[2] = 0.0f, mTarget[3] = 1.0f;
}

void SFXCTL_Tunnel::AdjustReverbOffset(int offset) {
    // During a change the targets belong to the fade, so an offset arriving then is ignored.
    if (mChangePending || mFadingIn) return;
    mLevelOffset = float(offset);
    const stREVERB_PARAMS& m = g_REVERBFXMODULES[mCurrentModule];
    mTarget[0] = LevelFromHundredths(m.mWetA + offset);
    mTarget[2] = LevelFromHundredths(m.mWetB + offset);
}

void SFXCTL_Tunnel::UpdateReflectionParams() {
    mResetRequest = false;
    // The line runs on the owner's time; without an owner it stands still.
    mFade.Update(GetOwner() ? GetOwner()->GetDeltaTime() : 0.0f);
    const bool finished = mFade.IsFinished();
    // The switch waits for the end of the fade-out, when the wet levels are 0, so the module
    // changes unheard.
    if (mChangePending && finished && mLineFinishedBefore) {
        if (mReverbOwner) mResetRequest = true;
        mFadingIn = true;
        mChangePending = false;
        mCurrentModule = mRequestedModule;
        const stREVERB_PARAMS& m = g_REVERBFXMODULES[mCurrentModule];
        mFade.Initialize(0.0f, 1.0f, float(m.mFadeIn), eCURVE_LINEAR);
        // The old targets become the start before the new ones overwrite them, so the fade-in
        // continues from wet 0 and dry 1.
        for (int i = 0; i < 4; ++i) mStart[i] = mTarget[i];
        const int offset = int(mLevelOffset);
        mTarget[0] = LevelFromHundredths(m.mWetA + offset);
        mTarget[1] = LevelFromHundredths(m.mDryA);
        mTarget[2] = LevelFromHundredths(m.mWetB + offset);
        mTarget[3] = LevelFromHundredths(m.mDryB);
    } else if (mFadingIn && finished) {
        mFadingIn = false;
        // Start and target are now equal, so the smoothing below takes over without a jump.
        for (int i = 0; i < 4; ++i) mStart[i] = mTarget[i];
    }
    if (mChangePending || mFadingIn) {
        const float t = mFade.GetValue();
        for (int i = 0; i < 4; ++i) mOutputs[i] = int(32767.0f * (mStart[i] + (mTarget[i] - mStart[i]) * t));
    } else {
        for (int i = 0; i < 4; ++i) {
            // Outside a fade the levels creep towards their targets, so a new offset from
            // AdjustReverbOffset doesn't step.
            mStart[i] = smooth(mStart[i], mTarget[i], 0.25f);
            mOutputs[i] = int(32767.0f * mStart[i]);
        }
    }
    mDither = !mDither;
    // In every other update the wet outputs are raised by one, so they keep changing even at a
    // steady level: 12000, 12001, 12000. The clamp holds the upper limit.
    if (mDither) {
        mOutputs[0] = std::clamp(mOutputs[0] + 1, 0, 32767);
        mOutputs[2] = std::clamp(mOutputs[2] + 1, 0, 32767);
    }
    // The line counts as finished for a full frame before the switch: a
    // finish seen in a frame and the one after it.
    mLineFinishedBefore = finished;
}

void SFXCTL_Tunnel::UpdateMixerOutputs() {
    // Slots 0 to 3 are cleared first, so a zone left since the last update doesn't stay on.
    for (int slot : {0, 1, 2, 3}) SndCtl::SetInput(*this, slot, 0);
    SndCtl::SetInput(*this, 4, mOccluded ? 32767 : 0);
    // Only the car of context 0 drives the reverb slots; the other cars' fades stay inside their
    // controllers.
    if (Context() == 0) {
        SndCtl::SetInput(*this, 5, mOutputs[3]);
        SndCtl::SetInput(*this, 6, mOutputs[2]);
    }
    if (!mInTunnel) return;
    // One slot for each group of types, then slot 3 for a tunnel of any kind.
    if (mZoneType == 4 || mZoneType == 5 || mZoneType == 48) SndCtl::SetInput(*this, 1, 32767);
    else if (mZoneType == 7) SndCtl::SetInput(*this, 2, 32767);
    else SndCtl::SetInput(*this, 0, 32767);
    SndCtl::SetInput(*this, 3, 32767);
}

// ---- Game flow ------------------------------------------------------------------------------

const SndBase::TypeInfo SFXCTL_GameFlow::s_TypeInfo{0x00000040, "SFXCTL_GameFlow", &SFXCTL::s_TypeInfo,
                                                    &SndCtl::Create<SFXCTL_GameFlow>};
// A hook for the staging question; while it is null the answer is no.
bool (*SFXCTL_GameFlow::sInStaging)() = nullptr;

void SFXCTL_GameFlow::UpdateMixerOutputs() {
    for (int slot : {2, 0, 3, 1}) SndCtl::SetInput(*this, slot, 0);
    // Without the game's callback the mode is -1, and the four mode slots stay at 0.
    const int mode = gUqXSoundGameCalls.mGetRaceMode ? gUqXSoundGameCalls.mGetRaceMode() : -1;
    // Entry 0 only fills the place of mode 0, which the range test keeps out. Mode 3, for example,
    // turns on slot 2.
    static constexpr int kInputByMode[5] = {-1, 0, 3, 2, 1}; // modes 1 to 4
    if (mode >= 1 && mode <= 4) SndCtl::SetInput(*this, kInputByMode[mode], 32767);
    SndCtl::SetInput(*this, 4, sInStaging && sInStaging() ? 32767 : 0);
    SndCtl::SetInput(*this, 5, INIS::Exists() && INIS::Get()->InPreRaceMatchUp() ? 32767 : 0);
}

// ---- The trace ----------------------------------------------------------------------------------

void TraceCarControllers(long frame) {
    // Only reads state, so tracing doesn't alter the sound. Managers that are missing or not in
    // the world are passed over.
    for (int slot : {2, 3}) {
        const CSTATEMGR_Base* m = UqXSound::m_pStateMgr[slot];
        if (!m || !m->IsInWorld()) continue;
        for (int i = 0; i < m->GetStateCount(); ++i) {
            const auto* s = static_cast<const UqXCar*>(m->GetStateObj(i));
            const UqX_CarState* car = s->GetCarAudioState();
            if (!s->IsAttached() || !car) continue;
            const auto* tunnel = static_cast<const SFXCTL_Tunnel*>(s->GetSFXCTLObject(4));
            const SndBase* engine = s->GetSFXCTLObject(2);
            const SndBase* drivetrain = s->GetSFXCTLObject(19);
            char t[96] = "no tunnel controller";
            // The cast above is trusted only after this comparison. It asks for the exact class,
            // so another controller at index 4 leaves the default text in place.
            if (tunnel && tunnel->GetTypeInfo() == &SFXCTL_Tunnel::s_TypeInfo)
                std::snprintf(t, sizeof t, "tunnel zone %d in %d module %d requested %d sent %d", tunnel->GetZoneType(),
                              int(tunnel->IsInTunnel()), tunnel->GetCurrentModule(), tunnel->GetRequestedModule(),
                              tunnel->GetSentMessage());
            char e[96] = "no engine controller";
            if (engine && engine->GetTypeInfo() == &SFXCTL_Engine::s_TypeInfo) {
                const auto* en = static_cast<const SFXCTL_Engine*>(engine);
                const bool shifting = drivetrain && drivetrain->GetTypeInfo() == &SFXCTL_Drivetrain::s_TypeInfo &&
                                      static_cast<const SFXCTL_Drivetrain*>(drivetrain)->IsShifting();
                // Prints the engine speed after the effects next to the raw one, so a difference
                // shows what shift, bog or wobble added.
                std::snprintf(e, sizeof e, "engine rpm %.4f packet %.4f shifting %d bog %d wobble %d", double(en->m_fRPM),
                              double(car->mEngine.mRPM), int(shifting), int((en->m_Flags & SFXCTL_Engine::kFlagBog) != 0),
                              int((en->m_Flags & SFXCTL_Engine::kFlagBlipWobble) != 0));
            }
            OSReport("audio: frame %ld controllers %d:%d: %s, %s\n", frame, slot, i, t, e);
        }
    }
}

namespace {
// Runs during static initialisation; the bool exists only to give the lambda a place to run.
const bool sEnviroProvided = [] {
    CSTATEMGR_Base::ProvideClass(&SFXCTL_Tunnel::s_TypeInfo);
    CSTATEMGR_Base::ProvideClass(&SFXCTL_GameFlow::s_TypeInfo);
    gUqXControllerTrace = &TraceCarControllers;
    // States outside 0 to 14 are ignored, which keeps the write inside the range used here. The
    // value is stored at mixer scale, 32767 or 0.
    Sim::gPresentationCalls.mSndGameState = [](int state, bool on) {
        if (state >= 0 && state < 15) GameFlowSndState[state] = on ? 32767 : 0;
    };
    return true;
}();
} // namespace
