// The hub popup on the sample disc's career map package: track pictures
// streamed one at a time, the event highlight's moves and sounds, the
// progress segments of showdown and king tiers, the track record of a
// two-player custom day, the event length in the player's units, and the hub
// key the flow hears on every selection.
#include "fe/career/career_map_test_support.h"
#include "fe/career/hub_popup.h"
#include "fe/engine/localizer.h"
#include "tools/loc/loc_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace CareerMapTest;
using Popup = FEMapHubPopupWindow;

// The few texts the popup formats, as a language file would give them.
const char kPopupTestTexts[] = R"(0x483F6065 = {0:d} of {1:d}
0xF5B386C6 = SHARED DAY
0x61279603 = km
0x49870DB2 = mi
0x2B1D728C = {0:d} LAPS {2:f.4} {1:s}
0xCB807C71 = {0:d} HEATS {2:f.4} {1:s}
0x8FF0681D = {1:f.4} {0:s}
)";
// LoadTexts copies each written language file here and hands its chunks to the localizer in place,
// so the buffer is aligned and static, and a file above 4096 bytes fails the test before the copy.
alignas(16) u8 gPopupTestTextFile[4096];

// What the replaced streamer calls saw. Loads and unloads share one list so that a test can check
// their order as well as their number. One callback pointer serves for all pending loads: each
// load overwrites it, so loads waiting together must have been asked with the same callback.
struct PopupTextureLog {
    std::vector<std::string> calls;
    std::vector<void*> pending; // the callbacks' parameters, in the order asked
    void (*done)(void*) = nullptr;
};
PopupTextureLog sPopupTextures;

// Brings up the career map through the flow and takes the popup from the map's screen, so the
// tests drive the popup the screen itself owns. Tests build tiers and hubs, call Loaded, then
// select a hub on the popup.
class HubPopupTest : public CareerMapFlowTest {
protected:
    void SetUp() override {
        CareerMapFlowTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the flow is used.
        if (HasFatalFailure()) return;
        // The log is a global, because the streamer hooks capture nothing, and so it has to be
        // emptied for each test.
        sPopupTextures = PopupTextureLog{};
        LoadTexts();
        Start(0);
        mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
        Pump();
        mScreen = FEMapScreen::sInstance;
        ASSERT_NE(mScreen, nullptr);
        mPopup = mScreen->GetPopup();
        ASSERT_NE(mPopup, nullptr);
    }
    void TearDown() override {
        Uq::Localizer::LocalizerManager::Initialize(4);
        CareerMapFlowTest::TearDown();
    }
    // Replaces the localizer's texts with the given source, by way of the real writer and loader.
    // The assertions return only from this helper, so a test that calls it checks HasFatalFailure
    // before going on.
    void LoadTexts(const char* source = kPopupTestTexts) {
        using Uq::Localizer::LocalizerManager;
        std::vector<kltools::LocText> texts;
        std::vector<u8> file;
        std::string error;
        ASSERT_TRUE(kltools::ParseLocSource(source, texts, error)) << error;
        ASSERT_TRUE(kltools::WriteLanguageFile(texts, "FRONTEND", file, error)) << error;
        ASSERT_LE(file.size(), sizeof gPopupTestTextFile);
        std::memcpy(gPopupTestTextFile, file.data(), file.size());
        LocalizerManager::Initialize(4);
        // The walk ends at the size of the file just written, not at the end of the buffer: after
        // a second call with a shorter file, the tail of the earlier one still lies beyond that
        // point. Only string chunks go to the loader.
        for (bChunk* c = reinterpret_cast<bChunk*>(gPopupTestTextFile); reinterpret_cast<u8*>(c) < gPopupTestTextFile + file.size();
             c = c->GetNext())
            if (c->GetID() == LocFormat::kStringChunkId) {
                ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
            }
    }
    // Texture loads that wait until the test lands them.
    static void RecordTextureLoads() {
        // The load is noted but its callback is not run, which keeps the picture in flight until
        // LandOldestLoad. That lets a test move the highlight, or close the map, in between.
        gFEMapStreamerCalls.mLoadTexture = [](u32 hash, void (*done)(void*), void* param, int) {
            sPopupTextures.calls.push_back("load " + std::to_string(hash));
            sPopupTextures.done = done;
            sPopupTextures.pending.push_back(param);
        };
        gFEMapStreamerCalls.mUnloadTexture = [](u32 hash) { sPopupTextures.calls.push_back("unload " + std::to_string(hash)); };
    }
    static void LandOldestLoad() {
        ASSERT_FALSE(sPopupTextures.pending.empty());
        void* param = sPopupTextures.pending.front();
        // The entry goes before the callback runs, because the callback may ask for the next
        // picture and so push onto this same list: landing 1000 in the scrolling test starts the
        // load of 1007.
        sPopupTextures.pending.erase(sPopupTextures.pending.begin());
        sPopupTextures.done(param);
    }
    // Appends the tier to the flow's own list. The list keeps growing within a test, so tests that
    // loop over cases empty it with KillFEMapTiers first.
    FEMapTier* Tier(uint8_t number, u32 keyHub, bool showdown = false, bool king = false) {
        FEMapTier* tier = FEMapTier::Create(0x7100u + number, keyHub, number, showdown, king);
        mFlow->GetTiers().push_back(tier);
        return tier;
    }
    // A hub on the package's spot 01 (its objects stand for every hub).
    FEMapHub* Hub(FEMapTier* tier, u32 flags, u32 key, int events = 0, float length = 4567.0f) {
        FEMapHub* hub = FEMapHub::Create(mScreen->GetPackageName(), flags, FEMapHubData("hub", 1, key, 0));
        hub->mHubObject = mScreen;
        for (int i = 0; i < events; ++i) {
            EventDisplayData d;
            // Icons count from 1000 and names from 2000, so a logged texture tells its event:
            // "load 1007" is event 7.
            d.mTrackIcon = 1000u + u32(i);
            d.mNameHash = 2000u + u32(i);
            d.mLength = length;
            // A count of 1 selects the one-run length text; tests that want laps or heats change
            // it before selecting the hub.
            d.mCount = 1;
            hub->AddEvent(u32(i), d);
        }
        tier->mHubs.push_back(hub);
        return hub;
    }
    // Hands the finished tiers to the screen. Each test calls it after its last tier and hub are
    // added and before the first selection.
    void Loaded() { mScreen->HubsLoaded(&mFlow->GetTiers(), true); }
    std::u16string TextOf(u32 hash) const {
        const FEString* s = FE::String::FindString(mScreen->GetPackageName(), hash);
        // A missing object reads as "(none)", so it can't pass for a string that is present but
        // empty.
        return s ? std::u16string(s->mString.GetString()) : u"(none)";
    }
    // What each of a bar's 13 segments shows: F filled, I inactive, - hidden.
    std::string Bar(int row) const {
        std::string out;
        for (int i = 1; i <= Popup::kMaxBarSegments; ++i) {
            // Segments are named from 1, such as ROW1_1 to ROW1_13. A missing one replaces the
            // whole result, and a segment with none of the three scripts gives '?', so neither can
            // match an expected bar by accident.
            const FEObject* o = FE::Object::FindObject(mScreen->GetPackageName(), FE::String::HashString("ROW%d_%d", row, i));
            if (o == nullptr) return "(no segment)";
            out += FE::Object::IsScriptSet(o, Popup::kBarFilledScript)        ? 'F'
                   : FE::Object::IsScriptSet(o, FEHashUpper("INACTIVE")) ? 'I'
                   : FE::Object::IsScriptSet(o, FEHashUpper("HIDE"))     ? '-'
                                                                           : '?';
        }
        return out;
    }
    FEMapScreen* mScreen = nullptr;
    Popup* mPopup = nullptr;
};

TEST_F(HubPopupTest, ScrollingQuicklyLoadsOnlyThePendingPictureAndTheLastOneAskedFor) {
    RecordTextureLoads();
    FEMapHub* hub = Hub(Tier(1, 0x51), FEMapHub::kUnlocked, 0x51, 8);
    Loaded();
    mPopup->NewHubSelected(hub);
    mPopup->SetDisplayMode(Popup::kModeDetails);
    // The details view has already asked for event 0's picture, 1000. The seven moves ask for 1001
    // to 1007 while that load is in flight, and each request replaces the one remembered before
    // it, so 1001 to 1006 are never loaded.
    for (int i = 0; i < 7; ++i) mPopup->MoveHighlight(Popup::kRight);
    EXPECT_EQ(mPopup->GetEvent(), 7);
    EXPECT_EQ(sPopupTextures.calls, std::vector<std::string>{"load 1000"}) << "one load in flight at a time";
    LandOldestLoad();
    // The first picture goes as soon as the latest request starts loading.
    EXPECT_EQ(sPopupTextures.calls, (std::vector<std::string>{"load 1000", "unload 1000", "load 1007"}));
    // Nothing is queued behind 1007, so this landing makes it the loaded picture and leaves no
    // load pending.
    LandOldestLoad();
    EXPECT_EQ(mPopup->GetLoadedTexture(), 1007u);
    EXPECT_EQ(mPopup->GetPendingTexture(), Popup::kNoTexture);
    const FEImage* picture = FE::Image::FindImage(mScreen->GetPackageName(), Popup::kTrackPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->mFlags & FE::kFlagHidden, 0u) << "the picture is shown";

    // A picture still on its way when the map goes is unloaded when it lands.
    sPopupTextures.calls.clear();
    // With no load in flight the move acts at once: the shown picture, 1007, is unloaded first and
    // then 1006 is asked for.
    mPopup->MoveHighlight(Popup::kLeft);
    EXPECT_EQ(sPopupTextures.calls, (std::vector<std::string>{"unload 1007", "load 1006"}));
    sPopupTextures.calls.clear();
    // Going back destroys the popup while 1006 is still pending, which leaves its callback to run
    // without an instance.
    mFlow->HandlePadBack();
    Pump();
    ASSERT_EQ(FEMapHubPopupWindow::sInstance, nullptr);
    // (The map's backing picture goes too; only the track pictures count here.)
    std::erase_if(sPopupTextures.calls, [](const std::string& c) { return c.size() != std::string("unload 1006").size(); });
    EXPECT_TRUE(sPopupTextures.calls.empty()) << "nothing of the popup's was shown, so nothing more goes yet";
    // The callback finds no popup to give the picture to, so it must unload 1006 itself or the
    // texture would stay loaded.
    LandOldestLoad();
    EXPECT_EQ(sPopupTextures.calls, std::vector<std::string>{"unload 1006"});
}

TEST_F(HubPopupTest, TheHighlightMovesOverAGridFourWideAndStopsAtItsEdges) {
    // Six events fill the first row with 0 to 3 and the second with 4 and 5, which leaves two
    // empty cells for the downward moves to run into.
    FEMapHub* hub = Hub(Tier(1, 0x52), FEMapHub::kUnlocked, 0x52, 6);
    Loaded();
    mPopup->NewHubSelected(hub);
    using P = Popup;
    // Left and right step through the events by one and run on from the end of a row to the start
    // of the next, as the six pushes to the right show: 0 to 5, then blocked. Up and down step by
    // four and make no sound, whether they move or not. From event 2, down would be 6, past the
    // last event 5, so the highlight stays.
    struct Case {
        const char* what;
        std::vector<int> moves;
        int event;
        std::vector<int> sounds;
    } cases[] = {
        {"up from the first row: nothing, silently", {P::kUp}, 0, {}},
        {"left at event 0 plays the blocked sound", {P::kLeft}, 0, {P::kSoundNoLeft}},
        {"down goes four on", {P::kRight, P::kDown}, 5, {P::kSoundRight}},
        {"down past the last event: nothing, silently", {P::kRight, P::kRight, P::kDown}, 2, {P::kSoundRight, P::kSoundRight}},
        {"up comes back four", {P::kRight, P::kDown, P::kUp}, 1, {P::kSoundRight}},
        {"right at the last event plays its blocked sound",
         {P::kRight, P::kRight, P::kRight, P::kRight, P::kRight, P::kRight},
         5,
         {P::kSoundRight, P::kSoundRight, P::kSoundRight, P::kSoundRight, P::kSoundRight, P::kSoundNoRight}},
    };
    for (const Case& c : cases) {
        mPopup->NewHubSelected(hub); // back to event 0
        mPopup->SetDisplayMode(Popup::kModeDetails);
        // Cleared after the selection and the mode switch, so that only the moves' own sounds are
        // compared.
        sSounds.clear();
        for (int m : c.moves) mPopup->MoveHighlight(m);
        EXPECT_EQ(mPopup->GetEvent(), c.event) << c.what;
        EXPECT_EQ(sSounds, c.sounds) << c.what;
    }
    // The short window has no highlight to move.
    mPopup->NewHubSelected(hub);
    mPopup->SetDisplayMode(Popup::kModeShort);
    sSounds.clear();
    mPopup->MoveHighlight(Popup::kRight);
    EXPECT_EQ(mPopup->GetEvent(), 0);
    EXPECT_TRUE(sSounds.empty());
}

TEST_F(HubPopupTest, ShowdownBarsClampTheCountsAndNeverPassThirteenSegments) {
    // Won counts feed row 1 and dominated counts row 2. A count is held between 0 and its need: -3
    // of 5 fills none and leaves five inactive, 9 of 5 fills five. A need of 0 hides the whole
    // row.
    struct Case {
        const char* what;
        int won, wonNeeded, dominated, dominatedNeeded;
        const char* row1;
        const char* row2;
    } cases[] = {
        {"a negative count shows nothing filled", -3, 5, 2, 4, "IIIII--------", "FFII---------"},
        {"a count above the need shows the need", 9, 5, 7, 4, "FFFFF--------", "FFFF---------"},
        {"a need above 13 stops at 13 segments", 20, 16, 0, 0, "FFFFFFFFFFFFF", "-------------"},
    };
    for (const Case& c : cases) {
        KillFEMapTiers(mFlow->GetTiers());
        // The showdown's bars are read from the tier before it, so the counts and needs go on tier
        // 1 while the selected hub belongs to tier 2.
        FEMapTier* before = Tier(1, 0x60);
        Hub(before, FEMapHub::kUnlocked, 0x60);
        before->mWon = c.won, before->mWonThreshold = c.wonNeeded;
        before->mDominated = c.dominated, before->mDominatedThreshold = c.dominatedNeeded;
        FEMapHub* showdown = Hub(Tier(2, 0x61, true), FEMapHub::kShowdown | FEMapHub::kPreviewOnly, 0x61);
        Loaded();
        mPopup->NewHubSelected(showdown);
        EXPECT_EQ(Bar(1), c.row1) << c.what;
        EXPECT_EQ(Bar(2), c.row2) << c.what;
    }
    // The count's text says the same as the bar.
    EXPECT_EQ(TextOf(0x420872B6), u"16 of 16") << "only the bar stops at 13";
}

TEST_F(HubPopupTest, AKingTierFillsRowOneOutOfTenAndClearsRowTwo) {
    Hub(Tier(1, 0x70), FEMapHub::kUnlocked, 0x70);
    FEMapTier* king = Tier(7, 0x71, false, true);
    // Unlike a showdown, a king tier is measured by its own count. Twelve records are cut to the
    // ten shown, so ten segments are filled and the last three, beyond the total, are hidden.
    king->mTrackRecordCount = 12;
    FEMapHub* hub = Hub(king, FEMapHub::kPreviewOnly, 0x71);
    Loaded();
    mPopup->NewHubSelected(hub);
    EXPECT_EQ(Bar(1), "FFFFFFFFFF---");
    EXPECT_EQ(Bar(2), "-------------");
    EXPECT_EQ(TextOf(0xD7898A9C), u"10 of 10");
}

TEST_F(HubPopupTest, ATwoPlayerCustomDayShowsTheSharedHolderWithNoRecord) {
    FEMapTier* tier = Tier(1, 0x80);
    // Both hubs are custom, unlocked and in the same tier. They differ only in key and details
    // flag, so the change of holder must come from kDetails2.
    FEMapHub* one = Hub(tier, FEMapHub::kCustom | FEMapHub::kUnlocked | FEMapHub::kDetails1, 0x80);
    FEMapHub* two = Hub(tier, FEMapHub::kCustom | FEMapHub::kUnlocked | FEMapHub::kDetails2, 0x81);
    Loaded();
    mPopup->NewHubSelected(one);
    EXPECT_EQ(TextOf(Popup::kRecordHolder), u"") << "play mode 0 keeps the data's holder";
    mPopup->NewHubSelected(two);
    EXPECT_EQ(TextOf(Popup::kRecordHolder), u"SHARED DAY");
    EXPECT_EQ(TextOf(Popup::kRecordValue), u"0");
}

// The cut comes before the conversion and doesn't round: 4567 becomes 4.5 km, not 4.6, and 4.5 x
// 0.621504 = 2.796768 prints as 2.7968 mi. Converting the full 4.567 km would give about 2.8384.
TEST_F(HubPopupTest, TheLengthIsCutToTenthsOfAKilometreAndShownInThePlayersUnits) {
    struct Case {
        int units;
        int laps;
        bool heats;
        const char16_t* text;
    } cases[] = {
        {1, 1, false, u"4.5000 km"},
        {0, 1, false, u"2.7968 mi"}, // 4.5 x 0.621504
        {1, 3, false, u"3 LAPS 4.5000 km"},
        {0, 2, true, u"2 HEATS 2.7968 mi"},
    };
    for (const Case& c : cases) {
        // A value of 1 selects kilometres and 0 miles.
        ASSERT_TRUE(gTheDALManager.ServeInt(Popup::kDalSpeedoUnits, c.units));
        KillFEMapTiers(mFlow->GetTiers());
        FEMapHub* hub = Hub(Tier(1, 0x90), FEMapHub::kUnlocked, 0x90, 1, 4567.0f);
        // The count and the heats flag choose the text. Its arguments differ in order: the laps
        // and heats texts take count, unit and length, the one-run text only unit and length.
        hub->mEvents[0]->mData.mCount = c.laps;
        if (c.heats) hub->mEvents[0]->mData.mFlags |= EventDisplayData::kFlagHeats;
        Loaded();
        mPopup->NewHubSelected(hub);
        EXPECT_EQ(TextOf(Popup::kEventLength), c.text) << c.units << " " << c.laps;
    }
}

// A language's text may ask for more than the popup gives it: what is
// missing prints as nothing, and nothing past the popup's own list is read.
TEST_F(HubPopupTest, ATextAskingForMoreThanThePopupGivesPrintsNothingForTheRest) {
    // These texts name arguments 2, 3 and 5, beyond the two the popup passes in either case. The
    // words around an empty argument stay, which is why the expected strings have two spaces in a
    // row.
    LoadTexts(R"(0x483F6065 = {0:d} of {1:d}, {2:d} left{3:s}
0x61279603 = km
0x8FF0681D = {1:f.1} {0:s} in {2:d} laps{5:s}
)");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gTheDALManager.ServeInt(Popup::kDalSpeedoUnits, 1));
    Hub(Tier(1, 0x70), FEMapHub::kUnlocked, 0x70);
    FEMapTier* king = Tier(7, 0x71, false, true);
    king->mTrackRecordCount = 4;
    FEMapHub* kingHub = Hub(king, FEMapHub::kPreviewOnly, 0x71);
    FEMapHub* raced = Hub(Tier(2, 0x72), FEMapHub::kUnlocked, 0x72, 1, 4567.0f);
    Loaded();
    mPopup->NewHubSelected(kingHub);
    EXPECT_EQ(TextOf(0xD7898A9C), u"4 of 10,  left");
    mPopup->NewHubSelected(raced);
    EXPECT_EQ(TextOf(Popup::kEventLength), u"4.5 km in  laps");
}

TEST_F(HubPopupTest, EverySelectionTellsTheFlowItsHub) {
    FEMapHub* first = Hub(Tier(1, 0xA1), FEMapHub::kUnlocked, 0xA1);
    FEMapTier* second = Tier(2, 0xA2);
    FEMapHub* key = Hub(second, FEMapHub::kUnlocked, 0xA2);
    FEMapHub* beside = Hub(second, FEMapHub::kUnlocked, 0xA3);
    // The second hub of the tier needs a spot of its own, or it would share its map objects with
    // the tier's key hub.
    beside->mData.mLocation = 2; // the package's spot 02
    Loaded();
    // Puts hub 0xA3 at x = 50 and the others at 0, so that from 0xA2 a push of (1, 0) has exactly
    // one hub to its right.
    gFEMapScreenCalls.mSelectionCenter = [](const FEMapHub& hub, bVector2& out) {
        out = bVector2(hub.mData.mKey == 0xA3 ? 50.0f : 0.0f, 0.0f);
        return true;
    };
    mScreen->GetSelection().Select(first);
    // The steps depend on their order, each starting where the last one ended: 0xA1 to 0xA2, the
    // second tier's key hub, then 0xA3 beside it, then back to 0xA1.
    struct Step {
        const char* what;
        bool (*act)(FEMapScreen&);
        u32 key;
    } steps[] = {
        {"the next tier", [](FEMapScreen& s) { return s.NextTier(); }, 0xA2},
        {"a push to the right", [](FEMapScreen& s) { return s.SelectHubGivenDirection(bVector2(1.0f, 0.0f)); }, 0xA3},
        {"the previous tier", [](FEMapScreen& s) { return s.PrevTier(); }, 0xA1},
    };
    for (const Step& s : steps) {
        // Cleared before each step, so a key left by the step before can't make this one pass.
        mFlow->SetHubKey(0);
        sNow += 4000; // past the repeat time
        ASSERT_TRUE(s.act(*mScreen)) << s.what;
        EXPECT_EQ(mFlow->GetHubKey(), s.key) << s.what;
        EXPECT_EQ(mPopup->GetHub(), mScreen->SelectedHub()) << s.what;
    }
    (void)key;
    gFEMapScreenCalls = FEMapScreenCalls{};
}

} // namespace
