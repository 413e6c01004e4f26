// The race-flow, front-end screen, text-message and reward events as the
// whole game registers them (each subsystem registers its own, so only the
// program's links hold them all), and the pre-race matchup's skip.
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"
#include "sim/events/event_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr u32 kFlowI32 = EventSys::FieldType::kI32;
constexpr u32 kFlowU32 = EventSys::FieldType::kU32;
constexpr u32 kFlowEventFromData = EventSys::kEventFireable | EventSys::kEventScriptable;
constexpr u32 kFlowEventTexts = kFlowEventFromData | EventSys::kEventHasReferences;

// Each event's key once, with the flags, Fire, record size and field types
// the data and the scripts rely on. Events that only code makes keep the
// 4-byte record of the key alone.
TEST(FlowEventDefinitions, EachEventIsRegisteredOnceWithItsFlagsFireRecordAndFields) {
    struct Case {
        const char* mName;
        u32 mFlags;
        bool mFire;
        u32 mRecordSize;
        std::vector<u32> mFieldTypes;
    };
    const Case cases[] = {
        // The race's big turns.
        {"ERestartRace", 0, false, 4, {}},
        {"EAbandonRace", 0, false, 4, {}},
        {"EQuitToFE", 0, false, 4, {}},
        {"EReloadGame", 0, false, 4, {}}, // names an activity: never from data
        {"EPause", 0, false, 4, {}},
        {"EUnPause", 0, false, 4, {}},
        {"EAutoSave", kFlowEventFromData, true, 4, {}},
        {"EDDayFlowDone", kFlowEventFromData, true, 4, {}},
        {"EJumpToStrategyFlow", kFlowEventFromData, true, 4, {}},
        {"ETeardownResults", kFlowEventFromData, true, 4, {}},
        {"ERestartDemo", 0, false, 4, {}},
        {"EQuitDemo", 0, false, 4, {}},
        {"EUserSignedIn", 0, false, 4, {}},
        // The front end's screens.
        {"EEnterHubSelect", kFlowEventFromData, true, 4, {}},
        {"EEnterPreRaceMatchup", kFlowEventFromData, true, 4, {}},
        {"EEnterStagingWait", kFlowEventFromData, true, 8, {kFlowU32}},
        {"EExitStagingWait", kFlowEventFromData, true, 8, {kFlowU32}},
        {"EShowHubScreen", kFlowEventFromData, true, 4, {}},
        {"EShowResults", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EShowCrashFlow", kFlowEventFromData, true, 4, {}},
        {"EShowMarketingScreen", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EShowMessageScreen", kFlowEventFromData, true, 8, {kFlowU32}},
        {"ESpectatorCycleLeft", 0, false, 4, {}},
        {"ESpectatorCycleRight", 0, false, 4, {}},
        {"EShowSpectatorView", 0, false, 4, {}},
        {"EHideResults", 0, false, 4, {}},
        {"ERaceSheetOn", 0, false, 4, {}},
        {"ERaceSheetOff", 0, false, 4, {}},
        {"EShowMilestones", 0, false, 4, {}},
        {"ETips", 0, false, 4, {}},
        // Texts, calls and rewards.
        {"EAddSMS", kFlowEventFromData, true, 8, {kFlowI32}},
        {"ECellCall", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EShowSMS", 0, false, 4, {}},
        {"E911Call", kFlowEventFromData, true, 4, {}},
        {"EAwardMarker", 0, false, 4, {}},
        {"EUpdateAchievments", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EAwardUpgrade", 0, false, 4, {}},
        // The race's movie, and the flow deleted later (which holds a flow: never from data).
        {"EPlayRaceMovie", kFlowEventTexts, true, 8, {EventSys::FieldType::kText}},
        {"EDeleteChildManager", 0, false, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(c.mName));
        ASSERT_NE(d, nullptr) << "not registered";
        int found = 0;
        for (u32 i = 0; i < EventSys::Registry::GetCount(); ++i)
            if (EventSys::Registry::GetDefinition(i)->mKey == d->mKey) ++found;
        EXPECT_EQ(found, 1);
        EXPECT_EQ(d->mKey, stringhash32(c.mName));
        EXPECT_STREQ(d->mName, c.mName);
        EXPECT_EQ(d->mFlags, c.mFlags);
        EXPECT_EQ(d->mFire != nullptr, c.mFire);
        EXPECT_EQ(d->mRecordSize, c.mRecordSize);
        ASSERT_EQ(d->mFieldCount, c.mFieldTypes.size());
        for (u32 f = 0; f < d->mFieldCount; ++f) {
            EXPECT_EQ(d->mFields[f].mTypeKey, c.mFieldTypes[f]) << "field " << f;
            EXPECT_EQ(d->mFields[f].mSize, 4u) << "field " << f;
        }
    }
}

std::vector<std::string> sMatchupLog;

class MatchupEvent : public MessagesTest::MessageSystemTest {
protected:
    void SetUp() override {
        MessageSystemTest::SetUp();
        sMatchupLog.clear();
        mSavedManager = FEManager::mInstance;
        FEManager::mInstance = nullptr; // the matchup's request itself is the front end's
        mCreateHud = FEngHud::sShouldCreateHUD;
        mExit = Verude::Handler::Create<MNotifyExitMatchup>(
            +[](const MNotifyExitMatchup&) { sMatchupLog.push_back("exit matchup"); }, Verude::kPortGameplay, 0);
        mHud = Verude::Handler::Create<MNotifyHudLoaded>(
            +[](const MNotifyHudLoaded&) { sMatchupLog.push_back("hud loaded"); }, Verude::kPortGameplay, 0);
        GRaceStatus::Init();
    }
    void TearDown() override {
        EventSys::Flush(EventSys::kQueueGeneral);
        GRaceStatus::fObj->SetRaceParameters(nullptr);
        GRaceStatus::Shutdown();
        Verude::Handler::Destroy(mExit);
        Verude::Handler::Destroy(mHud);
        FEngHud::sShouldCreateHUD = mCreateHud;
        FEManager::mInstance = mSavedManager;
        MessageSystemTest::TearDown();
    }
    FEManager* mSavedManager = nullptr;
    bool mCreateHud = true;
    Verude::HHANDLER mExit = nullptr, mHud = nullptr;
};

// A practice or race-day race has no matchup: gameplay hears at once that it
// is over and that the HUD is loaded, in that order, and the HUDs are left
// as they are; any other race takes the HUDs away for the matchup screen and
// tells gameplay nothing yet. All of it when the queue runs the event.
TEST_F(MatchupEvent, ASkippedMatchupOnlyTellsGameplayItIsOverAndLeavesTheHudsAlone) {
    const struct {
        const char* mCase;
        u32 mFlags;
        std::vector<std::string> mHeard;
        bool mHudsStay;
    } cases[] = {{"practice", kRaceFlag_IsPracticeMode, {"exit matchup", "hud loaded"}, true},
                 {"race day", kRaceFlag_DDayRace, {"exit matchup", "hud loaded"}, true},
                 {"a plain race", 0, {}, false}};
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32("EEnterPreRaceMatchup"));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->mFire, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        sMatchupLog.clear();
        GRaceIndexData index{};
        GRaceParameters race(0, &index);
        index.mFlags = c.mFlags;
        GRaceStatus::fObj->SetRaceParameters(&race);
        FEngHud::sShouldCreateHUD = true;
        const EventSys::StaticData record{};
        ASSERT_NE(d->mFire(&record, nullptr), nullptr);
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(sMatchupLog, c.mHeard);
        EXPECT_EQ(FEngHud::sShouldCreateHUD, c.mHudsStay);
        EventSys::Flush(EventSys::kQueueGeneral);
        GRaceStatus::fObj->SetRaceParameters(nullptr);
    }
}

} // namespace
