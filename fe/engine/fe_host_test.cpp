// The game-side engine host: its time unit, the queued screen commands, the
// error packages' pause and resume, and the port maps.
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the cFEng singleton with test pads and recording hooks, then checks what it reports. The
// Host fixture resets the engine and the hooks around each test because both are shared by the
// whole process. Hooks set by the error package test append text to sCalls, so comparing the list
// checks the order of calls as well as their number. Tests outside the fixture use only static
// conversions and need no set-up.
std::vector<std::string> sCalls;

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        cFEng::Get().ResetForTests();
        sCalls.clear();
        gFEngSystems = cFEngSystems{};
        // The pads live in the fixture object, so TearDown must clear this pointer before they are
        // destroyed.
        cFEngJoyInput::mInstance = &mPads;
        FEManager::Init();
    }
    void TearDown() override {
        gFEngSystems = cFEngSystems{};
        cFEngJoyInput::mInstance = nullptr;
        cFEng::Get().ResetForTests();
    }
    cFEngJoyInput mPads;
};

// Seconds times 1200, fraction dropped: 0.02 gives 24, and 1/1201 gives 0.999 and so 0. A negative
// time gives 0 rather than -600, so the result is clamped as well as truncated.
TEST(HostTime, FramesBecomeUnitsOf1200thSecondTruncated) {
    struct Case {
        double mSeconds;
        int mUnits;
    } cases[] = {
        {1.0 / 60.0, 20}, {double(1.0f / 60.0f), 20}, {0.02, 24}, {1.0 / 1201.0, 0}, {0.0, 0},
        {-0.5, 0},        {2.0 / 1200.0 - 1e-9, 1},  {1.0, 1200},
    };
    for (const Case& c : cases) EXPECT_EQ(cFEng::ToEngineTime(c.mSeconds), c.mUnits) << c.mSeconds;
}

// Two frames of 1.5 units give 1 and 1; a carried fraction would make the second one 2.
// ServiceFengOnly counts as a frame of no time.
TEST_F(Host, ServiceKeepsEachFramesUnitsWithoutCarryingTheFraction) {
    cFEng& fe = cFEng::Get();
    fe.Service(1.5 / 1200.0);
    EXPECT_EQ(fe.GetLastDelta(), 1);
    fe.Service(1.5 / 1200.0);
    EXPECT_EQ(fe.GetLastDelta(), 1) << "the lost half unit is not carried";
    fe.ServiceFengOnly();
    EXPECT_EQ(fe.GetLastDelta(), 0);
}

// The lowest set bit among the low four picks the port: 0x06 has bits 1 and 2 and gives 1. With
// none of those bits set, as in 0xF0, the answer is 4. The other way, a port outside 0 to 3 maps
// to 0xFF.
TEST(HostPorts, PortsAndControlMasks) {
    EXPECT_EQ(cFEng::MapControlMaskToJoyport(0x06), 1);
    EXPECT_EQ(cFEng::MapControlMaskToJoyport(0x0F), 0);
    EXPECT_EQ(cFEng::MapControlMaskToJoyport(0x08), 3);
    EXPECT_EQ(cFEng::MapControlMaskToJoyport(0), 4);
    EXPECT_EQ(cFEng::MapControlMaskToJoyport(0xF0), 4);
    for (int port : {4, -1, 5}) EXPECT_EQ(cFEng::MapJoyportToControlMask(port), 0xFFu) << port;
    for (int port = 0; port < 4; ++port) EXPECT_EQ(cFEng::MapJoyportToControlMask(port), 1u << port);
}

TEST_F(Host, ControllingPlayersMaskOrEveryPlayersPorts) {
    for (int p = 0; p < 4; ++p) FEManager::SetPlayersJoystickPort(p, -1);
    FEManager::SetPlayersJoystickPort(0, 1);
    cFEng::SetControllingPlayer(0);
    EXPECT_EQ(cFEng::MapCurrControllingPlayerJoyportToControlMask(), 0x02u);
    // Player 4 is past the four real players, so the masks of all four are combined. Three of them
    // have port -1, which maps to 0xFF and fills the whole result; with ports 0 to 3 it is 1 | 2 |
    // 4 | 8 = 0x0F.
    cFEng::SetControllingPlayer(4);
    EXPECT_EQ(cFEng::MapCurrControllingPlayerJoyportToControlMask(), 0xFFu) << "a player with no port adds every port";
    for (int p = 0; p < 4; ++p) FEManager::SetPlayersJoystickPort(p, p);
    EXPECT_EQ(cFEng::MapCurrControllingPlayerJoyportToControlMask(), 0x0Fu);
    for (int p = 0; p < 4; ++p) FEManager::SetPlayersJoystickPort(p, -1);
    FEManager::SetPlayersJoystickPort(0, 0);
}

// The overlay is found straight after its push, with no Service call between, and the match is
// case sensitive.
TEST_F(Host, FindPackageRefusesNullAndEmptyNames) {
    cFEng& fe = cFEng::Get();
    fe.PushNoControlPackage("Overlay.fng", 103);
    EXPECT_EQ(fe.FindPackage(""), nullptr);
    EXPECT_EQ(fe.FindPackage(nullptr), nullptr);
    EXPECT_STREQ(fe.FindPackage("Overlay.fng"), "Overlay.fng");
    EXPECT_EQ(fe.FindPackage("overlay.fng"), nullptr);
}

TEST_F(Host, PopsTakeTheAskedScreensOrEveryScreen) {
    struct Case {
        int mPop;
        int mLeft;
    } cases[] = {{0, 0}, {-1, 0}, {5, 0}, {3, 0}, {1, 2}, {2, 1}};
    // Each round starts with three screens, two already serviced and C.fng still queued. A pop of
    // 1 leaves 2, while 0, a negative number or more than 3 takes them all. GetNumScreensCounted
    // shows the result as soon as the pop is queued, CountScreens only after Service.
    for (const Case& c : cases) {
        cFEng& fe = cFEng::Get();
        fe.ResetForTests();
        fe.QueuePackagePush("A.fng", 7);
        fe.QueuePackagePush("B.fng");
        fe.Service(0);
        fe.QueuePackagePush("C.fng");
        fe.PushNoControlPackage("Overlay.fng", 103);
        EXPECT_EQ(fe.GetNumScreensCounted(), 3) << "a queued push counts";
        fe.QueuePackagePop(c.mPop);
        EXPECT_EQ(fe.GetNumScreensCounted(), c.mLeft) << c.mPop;
        fe.Service(1.0 / 60.0);
        EXPECT_EQ(fe.CountScreens(), c.mLeft) << c.mPop;
        EXPECT_TRUE(fe.IsPackagePushed("Overlay.fng")) << "an overlay is not a screen";
        // The argument given with the push can still be read in the rounds where A.fng itself was
        // popped.
        EXPECT_EQ(fe.GetPackageDataArg("A.fng"), 7);
    }
}

TEST_F(Host, PoppingTheLastScreenDisablesAndFlushesEveryPort) {
    cFEng& fe = cFEng::Get();
    fe.QueuePackagePush("A.fng");
    EXPECT_TRUE(mPads.IsPortEnabled(4)) << "a push enables every port";
    fe.QueuePackageSwitch("B.fng");
    // Push and switch were both queued, and this one Service runs them in order, so one screen is
    // left.
    fe.Service(0);
    ASSERT_EQ(fe.CountScreens(), 1);
    EXPECT_STREQ(fe.GetScreen(0), "B.fng") << "a switch replaces the top";
    // The ports go off when the pop is queued, before any Service. The second pop below is queued
    // with no screen left for it.
    fe.QueuePackagePop(1);
    EXPECT_FALSE(mPads.IsPortEnabled(0));
    EXPECT_FALSE(mPads.IsPortEnabled(1));
    fe.QueuePackagePop(1);
    fe.Service(0);
    EXPECT_EQ(fe.CountScreens(), 0) << "a pop of nothing pops nothing";
}

TEST_F(Host, TwoErrorPackagesPauseOnceAndTheLastResumes) {
    // Each hook only records its call. A cinematic is reported as existing so that its pause and
    // resume are expected too.
    gFEngSystems.mRequestDataPause = [](bool force) { sCalls.push_back(force ? "data pause forced" : "data pause"); };
    gFEngSystems.mRequestDataUnPause = [] { sCalls.push_back("data unpause"); };
    gFEngSystems.mCinematicExists = [] { return true; };
    gFEngSystems.mPauseCinematic = [](bool pause) { sCalls.push_back(pause ? "cinematic pause" : "cinematic resume"); };
    gFEngSystems.mHideEverySingleHud = [] { sCalls.push_back("hide huds"); };
    gFEngSystems.mSoundPause = [](bool pause, int reason) {
        sCalls.push_back(std::string(pause ? "sound pause " : "sound unpause ") + std::to_string(reason));
    };
    gFEngSystems.mSetSoundControlState = [](bool on, int state, const char* owner) {
        sCalls.push_back("state " + std::to_string(state) + (on ? " on " : " off ") + owner);
    };
    cFEng& fe = cFEng::Get();
    const int events = FEManager::mInstance->GetEvents();

    fe.PushErrorPackage("DiscError.fng", 1, 0);
    fe.PushErrorPackage("Other.fng", 0, 0);
    const std::vector<std::string> paused = {"data pause forced", "cinematic pause", "hide huds", "sound pause -1",
                                             "state 16 on PauseAllSystems"};
    // Compared after both pushes, so a second pause would show up as extra entries.
    EXPECT_EQ(sCalls, paused);
    EXPECT_EQ(fe.GetNumErrorScreenPackages(), 2);
    EXPECT_EQ(fe.GetErrorPackage(), "Other.fng");
    EXPECT_EQ(fe.GetErrorPort(), 0);
    EXPECT_TRUE(mPads.IsPortEnabled(4));

    sCalls.clear();
    fe.PopErrorPackage();
    EXPECT_TRUE(sCalls.empty()) << "one error package is still up";
    EXPECT_TRUE(fe.IsErrorState());
    EXPECT_EQ(FEManager::mInstance->GetEvents(), events);

    // One action waits in each queue, so the empty queues after the last pop prove the flush.
    for (int port = 0; port < cFEngJoyInput::kPorts; ++port) {
        ActionData a;
        a.mID = 1;
        a.mPort = port;
        ASSERT_TRUE(mPads.GetQueue(port).ReceiveAction(a));
    }
    fe.PopErrorPackage();
    for (int port = 0; port < cFEngJoyInput::kPorts; ++port)
        EXPECT_EQ(mPads.GetQueue(port).Count(), 0) << "resuming flushes port " << port;
    // Resuming isn't the pause list reversed: sound comes back first and the cinematic last.
    const std::vector<std::string> resumed = {"sound unpause -1", "state 16 off PauseAllSystems", "data unpause",
                                              "cinematic resume"};
    EXPECT_EQ(sCalls, resumed);
    EXPECT_FALSE(fe.IsErrorState());
    EXPECT_FALSE(fe.IsPausedForError());
    // Exactly one manager event, number 4, is sent for the whole error state, and it comes with
    // the last pop.
    EXPECT_EQ(FEManager::mInstance->GetEvents(), events + 1);
    EXPECT_EQ(FEManager::mInstance->GetLastEvent(), 4);
    EXPECT_EQ(fe.GetErrorPackage(), "");

    sCalls.clear();
    fe.PopErrorPackage();
    EXPECT_TRUE(sCalls.empty()) << "a pop with none up resumes nothing";
}

} // namespace
