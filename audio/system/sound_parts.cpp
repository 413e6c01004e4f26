// The cameras' notice, the menu sounds' hook and the small parts' statics.
#include "audio/system/sound_parts.h"

#include "audio/system/csis_bindings.h"
#include "audio/system/uqx_sound.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/camera.h"
#include "sim/iface/nis.h"
#include "sim/attrib/attrib.h"

#include <cmath>
#include <cstring>
#include "sim/iface/presentation_calls.h"

// Gathers both players' camera and car vectors into static arrays on each
// SndCamera::UpdateCameras, answers nearest-car queries from them, plugs the audio system into the
// simulation's and presentation's call tables, and turns menu triggers into sample instances. A
// camera action travels in two steps: SetNewSndCamAction only stores its key, and the next update
// compares that with the last classified key and picks a camera state. The menu players scale or
// read a volume from their sound object's mix, then let the subclass make the instance and record
// the values.
NIS_RevManager* g_pNISRevMgr = nullptr;
int GameFlowSndState[15] = {};
void* SFXObj_ReverbPresets::m_pFXEditPatch[SFXObj_ReverbPresets::kPresets] = {};
UqXCar* SndCamera::m_PLayerCars[kMaxPlayers] = {};
Camera* SndCamera::m_pCams[kMaxPlayers] = {};
bVector3 SndCamera::m_CurCamPos[kMaxPlayers] = {};
bVector3 SndCamera::m_CurCamDir[kMaxPlayers] = {};
bVector3 SndCamera::m_CurCamTarget[kMaxPlayers] = {};
bVector2 SndCamera::m_NormCamDir[kMaxPlayers] = {};
bVector2 SndCamera::m_AvergeCamDir[kMaxPlayers] = {};
bVector2 SndCamera::m_WorldCamPos[kMaxPlayers] = {};
bVector2 SndCamera::m_AveragedCamPos[kMaxPlayers] = {};
bVector2 SndCamera::m_WorldCarPos[kMaxPlayers] = {};
bVector2 SndCamera::m_CenteredCarPos[kMaxPlayers] = {};
bVector2 SndCamera::m_NormCarDir[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCamVel[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCarPos[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCarDir[kMaxPlayers] = {};
bVector3 SndCamera::m_v3WorldCarVel[kMaxPlayers] = {};
float SndCamera::m_WorldCarVel[kMaxPlayers] = {};
u32 SndCamera::m_CamAction[kMaxPlayers] = {};
u32 SndCamera::m_NewCamAction[kMaxPlayers] = {};
int SndCamera::m_CurCamState[kMaxPlayers] = {};
int SndCamera::m_PrevCamState[kMaxPlayers] = {};
int SndCamera::NumPlayers = 1;

namespace {
// Views count from 1 while the arrays here count from 0; a view other than 1 or 2 has no camera.
Camera* GameViewCamera(int view) { return view == 1 ? Player1Camera : view == 2 ? Player2Camera : nullptr; }
int GameCinematicType() { return INIS::Exists() ? INIS::Get()->GetType() : -1; }

constexpr u32 kActionDrive = Attrib::StringHash32("CDActionDrive");
constexpr u32 kActionTrackCar = Attrib::StringHash32("CDActionTrackCar");
constexpr u32 kActionIce = Attrib::StringHash32("CDActionIce");

bVector2 Flat(const bVector3& v) { return bVector2(v.x, v.y); }
// A vector with no ground part, such as (0, 0, 1), gives (0, 0) instead of a division by zero.
// Otherwise (3, 4, 9) has ground length 5 and gives (0.6, 0.8).
bVector2 FlatUnit(const bVector3& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 0.0f ? bVector2(v.x / l, v.y / l) : bVector2(0.0f, 0.0f);
}
} // namespace

Camera* (*SndCamera::sViewCamera)(int) = &GameViewCamera;
int (*SndCamera::sCinematicType)() = &GameCinematicType;

// Leaves NumPlayers at 1 with null car slots, so until an update GetClosestPlayerCar picks player
// 0 and answers null.
void SndCamera::Reset() {
    NumPlayers = 1;
    for (int p = 0; p < kMaxPlayers; ++p) {
        m_CurCamPos[p] = m_CurCamDir[p] = m_CurCamTarget[p] = m_v3WorldCarPos[p] = m_v3WorldCarVel[p] = m_v3WorldCamVel[p] =
            m_v3WorldCarDir[p] = bVector3(0.0f, 0.0f, 0.0f);
        m_NormCamDir[p] = m_AvergeCamDir[p] = m_WorldCamPos[p] = m_AveragedCamPos[p] = m_WorldCarPos[p] = m_CenteredCarPos[p] =
            m_NormCarDir[p] = bVector2(0.0f, 0.0f);
        m_WorldCarVel[p] = 0.0f;
        m_PLayerCars[p] = nullptr;
        m_pCams[p] = nullptr;
        m_CamAction[p] = m_NewCamAction[p] = 0;
        m_CurCamState[p] = m_PrevCamState[p] = 0;
    }
    // The hooks go back to the game's own functions, so a replacement does not outlive the reset.
    sViewCamera = &GameViewCamera;
    sCinematicType = &GameCinematicType;
}

Camera* SndCamera::GetCam(int player) {
    if (player < 0 || player >= kMaxPlayers) return nullptr;
    // The fallback lets a second view without a camera of its own be heard from the first
    // player's.
    return m_pCams[player] ? m_pCams[player] : m_pCams[0];
}

void SndCamera::UpdateCameras() {
    NumPlayers = 0;
    for (int i = 0; i < kMaxPlayers; ++i) {
        // Without the audio system both car slots become null and NumPlayers ends at 0.
        auto* state = static_cast<UqXCar*>(g_pUqXSound ? g_pUqXSound->GetPlayerTunerCar(i) : nullptr);
        m_PLayerCars[i] = state;
        const UqX_CarState* car = state ? state->GetCarAudioState() : nullptr;
        // A player without a car keeps the camera and vectors of the last full update; only the
        // car slot is refreshed.
        if (!car) continue;
        // Counted before the camera is looked up, so a player with a car but no camera still
        // counts.
        ++NumPlayers;
        Camera* cam = sViewCamera ? sViewCamera(i + 1) : nullptr;
        if (!cam) continue;
        m_pCams[i] = cam;
        m_CurCamPos[i] = cam->GetPosition();
        m_CurCamDir[i] = cam->GetDirection();
        m_CurCamTarget[i] = cam->GetTarget();
        m_NormCamDir[i] = m_AvergeCamDir[i] = FlatUnit(m_CurCamDir[i]);
        m_WorldCamPos[i] = m_AveragedCamPos[i] = Flat(m_CurCamPos[i]);
        m_v3WorldCarPos[i] = car->GetPosition();
        m_WorldCarPos[i] = Flat(m_v3WorldCarPos[i]);
        // The car relative to its camera on the ground plane: car (10, 4) and camera (7, 8) give
        // (3, -4).
        m_CenteredCarPos[i] = bVector2(m_WorldCarPos[i].x - m_WorldCamPos[i].x, m_WorldCarPos[i].y - m_WorldCamPos[i].y);
        m_v3WorldCamVel[i] = cam->GetVelocity();
        m_v3WorldCarDir[i] = car->GetForward();
        m_v3WorldCarVel[i] = car->mVelocity;
        const bVector3& v = m_v3WorldCarVel[i];
        m_WorldCarVel[i] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        m_NormCarDir[i] = FlatUnit(m_v3WorldCarDir[i]);
        // Copied on each full update, before the early exit below, so the previous and current
        // states differ only from the update that changes the state until the next one.
        m_PrevCamState[i] = m_CurCamState[i];
        // Classification runs only when the announced key differs from the last one handled;
        // otherwise the state stands.
        if (m_NewCamAction[i] == m_CamAction[i]) continue;
        m_CamAction[i] = m_NewCamAction[i];
        // The order of the tests decides: the cinematic type is asked before the ice key, so an
        // ice action during a type 13 cinematic gives kCinematic, not kIce. An action that matches
        // no test leaves the state as it was.
        if (m_CamAction[i] == kActionDrive) {
            const int pov = state->GetPOVType();
            m_CurCamState[i] = pov == 0 ? kDriveView0 : pov == 1 ? kDriveView1 : kDriving;
        } else if (m_CamAction[i] == kActionTrackCar) {
            m_CurCamState[i] = kTrackCar;
        } else if (sCinematicType && sCinematicType() == kCinematicType) {
            m_CurCamState[i] = kCinematic;
        } else if (m_CamAction[i] == kActionIce) {
            m_CurCamState[i] = kIce;
        }
    }
}

// Squared, so callers compare without a root: offsets of 1, 2 and 2 give 9, a distance of 3.
float DistSqrdBetween(const bVector3* a, const bVector3* b) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

UqX_CarState* GetClosestPlayerCar(const bVector3* point, bool useCamera, int* player) {
    auto carOf = [](int p) { return SndCamera::m_PLayerCars[p] ? SndCamera::m_PLayerCars[p]->GetCarAudioState() : nullptr; };
    if (SndCamera::NumPlayers <= 0) return nullptr;
    int p = 0;
    if (SndCamera::NumPlayers > 1) {
        // The vectors are measured only when more than one player is counted; otherwise entry 0 is
        // taken without looking at the point.
        const bVector3* at = useCamera ? SndCamera::m_CurCamPos : SndCamera::m_v3WorldCarPos;
        const float d0 = DistSqrdBetween(point, &at[0]), d1 = DistSqrdBetween(point, &at[1]);
        if (d1 >= 0.0f && d1 < d0) p = 1;
    }
    if (player) *player = p;
    return carOf(p);
}

bool IsCarInRadius(const UqX_CarState* car, const bVector3* point, float r) {
    if (!car) return false;
    const bVector3 at = car->GetPosition();
    // The cheap box test comes first, but passing it is not enough. With r = 10, offsets of 8 and
    // 8 lie inside the box, yet 128 is not below 100, so the car is out. A distance of exactly r
    // is out too, and a negative r rejects every car.
    const float dx = at.x - point->x, dy = at.y - point->y;
    if (dx < -r || dx > r || dy < -r || dy > r) return false;
    return DistSqrdBetween(&at, point) < r * r;
}

NIS_RevManager& NIS_RevManager::Get() {
    static NIS_RevManager sManager;
    return sManager;
}

// The call counts are left out on purpose of the test: calling the open, start and close points
// does not make the storage touched.
bool NIS_RevManager::IsUntouched() const {
    for (const RevPoint& p : mRevPoints)
        if (p.mWords[0] != 0 || p.mWords[1] != 0) return false;
    return mRevData == nullptr && mSecondData == nullptr && mFlag == 0 && mValue == 0;
}

// ---- The cameras' notice and the menu sounds' hook -------------------------------------

// Views 1 and 2 are players 1 and 2: their camera's new action takes effect at the next update.
void SetNewSndCamAction(unsigned action, int view) {
    if (view == 1 || view == 2) SndCamera::m_NewCamAction[view - 1] = action;
}

// Answers the action last announced, which the update may not have classified yet; other views
// give 0.
unsigned GetSndCamAction(int view) { return view == 1 || view == 2 ? SndCamera::m_NewCamAction[view - 1] : 0u; }

namespace {
// The constant exists so that the lambda runs during static initialisation and fills the tables.
// The installed functions look at g_pUqXSound when called, so they may be installed before the
// audio system exists.
const bool sHooksInstalled = [] {
    Sim::gAudioCalls.mSetNewSndCamAction = [](u32 action, int view) { SetNewSndCamAction(action, view); };
    Sim::gAudioCalls.mSetAudioModeFromMemoryCard = [](int mode) {
        // With no audio system the requested mode is handed straight back.
        return g_pUqXSound ? int(g_pUqXSound->SetAudioModeFromMemoryCard(eSndAudioMode(mode))) : mode;
    };
    Sim::gPresentationCalls.mFESoundControl = [](bool on, const char* package) { FESoundControl(on, package); };
    Sim::gPresentationCalls.mPlayUISound = [](int sound) {
        if (g_pUqXSound) g_pUqXSound->PlayUISoundFX(sound);
    };
    return true;
}();
} // namespace

// ---- Menu one-shot players ---------------------------------------------------------------

int UqXOneShotPlayer::Play(int trigger) {
    // Counted before the checks, so plays and last trigger include refused calls, while
    // GetInstancesMade counts only those that got as far as the binding.
    ++mPlays;
    mLastTrigger = trigger;
    if (!IsSoundEnabled) return -1;
    if (mHUDObject == nullptr) return WithoutObject();
    // The volume is read before OnTrigger, so it is taken before a trigger can raise a mixer
    // input.
    const int volume = mHUDObject->GetDMixOutput(MixOutput(), SndBase::kDMixVolume);
    OnTrigger(trigger);
    if (g_pUqXSound) g_pUqXSound->SetCsisName(mHUDObject);
    // The trigger is the sample number, clamped by the binding.
    MakeInstance(trigger, volume, 4096, 0);
    return 0;
}

// Unlike the trigger form, this leaves the play count and last trigger alone and does not call
// OnTrigger, so it raises no pulse.
int UqXOneShotPlayer::Play(const void* request) {
    if (!IsSoundEnabled || mHUDObject == nullptr) return -1;
    // Tested before the request itself: an object without an input block answers 0 and plays
    // nothing, even for a null request.
    if (mHUDObject->GetDMixInputPtr() == nullptr) return 0;
    if (request == nullptr) return -1;
    Request r;
    // Copied bytewise, so the caller's block needs no particular type or alignment, but must hold
    // all five words. The instance word is not used.
    std::memcpy(&r, request, sizeof r);
    // The request's volume is scaled by the mix in 15-bit fixed point: 16384 with an output of
    // 20000 gives 10000. The 64-bit product keeps large request volumes from overflowing before
    // the shift.
    const int volume = int((s64(r.mVolume) * mHUDObject->GetDMixOutput(MixOutput(), SndBase::kDMixVolume)) >> 15);
    if (g_pUqXSound) g_pUqXSound->SetCsisName(mHUDObject);
    MakeInstance(r.mId, volume, r.mPitch, r.mAzimuth);
    return 0;
}

void UqXFrontEnd::MakeInstance(s32 id, s32 volume, s32 pitch, s32 azimuth) {
    Csis::PlayFrontEndSample b(id, volume, pitch, azimuth, 0);
    // The record is read while the binding is alive; it goes at the end of this scope. A positive
    // reference count is what marks the play as having made an instance.
    Record(b.GetRecord(), b.GetRefCount() > 0);
}

void UqXCommon::MakeInstance(s32 id, s32 volume, s32 pitch, s32 azimuth) {
    Csis::PlayCommonSample b(id, volume, pitch, azimuth, 0);
    Record(b.GetRecord(), b.GetRefCount() > 0);
}

void UqXCommon::OnTrigger(int trigger) {
    if (trigger != kPulseTrigger) return;
    // The input stays raised until the next Update lowers it.
    if (Velmoro::DMixIO* io = GetHUDObject()->GetDMixIOPtr(); io && io->GetInputBlock()) io->SetDMixInput(kPulseInput, 32767);
}

void UqXCommon::Update(void* p) {
    UqXOneShotPlayer::Update(p);
    if (SndBase* o = GetHUDObject())
        if (Velmoro::DMixIO* io = o->GetDMixIOPtr()) io->SetDMixInput(kPulseInput, 0);
}
