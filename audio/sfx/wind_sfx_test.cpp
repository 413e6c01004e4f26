// The weather wind's level by speed, the wind around the car in and out of
// a rival's draft (the buffet's fade after leaving it), the race leader's
// still air, the road speed the wind module is given, and a wind attached
// before its bank is in starting once it is; the garage wind
// tunnel's fan with its switch, its second-frame start and the car's figures.
#include "audio/sfx/wind_sfx.h"

#include "audio/sfx/car_sfx_test_support.h"
#include "audio/system/aems_manager.h"
#include "platform/os_thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWindNoiseObject = 1 << 9, kWindWeatherObject = 1 << 10;

WindDraftSituation sDraft;
unsigned sNow = 0;

class WindSound : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        CarSfxFixture::SetUp();
        mModules = std::make_unique<kltest::SampleModules>(3, "ENVIRO_AEMS.abk");
        sDraft = WindDraftSituation{};
        sNow = 40000;
        mSavedDraft = SFXOBJ_WindNoise::sDraftSituation;
        mSavedTimer = SFXOBJ_WindNoise::sWorldTimer;
        SFXOBJ_WindNoise::sDraftSituation = [](const SFXOBJ_WindNoise&) { return sDraft; };
        SFXOBJ_WindNoise::sWorldTimer = [](const SFXOBJ_WindNoise&) { return sNow; };
        mState = State(mPlayers, kWindNoiseObject | kWindWeatherObject);
        mNoise = Object<SFXOBJ_WindNoise>(mState, 9);
        mWeather = Object<SFXOBJ_WindWeather>(mState, 10);
        ASSERT_NE(mNoise, nullptr);
        ASSERT_NE(mWeather, nullptr);
        mNoiseLink = &LinkTo(mNoise);
        mWeatherLink = &LinkTo(mWeather);
        mNoise->InitSFX();
        mWeather->InitSFX();
    }
    void TearDown() override {
        mPlayers.ExitWorld();
        mModules.reset();
        SFXOBJ_WindNoise::sDraftSituation = mSavedDraft;
        SFXOBJ_WindNoise::sWorldTimer = mSavedTimer;
        CarSfxFixture::TearDown();
    }
    void Noise() {
        mNoise->UpdateParams(0.02f);
        mNoise->ProcessUpdate();
    }
    static WindDraftSituation Behind(bool inZone, float drafting, float alignment, float distance) {
        WindDraftSituation d;
        d.mRivalAhead = d.mDrafters = true;
        d.mInZone = inZone;
        d.mDrafting = drafting;
        d.mAlignment = alignment;
        d.mDistance = distance;
        return d;
    }

    std::unique_ptr<kltest::SampleModules> mModules;
    WindDraftSituation (*mSavedDraft)(const SFXOBJ_WindNoise&) = nullptr;
    unsigned (*mSavedTimer)(const SFXOBJ_WindNoise&) = nullptr;
    UqXCar* mState = nullptr;
    SFXOBJ_WindNoise* mNoise = nullptr;
    SFXOBJ_WindWeather* mWeather = nullptr;
    kltest::CarSfxLink* mNoiseLink = nullptr;
    kltest::CarSfxLink* mWeatherLink = nullptr;
};

TEST_F(WindSound, TheWeatherWindIsFullStandingStillAndFallsToAQuarterBy70Mph) {
    struct Case {
        float mMph;
        int mVolume;
    };
    const Case cases[] = {{0.0f, 32767}, {35.0f, 20479}, {70.0f, 8191}, {120.0f, 8191}};
    mWeatherLink->Output(0, 32767);
    for (const Case& c : cases) {
        mCar.mVelocity = bVector3(c.mMph / SFXOBJ_WindNoise::kMPH, 0.0f, 0.0f);
        mWeather->UpdateParams(0.02f);
        mWeather->ProcessUpdate();
        ASSERT_NE(mWeather->GetWind(), nullptr) << "made at the first update";
        EXPECT_NEAR(mWeather->GetWind()->Get(Csis::FX_WIND_Weather::Volume), c.mVolume, 1) << c.mMph;
        EXPECT_EQ(mWeather->GetWind()->Get(Csis::FX_WIND_Weather::Pitch_offset), 0);
    }
    EXPECT_FLOAT_EQ(SFXOBJ_WindWeather::WeatherWindVolSlope(35.0f), 0.625f);
}

TEST_F(WindSound, LeavingADraftKeepsTheBuffetThenFadesItForTwoSeconds) {
    ASSERT_TRUE(mNoise->IsStarted());
    sDraft = Behind(true, 0.6f, 0.8f, 12.5f);
    Noise();
    EXPECT_FLOAT_EQ(mNoise->GetBuffet(), 0.8f);
    EXPECT_FLOAT_EQ(mNoise->GetSlipstream(), 0.6f);
    EXPECT_EQ(mNoiseLink->mIn[7], 12500);
    EXPECT_EQ(mNoise->GetWind()->Get(Csis::FX_WIND::Draft_Buffet), int(32767.0f * 0.8f));

    sDraft = Behind(false, 0.3f, 0.0f, 20.0f);
    Noise();
    EXPECT_FLOAT_EQ(mNoise->GetBuffet(), 0.8f) << "the update that notices the exit";
    EXPECT_EQ(mNoise->GetDraftFlags(), SFXOBJ_WindNoise::kLeavingDraft);
    sNow += 400; // 0.1 s
    Noise();
    EXPECT_NEAR(mNoise->GetBuffet(), 0.8f * 0.95f, 1e-6f);
    float last = mNoise->GetBuffet();
    for (int step = 0; step < 18; ++step) {
        sNow += 400;
        Noise();
        EXPECT_LT(mNoise->GetBuffet(), last) << "shrinking with every update";
        last = mNoise->GetBuffet();
    }
    sNow += 401; // past 2 s
    Noise();
    EXPECT_EQ(mNoise->GetBuffet(), 0.0f);
    EXPECT_EQ(mNoise->GetSlipstream(), 0.0f);
    EXPECT_EQ(mNoise->GetDraftFlags(), 0);
}

TEST_F(WindSound, TheLeaderHasNoDraftAndItsDistanceInputStays) {
    sDraft = Behind(true, 0.6f, 0.8f, 3.0f);
    Noise();
    ASSERT_EQ(mNoiseLink->mIn[7], 3000);
    sDraft = WindDraftSituation{}; // no rival ahead
    Noise();
    EXPECT_EQ(mNoise->GetBuffet(), 0.0f);
    EXPECT_EQ(mNoise->GetSlipstream(), 0.0f);
    EXPECT_EQ(mNoiseLink->mIn[7], 3000) << "input 7 is left as it was";
    // A rival ahead whose drafting interface is missing leaves the levels where they were.
    sDraft = Behind(true, 0.6f, 0.8f, 3.0f);
    Noise();
    sDraft.mDrafters = false;
    sDraft.mAlignment = 0.1f;
    Noise();
    EXPECT_FLOAT_EQ(mNoise->GetBuffet(), 0.8f);
}

TEST_F(WindSound, TheWindsRoadSpeedIsHundredthsOfAMph) {
    struct Case {
        float mSpeed;
        int mRired;
    };
    const Case cases[] = {{50.0f, 11184}, {0.0f, 0}, {100.0f, 20000}};
    for (const Case& c : cases) {
        mCar.mVelocity = bVector3(0.0f, 0.0f, c.mSpeed);
        Noise();
        ASSERT_NE(mNoise->GetWind(), nullptr);
        EXPECT_EQ(mNoise->GetWind()->Get(Csis::FX_WIND::Rired), c.mRired) << c.mSpeed;
        EXPECT_EQ(mNoise->GetWind()->Get(Csis::FX_WIND::Pitch_Wind), 4096);
        EXPECT_EQ(mNoise->GetWind()->Get(Csis::FX_WIND::Damage), 0);
    }
}

// The race starts before the common banks are in. Here the wind's event
// system is subscribed and its bank is listed, as the common files list it,
// but not yet read: a module instance made now would never get a module.
class WindSoundLateBank : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        CarSfxFixture::SetUp();
        const std::vector<uint8_t> system = kltools::BuildGameAudioEventSystem(3);
        const std::vector<uint8_t> bank = kltools::BuildGameAudioBank(kBank);
        ASSERT_FALSE(system.empty());
        ASSERT_FALSE(bank.empty());
        mSystem = gAudioMemoryManager.AllocateMemory(int(system.size()), "test event system", false);
        std::memcpy(mSystem, system.data(), system.size());
        Csis::System::Lock();
        Csis::System::Subscribe(mSystem);
        Csis::System::Unlock();
        DiscFile(std::string("SOUND/IG_Global/") + kBank, std::string(bank.begin(), bank.end()));
        mSavedBank = SFXOBJ_WindNoise::sBankName;
        SFXOBJ_WindNoise::sBankName = [] { return kBank; };
        g_LoadSndAsset(Attrib::StringKey(kBank), eSNDPATH_IG_GLOBAL, eSNDDATATYPE(4));
    }
    void TearDown() override {
        mPlayers.ExitWorld();
        mAI.ExitWorld();
        SFXOBJ_WindNoise::sBankName = mSavedBank;
        Csis::System::Lock();
        Csis::System::Unsubscribe(mSystem);
        Csis::System::Unlock();
        CarSfxFixture::TearDown();
    }
    // Audio frames, the file system served, until the bank is in.
    static void ReadTheBank() {
        for (int f = 0; f < 60 && gAEMSMgr->IsAssetLoaded(Attrib::StringKey(kBank)) < 0; ++f) {
            for (int i = 0; i < 2000 && IsQueuedFileBusy(); ++i) {
                bServiceFileSystem();
                ServiceQueuedFiles();
                THREAD_yield(1);
            }
            gAEMSMgr->Update();
        }
    }
    static SFXOBJ_WindNoise* Wind(UqXCar* s) { return Object<SFXOBJ_WindNoise>(s, 9); }
    // A module took the instance: it holds references of its own beside the binding's.
    static bool Sounds(const SFXOBJ_WindNoise* w) { return w->GetWind() && w->GetWind()->GetRefCount() > 1; }

    static constexpr const char* kBank = "ENVIRO_AEMS.abk";
    void* mSystem = nullptr; // in the audio pool, which the fixture's end clears
    const char* (*mSavedBank)() = nullptr;
};

// A car attached before the bank is in starts its wind once the bank is, with
// its module; one let go meanwhile is not started; one attached after it
// starts at the next frame, its module found at once.
TEST_F(WindSoundLateBank, TheWindWaitsForItsBankAndFindsItsModuleOnceItIsIn) {
    ASSERT_GE(gAEMSMgr->IsAssetInList(Attrib::StringKey(kBank)), 0);
    ASSERT_LT(gAEMSMgr->IsAssetLoaded(Attrib::StringKey(kBank)), 0);
    UqXCar* early = State(mPlayers, kWindNoiseObject);
    UqXCar* gone = State(mAI, kWindNoiseObject);
    ASSERT_NE(Wind(early), nullptr);
    ASSERT_NE(Wind(gone), nullptr);
    EXPECT_FALSE(Wind(early)->IsStarted()) << "started before its bank is in";
    EXPECT_EQ(Wind(early)->GetWind(), nullptr);
    gone->Detach();

    ReadTheBank();
    ASSERT_GE(gAEMSMgr->IsAssetLoaded(Attrib::StringKey(kBank)), 0) << "the bank is read";
    EXPECT_TRUE(Wind(early)->IsStarted()) << "started as its bank came in";
    EXPECT_TRUE(Sounds(Wind(early))) << "its instance has a module";
    EXPECT_FALSE(Wind(gone)->IsStarted()) << "a car let go before the bank came in";
    EXPECT_EQ(gAEMSMgr->GetNumRequests(), 0);

    gone->Attach(&mCar);
    EXPECT_FALSE(Wind(gone)->IsStarted()) << "told by the loader, as every requester is";
    gAEMSMgr->Update();
    EXPECT_TRUE(Wind(gone)->IsStarted());
    EXPECT_TRUE(Sounds(Wind(gone)));
}

// The wind tunnel's fan, made as the main manager would (no state's object
// set holds it yet), its garage and the car's figures the test's own.
WindTunnelGarage sGarage;
struct FigureAsk {
    u32 mVehicle;
    bool mRebuilt;
};
std::vector<FigureAsk> sAsked;

class WindTunnelSound : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        CarSfxFixture::SetUp();
        mModules = std::make_unique<kltest::SampleModules>(4, "FE_AEMS.abk");
        sGarage = WindTunnelGarage{true, true, true, 0x1234u};
        sAsked.clear();
        mSavedGarage = SFXOBJ_WindTunnel::sGarage;
        mSavedFigures = SFXOBJ_WindTunnel::sCarFigures;
        SFXOBJ_WindTunnel::sGarage = [] { return sGarage; };
        SFXOBJ_WindTunnel::sCarFigures = [](u32 vehicle, bool rebuilt, float out[2]) {
            sAsked.push_back({vehicle, rebuilt});
            out[0] = 0.5f;
            out[1] = 0.25f;
            return true;
        };
        const SndBase::TypeInfo* info = CSTATEMGR_Base::ChooseSFX(0, 19, false);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info, &SFXOBJ_WindTunnel::s_TypeInfo) << info->mName;
        mFan.reset(static_cast<SFXOBJ_WindTunnel*>(info->CreateObject(0)));
        ASSERT_NE(mFan, nullptr);
        mLink = &LinkTo(mFan.get());
    }
    void TearDown() override {
        mFan.reset();
        mModules.reset();
        SFXOBJ_WindTunnel::sGarage = mSavedGarage;
        SFXOBJ_WindTunnel::sCarFigures = mSavedFigures;
        CarSfxFixture::TearDown();
    }
    void Frame() {
        mFan->UpdateParams(0.02f);
        mFan->ProcessUpdate();
    }
    s32 Fan(Csis::FX_Wind_Tunnel::Param p) const { return mFan->GetTunnel() ? mFan->GetTunnel()->Get(p) : -1; }

    std::unique_ptr<kltest::SampleModules> mModules;
    std::unique_ptr<SFXOBJ_WindTunnel> mFan;
    kltest::CarSfxLink* mLink = nullptr;
    WindTunnelGarage (*mSavedGarage)() = nullptr;
    bool (*mSavedFigures)(u32, bool, float*) = nullptr;
};

TEST_F(WindTunnelSound, TheFanFollowsTheSwitchSoundingFromItsSecondFrameWithTheCarsFigures) {
    using T = Csis::FX_Wind_Tunnel;
    mLink->Output(0, 20000);
    mLink->Output(1, 3000);
    mFan->InitSFX();
    ASSERT_TRUE(mFan->IsOn());
    Frame();
    ASSERT_NE(mFan->GetTunnel(), nullptr);
    EXPECT_EQ(Fan(T::Vol_Tunnel), 0) << "silent in its first frame";
    EXPECT_EQ(Fan(T::LoPass_Tunnel), 25000);
    Frame();
    EXPECT_EQ(Fan(T::Vol_Tunnel), 32767);
    EXPECT_EQ(Fan(T::Dry_Tunnel), 20000);
    EXPECT_EQ(Fan(T::Wet_Tunnel), 3000);
    EXPECT_EQ(Fan(T::Down_Force), 16383);
    EXPECT_EQ(Fan(T::Drag), 8191);

    // Switched off, the fan goes at the next frame and the figures are 0.
    sGarage.mTunnelOn = false;
    Frame();
    EXPECT_EQ(mFan->GetTunnel(), nullptr);
    EXPECT_EQ(mFan->GetFigure(0), 0.0f);
    EXPECT_EQ(mFan->GetFigure(1), 0.0f);
    // On again, a new fan, which sounds at once: the frame count stays.
    sGarage.mTunnelOn = true;
    Frame();
    EXPECT_EQ(Fan(T::Vol_Tunnel), 32767);
}

TEST_F(WindTunnelSound, TheCarsRideIsMadeForTheFirstCarAndAgainForEachOther) {
    mFan->InitSFX();
    Frame();
    Frame();
    sGarage.mVehicle = 0x5678u;
    Frame();
    ASSERT_EQ(sAsked.size(), 3u);
    EXPECT_TRUE(sAsked[0].mRebuilt);
    EXPECT_FALSE(sAsked[1].mRebuilt) << "the same car keeps its ride";
    EXPECT_TRUE(sAsked[2].mRebuilt);
    EXPECT_EQ(sAsked[2].mVehicle, 0x5678u);
    EXPECT_EQ(mFan->GetRideBuilds(), 2);
}

// Out of the customisation the switch is not read and no figures are asked
// for: the fan keeps what its start in the front end gave it.
TEST_F(WindTunnelSound, OutsideTheCustomisationTheSwitchIsNotRead) {
    const struct {
        WindTunnelGarage mGarage;
        bool mOn;
    } cases[] = {
        {{false, true, true, 1u}, false}, // not in the front end: never switched on
        {{true, false, false, 1u}, true}, // the front end's start switches it on, the garage's switch unread
        {{true, true, false, 1u}, false}, // customising with the switch off
    };
    for (const auto& c : cases) {
        mFan.reset(static_cast<SFXOBJ_WindTunnel*>(SFXOBJ_WindTunnel::s_TypeInfo.CreateObject(0)));
        mLink = &LinkTo(mFan.get());
        sGarage = c.mGarage;
        sAsked.clear();
        mFan->InitSFX();
        Frame();
        EXPECT_EQ(mFan->IsOn(), c.mOn);
        EXPECT_EQ(mFan->GetTunnel() != nullptr, c.mOn);
        EXPECT_TRUE(sAsked.empty()) << "figures asked for with no fan switched on in the garage";
    }
}

} // namespace
