// The presentation tables as scripts call them: what the local player's HUD
// shows, the messages posted, the events' receivers and the hook calls, one
// table of script lines per behaviour.
#include "script/api/presentation.h"
#include "script/api/presentation_events.h"
#include "script/api/script_api.h"

#include "fe/ingame/hud.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "movie/movie_player.h"
#include "script/runtime/script_test_support.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/nis_test_support.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "speech/speech_manager.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// What a test compares: the hooks and message handlers below append one line each as they run, so
// the order of the lines is the order in which things took effect. Calls() empties it before a
// script and returns what the script left.
std::vector<std::string> sPresentationLog;
void NotePresentation(const std::string& s) { sPresentationLog.push_back(s); }

// A car that counts only by its address: the player hands it out, the race status is given the
// same pointer, and the code under test finds a racer by comparing the two. It has no rigid body
// and reports zero velocities.
class PresentationCar : public UCOM::Object, public ISimable {
public:
    PresentationCar() : UCOM::Object(1), ISimable(this) {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    UMath::Vector3 mPosition{};
};

// A local player with a real HUD, so that the HUD tests read what a flasher event really put on
// it. It is in the local list for as long as it lives, so declaring one in a test is what gives
// the scripts a local player.
class PresentationPlayer : public UCOM::Object, public IPlayer {
public:
    explicit PresentationPlayer(int settingsIndex, ISimable* car = nullptr)
        : UCOM::Object(1), IPlayer(this), mIndex(settingsIndex), mCar(car),
          mHud(1, "HUD_SingleRace.fng", this, settingsIndex) {
        AddToList(PLAYER_LOCAL);
    }
    // Leaves the list before the members are destroyed, so IPlayer::First never returns a player
    // whose HUD is already gone.
    ~PresentationPlayer() override { UnList(); }
    ISimable* GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void SetPosition(const UMath::Vector3&) override {}
    PlayerSettings* GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return mIndex; }
    // The interface wants a mutable HUD from a const method, hence the cast; events change the
    // same mHud that the tests read directly.
    FEngHud* GetHud() const override { return const_cast<FEngHud*>(&mHud); }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return -1; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return -1; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    float GetGameBreakerCharge() const override { return 0.0f; }
    bool ToggleGameBreaker() override { return false; }
    float GetNOSModifier() const override { return 1.0f; }
    void SetNOSModifier(float) override {}
    void SetGameBreakerModifier(float) override {}
    void SetEncounterMessage(int) override {}

    int mIndex;
    ISimable* mCar;
    FEngHud mHud;
    UMath::Vector3 mPosition{};
};

// The hook lambdas capture nothing, so whatever a test varies or reads back lives in these
// file-scope variables. SetUp resets them before each test.
int sPlayerCamera = 0;
bool sSoundEnabled = true;
bool sHoodSelectable = true;
bool sLoadingUp = false;
const char* sChosenScene = nullptr; // what the chooser writes; null leaves the scene
// Written on each choice, even when the scene is left alone: a script that passes variant 2 is
// seen to load variant 0 unless the test sets this.
int sChosenVariant = 0;

// Logs only the message's type name, for messages whose arrival is all that matters. The unary
// plus turns the lambda into a plain function pointer.
#define KL_NOTE(M, port) Verude::Handler::Create<M>(+[](const M&) { NotePresentation(#M); }, port, 0)

// The cinematic the race cinematic event makes: what it was asked to load.
class RaceNIS : public NISTest::Cinematic {
public:
    // A null name is logged as "null" and an empty one as nothing between the brackets, so the two
    // can be told apart in the line that Load writes.
    void SetPreMovie(const char* n) override { mPre = n ? n : "null"; }
    void SetPostMovie(const char* n) override { mPost = n ? n : "null"; }
    // Both movie names are read here, so they must be set before the load; a name set later would
    // be missing from the line. For scene intro01, kind 1, variant 0 and movies pre and post the
    // line is "race nis intro01 1 0 [pre][post]".
    void Load(int type, const char* scene, int arg, bool) override {
        NotePresentation(std::string("race nis ") + scene + " " + std::to_string(type) + " " + std::to_string(arg) + " [" + mPre +
             "][" + mPost + "]");
    }
    std::string mPre, mPost;
};
// Owns the cinematic while the event works with the raw pointer from the hook. Creating another
// destroys the one before, and Calls() drops it only after the queue has been flushed.
inline std::unique_ptr<RaceNIS> sRaceNIS;

class PresentationTest : public ScriptTest::ScriptFixture {
protected:
    void SetUp() override {
        sPresentationLog.clear();
        sPlayerCamera = 0;
        sSoundEnabled = true;
        sHoodSelectable = true;
        sChosenScene = nullptr;
        sChosenVariant = 0;
        Sim::gCameraChangedAfterDefaultCameraOverride = 0;
        // The script binder is swapped before the base fixture sets up and put back only after
        // that fixture is torn down, so the presentation tables stay bound for the whole life of
        // the script state.
        mSaved = LuaBindery::sCustomMethods;
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        auto& c = Sim::gPresentationCalls;
        c.mSetSoundControlState = [](bool on, int state, const char* reason) {
            NotePresentation("sound state " + std::to_string(state) + (on ? " on " : " off ") + reason);
        };
        c.mIsSoundEnabled = [] { return sSoundEnabled; };
        c.mSndGameState = [](int state, bool on) { NotePresentation("game state " + std::to_string(state) + (on ? " on" : " off")); };
        // Only "FlagGirl" is kind 9; any other type, null included, is kind 1, the intro. So the
        // finish camera's "FinishCam" is also logged as 1, and a test that needs a third kind
        // replaces this hook.
        c.mNISTypeFromString = [](const char* type) { return type && std::string(type) == "FlagGirl" ? 9 : 1; };
        // Respects the size it is given, as the real buffer is 68 bytes: a name of 100 letters
        // arrives as 67 and the end.
        c.mChooseAnim = [](const char*, char* scene, int size, int* variant) {
            if (sChosenScene) std::snprintf(scene, size_t(size), "%s", sChosenScene);
            *variant = sChosenVariant;
        };
        // The race cinematic event and the generic camera reach the cinematic's start and the cameras.
        Sim::gMomentEventCalls = {};
        // A call with an empty name leaves no line, so the log holds only cameras that were named.
        Sim::gMomentEventCalls.mSetGenericCameraToPlay = [](const char* name, int value, int kind) {
            if (*name != '\0') NotePresentation(std::string("moment ") + name + " " + std::to_string(value) + " " + std::to_string(kind));
        };
        Sim::gMomentEventCalls.mCreateNISActivity = []() -> INIS* {
            sRaceNIS = std::make_unique<RaceNIS>();
            return sRaceNIS.get();
        };
        c.mEnableZoneSwitching = [] { NotePresentation("zones on"); };
        c.mDisableZoneSwitching = [](const char* reason) { NotePresentation(std::string("zones off ") + reason); };
        c.mGetPlayerCamera = [] { return sPlayerCamera; };
        c.mSetPlayerCamera = [](int camera) { sPlayerCamera = camera; };
        // Only POV 1, the hood, can be refused, and only when a test clears the flag.
        c.mIsPlayerCameraSelectable = [](int pov) { return pov != 1 || sHoodSelectable; };
        // The added 10 keeps player cameras apart from POV numbers, so a test can see that the
        // conversion took place: the hood's 1 becomes 11 and the tuning view's 8 becomes 18.
        c.mPlayerCameraFromPOVType = [](int pov) { return pov + 10; };
        c.mPause = [](int reason, bool on) { NotePresentation("pause " + std::to_string(reason) + (on ? " on" : " off")); };
        // The loading screen as the front end shows it: chosen for a direction, up until popped.
        mSavedHudEvents = Sim::gHudEventCalls;
        auto& h = Sim::gHudEventCalls;
        sLoadingUp = false;
        // The direction logged is the second number that Game_ShowLoadingScreen fires, hence
        // "loading on 7" whatever argument the script passes.
        h.mChooseLoadingScreen = [](int direction) {
            NotePresentation("loading on " + std::to_string(direction));
            return 9;
        };
        h.mPushLoadingScreen = [](int) { sLoadingUp = true; };
        h.mLoadingScreenUp = [] { return sLoadingUp; };
        h.mPopLoadingScreen = [] {
            sLoadingUp = false;
            NotePresentation("loading off");
        };
        ScriptFixture::SetUp();
        using Verude::Handler;
        const auto gp = Verude::kPortGameplay;
        // The handles are kept because TearDown must destroy each one. Two handlers take
        // MControlWayscore on different ports, so the port alone decides whether a line reads
        // "Force" or "Wait".
        mHandlers = {
            KL_NOTE(MNotifyAudioTransitionDone, gp),
            Handler::Create<MNISComplete>(+[](const MNISComplete& m) {
                // An empty scene name leaves two spaces in a row, which is why the expected lines
                // read "MNISComplete  0".
                NotePresentation(std::string("MNISComplete ") + m.GetNISName() + " " + std::to_string(m.GetSceneType()));
            }, gp, 0),
            KL_NOTE(MNISFlagGirlStart, gp),
            KL_NOTE(MDriverNISComplete, gp),
            KL_NOTE(MNotifyMovieFinished, gp),
            Handler::Create<MFreezeCamera>(+[](const MFreezeCamera& m) {
                NotePresentation(std::string("MFreezeCamera ") + (m.GetIsFrozen() ? "true" : "false"));
            }, Verude::kPortCameraMessagePort, 0),
            Handler::Create<MControlWayscore>(+[](const MControlWayscore& m) {
                NotePresentation("Force " + std::to_string(m.GetPathControl()));
            }, Verude::kPortForce, 0),
            Handler::Create<MControlWayscore>(+[](const MControlWayscore& m) {
                NotePresentation(std::string("Wait ") + (m.GetLicenced() ? "true" : "false"));
            }, Verude::kPortWait, 0),
            Handler::Create<MGamePlayMoment>(+[](const MGamePlayMoment& m) {
                // The label with its space takes 16 characters and the key 8, so the 25 bytes with
                // the end fit.
                char text[32];
                std::snprintf(text, sizeof text, "MGamePlayMoment %08X", unsigned(m.GetMomentKey()));
                NotePresentation(text);
            }, Verude::kPortMomentStrm, 0),
        };
    }
    void TearDown() override {
        // Undone in the reverse of SetUp: the handlers were made last and go first, then the
        // script state, then the binder and the hook tables.
        for (auto h : mHandlers) Verude::Handler::Destroy(h);
        ScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSaved;
        Sim::gPresentationCalls = {};
        // This table is put back as it was found, while the other two are emptied. A test may
        // therefore replace single HUD hooks without restoring them itself.
        Sim::gHudEventCalls = mSavedHudEvents;
        Sim::gMomentEventCalls = {};
        sRaceNIS.reset();
        Speech::Manager::SetPlaying(Speech::Manager::kModulePolice, false);
    }
    // Runs the script, delivers what it queued and gives what happened.
    std::vector<std::string> Calls(const std::string& source) {
        // Direct hook calls log while the script runs; events that act when run log only at the
        // flush. Clearing first keeps lines from an earlier call out of the result.
        sPresentationLog.clear();
        EXPECT_EQ(Run(source), "") << source;
        EventSys::Flush(0);
        sRaceNIS.reset(); // each call's cinematic gone again
        return sPresentationLog;
    }
    // Pops what it pushed, so the Lua stack stays level. A global the script never set is nil and
    // reads as false, so an expected true also proves that the script reached its assignment.
    bool Global(const char* name) {
        lua_getglobal(State(), name);
        const bool b = lua_toboolean(State(), -1) != 0;
        lua_pop(State(), 1);
        return b;
    }

    std::vector<Verude::HHANDLER> mHandlers;
    void (*mSaved)(lua_State*) = nullptr;
    Sim::HudEventCalls mSavedHudEvents;
};

using Log = std::vector<std::string>;

TEST_F(PresentationTest, TheHudShowsMessagesOfTheFirstLocalPlayer) {
    PresentationPlayer player(3);
    char looping[32];
    // The expected text is built by the same function from an empty label: 2.5 s is 10,000 ticks
    // or 2,500 ms, which prints as 2.50 after the line break.
    ScriptApi::FormatLoopingText(looping, "", 2.5f);
    struct Case {
        const char* mScript;
        const char* mShown; // null: nothing shown
        unsigned mStyle;
    };
    const Case cases[] = {
        {"HUD.ShowMessage('LANGUAGE_RACE_GO')", "RACE_GO", 0x8AB83EDBu},
        {"HUD.ShowMessage('LAP 2')", "LAP 2", 0x8AB83EDBu},
        {"HUD.ShowMessage('')", nullptr, 0},
        {"HUD.ShowMessage(nil)", nullptr, 0},
        // No string table is read yet: the localised text is empty.
        {"HUD.ShowLoopingMessage('LANGUAGE_HURRY', 0)", "", 0xA6797F23u},
        {"HUD.ShowLoopingMessage('HURRY', 2.5)", looping, 0xA6797F23u},
        {"HUD.ShowLoopingMessage('', 2.5)", nullptr, 0},
        {"Debug.ShowScreenMessage('debug text', 9)", "debug text", 0x8AB83EDBu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mScript);
        // The count shows whether a message arrived; the last text alone could not, because the
        // message of an earlier case is still there.
        const int before = player.mHud.GetMessageCount();
        ASSERT_EQ(Run(c.mScript), "");
        if (!c.mShown) {
            EXPECT_EQ(player.mHud.GetMessageCount(), before);
            continue;
        }
        EXPECT_EQ(player.mHud.GetMessageCount(), before + 1);
        EXPECT_STREQ(player.mHud.GetLastMessage(), c.mShown);
        EXPECT_EQ(player.mHud.GetLastStyle(), c.mStyle);
    }
    EXPECT_STREQ(looping, "\n2.50") << "10,000 ticks";
}

TEST_F(PresentationTest, OnlyALoopingMessageStaysUpInItsPlacementUntilHidden) {
    PresentationPlayer player(3);
    FEngHud& hud = player.mHud;
    struct Case {
        int mMode, mPlacement; // of the message shown
        bool mHide;
        int mAskPlacement;
        const char* mAskText;
        bool mVisible;
    };
    // A message is visible only if it was shown with mode 2, was not hidden since, and is asked
    // for with its own placement and text. Each row that expects false breaks one of these, the
    // last one by asking with a null text.
    const Case cases[] = {
        {2, 1, false, 1, "LOST", true},  {2, 1, false, 2, "LOST", false}, {2, 1, false, 1, "OTHER", false},
        {2, 1, true, 1, "LOST", false},  {1, 1, false, 1, "LOST", false}, {2, 2, false, 2, "LOST", true},
        {2, 1, false, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        hud.ShowGenericMessage("LOST", 0, 0, c.mMode, c.mPlacement, 2);
        if (c.mHide) hud.HideLoopingMessage();
        EXPECT_EQ(hud.IsGenericMessageVisible(c.mAskPlacement, c.mAskText), c.mVisible)
            << c.mMode << " " << c.mPlacement << " " << c.mHide << " " << c.mAskPlacement;
    }
}

TEST_F(PresentationTest, TheLoopingTextCarriesItsTimeWithinThirtyTwoCharacters) {
    char out[32];
    ScriptApi::FormatLoopingText(out, "LAST LAP", 0.0f);
    EXPECT_STREQ(out, "LAST LAP");
    ScriptApi::FormatLoopingText(out, "LAST LAP", 2.5f);
    EXPECT_STREQ(out, "LAST LAP\n2.50");
    ScriptApi::FormatLoopingText(out, "LAST LAP", 61.25f);
    EXPECT_STREQ(out, "LAST LAP\n1:01.25");
    // A script's NaN shows no time; a time past the clock's 32-bit ticks shows the clock's end.
    ScriptApi::FormatLoopingText(out, "X", std::nanf(""));
    EXPECT_STREQ(out, "X");
    // The seconds are held at 2,147,483,647 ticks, which is 536,870,911 ms: 149 hours, 7 minutes,
    // 50 seconds and 91 hundredths.
    ScriptApi::FormatLoopingText(out, "X", 1e30f);
    EXPECT_STREQ(out, "X\n149:07:50.91");
    // The 36 letters and spaces already overfill the 32 bytes, so the cut falls inside the text
    // and neither the line break nor the time is left.
    ScriptApi::FormatLoopingText(out, "A TEXT LONGER THAN THE FLASHER HOLDS", 1.0f);
    EXPECT_EQ(std::string(out), std::string("A TEXT LONGER THAN THE FLASHER HOLDS").substr(0, 31));
}

// No player is declared here, so each call must return before it fires an event, and without a
// script error.
TEST_F(PresentationTest, WithoutALocalPlayerTheHudCallsDoNothing) {
    EXPECT_EQ(Calls("HUD.ShowMessage('X') HUD.ShowLoopingMessage('X', 1) HUD.HideLoopingMessage() "
                    "HUD.ShowTimeExtension(5) Debug.ShowScreenMessage('X', 1)"),
              Log{});
}

TEST_F(PresentationTest, TheAudioFlagsFireTheGameStateAndSetTheirSoundStates) {
    struct Case {
        const char* mScript;
        Log mCalls;
    };
    // The sound state comes first although the event is fired before it: the hook is called at
    // once, while the game-state event waits for the flush. A flag whose sound state is -1 logs
    // the game state alone, and names match by exact case.
    const Case cases[] = {
        {"Audio.SetFlag('eFMV_Active', true)", {"game state 1 on"}},
        {"Audio.SetFlag('eFE_RaceOver', true)", {"sound state 3 on LuaCall:raceover", "game state 13 on"}},
        {"Audio.SetFlag('eFE_PauseMenu', false)", {"sound state 1 off LuaCall:fe cam", "game state 8 off"}},
        {"Audio.SetFlag('eSYS_Error', true)", {"sound state 16 on LuaCall:error", "game state 0 on"}},
        {"Audio.SetFlag('eMAX_GameFlowStates', true)", {"game state 15 on"}},
        {"Audio.SetFlag('efmv_active', true)", {}},
        {"Audio.SetFlag('eNoSuchFlag', true)", {}},
        {"Audio.SetFlag(nil, true)", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Calls(c.mScript), c.mCalls) << c.mScript;
}

TEST_F(PresentationTest, MessagesPostedByTheTables) {
    struct Case {
        const char* mScript;
        Log mCalls;
    };
    const Case cases[] = {
        // Without a race status: once always, once more for the missing race.
        {"Music.RequestTransition()", {"MNotifyAudioTransitionDone", "MNotifyAudioTransitionDone"}},
        {"NIS.End()", {"MNISComplete  0"}},
        {"NIS.Play(nil, '', 'Intro', 0, '', '')", {"MNISComplete  1"}},
        {"NIS.LaunchPIP('pip')", {"MDriverNISComplete"}},
        {"NIS.FreezeCamera(true)", {"MFreezeCamera true"}},
        {"Music.SetWaitState(true)", {"Wait true"}},
        {"Music.ForceCrewMusic() Music.ForceCanyonMusic() Music.ForcePursuitMusic() Music.ForceLicensedMusic() "
         "Music.ForceKillMusic()",
         {"Force 8", "Force 16", "Force 4", "Force 1", "Force 0"}},
        {"Game.PlayTutorial()", {"MNotifyMovieFinished"}},
        {"Camera.SetGenericCamera('Challenge', 2)", {"MGamePlayMoment 76221F3D"}}, // no player: no camera track
        {"Game.ShowPauseMenu() Game.ShowLoadingScreen(1) Game.HideLoadingScreen(1)",
         {"loading on 7", "loading off", "pause 0 off"}}, // the loading events act as they are fired
        {"Track.EnableZoneSwitching(0) Track.EnableZoneSwitching(3)", {"zones off gameplay", "zones on"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Calls(c.mScript), c.mCalls) << c.mScript;
    // The three are the one posted each time, the one for disabled sound and the one for the
    // missing race.
    sSoundEnabled = false;
    EXPECT_EQ(Calls("Music.RequestTransition()").size(), 3u) << "sound off adds one";
}

TEST_F(PresentationTest, TheGenericCameraPlaysItsTrackInAOnePlayerGame) {
    PlayerTest::LocalPlayer player(nullptr);
    EXPECT_EQ(Calls("Camera.SetGenericCamera('Other', 1)"), Log{"moment Other 1 13"});
}

TEST_F(PresentationTest, CinematicsReplacedByMoviesIgnoreCase) {
    // 'Storyking0' is the beginning of listed names but must not match: the comparison also needs
    // both strings to end together.
    ASSERT_EQ(Run("ok = NIS.IsNISReplacedByMovie('storyking03') and NIS.IsNISReplacedByMovie('END03B')\n"
                  "  and not NIS.IsNISReplacedByMovie('Storyking07') and not NIS.IsNISReplacedByMovie('Storyking0')\n"
                  "  and not NIS.IsNISReplacedByMovie(nil) and NIS.IsPIPLoaded() and not NIS.WaitForPIP()"),
              "");
    EXPECT_TRUE(Global("ok"));
}

TEST_F(PresentationTest, NisPlayCopiesTheChosenSceneWithinItsBuffer) {
    EXPECT_EQ(Calls("NIS.Play(nil, 'intro01', 'Intro', 2, 'pre', 'post')"), Log{"race nis intro01 1 0 [pre][post]"});
    // The chooser may write a longer name than the buffer holds: it is cut at 67 characters.
    const std::string longName(100, 'n');
    // Points into longName, which therefore has to outlive the calls that use it; the pointer is
    // cleared again below.
    sChosenScene = longName.c_str();
    sChosenVariant = 4;
    EXPECT_EQ(Calls("NIS.Play(nil, 'intro01', 'Intro', 2, '', '')"),
              Log{"race nis " + longName.substr(0, 67) + " 1 4 [][]"});
    sChosenScene = nullptr;
    // Variant -1 stops only a flag-girl scene, which posts its start message instead. The finish
    // camera below gets the same -1 with kind 1 and still plays, and it takes the losing scene
    // because no hook says that the player won.
    sChosenVariant = -1;
    EXPECT_EQ(Calls("NIS.Play(nil, 'flag', 'FlagGirl', 0, '', '')"), Log{"MNISFlagGirlStart"});
    EXPECT_EQ(Calls("Game.PlayFinishCamera('win', 'lose')"), Log{"race nis lose 1 -1 [][]"});
}

TEST_F(PresentationTest, TheIntroMovieSettingFillsOnlyAnIntroWithoutAPreMovie) {
    // The fixture's hook would make "Outro" an intro as well; kind 3 gives the test a scene that
    // the setting must leave alone.
    Sim::gPresentationCalls.mNISTypeFromString = [](const char* type) { return type && std::string(type) == "Outro" ? 3 : 1; };
    char error[128];
    ASSERT_TRUE(SetSettingByAssignment("RaceIntroPreMovie=Uq_Bumper", error, int(sizeof error))) << error;
    struct Case {
        const char* mScript;
        const char* mFired;
    };
    const Case cases[] = {
        {"NIS.Play(nil, 'intro01', 'Intro', 0, '', '')", "race nis intro01 1 0 [Uq_Bumper][]"},
        {"NIS.Play(nil, 'intro01', 'Intro', 0, nil, 'post')", "race nis intro01 1 0 [Uq_Bumper][post]"},
        // The script's own movie wins, and only an intro is given one.
        {"NIS.Play(nil, 'intro01', 'Intro', 0, 'own', '')", "race nis intro01 1 0 [own][]"},
        {"NIS.Play(nil, 'outro01', 'Outro', 0, '', '')", "race nis outro01 3 0 [][]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Calls(c.mScript), Log{c.mFired}) << c.mScript;
    // The setting is a global that the fixture does not reset, so it is emptied here; otherwise
    // later tests would see the movie in their intros.
    ASSERT_TRUE(SetSettingByAssignment("RaceIntroPreMovie=", error, int(sizeof error))) << error;
    EXPECT_EQ(Calls(cases[0].mScript), Log{"race nis intro01 1 0 [][]"}) << "empty: no movie";
}

TEST_F(PresentationTest, RandomIntOfOneIsAlwaysOne) {
    // The results are gathered with "and", so a single draw out of range in either loop leaves ok
    // false for good.
    ASSERT_EQ(Run("ok = true for i = 1, 200 do ok = ok and Math.RandomInt(1) == 1 end\n"
                  "for i = 1, 200 do local r = Math.RandomInt(3) ok = ok and r >= 1 and r <= 3 end"),
              "");
    EXPECT_TRUE(Global("ok"));
}

TEST_F(PresentationTest, TheDefaultCameraOverrideKeepsThePlayersOwnChoice) {
    sPlayerCamera = 2;
    ASSERT_EQ(Run("Game.ActivateDefaultCameraOverride('POV_HOOD')"), "");
    EXPECT_EQ(sPlayerCamera, 11) << "the hood's player camera";
    EXPECT_EQ(Sim::gDefaultCameraBeforeOverride, 2);
    // The player scrolls to another driving camera during the override.
    sPlayerCamera = 3;
    // Set by hand, because the fake camera hook does not record that the player made a change.
    // With the flag at 1, deactivating leaves camera 3 alone instead of bringing back the saved 2.
    Sim::gCameraChangedAfterDefaultCameraOverride = 1;
    ASSERT_EQ(Run("Game.DeactivateDefaultCameraOverride()"), "");
    EXPECT_EQ(sPlayerCamera, 3);

    // Without a change by the player the saved camera comes back; a new override clears the flag.
    ASSERT_EQ(Run("Game.ActivateDefaultCameraOverride('POV_OUTSIDE_TUNING')"), "");
    EXPECT_EQ(Sim::gCameraChangedAfterDefaultCameraOverride, 0);
    EXPECT_EQ(sPlayerCamera, 18);
    ASSERT_EQ(Run("Game.DeactivateDefaultCameraOverride()"), "");
    EXPECT_EQ(sPlayerCamera, 3);

    // Other names, and a view that cannot be selected, change nothing but the saved setting.
    sHoodSelectable = false;
    // Both calls save the current camera, 3, before they look at the name. The first then stops at
    // the refused hood and the second finds no such view in the table.
    ASSERT_EQ(Run("Game.ActivateDefaultCameraOverride('POV_HOOD') Game.ActivateDefaultCameraOverride('POV_CAR')"),
              "");
    EXPECT_EQ(sPlayerCamera, 3);
}

TEST_F(PresentationTest, SpeechAndTheMoviePlayerAnswerThroughTheirManagers) {
    // Any number but 0 turns the refresh on, so 2 reads back as true.
    ASSERT_EQ(Run("a = Audio.IsCopSpeechPlaying() Movie.RefreshTrackAfterPlaying(2)"), "");
    EXPECT_FALSE(Global("a"));
    EXPECT_TRUE(MoviePlayer::GetRefreshTrackWhenDone());
    Speech::Manager::SetPlaying(Speech::Manager::kModulePolice, true);
    ASSERT_EQ(Run("a = Audio.IsCopSpeechPlaying() Movie.RefreshTrackAfterPlaying(0)"), "");
    EXPECT_TRUE(Global("a"));
    EXPECT_FALSE(MoviePlayer::GetRefreshTrackWhenDone());
}

TEST_F(PresentationTest, AKnockedOutRacerIsFlashedOnThePlayersHud) {
    // Made and shut down by the test itself, since other tests here count on there being no race
    // status.
    GRaceStatus::Init();
    PresentationCar mine, rival;
    PresentationPlayer player(0, &mine);
    GRaceStatus::fObj->AddSimablePlayer(&mine);
    GRaceStatus::fObj->AddSimablePlayer(&rival)->SetName("Rival");
    // The knock-out texts as the string table holds them: the racer's name line first.
    Sim::gHudEventCalls.mLocalizedString = [](u32 hash) -> const char* {
        // The racer's name and its line break take the place of %s. The rival's flash thus has two
        // lines, while the player's own is expected without a name line.
        if (hash == bStringHash("HUD_PURSUIT_KNOCKOUT_OUT")) return "%sIS OUT";
        if (hash == bStringHash("HUD_PURSUIT_KNOCKOUT_KNOCKED_OUT")) return "%sKNOCKED OUT";
        return nullptr;
    };
    ASSERT_EQ(Run("Game.KnockoutRacer(Game.GetRacerElement(2))"), "");
    EventSys::Flush(0);
    EXPECT_STREQ(player.mHud.GetLastMessage(), "RIVAL\nIS OUT");
    EXPECT_EQ(player.mHud.GetLastStyle(), 0x9847B3E3u);
    ASSERT_EQ(Run("Game.TotalRacer(Game.GetPlayerElement(0))"), "");
    EventSys::Flush(0);
    EXPECT_STREQ(player.mHud.GetLastMessage(), "KNOCKED OUT");
    EXPECT_EQ(player.mHud.GetMessageCount(), 2);
    EventSys::Flush(0);
    GRaceStatus::Shutdown();
}

TEST_F(PresentationTest, SpeechHearsTheRaceOverOnlyOfARacingPlayer) {
    // Belongs to this test alone, so it is destroyed at the end here and not by TearDown.
    const Verude::HHANDLER flow = Verude::Handler::Create<MNotifyMusicFlow>(
        +[](const MNotifyMusicFlow& m) { NotePresentation("flow " + std::to_string(m.GetPart()) + " " + std::to_string(m.GetMusicType())); },
        Verude::kPortPostRaceFlow, 0);
    GRaceStatus::Init();
    PresentationCar mine;
    PresentationPlayer player(0, &mine);
    // A local player with a car is not enough: the race status must also know the car, so the same
    // call is silent before AddSimablePlayer and posts one message after it.
    EXPECT_EQ(Calls("Speech.RaceOver() Speech.AbandonRace()"), Log{}) << "the player's car races in no slot";
    GRaceStatus::fObj->AddSimablePlayer(&mine);
    EXPECT_EQ(Calls("Speech.RaceOver()"), Log{"flow 0 -1"});
    GRaceStatus::Shutdown();
    Verude::Handler::Destroy(flow);
}

} // namespace
