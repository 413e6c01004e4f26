// Pad scripts (reading, refusals, frame by frame application) and the host
// back end: pushed SDL key events and a virtual SDL controller give the same
// samples as the equivalent script lines.
#include "platform/os_power.h"
#include "platform/os_report.h"
#include "platform/pad/kpad.h"
#include "platform/pad/pad_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// A script that does not parse fails the test but does not stop it; the caller then goes on with
// an empty script.
PadScript Parse(const char* text) {
    PadScript s;
    std::string error;
    EXPECT_TRUE(ParsePadScript(text, strlen(text), "t.pad", s, error)) << error;
    return s;
}

TEST(PadScript, RefusesMalformedAndOutOfRangeLinesNamingFileAndLine) {
    struct Case {
        const char* mText;
        const char* mError;
    } cases[] = {
        {"0 0 buttons=A\nx 0 plug\n", "t.pad:2: frame must be a number"},
        {"-1 0 plug\n", "t.pad:1: frame must be a number"},
        {"10 0 plug\n\n# back\n9 0 plug\n", "t.pad:4: frame goes back"},
        {"0 4 plug\n", "t.pad:1: port must be 0..3"},
        {"0 0\n", "t.pad:1: a line needs a frame, a port and at least one item"},
        {"0 0 buttons=A+Q\n", "t.pad:1: bad button list: buttons=A+Q"},
        {"0 0 buttons=A+\n", "t.pad:1: bad button list"},
        {"0 0 acc=0,9,0\n", "t.pad:1: acc needs X,Y,Z in -8..8"},
        {"0 0 reset=held\n", "t.pad:1: reset must be down or up"},
        {"0 0 acc=0,1\n", "t.pad:1: acc needs X,Y,Z"},
        {"0 0 acc=0,1,2,3\n", "t.pad:1: acc needs X,Y,Z"},
        {"0 0 acc=nan,0,0\n", "t.pad:1: acc needs X,Y,Z"},
        {"0 0 stick=1.5,0\n", "t.pad:1: stick needs X,Y in -1..1"},
        {"0 0 attach=wheel\n", "t.pad:1: attach must be"},
        {"0 0 error=-1\n", "t.pad:1: error must be 0 or a transient code"},
        {"0 0 error=-17\n", "t.pad:1: error must be"},
        {"0 0 jump\n", "t.pad:1: unknown item: jump"},
        {"0 0 tilt=1\n", "t.pad:1: unknown item: tilt=1"},
        {"99999999999 0 plug\n", "t.pad:1: frame must be"},
        {"5 wait   # no text\n", "t.pad:1: a wait needs the text of the line it waits for"},
        {"x wait go\n", "t.pad:1: frame must be a number"},
        {"5 wait go\n4 0 plug\n", "t.pad:2: frame goes back"},
        {"5 0 plug\n4 wait go\n", "t.pad:2: frame goes back"},
        {"5 wait go\n5 wait on\n", "t.pad:2: a wait needs a frame after the wait before it"},
    };
    for (const Case& c : cases) {
        PadScript s;
        std::string error;
        EXPECT_FALSE(ParsePadScript(c.mText, strlen(c.mText), "t.pad", s, error)) << c.mText;
        // rfind with position 0 can match only at the start, so this is a prefix test; a case may
        // give just the beginning of its fault.
        EXPECT_EQ(error.rfind(c.mError, 0), 0u) << c.mText << " gave: " << error;
        EXPECT_TRUE(s.mLines.empty());
    }
    // One character over the limit, 201 in all, so the first refused length is tested.
    const std::string longWait = "1 wait " + std::string(PadScriptWait::kMaxText + 1, 'x') + "\n";
    {
        PadScript s;
        std::string error;
        EXPECT_FALSE(ParsePadScript(longWait.data(), longWait.size(), "t.pad", s, error));
        EXPECT_EQ(error, "t.pad:1: a wait's text is longer than 200 characters");
        EXPECT_TRUE(s.mWaits.empty());
    }
    // The size is passed as sizeof less the array's own terminator, because strlen would stop at
    // the NUL in the second line and hide it from the parser.
    const char nul[] = "0 0 plug\n1 0 \0plug\n";
    PadScript s;
    std::string error;
    EXPECT_FALSE(ParsePadScript(nul, sizeof(nul) - 1, "t.pad", s, error));
    EXPECT_EQ(error, "t.pad:2: NUL byte in line");
    EXPECT_FALSE(LoadPadScript("/nonexistent/x.pad", s, error));
    EXPECT_EQ(error.rfind("/nonexistent/x.pad: cannot open the pad script", 0), 0u) << error;
}

TEST(PadScript, LinesChangeOnlyWhatTheyNameFromTheirFrameOn) {
    // The first line ends in CR LF and the fourth has a tab before its comment, so both line
    // endings and both kinds of blank are read here as well.
    PadScript script = Parse("# two ports\r\n2 0 buttons=A+HOME acc=0.5,-1,0\n2 1 unplug\n5 0 attach=nunchuk stick=1,-1\n"
                             "5 0 buttons=none\t# same frame, later line wins\n9 0 unplug\n12 0 plug\n");
    PadScriptState ports[4];
    // One cursor serves all the calls below; starting it again at 0 would replay the earlier lines
    // over the present state.
    size_t next = 0;
    script.Apply(1, ports, next);
    EXPECT_FALSE(ports[0].mPlugged);
    script.Apply(2, ports, next);
    EXPECT_TRUE(ports[0].mPlugged);
    EXPECT_FALSE(ports[1].mPlugged); // a first line that unplugs
    EXPECT_EQ(ports[0].mHold, WPAD_BUTTON_A | WPAD_BUTTON_HOME);
    // Frames 3 and 4 are skipped. Both lines of frame 5 are applied, and the second clears the
    // buttons that frame 2 had set.
    script.Apply(5, ports, next);
    EXPECT_EQ(ports[0].mHold, 0u);
    EXPECT_EQ(ports[0].mAcc[0], 0.5f); // kept
    EXPECT_EQ(ports[0].mAttach, WPAD_DEV_NUNCHUK);
    EXPECT_EQ(ports[0].mStick[1], -1.0f);
    script.Apply(9, ports, next);
    EXPECT_FALSE(ports[0].mPlugged);
    script.Apply(12, ports, next);
    EXPECT_TRUE(ports[0].mPlugged);
    // Unplugging changes only the plugged flag, so the attachment from frame 5 is still there
    // after the replug.
    EXPECT_EQ(ports[0].mAttach, WPAD_DEV_NUNCHUK);
}

// One frame of the current back end, then port 0's sample.
KPADStatus Sample() {
    PlatformPadFrame();
    KPADStatus s;
    s32 err;
    // One sample is expected whatever the state of the port. The wait test reads port 0 before any
    // line has plugged it in, and a read error shows in the sample's mError.
    EXPECT_EQ(KPADRead(0, &s, 1, &err), 1);
    return s;
}

// The script line's sample on a fresh script back end.
KPADStatus ScriptSample(const char* line) {
    // Choosing a back end replaces the current one, so a test that compares with the host has to
    // choose the host again afterwards.
    PlatformPadUseScript(Parse(line));
    KPADStatus s = Sample();
    return s;
}

// The error, buttons and device type must match exactly. The tilt and stick values get a small
// tolerance, since the host side computes what the script gives as rounded decimals.
void ExpectSameSample(const KPADStatus& a, const KPADStatus& b, const char* what) {
    EXPECT_EQ(a.mError, b.mError) << what;
    EXPECT_EQ(a.mHold, b.mHold) << what;
    EXPECT_EQ(a.mDevType, b.mDevType) << what;
    EXPECT_NEAR(a.mAcc.x, b.mAcc.x, 1e-4f) << what;
    EXPECT_NEAR(a.mAcc.y, b.mAcc.y, 1e-4f) << what;
    EXPECT_NEAR(a.mAcc.z, b.mAcc.z, 1e-4f) << what;
    EXPECT_NEAR(a.mStick.x, b.mStick.x, 1e-4f) << what;
    EXPECT_NEAR(a.mStick.y, b.mStick.y, 1e-4f) << what;
}

// A wait keeps its text whole, inner spaces and all, without the comment.
TEST(PadScript, AWaitKeepsTheTextOfItsLine) {
    // A tab and three spaces stand around the word wait, and two spaces before the comment. None
    // of them may end up in the text.
    PadScript script = Parse("300\twait   fe: push Splash.fng 17  # the splash\n300 0 buttons=PLUS\n");
    ASSERT_EQ(script.mWaits.size(), 1u);
    EXPECT_EQ(script.mWaits[0].mFrame, 300);
    EXPECT_EQ(script.mWaits[0].mText, "fe: push Splash.fng 17");
    EXPECT_EQ(script.mWaits[0].mSourceLine, 1);
    // The line shares frame 300 with the wait, which the parser allows.
    ASSERT_EQ(script.mLines.size(), 1u);
}

// Swallows the reports the wait test prints. The waits are still met with this sink in place, so
// the matching does not depend on where reports go.
void DropReport(const char*) {}

// The script's frame meets its waits' frames where the run prints their
// lines: A is held from the wait's frame 10 and let go at 12, so the step
// that first sees it held and the steps it stays held for say where the
// script's clock stood. Each report is printed after its step's pad frame,
// as the game's lines come after the frame's input.
TEST(PadScript, AWaitTiesItsFrameToTheFirstStepAfterItsLine) {
    struct Report {
        int mAfterStep;
        const char* mText;
    };
    // For the early line: it is printed after step 3, so step 4 is frame 10 and step 6 is frame
    // 12, and A is held in steps 4 and 5. For the two waits: "two" after step 2 is ignored, "one"
    // after step 3 makes step 4 frame 5, step 8 is frame 9, and "two" after it makes step 9 frame
    // 10. In the jump case A and B are applied in the same step, so A is not seen at all.
    struct Case {
        const char* mWhat;
        const char* mScript;
        std::vector<Report> mReports;
        int mFirstHeld; // -1: never within the steps
        int mHeldSteps;
    } cases[] = {
        {"the line on time: as without the wait", "10 wait go\n10 0 buttons=A\n12 0 buttons=none\n", {{9, "go\n"}}, 10, 2},
        {"no wait", "10 0 buttons=A\n12 0 buttons=none\n", {}, 10, 2},
        {"the line early: the script jumps ahead", "10 wait go\n10 0 buttons=A\n12 0 buttons=none\n", {{3, "go on\n"}}, 4, 2},
        {"the line late: the script holds", "10 wait go\n10 0 buttons=A\n12 0 buttons=none\n", {{20, "go\n"}}, 21, 2},
        {"never printed: held to the end", "10 wait go\n10 0 buttons=A\n12 0 buttons=none\n", {{5, "ago\n"}, {6, " go\n"}}, -1, 0},
        {"a later line of one report", "10 wait go\n10 0 buttons=A\n12 0 buttons=none\n", {{5, "so\ngo\n"}}, 6, 2},
        {"lines before the frame jumped over take effect together",
         "5 0 buttons=A\n10 wait go\n10 0 buttons=B\n", {{2, "go\n"}}, -1, 0},
        {"the second wait's line before the first is met does not count",
         "5 wait one\n10 wait two\n10 0 buttons=A\n12 0 buttons=none\n", {{2, "two\n"}, {3, "one\n"}, {8, "two\n"}}, 9, 2},
        {"one report meets two waits", "5 wait one\n10 wait two\n10 0 buttons=A\n12 0 buttons=none\n",
         {{2, "one\ntwo\n"}}, 3, 2},
    };
    const PlatformReportSink sink = PlatformSetReportSink(&DropReport);
    for (const Case& c : cases) {
        // Choosing the script anew starts its frames at 0 again, so the cases do not affect each
        // other.
        PlatformPadUseScript(Parse(c.mScript));
        int firstHeld = -1, held = 0;
        // Forty steps leave room for the latest case, whose line comes after step 20 and whose A
        // is released in step 23.
        for (int step = 0; step < 40; ++step) {
            const KPADStatus s = Sample();
            if (s.mHold & WPAD_BUTTON_A) {
                if (firstHeld < 0) firstHeld = step;
                ++held;
            }
            // Printing after the sample means that a report of step 3 can first move the script in
            // step 4. Printed before it, the expected steps would be one lower.
            for (const Report& r : c.mReports)
                if (r.mAfterStep == step) OSReport("%s", r.mText);
        }
        EXPECT_EQ(firstHeld, c.mFirstHeld) << c.mWhat;
        EXPECT_EQ(held, c.mHeldSteps) << c.mWhat;
    }
    PlatformSetReportSink(sink);
    // Must come before the check below, which expects that ending the script has also removed its
    // report watcher.
    PlatformPadShutdown();
    // Once the script is gone nothing watches the reports.
    EXPECT_EQ(PlatformSetReportWatcher(nullptr), nullptr);
}

// Runs a test on the SDL back end without a display or real devices. Input is pushed into SDL's
// event queue and taken by the next PlatformPadFrame, usually through Sample.
class HostPads : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before SDL starts its video subsystem, which key events depend on; the
        // dummy driver starts without a screen.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // A skip in SetUp keeps the test body from running, so the bodies can count on a started
        // back end.
        if (!PlatformPadUseHost()) GTEST_SKIP() << "SDL cannot start here";
    }
    void TearDown() override { PlatformPadShutdown(); }
    static void Key(SDL_Scancode key, bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        // The back end reads just the event type and the scancode, so no key symbol is filled in.
        e.key.keysym.scancode = key;
        SDL_PushEvent(&e);
    }
};

// An eighth of a turn is 45 degrees, hence the 0.7071068 in the lines for a single direction.
// Tilting two ways at once gives -0.5, -0.5, -0.7071068, whose squares still add up to 1 g.
TEST_F(HostPads, PushedKeysGiveTheSamplesOfTheEquivalentScriptLines) {
    struct Case {
        std::vector<SDL_Scancode> mKeys;
        const char* mLine;
    } cases[] = {
        {{}, "0 0 attach=nunchuk"},
        {{SDL_SCANCODE_RETURN, SDL_SCANCODE_1, SDL_SCANCODE_Z}, "0 0 attach=nunchuk buttons=A+1+Z"},
        {{SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_KP_4, SDL_SCANCODE_C},
         "0 0 attach=nunchuk buttons=B+HOME+LEFT+C"},
        {{SDL_SCANCODE_LEFT}, "0 0 attach=nunchuk acc=0.7071068,-0.7071068,0"},
        {{SDL_SCANCODE_W}, "0 0 attach=nunchuk acc=0,-0.7071068,0.7071068"},
        {{SDL_SCANCODE_D, SDL_SCANCODE_DOWN}, "0 0 attach=nunchuk acc=-0.5,-0.5,-0.7071068"},
        {{SDL_SCANCODE_J, SDL_SCANCODE_I}, "0 0 attach=nunchuk stick=-1,1"},
        // - keeps a colour in the paint screens (the front end's fifth button), = starts.
        {{SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS}, "0 0 attach=nunchuk buttons=MINUS+PLUS"},
    };
    for (const Case& c : cases) {
        // ScriptSample at the end of the previous case left the script back end running, so the
        // host is chosen again for each case.
        ASSERT_TRUE(PlatformPadUseHost());
        // The keys are pushed before a single frame, which drains the whole queue, so they all
        // count as held in one sample.
        for (SDL_Scancode k : c.mKeys) Key(k, true);
        KPADStatus host = Sample();
        for (SDL_Scancode k : c.mKeys) Key(k, false);
        // A second frame takes the key-up events and proves that the buttons do not stick.
        KPADStatus released = Sample();
        KPADStatus script = ScriptSample(c.mLine);
        ExpectSameSample(host, script, c.mLine);
        EXPECT_EQ(released.mHold, 0u) << c.mLine;
    }
}

// A full trigger of 32767 scales to 1.0, above the 0.5 at which it counts as a button. The left
// stick's Y of -32767 comes out as +1 because the back end turns that axis over.
TEST_F(HostPads, AControllerGivesTheSamplesOfTheEquivalentScriptLines) {
    struct Case {
        std::vector<SDL_GameControllerButton> mButtons;
        std::vector<std::pair<SDL_GameControllerAxis, int>> mAxes;
        const char* mLine;
    } cases[] = {
        {{SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START}, {}, "0 0 attach=nunchuk buttons=A+2+PLUS"},
        {{SDL_CONTROLLER_BUTTON_DPAD_UP}, {{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767}}, "0 0 attach=nunchuk buttons=UP+C"},
        {{}, {{SDL_CONTROLLER_AXIS_LEFTX, 32767}, {SDL_CONTROLLER_AXIS_LEFTY, -32767}}, "0 0 attach=nunchuk stick=1,1"},
        {{}, {{SDL_CONTROLLER_AXIS_RIGHTX, -32767}}, "0 0 attach=nunchuk acc=0.7071068,-0.7071068,0"},
        {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_B}, {}, "0 0 attach=nunchuk buttons=B+MINUS"},
    };
    // The script's samples first: changing the back end stops SDL, and with it the virtual controller.
    std::vector<KPADStatus> expected;
    for (const Case& c : cases) expected.push_back(ScriptSample(c.mLine));
    ASSERT_TRUE(PlatformPadUseHost());
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With every axis and button declared, the controller enum values below can serve directly as
    // indices of the virtual joystick.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    // This frame takes SDL's device-added event. The lookup below finds only joysticks that are
    // already open, so it would give null without it.
    Sample(); // the added controller is opened on port 0
    // The attach call returned a device index, while the lookup needs an instance id, hence the
    // conversion.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    if (!joy) GTEST_SKIP() << "the virtual joystick is not a game controller here";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (auto b : c.mButtons) SDL_JoystickSetVirtualButton(joy, b, 1);
        for (auto [axis, v] : c.mAxes) SDL_JoystickSetVirtualAxis(joy, axis, static_cast<Sint16>(v));
        // Makes SDL take over the virtual values just set, so the frame that follows reads them.
        SDL_JoystickUpdate();
        KPADStatus host = Sample();
        // Buttons and axes go back to rest and one more frame is run, so nothing from this case
        // reaches the next.
        for (auto b : c.mButtons) SDL_JoystickSetVirtualButton(joy, b, 0);
        for (auto [axis, v] : c.mAxes) SDL_JoystickSetVirtualAxis(joy, axis, 0);
        SDL_JoystickUpdate();
        Sample();
        ExpectSameSample(host, expected[i], c.mLine);
    }
    SDL_JoystickDetachVirtual(index);
}

// Port 1 is driven through plugged, transient error, recovery, unplugged and plugged again, one
// state per frame. The probe reports only whether the remote is there, so it stays good during the
// -4 of frame 1.
TEST(PadLibrary, ProbeDisconnectAndErrorsFollowThePortState) {
    PlatformPadUseScript(Parse("0 1 buttons=A\n1 1 error=-4\n2 1 error=0\n3 1 unplug\n4 1 plug\n"));
    struct Step {
        s32 mProbe;
        s32 mReadError;
    } steps[] = {{WPAD_ERR_NONE, 0}, {WPAD_ERR_NONE, -4}, {WPAD_ERR_NONE, 0}, {WPAD_ERR_NO_CONTROLLER, -1}, {WPAD_ERR_NONE, 0}};
    for (int frame = 0; frame < 5; ++frame) {
        PlatformPadFrame();
        KPADStatus s;
        // 99 is none of the expected results, so a read that left err untouched would fail the
        // comparison.
        s32 err = 99;
        EXPECT_EQ(WPADProbe(1, nullptr), steps[frame].mProbe) << frame;
        // Room for 16 samples is offered, but one is expected per frame, also when the port is
        // unplugged.
        EXPECT_EQ(KPADRead(1, &s, 16, &err), 1);
        EXPECT_EQ(err, steps[frame].mReadError) << frame;
        EXPECT_EQ(s.mError, steps[frame].mReadError) << frame;
    }
    // The script still has port 1 plugged in, so the failed probe after the next frame comes from
    // the disconnect alone.
    WPADDisconnect(1); // gone until the remote is seen unplugged
    PlatformPadFrame();
    EXPECT_EQ(WPADProbe(1, nullptr), WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(WPADProbe(0, nullptr), WPAD_ERR_NO_CONTROLLER); // never in the script
    PlatformPadShutdown();
}

int sPowerPresses = 0;
void CountPower() { ++sPowerPresses; }

// The lines stand on port 2 to show that the button belongs to the console, not to one remote. It
// is down from frame 1 and, with no line for frame 2, stays so until frame 3.
TEST(PadScript, TheResetButtonFollowsItsLinesOnAnyPort) {
    PlatformPadUseScript(Parse("1 2 reset=down\n3 2 reset=up\n"));
    PlatformPadFrame(); // frame 0
    EXPECT_FALSE(OSGetResetButtonState());
    PlatformPadFrame();
    EXPECT_TRUE(OSGetResetButtonState());
    PlatformPadFrame();
    EXPECT_TRUE(OSGetResetButtonState());
    PlatformPadFrame();
    EXPECT_FALSE(OSGetResetButtonState());
    PlatformPadShutdown();
}

// F12 is checked both ways because the back end follows key events: it stays held until the key-up
// event is taken by a frame.
TEST_F(HostPads, F12IsTheResetButtonAndAQuitEventThePowerButton) {
    Key(SDL_SCANCODE_F12, true);
    Sample();
    EXPECT_TRUE(OSGetResetButtonState());
    Key(SDL_SCANCODE_F12, false);
    Sample();
    EXPECT_FALSE(OSGetResetButtonState());
    // Closing the window: SDL's quit event reaches the pad layer's queue.
    const OSPowerCallback old = OSSetPowerCallback(CountPower);
    // Cleared after the callback is set, because setting one can deliver a press that was still
    // waiting and so raise the count.
    sPowerPresses = 0;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Sample();
    EXPECT_EQ(sPowerPresses, 1);
    // The callback outlives the fixture's shutdown, so the earlier one is put back for the tests
    // that follow.
    OSSetPowerCallback(old);
}

TEST(PowerButton, APressBeforeAnyCallbackIsDeliveredWhenOneIsSet) {
    // With no callback in place the press below has nowhere to go and must be kept.
    const OSPowerCallback old = OSSetPowerCallback(nullptr);
    sPowerPresses = 0;
    PlatformPressPowerButton();
    EXPECT_EQ(sPowerPresses, 0);
    OSSetPowerCallback(CountPower);
    // The kept press arrives during the call that sets the callback, exactly once; the next press
    // is delivered directly and makes it 2.
    EXPECT_EQ(sPowerPresses, 1);
    PlatformPressPowerButton();
    EXPECT_EQ(sPowerPresses, 2);
    OSSetPowerCallback(old);
}

} // namespace
