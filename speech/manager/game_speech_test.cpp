// The game speech module: the speech index and its bank table, and the
// playback of events on a scripted stream: history, hold time, interrupts,
// the volume from the speech object's mix and the sharing of sample records.
#include "speech/manager/game_speech.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/audio_test_support.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_random.h"
#include "sndlib/stream/snd_stream.h"
#include "speech/manager/speech_index_format.h"
#include "speech/manager/speech_test_support.h"
#include "tools/attrib/speech_attrib_writer.h"
#include "tools/speech/speech_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Speech::BankRecord;
using Speech::GameSpeech;
using Speech::Manager;
using Speech::ScheduledSpeechEvent;

unsigned gGameSpeechNow = 4000; // WorldTimer

std::vector<u8> BankHeader(u16 id) {
    kltools::SpeechBankDesc bank;
    bank.mBankId = id;
    bank.mParmCount = 1;
    bank.mDataLength = 2;
    for (u16 i = 0; i < 2; ++i) bank.mSamples.push_back({i, {u8(i)}});
    return kltools::WriteSpeechBank(bank);
}

// A stream the test moves by hand: the queued requests and the state and
// played time of the first.
class ScriptedStream : public Speech::SpeechStream {
public:
    int GetStatus(SNDSTREAMSTATUS* out) override {
        out->mRequests = mRequests;
        out->mFirstRequest = mRequests > 0 ? mFirst : -1;
        out->mQueuedMs = 0;
        return 0;
    }
    int GetRequestStatus(int, SNDSTREAMREQSTATUS* out) override {
        *out = {mState, mPlayedMs, 0, 0};
        return 0;
    }
    int Queue(const char* file, long position) override {
        mFiles.push_back(file);
        mPositions.push_back(position);
        mFirst = mNextId;
        ++mRequests;
        return mNextId++;
    }
    void SetVolPercent(int percent) override { mVolume = percent; }
    void SetAz(int) override {}
    void Stop() override {
        ++mStops;
        mRequests = 0;
    }
    bool AlmostDone() override { return mRequests == 0; }

    int mRequests = 0, mFirst = -1, mNextId = 100, mState = 0, mPlayedMs = 0;
    int mVolume = -1, mStops = 0;
    std::vector<std::string> mFiles;
    std::vector<long> mPositions;
};

class GameSpeechTest : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        // The generator lives in memory the fixture's heap reset takes away.
        Sim::RandomResetForTests();
        AudioSystemFixture::SetUp();
        AttribTest::DestroyDatabase();
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAttribAlloc);
        bMemoryInit(); // the heap pools over the low arenas, as the console has them
        gAudioMemoryManager.InitMemoryPool(eAUDMEMPOOL_AUDIO, 1 << 20);
        Manager::ResetForTests();
        gGameSpeechNow = 4000;
        Speech::gManagerCalls = {};
        Speech::gManagerCalls.mWorldTimer = [] { return gGameSpeechNow; };
        Speech::gManagerCalls.mCreateGameSpeech = []() -> Speech::Module* { return new GameSpeech; };
        mIn.fill(0);
        mOut.fill(0);
        mIO.SetDMixInputPtr(mIn.data());
        mIO.SetDMixOutputPtr(mOut.data());
        mObject.SetDMixIOPtr(&mIO);
    }
    void TearDown() override {
        Manager::ResetForTests();
        Speech::gManagerCalls = {};
        mPack.reset();
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
        AudioSystemFixture::TearDown();
    }
    // The collections, the manager in race mode and its module on the scripted stream.
    GameSpeech& Start(const std::vector<kltools::SpeechCollectionDesc>& events, bool oneBank = true) {
        mPack.reset();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::SpeechVault(events)}), "db");
        EXPECT_NE(mPack->mVault, nullptr);
        Manager::Init(1);
        auto* m = static_cast<GameSpeech*>(Manager::GetSpeechModule(1));
        m->SetStream(&mStream);
        m->SetStreamFile("SPEECH.str");
        if (!oneBank) return *m;
        // One bank, handle 0, at the start of the stream file.
        auto* bank = static_cast<BankRecord*>(gAudioMemoryManager.AllocateMemory(int(sizeof(BankRecord)), "test", false));
        *bank = {reinterpret_cast<char*>(bank), 0, 0};
        m->SetBanksForTests(bank, 1);
        return *m;
    }
    // Output slot 1 (speakers 1-4) and 14 (the rest) of the speech object's mix.
    void SetMix(int level) {
        mOut[0] = u32(level) << 16;     // slot 1
        mOut[7] = u32(level);           // slot 14
    }
    // An event waiting for playback with one sample at `offset` of bank handle 0.
    ScheduledSpeechEvent* Waiting(const char* name, int priority, int offset) {
        ScheduledSpeechEvent* e = new ScheduledSpeechEvent(&mId, &mHandle);
        e->mEventID = Manager::mHashMap.GetID(Attrib::StringToLowerCaseKey(name));
        e->mPriority = u8(priority);
        SPCHType_SampleRequestData r;
        r.mOffset = offset;
        e->AddSample(Manager::GetUncachedSample(Manager::GetSpeechModule(1), &r), 0xFF);
        e->mPhraseCount = 1;
        Manager::mEvents[Manager::kPlayback].push_back(e);
        return e;
    }
    // One frame of the module at 60 frames a second, the stream playing its
    // first request `ms` further (or finishing it).
    void Frame(GameSpeech& m, int ms = 0) {
        gGameSpeechNow += 4000 / 60;
        mStream.mPlayedMs += ms;
        m.Update();
    }
    void Drain() {
        mStream.mRequests = 0;
        mStream.mPlayedMs = 0;
    }
    int Plays(const char* name) {
        return Manager::mGlobalHistory.GetCount(Manager::mHashMap.GetID(Attrib::StringToLowerCaseKey(name)));
    }

    AttribTest::CountingAllocator mAttribAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    ScriptedStream mStream;
    std::array<int, 16> mIn{};
    std::array<u32, 16> mOut{};
    Velmoro::DMixIO mIO{0x40000000u};
    SFX_Base mObject{0x40000000u};
    Csis::InterfaceId mId{"Evt", 1, 1};
    Csis::FunctionHandle mHandle;
};

kltools::SpeechCollectionDesc SpokenEvent(const char* name, int id, float hold = 0.0f) {
    kltools::SpeechCollectionDesc d;
    d.mName = name;
    d.mEventID = id;
    d.mHoldTime = hold;
    d.mLifeTime = 60.0f;
    return d;
}

// ---- the index ----

TEST(SpeechIndexFile, BankLookupsFindTheirEntriesAndMissAnswersNothing) {
    kltools::SpeechIndexDesc d;
    d.mGroups = {2, 1};
    d.mPieces = {{0x00FFFFFFu, {9, 9, 9, 9}, 0},
                 {0x01000000u, {1, 1, 1, 1}, 512},
                 {0x01000001u, {2, 2, 2, 2, 2, 2, 2, 2}, 1024},
                 {0x01000002u, {3, 3, 3, 3}, 2048},
                 {0x01000004u, {}, 0},
                 {0x02000000u, {7, 7, 7, 7}, 0}};
    std::vector<u8> file = kltools::WriteSpeechIndex(d);
    ASSERT_EQ(SpeechIndex::Check(file.data(), file.size(), nullptr), nullptr);
    const char* index = reinterpret_cast<const char*>(file.data());
    const struct {
        unsigned type, number;
        int answer, size, extra;
        u8 first;
    } cases[] = {{1, 0, 0, 4, 512, 1}, {1, 1, 0, 8, 1024, 2}, {1, 2, 0, 4, 2048, 3},
                 {1, 3, -1, -1, 0, 0} /* absent */, {1, 4, -1, -1, 0, 0} /* empty */,
                 {0, 0, -1, -1, 0, 0} /* below the first key */, {3, 0, -1, -1, 0, 0} /* above the last */,
                 {2, 0, 0, 4, 0, 7}};
    for (const auto& c : cases) {
        BankRecord r{reinterpret_cast<char*>(1), 5, 5};
        EXPECT_EQ(Speech::LoadSpeechBank(index, &c.type, &c.number, &r), c.answer) << c.type << ":" << c.number;
        EXPECT_EQ(r.mSizeOrHandle, c.size);
        EXPECT_EQ(r.mStreamOffset, c.extra);
        if (c.answer == 0) EXPECT_EQ(u8(r.mHeader[0]), c.first);
        else EXPECT_EQ(r.mHeader, nullptr);
    }
    // An index without entries answers at once.
    const std::vector<u8> empty = kltools::WriteSpeechIndex({{1}, {}});
    const unsigned type = 1, number = 0;
    BankRecord r;
    EXPECT_EQ(Speech::LoadSpeechBank(reinterpret_cast<const char*>(empty.data()), &type, &number, &r), -1);
    EXPECT_EQ(r.mHeader, nullptr);
}

TEST(SpeechIndexFile, ADamagedIndexIsRefusedAtTheWordAtFault) {
    kltools::SpeechIndexDesc d;
    d.mGroups = {2};
    d.mPieces = {{0x01000000u, {1, 1, 1, 1}, 0}, {0x01000001u, {2, 2, 2, 2}, 0}};
    const std::vector<u8> good = kltools::WriteSpeechIndex(d);
    auto put = [](std::vector<u8> f, size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = u8(v >> (24 - 8 * i));
        return f;
    };
    const struct {
        std::vector<u8> file;
        size_t offset;
    } cases[] = {
        {std::vector<u8>(good.begin(), good.begin() + 40), 0},   // shorter than the fixed part
        {put(good, 0, 21), 0},                                   // 21 groups
        {put(good, 4, 5000), 4},                                 // too many banks
        {put(good, 84, 3), 84},                                  // N past the file
        {put(good, 88 + 16, 0x01000000u), 88 + 16},              // keys out of order
        {put(good, 88 + 8, u32(good.size()) - 2), 88 + 8},       // data past the end
    };
    for (const auto& c : cases) {
        size_t at = 999;
        EXPECT_NE(SpeechIndex::Check(c.file.data(), c.file.size(), &at), nullptr);
        EXPECT_EQ(at, c.offset);
    }
    EXPECT_EQ(SpeechIndex::Check(good.data(), good.size(), nullptr), nullptr);
}

// The three files handed in as the loader does: the banks of the groups are
// looked up, found headers copied back to back in bank order and registered.
TEST_F(GameSpeechTest, DataFilesBuildTheBankTableFromTheIndex) {
    speechtest::PrepareSpeech("Evt");
    Speech::gManagerCalls.mCreateGameSpeech = []() -> Speech::Module* { return new GameSpeech; };
    GameSpeech& m = Start({SpokenEvent("Evt", 3)}, false);
    const std::vector<u8> h0 = BankHeader(1), h1 = BankHeader(2), h3 = BankHeader(4);
    kltools::SpeechIndexDesc d;
    d.mGroups = {1, 2}; // three banks, the third missing
    // An entry past the groups' banks is not one of the module's: looking it
    // up would write past the three records.
    d.mPieces = {{0x01000000u, h0, 0}, {0x01000001u, h1, 65536}, {0x01000003u, h3, 131072}};
    const std::vector<u8> index = kltools::WriteSpeechIndex(d);
    auto copy = [](const std::vector<u8>& bytes, bool audio) {
        char* p = audio ? static_cast<char*>(gAudioMemoryManager.AllocateMemory(int(bytes.size()), "test", false))
                        : static_cast<char*>(bMalloc(int(bytes.size()), 0));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    };
    EXPECT_TRUE(m.TakeFile(0, copy({speechtest::RigModule::mDb, speechtest::RigModule::mDb + speechtest::RigModule::mDbSize}, true),
                           int(speechtest::RigModule::mDbSize), "evt"));
    EXPECT_FALSE(m.IsDataLoaded());
    EXPECT_TRUE(m.TakeFile(1, copy(index, false), int(index.size()), "idx"));
    // The rig's system block as written (the rig's own copy is subscribed, and changed by it).
    speechtest::UnsubscribeSpeech();
    kltools::CsisSystemSpec system;
    system.mSystemId = speechtest::kSystemId;
    system.mFunctions = {{"Evt", speechtest::kFunctionId, 0}};
    const std::vector<u8> csis = kltools::WriteCsisSystem(system);
    EXPECT_TRUE(m.TakeFile(2, copy(csis, true), int(csis.size()), "csi"));
    ASSERT_TRUE(m.IsDataLoaded());
    EXPECT_EQ(m.GetNumBanks(), 3);
    EXPECT_EQ(Manager::m_gameSpeechInitted, 1);
    const BankRecord* r = m.GetBankRecords();
    const size_t s0 = (h0.size() + 3) & ~size_t(3);
    EXPECT_EQ(r[0].mHeader, m.GetBankHeaderMemory());
    EXPECT_EQ(r[1].mHeader, m.GetBankHeaderMemory() + s0) << "back to back, in bank order";
    EXPECT_EQ(std::memcmp(r[1].mHeader, h1.data(), h1.size()), 0);
    EXPECT_GE(r[0].mSizeOrHandle, 0);
    EXPECT_GE(r[1].mSizeOrHandle, 0);
    EXPECT_NE(r[0].mSizeOrHandle, r[1].mSizeOrHandle);
    EXPECT_EQ(r[2].mHeader, nullptr);
    EXPECT_EQ(m.GetBankOffset(r[1].mSizeOrHandle), 65536);
    for (int handle = 0; handle < 8; ++handle) EXPECT_NE(m.GetBankOffset(handle), 131072) << "bank 3 is not the module's";
    EXPECT_EQ(m.GetBankOffset(77), -1);
    Manager::ResetForTests();
    Csis::System::ResetForTests();
}

TEST_F(GameSpeechTest, ABadIndexLeavesTheModuleSilent) {
    GameSpeech& m = Start({SpokenEvent("Evt", 3)}, false);
    std::vector<u8> bad = kltools::WriteSpeechIndex({std::vector<uint32_t>(21, 1), {}}); // 21 groups
    char* p = static_cast<char*>(bMalloc(int(bad.size()), 0));
    std::memcpy(p, bad.data(), bad.size());
    EXPECT_FALSE(m.TakeFile(1, p, int(bad.size()), "idx"));
    EXPECT_EQ(m.GetFlags() & GameSpeech::kIndexLoaded, 0);
    EXPECT_EQ(m.GetNumBanks(), 0);
}

// ---- playback ----

TEST_F(GameSpeechTest, PlaybackIsRecordedAtDrainOrOnceAfterThreeSeconds) {
    const struct {
        int ms; // how long the phrase plays
        int recordedWhilePlaying;
    } cases[] = {{2000, 0}, {4500, 1}};
    for (const auto& c : cases) {
        Manager::ResetForTests();
        mStream = ScriptedStream();
        GameSpeech& m = Start({SpokenEvent("Evt", 3)});
        m.AttachSFXOBJ(&mObject, 0);
        SetMix(32767);
        Waiting("Evt", 1, 256);
        Frame(m);
        ASSERT_EQ(mStream.mFiles.size(), 1u);
        EXPECT_EQ(mStream.mFiles[0], "sound\\Speech\\SPEECH.str");
        EXPECT_EQ(mStream.mPositions[0], 256);
        ASSERT_NE(m.GetCurrentEvent(), nullptr);
        mStream.mState = 2;
        int recorded = 0;
        for (int t = 0; t < c.ms; t += 100) {
            Frame(m, 100);
            recorded = std::max(recorded, Plays("Evt"));
        }
        EXPECT_EQ(recorded, c.recordedWhilePlaying) << c.ms;
        Drain();
        Frame(m);
        EXPECT_EQ(Plays("Evt"), 1) << c.ms << " ms: recorded exactly once";
        EXPECT_EQ(m.GetCurrentEvent(), nullptr) << "no hold time";
        EXPECT_EQ(m.GetFlags() & GameSpeech::kStreamBusy, 0);
    }
}

// An event of two phrases: each is its own stream request, played from its
// own start; their times add up. The stream moves on to the second without
// ever showing the first finished.
TEST_F(GameSpeechTest, ThePhrasesOfAnEventAddUpToItsPlayTime) {
    GameSpeech& m = Start({SpokenEvent("Two", 3)});
    m.AttachSFXOBJ(&mObject, 0);
    SetMix(32767);
    ScheduledSpeechEvent* e = Waiting("Two", 1, 256);
    SPCHType_SampleRequestData second;
    second.mOffset = 1024;
    e->AddSample(Manager::GetUncachedSample(Manager::GetSpeechModule(1), &second), 0xFF);
    e->mPhraseCount = 2;
    Frame(m);
    ASSERT_EQ(mStream.mPositions, (std::vector<long>{256, 1024}));
    mStream.mFirst = 100; // the first phrase plays 2 s
    mStream.mState = 2;
    for (int t = 0; t < 2000; t += 100) Frame(m, 100);
    EXPECT_EQ(Plays("Two"), 0);
    mStream.mFirst = 101; // then the second, from 0
    mStream.mRequests = 1;
    mStream.mPlayedMs = 0;
    for (int t = 0; t < 1500; t += 100) Frame(m, 100);
    EXPECT_EQ(m.GetPlayTime(), 3500u) << "the second phrase's first 100 ms count too";
    EXPECT_EQ(Plays("Two"), 1) << "3.5 s of the event played: recorded while it plays";
}

TEST_F(GameSpeechTest, AHeldEventMakesAnOrdinaryEventWaitButNotAnInterrupt) {
    const struct {
        int priority;
        bool startsInHold;
    } cases[] = {{100, false}, {150, true}};
    for (const auto& c : cases) {
        Manager::ResetForTests();
        mStream = ScriptedStream();
        GameSpeech& m = Start({SpokenEvent("Held", 3, 2.5f), SpokenEvent("Next", 4)});
        m.AttachSFXOBJ(&mObject, 0);
        SetMix(32767);
        ScheduledSpeechEvent* held = Waiting("Held", 1, 0);
        Frame(m);
        ASSERT_EQ(m.GetCurrentEvent(), held);
        mStream.mState = 2;
        Frame(m, 500);
        Drain();
        Frame(m);
        EXPECT_EQ(m.GetCurrentEvent(), held) << "held after the stream drains";
        EXPECT_NE(m.GetFlags() & GameSpeech::kHolding, 0);
        ScheduledSpeechEvent* next = Waiting("Next", c.priority, 512);
        for (int f = 0; f < 60; ++f) Frame(m); // a second into the hold
        EXPECT_EQ(m.GetCurrentEvent() == next, c.startsInHold) << "priority " << c.priority;
        EXPECT_EQ(mStream.mFiles.size(), c.startsInHold ? 2u : 1u);
        if (!c.startsInHold) {
            for (int f = 0; f < 60; ++f) Frame(m); // 2 s: still held
            EXPECT_EQ(m.GetCurrentEvent(), held);
            for (int f = 0; f < 40; ++f) Frame(m); // past 2.5 s: released, the next one plays
            EXPECT_EQ(m.GetCurrentEvent(), next);
            EXPECT_EQ(mStream.mFiles.size(), 2u);
        }
    }
}

TEST_F(GameSpeechTest, TheStreamIsSilentUntilTheSpeechObjectAttaches) {
    GameSpeech& m = Start({SpokenEvent("Evt", 3)});
    SetMix(16384);
    Waiting("Evt", 1, 0);
    Frame(m);
    EXPECT_TRUE(mStream.mFiles.empty()) << "nothing plays without the speech object";
    m.AttachSFXOBJ(&mObject, 0);
    Frame(m);
    ASSERT_EQ(mStream.mFiles.size(), 1u);
    mStream.mState = 2;
    Frame(m, 20);
    EXPECT_EQ(mStream.mVolume, 50) << "the mix's level as a percentage";
    EXPECT_EQ(mIn[0], 32767) << "input 0 marks speech playing";
    m.AttachSFXOBJ(nullptr, 0);
    mObject.SetDMixIOPtr(&mIO);
    Frame(m, 20);
    EXPECT_EQ(mStream.mVolume, 50) << "a detached module no longer runs its frame";
    // A speaker of the announcer's kind reads output 1; others 14.
    m.AttachSFXOBJ(&mObject, 0);
    mOut[0] = u32(1000) << 16;
    mOut[7] = 2000;
    EXPECT_EQ(m.GetVolForSpeaker(2), 1000);
    EXPECT_EQ(m.GetVolForSpeaker(0), 2000);
    EXPECT_EQ(m.GetVolForSpeaker(5), 2000);
}

// Two waiting events share one sample record: it stays while the second
// still refers to it and goes when that one is done.
TEST_F(GameSpeechTest, ASharedSampleRecordLivesWhileAnEventRefersToIt) {
    GameSpeech& m = Start({SpokenEvent("First", 3), SpokenEvent("Second", 4)});
    m.AttachSFXOBJ(&mObject, 0);
    SetMix(32767);
    ScheduledSpeechEvent* first = Waiting("First", 2, 128);
    ScheduledSpeechEvent* second = Waiting("Second", 1, 128);
    ASSERT_EQ(first->mSamples[0], second->mSamples[0]);
    EXPECT_EQ(Manager::GetNumSamples(), 1);
    Frame(m);
    ASSERT_EQ(m.GetCurrentEvent(), first);
    mStream.mState = 2;
    Frame(m, 100);
    Drain();
    Frame(m);
    EXPECT_EQ(Manager::GetNumSamples(), 1) << "the second event still holds the record";
    Frame(m);
    ASSERT_EQ(m.GetCurrentEvent(), second);
    EXPECT_EQ(second->mSamples[0]->mFilePos, 128);
    Frame(m, 100);
    Drain();
    Frame(m);
    EXPECT_EQ(m.GetCurrentEvent(), nullptr);
    EXPECT_EQ(Manager::GetNumSamples(), 0) << "dropped with the last event that held it";
}

} // namespace
