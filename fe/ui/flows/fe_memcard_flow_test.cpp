// The memory-card flow's boot-time checks on the console: when the boot-up
// load runs, what a failed card check or a full card does to the later
// checks, and that back never leaves a check.
#include "fe/ui/flows/fe_memcard_flow.h"

#include "fe/engine/fe_services.h"
#include "fe/ui/flows/flows_test_support.h"

#include <string>

namespace {

using namespace FlowsTest;

int sResultCode = 0;
int sBootupStatus = -2; // -2: the check's answer comes later
int sLoads = 0;

class MemcardTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        sResultCode = 0;
        sBootupStatus = -2;
        sLoads = 0;
        WiiMemcardStateManager::sAutoloadComplete = false;
        WiiMemcardStateManager::sBootcheckSuccessful = false;
        FEMemcardFlowCalls& c = gFEMemcardFlowCalls;
        c.mEnabled = [] { return true; };
        c.mResultCode = [] { return sResultCode; };
        c.mBootupCheck = [] {
            if (sBootupStatus != -2) FEMemcardStateManager::sInstance->OnBootupCheckDone(sBootupStatus, 0);
            return true;
        };
        c.mAutoLoad = [] { return ++sLoads, true; };
    }
    void TearDown() override {
        gFEMemcardFlowCalls = FEMemcardFlowCalls{};
        WiiMemcardStateManager::sAutoloadComplete = false;
        WiiMemcardStateManager::sBootcheckSuccessful = false;
        Fixture::TearDown();
    }
    // A check pushed as the boot flow pushes it; the flow as it ended (alive
    // until the deferred deletion runs) and whether it ran the base's processing.
    WiiMemcardStateManager* Run(int entryPoint) {
        auto* flow = static_cast<WiiMemcardStateManager*>(FEMemcardStateManager::CreateInstance(&M(), entryPoint));
        M().PushChildManager(flow, 12);
        return flow;
    }
};

TEST_F(MemcardTest, TheBootUpLoadRunsOnceAfterASuccessfulCheckAndAgainOnlyToReportAFullCard) {
    const struct {
        int mCheckStatus; // the start-up check first: 0 a usable card, else a failure; -1 no check
        bool mLoadedBefore;
        int mResultCode;
        bool mRunsBase;
        int mExitCode;
    } rows[] = {
        {0, false, 0, true, 1},    // the first load after a good check
        {0, true, 0, false, 1},    // a second entry-point-0 flow ends at once
        {1, false, 0, false, 1},   // a failed check with enough space ends it at once
        {-1, false, 0, false, 1},  // no check yet
        {0, true, 11, true, 1},    {0, true, 12, true, 1}, {1, false, 13, true, 1}, {-1, true, 14, true, 1},
        {0, true, 10, false, 1},   {0, true, 15, false, 1},
    };
    for (const auto& r : rows) {
        const std::string where = "check " + std::to_string(r.mCheckStatus) + " loaded " + std::to_string(r.mLoadedBefore) +
                                  " result " + std::to_string(r.mResultCode);
        WiiMemcardStateManager::sAutoloadComplete = r.mLoadedBefore;
        WiiMemcardStateManager::sBootcheckSuccessful = false;
        if (r.mCheckStatus >= 0) {
            sBootupStatus = r.mCheckStatus;
            WiiMemcardStateManager* check = Run(FEMemcardStateManager::kEntryStartupCheck);
            EXPECT_FALSE(check->IsActive()) << where;
            EXPECT_EQ(check->GetExitCode(), r.mCheckStatus == 0 ? 1 : 2) << where;
            EXPECT_EQ(WiiMemcardStateManager::sBootcheckSuccessful, r.mCheckStatus == 0) << where;
            Pump(1);
        }
        sResultCode = r.mResultCode;
        const int loads = sLoads;
        WiiMemcardStateManager* flow = Run(FEMemcardStateManager::kEntryBootupLoad);
        EXPECT_FALSE(flow->IsActive()) << where << ": either way the flow has ended";
        EXPECT_EQ(flow->RanBaseProcessing(), r.mRunsBase) << where;
        EXPECT_EQ(sLoads - loads, r.mRunsBase ? 1 : 0) << where;
        EXPECT_EQ(flow->GetExitCode(), r.mExitCode) << where;
        if (r.mRunsBase) {
            EXPECT_TRUE(WiiMemcardStateManager::sAutoloadComplete) << where;
        }
        Pump(1);
        EXPECT_EQ(FEMemcardStateManager::sInstance, nullptr);
    }
}

TEST_F(MemcardTest, BackNeverLeavesACheck) {
    // The card check's answer has not come: the flow waits, back or not.
    WiiMemcardStateManager* flow = Run(FEMemcardStateManager::kEntryStartupCheck);
    ASSERT_TRUE(flow->IsActive());
    EXPECT_TRUE(M().IsGameMode(FEMemcardStateManager::kGameModeMemcard));
    EXPECT_FALSE(cFEngJoyInput::IsAllowingControllerError()) << "no unplugged message over the card's work";
    flow->SetAwaitingChoice(true);
    M().OnPadBack();
    EXPECT_TRUE(flow->IsActive());
    EXPECT_FALSE(flow->IsAwaitingChoice()) << "back only drops the wait for an answer";
    // An answer awaited holds the flow's end back until it is given.
    flow->SetAwaitingChoice(true);
    flow->OnBootupCheckDone(0, 0);
    EXPECT_TRUE(flow->IsActive());
    EXPECT_TRUE(flow->IsExitRequested());
    M().OnPadBack();
    flow->ExitFlow();
    EXPECT_FALSE(flow->IsActive());
    EXPECT_EQ(flow->GetExitCode(), 1);
}

} // namespace
