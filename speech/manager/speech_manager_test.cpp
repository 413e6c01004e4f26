// The speech manager over speech collections written by the tools: its
// tables, the scheduling codes, the deduction step's validation and the
// module queries.
#include "speech/manager/speech_manager.h"

#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_random.h"
#include "speech/manager/speech_format.h"
#include "speech/manager/speech_test_support.h"
#include "sndlib/csis/csis.h"
#include "tools/attrib/speech_attrib_writer.h"

#include <gtest/gtest.h>

namespace {

using Speech::Manager;
using Speech::ScheduledSpeechEvent;

unsigned gNow = 0; // WorldTimer, 1/4000 s
float gVolume = 1.0f;
bool gAllowed = true;

struct Args {
    u32 mWord[2] = {1, 2};
};

class Speaker : public Speech::VoiceActor {
public:
    explicit Speaker(int id) : mID(id) {}
    int GetSpeakerID() const override { return mID; }
    int mID;
};

class SpeechManager : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        Manager::ResetForTests();
        gNow = 4000;
        gVolume = 1.0f;
        gAllowed = true;
        Speech::gManagerCalls = {};
        Speech::gManagerCalls.mWorldTimer = [] { return gNow; };
        Speech::gManagerCalls.mAudioSystemExists = [] { return true; };
        Speech::gManagerCalls.mSpeechVolume = [](float* v) {
            *v = gVolume;
            return true;
        };
        Speech::gManagerCalls.mSpeechAllowedHere = [] { return gAllowed; };
        Speech::gManagerCalls.mPlayerSpeedMph = [] { return 0.0f; };
    }
    void TearDown() override {
        Manager::ResetForTests();
        Speech::gManagerCalls = {};
        mPack.reset();
        Fixture::TearDown();
    }

    // Loads the collections and starts the manager in the front end's mode.
    void Load(const std::vector<kltools::SpeechCollectionDesc>& events) {
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::SpeechVault(events)}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        Manager::Init(2);
    }
    Speech::ScheduleSpeechReturnCode Schedule(const Csis::InterfaceId& id, Speech::VoiceActor* who = nullptr,
                                              Args args = {}) {
        return Manager::ScheduleSpeech(args, id, mHandle, who);
    }
    int InList(int list) { return Manager::mEvents[list].size(); }
    void Seconds(float s) { gNow += unsigned(s * 4000.0f); }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    Csis::FunctionHandle mHandle;
};

kltools::SpeechCollectionDesc Event(const char* name, int id) {
    kltools::SpeechCollectionDesc d;
    d.mName = name;
    d.mEventID = id;
    return d;
}

const Csis::InterfaceId kHubNO{"Hub_NO", 1, 1};
const Csis::InterfaceId kHubPnk{"Hub_Pnk", 1, 2};
const Csis::InterfaceId kPreAa{"Pre_Aa", 1, 3};

TEST(SpeechTables, HashMapOrdersByIdAndAnswersBothWays) {
    Speech::SpeechHashIDMap map;
    map.Add(7, 12);
    map.Add(3, 5);
    map.Add(9, 12);
    ASSERT_EQ(map.size(), 3u);
    const std::pair<u32, int> order[] = {{3, 5}, {7, 12}, {9, 12}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(map.begin()[i].mKey, order[i].first);
        EXPECT_EQ(map.begin()[i].mID, order[i].second);
    }
    EXPECT_EQ(map.GetHash(12), 7u);
    EXPECT_EQ(map.GetID(9), 12);
    EXPECT_EQ(map.GetID(4), Speech::kNoEvent);
    EXPECT_EQ(map.GetHash(6), 0u);
}

TEST(SpeechTables, UniqueKeysInterleaveTheBits) {
    const struct {
        int a, b;
        u64 key;
    } cases[] = {{1, 0, 2}, {0, 1, 3}, {3, 3, 16}, {-1, 0, 0x5555555555555555ull + 1}};
    for (const auto& c : cases) EXPECT_EQ(Manager::GenUniqueKey(c.a, c.b), c.key) << c.a << ", " << c.b;
}

TEST_F(SpeechManager, HistoryStartsEmptyAndRecordsPlaysAndSpeakers) {
    Load({Event("Hub_NO", 40), Event("Hub_Pnk", 12)});
    ASSERT_EQ(Manager::mGlobalHistory.size(), 2u);
    for (const Speech::HistoryPair& p : Manager::mGlobalHistory) {
        EXPECT_EQ(p.mHistory.mTime, 0);
        EXPECT_EQ(p.mHistory.mCount, 0);
        EXPECT_EQ(p.mHistory.mSpeakers, 0);
    }
    EXPECT_EQ(Manager::mGlobalHistory.begin()[0].mID, 12) << "sorted by id";
    gNow = 8000;
    Manager::mGlobalHistory.Touch(40, 2);
    Manager::mGlobalHistory.Touch(40, 2);
    Manager::mGlobalHistory.Touch(40, 7); // no bit for speakers past 4
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(40), 3);
    EXPECT_EQ(Manager::mGlobalHistory.Find(40)->mSpeakers, 0x4);
    EXPECT_EQ(Manager::mGlobalHistory.GetTime(40), 8000);
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(99), -1);
    EXPECT_EQ(Manager::mGlobalHistory.GetTime(99), 0);
    EXPECT_EQ(Manager::mHashMap.GetID(Attrib::StringToLowerCaseKey("Hub_NO")), 40);
}

TEST_F(SpeechManager, EventsOrderByPriorityThenTimeThenFrameSequence) {
    Load({Event("Hub_NO", 40)});
    ScheduledSpeechEvent* a = new ScheduledSpeechEvent(&kHubNO, &mHandle);
    ScheduledSpeechEvent* b = new ScheduledSpeechEvent(&kHubNO, &mHandle);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(ScheduledSpeechEvent::sort_nested_priority(a, b));
    EXPECT_FALSE(ScheduledSpeechEvent::sort_nested_priority(b, a));
    EXPECT_FALSE(ScheduledSpeechEvent::sort_nested_priority(a, a));
    b->mPriority = 2;
    EXPECT_TRUE(ScheduledSpeechEvent::sort_nested_priority(b, a));
    b->mPriority = 0;
    b->mScheduleTime = a->mScheduleTime - 1;
    EXPECT_TRUE(ScheduledSpeechEvent::sort_nested_priority(b, a));
    delete a;
    delete b;
}

TEST_F(SpeechManager, DestroyingAnEventUnmarksItsSamplesAndRemovesOnlyItsRequests) {
    Load({Event("Hub_NO", 40)});
    ScheduledSpeechEvent* mine = new ScheduledSpeechEvent(&kHubNO, &mHandle);
    ScheduledSpeechEvent* other = new ScheduledSpeechEvent(&kHubNO, &mHandle);
    Speech::SpeechSampleData s[2];
    EXPECT_TRUE(mine->AddSample(&s[0], 0xFF));
    EXPECT_TRUE(mine->AddSample(&s[1], 0xFF));
    EXPECT_EQ(mine->mSamplesAdded, 2);
    EXPECT_TRUE(s[0].mInUse && s[1].mInUse);
    // Past the seven slots nothing is written.
    EXPECT_FALSE(mine->AddSample(&s[0], 7));
    for (ScheduledSpeechEvent* e : {mine, other, mine, other, mine}) {
        Speech::SPCHSampleRequest r{};
        r.mEvent = e;
        ASSERT_TRUE(Manager::mSampleRequests.push_back(r));
    }
    Manager::mCurrentEvent = mine;
    delete mine;
    EXPECT_FALSE(s[0].mInUse || s[1].mInUse);
    EXPECT_EQ(Manager::mCurrentEvent, nullptr);
    ASSERT_EQ(Manager::mSampleRequests.size(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Manager::mSampleRequests[i].mEvent, other);
    delete other;
}

TEST_F(SpeechManager, SchedulingIsRefusedWhereSpeechMayNotBeHeard) {
    Load({Event("Hub_NO", 40)});
    gAllowed = false;
    EXPECT_EQ(Schedule(kHubNO), Speech::kNotInThisHub);
    gAllowed = true;
    const struct {
        float volume;
        int code;
    } volumes[] = {{0.0f, Speech::kSpeechOff}, {-0.0f, Speech::kSpeechOff}, {0.01f, 0}, {1.0f, 0}};
    for (const auto& v : volumes) {
        Manager::ClearPlayback();
        gVolume = v.volume;
        EXPECT_EQ(Schedule(kHubNO), v.code) << v.volume;
    }
    // Split screen: speech is off.
    Manager::Init(3);
    gVolume = 1.0f;
    EXPECT_EQ(Schedule(kHubNO), Speech::kSpeechOff);
    Manager::Init(2);
    Args zero;
    zero.mWord[1] = 0;
    EXPECT_EQ(Schedule(kHubNO, nullptr, zero), Speech::kZeroWord);
    EXPECT_EQ(InList(Manager::kIncoming), 0) << "a refusal keeps nothing";
}

TEST_F(SpeechManager, ASecondSchedulingRefreshesOrAddsByItsSpeaker) {
    Load({Event("Hub_NO", 40)});
    Speaker one(2), two(3);
    const struct {
        Speech::VoiceActor* first;
        Speech::VoiceActor* second;
        int code, events;
        Speech::VoiceActor* speaker; // of the first event afterwards
    } cases[] = {{nullptr, nullptr, Speech::kRefreshed, 1, nullptr},
                 {&one, &one, 0, 2, &one},
                 {&one, &two, Speech::kRefreshed, 1, &two},
                 {nullptr, &one, 0, 2, nullptr}};
    for (const auto& c : cases) {
        Manager::ClearPlayback();
        gNow = 4000;
        ASSERT_EQ(Schedule(kHubNO, c.first), 0);
        Seconds(3.0f);
        Args other;
        other.mWord[0] = 9;
        EXPECT_EQ(Schedule(kHubNO, c.second, other), c.code);
        ASSERT_EQ(InList(Manager::kIncoming), c.events);
        ScheduledSpeechEvent* e = Manager::mEvents[Manager::kIncoming][0];
        EXPECT_EQ(e->mSpeaker, c.speaker);
        if (c.code == Speech::kRefreshed) {
            EXPECT_EQ(e->mScheduleTime, int(gNow)) << "its delay and lifetime restart";
            EXPECT_EQ(reinterpret_cast<u32*>(e->mArgs)[0], 9u);
        }
    }
}

TEST_F(SpeechManager, ADelayHoldsTheEventAndTheLifetimeCountsFromItsEnd) {
    kltools::SpeechCollectionDesc d = Event("Hub_NO", 40);
    d.mDelay = 2.0f;
    d.mLifeTime = 3.0f;
    Load({d});
    ASSERT_EQ(Schedule(kHubNO), 0);
    ScheduledSpeechEvent* e = Manager::mEvents[Manager::kIncoming][0];
    EXPECT_EQ(Manager::PreValidate(e), 4);
    Seconds(2.5f);
    EXPECT_EQ(Manager::PreValidate(e), 0) << "the delay is over";
    EXPECT_EQ(e->mScheduleTime, int(gNow));
    EXPECT_EQ(e->mFlags & ScheduledSpeechEvent::kFlagDelayed, 0);
    Seconds(2.9f);
    EXPECT_EQ(Manager::PostValidate(e, 1), 0) << "4.5 s after scheduling, 2.9 s after the delay";
    Seconds(0.2f);
    EXPECT_EQ(Manager::PostValidate(e, 1), 2);
}

TEST_F(SpeechManager, RulesDropOrHoldTheEvent) {
    kltools::SpeechCollectionDesc once = Event("Hub_NO", 40), always = Event("Hub_Pnk", 41), follow = Event("Pre_Aa", 42);
    once.mMaxPlays = 0;
    always.mMaxPlays = -1;
    follow.mDepFollow = {"Hub_NO"};
    follow.mFollowWindow = 0.0f;
    Load({once, always, follow});
    ASSERT_EQ(Schedule(kHubNO), 0);
    ASSERT_EQ(Schedule(kHubPnk), 0);
    ASSERT_EQ(Schedule(kPreAa), 0);
    ScheduledSpeechEvent* e[3];
    for (int i = 0; i < 3; ++i) e[i] = Manager::mEvents[Manager::kIncoming][i];
    EXPECT_EQ(Manager::PostValidate(e[2], 0x020), 4) << "nothing recorded: nothing to follow";
    Manager::NotifyEventCompletion(e[0], false);
    for (int i = 0; i < 3; ++i) Manager::NotifyEventCompletion(e[1], false);
    EXPECT_EQ(Manager::PostValidate(e[0], 0x002), 2) << "MaxPlays 0 after one playback";
    EXPECT_EQ(Manager::PostValidate(e[1], 0x002), 0) << "MaxPlays -1 never";
    EXPECT_EQ(Manager::PostValidate(e[2], 0x020), 4) << "the newest recorded event is not one it follows";
    Manager::NotifyEventCompletion(e[0], false);
    EXPECT_EQ(Manager::PostValidate(e[2], 0x020), 0);
    EXPECT_EQ(Manager::mEvtHistory[0], 40);
    EXPECT_EQ(Manager::PostValidate(nullptr, -1), 2);
}

TEST_F(SpeechManager, AnInterruptCutsInOnlyWhereTheCurrentSpeechAllowsIt) {
    kltools::SpeechCollectionDesc current = Event("Hub_NO", 40), cutter = Event("Hub_Pnk", 41);
    cutter.mInterrupt = true;
    cutter.mPriority = 5;
    Load({current, cutter});
    Speech::Module module;
    Manager::SetSpeechModule(1, &module);
    ScheduledSpeechEvent* playing = new ScheduledSpeechEvent(&kHubNO, &mHandle);
    playing->mEventID = 40;
    module.SetCurrentEvent(playing);
    // The current line: interruptible, the module holding after it, or an
    // interrupt itself of lower priority than the one cutting in.
    const struct {
        bool interruptible, holding, currentInterrupts;
        u8 currentPriority;
        bool tried;
    } cases[] = {{false, false, false, 0, false}, {true, false, false, 0, true}, {false, true, false, 0, true},
                 {false, false, true, 104, true},  {false, false, true, 105, false}, {false, false, false, 1, false}};
    for (const auto& c : cases) {
        Manager::ClearPlayback();
        mPack.reset();
        Load({[&] {
                  kltools::SpeechCollectionDesc d = current;
                  d.mInterruptible = c.interruptible;
                  d.mInterrupt = c.currentInterrupts;
                  return d;
              }(),
              cutter});
        playing->mPriority = c.currentPriority;
        module.SetFlags(c.holding ? Speech::Module::kFlagHolding : 0);
        ASSERT_EQ(Schedule(kHubPnk), 0);
        EXPECT_EQ(Manager::mEvents[Manager::kIncoming][0]->mPriority, 105);
        Manager::Deduce();
        EXPECT_EQ(InList(Manager::kInterrupt), 0);
        // Tried: the library has no sentence for it, so it is released;
        // refused: it waits in the incoming list again.
        EXPECT_EQ(InList(Manager::kIncoming), c.tried ? 0 : 1)
            << c.interruptible << c.holding << c.currentInterrupts << int(c.currentPriority);
    }
    module.SetCurrentEvent(nullptr);
    delete playing;
    Manager::SetSpeechModule(1, nullptr);
}

TEST_F(SpeechManager, ModulesAndRecall) {
    Load({Event("Hub_NO", 40), Event("Hub_Pnk", 41)});
    for (int i : {-1, 0, 1, 2, 3}) {
        EXPECT_EQ(Manager::GetSpeechModule(i), nullptr) << i;
        EXPECT_FALSE(Manager::IsPlaying(i)) << i;
    }
    Manager::SetPlaying(1, true);
    EXPECT_TRUE(Manager::IsPlaying(1));
    EXPECT_EQ(Manager::GetSpeechModule(3), nullptr);

    ASSERT_EQ(Schedule(kHubNO), 0);
    Speaker one(2), other(3);
    ASSERT_EQ(Schedule(kHubNO, &one), 0);
    ASSERT_EQ(Schedule(kHubPnk), 0);
    // Spread over three lists.
    Manager::mEvents[Manager::kPlayback].push_back(Manager::mEvents[Manager::kIncoming].pop_front());
    Manager::mEvents[Manager::kInterrupt].push_back(Manager::mEvents[Manager::kIncoming].pop_front());
    EXPECT_TRUE(Manager::IsQueued(40, Manager::kAnyList));
    EXPECT_TRUE(Manager::RecallSpeechEvent(40));
    EXPECT_FALSE(Manager::IsQueued(40, Manager::kAnyList));
    EXPECT_TRUE(Manager::IsQueued(41, Manager::kIncoming));
    EXPECT_FALSE(Manager::RecallSpeechEvent(40));
    EXPECT_EQ(Manager::mEventPool->CountAllocatedSlots(), 1);
    EXPECT_EQ(Manager::FlushSpeechForActor(&other), 0);
}

TEST_F(SpeechManager, SchedulingDrawsNothingFromTheSimulationsGenerator) {
    Load({Event("Hub_NO", 40)});
    ASSERT_EQ(Schedule(kHubNO), 0);
    Manager::NotifyEventCompletion(Manager::mEvents[Manager::kIncoming][0], false);
    Manager::ClearPlayback();
    const u32 draws = Sim::GetRandom()->GetDraws();
    EXPECT_EQ(Schedule(kHubNO), 0) << "played before: the replay test passes at probability 1";
    EXPECT_EQ(Sim::GetRandom()->GetDraws(), draws);
}

// The whole path through the library: scheduled, deduced, raised through its
// Csis function, its sentence chosen and played, each phrase's sample
// requested, and handed out for playback once its samples are in.
TEST_F(SpeechManager, ADeducedEventIsRaisedAndReachesPlaybackWithItsSamples) {
    const struct {
        u8 phrases;
        int playback; // events in the playback list after Deduce
        int samples;
    } cases[] = {{2, 1, 2}, {7, 1, 7}, {8, 0, 0}};
    for (const auto& c : cases) {
        Manager::ResetForTests();
        mPack.reset();
        speechtest::PrepareSpeech("Hub_NO", c.phrases);
        kltools::SpeechCollectionDesc d = Event("Hub_NO", 40);
        d.mLifeTime = 0.5f;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::SpeechVault({d})}), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        Manager::Init(1);
        ASSERT_NE(Manager::GetSpeechModule(1), nullptr);
        Manager::Init2();
        ASSERT_EQ(Manager::m_gameSpeechInitted, 1);
        ASSERT_GE(speechtest::gRigModule->mBankAdded, 0) << "the bank is registered";

        const Csis::InterfaceId id{"Hub_NO", speechtest::kSystemId, speechtest::kFunctionId};
        Csis::FunctionHandle handle; // unbound: the manager binds it on the first failure
        ASSERT_EQ(Manager::ScheduleSpeech(Args{}, id, handle, nullptr), 0);
        Manager::Deduce();
        EXPECT_EQ(InList(Manager::kPlayback), c.playback) << int(c.phrases) << " phrases";
        EXPECT_EQ(Manager::GetNumSamples(), c.phrases < 3 ? c.phrases : 3) << "records of one sample are shared";
        if (c.playback == 1) {
            ScheduledSpeechEvent* e = Manager::mEvents[Manager::kPlayback][0];
            EXPECT_EQ(e->mPhraseCount, c.phrases);
            EXPECT_EQ(e->mSamplesAdded, c.samples);
            EXPECT_EQ(Manager::GetNextEvent(), e) << "its samples are in";
            EXPECT_EQ(e->mReady, 1);
        } else {
            // A sentence too long for the seven slots is not played: the event
            // waits to be tried again until its lifetime ends.
            ASSERT_EQ(InList(Manager::kIncoming), 1);
            Seconds(1.0f);
            Manager::Deduce();
            EXPECT_EQ(Manager::mEventPool->CountAllocatedSlots(), 0);
        }
        Manager::ResetForTests();
        speechtest::UnsubscribeSpeech();
    }
    Csis::System::ResetForTests();
}

} // namespace
