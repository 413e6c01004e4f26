// The sputter off a full-throttle run and its intensity, the throttle that
// ends it, the damage bank chosen at random and the one unloaded, the
// radiator's threshold, and the blown engine only its own car announces.
#include "audio/sfx/sputter_damage_sfx.h"

#include "audio/controllers/car_controllers.h"
#include "audio/sfx/car_sfx_test_support.h"
#include "audio/system/aems_manager.h"
#include "foundation/math/bmath.h"
#include "messages/message.h"
#include "messages/messages_test_util.h"
#include "platform/os_thread.h"
#include "tools/snd/sound_bank_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The bit positions are the same numbers Start passes to Object for the two sounds, 5 and 17, so a
// bit and its index change together.
constexpr int kSputterObject = 1 << 5, kDamageObject = 1 << 17;

// Both sit at namespace scope because the readers put in their place are plain function pointers,
// whose lambdas can't capture the fixture. A test fills them before Start, or before a later
// SetupLoadData when the draw itself is what it watches.
SputterSoundAttributes sSputterAttributes;
EngineDamageBanks sDamageBanks;

// Puts both sounds on one player car and drives them through the engine controller's fields, with
// no simulation behind them. A test sets its attributes and bank lists first, calls Start, then
// writes engine values and runs updates.
class SputterDamageSound : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        CarSfxFixture::SetUp();
        // The damage object listens for blown engines from its making on.
        if (!Verude::System::mObj) {
            // Done once per process: TearDown leaves the message system up, and the next test
            // finds mObj set and skips this.
            EventSys::InitParameters p;
            p.mAllocator = &MessagesTest::Allocator();
            p.mBufferSizes[0] = p.mBufferSizes[1] = 16384;
            p.mStartMessages = true;
            EventSys::Init(&p);
        }
        // The attributes and bank lists outlive a test, so each begins from fresh ones: a car with
        // engine audio and no damage banks listed.
        sSputterAttributes = SputterSoundAttributes{};
        sSputterAttributes.mHasEngineAudio = true;
        // The digits before the extension are the car class, hence the 123 expected of
        // GetCarClass.
        sSputterAttributes.mSweetBank = "SWTN_123.abk";
        sSputterAttributes.mSputterVolume = 32768;
        sDamageBanks = EngineDamageBanks{};
        // The hooks are process-wide statics, kept here before they are replaced so that TearDown
        // can put them back.
        mSavedAttributes = SFXOBJ_Sputter::sReadAttributes;
        mSavedBanks = SFXOBJ_Damage::sReadBanks;
        SFXOBJ_Sputter::sReadAttributes = [](const SFXOBJ_Sputter&) { return sSputterAttributes; };
        SFXOBJ_Damage::sReadBanks = [] { return sDamageBanks; };
        mSavedDelay = SFXOBJ_Damage::sBankDelayUpdates;
        // With no delay a bank is drawn and requested within SetupLoadData once nothing holds it.
        // At the usual 600, a test would need that many updates first.
        SFXOBJ_Damage::sBankDelayUpdates = 0;
    }
    void TearDown() override {
        SFXOBJ_Sputter::sReadAttributes = mSavedAttributes;
        SFXOBJ_Damage::sReadBanks = mSavedBanks;
        SFXOBJ_Damage::sBankDelayUpdates = mSavedDelay;
        CarSfxFixture::TearDown();
    }
    // The player car's state with both objects, its engine controller and the sputter's link.
    void Start() {
        mState = State(mPlayers, kSputterObject | kDamageObject);
        mSputter = Object<SFXOBJ_Sputter>(mState, 5);
        mDamage = Object<SFXOBJ_Damage>(mState, 17);
        mEngine = Ctl<SFXCTL_Engine>(mState, 2);
        ASSERT_NE(mSputter, nullptr);
        ASSERT_NE(mDamage, nullptr);
        ASSERT_NE(mEngine, nullptr);
        mSputterLink = &LinkTo(mSputter);
        mSputter->InitSFX();
        mDamage->InitSFX();
    }
    // One update of 0.02 seconds. Both halves run, so a test can read the object's own flags and
    // intensity as well as the values its module was given.
    void Sputter() {
        mSputter->UpdateParams(0.02f);
        mSputter->ProcessUpdate();
    }
    // Full throttle held for `seconds`, then released to `throttle`.
    void FullThrottleThenRelease(float seconds, float throttle) {
        // The sputter comes from the change between two updates: one with the full-throttle flag
        // up, the next with it down. A single update with the flag already cleared would show no
        // run to release.
        mEngine->m_Flags = SFXCTL_Engine::kFlagFullThrottle;
        mEngine->m_fThrottle = 1.0f;
        // The revs stay at 0.8 through the release, since zero revs end the sputter even with the
        // throttle off.
        mEngine->m_fRPM = 0.8f;
        Sputter();
        mEngine->m_Flags = 0;
        // The run's length is written straight in, so a 12-second run costs two updates and no
        // waiting.
        mEngine->m_fFullThrottleTime = seconds;
        mEngine->m_fThrottle = throttle;
        Sputter();
    }
    // Pumps the file queue and then the sound manager in turn until neither has work left. Both
    // loops are bounded so a read that never ends can't hang the run; if the bounds run out it
    // just returns, and the caller's own checks on the banks tell.
    static void ReadFiles() {
        for (int f = 0; f < 60; ++f) {
            for (int i = 0; i < 2000 && IsQueuedFileBusy(); ++i) {
                bServiceFileSystem();
                ServiceQueuedFiles();
                THREAD_yield(1);
            }
            gAEMSMgr->Update();
            // Both must be clear: a request may still be waiting while no load is pending.
            if (!gAEMSMgr->AreResourceLoadsPending() && gAEMSMgr->GetNumRequests() == 0) return;
        }
    }

    SputterSoundAttributes (*mSavedAttributes)(const SFXOBJ_Sputter&) = nullptr;
    EngineDamageBanks (*mSavedBanks)() = nullptr;
    int mSavedDelay = 0;
    UqXCar* mState = nullptr;
    SFXOBJ_Sputter* mSputter = nullptr;
    SFXOBJ_Damage* mDamage = nullptr;
    SFXCTL_Engine* mEngine = nullptr;
    kltest::CarSfxLink* mSputterLink = nullptr;
};

using SputterModule = Csis::CAR_Sputter;

TEST_F(SputterDamageSound, ReleasingAFullThrottleRunSputtersWithTheRunsIntensityClampedWhenSent) {
    struct Case {
        float mSeconds;
        s32 mIntensity, mSent;
    };
    // Intensity is seconds / 10 * 32767, cut to a whole number: 5 seconds give 16383.5, so 16383,
    // and 12 give 39320. The object keeps the 39320 as it is; only the module's value is clamped
    // to 32767. Ten seconds land exactly on the limit.
    const Case cases[] = {{5.0f, 16383, 16383}, {12.0f, 39320, 32767}, {10.0f, 32767, 32767}};
    Start();
    ASSERT_TRUE(mSputter->IsReady());
    ASSERT_NE(mSputter->GetSputter(), nullptr);
    EXPECT_EQ(mSputter->GetCarClass(), 123);
    // The cases share one object, so each release must also start the sputter anew over the one
    // before.
    for (const Case& c : cases) {
        FullThrottleThenRelease(c.mSeconds, 0.0f);
        EXPECT_TRUE(mSputter->GetFlags() & SFXOBJ_Sputter::kSputtering) << c.mSeconds;
        EXPECT_EQ(mSputter->GetIntensity(), c.mIntensity) << c.mSeconds;
        EXPECT_EQ(mSputter->GetSputter()->Get(SputterModule::Intensity), c.mSent) << c.mSeconds;
        EXPECT_EQ(mSputter->GetSputter()->Get(SputterModule::Sputter), 1) << c.mSeconds;
    }
}

TEST_F(SputterDamageSound, AThrottleJustOffKeepsTheSputterAndAboveATenthStopsItAtOnce) {
    struct Case {
        float mThrottle, mRPM;
        bool mSputtering;
    };
    // A tenth is still inside the range that keeps the sputter, and 0.11 is out. The last case has
    // the throttle fully off and stops for its zero revs alone.
    const Case cases[] = {{0.05f, 0.8f, true}, {0.1f, 0.8f, true}, {0.11f, 0.8f, false}, {0.0f, 0.0f, false}};
    Start();
    for (const Case& c : cases) {
        // Each case starts from a new 5-second run, so a sputter stopped by one case doesn't
        // decide the next, and 16383 is the intensity wherever it goes on.
        FullThrottleThenRelease(5.0f, 0.0f);
        mEngine->m_fThrottle = c.mThrottle;
        mEngine->m_fRPM = c.mRPM;
        Sputter();
        EXPECT_EQ((mSputter->GetFlags() & SFXOBJ_Sputter::kSputtering) != 0, c.mSputtering) << c.mThrottle << " " << c.mRPM;
        EXPECT_EQ(mSputter->GetSputter()->Get(SputterModule::Intensity), c.mSputtering ? 16383 : 0);
        EXPECT_EQ(mSputter->GetSputter()->Get(SputterModule::Sputter), c.mSputtering ? 1 : 0);
    }
}

TEST_F(SputterDamageSound, ACarWithoutEngineAudioNeverSputters) {
    // Replaces SetUp's attributes before Start reads them; the defaults have no engine audio.
    sSputterAttributes = SputterSoundAttributes{};
    Start();
    EXPECT_FALSE(mSputter->IsReady());
    FullThrottleThenRelease(5.0f, 0.0f);
    EXPECT_EQ(mSputter->GetIntensity(), 0);
    // No flag at all may be set, so a car that isn't ready doesn't even arm on the full-throttle
    // update.
    EXPECT_EQ(mSputter->GetFlags(), 0u);
}

TEST_F(SputterDamageSound, OneOfFourDamageBanksIsChosenAndDestroyUnloadsThatOneAlone) {
    const char* names[] = {"DMG_00.abk", "DMG_01.abk", "DMG_02.abk", "DMG_03.abk"};
    const std::vector<uint8_t> bank = kltools::BuildSampleSoundBank();
    for (int i = 0; i < 4; ++i) {
        sDamageBanks.mBase[i] = names[i];
        DiscFile(std::string("SOUND/Damage/") + names[i], std::string(bank.begin(), bank.end()));
    }
    // The radiator count stays zero, which is why its index is expected to stay -1.
    sDamageBanks.mBaseCount = 4;
    // The banks are read into the pool: the test's world makes no bank slots.
    const int savedSlots = DISABLE_SLOT_LOADING;
    DISABLE_SLOT_LOADING = 1;
    Start();
    ReadFiles();
    mDamage->Destroy(); // the bank chosen at the attach
    std::set<int> chosen;
    // Fixed seeds make the twelve choices the same in every run, while still spreading them enough
    // for the last check to find two different banks.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
        SFXOBJ_Damage::sBankDraws = seed;
        mDamage->SetupLoadData();
        const int i = mDamage->GetBaseBank();
        ASSERT_GE(i, 0);
        ASSERT_LE(i, 3);
        EXPECT_EQ(mDamage->GetRadBank(), -1) << "no radiator banks, none chosen";
        chosen.insert(i);
        ReadFiles();
        // A negative result means the bank isn't loaded; zero or more means it is.
        ASSERT_GE(gAEMSMgr->IsAssetLoaded(Attrib::StringKey(names[i])), 0) << names[i];
        // Only the chosen bank is read, so the unloads below are Destroy's own.
        for (int b = 0; b < 4; ++b) {
            if (b != i) {
                EXPECT_LT(gAEMSMgr->IsAssetLoaded(Attrib::StringKey(names[b])), 0) << "seed " << seed << ": " << names[b];
            }
        }
        mDamage->Destroy();
        for (int b = 0; b < 4; ++b)
            EXPECT_LT(gAEMSMgr->IsAssetLoaded(Attrib::StringKey(names[b])), 0) << "seed " << seed << ": " << names[b];
    }
    DISABLE_SLOT_LOADING = savedSlots;
    EXPECT_GE(chosen.size(), 2u) << "the choice is the random one";
}

// A race's grid and AI draw from the shared generator as its cars come in:
// the banks' draw leaves it alone, and a run drawn again from its start
// chooses the same banks.
TEST_F(SputterDamageSound, TheDamageBanksAreDrawnFromTheirOwnRepeatableSequence) {
    const char* base[] = {"DMG_00.abk", "DMG_01.abk", "DMG_02.abk", "DMG_03.abk", "DMG_04.abk", "DMG_05.abk"};
    const char* rad[] = {"RAD_00.abk", "RAD_01.abk", "RAD_02.abk"};
    const std::vector<uint8_t> bank = kltools::BuildSampleSoundBank();
    // The assignment inside the path both lists the name and yields it, so the list and the file
    // on disc can't disagree.
    for (int i = 0; i < 6; ++i) DiscFile(std::string("SOUND/Damage/") + (sDamageBanks.mBase[i] = base[i]), std::string(bank.begin(), bank.end()));
    for (int i = 0; i < 3; ++i) DiscFile(std::string("SOUND/Damage/") + (sDamageBanks.mRad[i] = rad[i]), std::string(bank.begin(), bank.end()));
    sDamageBanks.mBaseCount = 6;
    sDamageBanks.mRadCount = 3;
    const int savedSlots = DISABLE_SLOT_LOADING;
    DISABLE_SLOT_LOADING = 1;
    Start();
    ReadFiles();
    mDamage->Destroy();
    // Each car's draw, its banks read and let go before the next draws.
    auto drawRun = [&] {
        // Rewinding to the start is what makes the second run comparable with the first.
        SFXOBJ_Damage::sBankDraws = SFXOBJ_Damage::kBankDrawStart;
        std::vector<std::pair<int, int>> chosen;
        for (int car = 0; car < 8; ++car) {
            mDamage->SetupLoadData();
            // A held load would leave the draw for a later ProcessUpdate and the indices at -1.
            // Reading and destroying at the end of each pass keeps data in flight from holding the
            // next car.
            EXPECT_FALSE(mDamage->IsLoadHeld());
            chosen.push_back({mDamage->GetBaseBank(), mDamage->GetRadBank()});
            ReadFiles();
            mDamage->Destroy();
        }
        return chosen;
    };
    // The shared generator's state, compared after eight cars have drawn: any draw from it would
    // have moved it.
    const unsigned shared = bDefaultSeed;
    const std::vector<std::pair<int, int>> first = drawRun();
    EXPECT_EQ(bDefaultSeed, shared) << "the shared generator drew nothing";
    EXPECT_EQ(drawRun(), first) << "a run drawn again from its start";
    std::set<int> bases;
    for (const auto& [b, r] : first) {
        bases.insert(b);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 2);
    }
    EXPECT_GE(bases.size(), 2u) << "still a random choice";
    DISABLE_SLOT_LOADING = savedSlots;
}

// Beyond the common hold the banks wait for the sound data in flight and
// then a while into the race, as the nitrous bank does.
TEST_F(SputterDamageSound, TheDamageBanksComeLastOfACarsBanks) {
    const std::vector<uint8_t> bank = kltools::BuildSampleSoundBank();
    DiscFile("SOUND/Damage/DMG_00.abk", std::string(bank.begin(), bank.end()));
    DiscFile("SOUND/Engine/SWTN_123.abk", std::string(bank.begin(), bank.end()));
    const int savedSlots = DISABLE_SLOT_LOADING;
    DISABLE_SLOT_LOADING = 1;
    Start(); // with no banks listed: nothing drawn at the attach
    sDamageBanks.mBase[0] = "DMG_00.abk";
    sDamageBanks.mBaseCount = 1;
    // Set after Start, so the attach ran with no delay and only the SetupLoadData below meets the
    // wait of three.
    SFXOBJ_Damage::sBankDelayUpdates = 3;
    mSputter->SetupLoadData(); // the sweeteners in flight
    mDamage->SetupLoadData();
    EXPECT_TRUE(mDamage->IsLoadHeld()) << "while the sweeteners are in flight";
    // An update with data still in flight doesn't count towards the delay: three more still pass
    // held after the read.
    mDamage->ProcessUpdate();
    EXPECT_EQ(mDamage->GetBaseBank(), -1);
    ReadFiles();
    for (int update = 0; update < 3; ++update) {
        mDamage->ProcessUpdate();
        EXPECT_TRUE(mDamage->IsLoadHeld()) << "update " << update << " after the data in flight is in";
    }
    // With a delay of 3, updates one to three after the read stay held and this fourth one draws.
    // One bank is listed, so the index can only be 0.
    mDamage->ProcessUpdate();
    EXPECT_FALSE(mDamage->IsLoadHeld());
    EXPECT_EQ(mDamage->GetBaseBank(), 0);
    ReadFiles();
    DISABLE_SLOT_LOADING = savedSlots;
}

// The damage banks' draw and requests wait until every listed car's sound
// is in, so the draw comes after the cars' own.
TEST_F(SputterDamageSound, TheDamageBanksWaitForEveryCarsSound) {
    Start(); // with no banks listed: nothing drawn at the attach
    ASSERT_EQ(mDamage->GetBaseBank(), -1);
    sDamageBanks.mBase[0] = "DMG_00.abk";
    sDamageBanks.mBaseCount = 1;
    sDamageBanks.mRad[0] = "RAD_00.abk";
    sDamageBanks.mRadCount = 1;
    const auto saved = CARSFX_EngineBase::sLoadsHeld;
    // With this hook null the hold goes by the registered cars, and one that hasn't loaded yet is
    // enough to keep the banks waiting.
    CARSFX_EngineBase::sLoadsHeld = nullptr;
    UqX_CarState other;
    ASSERT_TRUE(other.Register());
    mDamage->SetupLoadData();
    EXPECT_TRUE(mDamage->IsLoadHeld());
    EXPECT_EQ(mDamage->GetBaseBank(), -1) << "no bank drawn while the hold stands";
    other.mLoaded = true;
    // The hold is tried again on each update, and with the delay at zero the draw follows in the
    // same one. No bank files are put on disc, as only the choice is looked at.
    mDamage->ProcessUpdate();
    EXPECT_FALSE(mDamage->IsLoadHeld());
    EXPECT_EQ(mDamage->GetBaseBank(), 0);
    EXPECT_EQ(mDamage->GetRadBank(), 0);
    // Leaves the list before the local goes out of scope.
    other.Unregister();
    CARSFX_EngineBase::sLoadsHeld = saved;
}

TEST_F(SputterDamageSound, TheRadiatorFailsFromNineTenthsOfEngineDamage) {
    struct Case {
        float mDamage;
        s32 mRad;
    };
    // Nine tenths itself already counts as failing. The final zero after full damage shows that
    // the radiator follows the damage back down and doesn't latch.
    const Case cases[] = {{0.89f, 0}, {0.9f, 1}, {1.0f, 1}, {0.0f, 0}};
    Start();
    ASSERT_NE(mDamage->GetRadiator(), nullptr);
    ASSERT_NE(mDamage->GetDamage(), nullptr);
    for (const Case& c : cases) {
        mEngine->m_fDamage = c.mDamage;
        mDamage->ProcessUpdate();
        EXPECT_EQ(mDamage->GetRadiator()->Get(Csis::FX_RAD::Rad), c.mRad) << c.mDamage;
        // The damage is sent as a share of 32767 with the fraction dropped: 0.89 gives 29162 and
        // 0.9 gives 29490.
        EXPECT_EQ(mDamage->GetDamage()->Get(Csis::FX_DAMAGE::Damage), int(32767.0f * c.mDamage)) << c.mDamage;
    }
}

TEST_F(SputterDamageSound, OnlyItsOwnCarsBlownEngineSetsTheBlownFlag) {
    // Made-up handles; all that matters is that the two differ.
    const HSIMABLE mine = reinterpret_cast<HSIMABLE>(uintptr_t(0x51)), other = reinterpret_cast<HSIMABLE>(uintptr_t(0x52));
    // Set before Start, so the car already has its handle when the listening object is made.
    mCar.mSimHandle = mine;
    Start();
    MNotifyEngineBlown(other).Send(Verude::kPortGameplay);
    mDamage->ProcessUpdate();
    EXPECT_FALSE(mDamage->IsBlown()) << "another car's engine";
    EXPECT_EQ(mDamage->GetDamage()->Get(Csis::FX_DAMAGE::Blown), 0);
    MNotifyEngineBlown(mine).Send(Verude::kPortGameplay);
    // The update carries the blown state to the module, so the module's value is read only after
    // it.
    mDamage->ProcessUpdate();
    EXPECT_TRUE(mDamage->IsBlown());
    EXPECT_EQ(mDamage->GetDamage()->Get(Csis::FX_DAMAGE::Blown), 1);
    mDamage->Destroy();
    EXPECT_FALSE(mDamage->IsBlown()) << "until Destroy";
}

} // namespace
