// The car sound objects' test fixture: the audio system started (so module
// bindings are made), a player-car and an AI-car manager, one car audio
// state, and each object's link into the mix with its own input and output
// blocks, so a test sets the mix's outputs and reads the object's inputs.
#pragma once
#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/audio_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kltest {

struct CarSfxManager : CSTATEMGR_Base {
    const char* GetName() const override { return "test"; }
};

// One object's link into the mix.
struct CarSfxLink {
    explicit CarSfxLink(SndBase* o) : mIO(o->GetRuntimeID()) {
        mIO.SetDMixInputPtr(mIn);
        mIO.SetDMixOutputPtr(mOut);
        o->SetDMixIOPtr(&mIO);
    }
    // The 16-bit output slot `slot`.
    void Output(int slot, int value) {
        u32& w = mOut[slot / 2];
        w = (slot & 1) ? (w & 0xFFFFu) | u32(value) << 16 : (w & 0xFFFF0000u) | (u32(value) & 0xFFFFu);
    }
    int mIn[Velmoro::DMixIO::kInputs] = {};
    u32 mOut[Velmoro::DMixIO::kOutputWords] = {};
    Velmoro::DMixIO mIO;
};

class CarSfxFixture : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        mPlayers.Initialize(2);
        mAI.Initialize(3);
        mCar.mContext = 0;
        mCar.mServiced = true;
        mCar.mMaxRPM = 7000.0f;
        mCar.mDriveline.mGear = 2;
        mCar.mDriveline.mClutchPosition = 1.0f;
    }
    void TearDown() override {
        mPlayers.ExitWorld();
        mAI.ExitWorld();
        mLinks.clear();
        AudioSystemFixture::TearDown();
    }
    // A state of manager m holding the objects of the mask, attached to the car.
    UqXCar* State(CSTATEMGR_Base& m, int objects) {
        CSTATE_Base* s = m.CreateState(0);
        if (!s) return nullptr;
        s->Setup(objects);
        s->Attach(&mCar);
        return static_cast<UqXCar*>(s);
    }
    template <class T>
    static T* Object(UqXCar* s, int index) {
        SFX_Base* o = s ? s->GetSFXObject(index) : nullptr;
        return o && o->GetTypeInfo() == &T::s_TypeInfo ? static_cast<T*>(o) : nullptr;
    }
    template <class T>
    static T* Ctl(UqXCar* s, int index) {
        SFXCTL* c = s ? s->GetSFXCTLObject(index) : nullptr;
        return c && c->GetTypeInfo() == &T::s_TypeInfo ? static_cast<T*>(c) : nullptr;
    }
    CarSfxLink& LinkTo(SndBase* o) { return *mLinks.emplace_back(std::make_unique<CarSfxLink>(o)); }

    UqX_CarState mCar;
    CarSfxManager mPlayers, mAI;
    std::vector<std::unique_ptr<CarSfxLink>> mLinks;
};

} // namespace kltest
