// INIS: the running in-game cinematic, the one UTL::Singleton<INIS> (null
// while none exists). Most subsystems only ask whether one is loaded,
// playing, in a movie or drawing the HUD; the cinematic activity implements it.
#pragma once
#include "foundation/math/bvector.h"
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/singleton.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
#include "sim/iface/unplug_error_allowable.h"

class IVehicle;
class ICEScene;
class CAnimScene;

namespace NIS {
// Cinematic types; the names are those the scene chooser maps to these numbers.
enum eNIS_TYPE : int {
    kIntro = 1,
    kArrest = 2,
    kOutro = 3,
    kMoment = 5,
    kPIP = 6,
    kUcapPIP = 7,
    kUcap = 8,
    kCountdown = 9,
    kCareer = 10,
    kMomentDynamic = 11,
    kFinishCam = 12,
    kHUB = 13,
    kReplay = 14,
    kHUBChallenge = 15,
    kHUBPinkslip = 16,
    kCrowd = 17,
};
} // namespace NIS

class INIS : public UCOM::IUnknown, public IUnplugErrorAllowable, public UTL::Singleton<INIS> {
public:
    static const char* _IIDName() { return "INIS"; }
    explicit INIS(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~INIS() override {}

    virtual void AddRaceCars(int type, const char* name) = 0;
    virtual IVehicle* GetCar(u32 key) const = 0; // null when no car has the key
    // Simulation coordinates; angle: a fraction of a full turn.
    virtual void StartLocation(const UMath::Vector3& position, float angle) = 0;
    // Render coordinates; angle: 65536 per turn.
    virtual void StartLocationInRenderCoords(const bVector3& origin, u16 angle) = 0;
    virtual const UMath::Vector3& GetStartLocation() const = 0;
    virtual const UMath::Vector3& GetStartCameraLocation() = 0;
    virtual void SetPreMovie(const char* name) = 0;
    virtual void SetPostMovie(const char* name) = 0;
    virtual int GetType() const = 0;
    virtual void Load(int type, const char* name, int cameraTrack, bool playWhenLoaded) = 0;
    virtual void SkipOverNIS() = 0;
    virtual bool HasSkipped() const = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool GetDrawHud() const = 0;
    virtual void SetDrawHud(bool draw) = 0;
    virtual bool InMovie() const = 0;
    virtual bool InPreRaceMatchUp() const = 0;
    virtual void ServiceLoads() = 0;
    virtual ICEScene* GetScene() const = 0;
    virtual CAnimScene* GetAnimScene() const = 0;
    virtual u32 GetSceneKey() const = 0;
    virtual void Release() = 0;
    virtual void UpdateCarList(const HSIMABLE* handles, int count) = 0;
    virtual void StartEvents() = 0;
    virtual void FireEventTag(const char* tag) = 0;
    virtual void ResetEvents() = 0;
    virtual void StartPlayingNow() = 0;
    virtual bool IsWorldMomement() const = 0;
    bool IsUnplugMessageAllowed() override = 0;
    virtual void StartRaceCountdown(bool unused) = 0;
    virtual bool UseNISAudio() const = 0;
    virtual int GetGameCarCount() const = 0;
    virtual void Unload() = 0;
    // The named placement slots of the scene.
    virtual int GetAvatarCount() const { return 0; }
    virtual const char* GetAvatarName(int) const { return nullptr; }
    virtual void GetAvatarMatrix(int, UMath::Matrix4& out, bool) const { out = UMath::Matrix4::kIdentity; }
};
