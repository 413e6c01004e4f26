// The memory-card flow's boot-time checks on the console: when the boot-up
// load runs, what a failed card check or a full card does to the later
// checks, and that back never leaves a check.
#include "save/flows/memcard_flows_test_support.h"

#include <string>

namespace Uq::Memcard {
namespace {

using WiiMemcardTest = MemcardFlows; // the fixture starts with neither boot flag set

TEST_F(WiiMemcardTest, TheBootUpLoadRunsOnceAfterASuccessfulCheckAndAgainOnlyToReportAFullCard) {
    const struct {
        int mCheckStatus; // the start-up check first: 0 a usable card, else a failure; -1 no check
        bool mLoadedBefore;
        int mLastStatus;  // the manager's status when the boot load is asked for
        bool mRunsBase;
    } rows[] = {
        {0, false, 0, true},   // the first load after a good check
        {0, true, 0, false},   // a second entry-point-0 flow ends at once
        {1, false, 0, false},  // a failed check with enough space ends it at once
        {-1, false, 0, false}, // no check yet
        {0, true, 11, true},   {0, true, 12, true}, {1, false, 13, true}, {-1, true, 14, true},
        {0, true, 10, false},  {0, true, 15, false},
    };
    for (const auto& r : rows) {
        const std::string where = "check " + std::to_string(r.mCheckStatus) + " loaded " +
                                  std::to_string(r.mLoadedBefore) + " status " + std::to_string(r.mLastStatus);
        SCOPED_TRACE(where);
        Reset();
        WiiMemcardStateManager::sAutoloadComplete = r.mLoadedBefore;
        WiiMemcardStateManager::sBootcheckSuccessful = false;
        if (r.mCheckStatus >= 0) {
            Begin(FEMemcardStateManager::kEntryStartupCheck);
            Inject(new OnBootupCheckDoneTask(r.mCheckStatus, TovimcIface::BootupCheckResults{}));
            EXPECT_TRUE(Left(r.mCheckStatus == 0 ? kMCExitDone : kMCExitFailed));
            EXPECT_EQ(WiiMemcardStateManager::sBootcheckSuccessful, r.mCheckStatus == 0);
            Reset();
        }
        mRec.mLastStatus = r.mLastStatus;
        auto* flow = static_cast<WiiMemcardStateManager*>(Begin(FEMemcardStateManager::kEntryBootupLoad));
        EXPECT_EQ(flow->RanBaseProcessing(), r.mRunsBase);
        if (r.mRunsBase) {
            // The boot load takes the flow's place, not a dead end.
            ASSERT_NE(flow->GetMCChild(), nullptr);
            EXPECT_STREQ(flow->GetMCChild()->GetFlowName(), "autoload");
            EXPECT_TRUE(WiiMemcardStateManager::sAutoloadComplete);
            EXPECT_TRUE(mRoot.mCodes.empty());
        } else {
            EXPECT_TRUE(Left(kMCExitDone));
        }
    }
}

TEST_F(WiiMemcardTest, TheBootLoadSwitchedOffEndsAtOnceEvenAfterAGoodCheck) {
    WiiMemcardStateManager::sBootLoadOn = false;
    WiiMemcardStateManager::sBootcheckSuccessful = true;
    auto* flow = static_cast<WiiMemcardStateManager*>(Begin(FEMemcardStateManager::kEntryBootupLoad));
    EXPECT_FALSE(flow->RanBaseProcessing());
    EXPECT_TRUE(Left(kMCExitDone));
    EXPECT_FALSE(WiiMemcardStateManager::sAutoloadComplete);
}

TEST_F(WiiMemcardTest, BackNeverLeavesACheck) {
    // The card check's answer has not come: the flow waits, back or not.
    FEMemcardStateManager* flow = Begin(FEMemcardStateManager::kEntryStartupCheck);
    EXPECT_TRUE(mRoot.IsGameMode(kMemcardGameMode));
    EXPECT_FALSE(flow->IsUnplugMessageAllowed()) << "no unplugged message over the card's work";
    const char16_t* labels[] = {u"Retry", u"Continue"};
    Inject(new OnShowMessageTask(new MemcardMessage(u"No card", 2, labels)));
    ASSERT_TRUE(flow->IsDialogUp());
    mRoot.OnPadBack();
    EXPECT_TRUE(mRoot.mCodes.empty());
    EXPECT_FALSE(flow->IsDialogUp()) << "back only clears the dialog that is up";
    EXPECT_FALSE(mRec.Has("answer 0")) << "and answers nothing";
    // The check ends while its message is still on screen: the flow leaves
    // once the message has gone.
    Inject(new OnBootupCheckDoneTask(0, TovimcIface::BootupCheckResults{}));
    EXPECT_TRUE(mRoot.mCodes.empty());
    EXPECT_TRUE(flow->IsExitRequested());
    CloseDialog();
    EXPECT_TRUE(Left(kMCExitDone));
}

} // namespace
} // namespace Uq::Memcard
