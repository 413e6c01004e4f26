// The music object in the audio system's music state: the front end's score
// when the music is silent, events not sent twice unless forced, the state
// and mode each message leaves, the gain the mix gives and the song choice
// that repeats from the same seed; the music stream file the audio settings
// name, which must be a file of the disc inside the music's folder.
#include "audio/music.h"

#include "audio/system/aems_manager.h"
#include "audio/system/audio_test_support.h"
#include "audio/vibelist.h"
#include "data/dal_manager.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "messages/messages_test_util.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/audiosystem_writer.h"
#include "tools/attrib/vault_writer.h"
#include "tools/snd/mixmap_writer.h"
#include "tools/snd/wsd_map_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kltools::WsdActionOf;

constexpr u32 kTrackBit = 1u;
// Songs 0 and 1 of the playlist (tracks 0x21 and 0x22), their events in the map.
constexpr u32 kSongEvents[2] = {0x1000A01, 0x1000A02};
std::vector<VibelistSong> sSongs;

int ReadSongs(VibelistSong* out, int max) {
    int n = 0;
    for (const VibelistSong& s : sSongs)
        if (n < max) out[n++] = s;
    return n;
}
u32 EventOfSong(u32 track, bool) { return track == 0x21 ? kSongEvents[0] : track == 0x22 ? kSongEvents[1] : 0; }

// The game the messages come from: a race status, a hub of organisation 2
// when asked, and the player's car in every racer message.
struct TestGame {
    bool mRace = false, mPractice = false;
    int mHub = -1, mRaceType = -1, mRaceMode = -1;
};
TestGame sGame;

// A host that keeps the gain the engine passes on.
struct GainHost : Path::IPathTrack {
    float mGain = -1.0f;
    void GetPathStatus(PATHSTATUS* s) override { *s = PATHSTATUS{}; }
    bool ReadyForNewRequest() override { return true; }
    s32 TimeRemaining() override { return 0; }
    int Play(int, u32, int, int, u32) override { return 1; }
    void SetGain(float g) override { mGain = g; }
};

std::vector<u8> TestMap() {
    kltools::WsdMap m;
    m.mSegments = {{0, 3200}};
    kltools::WsdNode n;
    n.mKind = 1;
    m.mNodes = {n};
    for (u32 id : {SFXObj_Music::kFrontEndScore, SFXObj_Music::kInGameScore, SFXObj_Music::kTotalledStinger,
                   SFXObj_Music::kRaceDoneStinger, 0x103ADD2u, kSongEvents[0], kSongEvents[1]})
        m.mEvents.push_back({id & 0xFFFFFFu, 0, false, 0, {WsdActionOf(kTrackBit, 4, 0, 0, 0u << 16 | 0xFF00)}});
    return kltools::WriteWsdMap(m);
}

// The sample disc's audio settings (with its music when asked) in a vault of
// their own, over an allocator of the test's: the database's own one would
// live in the heap the fixture resets.
struct SampleAudioVault {
    explicit SampleAudioVault(bool withMusic) {
        AttribTest::DestroyDatabase();
        mPrevious = AttribAlloc::OverrideAllocator(&mAlloc);
        kltools::VaultWriter w("db");
        w.AddDatabase(kltools::kAudioSystemClassCount, {{"Attrib::RefSpec", 12}, {"Attrib::StringKey", 8}, {"int", 4}});
        kltools::AddSampleAudioSystem(w, withMusic);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
    }
    ~SampleAudioVault() {
        mPack.reset();
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPrevious);
    }
    SampleAudioVault(const SampleAudioVault&) = delete;
    SampleAudioVault& operator=(const SampleAudioVault&) = delete;
    bool Loaded() const { return mPack && mPack->mVault; }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPrevious = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// The messages' queues come from a heap of their own, which outlives the
// tests' heap resets: started once for every fixture here.
void StartMessagesOnce() {
    if (Verude::System::mObj) return;
    EventSys::InitParameters p;
    p.mAllocator = &MessagesTest::Allocator();
    p.mBufferSizes[0] = p.mBufferSizes[1] = 16384;
    p.mStartMessages = true;
    EventSys::Init(&p);
}

class MusicObject : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        ASSERT_TRUE(ProvideMusicClasses());
        StartMessagesOnce();
        mSavedPlaylist = gVibelistCalls;
        mSavedGame = gMusicGameCalls;
        sSongs = {{0, 0x21, 2}, {1, 0x22, 2}};
        sGame = TestGame{};
        gVibelistCalls.mReadPlaylist = &ReadSongs;
        gMusicGameCalls.mSongEvent = &EventOfSong;
        gMusicGameCalls.mSongMayPlay = [](u32, int) { return true; };
        gMusicGameCalls.mHasRaceStatus = [] { return sGame.mRace; };
        gMusicGameCalls.mHubOrganisation = [] { return sGame.mHub; };
        gMusicGameCalls.mIsPracticeMode = [] { return sGame.mPractice; };
        gMusicGameCalls.mRaceType = [] { return sGame.mRaceType; };
        gMusicGameCalls.mRaceMode = [] { return sGame.mRaceMode; };
        gMusicGameCalls.mIsPlayerCar = [](const void*) { return true; };
        VibelistResetForTests();
        InitializeVibelist(true, 1);
        StartAudio();
        LoadAemsFrontEnd(nullptr, nullptr);
        ASSERT_NE(g_pSFXObj_Music, nullptr);
        ASSERT_NE(g_pSFXCTL_Music, nullptr);
        mMusic = g_pSFXObj_Music;
        // The map the disc would give, and a host track in place of the stream.
        mMap = TestMap();
        stWSParms& p = mMusic->GetParms();
        p.mMapFile = mMap.data();
        p.mMapSize = u32(mMap.size());
        g_pSFXCTL_Music->InitWSParms(&p, 0, 0);
        ASSERT_EQ(p.mMapLoaded, 1);
        mHost = new GainHost;
        ASSERT_EQ(PATH_createtrack(p.mProjectID, 100, mHost), 0);
        mMusic->SetDMixIOPtr(&mIO);
        mIO.SetDMixInputPtr(mInputs);
        mIO.SetDMixOutputPtr(mOutputs);
        mOutputs[15] = 1;
    }
    void TearDown() override {
        if (mMusic) mMusic->SetDMixIOPtr(nullptr);
        gTheDALManager.UnserveAll();
        gVibelistCalls = mSavedPlaylist;
        gMusicGameCalls = mSavedGame;
        sSongs.clear();
        VibelistResetForTests();
        AudioSystemFixture::TearDown();
    }
    // The engine took the last event and reports its song under way.
    void Progress() { mMusic->GetParms().mEventPending = 0; }
    void Output(int slot, int value) {
        u32& w = mOutputs[slot / 2];
        w = (slot & 1) ? (w & 0xFFFFu) | u32(value) << 16 : (w & 0xFFFF0000u) | u32(value);
    }
    SFXObj_Music* mMusic = nullptr;
    GainHost* mHost = nullptr; // owned by its engine track
    std::vector<u8> mMap;
    Velmoro::DMixIO mIO{SndID::kMusicObject};
    int mInputs[Velmoro::DMixIO::kInputs] = {};
    u32 mOutputs[16] = {};
    VibelistCalls mSavedPlaylist;
    MusicGameCalls mSavedGame;
};

TEST_F(MusicObject, IsTheMusicStatesObjectWithItsController) {
    EXPECT_EQ(g_pUqXSound->GetSndBase_Object(int(SndID::kMusicObject)), mMusic);
    EXPECT_STREQ(mMusic->GetTypeName(), "SFXObj_Music");
    EXPECT_TRUE(mMusic->GetFlags() & SFXObj_Music::kInitialised);
    EXPECT_EQ(mMusic->GetMode(), SFXObj_Music::kModeNone) << "nothing chosen yet in the front end";
    EXPECT_EQ(SFXCTL_Music::m_pWSParms, &mMusic->GetParms());
    EXPECT_EQ(mMusic->GetParms().mProjectID, SFXObj_Music::kProjectID);
}

TEST_F(MusicObject, SilentFrontEndMusicStartsNoSongAndSendsTheFrontEndScore) {
    gTheDALManager.ServeFloat(SFXObj_Music::kOptionFEMusic, 0.0f);
    MControlWayscore(true, 0, 0, 0).Send(Verude::kPortWayscore5);
    EXPECT_EQ(mMusic->GetState(), SFXObj_Music::kStateFrontEnd);
    EXPECT_EQ(GetVibelistState().mLastPlayed, VibelistState::kNone) << "no song was started";
    mMusic->UpdateParams(0.016f);
    EXPECT_EQ(mMusic->GetMode(), SFXObj_Music::kModeScore);
    EXPECT_EQ(mMusic->GetCurrentEvent(), SFXObj_Music::kFrontEndScore);
    EXPECT_EQ(mMusic->GetLastEventSent(), SFXObj_Music::kFrontEndScore);
    EXPECT_EQ(GetVibelistState().mLastPlayed, VibelistState::kNone);

    // With the volume up the score gives way to a song.
    gTheDALManager.ServeFloat(SFXObj_Music::kOptionFEMusic, 1.0f);
    Progress();
    mMusic->UpdateParams(0.016f);
    EXPECT_EQ(mMusic->GetMode(), SFXObj_Music::kModeLicensed);
    EXPECT_TRUE(mMusic->GetCurrentEvent() == kSongEvents[0] || mMusic->GetCurrentEvent() == kSongEvents[1]);
}

TEST_F(MusicObject, AnEventEqualToTheCurrentOneIsSentAgainOnlyWhenForced) {
    mMusic->SetState(SFXObj_Music::kStateRacing);
    ASSERT_TRUE(mMusic->SendPathEvent(SFXObj_Music::kInGameScore, false, false));
    EXPECT_FALSE(mMusic->SendPathEvent(SFXObj_Music::kTotalledStinger, true, false)) << "nothing while one is pending";
    Progress();
    EXPECT_FALSE(mMusic->SendPathEvent(SFXObj_Music::kInGameScore, false, false));
    EXPECT_EQ(mMusic->GetPreviousEvent(), SFXObj_Music::kNoEvent) << "the refused send changed nothing";
    EXPECT_TRUE(mMusic->SendPathEvent(SFXObj_Music::kInGameScore, true, false));
    EXPECT_EQ(mMusic->GetPreviousEvent(), SFXObj_Music::kInGameScore);
    EXPECT_EQ(mMusic->GetCurrentEvent(), SFXObj_Music::kInGameScore);
    // An event the map lacks is an error: the previous event is forgotten.
    Progress();
    EXPECT_FALSE(mMusic->SendPathEvent(0x1777777, false, false));
    EXPECT_EQ(mMusic->GetPreviousEvent(), 0u);
    EXPECT_EQ(mMusic->GetCurrentEvent(), SFXObj_Music::kInGameScore);
}

// In a race with no song the jukebox may play the in-game score plays on:
// each frame's look for a song that finds none leaves it alone.
TEST_F(MusicObject, InARaceWithoutASongTheScoreIsSentOnceAndPlaysOn) {
    sSongs.clear();
    InitializeVibelist(true, 1);
    sGame = {true};
    MControlWayscore(false, 0, 0, 0).Send(Verude::kPortMatchupScreen);
    ASSERT_EQ(mMusic->GetState(), SFXObj_Music::kStateRacing);
    ASSERT_TRUE(mMusic->GetFlags() & SFXObj_Music::kNoSong);
    mMusic->SetMode(SFXObj_Music::kModeLicensed); // as a race begins
    mMusic->UpdateParams(0.016f);
    EXPECT_EQ(mMusic->GetMode(), SFXObj_Music::kModeScore);
    EXPECT_EQ(mMusic->GetCurrentEvent(), SFXObj_Music::kInGameScore);
    const u32 previous = mMusic->GetPreviousEvent();
    for (int frame = 0; frame < 4; ++frame) {
        Progress();
        mMusic->UpdateParams(0.016f);
        EXPECT_EQ(mMusic->GetMode(), SFXObj_Music::kModeScore) << frame;
    }
    EXPECT_EQ(mMusic->GetPreviousEvent(), previous) << "the score was not sent again";
}

TEST_F(MusicObject, EachHandlerLeavesTheStateAndModeItsMessageCallsFor) {
    constexpr int kSame = -99;
    const struct Row {
        const char* mHandler;
        TestGame mGame;
        std::function<void()> mSend;
        int mState, mMode;
        u32 mEvent; // the current or queued event after it; 0 unchecked
    } rows[] = {
        {"MessageStartWayscore", {}, [] { MControlWayscore(true, 0, 0, 0).Send(Verude::kPortWayscore5); },
         SFXObj_Music::kStateFrontEnd, SFXObj_Music::kModeLicensed, 0},
        {"MessageSendPathEvent", {}, [] { MControlWayscore(false, 0, 0, 0).Send(Verude::kPortEvent); },
         SFXObj_Music::kStateFrontEnd, SFXObj_Music::kModeLicensed, 0},
        {"MessageJuke", {}, [] { MControlWayscore(true, 0, 0, 0).Send(Verude::kPortJuke); }, kSame, kSame, 0},
        {"MessageRestart", {}, [] { MRestartRace().Send(Verude::kPortGameplay); }, kSame, kSame, 0},
        {"MessageRoamStart", {}, [] { MNotifyRoamStarted().Send(Verude::kPortGameplay); }, kSame, kSame, 0},
        {"MessageLoadAndPlay", {}, [] { MControlWayscore(false, 0, 0, 0).Send(Verude::kPortLoadEvent); }, kSame, kSame, 0},
        {"MessageRaceStarted", {}, [] { MNotifyRaceStarted().Send(Verude::kPortGameplay); }, kSame, kSame, 0},
        {"MessageRacerStarted", {true, false, -1, 4, 1}, [] { MNotifyRacerStarted(nullptr).Send(Verude::kPortGameplay); },
         SFXObj_Music::kStateRacing, SFXObj_Music::kModeLicensed, 0},
        {"MessageEnterHub", {}, [] { MHubEntered().Send(Verude::kPortFrontend); }, kSame, kSame, 0},
        {"MessagePlayerTotalled", {true, false, 2, 6, 1},
         [] { MControlWayscore(false, 0, 0, 0).Send(Verude::kPortPlayerTotalled); }, SFXObj_Music::kStateRacing,
         SFXObj_Music::kModeStinger, SFXObj_Music::kTotalledStinger},
        {"MessageNISComplete", {}, [] { MNISComplete("nis", 0).Send(Verude::kPortGameplay); }, kSame, kSame, 0},
        {"MessageRaceFinished", {}, [] { MEnterPostRaceFlow().Send(Verude::kPortGameplay); }, kSame, kSame, 0},
        {"MessageSongAboutToStop", {}, [] { MControlWayscore(false, 0, 0, 0).Send(Verude::kPortSongAboutToStop); }, kSame,
         kSame, 0},
        {"MessagePlayerFinishedRace", {true, false, 2, 1034, 2},
         [] { MNotifyRacerFinished(nullptr, 0).Send(Verude::kPortGameplay); }, SFXObj_Music::kStateRacing,
         SFXObj_Music::kModeStinger, 0x103ADD2},
        {"MessageMatchupScreen", {true}, [] { MControlWayscore(false, 0, 0, 0).Send(Verude::kPortMatchupScreen); },
         SFXObj_Music::kStateRacing, SFXObj_Music::kModeLicensed, 0},
        {"MessagePlayJukeboxSong", {}, [] { MPlayJukeboxSong(0x22).Send(Verude::kPortFrontend); }, kSame,
         SFXObj_Music::kModeLicensed, kSongEvents[1]},
        {"MessageRacerReady", {true, true, 2, 6, 1}, [] { MNotifyRacerReady(nullptr).Send(Verude::kPortGameplay); },
         SFXObj_Music::kStateRacing, SFXObj_Music::kModeLicensed, 0},
        {"MessageFrontendScreen (kind 1)", {true}, [] { MControlWayscore(false, 0, 1, 0).Send(Verude::kPortFrontendScreen); },
         SFXObj_Music::kStateFrontEndInGame, SFXObj_Music::kModeLicensed, 0},
        {"MessageFrontendScreen (kind 8)", {}, [] { MControlWayscore(false, 0, 8, 0).Send(Verude::kPortFrontendScreen); },
         SFXObj_Music::kStateFrontEndQuiet, kSame, 0}, // without a race or the playlist mode no song is chosen
        {"MessageFrontendScreen (kind 9)", {}, [] { MControlWayscore(false, 0, 9, 0).Send(Verude::kPortFrontendScreen); },
         SFXObj_Music::kStateFrontEnd, SFXObj_Music::kModeLicensed, 0},
        {"MessageFrontendScreen (kind 10)", {true}, [] { MControlWayscore(false, 0, 10, 0).Send(Verude::kPortFrontendScreen); },
         kSame, SFXObj_Music::kModeLicensed, 0}, // no screen kind of its own: the state stays, a song starts
        {"MessageRaceDone", {}, [] { MRaceDone().Send(Verude::kPortGameplay); }, SFXObj_Music::kStatePostRace,
         SFXObj_Music::kModeStinger, SFXObj_Music::kRaceDoneStinger},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mHandler);
        // Each message meets the object with the front end's score sent and no mode or state.
        sGame = TestGame{};
        MControlWayscore(false, 0, 0, 0).Send(Verude::kPortJuke);
        Progress();
        mMusic->SetState(SFXObj_Music::kStateNone);
        mMusic->SendPathEvent(SFXObj_Music::kFrontEndScore, true, true);
        Progress();
        mMusic->SetMode(SFXObj_Music::kModeNone);
        ASSERT_EQ(mMusic->GetCurrentEvent(), SFXObj_Music::kFrontEndScore);
        sGame = r.mGame;
        const int state = mMusic->GetState(), mode = mMusic->GetMode();
        r.mSend();
        EXPECT_EQ(mMusic->GetState(), r.mState == kSame ? state : r.mState);
        EXPECT_EQ(mMusic->GetMode(), r.mMode == kSame ? mode : r.mMode);
        if (r.mEvent) {
            EXPECT_TRUE(mMusic->GetCurrentEvent() == r.mEvent || mMusic->GetQueuedEvent() == r.mEvent)
                << std::hex << mMusic->GetCurrentEvent() << " " << mMusic->GetQueuedEvent();
        } else if (r.mMode == SFXObj_Music::kModeLicensed) {
            EXPECT_TRUE(mMusic->GetCurrentEvent() == kSongEvents[0] || mMusic->GetCurrentEvent() == kSongEvents[1])
                << std::hex << mMusic->GetCurrentEvent();
        }
    }
}

TEST_F(MusicObject, TheGainIsTheMixOutputInHundredthsAsAFloat) {
    const struct {
        int mState, mMode, mSlot, mOutput;
        float mGain;
    } rows[] = {
        {SFXObj_Music::kStateFrontEnd, SFXObj_Music::kModeScore, 4, 12000, 0.47f},      // (12000 + 255) / 258 = 47
        {SFXObj_Music::kStateFrontEnd, SFXObj_Music::kModeLicensed, 0, 32767, 1.27f},   // beyond 1 before the engine clamps
        {SFXObj_Music::kStateFrontEndQuiet, SFXObj_Music::kModeLicensed, 2, 257, 0.01f},
        {SFXObj_Music::kStateRacing, SFXObj_Music::kModeScore, 5, 6000, 0.24f},
        {SFXObj_Music::kStatePostRace, SFXObj_Music::kModeStinger, 1, 3, 0.01f},
        {SFXObj_Music::kStatePostRace, SFXObj_Music::kModeStinger, 1, 2, 0.0f}, // (2 + 255) / 258 is 0
        {SFXObj_Music::kStateRacing, SFXObj_Music::kModeLicensed, 1, 0, 0.0f},
        {SFXObj_Music::kStateNone, SFXObj_Music::kModeLicensed, 0, 32767, 0.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mSlot);
        for (u32& w : mOutputs) w = 0;
        mOutputs[15] = 1;
        Output(r.mSlot, r.mOutput);
        mMusic->SetState(r.mState);
        // The mode comes from what was sent: a score, a song or a stinger.
        if (r.mMode == SFXObj_Music::kModeScore) {
            gTheDALManager.ServeFloat(SFXObj_Music::kOptionFEMusic, 0.0f);
            gTheDALManager.ServeFloat(SFXObj_Music::kOptionIGMusic, 0.0f);
            Progress();
            mMusic->UpdateParams(0.016f);
        } else if (r.mMode == SFXObj_Music::kModeStinger) {
            MRaceDone().Send(Verude::kPortGameplay);
            mMusic->SetState(r.mState);
        } else {
            MPlayJukeboxSong(0x21).Send(Verude::kPortFrontend);
        }
        gTheDALManager.UnserveAll();
        ASSERT_EQ(mMusic->GetMode(), r.mMode);
        EXPECT_FLOAT_EQ(mMusic->MixGain(), r.mGain);
        mMusic->ProcessUpdate();
        EXPECT_FLOAT_EQ(mHost->mGain, std::min(r.mGain, 1.0f));
    }
}

// A song's progress report is the moment its banner shows: the chosen
// song's title, artist and album keys (its name key with "_TITLE",
// "_ARTIST" and "_ALBUM"), and its track id as the song now playing. The
// score's report shows nothing.
TEST_F(MusicObject, ASongUnderWayQueuesItsNowPlayingBannerAndTheScoreNone) {
    static u32 sKeys[3];
    static int sBanners;
    sBanners = 0;
    gMusicGameCalls.mQueueChyron = [](u32 title, u32 artist, u32 album) {
        sKeys[0] = title, sKeys[1] = artist, sKeys[2] = album;
        ++sBanners;
    };
    gTheDALManager.ServeInt(SFXObj_Music::kOptionCurrentSong, 0);
    const u32 callback = mMusic->GetParms().mCallbackID;
    // The front end's score first: its report is dropped.
    gTheDALManager.ServeFloat(SFXObj_Music::kOptionFEMusic, 0.0f);
    mMusic->SetState(SFXObj_Music::kStateFrontEnd);
    mMusic->UpdateParams(0.016f);
    ASSERT_EQ(mMusic->GetMode(), SFXObj_Music::kModeScore);
    SFXCTL_Music::SongProgressCallback(callback, 1);
    mMusic->ProcessUpdate();
    EXPECT_EQ(sBanners, 0);
    EXPECT_EQ(mMusic->GetParms().mSongProgress, 0) << "the report is spent";
    // Then a song the jukebox chose.
    gTheDALManager.ServeFloat(SFXObj_Music::kOptionFEMusic, 1.0f);
    MControlWayscore(true, 0, 0, 0).Send(Verude::kPortWayscore5);
    ASSERT_EQ(mMusic->GetMode(), SFXObj_Music::kModeLicensed);
    const u32 track = mMusic->GetCurrentEvent() == kSongEvents[0] ? 0x21 : 0x22;
    SFXCTL_Music::SongProgressCallback(callback + 1, 1);
    mMusic->ProcessUpdate();
    EXPECT_EQ(sBanners, 0) << "another project's report";
    SFXCTL_Music::SongProgressCallback(callback, 1);
    mMusic->ProcessUpdate();
    ASSERT_EQ(sBanners, 1);
    // Without a music collection the name key is the track id itself.
    EXPECT_EQ(sKeys[0], bStringHash("_TITLE", track));
    EXPECT_EQ(sKeys[1], bStringHash("_ARTIST", track));
    EXPECT_EQ(sKeys[2], bStringHash("_ALBUM", track));
    int playing = 0;
    EXPECT_TRUE(gTheDALManager.GetInt(SFXObj_Music::kOptionCurrentSong, playing));
    EXPECT_EQ(u32(playing), track);
    EXPECT_FALSE(mMusic->IsChyronPending());
    mMusic->ProcessUpdate();
    EXPECT_EQ(sBanners, 1) << "one banner a report";
}

TEST_F(MusicObject, TheSameSeedChoosesTheSameSongs) {
    sSongs = {{0, 0x21, 2}, {1, 0x22, 2}, {2, 0x23, 2}, {3, 0x24, 2}, {4, 0x25, 2}};
    gMusicGameCalls.mSongEvent = [](u32 track, bool) { return 0x1000A00u | track; };
    auto choices = [this] {
        VibelistResetForTests();
        SoundRandomSeed = 0x1234567u;
        InitializeVibelist(true, 1);
        std::vector<u32> events;
        for (int i = 0; i < 8; ++i) events.push_back(mMusic->StartLicensedMusic(SFXObj_Music::kNoEvent));
        return events;
    };
    mMusic->SetState(SFXObj_Music::kStateFrontEnd);
    const std::vector<u32> first = choices();
    EXPECT_EQ(choices(), first);
    for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]) << "no song twice in a row";
}

// The default answer to whether a song may play in a hub reads the song's
// own `Hub` list: the sample disc's first song is for organisations 1 and 2,
// its second for 3. In a hub of 3 only the second is chosen; back in the
// front end the first returns.
TEST_F(MusicObject, ASongsHubListKeepsItOutOfAHubWhoseOrganisationItLacksUntilTheHubIsLeft) {
    const SampleAudioVault vault(true);
    ASSERT_TRUE(vault.Loaded()) << Attrib::GetVaultLoadFault();
    gMusicGameCalls.mSongMayPlay = nullptr;
    gMusicGameCalls.mSongEvent = nullptr; // the songs' collections give their events too
    const u32 forHubs1And2 = stringhash32("sample_song_1"), forHub3 = stringhash32("sample_song_2");
    sSongs = {{0, forHubs1And2, 2}, {1, forHub3, 2}};
    VibelistResetForTests();
    InitializeVibelist(true, 1);
    sGame.mRace = true;
    sGame.mHub = 3;
    mMusic->SetState(SFXObj_Music::kStateRacing);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mMusic->StartLicensedMusic(SFXObj_Music::kNoEvent), MusicKeys::kSampleSongEvents[1]) << i;
    EXPECT_TRUE(mMusic->GetFlags() & SFXObj_Music::kHubFiltered);
    mMusic->SetState(SFXObj_Music::kStateFrontEnd);
    std::set<u32> heard;
    for (int i = 0; i < 6; ++i) heard.insert(mMusic->StartLicensedMusic(SFXObj_Music::kNoEvent));
    EXPECT_FALSE(mMusic->GetFlags() & SFXObj_Music::kHubFiltered);
    EXPECT_EQ(heard, (std::set<u32>{MusicKeys::kSampleSongEvents[0], MusicKeys::kSampleSongEvents[1]}));
}

// The sample disc's mix map in the front end: the main state's volume
// controller reaches the music state's channel, so each music volume option
// governs its own states' levels and the master option both.
class MusicMix : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        ASSERT_TRUE(ProvideMusicClasses());
        StartMessagesOnce();
        const std::vector<uint8_t> map = kltools::BuildSampleMixMap(0);
        ASSERT_FALSE(map.empty());
        DiscFile("SOUND/MixMaps/MAPOUTPUTCIRCUIT.mxb", std::string(map.begin(), map.end()));
        StartAudio();
        LoadAemsFrontEnd(nullptr, nullptr);
        ASSERT_NE(g_pSFXObj_Music, nullptr);
    }
    void TearDown() override {
        gTheDALManager.UnserveAll();
        // The map's links go before the states that hold them.
        UnloadAemsFrontEnd();
        AudioSystemFixture::TearDown();
    }
};

TEST_F(MusicMix, EachMusicVolumeOptionSilencesItsOwnStatesLevels) {
    // Output slots 0, 2 and 4 are the front end's states, 1 and 5 the game's.
    const struct {
        float mMaster, mFrontEnd, mInGame;
        bool mFrontEndHeard, mInGameHeard;
    } rows[] = {
        {1.0f, 1.0f, 1.0f, true, true},
        {1.0f, 0.0f, 1.0f, false, true},
        {1.0f, 1.0f, 0.0f, true, false},
        {0.0f, 1.0f, 1.0f, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mMaster << " " << r.mFrontEnd << " " << r.mInGame);
        gTheDALManager.ServeFloat(SFXObj_Music::kOptionMaster, r.mMaster);
        gTheDALManager.ServeFloat(SFXObj_Music::kOptionFEMusic, r.mFrontEnd);
        gTheDALManager.ServeFloat(SFXObj_Music::kOptionIGMusic, r.mInGame);
        // The controller writes its inputs in one frame; the mix reads them in the next.
        for (int frame = 0; frame < 3; ++frame) g_pUqXSound->Update(0.016f);
        for (int slot : {0, 2, 4}) {
            const int level = g_pSFXObj_Music->GetDMixOutput(slot, SndBase::kDMixVolume);
            if (r.mFrontEndHeard) EXPECT_GT(level, 32000) << slot;
            else EXPECT_LT(level, 8) << slot;
        }
        for (int slot : {1, 5}) {
            const int level = g_pSFXObj_Music->GetDMixOutput(slot, SndBase::kDMixVolume);
            if (r.mInGameHeard) EXPECT_GT(level, 32000) << slot;
            else EXPECT_LT(level, 8) << slot;
        }
        // The front end's score, in state 1, is heard at the gain of its slot.
        g_pSFXObj_Music->SetState(SFXObj_Music::kStateFrontEnd);
        if (r.mFrontEndHeard) EXPECT_GT(g_pSFXObj_Music->MixGain(), 1.0f);
        else EXPECT_EQ(g_pSFXObj_Music->MixGain(), 0.0f);
    }
}

TEST(MusicStreamPath, ANameFromTheSettingsStaysInTheMusicFolderOrIsRefusedByName) {
    const std::string folder = "sound\\WSData\\";
    const std::string longest(UqXAemsManager::kPathSize - 1 - folder.size(), 'S');
    const struct {
        std::string mName;
        std::string mPath; // empty: refused
        const char* mWhy;
    } cases[] = {
        {"MUSIC.str", folder + "MUSIC.str", nullptr},
        {"songs/MUSIC.str", folder + "songs\\MUSIC.str", nullptr},
        {longest, folder + longest, nullptr},
        {"../MUSIC.str", "", "a '.' or '..' component"},
        {"songs\\..\\..\\..\\GLOBAL\\ATTRIBUTES.BIN", "", "a '.' or '..' component"},
        {"\\sound\\WSData\\MUSIC.str", "", "an absolute name"},
        {"/etc/passwd", "", "an absolute name"},
        {"C:MUSIC.str", "", "an absolute name"},
        {"songs//MUSIC.str", "", "an empty path component"},
        {longest + "S", "", "the path is longer than 127 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        kltest::ReportCapture reports;
        char path[UqXAemsManager::kPathSize];
        const bool ok = SFXCTL_Music::StreamPath(c.mName.c_str(), path);
        ASSERT_EQ(ok, !c.mPath.empty()) << reports.Get();
        if (ok) {
            EXPECT_EQ(path, c.mPath);
            EXPECT_EQ(reports.Get(), "");
        } else {
            EXPECT_EQ(reports.Get(), "sound data: music stream file \"" + c.mName + "\": " + c.mWhy + "; no music stream\n");
        }
    }
}

// The controller with the sample disc's audio settings, which name the music
// stream file, and a map whose one segment runs 12,800 bytes into the stream
// (3,200 samples at the 4 bytes a sample the next segment's offset gives).
class MusicStreamFile : public kltest::AudioSystemFixture {
protected:
    static constexpr int kMapStreamBytes = 12800;
    void SetUp() override {
        AudioSystemFixture::SetUp();
        mVault = std::make_unique<SampleAudioVault>(false);
        ASSERT_TRUE(mVault->Loaded()) << Attrib::GetVaultLoadFault();
        ASSERT_TRUE(ProvideMusicClasses());
        StartMessagesOnce();
        StartAudio();
        LoadAemsFrontEnd(nullptr, nullptr);
        ASSERT_NE(g_pSFXObj_Music, nullptr);
        ASSERT_NE(g_pSFXCTL_Music, nullptr);
        kltools::WsdMap m;
        m.mSegments = {{0, 3200}, {100, 3200}};
        kltools::WsdNode n;
        n.mKind = 1;
        m.mNodes = {n};
        m.mEvents.push_back({SFXObj_Music::kFrontEndScore & 0xFFFFFFu, 0, false, 0, {WsdActionOf(kTrackBit, 4, 0, 0, 0xFF00)}});
        mMap = kltools::WriteWsdMap(m);
        mOutside = mDisc.string() + "_outside";
        std::filesystem::create_directories(mOutside);
    }
    void TearDown() override {
        if (g_pSFXObj_Music && g_pSFXCTL_Music) g_pSFXCTL_Music->DestroyTrack(&g_pSFXObj_Music->GetParms());
        UqXSoundResetForTests(); // its settings hold references into the vault
        mVault.reset();
        std::filesystem::remove_all(mOutside);
        AudioSystemFixture::TearDown();
    }
    // Binds the map afresh; the reports it made.
    std::string Bind() {
        stWSParms& p = g_pSFXObj_Music->GetParms();
        g_pSFXCTL_Music->DestroyTrack(&p);
        p.mMapFile = mMap.data();
        p.mMapSize = u32(mMap.size());
        kltest::ReportCapture reports;
        g_pSFXCTL_Music->InitWSParms(&p, 0, 0);
        EXPECT_EQ(p.mMapLoaded, 1);
        return reports.Get();
    }
    std::unique_ptr<SampleAudioVault> mVault;
    std::vector<u8> mMap;
    std::filesystem::path mOutside; // a directory beside the disc, not on it
};

TEST_F(MusicStreamFile, OnlyAFileOfTheDiscLongEnoughForTheMapMakesTheStreamTrack) {
    namespace fs = std::filesystem;
    const fs::path file = mDisc / "sound" / "WSData" / AudioSystemKeys::kSampleMusicStreamFile;
    const std::string path = std::string("sound\\WSData\\") + AudioSystemKeys::kSampleMusicStreamFile;
    const std::string missing = "sound data: " + path + ": no such music stream file on the disc; no music stream\n";
    const struct {
        const char* mWhat;
        std::function<void()> mPlace;
        std::string mReport; // empty: the track is made
    } cases[] = {
        {"no file", [] {}, missing},
        {"a link to a file beside the disc",
         [&] {
             kltest::WriteHostFile(mOutside / "SECRET.str", std::string(kMapStreamBytes, '\0'));
             fs::create_directories(file.parent_path());
             fs::create_symlink(mOutside / "SECRET.str", file);
         },
         missing},
        {"a folder of that name", [&] { fs::create_directories(file); }, missing},
        {"a file short of the map's segments",
         [&] { kltest::WriteHostFile(file, std::string(kMapStreamBytes / 2, '\0')); },
         "sound data: " + path + ": the music map plays to 0x3200, past the file's 6400 bytes; no music stream\n"},
        {"a file as long as the map plays", [&] { kltest::WriteHostFile(file, std::string(kMapStreamBytes, '\0')); }, ""},
    };
    // In this order: the disc keeps an entry once found, and a link put in
    // a found entry's place would be opened through it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        fs::remove_all(mDisc / "sound");
        c.mPlace();
        const std::string reports = Bind();
        if (c.mReport.empty()) {
            EXPECT_NE(g_pSFXCTL_Music->GetStreamImp(), nullptr) << reports;
            EXPECT_EQ(reports, "");
        } else {
            EXPECT_EQ(g_pSFXCTL_Music->GetStreamImp(), nullptr);
            EXPECT_NE(reports.find(c.mReport), std::string::npos) << reports;
        }
    }
}

} // namespace
