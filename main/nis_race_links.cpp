// The scripts' cinematic calls wired to animation: whether a cinematic runs,
// its release, the chooser's kinds, scenes and winner, and the race
// cinematic's start (the receiver of EPlayRaceNIS), which makes the cinematic
// activity, hands it the race's cars and places it at the players' car.
#include "anim/anim_chooser.h"
#include "anim/nis_activity.h"
#include "audio/game_audio.h"
#include "camera/director/camera_director.h"
#include "camera/ice/ice_manager.h"
#include "data/dal_manager.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_status.h"
#include "main/nis_race_links.h"
#include "platform/os_report.h"
#include "render/engine/view.h"
#include "sim/iface/camera.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/view_id.h"
#include "sim/sim/activity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDalJumpCamera = 5063;
constexpr int kDalSplitScreen = 3035;
constexpr int kFEGameModeNoMoments = 9;
constexpr unsigned kRacerOverCliff = 0x100;
constexpr float kTurnsPerRadian = 0.15915494f;

ISimable* FirstPlayerCar() {
    IVehicle* v = IVehicle::First(VEHICLE_PLAYERS);
    return v ? v->GetSimable() : nullptr;
}

// The first players' car: its row 3 and row 0; else the origin facing +z.
void VehicleStartPlace(UMath::Vector3& position, UMath::Vector3& direction) {
    position = {0.0f, 0.0f, 0.0f};
    direction = {0.0f, 0.0f, 1.0f};
    if (ISimable* car = FirstPlayerCar()) {
        UMath::Matrix4 m;
        car->GetTransform(m);
        position = {m.v3.x, m.v3.y, m.v3.z};
        direction = {m.v0.x, m.v0.y, m.v0.z};
    }
}

bool DalInt(int id) {
    int value = 0;
    return gTheDALManager.GetInt(id, value) && value != 0;
}

bool MomentAllowed() {
    if (!DalInt(kDalJumpCamera) || DalInt(kDalSplitScreen)) return false;
    if (FEManager::mInstance && FEManager::mInstance->IsGameMode(kFEGameModeNoMoments)) return false;
    return !CameraAI::gGameBreakerCamera;
}

bool ReleaseAndUnload() {
    INIS* nis = UTL::Singleton<INIS>::Get();
    if (!nis) return false;
    nis->Release();
    nis->Unload();
    return true;
}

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
    int mStates[16] = {};
    int mCount = 0;
    bool mActive = false;
    // The cars in the simulation when the race cinematic began.
    static constexpr int kMaxCars = 12;
    const IVehicle* mCars[kMaxCars] = {}; // compared with the live list only, never followed
    UMath::Vector3 mCarsBefore[kMaxCars] = {};
    UMath::Vector3 mFacingBefore[kMaxCars] = {}; // the car's z axis, its nose
    int mCarCount = 0;
};
Watch sWatch;

void Note(int state) {
    if (sWatch.mCount > 0 && sWatch.mStates[sWatch.mCount - 1] == state) return;
    if (sWatch.mCount < int(std::size(sWatch.mStates))) sWatch.mStates[sWatch.mCount++] = state;
}

const bool sInstalled = [] {
    Sim::PresentationCalls& c = Sim::gPresentationCalls;
    c.mNISExists = [] { return UTL::Singleton<INIS>::Get() != nullptr; };
    c.mNISReleaseAndUnload = [] { ReleaseAndUnload(); };
    c.mNISTypeFromString = &CAnimChooser::eTypeStringToEnum;
    c.mChooseAnim = &ChooseAnim;
    c.mAnimPlayerWon = &CAnimChooser::PlayerWon;
    c.mPlayRaceNIS = &PlayRaceNIS;
    return true;
}();

} // namespace

float NISHeadingOf(const UMath::Vector3& direction) {
    return 1.0f - std::atan2(direction.x, direction.z) * kTurnsPerRadian;
}

void PlayRaceNIS(unsigned markerKey, const char* scene, const char* typeName, int variant, const char* preMovie,
                 const char* postMovie) {
    const int type = CAnimChooser::eTypeStringToEnum(typeName);
    if (!scene || !*scene || UTL::Singleton<INIS>::mInstance != nullptr) return;
    if (type == NIS::kMoment && !MomentAllowed()) return;
    if (type == NIS::kFinishCam) {
        GRaceStatus* status = GRaceStatus::fObj;
        if (std::strcmp(scene, "FINISHCAMCLIFF") == 0 && FirstPlayerCar() && status && status->GetRacerCount() > 0) {
            // The cliff finish is told by the racer's flag: no cinematic plays.
            if (GRacerInfo* r = status->GetRacerInfo(0)) r->AddFlags(kRacerOverCliff);
            if (g_pUqXSound) g_pUqXSound->PlayerOverCliff();
            return;
        }
        markerKey = 0;
    }
    if (type == 0) return;
    TheICEManager.SetGenericCameraToPlay("", -1, 0);

    Sim::IActivity* activity = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    INIS* nis = activity ? UCOM::QueryInterface<INIS>(activity) : nullptr;
    if (!nis) return;
    if (type != NIS::kMoment && type != NIS::kMomentDynamic && type != NIS::kFinishCam && type != NIS::kReplay)
        nis->AddRaceCars(type, scene);

    UMath::Vector3 position, direction;
    VehicleStartPlace(position, direction);
    if (markerKey != 0) {
        if (const GMarker* marker = GRuntimeInstance::FindObject<GMarker>(markerKey)) {
            position = marker->GetPosition();
            direction = marker->GetDirection();
        }
    } else if (type == NIS::kFinishCam) {
        if (const Camera* camera = View::sViews[EVIEW_PLAYER1].GetCamera()) {
            const bVector3& p = camera->GetPosition();
            const bVector3& d = camera->GetDirection();
            position = {-p.y, p.z, p.x};
            direction = {-d.y, d.z, d.x};
        }
    }
    if (type == NIS::kReplay)
        if (IPlayer* player = IPlayer::First(PLAYER_LOCAL))
            if (GRaceStatus* status = GRaceStatus::fObj)
                if (const GRacerInfo* r = status->GetRacerInfo(player->GetSimable())) {
                    position = r->GetCrashPosition();
                    direction = r->GetCrashDirection();
                }

    sWatch.mCarCount = 0;
    for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
        ISimable* car = v->GetSimable();
        if (!car || sWatch.mCarCount == Watch::kMaxCars) continue;
        UMath::Matrix4 m;
        car->GetTransform(m);
        sWatch.mCars[sWatch.mCarCount] = v;
        sWatch.mFacingBefore[sWatch.mCarCount] = {m.v2.x, m.v2.y, m.v2.z};
        sWatch.mCarsBefore[sWatch.mCarCount++] = {m.v3.x, m.v3.y, m.v3.z};
    }
    nis->SetPreMovie(preMovie);
    nis->SetPostMovie(postMovie);
    nis->StartLocation(position, NISHeadingOf(direction));
    nis->Load(type, scene, variant, true);
    OSReport("cinematic: %s (kind %d, track %d) at (%.2f, %.2f, %.2f), heading %.3f, %d car(s)\n", scene, type,
             variant, position.x, position.y, position.z, NISHeadingOf(direction), nis->GetGameCarCount());
    if (IPlayer* player = IPlayer::First(PLAYER_LOCAL))
        if (player->InGameBreaker()) player->ToggleGameBreaker();
}

void WatchCinematic() {
    INIS* nis = UTL::Singleton<INIS>::Get();
    if (nis) {
        const NISActivity* a = static_cast<const NISActivity*>(nis);
        if (!sWatch.mActive) {
            sWatch.mCount = 0;
            sWatch.mActive = true;
            std::snprintf(sWatch.mScene, sizeof sWatch.mScene, "%s", a->GetName());
        }
        Note(a->GetState());
        return;
    }
    if (!sWatch.mActive) return;
    sWatch.mActive = false;
    char text[80];
    int at = 0;
    for (int i = 0; i < sWatch.mCount && at < int(sizeof text) - 4; ++i)
        at += std::snprintf(text + at, sizeof text - size_t(at), "%s%d", i ? " " : "", sWatch.mStates[i]);
    text[at] = '\0';
    OSReport("cinematic: %s went through states %s\n", sWatch.mScene, text);
    // Where the cars were handed back, against where they stood when it began.
    for (int i = 0; i < sWatch.mCarCount; ++i) {
        const UMath::Vector3& before = sWatch.mCarsBefore[i];
        bool found = false;
        for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
            ISimable* car = v->GetSimable();
            if (!car || v != sWatch.mCars[i]) continue;
            UMath::Matrix4 m;
            car->GetTransform(m);
            const float dx = m.v3.x - before.x, dz = m.v3.z - before.z;
            const UMath::Vector3& f = sWatch.mFacingBefore[i];
            const float turn = std::atan2(f.x * m.v2.z - f.z * m.v2.x, f.x * m.v2.x + f.z * m.v2.z) * 57.29578f;
            OSReport("cinematic: car %d handed back at (%.2f, %.2f, %.2f), %.2f m and %.1f degrees from where it stood\n",
                     i + 1, m.v3.x, m.v3.y, m.v3.z, std::sqrt(dx * dx + dz * dz), std::fabs(turn));
            found = true;
        }
        if (!found) OSReport("cinematic: car %d is gone\n", i + 1);
    }
}
