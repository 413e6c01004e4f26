// The phone call shown as a text message: the languages that show it, the
// ids it refuses, the player it goes to; and the text-message screen's ask of
// the front end, only in a career event, by the id's sign.
#include "script/api/text_events.h"
#include "script/api/presentation_events.h"

#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "messages/messages_test_util.h"
#include "sim/iface/player_test_support.h"

#include <gtest/gtest.h>

namespace {

class TextEvents : public MessagesTest::MessageSystemTest {
protected:
    void SetUp() override {
        MessageSystemTest::SetUp();
        mLanguage = Localize::GetCurrentLanguage();
        mSavedManager = FEManager::mInstance;
        FEManager::mInstance = &mFrontEnd;
        mCreateHud = FEngHud::sShouldCreateHUD;
    }
    void TearDown() override {
        EventSys::Flush(EventSys::kQueueGeneral);
        gTheDALManager.Unserve(ScriptApi::EShowSMS::kDalEventIsCareer);
        Localize::SetCurrentLanguage(mLanguage);
        FEManager::mInstance = mSavedManager;
        FEngHud::sShouldCreateHUD = mCreateHud;
        MessageSystemTest::TearDown();
    }
    // The front end's count of requests and the last one, after the queue ran.
    int Requests() const { return mFrontEnd.GetPauseRequests(); }
    FEManager mFrontEnd;
    FEManager* mSavedManager = nullptr;
    int mLanguage = 0;
    bool mCreateHud = true;
};

TEST_F(TextEvents, ACallIsShownAsATextMessageOnlyInTheLanguagesWithoutSpokenCalls) {
    ASSERT_TRUE(gTheDALManager.ServeInt(ScriptApi::EShowSMS::kDalEventIsCareer, 1));
    PlayerTest::LocalPlayer player(nullptr);
    const struct {
        const char* mCase;
        int mLanguage, mId;
        bool mShown;
    } cases[] = {{"Swedish, id 3", 6, 3, true}, {"Finnish, id 0", 18, 0, true},  {"Polish", 17, 3, true},
                 {"English", 0, 3, false},      {"German", 2, 3, false},        {"Swedish, id -1", 6, -1, false},
                 {"English, id -1", 0, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        Localize::SetCurrentLanguage(c.mLanguage);
        const int before = Requests();
        ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ECellCall>(c.mId));
        EventSys::Flush(EventSys::kQueueGeneral); // the call, then the message it queued
        EXPECT_EQ(Requests() - before, c.mShown ? 1 : 0);
        if (c.mShown) {
            const FEManager::PauseRequest r = mFrontEnd.GetLastPauseRequest();
            EXPECT_EQ(r.mReason, ScriptApi::EShowSMS::kKindMessage);
            EXPECT_FALSE(r.mFlag);
            EXPECT_EQ(r.mValue, player.GetSettingsIndex());
        }
    }
}

TEST_F(TextEvents, ACallWithoutALocalPlayerShowsNothing) {
    ASSERT_TRUE(gTheDALManager.ServeInt(ScriptApi::EShowSMS::kDalEventIsCareer, 1));
    Localize::SetCurrentLanguage(6);
    ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::ECellCall>(3));
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(Requests(), 0);
}

// Outside a career event (or when the question cannot be answered) the
// screen is not asked for; in one, the id's sign picks the kind, and a
// tutorial race refuses only the negative ids.
TEST_F(TextEvents, TheTextMessageScreenIsAskedForOnlyInCareerEventsByTheIdsSign) {
    GRaceStatus::Init();
    GRaceIndexData index{};
    GRaceParameters race(0, &index);
    GRaceStatus::fObj->SetRaceParameters(&race);
    const struct {
        const char* mCase;
        int mCareer; // -1: not answered
        int mId;
        bool mTutorial;
        int mKind; // -1: not asked
    } cases[] = {{"not answered", -1, 0, false, -1},
                 {"not a career event", 0, 0, false, -1},
                 {"id 0", 1, 0, false, ScriptApi::EShowSMS::kKindMessage},
                 {"id 12", 1, 12, false, ScriptApi::EShowSMS::kKindMessage},
                 {"negative id outside a tutorial", 1, -4, false, ScriptApi::EShowSMS::kKindNegative},
                 {"negative id in a tutorial race", 1, -4, true, -1},
                 {"id 0 in a tutorial race", 1, 0, true, ScriptApi::EShowSMS::kKindMessage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        index.mFlags = c.mTutorial ? u32(kRaceFlag_TutorialRace) : 0u;
        if (c.mCareer < 0) gTheDALManager.Unserve(ScriptApi::EShowSMS::kDalEventIsCareer);
        else ASSERT_TRUE(gTheDALManager.ServeInt(ScriptApi::EShowSMS::kDalEventIsCareer, c.mCareer));
        const int before = Requests();
        ASSERT_TRUE(ScriptApi::FireEvent<ScriptApi::EShowSMS>(1, c.mId, true));
        EXPECT_EQ(Requests(), before) << "it acts when run";
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(Requests() - before, c.mKind < 0 ? 0 : 1);
        if (c.mKind >= 0) {
            const FEManager::PauseRequest r = mFrontEnd.GetLastPauseRequest();
            EXPECT_EQ(r.mReason, c.mKind);
            EXPECT_TRUE(r.mFlag);
            EXPECT_EQ(r.mValue, 1);
        }
    }
    GRaceStatus::fObj->SetRaceParameters(nullptr);
    GRaceStatus::Shutdown();
}

} // namespace
