// The front-end screen events fired from the race's data, and the front
// end's demo and sign-in events: what each asks of the front end and the
// game flow, and whether it does so when fired or when the queue runs it.
#include "script/api/screen_events.h"
#include "script/api/race_flow.h"
#include "script/api/presentation_events.h"
#include "script/api/race_flow_events.h"

#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_chyron.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/career/race_stats.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sScreenLog;
void ScreenNote(const std::string& s) { sScreenLog.push_back(s); }

// A front end that notes the sign-in it is told of.
class SignInRecorder : public FEManager {
public:
    void HandleSignInComplete() override { ScreenNote("signed in"); }
};

// A stored record: the event's key, then each field's four bytes.
class ScreenRecord {
public:
    ScreenRecord(const char* event, std::initializer_list<u32> fields) {
        const u32 key = stringhash32(event);
        std::memcpy(mBytes, &key, 4);
        u32 at = 4;
        for (u32 f : fields) {
            std::memcpy(mBytes + at, &f, 4);
            at += 4;
        }
    }
    const EventSys::StaticData* Get() const { return reinterpret_cast<const EventSys::StaticData*>(mBytes); }

private:
    alignas(4) u8 mBytes[16] = {};
};

// Fires the event from its record through its definition, as the race's data does.
bool FireScreenFromData(const char* event, std::initializer_list<u32> fields) {
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(event));
    if (d == nullptr || d->mFire == nullptr) return false;
    const ScreenRecord record(event, fields);
    return d->mFire(record.Get(), nullptr) != nullptr;
}

class ScreenEvents : public MessagesTest::MessageSystemTest {
protected:
    void SetUp() override {
        MessageSystemTest::SetUp();
        sScreenLog.clear();
        mFlowCalls = ScriptApi::gRaceFlowCalls;
        mEventCalls = ScriptApi::gRaceFlowEventCalls;
        mSavedManager = FEManager::mInstance;
        FEManager::mInstance = &mFrontEnd;
        cFEng::Get().ResetForTests();
        ScriptApi::gRaceFlowCalls.mShowResults = [](int kind) { ScreenNote("results " + std::to_string(kind)); };
        ScriptApi::RaceFlowEventCalls& c = ScriptApi::gRaceFlowEventCalls;
        c.mPopBootLoadingScreen = [](const char* label) { ScreenNote(std::string("boot screen goes for ") + label); };
        c.mSetDemoEndReason = [](int reason) { ScreenNote("demo end " + std::to_string(reason)); };
        c.mLoadFrontend = [] {
            ScreenNote("front end loads at entry " + std::to_string(FEManager::mInstance->GetEntryPoint()));
        };
    }
    void TearDown() override {
        EventSys::Flush(EventSys::kQueueGeneral);
        cFEng::Get().ResetForTests();
        FEManager::mInstance = mSavedManager;
        ScriptApi::gRaceFlowCalls = mFlowCalls;
        ScriptApi::gRaceFlowEventCalls = mEventCalls;
        MessageSystemTest::TearDown();
    }

    SignInRecorder mFrontEnd;
    FEManager* mSavedManager = nullptr;
    ScriptApi::RaceFlowCalls mFlowCalls;
    ScriptApi::RaceFlowEventCalls mEventCalls;
};

// The results come up when the queue runs the event, of the record's kind;
// the marketing screen's push is queued as soon as it is fired, with the
// record's argument, and not again while the screen has the controls.
TEST_F(ScreenEvents, ResultsOpenWhenRunAndTheMarketingScreenIsPushedWhenFired) {
    ASSERT_TRUE(FireScreenFromData("EShowResults", {5}));
    EXPECT_TRUE(sScreenLog.empty()) << "it acts when run";
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(sScreenLog, std::vector<std::string>{"results 5"});

    const struct {
        const char* mCase;
        const char* mInControl;
        int mPushes;
    } cases[] = {{"nothing in control", nullptr, 1},
                 {"another screen in control", "FeMainMenu.fng", 1},
                 {"already in control", ScriptApi::EShowMarketingScreen::kPackage, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        sScreenLog.clear();
        cFEng& fe = cFEng::Get();
        fe.ResetForTests();
        fe.SetPackageInControl(c.mInControl);
        ASSERT_TRUE(FireScreenFromData("EShowMarketingScreen", {7}));
        EXPECT_EQ(sScreenLog, std::vector<std::string>{"boot screen goes for Marketing1.fng"});
        EXPECT_EQ(fe.GetNumScreensCounted(), c.mPushes) << "queued at once";
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(fe.GetNumScreensCounted(), c.mPushes) << "nothing more when run";
        if (c.mPushes > 0) {
            fe.Service(0.0);
            EXPECT_STREQ(fe.GetScreen(fe.CountScreens() - 1), "Marketing1.fng");
            EXPECT_EQ(fe.GetPackageDataArg("Marketing1.fng"), 7);
        }
    }
}

// The results tear-down acts as it is fired (the post-race pages' pause ends:
// the chyron goes with the pause menu's clean-up); the message screen event,
// fired from its record, and the inert screen events do nothing.
TEST_F(ScreenEvents, ResultsAreTornDownWhenFiredAndTheInertScreensDoNothing) {
    const int dismissed = FeChyron::GetDismissCount();
    ASSERT_TRUE(FireScreenFromData("ETeardownResults", {}));
    EXPECT_EQ(FeChyron::GetDismissCount() - dismissed, 1) << "when fired";
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(FeChyron::GetDismissCount() - dismissed, 1) << "nothing when run";

    const int requests = mFrontEnd.GetPauseRequests();
    const int counted = cFEng::Get().GetNumScreensCounted();
    ASSERT_TRUE(FireScreenFromData("EShowMessageScreen", {0x1234u}));
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::EHideResults>());
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ERaceSheetOn>());
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ERaceSheetOff>());
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::EShowMilestones>());
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ETips>());
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::EQuitDemo>());
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(sScreenLog.empty()) << sScreenLog.front();
    EXPECT_EQ(mFrontEnd.GetPauseRequests(), requests);
    EXPECT_EQ(cFEng::Get().GetNumScreensCounted(), counted);
}

// The demo disc's restart, when run: the front end's boot entry is set before
// the demo's end is recorded and the front end loads; the sign-in reaches the
// deepest flow of the front end when run.
TEST_F(ScreenEvents, TheDemoRestartsAtTheBootEntryAndTheSignInReachesTheFrontEndWhenRun) {
    mFrontEnd.SetEntryPoint(4);
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ERestartDemo>());
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::EUserSignedIn>());
    EXPECT_TRUE(sScreenLog.empty()) << "both act when run";
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(sScreenLog, (std::vector<std::string>{"demo end -1", "front end loads at entry 1", "signed in"}));
}

// The achievements check fired from its record: the tracker hears of it when
// the queue runs it, whatever the flag; with no tracker nothing happens.
TEST_F(ScreenEvents, AnAchievementsCheckFromDataIsHeardWhenRunOnlyWithATracker) {
    static int sUpdates = 0;
    sUpdates = 0;
    const Verude::HHANDLER heard = Verude::Handler::Create<MNotifyAchievmentsUpdated>(
        +[](const MNotifyAchievmentsUpdated&) { ++sUpdates; }, Verude::kPortGameplay, 0);
    const struct {
        const char* mCase;
        bool mTracker;
        u32 mFlag;
        int mUpdates;
    } cases[] = {{"flag 0", true, 0, 1}, {"flag 1", true, 1, 1}, {"no tracker", false, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        sUpdates = 0;
        if (c.mTracker) GKerblineAchievments::Init();
        ASSERT_TRUE(FireScreenFromData("EUpdateAchievments", {c.mFlag}));
        EXPECT_EQ(sUpdates, 0);
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(sUpdates, c.mUpdates);
        GKerblineAchievments::Shutdown();
    }
    Verude::Handler::Destroy(heard);
}

} // namespace
