// The audio system: start-up in its order and pool, the frame's skips, the
// phases with their modes, maps and streams, menu-trigger routing, the
// language settings and the lookups by runtime id.
#include "audio/system/uqx_sound.h"

#include "audio/system/audio_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/build_region.h"
#include "sim/iface/main_calls.h"
#include "sndlib/stream/snd_stream.h"
#include "tools/attrib/audiosystem_writer.h"
#include "tools/attrib/vault_writer.h"
#include "tools/snd/mixmap_writer.h"
#include "tools/snd/stream_writer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

namespace {

using kltest::AudioSystemFixture;

// Fixture for the tests below. The game-call table, the main-call table and the language source
// are process-wide, so each test gets them saved before it runs and put back afterwards. SetUp
// does not start the audio system: a test can first place disc files or change switches, then
// calls StartAudio itself.
class AudioSystem : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        // Whole structs are copied, so a test may replace any single entry and TearDown needs no
        // knowledge of which one it was.
        mSavedCalls = gUqXSoundGameCalls;
        mSavedMain = Sim::gMainCalls;
        mSavedLanguage = BuildRegion::gCurrentLanguage;
    }
    void TearDown() override {
        // The globals go back before the base fixture tears down, the reverse of the order in
        // SetUp.
        gUqXSoundGameCalls = mSavedCalls;
        Sim::gMainCalls = mSavedMain;
        BuildRegion::gCurrentLanguage = mSavedLanguage;
        AudioSystemFixture::TearDown();
    }
    // Dereferences the global without a check, so it may only be used once StartAudio has created
    // the system.
    static UqXSound& Sound() { return *g_pUqXSound; }
    // Frames until the audio frame has run once more than before (at most a few).
    static int FramesThatDidNothing() {
        // Update reports nothing itself, so a skipped frame is recognised by an unchanged update
        // counter. The loop ends with a frame that did run, which therefore has already had its
        // effects when this returns. With two skips armed, frames one and two leave the counter
        // alone, frame three raises it, and the result is 2. If no frame ever runs, the cap ends
        // the loop and the result is 10.
        const int ran = Sound().GetUpdates();
        int skipped = 0;
        while (Sound().GetUpdates() == ran && skipped < 10) {
            Sound().Update(0.02f);
            if (Sound().GetUpdates() == ran) ++skipped;
        }
        return skipped;
    }
    UqXSoundGameCalls mSavedCalls;
    Sim::MainCalls mSavedMain;
    BuildRegion::LanguageSource mSavedLanguage = nullptr;
};

// Shared by all tests in this file and not cleared by the fixture, so a test that counts callbacks
// sets it to 0 first.
int sCalls = 0;
void* sParam = nullptr;
// Matches the plain function-pointer callback type of the load calls. It keeps the parameter too,
// so a test can check that its own pointer came through unchanged.
void UqxCount(void* p) {
    ++sCalls;
    sParam = p;
}

// Cinematic revving is a set of call points only: in any order, and an
// update before anything was opened, the rev data stays empty and nothing is said.
TEST_F(AudioSystem, CinematicRevCallsInAnyOrderChangeAndReportNothing) {
    StartAudio();
    ASSERT_EQ(g_pNISRevMgr, &NIS_RevManager::Get());
    NIS_RevManager& revs = *g_pNISRevMgr;
    const std::function<void()> calls[] = {[&] { revs.OpenNISRevData(0x1234u); }, [&] { revs.StartNISReving(); },
                                           [&] { revs.Start321Reving(); }, [&] { revs.CloseNIS(); }};
    // Must start in ascending order: next_permutation returns false once it wraps round to the
    // sorted order, so from any other start the loop would miss the orders before it. From here it
    // covers all 4! = 24.
    int order[] = {0, 1, 2, 3};
    do {
        // Googletest allows one capture per stream at a time, so each pass starts both captures
        // here and ends them before the next permutation begins.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // This update comes before any of the four calls, which covers the case of a frame with
        // nothing opened yet.
        revs.Update(1.0f / 60.0f);
        for (int i : order) {
            calls[i]();
            revs.Update(1.0f / 60.0f);
        }
        // Fetching the text also ends the capture, so failure messages from the checks below reach
        // the real output.
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_TRUE(revs.IsUntouched()) << order[0] << order[1] << order[2] << order[3];
        EXPECT_EQ(out, "") << order[0] << order[1] << order[2] << order[3];
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

TEST_F(AudioSystem, StartUpMakesThePoolTheSystemAndTheManagersInSlotOrder) {
    StartAudio();
    ASSERT_NE(g_pUqXSound, nullptr);
    EXPECT_EQ(gAudioMemoryManager.GetPoolSize(), 7094272);
    const auto pool = reinterpret_cast<uintptr_t>(gAudioMemoryManager.GetPoolBuffer());
    EXPECT_EQ(pool % 128, 0u);
    EXPECT_TRUE(bIsInMemoryPool(bMemoryGetPoolRevMEM2(), gAudioMemoryManager.GetPoolBuffer()));
    EXPECT_TRUE(bIsInMemoryPool(AudioMemoryPool, g_pUqXSound)) << "the system lives in its own pool";
    ASSERT_NE(Sound().GetWrapper(), nullptr);
    EXPECT_NE(Sound().GetStitchPlayer(), nullptr);
    EXPECT_EQ(g_pNISRevMgr, &NIS_RevManager::Get());
    // Slots 0-3 and 5-7, each initialised with its own number, made in slot order
    // (consecutive blocks from the same end of the pool).
    const char* names[8] = {"CSTATEMGR_Main", "CSTATEMGR_Music", "CSTATEMGR_PlayerCar", "CSTATEMGR_AICar", nullptr,
                            "CSTATEMGR_Enviro", "CSTATEMGR_Collision", "CSTATEMGR_DriveBy"};
    // Creation order is inferred from addresses. The direction stays 0 until the first pair of
    // managers sets it to 1 or -1, and each later pair must agree. The test therefore holds
    // whether the pool hands out blocks upwards or downwards.
    intptr_t previous = 0, direction = 0;
    for (int slot = 0; slot < 8; ++slot) {
        CSTATEMGR_Base* m = UqXSound::m_pStateMgr[slot];
        if (!names[slot]) {
            EXPECT_EQ(m, nullptr);
            // Leaves the previous address as it was, so slot 5 is compared with slot 3 across the
            // empty slot 4.
            continue;
        }
        ASSERT_NE(m, nullptr) << slot;
        EXPECT_STREQ(m->GetName(), names[slot]);
        EXPECT_TRUE(m->IsInitialized());
        EXPECT_EQ(m->GetSlot(), slot);
        EXPECT_TRUE(bIsInMemoryPool(AudioMemoryPool, m));
        const auto at = reinterpret_cast<intptr_t>(m);
        if (previous != 0) {
            const intptr_t d = at > previous ? 1 : -1;
            if (direction == 0) direction = d;
            EXPECT_EQ(d, direction) << "slot " << slot << " made out of order";
        }
        previous = at;
    }
    EXPECT_TRUE(Sound().GetMixer().IsCreated());
    // The mixer is given all eight slots, including slot 4 that has no manager, so map state
    // numbers and slot numbers stay the same.
    EXPECT_EQ(Sound().GetMixer().GetParams().mNumMapStates, 8);
    EXPECT_EQ(Sound().GetMixer().GetParams().mAllocator, &g_DMixCoreAllocator);
}

TEST_F(AudioSystem, WithSoundOffThePoolIsSmallNothingElseExistsAndLoadsCallBackAtOnce) {
    // Has to be set before StartAudio, because start-up picks the pool size and decides what to
    // create from this switch.
    IsSoundEnabled = 0;
    StartAudio();
    ASSERT_NE(g_pUqXSound, nullptr);
    EXPECT_EQ(gAudioMemoryManager.GetPoolSize(), 16384);
    EXPECT_EQ(Sound().GetWrapper(), nullptr);
    EXPECT_FALSE(Sound().GetMixer().IsCreated());
    for (CSTATEMGR_Base* m : UqXSound::m_pStateMgr) EXPECT_EQ(m, nullptr);
    sCalls = 0;
    // Only its address matters: it is a unique value to recognise when the callback hands its
    // parameter back.
    int token = 0;
    LoadAemsFrontEnd(&UqxCount, &token);
    EXPECT_EQ(sCalls, 1) << "before returning";
    EXPECT_EQ(sParam, &token);
    LoadAemsInGame(&UqxCount, &token);
    EXPECT_EQ(sCalls, 2);
    EXPECT_EQ(Sound().GetStreamManager(), nullptr);
    Sound().Update(0.02f);
    // The object exists with sound off, but its frame returns before the update counter is raised.
    EXPECT_EQ(Sound().GetUpdates(), 0);
}

TEST_F(AudioSystem, TheFrameSkipsAfterPhaseChangesAndRunsTheManagersEvenAtStepZero) {
    StartAudio();
    sCalls = 0;
    LoadAemsFrontEnd(&UqxCount, nullptr);
    EXPECT_EQ(sCalls, 0) << "the callback waits for the audio frame";
    // Taken after the load, so the difference below covers just the three Update calls made by the
    // helper: two skipped and one that ran.
    const int services = Sound().GetServices();
    EXPECT_EQ(FramesThatDidNothing(), 2) << "two frames after the front-end load";
    EXPECT_EQ(Sound().GetServices(), services + 1) << "the skipped frames served nothing";
    EXPECT_EQ(sCalls, 1) << "the first frame that ran made the callback";
    Sound().Update(0.02f);
    EXPECT_EQ(sCalls, 1) << "once";

    CSTATEMGR_Base& music = *UqXSound::m_pStateMgr[1];
    // Fresh baselines, since the frames above have already called this manager.
    const int params = music.GetUpdateParamsCalls(), updates = music.GetProcessUpdateCalls(), ran = Sound().GetUpdates();
    Sound().Update(-0.02f);
    EXPECT_EQ(Sound().GetUpdates(), ran) << "a negative step does nothing";
    EXPECT_EQ(music.GetUpdateParamsCalls(), params);
    // Zero is a valid step and differs from a negative one: the frame runs and both manager calls
    // are made, with 0 passed on. A paused game relies on this, as its managers get a step of 0.
    Sound().Update(0.0f);
    EXPECT_EQ(music.GetUpdateParamsCalls(), params + 1);
    EXPECT_EQ(music.GetProcessUpdateCalls(), updates + 1);
    EXPECT_EQ(music.GetLastParamsStep(), 0.0f);

    UnloadAemsFrontEnd();
    LoadAemsInGame(&UqxCount, nullptr);
    // One update is enough for the callback here, so an in-game load arms no skipped frames as the
    // front-end load does.
    Sound().Update(0.02f);
    EXPECT_EQ(sCalls, 2);
    Sound().StartNewGamePlay();
    EXPECT_EQ(FramesThatDidNothing(), 1) << "one frame after a gameplay start";
}

TEST_F(AudioSystem, GameModesAndMixMapsFollowTheRaceAndThePlayers) {
    // Two maps told apart by size: the second drives one more object.
    kltools::MixMapDesc desc;
    desc.states.resize(1);
    desc.states[0].master.push_back({0, 0x40000010u, {}, 0, {0}});
    const std::vector<uint8_t> one = kltools::WriteMixMap(desc);
    // Added to the same description, so the second image holds both entries and comes out larger.
    // The block size alone then tells which file was loaded.
    desc.states[0].master.push_back({0, 0x40000020u, {}, 0, {0}});
    const std::vector<uint8_t> two = kltools::WriteMixMap(desc);
    const int kOne = int(one.size()), kTwo = int(two.size());
    DiscFile("SOUND/MixMaps/MAPOUTPUTCIRCUIT.mxb", std::string(one.begin(), one.end()));
    DiscFile("SOUND/MixMaps/MAPOUTPUTTWOCIRC.mxb", std::string(two.begin(), two.end()));
    StartAudio();
    // Static because the hooks below are plain function pointers: only a lambda without captures
    // converts to one, and such a lambda can read statics but not ordinary locals.
    static int sRaceMode, sUsers;
    gUqXSoundGameCalls.mGetRaceMode = [] { return sRaceMode; };
    Sim::gMainCalls.mCountLocalPlayers = [] { return sUsers; };
    LoadAemsFrontEnd(nullptr, nullptr);
    EXPECT_EQ(FramesThatDidNothing(), 2);
    EXPECT_EQ(Sound().GetSndGameMode(), eSND_GAMEMODE_FRONTEND);
    EXPECT_EQ(Sound().GetMixMapIndex(), 0);
    ASSERT_NE(UqXSound::m_pMixMap, nullptr);
    EXPECT_EQ(bGetMallocSize(UqXSound::m_pMixMap), kOne);
    EXPECT_TRUE(bIsInMemoryPool(AudioMemoryPool, UqXSound::m_pMixMap));
    UnloadAemsFrontEnd();
    EXPECT_EQ(UqXSound::m_pMixMap, nullptr);
    LoadAemsInGame(nullptr, nullptr);
    // The load alone sets the in-game mode. The race mode and the player count are first looked at
    // by StartNewGamePlay.
    EXPECT_EQ(Sound().GetSndGameMode(), eSND_GAMEMODE_INGAME);
    // The mode follows the race and the map follows the players, except in a drag race. Without a
    // race (-1) two users still get map 1, while race mode 3 with two users gets map 0.
    const struct {
        int mRaceMode, mUsers;
        eSndGameMode mMode;
        int mMap;
    } cases[] = {
        {-1, 1, eSND_GAMEMODE_NORACE, 0},  {-1, 2, eSND_GAMEMODE_NORACE, 1},  {1, 1, eSND_GAMEMODE_INGAME, 0},
        {1, 2, eSND_GAMEMODE_INGAME, 1},   {4, 2, eSND_GAMEMODE_INGAME, 1},   {3, 1, eSND_GAMEMODE_DRAGRACE, 0},
        {3, 2, eSND_GAMEMODE_DRAGRACE, 0}, // a drag race always takes map 0
    };
    for (const auto& c : cases) {
        sRaceMode = c.mRaceMode;
        sUsers = c.mUsers;
        // Read just before the start, because the start moves the current mode into the previous
        // one.
        const eSndGameMode before = Sound().GetSndGameMode();
        const unsigned seed = SoundRandomSeed;
        Sound().StartNewGamePlay();
        EXPECT_NE(SoundRandomSeed, seed) << "each gameplay start reseeds the audio's draws";
        EXPECT_EQ(Sound().GetSndGameMode(), c.mMode) << c.mRaceMode << " " << c.mUsers;
        EXPECT_EQ(Sound().GetPreviousSndGameMode(), before);
        EXPECT_EQ(Sound().GetMixMapIndex(), c.mMap) << c.mRaceMode << " " << c.mUsers;
        ASSERT_NE(UqXSound::m_pMixMap, nullptr);
        EXPECT_EQ(bGetMallocSize(UqXSound::m_pMixMap), c.mMap == 0 ? kOne : kTwo);
        EXPECT_TRUE(Sound().GetMixer().HasMap());
        for (CSTATEMGR_Base* m : UqXSound::m_pStateMgr)
            if (m) {
                EXPECT_EQ(m->GetWorldMode(), c.mMode);
            }
        // The helper skips one frame and then runs one. That running frame copies the current mode
        // into the previous mode, so a mode change is visible as a difference only until then.
        EXPECT_EQ(FramesThatDidNothing(), 1);
        EXPECT_EQ(Sound().GetPreviousSndGameMode(), c.mMode) << "the frame brings the previous mode up";
    }
    CloseSound();
    EXPECT_EQ(UqXSound::m_pMixMap, nullptr);
    EXPECT_EQ(NIS_RevManager::Get().GetCloses() > 0, true);
    for (CSTATEMGR_Base* m : UqXSound::m_pStateMgr)
        if (m) {
            EXPECT_FALSE(m->IsInWorld());
        }
}

TEST_F(AudioSystem, AMixMapOfNoBytesIsNoMap) {
    // The file exists but is empty, which must end the same way as a missing file: no map pointer
    // and a mixer without a map.
    DiscFile("SOUND/MixMaps/MAPOUTPUTCIRCUIT.mxb", "");
    StartAudio();
    LoadAemsFrontEnd(nullptr, nullptr);
    EXPECT_EQ(UqXSound::m_pMixMap, nullptr);
    EXPECT_FALSE(Sound().GetMixer().HasMap());
    EXPECT_EQ(gAudioMemoryManager.GetFallbacks(), 0);
}

TEST_F(AudioSystem, ARestartRebuildsTheCommonPlayerAndTheMapAndStopsEveryStreamButTheMusic) {
    kltools::MixMapDesc desc;
    desc.states.resize(1);
    desc.states[0].master.push_back({0, 0x40000010u, {}, 0, {0}});
    const std::vector<uint8_t> map = kltools::WriteMixMap(desc);
    DiscFile("SOUND/MixMaps/MAPOUTPUTCIRCUIT.mxb", std::string(map.begin(), map.end()));
    StartAudio();
    LoadAemsInGame(nullptr, nullptr);
    Sound().StartNewGamePlay();
    ASSERT_NE(Sound().GetCommonPlayer(), nullptr);
    // Trigger 10 belongs to the common range. The play count of 1 marks this player, so a count of
    // 0 after the restart shows that a new object took its place.
    Sound().PlayUISoundFX(10);
    EXPECT_EQ(Sound().GetCommonPlayer()->GetPlays(), 1);
    const void* firstMap = UqXSound::m_pMixMap;
    ASSERT_NE(firstMap, nullptr);
    // A second of tone queued on every channel there is.
    kltools::SoundStreamSpec tone;
    tone.mCodec = 7;
    tone.mSampleRate = 32000;
    tone.mChannels = {kltools::ToneSamples(500, 32000, 32000, 8000)};
    tone.mChunkSamples = 960;
    // The channels receive a raw pointer into this vector. It stays in scope until the end of the
    // test, after the unload has dropped the stream manager, so the pointer is valid for as long
    // as a request could use it.
    std::vector<u8> data = kltools::WriteStream({tone});
    UqXS_StreamManager& streams = *Sound().GetStreamManager();
    for (int t : {0, 1, 2}) {
        ASSERT_NE(streams.GetStreamChannel(t), nullptr) << t;
        ASSERT_GE(streams.GetStreamChannel(t)->AddToStream(0, data.data(), 0, 0), 0) << t;
    }
    Sound().StartNewGamePlay();
    ASSERT_NE(Sound().GetCommonPlayer(), nullptr);
    EXPECT_EQ(Sound().GetCommonPlayer()->GetPlays(), 0) << "a new common player";
    EXPECT_TRUE(Sound().GetCommonPlayer()->IsInitialized());
    EXPECT_NE(UqXSound::m_pMixMap, nullptr);
    EXPECT_TRUE(Sound().GetMixer().HasMap()) << "the map built again";
    EXPECT_EQ(bGetMallocSize(UqXSound::m_pMixMap), int(map.size()));
    for (int t : {0, 1, 2}) {
        SNDSTREAMSTATUS status{};
        ASSERT_EQ(streams.GetStreamChannel(t)->GetStatus(&status), 0);
        // Channel 1 carries the music and keeps its one request across the restart. Channels 0 and
        // 2 must have lost theirs.
        EXPECT_EQ(status.mRequests, t == 1 ? 1 : 0) << "channel " << t;
    }
    EXPECT_EQ(Sound().GetGamePlayStarts(), 2);
    UnloadAemsInGame();
    EXPECT_EQ(Sound().GetStreamManager(), nullptr);
    EXPECT_EQ(Sound().GetCommonPlayer(), nullptr);
}

TEST_F(AudioSystem, AnInGameLoadUnloadedBeforeItsBankIsInIsNeverCalledBack) {
    DiscFile("SOUND/INGAME.BNK", std::string(4096, 'x')); // read, never registered
    StartAudio();
    sCalls = 0;
    LoadAemsInGame(&UqxCount, nullptr);
    // Confirms that the load is still under way, since the test is about an unload that overtakes
    // it.
    ASSERT_TRUE(Sound().AreResourceLoadsPending());
    UnloadAemsInGame();
    // Drives the file system without running an audio frame, so the read can finish while no
    // callback could be made yet. The count bounds the wait if the load never settles.
    for (int i = 0; i < 3000 && gAEMSMgr->AreResourceLoadsPending(); ++i) {
        bServiceFileSystem();
        ServiceQueuedFiles();
        THREAD_yield(1);
    }
    EXPECT_FALSE(gAEMSMgr->AreResourceLoadsPending());
    // This is the frame in which a waiting callback would be made, so the count of 0 below shows
    // that the unload dropped it.
    Sound().Update(0.02f);
    EXPECT_EQ(sCalls, 0);
    EXPECT_EQ(gAEMSMgr->GetNumListedAssets(), 0) << "its memory went back";
    // The next load of the region is called back as usual, in an audio frame.
    LoadAemsInGame(&UqxCount, nullptr);
    // Unlike the wait above, this one also calls Update, because finished loads are reported from
    // the audio frame only.
    for (int i = 0; i < 3000 && sCalls == 0; ++i) {
        bServiceFileSystem();
        ServiceQueuedFiles();
        Sound().Update(0.02f);
        THREAD_yield(1);
    }
    // The caller is told even though the bank could not be registered; otherwise whoever waits for
    // the load would wait for ever.
    EXPECT_EQ(sCalls, 1);
    EXPECT_EQ(GetInGameSoundBankHandle(), -1) << "a damaged bank is not registered";
}

TEST_F(AudioSystem, MenuTriggersGoToTheirPlayers) {
    StartAudio();
    LoadAemsFrontEnd(nullptr, nullptr);
    UqXCommon& common = *Sound().GetCommonPlayer();
    UqXFrontEnd& frontEnd = *Sound().GetFrontEndPlayer();
    // The counts are running totals, not plays per trigger. Trigger 200 raises the front end from
    // 0 to 1, 399 falls between the ranges and changes neither, and 419 is the last one to reach
    // the common player.
    const struct {
        int mTrigger;
        int mCommon, mFrontEnd; // plays after it
    } cases[] = {{0, 1, 0},   {198, 2, 0}, {199, 2, 0}, {200, 2, 1}, {398, 2, 2},
                 {399, 2, 2}, {400, 3, 2}, {419, 4, 2}, {420, 4, 2}, {1000, 4, 2}};
    for (const auto& c : cases) {
        Sound().PlayUISoundFX(c.mTrigger);
        EXPECT_EQ(common.GetPlays(), c.mCommon) << c.mTrigger;
        EXPECT_EQ(frontEnd.GetPlays(), c.mFrontEnd) << c.mTrigger;
    }
    // Triggers 420 and 1000 came later but were ignored, so they must not show up as the last
    // trigger either.
    EXPECT_EQ(common.GetLastTrigger(), 419);
    EXPECT_EQ(frontEnd.GetLastTrigger(), 398);
}

TEST_F(AudioSystem, LookupsFindObjectsAndControllersByRuntimeID) {
    StartAudio();
    EXPECT_EQ(Sound().GetSFXBase_Object(int(SndID::kNISStreamObject)), nullptr) << "not in the world yet";
    LoadAemsFrontEnd(nullptr, nullptr);
    // Reading the id: the top three bits are the kind (010 is an object), bits 16 and up the
    // manager, bits 11 and up the state, and bits 4 and up the number. So 0x40000040 is manager 0,
    // state 0, object 4, and 0x40000840 differs only in asking for state 1.
    SFX_Base* nis = Sound().GetSFXBase_Object(0x40000040);
    ASSERT_NE(nis, nullptr);
    EXPECT_STREQ(nis->GetTypeName(), "SFXObj_NISStream");
    EXPECT_EQ(Sound().GetSndBase_Object(0x40000040), nis);

    struct Controller : SFXCTL {
        using SFXCTL::SFXCTL;
        // 34 characters, longer than the label buffer, which the truncation check at the end
        // needs.
        const char* GetTypeName() const override { return "SFXCTL_ForALongTimeNamedController"; }
    } controller(0x80000030);
    CSTATE_Base* mainMap = UqXSound::m_pStateMgr[0]->GetStateObj(0);
    ASSERT_NE(mainMap, nullptr);
    // Number 3 matches the 0x30 in the controller ids of the table below.
    mainMap->SetSFXCTLObject(3, &controller);
    const struct {
        u32 mID;
        const void* mSFX;
        const void* mSnd;
    } cases[] = {
        {0x40000040, nis, nis},
        {0x80000030, nullptr, &controller}, // kind 100
        {0xA0000030, nullptr, &controller}, // kind 101
        {0x40000020, nullptr, nullptr},     // no object 2: its class is not registered
        {0x60000040, nullptr, nullptr},     // kind 011: neither
        {0x40000840, nullptr, nullptr},     // state 1: none
        {0x40040040, nullptr, nullptr},     // manager 4: no manager
        {0x40080040, nullptr, nullptr},     // manager 8: outside the table
        {0x40FF0040, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Ids with the top bit set turn negative as int: 0x80000030 becomes -2147483600. The
        // lookups have to treat the value as bits, not as a signed number.
        EXPECT_EQ(Sound().GetSFXBase_Object(int(c.mID)), c.mSFX) << std::hex << c.mID;
        EXPECT_EQ(Sound().GetSndBase_Object(int(c.mID)), c.mSnd) << std::hex << c.mID;
    }
    // The allocation label stays inside its 32 bytes.
    Sound().SetCsisName(&controller);
    // A space and the 34-character name need 35 characters, but the 32-byte buffer holds 31 plus
    // the terminator.
    EXPECT_EQ(std::strlen(Sound().GetCsisName()), 31u);
    EXPECT_EQ(std::strncmp(Sound().GetCsisName(), " SFXCTL_ForALongTime", 20), 0);
    // The controller lives on this test's stack, so the state must let go of it before the
    // function returns. The checks since it was attached are EXPECTs, which do not leave the
    // function, so this line is reached even when one fails.
    mainMap->SetSFXCTLObject(3, nullptr);
}

TEST_F(AudioSystem, TheCutSceneStreamCountsAsQueuedWhenCutSceneAudioIsOff) {
    StartAudio();
    LoadAemsInGame(nullptr, nullptr);
    Sound().StartNewGamePlay();
    // Idle and after a cut-scene the stream counts as buffered: the countdown
    // waits only for a stream that was queued and has not buffered yet.
    EXPECT_TRUE(Sound().IsNISStreamQueued()) << "nothing queued";
    Sound().QueueNISStream(0x1234, 0, nullptr);
    EXPECT_TRUE(Sound().IsNISStreamQueued()) << "a scene without cut-scene settings queues nothing";
    Sound().NISFinished();
    EXPECT_TRUE(Sound().IsNISStreamQueued()) << "after the cut-scene";
    IsNISAudioEnabled = 0;
    EXPECT_TRUE(Sound().IsNISStreamQueued()) << "callers never wait for a stream that will not come";
}

// The sample disc's audio settings in a vault of their own.
class AudioSettings : public AudioSystem {
protected:
    void SetUp() override {
        AudioSystem::SetUp();
        // Clears any database left over, so the settings found by these tests come from the vault
        // built here alone.
        AttribTest::DestroyDatabase();
        kltools::VaultWriter w("db");
        w.AddDatabase(kltools::kAudioSystemClassCount, {{"Attrib::RefSpec", 12}, {"Attrib::StringKey", 8}});
        kltools::AddSampleAudioSystem(w);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        // Must come first, while the vault is still loaded. The pack is released next and the
        // database last, so nothing is destroyed while something still refers to it.
        UqXSoundResetForTests(); // its settings hold references into the vault
        mPack.reset();
        AttribTest::DestroyDatabase();
        AudioSystem::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// At file scope so that the captureless language hook can read it.
int sLanguage = 0;

TEST_F(AudioSettings, EachLanguageReadsItsElementAndEveryOtherOneElementZero) {
    StartAudio();
    // Creates the settings instance, which needs both the system from StartAudio and the vault
    // loaded in SetUp.
    InitializeSoundLoad();
    ASSERT_NE(Sound().GetAudioSettings(), nullptr);
    EXPECT_EQ(Sound().GetAudioSettings()->GetCollection(), AudioSystemKeys::kMainCollection);
    BuildRegion::gCurrentLanguage = [] { return sLanguage; };
    // The order matters for the fallback: Dutch follows Russian, so index 0 there shows that the
    // refresh goes back to the first element and does not keep element 6 from the pass before.
    const struct {
        int mLanguage;
        int mIndex;
    } cases[] = {{BuildRegion::kEnglish, 0}, {BuildRegion::kFrench, 1},   {BuildRegion::kGerman, 2},
                 {BuildRegion::kItalian, 3}, {BuildRegion::kSpanish, 4},  {BuildRegion::kJapanese, 5},
                 {BuildRegion::kRussian, 6}, {BuildRegion::kDutch, 0},    {BuildRegion::kPolish, 0},
                 {BuildRegion::kSwedish, 0}, {BuildRegion::kFinnish, 0}};
    for (const auto& c : cases) {
        sLanguage = c.mLanguage;
        // The language is read during the refresh, so changing it has no effect on the settings
        // until this call.
        Sound().RefreshLocalAttr();
        ASSERT_NE(Sound().GetLanguageSettings(), nullptr);
        // A collection is identified by the hash of its name, so the expected name is hashed
        // before the comparison.
        EXPECT_EQ(Sound().GetLanguageSettings()->GetCollection(),
                  stringhash32(AudioSystemKeys::kSampleLanguageCollections[c.mIndex]))
            << "language " << c.mLanguage;
    }
}

} // namespace
