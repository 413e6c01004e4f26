// The HUD, loading-screen, cinematic-flasher and menu-zone events against a
// front end of logging stand-ins: which request keeps the loading screen
// up, which local player's HUD a flasher reaches and with what text, what the
// HUD control events ask of the HUD, sound and the car's body, and which
// cinematic types and heats show what.
#include "sim/events/catalogue_internal.h"
#include "sim/events/catalogue_test_support.h"
#include "sim/events/hud_events.h"
#include "sim/events/nis_events.h"
#include "sim/events/vehicle_events.h"

#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "foundation/files/loading_monitor.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/menu_zone_trigger.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"

#include <cstring>
#include <map>

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace hud_events_test {

using namespace CatalogueTest;
using HudLines = std::vector<std::string>;

// Upper-case hexadecimal with no prefix and no padding: 0xAA logs as AA and 0 as 0. The expected
// lines depend on this form. A u32 needs at most eight digits and the terminator, so 16 bytes hold
// it.
std::string HudHex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

// A local player with a settings index and a render port; its HUD release
// and game-breaker toggle are logged.
class HudPlayer : public PlayerTest::LocalPlayer {
public:
    // The order in which a test constructs its players is the list order the events walk: after
    // first(1), second(0) the "first local player" is the one with settings index 1. The render
    // port defaults to -1, which the fade tests never ask for.
    explicit HudPlayer(int settingsIndex, ISimable* car = nullptr, int port = -1)
        : LocalPlayer(car), mIndex(settingsIndex), mPort(port) {}
    int GetSettingsIndex() const override { return mIndex; }
    int GetRenderPort() const override { return mPort; }
    void ReleaseHud() override { CatalogueTest::Log("release " + std::to_string(mIndex)); }
    void ResetHudType() override { CatalogueTest::Log("reset hud " + std::to_string(mIndex)); }
    bool InGameBreaker() const override { return mBreaker; }
    // Logs the call, then flips the flag and returns the new state. The flag is also what
    // InGameBreaker answers, so an event that asks first reaches this only for a player already in
    // its breaker.
    bool ToggleGameBreaker() override {
        CatalogueTest::Log("toggle breaker " + std::to_string(mIndex));
        mBreaker = !mBreaker;
        return mBreaker;
    }
    int mIndex, mPort;
    bool mBreaker = false;
};

// A car whose rigid body takes a collision mass (logged); its body mass is 2.
class HudBreakerCar : public Car {
public:
    // Only the collision mass is logged; the other members are the least the interface demands, so
    // a test that needs to see one of them must add its own log line.
    class Body : public IRBVehicle {
    public:
        explicit Body(UCOM::Object* owner) : IRBVehicle(owner) {}
        void SetTargetPosition(const UMath::Vector3&) override {}
        void SetCollisionMass(float mass) override { CatalogueTest::Log("mass " + Num(mass)); }
        void SetCollisionCOG(const UMath::Vector3&) override {}
        void EnableObjectCollisions(bool) override {}
        bool AreObjectCollisionsEnabled() const override { return true; }
        void SetInvulnerability(eInvulnerablitiy, float) override {}
        eInvulnerablitiy GetInvulnerability() const override { return eInvulnerablitiy{}; }
        void SetReactions(int, const Attrib::Collection*) override {}
        const Attrib::Collection* GetReactions(int) const override { return nullptr; }
    };
    // Takes the car as its owner. As a member it is built after the Car base and destroyed before
    // it, so the owner's base part exists for the whole life of the body.
    Body mRB{this};
};

// One number picks which of the three questions is answered true: 0 the world map, 1 and 2 the two
// menu kinds, and -1 none. A test may change it between firing an event and running it, to see
// when the zone is asked.
class HudZone : public IMenuZoneTrigger {
public:
    bool OpensWorldMap() const override { return mOpens == 0; }
    bool OpensMenuKind1() const override { return mOpens == 1; }
    bool OpensMenuKind2() const override { return mOpens == 2; }
    void EnterZone(u32 key) override { CatalogueTest::Log("enter " + HudHex(key)); }
    void ExitZone() override { CatalogueTest::Log("exit"); }
    u32 GetZoneRaceKey() const override { return 0; }
    void EnterZone(const char*, const char*) override {}
    void LeaveZone() override {}
    int mOpens = -1; // none
};

// A text of loaded data that goes away once the event is fired (in static
// storage, so that a record's 32-bit field can point at it).
char sHudPromptText[32];

// A text as a record's text field holds it (a 32-bit address).
u32 HudTextWord(const char* text) {
    // Starts from a null word, then tries to store the address. The EXPECT records a text out of
    // 32-bit reach as a failure but does not stop the test, and the raw word is returned either
    // way.
    Ptr32<const char> p;
    p.SetRaw(0);
    EXPECT_TRUE(p.TrySet(text)) << "test texts live below 4 GB";
    return p.Raw();
}

// Installs logging hooks in both call tables and puts the old tables back afterwards. The hooks
// are lambdas without captures, so whatever they read or change (sound mask, screen state,
// strings, zone) has to be static, and being static it would carry over into the next test unless
// SetUp reset it.
class HudEventsTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mSavedHud = Sim::gHudEventCalls;
        mSavedPresentation = Sim::gPresentationCalls;
        // Both tables are emptied before the hooks below are filled in, so a hook not set here
        // stays empty. The milestone tag is such a hook: one test installs it itself, and another
        // depends on its absence.
        Sim::gHudEventCalls = {};
        Sim::gPresentationCalls = {};
        LoadingMonitor::Initialize();
        sSoundMask = 0;
        sUp = false;
        sStrings.clear();
        sZone = nullptr;
        sDal.clear();
        ESetShouldDeleteHuds::sFired = 0;
        PursuitBreakerState::sOn = false;
        PursuitBreakerState::sSavedSoundMode = 0;

        // Logs the call and keeps bit n of the mask for sound state n. The mask is what
        // mSoundStateActive reads back, so a reset that skips inactive states is judged by what
        // earlier requests really switched on: after request 2 alone only bit 22 is set.
        Sim::gPresentationCalls.mSetSoundControlState = [](bool on, int state, const char* reason) {
            CatalogueTest::Log("sound " + std::to_string(state) + (on ? " on " : " off ") + reason);
            if (on) sSoundMask |= 1u << state;
            else sSoundMask &= ~(1u << state);
        };
        Sim::HudEventCalls& c = Sim::gHudEventCalls;
        c.mSoundStateActive = [](int state) { return (sSoundMask >> state & 1u) != 0; };
        c.mLoadingScreenUp = [] { return sUp; };
        // Logs the direction and answers a fixed 21. A "push 21" in a log therefore shows that the
        // selector's answer, and not the direction, was handed to the push.
        c.mChooseLoadingScreen = [](int direction) {
            CatalogueTest::Log("choose " + std::to_string(direction));
            return 21;
        };
        // Raises sUp, which mLoadingScreenUp reports. Without this a second request would choose
        // and push a screen again instead of finding one already shown.
        c.mPushLoadingScreen = [](int answer) {
            CatalogueTest::Log("push " + std::to_string(answer));
            sUp = true;
        };
        c.mServiceLoadingScreen = [] { CatalogueTest::Log("service"); };
        c.mPopLoadingScreen = [] {
            CatalogueTest::Log("pop");
            sUp = false;
        };
        // Answers null for a hash the test has not registered. The plain flasher then shows the
        // caller's text as it stands, while the formatted ones show nothing.
        c.mLocalizedString = [](u32 hash) -> const char* {
            const auto it = sStrings.find(hash);
            return it != sStrings.end() ? it->second : nullptr;
        };
        // Line format: settings index, text in brackets, icon and script in hex, then mode,
        // placement and priority run together, so mode 1, placement 2, priority 3 reads 123. Keep
        // these three to single digits in tests, or the lines become ambiguous.
        c.mRequestGenericMessage = [](IPlayer* p, const char* text, u32 icon, u32 script, int mode, int placement,
                                      int priority) {
            CatalogueTest::Log("msg " + std::to_string(p->GetSettingsIndex()) + " [" + text + "] " + HudHex(icon) + " " + HudHex(script) +
                " " + std::to_string(mode) + std::to_string(placement) + std::to_string(priority));
            return true;
        };
        // Same packing as the message line: placement 1 and priority 3 for settings index 1 give
        // "hide 1 13".
        c.mHideLoopingGenericMessage = [](IPlayer* p, int placement, int priority) {
            CatalogueTest::Log("hide " + std::to_string(p->GetSettingsIndex()) + " " + std::to_string(placement) +
                std::to_string(priority));
        };
        c.mPushButtonIcon = []() -> u32 { return 0xB077; };
        c.mSetShouldCreateHud = [] { CatalogueTest::Log("create huds"); };
        c.mStartNewMode = [](IPlayer* p) { CatalogueTest::Log("new mode " + std::to_string(p->GetSettingsIndex())); };
        c.mFadeToBlack = [](IPlayer* p, bool begin) {
            CatalogueTest::Log(std::string(begin ? "fade to black " : "end fade to black ") + std::to_string(p->GetSettingsIndex()));
        };
        c.mFadeAll = [](IPlayer* p, bool in) { CatalogueTest::Log((in ? "fade in " : "fade out ") + std::to_string(p->GetSettingsIndex())); };
        c.mFadeAllForBreaker = [](IPlayer*, bool on) { CatalogueTest::Log(std::string("breaker fade ") + (on ? "1" : "0")); };
        c.mBeginCountdown = [](IPlayer* p, u32 value) {
            CatalogueTest::Log("countdown " + std::to_string(p->GetSettingsIndex()) + " " + std::to_string(value));
        };
        c.mShowTurnIndicator = [](IPlayer* p, int indicator, bool flag) {
            CatalogueTest::Log("turn " + std::to_string(p->GetSettingsIndex()) + " " + std::to_string(indicator) + (flag ? " true" : " false"));
        };
        c.mHideTurnIndicator = [](IPlayer* p) { CatalogueTest::Log("turn off " + std::to_string(p->GetSettingsIndex())); };
        // The sound mode in force before the game breaker. A later "sound mode 4" in a log is this
        // value being restored.
        c.mSndGameMode = [] { return 4; };
        c.mSetSndGameMode = [](int mode) { CatalogueTest::Log("sound mode " + std::to_string(mode)); };
        // An id the test has not filled in returns false and leaves the output untouched, so a
        // caller must not read it after a failure.
        c.mDalInt = [](int id, int* out) {
            const auto it = sDal.find(id);
            if (it == sDal.end()) return false;
            *out = it->second;
            return true;
        };
        c.mNISFlasherRequest = [](int state) { CatalogueTest::Log("nis flashers " + std::to_string(state)); };
        c.mQueuePackageMessage = [](const char* message, const char* package) {
            CatalogueTest::Log(std::string("overlay ") + message + " to " + package);
        };
        // Null until a test points sZone at a zone, which stands for a HUD without menu zones.
        c.mMenuZone = [](IPlayer*) { return static_cast<IMenuZoneTrigger*>(sZone); };
        c.mPauseRequest = [](int kind) { CatalogueTest::Log("pause " + std::to_string(kind)); };
        // This hook and the GPS one share sVariant, so a test switches both answers together.
        // SetUp leaves it false, which selects the career zone keys of the table's second column.
        c.mRearViewMirrorVisible = [](int) { return sVariant; };
        c.mGpsEngaged = [] { return sVariant; };
        sVariant = false;
    }
    // Clears the queues while the test's hooks are still installed, then restores the tables. The
    // loading monitor and the static breaker and HUD counters outlive the fixture, so they are
    // reset here too, and the base is torn down last, the reverse of SetUp.
    void TearDown() override {
        EventSys::ClearQueues(-1);
        Sim::gHudEventCalls = mSavedHud;
        Sim::gPresentationCalls = mSavedPresentation;
        LoadingMonitor::UnsetLoadingFlag(kLoadingResetAll);
        PursuitBreakerState::sOn = false;
        PursuitBreakerState::sSavedSoundMode = 0;
        ESetShouldDeleteHuds::sFired = 0;
        Fixture::TearDown();
    }
    // Runs the general queue, then returns the log and empties it, so an expectation covers just
    // the lines since the previous call. Events that act as they are fired have logged before the
    // flush; those that act when run add their lines during it.
    static HudLines Run() {
        EventSys::Flush(EventSys::kQueueGeneral);
        HudLines out = gLog;
        gLog.clear();
        return out;
    }

    Sim::HudEventCalls mSavedHud;
    Sim::PresentationCalls mSavedPresentation;
    static inline u32 sSoundMask = 0;
    static inline bool sUp = false;
    static inline bool sVariant = false;
    static inline std::map<u32, const char*> sStrings;
    static inline std::map<int, int> sDal;
    static inline HudZone* sZone = nullptr;
};

// ---- Loading screens ---------------------------------------------------------------------

struct HudLoadingStep {
    // True fires ELoadingScreenOn with the request and direction, false fires ELoadingScreenOff,
    // which has no use for the direction.
    bool mOn;
    int mRequest, mDirection;
};
HudLoadingStep LoadOn(int request, int direction = 0) { return {true, request, direction}; }
HudLoadingStep LoadOff(int request) { return {false, request, 0}; }

// Runs sequences of requests and checks three things that must agree at the end: the logged calls,
// whether the screen is up, and whether the monitor still counts a request as pending.
TEST_F(HudEventsTest, TheLoadingScreenStaysUpWhileAnyRequestIsPending) {
    struct Case {
        const char* mName;
        std::vector<HudLoadingStep> mSteps;
        HudLines mLog;
        bool mUp;
    };
    // First case traced: request 3 silences state 20 and pushes the screen; request 2 adds its bit
    // and state 22 but chooses no new screen, so direction 6 never appears; clearing 2 lifts state
    // 22, and the bit of request 3 prevents a pop. The table as a whole ties requests 0, 3 and 4
    // to state 20, 2 to 22, 9 and -1 to 14, and 6 to 8 to none.
    const Case cases[] = {
        {"a pending request holds the screen",
         {LoadOn(3), LoadOn(2, 6), LoadOff(2)},
         {"sound 20 on ELoadingScreenOn", "choose 0", "push 21", "service", "sound 22 on ELoadingScreenOn",
          "sound 22 off ELoadingScreenOff"},
         true},
        {"the last request takes it down",
         {LoadOn(3), LoadOn(2, 6), LoadOff(2), LoadOff(3)},
         {"sound 20 on ELoadingScreenOn", "choose 0", "push 21", "service", "sound 22 on ELoadingScreenOn",
          "sound 22 off ELoadingScreenOff", "sound 20 off ELoadingScreenOff", "pop"},
         false},
        {"reset all: every bit, and the active states in the order 20, 14, 22",
         {LoadOn(9), LoadOn(3), LoadOn(2), LoadOff(10)},
         {"sound 14 on ELoadingScreenOn", "choose 0", "push 21", "service", "sound 20 on ELoadingScreenOn",
          "sound 22 on ELoadingScreenOn", "sound 20 off ELoadingScreenOff::eLOADING_RESET_ALL",
          "sound 14 off ELoadingScreenOff::eLOADING_RESET_ALL", "sound 22 off ELoadingScreenOff::eLOADING_RESET_ALL", "pop"},
         false},
        {"reset all skips the states that are off",
         {LoadOn(2), LoadOff(10)},
         {"sound 22 on ELoadingScreenOn", "choose 0", "push 21", "service",
          "sound 22 off ELoadingScreenOff::eLOADING_RESET_ALL", "pop"},
         false},
        {"requests 6 to 8 show the screen and change no sound",
         {LoadOn(6, 7), LoadOn(8), LoadOff(6), LoadOff(7)},
         {"choose 7", "push 21", "service"},
         true},
        {"another request silences state 14 unless 20 is on, and lifts nothing",
         {LoadOn(0), LoadOn(9), LoadOn(-1), LoadOff(9), LoadOff(-1), LoadOff(0)},
         {"sound 20 on ELoadingScreenOn", "choose 0", "push 21", "service", "sound 20 off ELoadingScreenOff", "pop"},
         false},
        {"a request below 0 is state 14 too",
         {LoadOn(-1), LoadOff(10)},
         {"sound 14 on ELoadingScreenOn", "choose 0", "push 21", "service",
          "sound 14 off ELoadingScreenOff::eLOADING_RESET_ALL", "pop"},
         false},
        {"off without a screen pops nothing", {LoadOff(4)}, {"sound 20 off ELoadingScreenOff"}, false},
    };
    for (const Case& c : cases) {
        // The monitor, the mask and the screen flag are shared by the cases, so each case starts
        // by clearing them. The monitor is cleared directly, not through the event, so no sound or
        // pop hook is involved.
        LoadingMonitor::UnsetLoadingFlag(kLoadingResetAll);
        sSoundMask = 0;
        sUp = false;
        gLog.clear();
        for (const HudLoadingStep& s : c.mSteps) {
            if (s.mOn) EXPECT_TRUE(ELoadingScreenOn::Fire(s.mRequest, s.mDirection));
            else EXPECT_TRUE(ELoadingScreenOff::Fire(s.mRequest));
        }
        EXPECT_EQ(Run(), c.mLog) << c.mName;
        EXPECT_EQ(sUp, c.mUp) << c.mName;
        // The screen and the monitor must tell the same story: a screen left up with no request
        // pending would never be taken down by a later clear, and one gone too early would uncover
        // an unfinished load.
        EXPECT_EQ(LoadingMonitor::IsLoading() != 0, c.mUp) << c.mName;
    }
}

TEST_F(HudEventsTest, OnlyTheLoadingScreenThatIsPushedReleasesTheHudsFirst) {
    HudBreakerCar car;
    HudPlayer first(0), second(1);
    // Only the second player is in its breaker, so the expected log has one toggle, straight after
    // that player's release. The releases come after the choice of screen and before the push.
    second.mBreaker = true;
    ELoadingScreenOn::Fire(3, 4);
    EXPECT_EQ(Run(), (HudLines{"sound 20 on ELoadingScreenOn", "choose 4", "release 0", "release 1", "toggle breaker 1",
                          "push 21", "service"}));
    // A request raised while the screen is up still repeats its sound call, but it does not
    // choose, release or push. The HUD counter therefore stays at 1, and direction 5 is not
    // logged.
    ELoadingScreenOn::Fire(4, 5);
    EXPECT_EQ(Run(), HudLines{"sound 20 on ELoadingScreenOn"}) << "the screen is up: the request only adds its bit and sound state";
    EXPECT_EQ(ESetShouldDeleteHuds::sFired, 1);
    // One bit for each pending request: 1 << 3 is 8 and 1 << 4 is 16, so the mask is 24. Clearing
    // request 3 would leave 16 and keep the screen.
    EXPECT_EQ(LoadingMonitor::mInstance->mMask, (1u << 3) | (1u << 4));
}

TEST_F(HudEventsTest, AFullQueueStillReleasesTheHuds) {
    HudPlayer first(0);
    // Restarts the event system with sizes too small for either event below. The HUD release takes
    // its direct path and still logs, while the loading request returns false and touches neither
    // sound nor screen.
    SimTest::StartEvents(16, 16);
    ESetShouldDeleteHuds::Fire(true);
    EXPECT_EQ(Run(), HudLines{"release 0"});
    EXPECT_FALSE(ELoadingScreenOn::Fire(3, 0)) << "an event that finds no room does nothing";
    EXPECT_EQ(Run(), HudLines{});
}

// ---- Flashers ------------------------------------------------------------------------------

TEST_F(HudEventsTest, AFlasherReachesOnlyTheFirstPlayerWithItsSettingsIndex) {
    // Players b and c share settings index 1. One flasher for index 1 gives a single line, from b,
    // but hiding gives two, one for each of them.
    HudPlayer a(0), b(1), c(1);
    sStrings[bStringHash("HUD_LAP")] = "LAP 2/3";
    EFlasherGeneric::Fire(1, "HUD_LAP", 0xAA, 0xBB, 1, 2, 3);
    // This text's hash has no registered string, so the text itself is shown. The flasher for
    // index 5 below finds no player and leaves no line.
    EFlasherGeneric::Fire(0, "AS IT STANDS", 0, 0, 2, 1, 1);
    EFlasherGeneric::Fire(5, "NOBODY", 0, 0, 1, 1, 1);
    EXPECT_EQ(Run(), (HudLines{"msg 1 [LAP 2/3] AA BB 123", "msg 0 [AS IT STANDS] 0 0 211"}));
    EHideLoopingFlasherGeneric::Fire(1, 1, 3);
    EXPECT_EQ(Run(), (HudLines{"hide 1 13", "hide 1 13"})) << "hiding reaches every matching player";
}

// Covers how the label's string and the argument are joined: the argument gets a line break behind
// it and the formatted result is put in upper case. A string whose conversions don't fit the
// argument is passed on unformatted, in its own case.
TEST_F(HudEventsTest, TheFormattedFlashersFillTheLocalisedTextOrShowNothing) {
    HudPlayer a(0), b(1);
    // There is no space after %s because the break comes with the argument: "rival" gives RIVAL, a
    // line break, then IS OUT. A null argument adds neither text nor break.
    sStrings[bStringHash("HUD_OUT")] = "%sIS OUT";
    sStrings[bStringHash("HUD_LAPS")] = "%d LAPS LEFT";
    // Must reach the HUD literally. Used as a real format, %n would write through an argument and
    // the second %s would read one that was not passed.
    sStrings[bStringHash("HUD_BAD")] = "%s%n%s";
    sStrings[bStringHash("HUD_PLAIN")] = "no conversion";
    struct Case {
        const char* mLabel;
        const char* mArgument;
        HudLines mLog;
    };
    // The long argument shows the bound: the result stops after 63 characters, which with the
    // terminator fill kMaxText (64), so neither the line break nor IS OUT still fits. HUD_MISSING
    // has no string and therefore shows nothing, not even its label.
    const Case cases[] = {
        {"HUD_OUT", "rival", {"msg 1 [RIVAL\nIS OUT] 0 5 111"}},
        {"HUD_OUT", nullptr, {"msg 1 [IS OUT] 0 5 111"}},
        {"HUD_OUT", "a name far longer than any flasher line could ever hold on the hud", {"msg 1 [A NAME FAR LONGER THAN ANY FLASHER LINE COULD EVER HOLD ON THE ] 0 5 111"}},
        {"HUD_BAD", "x", {"msg 1 [%s%n%s] 0 5 111"}},
        {"HUD_PLAIN", "x", {"msg 1 [no conversion] 0 5 111"}},
        {"HUD_MISSING", "x", {}},
    };
    for (const Case& c : cases) {
        EFlasherGenericExtended::Fire(1, c.mLabel, c.mArgument, 0, 5, 1, 1, 1);
        EXPECT_EQ(Run(), c.mLog) << c.mLabel;
    }
    // The texts are the event's own copies: the caller's buffer may be reused before it runs.
    char label[16] = "HUD_LAPS";
    char argument[16] = "first";
    EFlasherGenericInteger::Fire(0, label, 3, 0, 5, 1, 1, 1);
    EFlasherGenericExtended::Fire(1, "HUD_OUT", argument, 0, 5, 1, 1, 1);
    // Both buffers are overwritten between firing and running. Had the events kept the pointers,
    // the first would find no string for HUD_MISSING and the second would show SECOND.
    std::strcpy(label, "HUD_MISSING");
    std::strcpy(argument, "second");
    EXPECT_EQ(Run(), (HudLines{"msg 0 [3 LAPS LEFT] 0 5 111", "msg 1 [FIRST\nIS OUT] 0 5 111"}));
    // The string asks for %s but the event holds the integer 3; formatting it would treat 3 as an
    // address. The text is shown as it stands instead, and the missing label after it adds no
    // line.
    EFlasherGenericInteger::Fire(0, "HUD_OUT", 3, 0, 5, 1, 1, 1);
    EFlasherGenericInteger::Fire(0, "HUD_MISSING", 3, 0, 5, 1, 1, 1);
    EXPECT_EQ(Run(), HudLines{"msg 0 [%sIS OUT] 0 5 111"}) << "a string format for an integer is shown unformatted";
}

// The player listed first has settings index 1, so the expected "msg 1" and "hide 1" show that the
// prompt goes by list order and not by index 0.
TEST_F(HudEventsTest, ThePushButtonPromptFromDataShowsAndHidesOneLoopingMessage) {
    HudPlayer first(1), second(0);
    char* text = sHudPromptText;
    std::strcpy(text, "PRESS TO DEFEND");
    const EventSys::DynamicData none;
    EventSys::FireEvent(Record("ETogglePushButtonOverlay").Put(HudTextWord(text)).Put(s32(1)).Data(), &none, false);
    // Overwrites the source text before the event runs. The expected line still holds the first
    // text, so the copy is made when the event is created.
    std::strcpy(text, "GONE");
    const std::string script = HudHex(bStringHash("PULSETUTORIAL"));
    // The ending 213 is looping mode 2, placement 1 and priority 3. The two hides further down
    // carry the same 13, which is how they address this very message.
    EXPECT_EQ(Run(), HudLines{"msg 1 [PRESS TO DEFEND] B077 " + script + " 213"})
        << "the text copied behind the event; the first local player's prompt";
    EventSys::FireEvent(Record("ETogglePushButtonOverlay").Put(HudTextWord(text)).Put(s32(0)).Data(), &none, false);
    EventSys::FireEvent(Record("ETogglePushButtonOverlay").Put(HudTextWord(text)).Put(s32(2)).Data(), &none, false);
    EXPECT_EQ(Run(), (HudLines{"hide 1 13", "hide 1 13"})) << "any show but 1 hides";
}

TEST_F(HudEventsTest, WithoutALocalPlayerTheFlashersShowNothing) {
    // The string is registered so that the missing player is the only reason left for the extended
    // flasher's silence.
    sStrings[bStringHash("HUD_OUT")] = "%sIS OUT";
    ETogglePushButtonOverlay::Fire("PRESS", 1);
    EFlasherGeneric::Fire(0, "X", 0, 0, 1, 1, 1);
    EFlasherGenericExtended::Fire(0, "HUD_OUT", "x", 0, 0, 1, 1, 1);
    EEnterCareerZone::Fire(1, 2, 50);
    EXPECT_EQ(Run(), HudLines{});
}

TEST_F(HudEventsTest, TheEngineBlownAndPerfectLaunchFlashersGoToTheCarsPlayer) {
    sStrings[HudEvents::kEngineBlownText] = "ENGINE BLOWN";
    sStrings[HudEvents::kPerfectLaunchText] = "PERFECT LAUNCH";
    Car car;
    HudPlayer owner(1, &car);
    // The link is needed both ways: the player knows its car from the constructor, and the car
    // gets its player here. The events receive just the car's handle and have to reach the player
    // from it.
    car.mPlayer = &owner;
    EEngineBlown::Fire(car.Handle());
    EPerfectLaunch::Fire(car.Handle());
    HudLines messages;
    // Keeps just the lines that begin with "msg", so anything else these vehicle events log does
    // not matter here. The search is pinned to position 0, so a "msg" further inside a line would
    // not count.
    for (const std::string& line : Run())
        if (line.rfind("msg", 0) == 0) messages.push_back(line);
    EXPECT_EQ(messages, (HudLines{"msg 1 [ENGINE BLOWN] 0 " + HudHex(bStringHash("ZOOMINWHITE")) + " 113",
                             "msg 1 [PERFECT LAUNCH] 0 8AB83EDB 113"}));
}

// The milestone's text by its localisation tag under the heading, as a
// one-shot flasher on the first local player; a tag without a text leaves
// the heading alone, and the milestone is read only when the event runs.
TEST_F(HudEventsTest, TheMilestoneAtStakeShowsItsTextUnderTheHeading) {
    static int tag;
    Sim::gHudEventCalls.mMilestoneLocalizationTag = [](const GMilestone*) { return tag; };
    sStrings[EReportMilestoneAtStake::kHeading] = "AT STAKE";
    sStrings[bStringHash("PURSUIT_MILESTONE_07_HUD")] = "COST TO STATE";
    sStrings[bStringHash("PURSUIT_MILESTONE_12_HUD")] = "A MILESTONE TEXT THAT RUNS FAR PAST WHAT ONE FLASHER HOLDS";
    HudPlayer first(1), second(0);
    const GMilestone* milestone = reinterpret_cast<const GMilestone*>(&tag); // opaque to the event
    struct Case {
        int mTag;
        HudLines mLog;
    };
    // Tag 7 is written with two digits and finds PURSUIT_MILESTONE_07_HUD. Tag 3 has no string, so
    // the heading and its line break stand alone. Tag 12 is cut at 63 characters: 8 of heading, 1
    // break and 54 of the milestone's text.
    const Case cases[] = {
        {7, {"msg 1 [AT STAKE\nCOST TO STATE] 0 8AB83EDB 113"}},
        {3, {"msg 1 [AT STAKE\n] 0 8AB83EDB 113"}},
        {12, {"msg 1 [AT STAKE\nA MILESTONE TEXT THAT RUNS FAR PAST WHAT ONE FLASHER H] 0 8AB83EDB 113"}},
    };
    for (const Case& c : cases) {
        // The tag is 0 while the event is fired and gets the case's value before it runs. An event
        // that read the tag too early would look up milestone 00 and miss its text.
        tag = 0;
        EXPECT_TRUE(EReportMilestoneAtStake::Fire(milestone));
        tag = c.mTag;
        EXPECT_EQ(Run(), c.mLog) << c.mTag;
    }
    char label[32];
    EReportMilestoneAtStake::MilestoneLabel(10, label, int(sizeof label));
    EXPECT_STREQ(label, "PURSUIT_MILESTONE_10_HUD");
}

TEST_F(HudEventsTest, TheMilestoneAtStakeWithoutALocalPlayerOrHookShowsNothing) {
    sStrings[EReportMilestoneAtStake::kHeading] = "AT STAKE";
    // Without a player nothing is shown even though the heading has a string. The same call after
    // the player exists shows the heading, with a null milestone and no tag hook.
    EReportMilestoneAtStake::Fire(nullptr);
    EXPECT_EQ(Run(), HudLines{});
    HudPlayer first(0);
    EReportMilestoneAtStake::Fire(nullptr);
    EXPECT_EQ(Run(), HudLines{"msg 0 [AT STAKE\n] 0 8AB83EDB 113"}) << "no tag read: milestone 00, which has no text";
}

TEST_F(HudEventsTest, TheRecordersDebugFlasherIsQueuedAndShowsNothing) {
    HudPlayer first(0);
    // Gives the text a string to find, so an empty log means that the event shows nothing, not
    // that a lookup failed.
    sStrings[bStringHash("Recording...")] = "RECORDING";
    const EFlasherGenericDebug made(0, "Recording...", nullptr, 0xA6797F23u, 2, 2);
    EXPECT_STREQ(made.GetEventName(), "EFlasherGenericDebug");
    EXPECT_EQ(made.mStyle, 0xA6797F23u);
    EXPECT_EQ(made.mPlacement, 2);
    ASSERT_TRUE(EFlasherGenericDebug::Fire(0, "Recording...", nullptr, 0xA6797F23u, 2, 2));
    // Flushes directly instead of through Run, because the number of events run is needed: 1
    // proves that the event was queued and not dropped.
    EXPECT_EQ(EventSys::Flush(EventSys::kQueueGeneral), 1) << "queued and run";
    EXPECT_EQ(gLog, HudLines{}) << "no HUD message";
}

// ---- HUD control ---------------------------------------------------------------------------

TEST_F(HudEventsTest, TheGameBreakerLookActsOnceAndGivesTheCarsMassBack) {
    struct Case {
        const char* mName;
        std::vector<s32> mRequests;
        HudLines mLog;
    };
    // Switching on saves sound mode 4, sets 10, fades the HUD for the breaker and sets the
    // collision mass to 4, twice the body mass of 2. The second request finds the look already on
    // and adds nothing. Switching off restores mode 4 and passes mass 0, which ends the override.
    const Case cases[] = {
        {"on twice, then off",
         {1, 1, 0},
         {"sound mode 10", "breaker fade 0", "mass 4", "sound mode 4", "breaker fade 1", "mass 0"}},
        {"off first does nothing", {0}, {}},
        {"any non-zero is on", {-3, 0}, {"sound mode 10", "breaker fade 0", "mass 4", "sound mode 4", "breaker fade 1", "mass 0"}},
    };
    HudBreakerCar car;
    HudPlayer player(0, &car);
    for (const Case& c : cases) {
        PursuitBreakerState::sOn = false;
        for (s32 r : c.mRequests) EPursuitBreaker::Fire(r);
        EXPECT_EQ(Run(), c.mLog) << c.mName;
    }
}

TEST_F(HudEventsTest, TheCountdownStartsEveryLocalHudAndTakesTheRaceStartScreenDown) {
    HudPlayer a(0), b(1);
    ELoadingScreenOn::Fire(3, 0);
    // Drops the lines of the screen coming up, so the next expectation starts with the countdown.
    Run();
    EShowRaceCountdown::Fire(3);
    EXPECT_EQ(Run(), (HudLines{"countdown 0 3", "countdown 1 3", "sound 20 off ELoadingScreenOff", "pop"}));
    ELoadingScreenOn::Fire(3, 0);
    // With requests 3 and 2 pending the mask is 8 + 4 = 12. The countdown clears request 3 and
    // leaves 4, so sound state 20 is lifted but there is no pop.
    ELoadingScreenOn::Fire(2, 0);
    Run();
    EShowRaceCountdown::Fire(1);
    EXPECT_EQ(Run(), (HudLines{"countdown 0 1", "countdown 1 1", "sound 20 off ELoadingScreenOff"}))
        << "a cinematic's request still holds the screen";
    EXPECT_TRUE(sUp);
}

TEST_F(HudEventsTest, HudControlReachesThePlayersEachEventNames) {
    // Settings indices 0 and 1 sit on ports 1 and 2, so the two numbers never agree for a player.
    // An event that looked up one in place of the other would reach the wrong HUD or none.
    HudPlayer a(0, nullptr, 1), b(1, nullptr, 2);
    struct Case {
        const char* mName;
        void (*mFire)();
        HudLines mLog;
    };
    // The turn indicator events are made in their own braces because they act when destroyed: each
    // closing brace shows one indicator before the next is made. Flag 2 counts as false, like 0.
    const Case cases[] = {
        {"turn indicator: only flag 1 is true",
         [] {
             { ETurnIndicatorOn e(1, 3, 2); }
             { ETurnIndicatorOn e(1, 3, 1); }
             { ETurnIndicatorOn e(1, 3, 0); }
         },
         {"turn 1 3 false", "turn 1 3 true", "turn 1 3 false"}},
        {"turn indicator off for its settings index", [] { ETurnIndicatorOff::Fire(0); }, {"turn off 0"}},
        {"fade to black: the first local player whatever the field",
         [] {
             // The field names player 1, yet the log expects player 0, the first in the list.
             EHudFadeToBlackOn::Fire(1);
             EHudFadeToBlackOff::Fire(1);
         },
         {"fade to black 0", "end fade to black 0"}},
        {"fades by render port",
         [] {
             // Port 2 belongs to settings index 1, hence "fade in 1"; port 1 belongs to index 0.
             // Port 3 has no player, and its fade leaves no line.
             EHudFadeOn::Fire(2);
             EHudFadeOff::Fire(1);
             EHudFadeOff::Fire(3);
         },
         {"fade in 1", "fade out 0"}},
        {"refresh restarts every HUD", [] { ERefreshHud::Fire(); }, {"create huds", "new mode 0", "new mode 1"}},
        {"reload rebuilds every HUD", [] { EReloadHud::Fire(); }, {"reset hud 0", "reset hud 1"}},
        {"the totalled car's flashers", [] { EShowTotalledAnim::Fire(); }, {"nis flashers 4"}},
        {"the voice-chat events are inert", [] { EVoipActivated::Fire(0); EVoipDeactivated::Fire(1); }, {}},
    };
    for (const Case& c : cases) {
        c.mFire();
        EXPECT_EQ(Run(), c.mLog) << c.mName;
    }
}

TEST_F(HudEventsTest, HudControlFromDataIsFiredByTheRegistry) {
    HudPlayer a(0);
    const EventSys::DynamicData none;
    // No loading request is pending here, yet the countdown still clears the race start request:
    // sound state 20 is lifted, and with no screen up there is no pop.
    EventSys::FireEvent(Record("EShowRaceCountdown").Put(u32(2)).Data(), &none, false);
    EventSys::FireEvent(Record("ETurnIndicatorOff").Put(s32(0)).Data(), &none, false);
    EventSys::FireEvent(Record("ERefreshHud").Data(), &none, false);
    // This record must add nothing to the log: had the registry made the event, its sound mode and
    // fade lines would appear.
    EventSys::FireEvent(Record("EPursuitBreaker").Put(s32(1)).Data(), &none, false);
    EXPECT_EQ(Run(), (HudLines{"countdown 0 2", "sound 20 off ELoadingScreenOff", "turn off 0", "create huds", "new mode 0"}))
        << "the game breaker's event is code's alone";
}

// ---- Cinematic flashers and overlays -------------------------------------------------------

TEST_F(HudEventsTest, TheCinematicFlashersShowForTheirTypesOutsideSplitScreen) {
    struct Case {
        int mSplit, mOnline, mType;
        HudLines mLog;
    };
    // The three types map to flasher states 2, 3 and 4, and type 5 to none. Being online blocks
    // the finish camera (12) but not the intro (1); split screen blocks both types tried with it,
    // 1 and 14.
    const Case cases[] = {
        {0, 0, 1, {"nis flashers 2"}}, {0, 0, 12, {"nis flashers 3"}}, {0, 0, 14, {"nis flashers 4"}},
        {0, 1, 12, {}},                {0, 1, 1, {"nis flashers 2"}}, {0, 0, 5, {}},
        {1, 0, 1, {}},                 {1, 0, 14, {}},
    };
    for (const Case& c : cases) {
        sDal = {{ENISFlasherOn::kSplitScreenId, c.mSplit}, {ENISFlasherOn::kOnlineId, c.mOnline}};
        ENISFlasherOn::Fire(c.mType);
        EXPECT_EQ(Run(), c.mLog) << c.mSplit << " " << c.mOnline << " " << c.mType;
    }
}

TEST_F(HudEventsTest, AnOverlayMessageNeedsBothNames) {
    const EventSys::DynamicData none;
    struct Case {
        const char* mPackage;
        const char* mMessage;
        HudLines mLog;
    };
    const Case cases[] = {
        {"HUD_Overlay.fng", "SHOW_TITLE", {"overlay SHOW_TITLE to HUD_Overlay.fng"}},
        {"HUD_Overlay.fng", "", {}},
        {"", "SHOW_TITLE", {}},
        {nullptr, "SHOW_TITLE", {}},
    };
    for (const Case& c : cases) {
        Record r("ENISOverlayMessage");
        // The record holds the package before the message, while the hook takes and logs the
        // message first. A null package is stored as address 0, a different case from the empty
        // string, and both must be refused.
        r.Put(c.mPackage ? HudTextWord(c.mPackage) : 0u).Put(HudTextWord(c.mMessage));
        EventSys::FireEvent(r.Data(), &none, false);
        EXPECT_EQ(Run(), c.mLog) << (c.mPackage ? c.mPackage : "null") << " " << c.mMessage;
    }
}

// ---- Menu zones ------------------------------------------------------------------------------

TEST_F(HudEventsTest, TheCareerZoneLevelFollowsTheHeatInSteps) {
    struct Case {
        int mHeat, mLevel;
        u32 mKey, mVariantKey;
    };
    // The expected levels agree with heat / 20 + 1, the division rounding toward zero and the
    // result capped at 5: 19 gives 1, 20 gives 2, 500 gives 5. Below zero, -39 / 20 is -1 and
    // gives level 0, while -40 gives -1. Levels 0 and -1 have no row in the key table and take the
    // default key.
    const Case cases[] = {
        {-25, 0, 0x8AB83EDB, 0x8AB83EDB}, {-39, 0, 0x8AB83EDB, 0x8AB83EDB}, {-40, -1, 0x8AB83EDB, 0x8AB83EDB},
        {0, 1, 0x1B1D96E5, 0x96C4C18E},   {19, 1, 0x1B1D96E5, 0x96C4C18E},  {20, 2, 0xA19BB14C, 0x72667455},
        {60, 4, 0xE7B913F7, 0x3B1339E0},  {80, 5, 0xA7AA2F78, 0xC1D6AE01},  {500, 5, 0xA7AA2F78, 0xC1D6AE01},
    };
    for (const Case& c : cases) {
        const int level = HudEvents::CareerZoneLevel(c.mHeat);
        EXPECT_EQ(level, c.mLevel) << c.mHeat;
        EXPECT_EQ(HudEvents::CareerZoneKey(level, false), c.mKey) << c.mHeat;
        EXPECT_EQ(HudEvents::CareerZoneKey(level, true), c.mVariantKey) << c.mHeat;
    }
}

TEST_F(HudEventsTest, TheCareerZoneFlasherCarriesTheLevelsIconAndMessage) {
    HudPlayer first(1), second(0);
    sStrings[HudEvents::kCareerZoneFormat] = "%d of %d bounties";
    // Heat 80 is level 5, which picks the icon name ending in 5 and the last key row. With
    // sVariant false the script is A7AA2F78, from the second column. The two counts fill the
    // format, and the text is put in upper case.
    EEnterCareerZone::Fire(12, 30, 80);
    const std::string icon5 = HudHex(bStringHash("FLASHER_ICON_HEAT_LVL_5"));
    EXPECT_EQ(Run(), HudLines{"msg 1 [12 OF 30 BOUNTIES] " + icon5 + " A7AA2F78 111"});
    sVariant = true;
    sStrings[HudEvents::kCareerZoneFormat] = "%s heat";
    // Heat -25 is level 0, so the icon ends in 0 and the default key is used even with the variant
    // on. The %s does not suit the two integers and is not filled in, but the text is still put in
    // upper case.
    EEnterCareerZone::Fire(12, 30, -25);
    const std::string icon0 = HudHex(bStringHash("FLASHER_ICON_HEAT_LVL_0"));
    EXPECT_EQ(Run(), HudLines{"msg 1 [%S HEAT] " + icon0 + " 8AB83EDB 111"}) << "a format of other conversions stands as text";
}

TEST_F(HudEventsTest, TheMenuZoneEventsReachTheFirstPlayersZone) {
    HudPlayer first(0);
    // sZone is still null, so both events run and have nothing to tell.
    ESelectEngagableTrigger::Fire();
    EEnterEngagableTrigger::Fire(0xE17);
    EXPECT_EQ(Run(), HudLines{}) << "a HUD without menu zones";
    HudZone zone;
    sZone = &zone;
    EEnterEngagableTrigger::Fire(0xE17);
    EExitEngagableTrigger::Fire();
    zone.mOpens = 1;
    ESelectEngagableTrigger::Fire();
    // Changed after the select event was fired with kind 1. The expected "pause 2" shows that the
    // answer at run time is the one that counts.
    zone.mOpens = 2;
    EXPECT_EQ(Run(), (HudLines{"enter E17", "exit", "pause 2"})) << "the zone is asked when the event runs";
    zone.mOpens = 1;
    ESelectEngagableTrigger::Fire();
    EXPECT_EQ(Run(), HudLines{"pause 1"});
    zone.mOpens = 0;
    ESelectEngagableTrigger::Fire();
    // The count of 2 is the select event and the one it fires for the world map, both run by the
    // same flush. No pause request is logged, since the world map does not open through that hook.
    EXPECT_EQ(EventSys::Flush(EventSys::kQueueGeneral), 2) << "the world map's own event follows";
    EXPECT_EQ(gLog, HudLines{});
}

} // namespace hud_events_test
