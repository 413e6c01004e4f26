// A cinematic for tests: the one INIS while it lives, loaded, playing or not
// as the test sets it, of the type it is given (an intro unless told);
// every other operation does nothing and answers as a cinematic without a
// scene, cars or movie would; tests override what they watch.
#pragma once
#include "sim/iface/nis.h"

namespace NISTest {

class Cinematic : public UCOM::Object, public INIS {
public:
    explicit Cinematic(bool playing = true, int type = NIS::kIntro)
        : UCOM::Object(1), INIS(this), mPlaying(playing), mType(type) {}
    bool IsUnplugMessageAllowed() override { return true; }
    void AddRaceCars(int, const char*) override {}
    IVehicle* GetCar(u32) const override { return nullptr; }
    void StartLocation(const UMath::Vector3&, float) override {}
    void StartLocationInRenderCoords(const bVector3&, u16) override {}
    const UMath::Vector3& GetStartLocation() const override { return mAt; }
    const UMath::Vector3& GetStartCameraLocation() override { return mAt; }
    void SetPreMovie(const char*) override {}
    void SetPostMovie(const char*) override {}
    int GetType() const override { return mType; }
    void Load(int, const char*, int, bool) override {}
    void SkipOverNIS() override {}
    bool HasSkipped() const override { return false; }
    void Pause() override {}
    void UnPause() override {}
    bool IsLoaded() const override { return true; }
    bool IsPlaying() const override { return mPlaying; }
    bool GetDrawHud() const override { return false; }
    void SetDrawHud(bool) override {}
    bool InMovie() const override { return false; }
    bool InPreRaceMatchUp() const override { return false; }
    void ServiceLoads() override {}
    ICEScene* GetScene() const override { return nullptr; }
    CAnimScene* GetAnimScene() const override { return nullptr; }
    u32 GetSceneKey() const override { return 0; }
    void Release() override {}
    void UpdateCarList(const HSIMABLE*, int) override {}
    void StartEvents() override {}
    void FireEventTag(const char*) override {}
    void ResetEvents() override {}
    void StartPlayingNow() override {}
    bool IsWorldMomement() const override { return false; }
    void StartRaceCountdown(bool) override {}
    bool UseNISAudio() const override { return false; }
    int GetGameCarCount() const override { return 0; }
    void Unload() override {}

    bool mPlaying;
    int mType;
    UMath::Vector3 mAt{};
};

} // namespace NISTest
