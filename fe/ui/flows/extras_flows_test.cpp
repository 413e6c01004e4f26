// The credits roll, the jukebox and code entry over small packages of their
// shape: how a credits text breaks into roll lines, how the roll spawns,
// wraps, caps and clears its lines, how the jukebox edits the playlist and
// what it exits with, how a typed code unlocks an item, and how a tutorial
// fits its texts and pages through a mode's lessons.
#include "fe/ui/flows/code_entry.h"
#include "fe/ui/flows/credits.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/flows/jukebox.h"
#include "fe/ui/flows/tree_flow.h"
#include "fe/ui/flows/tutorial.h"
#include "fe/engine/loc_format.h"
#include "fe/engine/localizer.h"
#include "tools/font/font_writer.h"
#include "tools/loc/loc_writer.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_menu_packages.h"
#include "messages/message.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/handler.h"
#include "messages/message_system.h"
#include "sim/iface/code_entry_calls.h"
#include "save/cardb/easter_eggs.h"
#include "save/fe_stats.h"
#include "save/user_profile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace FlowsTest;

// The parent a flow under test runs under: it hears how the flow ended (the
// flow itself is deleted once it has handed back).
class Recorder : public FEStateManager {
public:
    explicit Recorder(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    // The result is kept here and not passed on, so a test can still read it once the flow has
    // gone. An exit code of -1 means that nothing has been heard yet.
    void HandleChildFlowDone(int exitCode) override {
        mDone = true;
        mExitCode = exitCode;
    }
    bool mDone = false;
    int mExitCode = -1;
};

// A fresh recorder under the front-end manager.
Recorder* NewRecorder(FEManager& manager) {
    // The recorder is hung under the manager at its present state, so pad calls made on the
    // manager travel down through it to the flow under test. Tests that open a flow several times
    // make a new recorder each time, so mDone starts out false.
    auto* recorder = new Recorder(&manager);
    manager.PushChildManager(recorder, manager.GetCurrentState());
    return recorder;
}

// ---- Roll lines ------------------------------------------------------------------------------

std::vector<std::string> RollLinesOf(const std::string& text) {
    // Get returns pointers into this local object, so the lines are copied into strings before it
    // goes.
    CreditsRollLines lines;
    lines.AddStringToBuffer(text.c_str());
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i) out.emplace_back(lines.Get(i));
    return out;
}

// Words of five letters and a space: a space at every sixth character.
std::string Words(int length) {
    // The character depends on its index: index 5, 11, 17 and so on is a space and the others
    // follow the alphabet, which gives "abcde ghijk ". The letter that would stand at a space is
    // skipped, so a cut at the wrong place shows as a different text.
    std::string s;
    while (int(s.size()) < length) s += (s.size() % 6 == 5) ? ' ' : char('a' + s.size() % 26);
    return s;
}

// A caret only separates, so a text of nothing but carets gives no lines at all, and two carets in
// a row do not leave a blank line between names. The "#" mark stays on the stored line, as it is
// taken off when the line is spawned.
TEST(CreditsRollLines, CaretsSplitAndEmptyPiecesVanish) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Kerbline", {"Kerbline"}},
        {"#Programming^Ann^^Bo", {"#Programming", "Ann", "Bo"}},
        {"^", {}},
        {"^^^", {}},
        {"", {}},
        {"x", {"x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(RollLinesOf(c.text), c.lines) << c.text;
}

TEST(CreditsRollLines, ALongPieceIsCutAtTheLastSpaceBeforeEvery80thCharacter) {
    const std::string text = Words(200);
    // Spaces fall at 5, 11, ..., 77, 83, ...: the last before 80 is 77, before 160 is 155.
    const std::vector<std::string> lines = RollLinesOf(text);
    // The count is asserted before the lines are indexed. The three lines are 77, 78 and 45
    // characters long, which together are the whole 200: a cut loses nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], text.substr(0, 77));
    EXPECT_EQ(lines[1], text.substr(77, 155 - 77)) << "the space starts the next line";
    EXPECT_EQ(lines[2], text.substr(155));
}

// 300 letters without a space are cut at 80, 160 and 240, where the checks fall, and leave 60.
TEST(CreditsRollLines, OddLongPiecesStayInsideTheirBuffers) {
    // No space at all: cut where it stands rather than running on.
    EXPECT_EQ(RollLinesOf(std::string(300, 'w')),
              (std::vector<std::string>{std::string(80, 'w'), std::string(80, 'w'), std::string(80, 'w'),
                                        std::string(60, 'w')}));
    // A remainder under two characters is dropped.
    EXPECT_EQ(RollLinesOf(std::string(161, 'w')).size(), 2u);
    // A space early and the next one late: the line is longer than a buffer and is cut to 127.
    std::string sparse = "a " + std::string(200, 'b');
    // The text has 202 characters with spaces at 1 and 170. The check at 80 cuts at the space at
    // 1. At 160 no newer space has been seen, so the cut falls there, and its 159 characters are
    // clipped to 127. The last 42, with the second space, make the third line.
    sparse[170] = ' ';
    for (const std::string& line : RollLinesOf(sparse)) EXPECT_LE(line.size(), 127u);
    // A localised line whose string is missing rolls nothing; "%s" is never a format.
    EXPECT_TRUE(RollLinesOf("$NO_SUCH_STRING_%s%n").empty());
}

// ---- The roll --------------------------------------------------------------------------------

// The template line (hidden) with the four roll scripts, long enough that a
// line finishes only when a test says so.
constexpr const char* kCreditsPackage = R"(
package "Credits.fng" "Credits.fng"
types auto
object String #0xE6093486
  OP 1 0xE6093486 0x1 0
  field Color 255 255 255 255
  field Position 0.0 200.0 1.0
  St L""
  Sb 128
script "ROLLCREDIT"
  Sh hash:"ROLLCREDIT" 100000 0 0
script "ROLLCREDIT_HEADER"
  Sh hash:"ROLLCREDIT_HEADER" 100000 0 0
script "ROLLCREDIT_ENDGAME"
  Sh hash:"ROLLCREDIT_ENDGAME" 100000 0 0
script "ROLLCREDIT_ENDGAME_HEADER"
  Sh hash:"ROLLCREDIT_ENDGAME_HEADER" 100000 0 0
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

// The load hook captures nothing, so the text it serves and the path it was asked for live at
// namespace scope. A test that wants another text must set it before Start, because the screen
// reads the file as it is built.
std::u16string sCreditsText;
std::string sCreditsPath;

class CreditsTest : public Fixture {
protected:
    void SetUp() override {
        // The package is replaced only while it is still the fixture's default. A derived fixture
        // can therefore choose its own before calling this SetUp.
        if (mMenuPackage == kMenuPackage) mMenuPackage = kCreditsPackage;
        Fixture::SetUp();
        sCreditsText = u"#Kerbline\r\nAnn\r\nBo\r\n";
        FeCreditsScreen::sLoadCreditsFile = [](UnicodeFile& file, const char* path) {
            sCreditsPath = path;
            // The length is given in bytes, two for each char16_t. The screen loads the file in
            // its constructor and again in Setup, so the hook has to give the same answer more
            // than once.
            return file.LoadFromBytes(sCreditsText.data(), sCreditsText.size() * 2);
        };
    }
    void TearDown() override {
        FeCreditsScreen::sLoadCreditsFile = nullptr;
        Fixture::TearDown();
    }
    void Start(int entry) {
        mRecorder = NewRecorder(M());
        // The flow goes under the recorder and not under the manager, so its exit code reaches the
        // recorder. The instance is read after the pumps because the screen's constructor is what
        // sets it.
        mFlow = new FECreditsStateManager(mRecorder, entry);
        mRecorder->PushChildManager(mFlow, 0);
        Pump(2);
        mScreen = FeCreditsScreen::sInstance;
        ASSERT_NE(mScreen, nullptr);
    }
    // The package says a line may start; a little over the gap later the tick spawns it.
    void Spawn() {
        // The tick of 0.3 s is past the 250 ms gap, so one call gives one line while fewer than
        // thirty are live. At the limit nothing starts, and the permission given here stays
        // waiting.
        mScreen->NotificationMessage(FeCreditsScreen::kMsgCanSpawn, nullptr, 0, 0);
        Tick(0.3f);
    }
    static std::string TextOf(FEObject* line) {
        std::string s;
        // Each character is narrowed to eight bits, which is enough for the plain ASCII texts used
        // here.
        for (const char16_t* c = static_cast<FEString*>(line)->mString.GetString(); *c; ++c) s += char(*c);
        return s;
    }
    // The line is looked for by address and never followed, so the question may also be asked
    // about a line that could have been deleted.
    bool InPackage(FEObject* line) const {
        for (FEMinNode* n = mScreen->GetPackage()->mObjects.GetHead(); n; n = n->mNext)
            if (n == line) return true;
        return false;
    }
    FECreditsStateManager* mFlow = nullptr;
    Recorder* mRecorder = nullptr;
    FeCreditsScreen* mScreen = nullptr;
};

TEST_F(CreditsTest, TheLoopingRollWrapsAndAHeaderRollsWithoutItsMark) {
    Start(FECreditsStateManager::kEntryLooping);
    // The path shows both halves of the name: the prefix for the European region and the name of
    // language 0.
    EXPECT_EQ(sCreditsPath, "CREDITS\\UK_ENGLISH.TXT");
    ASSERT_EQ(mScreen->GetRollLines().Count(), 3);
    std::vector<std::string> texts;
    std::vector<bool> headers;
    // Four spawns over three lines bring the first one round again. Its script must be the
    // header's both times, and its text must come without the "#".
    for (int i = 0; i < 4; ++i) {
        Spawn();
        FEObject* line = mScreen->GetLastSpawnedLine();
        ASSERT_NE(line, nullptr);
        texts.push_back(TextOf(line));
        headers.push_back(FE::Object::IsScriptSet(line, FEHashUpper("ROLLCREDIT_HEADER")));
        EXPECT_EQ(line->mFlags & FE::kFlagHidden, 0u) << "the clone shows";
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Kerbline", "Ann", "Bo", "Kerbline"}));
    EXPECT_EQ(headers, (std::vector<bool>{true, false, false, true}));
    // Too soon after a spawn, or without the package's word, nothing starts.
    mScreen->NotificationMessage(FeCreditsScreen::kMsgCanSpawn, nullptr, 0, 0);
    // The last spawn set the elapsed time to zero, so this tick makes it 200 ms, short of 250. The
    // next one makes it 300 ms, and the line starts.
    Tick(0.2f);
    EXPECT_EQ(mScreen->GetLiveLineCount(), 4) << "0.2 s after the last";
    Tick(0.1f);
    EXPECT_EQ(mScreen->GetLiveLineCount(), 5) << "0.3 s after the last";
    // A whole second passes without a new permission. The gap alone never starts a line.
    Tick(1.0f);
    EXPECT_EQ(mScreen->GetLiveLineCount(), 5) << "the word is used up by a spawn";
    // Back leaves the looping roll.
    M().OnPadBack();
    Pump(2);
    EXPECT_TRUE(mRecorder->mDone);
}

TEST_F(CreditsTest, AtMostThirtyLinesLiveAndFinishedOnesGoOnTheNextTick) {
    Start(FECreditsStateManager::kEntryLooping);
    // The first thirty calls each add a line. The other five add none, but they leave the
    // permission set, and the removal below relies on that.
    for (int i = 0; i < 35; ++i) Spawn();
    EXPECT_EQ(mScreen->GetLiveLineCount(), FeCreditsScreen::kMaxLiveLines);
    FEObject* last = mScreen->GetLastSpawnedLine();
    ASSERT_TRUE(InPackage(last));
    mScreen->NotificationMessage(FeCreditsScreen::kMsgLineFinished, last, 0, 0);
    EXPECT_TRUE(InPackage(last)) << "kept until the tick";
    // The package's word is still waiting: the freed place is taken on the same
    // tick (the new clone may take the old one's memory, so it is told by its line).
    const unsigned next = mScreen->GetNextLineIndex();
    // This tick is short, yet a new line starts. The clock was not read while the roll was full,
    // so this reading covers all the time since the thirtieth spawn. Thirty lines over a roll of
    // three left the index at 3, and the wrap makes it 1.
    Tick(0.01f);
    EXPECT_EQ(mScreen->GetNextLineIndex(), next % 3 + 1);
    EXPECT_EQ(mScreen->GetLiveLineCount(), 30);
    const u32 objects = mScreen->GetPackage()->mObjects.GetNumElements();
    // This time no permission is waiting, so the removal shows by itself: one live line fewer and
    // one object fewer in the package.
    mScreen->NotificationMessage(FeCreditsScreen::kMsgLineFinished, mScreen->GetLastSpawnedLine(), 0, 0);
    Tick(0.01f);
    EXPECT_EQ(mScreen->GetLiveLineCount(), 29);
    EXPECT_EQ(mScreen->GetPackage()->mObjects.GetNumElements(), objects - 1);
    // The template itself is never taken for a finished line.
    mScreen->NotificationMessage(FeCreditsScreen::kMsgLineFinished,
                                 FE::Object::FindObject("Credits.fng", FeCreditsScreen::kTemplateLine), 0, 0);
    // The template is in the package's list like any clone, so it is the comparison with
    // mTemplateLine that protects it. Without that it would be deleted, and the live count would
    // fall to 28.
    Tick(0.01f);
    EXPECT_NE(FE::Object::FindObject("Credits.fng", FeCreditsScreen::kTemplateLine), nullptr);
    EXPECT_EQ(mScreen->GetLiveLineCount(), 29);
}

// Two lines are live when the first one finishes, and the roll must go on, because only the latest
// spawned line ends it. Back is tried in between and must have no effect on this kind of roll.
TEST_F(CreditsTest, TheEndOfGameRollEndsAfterItsLastLineOrOnAccept) {
    Start(FECreditsStateManager::kEntryEndOfGame);
    EXPECT_TRUE(mScreen->IsEndOfGame());
    Spawn();
    FEObject* first = mScreen->GetLastSpawnedLine();
    EXPECT_TRUE(FE::Object::IsScriptSet(first, FEHashUpper("ROLLCREDIT_ENDGAME_HEADER")));
    Spawn();
    mScreen->NotificationMessage(FeCreditsScreen::kMsgLineFinished, first, 0, 0);
    Tick(0.01f);
    EXPECT_TRUE(mFlow->IsActive()) << "an earlier line's end is not the roll's";
    M().OnPadBack();
    Pump(2);
    EXPECT_TRUE(mFlow->IsActive()) << "back does not leave the end-of-game roll";
    mScreen->NotificationMessage(FeCreditsScreen::kMsgLineFinished, mScreen->GetLastSpawnedLine(), 0, 0);
    // The tick removes the last line, and the screen itself then sends an accept through the root.
    // The pumps after it let the flow's exit reach the recorder.
    Tick(0.01f);
    Pump(2);
    EXPECT_TRUE(mRecorder->mDone);
}

TEST_F(CreditsTest, AcceptEndsTheEndOfGameRollAndADamagedFileRollsWhatItCan) {
    // An odd byte count, a lone caret and an overlong line.
    std::u16string text = u"^\r\n" + std::u16string(300, u'x') + u"\nEnd";
    sCreditsText = text;
    Start(FECreditsStateManager::kEntryEndOfGame);
    EXPECT_GT(mScreen->GetRollLines().Count(), 1);
    // The limit is strict because the array also holds the terminator: 127 characters at most,
    // whatever the text looked like.
    for (int i = 0; i < mScreen->GetRollLines().Count(); ++i)
        EXPECT_LT(std::strlen(mScreen->GetRollLines().Get(i)), size_t(CreditsRollLines::kLineBytes));
    M().OnPadAccept();
    Pump(2);
    EXPECT_TRUE(mRecorder->mDone);
}

class SampleCreditsTest : public CreditsTest {
protected:
    void SetUp() override {
        // The description is kept in a member because mMenuPackage only points into it. It has to
        // be set before the base SetUp, which leaves any package but the default alone.
        mPackage = kltools::FngCreditsDescription();
        mMenuPackage = mPackage.c_str();
        CreditsTest::SetUp();
    }
    std::string mPackage;
};

// The sample disc's package runs the roll by itself: its start lets the first
// line go, each line says when the next may start, rises, and says when it is done.
TEST_F(SampleCreditsTest, ItsLinesRiseOneAfterAnotherAndGoWhenTheirRollEnds) {
    Start(FECreditsStateManager::kEntryLooping);
    // Twenty frames are a third of a second, a little more than the 250 ms gap. Nobody sends the
    // permission by hand here, so a line can start only if the package's own script gave it.
    for (int i = 0; i < 20; ++i) Tick(1.0f / 60.0f); // the gap before the first line
    FEObject* first = mScreen->GetLastSpawnedLine();
    ASSERT_NE(first, nullptr) << "the start message let the first line go";
    const float startY = first->mData->Pos.y;
    for (int i = 0; i < 120; ++i) Tick(1.0f / 60.0f);
    EXPECT_LT(first->mData->Pos.y, startY - 40.0f) << "two seconds later it has risen";
    EXPECT_GE(mScreen->GetLiveLineCount(), 2) << "and others followed";
    const u32 objects = mScreen->GetPackage()->mObjects.GetNumElements();
    int most = 0;
    // Thirty seconds of frames. The highest count is kept over the whole run, since a limit broken
    // for one frame would not show in the value at the end.
    for (int i = 0; i < 60 * 30; ++i) {
        Tick(1.0f / 60.0f);
        most = std::max(most, mScreen->GetLiveLineCount());
    }
    EXPECT_LE(most, FeCreditsScreen::kMaxLiveLines);
    // The roll has gone on spawning for the whole run, so if finished lines stayed behind, the
    // package would have gained more objects than this allows.
    EXPECT_LT(mScreen->GetPackage()->mObjects.GetNumElements(), objects + 30u) << "finished lines go";
    EXPECT_GT(mScreen->GetNextLineIndex(), 0u);
}

// ---- The jukebox -----------------------------------------------------------------------------

constexpr const char* kJukeboxPackage = R"(
package "FEJukebox.fng" "FEJukebox.fng"
types auto
object String "VIBELIST_TITLE_1"
  OP 1 hash:"VIBELIST_TITLE_1" 0 0
  St L""
  Sb 64
object String "VIBELIST_STATE_1"
  OP 2 hash:"VIBELIST_STATE_1" 0 0
  St L""
  Sb 64
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

// Both lists are filled by message handlers that capture nothing, and both are cleared in SetUp.
std::vector<bool> sWayscore;
std::vector<u64> sPlayed;

class JukeboxTest : public Fixture {
protected:
    void SetUp() override {
        mExtraPackages = {kJukeboxPackage};
        Fixture::SetUp();
        // The message system comes up before the handlers below are created, and the profile
        // before its jukebox list is filled.
        Verude::Init(); // the screen's music-engine messages are heard
        gTheDALManager.Init();
        UserProfile::Init();
        ASSERT_NE(UserProfile::Get(), nullptr);
        Jukebox& songs = UserProfile::Get()->GetJukebox();
        songs.clear();
        // Five songs with the keys 0x100 to 0x104. The key is what a play message carries, so it
        // tells which song was chosen.
        for (int i = 0; i < 5; ++i) songs.push_back(JukeboxEntry{i, 0x100u + unsigned(i), 0});
        sWayscore.clear();
        sPlayed.clear();
        mHandlers.push_back(Verude::Handler::Create<MControlWayscore>(
            [](const MControlWayscore& m) { sWayscore.push_back(m.GetLicenced()); }, Verude::kPortJuke, 0));
        mHandlers.push_back(Verude::Handler::Create<MPlayJukeboxSong>(
            [](const MPlayJukeboxSong& m) { sPlayed.push_back(m.GetAttribKey()); }, Verude::kPortFrontend, 0));
    }
    void TearDown() override {
        // The handlers are destroyed by the handles kept in SetUp. Left alone, they would go on
        // writing into the lists during later tests.
        for (Verude::HHANDLER h : mHandlers) Verude::Handler::Destroy(h);
        delete UserProfile::Get();
        delete FE::Stats::FEStats::sInstance;
        Fixture::TearDown();
    }
    void Start() {
        mRecorder = NewRecorder(M());
        mFlow = new JukeboxStateManager(mRecorder, 0);
        mRecorder->PushChildManager(mFlow, 0);
        Pump(2);
        mScreen = FeJukeboxScreen::mInstance;
        ASSERT_NE(mScreen, nullptr);
    }
    static Jukebox& Songs() { return UserProfile::Get()->GetJukebox(); }
    JukeboxStateManager* mFlow = nullptr;
    Recorder* mRecorder = nullptr;
    FeJukeboxScreen* mScreen = nullptr;
    std::vector<Verude::HHANDLER> mHandlers;
};

// Five songs are stored and four are shown. The reset sets those four to 2 and leaves the fifth at
// 0, and it counts as a change, so the flow exits with 1.
TEST_F(JukeboxTest, ItShowsAllButTheLastEntryAndTheResetLeavesTheLastAlone) {
    Start();
    EXPECT_EQ(sWayscore, std::vector<bool>{true}) << "the music engine takes the jukebox mode";
    EXPECT_EQ(mScreen->CountData(), 4);
    EXPECT_EQ(mScreen->GetCurrentSongIndex(), 0);
    M().OnPadAccept();
    // The play message waits in the general queue, so nothing has been heard until that queue is
    // flushed.
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(sPlayed, std::vector<u64>{0x100u});
    mFlow->HandleResetToDefault();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Songs()[unsigned(i)].mPlayability, 2) << i;
    EXPECT_EQ(Songs()[4u].mPlayability, 0) << "the last entry is not shown and not reset";
    M().OnPadBack();
    Pump(4);
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_EQ(mRecorder->mExitCode, 1);
    EXPECT_EQ(sWayscore, (std::vector<bool>{true, false})) << "and gives it back as the screen goes";
}

// Left and right both turn the first song from 0 to 2, and either counts as a change. Up does
// nothing outside reorder mode, so that visit ends with 0, just like one without any press.
TEST_F(JukeboxTest, LeavingWithoutAChangeExitsZeroAndOneSidePressMakesItOne) {
    struct Case {
        const char* name;
        void (*press)(FEManager&);
        int exitCode;
        u8 firstSong;
    } cases[] = {
        {"nothing", [](FEManager&) {}, 0, 0},
        {"left", [](FEManager& m) { m.OnPadLeft(0); }, 1, 2},
        {"right", [](FEManager& m) { m.OnPadRight(0); }, 1, 2},
        {"up, not in reorder mode", [](FEManager& m) { m.OnPadUp(); }, 0, 0},
    };
    for (const Case& c : cases) {
        // The profile outlives a visit, so the first song is put back to 0 before each row. The
        // list of mode messages is cleared as well, so that each visit must show exactly one
        // taking and one giving back.
        Songs()[0u].mPlayability = 0;
        sWayscore.clear();
        Start();
        c.press(M());
        EXPECT_EQ(Songs()[0u].mPlayability, c.firstSong) << c.name;
        M().OnPadBack();
        Pump(4);
        EXPECT_TRUE(mRecorder->mDone) << c.name;
        EXPECT_EQ(mRecorder->mExitCode, c.exitCode) << c.name;
        EXPECT_EQ(sWayscore, (std::vector<bool>{true, false})) << c.name;
    }
}

// ---- Code entry ------------------------------------------------------------------------------

constexpr const char* kCodeEntryPackage = R"(
package "FE_CodeEntry.fng" "FE_CodeEntry.fng"
types auto
object Image "BUTTON_1_SMALL"
  OP 1 hash:"BUTTON_1_SMALL" 0 0
object Image "BUTTON_2_SMALL"
  OP 2 hash:"BUTTON_2_SMALL" 0 0
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

// The on-screen keyboard over the code-entry screen: left as the code is sent.
constexpr const char* kKeyboardPackage = R"(
package "Keyboard.fng" "Keyboard.fng"
types auto
object Image "KEY_01"
  OP 1 hash:"KEY_01" 0 0
package-responses
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

class CodeEntryTest : public Fixture {
protected:
    void SetUp() override {
        // The description is held in a member because mExtraPackages keeps just a pointer to its
        // characters.
        mDialog = kltools::FngFeDialogDescription();
        mExtraPackages = {kCodeEntryPackage, kKeyboardPackage, mDialog.c_str()};
        Fixture::SetUp();
        // The unlocked flags belong to a global object. They are cleared before and after each
        // test, so that no test starts with an item another one has unlocked.
        Relock();
        InstallEasterEggCodeEntryCalls();
        // The table's pad-input queues would outlive the test's heap; typing is not read from them here.
        Sim::gCodeEntryCalls.mActivateInput = nullptr;
        // The root is looked up when an item is activated and not when the hook is set, so the
        // call goes to whichever manager is the root at that moment.
        EasterEggs::sOnEasterEggActivated = [](int item) { FEStateManager::GetRoot()->OnEasterEggActivated(item); };
    }
    void TearDown() override {
        Sim::gCodeEntryCalls = Sim::CodeEntryCalls{};
        EasterEggs::sOnEasterEggActivated = nullptr;
        Relock();
        Fixture::TearDown();
    }
    static void Relock() {
        for (int i = 0; i < EasterEggs::kItems; ++i) gEasterEggs.SetUnlockedField(EasterEggsItem(i), false);
    }
    void Start() {
        mRecorder = NewRecorder(M());
        mFlow = new FECodeEntryStateManager(mRecorder, 0);
        mRecorder->PushChildManager(mFlow, 0);
        Pump(2);
        mScreen = FeCodeEntryScreen::sInstance;
        ASSERT_NE(mScreen, nullptr);
        EXPECT_EQ(mFlow->GetCurrentState(), FECodeEntryStateManager::kStateFirstKind) << "typing at once";
    }
    // The keyboard's text accepted, then the code sent.
    u32 Enter(const char* code) {
        mScreen->SetEnteredText(code);
        M().OnPadButton(5);
        Pump(2);
        EXPECT_EQ(mFlow->GetCurrentState(), FECodeEntryStateManager::kStateResult);
        return mScreen->GetLastAnswer();
    }
    // The stored code of an item, as the player might type it.
    static std::string CodeOf(int item) { return gEasterEggs.GetTable()[item].mCode; }
    FECodeEntryStateManager* mFlow = nullptr;
    Recorder* mRecorder = nullptr;
    FeCodeEntryScreen* mScreen = nullptr;
    std::string mDialog;
};

// The rows build on each other. The first unlocks item 1, so the same code in small letters finds
// it already unlocked on the second visit. The exit code tells whether this visit unlocked
// something, so it is 1 once and 0 after that.
TEST_F(CodeEntryTest, UpperCaseMatchesAndTheSecondTimeSaysAlreadyUnlockedThenLeavingExitsOne) {
    struct Visit {
        const char* typed;
        u32 answer;
        bool leaveWithBack;
        int exitCode;
    } visits[] = {
        {"ABAB1212UD", FeCodeEntryScreen::kUnlockedText, true, 1},          // the stored code of item 1, in capitals
        {"abab1212ud", FeCodeEntryScreen::kAlreadyUnlockedText, false, 0}, // nothing new on this visit
        {"not a code", FeCodeEntryScreen::kNoMatchText, true, 0},
    };
    ASSERT_EQ(CodeOf(1), "ABAB1212UD");
    for (const Visit& v : visits) {
        Start();
        EXPECT_EQ(Enter(v.typed), v.answer) << v.typed;
        // This holds for the wrong code as well, because item 1 has been unlocked since the first
        // row and nothing locks it again within the test.
        EXPECT_TRUE(gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(1))) << v.typed;
        ASSERT_TRUE(cFEng::Get().IsPackagePushed(FEDialogScreen::kPackage)) << "the answer shows";
        // Both ways out of the answer are covered: back on the pad and the dialog's first button.
        if (v.leaveWithBack) M().OnPadBack();
        else M().OnButtonPressed(FEDialogScreen::GetButtonHash(0));
        Pump(4);
        EXPECT_TRUE(mRecorder->mDone) << v.typed;
        EXPECT_EQ(mRecorder->mExitCode, v.exitCode) << v.typed;
    }
}

// The text starts with a real code, so a comparison that stopped at the end of the stored code
// would unlock item 3. It must not match even after the cut, because letters still follow the
// code.
TEST_F(CodeEntryTest, AKeyboardTextLongerThanTheFieldIsCutAndTerminated) {
    Start();
    // The keyboard hands over up to 320 packed bytes; the field holds 26 characters.
    std::string typed = CodeOf(3);
    typed += std::string(300, 'z');
    mScreen->SetEnteredText(typed.c_str());
    EXPECT_EQ(std::strlen(mScreen->GetEnteredText()), size_t(FeCodeEntryScreen::kMaxCodeChars));
    EXPECT_EQ(Enter(typed.c_str()), FeCodeEntryScreen::kNoMatchText) << "a code with more after it is no match";
    EXPECT_FALSE(gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(3)));
}

TEST_F(CodeEntryTest, ACarItemIsRefusedWhileTheGarageIsFull) {
    // The hook is replaced after SetUp has installed the real table, and TearDown empties the
    // whole table, so the full garage does not reach the next test.
    Sim::gCodeEntryCalls.mMaximumCarsReached = [] { return true; };
    Start();
    EXPECT_EQ(Enter(CodeOf(5).c_str()), FeCodeEntryScreen::kCarLimitText);
    EXPECT_FALSE(gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(5)));
    // A refused item is not an activation. The flow must not count it as one, even though the code
    // itself was right.
    EXPECT_FALSE(mFlow->WasActivated());
}

// ---- The option-tree skeleton ---------------------------------------------------------------

constexpr const char* kTreePackage = R"(
package "Tree.fng" "Tree.fng"
types auto
object Image "Pic"
  OP 1 hash:"Pic" 0 0
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

class TreeFlowTest : public Fixture {
protected:
    void SetUp() override {
        mExtraPackages = {kTreePackage};
        Fixture::SetUp();
    }
};

TEST_F(TreeFlowTest, ItWalksTheTreeButNoChoiceNorBackMovesItOnlyItsParentEndsIt) {
    // This flow goes straight under the manager without a recorder, because it is not expected to
    // end by itself. The pointer stays good until the children are deleted on purpose at the end.
    auto* flow = new FETreeStateManager(&M(), 0);
    M().PushChildManager(flow, M().GetCurrentState());
    Pump(2);
    EXPECT_TRUE(cFEng::Get().IsPackagePushed(FETreeStateManager::kPackage));
    M().OnOptionHighlighted(27); // the options list: audio, saving, gameplay, controls, display, jukebox, credits
    EXPECT_EQ(flow->GetLastListSize(), 7);
    // A choice, back and accept are all sent before the pumps, and none may move the state away
    // from 0 or close the screen.
    M().OnOptionSelected(114, 0);
    M().OnPadBack();
    M().OnPadAccept();
    Pump(4);
    EXPECT_TRUE(flow->IsActive());
    EXPECT_EQ(flow->GetCurrentState(), 0);
    EXPECT_EQ(M().GetActiveChild(), flow);
    EXPECT_TRUE(cFEng::Get().IsPackagePushed(FETreeStateManager::kPackage)) << "its screen stays";
    // Ending the flow is left to its parent, and this call does it. The flow pointer must not be
    // used after it.
    M().DeleteChildManagers(false);
    EXPECT_EQ(M().GetChild(), nullptr);
}

// ---- Tutorials ---------------------------------------------------------------------------

// Texts of known widths: every glyph of the test fonts is 10 wide.
alignas(16) u8 gTutorialTexts[1 << 14];

class TutorialTest : public Fixture {
protected:
    void SetUp() override {
        // The three descriptions are members, as the package list points into them while the
        // fixture loads.
        mIntro = kltools::FngTutorialDescription(false);
        mTry = kltools::FngTutorialDescription(true);
        mSummary = kltools::FngTutorialEndstateDescription();
        mExtraPackages = {mIntro.c_str(), mTry.c_str(), mSummary.c_str()};
        Fixture::SetUp();
        LoadTexts();
    }
    void TearDown() override {
        // A test may have set this hook to a lambda that writes to one of its own locals, so it
        // must not be called once that test is over.
        FETutorialStateManager::sCameraMoveFinished = nullptr;
        Fixture::TearDown();
        Uq::Localizer::LocalizerManager::Initialize(4); // the texts' buffer is this file's
    }
    void AddChunks(kltools::ChunkWriter& w) override {
        for (const char* name : {"FONT_ZQF_TITLE", "FONT_ZQF_BODY"}) {
            kltools::FontDesc font;
            font.mName = font.mTextureName = name;
            // The printable ASCII characters, 32 to 126, each get the same glyph. A text's width
            // comes from the advance of 10 and not from the glyph's 8, so 90 letters are 900 wide.
            for (char16_t c = 32; c < 127; ++c) {
                kltools::FontGlyphDesc g;
                g.mCode = c;
                g.mWidth = 8;
                g.mHeight = 12;
                g.mAdvance = 10;
                font.mGlyphs.push_back(g);
            }
            kltools::WriteFontChunk(w, font);
        }
    }
    static void LoadTexts() {
        using Uq::Localizer::LocalizerManager;
        std::string source;
        // Each label carries its length: TEXT_90 is ninety times "x". The layout test can then
        // work out the widths from the labels alone.
        for (int n : {10, 90, 100, 200, 300}) source += "TEXT_" + std::to_string(n) + " = " + std::string(size_t(n), 'x') + "\n";
        std::vector<kltools::LocText> texts;
        std::vector<u8> file;
        std::string error;
        ASSERT_TRUE(kltools::ParseLocSource(source, texts, error)) << error;
        ASSERT_TRUE(kltools::WriteLanguageFile(texts, "FRONTEND", file, error)) << error;
        // The size is checked before the copy, because the buffer is fixed at 16384 bytes.
        ASSERT_LE(file.size(), sizeof gTutorialTexts);
        std::memcpy(gTutorialTexts, file.data(), file.size());
        LocalizerManager::Initialize(4);
        // The file is a row of chunks, walked up to its real size and not to the end of the
        // buffer. Chunks with another id are passed over.
        for (bChunk* c = reinterpret_cast<bChunk*>(gTutorialTexts); reinterpret_cast<u8*>(c) < gTutorialTexts + file.size();
             c = c->GetNext())
            if (c->GetID() == LocFormat::kStringChunkId) {
                ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
            }
    }
    void Start(FETutorialStateManager::eTutorials tutorial) {
        mRecorder = NewRecorder(M());
        mFlow = new FETutorialStateManager(mRecorder, 0, tutorial);
        mRecorder->PushChildManager(mFlow, 0);
        Pump(2);
    }
    std::string mIntro, mTry, mSummary;
    Recorder* mRecorder = nullptr;
    FETutorialStateManager* mFlow = nullptr;
};

TEST_F(TutorialTest, TheSummaryWrapsItsPagesBothWaysAndOnlyAcceptLeaves) {
    int cameraMovesEnded = 0;
    // The hook's lambda captures nothing, so it reaches the local counter through a static
    // pointer.
    static int* sEnded = &cameraMovesEnded;
    FETutorialStateManager::sCameraMoveFinished = [] { ++*sEnded; };
    Start(FETutorialStateManager::TUTORIAL_GRIP_SUMMARY);
    FETutorialPost* summary = FETutorialPost::sInstance;
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(mFlow->GetCurrentState(), FETutorialStateManager::kStateSummary);
    EXPECT_EQ(cameraMovesEnded, 1) << "the garage scene behind hears the screen is up";
    ASSERT_EQ(summary->GetPageCount(), 4);
    // Pages count from 0 and their texts from 01, so page 3 has the header that ends in 04.
    EXPECT_EQ(summary->GetHeader(3), bStringHash("MODE_GRIP_04"));
    EXPECT_EQ(summary->GetBody(0), bStringHash("TUTORIAL_GRIP_FINAL_01"));
    struct Press {
        bool right;
        int page;
    } presses[] = {{true, 1}, {true, 2}, {true, 3}, {true, 0}, {false, 3}, {false, 2}};
    for (const Press& p : presses) {
        if (p.right) M().OnPadRight(0);
        else M().OnPadLeft(0);
        Pump(1);
        EXPECT_EQ(summary->GetPage(), p.page) << (p.right ? "right" : "left");
    }
    M().OnPadBack();
    Pump(4);
    EXPECT_FALSE(mRecorder->mDone) << "back does nothing";
    M().OnPadAccept();
    Pump(4);
    EXPECT_TRUE(mRecorder->mDone);
}

// The flow has three stages: the introduction, the movie and the try screen. Accept moves it on
// from the first and out of the last. Back is tried on both screens and must leave the flow where
// it is.
TEST_F(TutorialTest, TheIntroductionLeadsThroughTheMovieToTheTryScreenAndBackNeverLeaves) {
    Start(FETutorialStateManager::TUTORIAL_DRAG_STAGING);
    ASSERT_NE(FETutorialIntro::sInstance, nullptr);
    EXPECT_EQ(mFlow->GetCurrentState(), FETutorialStateManager::kStateIntro);
    // The three values start without a value and are filled by the call below.
    u32 header, pre, preBody;
    FETutorialStateManager::GetIntroHashes(header, pre, preBody, FETutorialStateManager::TUTORIAL_DRAG_STAGING);
    EXPECT_EQ(header, bStringHash("TUTORIAL_DRAG_STAGING_HEADER"));
    EXPECT_EQ(preBody, bStringHash("TUTORIAL_DRAG_STAGING_PRE_BODY"));
    M().OnPadBack();
    Pump(4);
    EXPECT_EQ(mFlow->GetCurrentState(), FETutorialStateManager::kStateIntro);
    M().OnPadAccept(); // the movie, which on this disc ends as it loads
    Pump(8);
    EXPECT_EQ(mFlow->GetCurrentState(), FETutorialStateManager::kStateTry);
    EXPECT_NE(FETutorialTry::sInstance, nullptr);
    M().OnPadBack();
    Pump(4);
    EXPECT_FALSE(mRecorder->mDone);
    M().OnPadAccept();
    Pump(4);
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_FALSE(cFEng::Get().IsPackagePushed(FETutorialStateManager::kTryPackage)) << "the try screen once, and gone";
    // The buffer starts with a letter in it, so an empty result proves that the call wrote the
    // terminator and did not just leave the buffer alone.
    char name[FETutorialStateManager::kNameSize] = "x";
    FETutorialStateManager::GetStringName(FETutorialStateManager::TUTORIAL_RIRED_SUMMARY, name);
    EXPECT_STREQ(name, "") << "the summaries have no text name";
}

// A box holds its lines times its width: small takes 780 of title and 1560 of body, medium 1080
// and 2160. A title of 90 letters is 900 wide, too much for small but not for medium. One of 200
// letters is 2000 wide and fits neither, so large is taken without a check.
TEST_F(TutorialTest, TextsTakeTheFirstLayoutBothFitAndTheLargeOneHoweverLong) {
    Start(FETutorialStateManager::TUTORIAL_GRIP_THROTTLE);
    FETutorialIntro* intro = FETutorialIntro::sInstance;
    ASSERT_NE(intro, nullptr);
    // The introduction's boxes: title 3 lines, body 6, of 260 (small) and 360 (medium) wide.
    ASSERT_FLOAT_EQ(intro->GetCapacity(FETutorialTextScreen::kSmall, false), 780.0f);
    ASSERT_FLOAT_EQ(intro->GetCapacity(FETutorialTextScreen::kMedium, true), 2160.0f);
    struct Case {
        int title, body;
        FETutorialTextScreen::Layout layout;
    } cases[] = {
        {10, 100, FETutorialTextScreen::kSmall},   // 100 and 1,000 wide
        {90, 100, FETutorialTextScreen::kMedium},  // the title is past the small box
        {10, 200, FETutorialTextScreen::kMedium},  // so is the body, 2,000 of 1,560
        {200, 10, FETutorialTextScreen::kLarge},   // neither set holds the title
        {10, 300, FETutorialTextScreen::kLarge},   // nor the body, whatever the large boxes hold
    };
    // All the cases run on one screen, so each SetupText must choose its layout afresh. The fourth
    // and fifth fail on different texts, first the title and then the body, which shows that both
    // have to fit.
    for (const Case& c : cases) {
        const u32 title = bStringHash(("TEXT_" + std::to_string(c.title)).c_str());
        const u32 body = bStringHash(("TEXT_" + std::to_string(c.body)).c_str());
        intro->SetupText(title, 0, body);
        EXPECT_EQ(intro->GetLayout(), c.layout) << c.title << " " << c.body;
    }
}

} // namespace
