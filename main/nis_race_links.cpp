// The scripts' cinematic calls wired to animation: whether a cinematic runs,
// its release, the chooser's kinds, scenes and winner; and what the race
// cinematic event asks of the layers above the core: the moment options, the
// racers, the cinematic activity, markers, the first view's camera and the
// crash place; the camera events' camera track, director, scene and fade; and
// the gameplay jobs' car loader, selection sets and track reload.
#include "anim/anim_chooser.h"
#include "anim/anim_scene.h"
#include "anim/nis_listener.h"
#include "anim/nis_activity.h"
#include "audio/game_audio.h"
#include "camera/director/camera_director.h"
#include "camera/ice/ice_camera_mover.h"
#include "camera/ice/ice_manager.h"
#include "cars/loading/car_loader.h"
#include "cars/data/car_slots.h"
#include "cars/rendering/car_render_conn.h"
#include "data/dal_event.h"
#include "data/dal_manager.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_status.h"
#include "main/flow/game_flow.h"
#include "main/nis_race_links.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "physics/chassis/chassis_spline.h"
#include "platform/os_report.h"
#include "render/effects/emitter_system.h"
#include "render/effects/zorb_effect.h"
#include "render/nis_look.h"
#include "render/engine/view.h"
#include "sim/events/sequencer_events.h"
#include "sim/iface/camera.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/view_id.h"
#include "sim/sim/activity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDalJumpCamera = 5063;
constexpr int kFEGameModeNoMoments = 9;

// An option counts as on only when the data manager finds a value and that value is not zero, so a
// failed lookup reads the same as off.
bool DalInt(int id) {
    int value = 0;
    return gTheDALManager.GetInt(id, value) && value != 0;
}

// Both calls go through the one pointer, so this relies on Release leaving the object alive for
// Unload. The result is false when no cinematic exists; the script call that wraps this function
// drops it.
bool ReleaseAndUnload() {
    INIS* nis = UTL::Singleton<INIS>::Get();
    if (!nis) return false;
    nis->Release();
    nis->Unload();
    return true;
}

// The scene argument is both input and output. The chooser works on a local buffer of its own name
// size, and whatever it leaves there is copied back, cut to the caller's size: with a size of 8,
// at most 7 characters and the terminator return. A null scene or variant, or a size below 1,
// leaves everything as it was.
void ChooseAnim(const char* type, char* scene, int size, int* variant) {
    if (!scene || size <= 0 || !variant) return;
    char name[CAnimChooser::kNameSize];
    std::snprintf(name, sizeof name, "%s", scene);
    TheAnimChooser.ChooseAnim(type, name, *variant);
    std::snprintf(scene, size_t(size), "%s", name);
}

// The states the running cinematic went through, as the frames saw them.
struct Watch {
    char mScene[NISActivity::kNameSize] = {};
    // Consecutive different states in the order seen; Note drops repeats and whatever comes after
    // the sixteenth entry.
    int mStates[16] = {};
    int mCount = 0;
    bool mActive = false;
    // The cars in the simulation when the race cinematic began.
    static constexpr int kMaxCars = 12;
    // The three arrays share one index, and only the first mCarCount entries belong to the latest
    // cinematic made through CreateNISActivity.
    const IVehicle* mCars[kMaxCars] = {}; // compared with the live list only, never followed
    UMath::Vector3 mCarsBefore[kMaxCars] = {};
    UMath::Vector3 mFacingBefore[kMaxCars] = {}; // the car's z axis, its nose
    int mCarCount = 0;
};
Watch sWatch;

// What the scene's events did to its first car and the look, as the frames saw it (scene seconds; -1: never).
struct EventWatch {
    // Each from/to pair holds the first and last frame in which the condition was seen. A gap in
    // between is not recorded.
    float mHeldFrom = -1.0f, mHeldTo = -1.0f; // burnout on locked front brakes on the car's spline chassis
    float mBurnout = 0.0f;
    float mRearSlip = 1e9f, mFrontSpin = 0.0f; // while held: the least rear slip (m/s), the most front turning (rad/s)
    bool mFollowed = false; // the car's first and last place while the scene played
    UMath::Vector3 mFirst{0.0f, 0.0f, 0.0f}, mLast{0.0f, 0.0f, 0.0f};
    float mHiddenFrom = -1.0f, mHiddenTo = -1.0f; // the hidden slot, in the car's render state
    float mLength = 0.0f;
    int mDetail = -1; // the last forced scenery detail seen while it played
    bool mEffectSeen = false;
    bVector3 mEffect{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mStart{0.0f, 0.0f, 0.0f};
};
EventWatch sEvents;
constexpr const char* kWatchedSlot = "SPOILER";
constexpr u32 kOneShotEffect = 0x00400000u; // WorldEffectConn's flag of effects fired once

// Samples are taken only in the playing state, so the length, the detail and the car's last place
// keep the values of the last playing frame and are still there for ReportEvents once the
// cinematic has gone.
void WatchEvents(const NISActivity& a) {
    if (a.GetState() != NISActivity::kStatePlaying) return;
    const float t = a.GetElapsedTime();
    sEvents.mLength = t;
    sEvents.mStart = a.GetStartLocation();
    sEvents.mDetail = ForceAllSceneryDetailLevels;
    IVehicle* v = a.GetCar(stringhash32("car1"));
    ISimable* car = v ? v->GetSimable() : nullptr;
    if (!car) return;
    // A car without the cinematic control interface, or on another chassis, gives null here. The
    // placement and burnout checks are then skipped, but the hidden part and the effect are still
    // watched.
    const auto* spline = dynamic_cast<const ChassisSpline*>(UCOM::QueryInterface<INISCarControl>(car));
    if (IRigidBody* body = spline ? car->GetRigidBody() : nullptr) {
        // The first place has to be stored before mFollowed is set, since that flag is what keeps
        // later frames from overwriting it.
        if (!sEvents.mFollowed) sEvents.mFirst = body->GetPosition();
        sEvents.mFollowed = true;
        sEvents.mLast = body->GetPosition();
    }
    // All three conditions must hold in the same frame: some burnout, the front wheels locked and
    // the rear wheels free to spin.
    if (spline && spline->GetBurnout() > 0.0f && spline->IsFrontLocked() && !spline->IsRearLocked()) {
        if (sEvents.mHeldFrom < 0.0f) sEvents.mHeldFrom = t;
        sEvents.mHeldTo = t;
        sEvents.mBurnout = spline->GetBurnout();
        // The tyres answer the tick after the events: the first held frame is left out.
        if (t > sEvents.mHeldFrom)
            for (unsigned w = 0; w < 4; ++w) {
                // Wheels 0 and 1 are the front pair, 2 and 3 the rear. The front keeps the largest
                // turning speed in either direction, the rear the smallest slip, so a single bad
                // frame shows up in the report.
                if (w < 2) sEvents.mFrontSpin = std::max(sEvents.mFrontSpin, std::fabs(spline->GetWheelAngularVelocity(w)));
                else sEvents.mRearSlip = std::min(sEvents.mRearSlip, spline->GetWheelSlip(w));
            }
    }
    const auto* conn = dynamic_cast<const CarRenderConn*>(VehicleRenderConn::Find(car->GetWorldID()));
    if (conn && conn->IsPartHidden(GetCarSlotIDFromName(kWatchedSlot))) {
        if (sEvents.mHiddenFrom < 0.0f) sEvents.mHiddenFrom = t;
        sEvents.mHiddenTo = t;
    }
    // The search ends for good at the first effect carrying the flag, so the reported place is
    // where that effect stood when it was first seen, even if it moves or others follow.
    if (!sEvents.mEffectSeen)
        for (ZorbEffect* e = static_cast<ZorbEffect*>(gEmitterSystem.Effects().GetHead());
             e != static_cast<ZorbEffect*>(gEmitterSystem.Effects().EndOfList()); e = static_cast<ZorbEffect*>(e->GetNext()))
            if (e->mFlags & kOneShotEffect) {
                sEvents.mEffectSeen = true;
                sEvents.mEffect = e->GetPosition();
                break;
            }
}

void ReportEvents() {
    // This is the straight ground distance between the first and last place, without height: from
    // (0, 0, 0) to (3, 5, 4) it reports 5.00 m. A car that returns to its start reads 0.
    const float dx = sEvents.mLast.x - sEvents.mFirst.x, dz = sEvents.mLast.z - sEvents.mFirst.z;
    OSReport("cinematic: car 1 on its spline chassis %s, %.2f m along the scene's path\n",
             sEvents.mFollowed ? "followed the scene" : "was never placed", std::sqrt(dx * dx + dz * dz));
    // The rear slip starts at 1e9 and stays there when the burnout was never held, or was held for
    // one frame only. Anything above 1e8 is therefore printed as 0.0.
    OSReport("cinematic: car 1 burnout %.1f on locked front brakes from %.2f s to %.2f s: rear wheels slipping at least "
             "%.1f m/s, front wheels turning at most %.2f rad/s\n",
             sEvents.mBurnout, sEvents.mHeldFrom, sEvents.mHeldTo, sEvents.mRearSlip > 1e8f ? 0.0f : sEvents.mRearSlip,
             sEvents.mFrontSpin);
    OSReport("cinematic: car 1 %s hidden from %.2f s to %.2f s of %.2f s\n", kWatchedSlot, sEvents.mHiddenFrom,
             sEvents.mHiddenTo, sEvents.mLength);
    // The start in render axes (x forward, y left, z up), against the effect's place.
    const UMath::Vector3& s = sEvents.mStart;
    // Example: a start of (5, 1, 7) in simulation axes becomes (7, -5, 1) in render axes, which is
    // the space the effect's position is in.
    const float rx = s.z, ry = -s.x, rz = s.y;
    if (sEvents.mEffectSeen) {
        const float dx = sEvents.mEffect.x - rx, dy = sEvents.mEffect.y - ry;
        OSReport("cinematic: one-shot effect at (%.2f, %.2f, %.2f), %.2f m across and %.2f m above the scene's start\n",
                 sEvents.mEffect.x, sEvents.mEffect.y, sEvents.mEffect.z, std::sqrt(dx * dx + dy * dy), sEvents.mEffect.z - rz);
    }
    // The second number is read now, after the cinematic has gone, so the line shows whether the
    // forced detail was put back.
    OSReport("cinematic: scenery detail %d while it played, %d after\n", sEvents.mDetail, ForceAllSceneryDetailLevels);
    // Clearing the record brings back the -1 and 1e9 markers; without it the next cinematic would
    // inherit this one's times and extremes.
    sEvents = EventWatch{};
}

// Called every frame, so only a change from the last entry is stored: 1, 1, 2, 2, 1 becomes 1, 2,
// 1.
void Note(int state) {
    if (sWatch.mCount > 0 && sWatch.mStates[sWatch.mCount - 1] == state) return;
    if (sWatch.mCount < int(std::size(sWatch.mStates))) sWatch.mStates[sWatch.mCount++] = state;
}

// The cars in the simulation as the race cinematic is made, to tell later
// where the scene handed them back.
INIS* CreateNISActivity() {
    Sim::IActivity* activity = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    INIS* nis = activity ? UCOM::QueryInterface<INIS>(activity) : nullptr;
    if (!nis) return nullptr;
    // The list is restarted only once the activity exists, so a failed creation leaves the earlier
    // cinematic's cars in place.
    sWatch.mCarCount = 0;
    for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
        ISimable* car = v->GetSimable();
        // Cars without a simable, and those beyond the twelfth, are left out of the report; the
        // scene itself is not affected.
        if (!car || sWatch.mCarCount == Watch::kMaxCars) continue;
        UMath::Matrix4 m;
        car->GetTransform(m);
        sWatch.mCars[sWatch.mCarCount] = v;
        sWatch.mFacingBefore[sWatch.mCarCount] = {m.v2.x, m.v2.y, m.v2.z};
        // The index moves on with this last store, after the pointer and the facing have been
        // written to the same slot. Row 3 of the transform is the position, row 2 the facing.
        sWatch.mCarsBefore[sWatch.mCarCount++] = {m.v3.x, m.v3.y, m.v3.z};
    }
    return nis;
}

void RaceNISLoading(INIS* nis, int type, const char* scene, int loadArgument, const UMath::Vector3& position,
                    float heading) {
    OSReport("cinematic: %s (kind %d, track %d) at (%.2f, %.2f, %.2f), heading %.3f, %d car(s)\n", scene, type,
             loadArgument, position.x, position.y, position.z, heading, nis->GetGameCarCount());
}

// On false the two outputs are untouched, so a caller can fill in a fallback first, such as the
// player's car, and keep it when the key names no marker.
bool FindMarker(u32 key, UMath::Vector3& position, UMath::Vector3& direction) {
    const GMarker* marker = GRuntimeInstance::FindObject<GMarker>(key);
    if (!marker) return false;
    position = marker->GetPosition();
    direction = marker->GetDirection();
    return true;
}

// The components are copied as they are, with no change of axes, so the results stay in the
// camera's own space.
bool PlayerViewCamera(UMath::Vector3& position, UMath::Vector3& direction) {
    const Camera* camera = View::sViews[EVIEW_PLAYER1].GetCamera();
    if (!camera) return false;
    const bVector3& p = camera->GetPosition();
    const bVector3& d = camera->GetDirection();
    position = {p.x, p.y, p.z};
    direction = {d.x, d.y, d.z};
    return true;
}

// The place and direction come from the racer's saved crash record, not from the car's present
// transform. Without a race status or a record for this car the outputs stay untouched.
bool CrashPlace(HSIMABLE car, UMath::Vector3& position, UMath::Vector3& direction) {
    GRaceStatus* status = GRaceStatus::fObj;
    const GRacerInfo* r = status ? status->GetRacerInfo(ISimable::FindInstance(car)) : nullptr;
    if (!r) return false;
    position = r->GetCrashPosition();
    direction = r->GetCrashDirection();
    return true;
}

// This runs during static initialisation, when objects of other source files may not be
// constructed yet. It should therefore only store functions; the managers are first touched when a
// hook is called.
const bool sNisRaceLinksInstalled = [] {
    Sim::PresentationCalls& c = Sim::gPresentationCalls;
    c.mNISExists = [] { return UTL::Singleton<INIS>::Get() != nullptr; };
    c.mNISReleaseAndUnload = [] { ReleaseAndUnload(); };
    c.mNISTypeFromString = &CAnimChooser::eTypeStringToEnum;
    c.mChooseAnim = &ChooseAnim;
    c.mAnimPlayerWon = &CAnimChooser::PlayerWon;
    Sim::MomentEventCalls& m = Sim::gMomentEventCalls;
    m.mJumpCameraOn = [] { return DalInt(kDalJumpCamera); };
    m.mSplitScreen = [] { return DalInt(DALEvent::kSplitScreen); };
    m.mFEGameMode9 = [] { return FEManager::mInstance && FEManager::mInstance->IsGameMode(kFEGameModeNoMoments); };
    m.mGameBreakerCameraActive = [] { return CameraAI::gGameBreakerCamera; };
    m.mRacerCount = [] { return GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerCount() : 0; };
    // The flag bits are added to those the racer already has. With no race, or no record for that
    // racer, the call does nothing.
    m.mSetRacerFlags = [](int racer, u32 bits) {
        if (GRacerInfo* r = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(racer) : nullptr) r->AddFlags(bits);
    };
    m.mPlayerOverCliff = [] {
        if (g_pUqXSound) g_pUqXSound->PlayerOverCliff();
    };
    m.mSetGenericCameraToPlay = [](const char* name, int first, int second) {
        TheICEManager.SetGenericCameraToPlay(name, first, second);
    };
    m.mCreateNISActivity = &CreateNISActivity;
    m.mRaceNISLoading = &RaceNISLoading;
    m.mFindMarker = &FindMarker;
    m.mPlayerViewCamera = &PlayerViewCamera;
    m.mCrashPlace = &CrashPlace;

    // The camera events.
    m.mSetCameraAction = [](int, const char* action) { CameraAI::SetAction(EVIEW_PLAYER1, action); };
    // False tells the caller that there was no camera track to pause or resume.
    m.mSetCameraTrackPaused = [](bool paused) {
        ICECameraMover* mover = TheICEManager.GetCameraMover();
        if (!mover) return false;
        mover->SetPaused(paused);
        return true;
    };
    m.mICECarAttach = [](HSIMABLE car) { MICECarAttach(car).Send(Verude::kPortCameraMessagePort); };
    m.mStopSceneCameraControl = [](CAnimScene* scene) { scene->StopControllingCamera(); };
    // Both the view's mover and its camera can be absent; false then reports that no fade was set.
    m.mSetPlayerViewFade = [](float r, float g, float b, float a) {
        ICameraMover* mover = View::sViews[EVIEW_PLAYER1].GetGameCameraMover();
        Camera* camera = mover ? mover->GetCamera() : nullptr;
        if (!camera) return false;
        camera->SetFadeColor(r, g, b, a);
        return true;
    };
    // The gameplay jobs.
    m.mBeginCarLoading = [] { TheCarLoader.BeginLoading(nullptr, nullptr); };
    m.mUpdateSelectionSets = [](bool apply) {
        if (GPresentationController::mObj) GPresentationController::mObj->UpdateSelectionSets(apply);
    };
    m.mReloadTrack = [] { TheGameFlowManager.ReloadTrack(); };
    // Moments.
    m.mSendGamePlayMoment = [](const UMath::Vector4& position, const UMath::Vector4& forward,
                               const UMath::Vector4& velocity, u32 world, u32 key) {
        MGamePlayMoment(position, forward, velocity, world, key).Send(Verude::kPortMomentStrm);
    };
    // The start lights reach every start-light sequence through the area stimulus.
    gProcessAreaStimulus = [](u32 system, u32 stimulus, u32 mode, float radius, const UMath::Vector3& centre) {
        SequencerEvents::FireAreaStimulus(system, stimulus, mode, radius, centre);
    };
    return true;
}();

} // namespace

// The cinematic's start and end are found by comparing the singleton with mActive, so this must
// run every frame: a state that comes and goes between two calls is not noted.
void WatchCinematic() {
    INIS* nis = UTL::Singleton<INIS>::Get();
    if (nis) {
        // The unchecked cast holds only as long as every INIS singleton is a NISActivity, the kind
        // CreateNISActivity asks the factory for.
        const NISActivity* a = static_cast<const NISActivity*>(nis);
        if (!sWatch.mActive) {
            sWatch.mCount = 0;
            sWatch.mActive = true;
            // The name is copied because the activity no longer exists when the report is printed.
            std::snprintf(sWatch.mScene, sizeof sWatch.mScene, "%s", a->GetName());
        }
        Note(a->GetState());
        WatchEvents(*a);
        return;
    }
    if (!sWatch.mActive) return;
    // Clearing the flag makes the report appear once for each cinematic, not on every idle frame
    // after it.
    sWatch.mActive = false;
    char text[80];
    int at = 0;
    // Stopping at 76 leaves at least 5 bytes for each entry: a space, up to three digits and the
    // terminator.
    for (int i = 0; i < sWatch.mCount && at < int(sizeof text) - 4; ++i)
        at += std::snprintf(text + at, sizeof text - size_t(at), "%s%d", i ? " " : "", sWatch.mStates[i]);
    text[at] = '\0';
    OSReport("cinematic: %s went through states %s\n", sWatch.mScene, text);
    ReportEvents();
    // Where the cars were handed back, against where they stood when it began.
    for (int i = 0; i < sWatch.mCarCount; ++i) {
        const UMath::Vector3& before = sWatch.mCarsBefore[i];
        bool found = false;
        for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
            ISimable* car = v->GetSimable();
            // A car may have been destroyed during the scene, so its saved address is only matched
            // against the live list, and the transform is read through the live pointer.
            if (!car || v != sWatch.mCars[i]) continue;
            UMath::Matrix4 m;
            car->GetTransform(m);
            const float dx = m.v3.x - before.x, dz = m.v3.z - before.z;
            const UMath::Vector3& f = sWatch.mFacingBefore[i];
            // The signed angle between the old and new facing on the ground plane, from their
            // cross and dot products, in degrees. Turning from (0, 0, 1) to (1, 0, 0) gives
            // atan2(-1, 0), or -90, which is printed as 90.0.
            const float turn = std::atan2(f.x * m.v2.z - f.z * m.v2.x, f.x * m.v2.x + f.z * m.v2.z) * 57.29578f;
            OSReport("cinematic: car %d handed back at (%.2f, %.2f, %.2f), %.2f m and %.1f degrees from where it stood\n",
                     i + 1, m.v3.x, m.v3.y, m.v3.z, std::sqrt(dx * dx + dz * dz), std::fabs(turn));
            found = true;
        }
        if (!found) OSReport("cinematic: car %d is gone\n", i + 1);
    }
}
