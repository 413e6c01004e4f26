// The movie screen and the movies flow over the sample disc's movie package:
// the skip rules, the stored name, what the screen's end brings back, and
// the subtitles' objects the screens hold.
#include "fe/ui/flows/fe_movie_screen.h"

#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_subtitler.h"
#include "fe/ui/flows/flows_test_support.h"

#include <cstring>
#include <string>

namespace {

// A movie that plays until it is skipped or left.
class MovieTest : public FlowsTest::Fixture {
protected:
    void SetUp() override {
        // The fixture writes its packages into the bundle inside its own SetUp, so the replacement
        // has to be chosen before that call; set afterwards, it would leave the sample disc's
        // self-ending movie loaded.
        mMoviePackage = FlowsTest::kPlayingMoviePackage;
        Fixture::SetUp();
    }
};

// The sample disc's movie package: its movie ends as the package loads.
using SampleMovieTest = FlowsTest::Fixture;

TEST_F(SampleMovieTest, UntilThePlayerRunsInPackagesAMovieEndsAtOnce) {
    // The flow is made with no skip, which gates only HandlePadAccept. A movie that ends by itself
    // goes straight to HandleMovieComplete, so the flow still finishes without a press.
    M().PushChildManager(new FEMoviesStateManager(&M(), "Attract", false), 18);
    Pump(6);
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStateMainMenu) << "the flow handed back by itself";
    EXPECT_EQ(ScreenOf<FEAnyMovieScreen>(FEAnyMovieScreen::kPackage), nullptr);
    EXPECT_FALSE(FEAnyMovieScreen::sIsMoviePlaying);
}

// What a subtitler looks for on the sample disc's movie screens: the text,
// hidden until a line comes, and its box waiting off screen (top edge
// 6,000); over a movie both stand in front of the picture.
TEST_F(SampleMovieTest, TheMovieScreensHoldTheSubtitlesTextAndBoxReadyToShow) {
    for (const char* package : {FEAnyMovieScreen::kPackage, FESubtitler::kPackage}) {
        cFEng::Get().QueuePackagePush(package, 0);
        Pump(1);
        FEString* text = FE::String::FindString(package, FEHashUpper("SUBTITLES_TEXT"));
        FEObject* box = FE::Object::FindObject(package, FEHashUpper("SUBTITLES_BACKING"));
        ASSERT_NE(text, nullptr) << package;
        ASSERT_NE(box, nullptr) << package;
        EXPECT_TRUE(text->mFlags & FE::kFlagHidden) << package;
        float x = 0.0f, top = 0.0f;
        FE::Object::GetTopLeft(box, x, top);
        EXPECT_FLOAT_EQ(top, 6000.0f) << package;
        // This compares pointers, not text. It works because the loop's list holds kPackage
        // itself. Only the movie screen's package is asked for a movie object to stand behind the
        // text and box.
        if (package == FEAnyMovieScreen::kPackage) {
            FEObject* movie = FE::Object::FindObject(package, FEHashUpper("movie"));
            ASSERT_NE(movie, nullptr);
            EXPECT_LT(text->mData->Pos.z, movie->mData->Pos.z) << "the text over the picture";
            EXPECT_LT(box->mData->Pos.z, movie->mData->Pos.z) << "the box over the picture";
            // A smaller z is nearer the viewer, so the three checks together ask for text, then
            // box, then picture, from front to back.
            EXPECT_LT(text->mData->Pos.z, box->mData->Pos.z) << "the text over its box";
        }
        cFEng::Get().QueuePackagePop(1);
        Pump(1);
    }
}

// Each row runs a whole flow from push to accept. The two refused rows stay within the limit, one
// passes it, and the last is allowed by the flow's own flag long before it.
TEST_F(MovieTest, AMovieSkipsOnAcceptOnlyWhenTheFlowAllowsOrAfterFiveSeconds) {
    const struct {
        bool mCanSkip;
        float mSecondsBeforeAccept;
        bool mEnded;
    } rows[] = {
        {false, 1.0f, false}, {false, 4.9f, false}, {false, 6.0f, true}, {true, 0.5f, true},
    };
    for (const auto& r : rows) {
        const std::string where = "can skip " + std::to_string(r.mCanSkip) + " after " + std::to_string(r.mSecondsBeforeAccept) + " s";
        // The root leaves the state the previous row ended in, so finding the main menu state
        // later proves that this row's flow handed back.
        M().ChangeState(0);
        M().PushChildManager(new FEMoviesStateManager(&M(), "Attract", r.mCanSkip), 18);
        Pump(2);
        ASSERT_NE(ScreenOf<FEAnyMovieScreen>(FEAnyMovieScreen::kPackage), nullptr) << where;
        EXPECT_TRUE(FEAnyMovieScreen::sIsMoviePlaying) << where;
        EXPECT_STREQ(FEAnyMovieScreen::GetMovieName(), "Attract") << where;
        // Time moves in half-second ticks, so a row is rounded up to the next half second. The 4.9
        // row gets ten ticks, exactly 5.0 s on the clock, and still may not skip because the
        // screen asks for more than kSkipAfterSeconds. The 6.0 row gets twelve and may.
        for (float t = 0.0f; t < r.mSecondsBeforeAccept; t += 0.5f) Tick(0.5f);
        M().OnPadAccept();
        Pump(4);
        // The flow's end hands back to the root: state 18 becomes 3.
        EXPECT_EQ(M().GetCurrentState() == FEManager::kStateMainMenu, r.mEnded) << where;
        EXPECT_EQ(ScreenOf<FEAnyMovieScreen>(FEAnyMovieScreen::kPackage) == nullptr, r.mEnded) << where;
        if (!r.mEnded) {
            // A refused accept leaves both the flow and its screen alive. They are removed by hand
            // so that the next row starts without them, and so that the two checks below hold for
            // every row: the screen's destructor clears the flag and the name however it was
            // closed.
            M().DeleteChildManagers(false);
            cFEng::Get().QueuePackagePop(0);
            Pump(2);
        }
        EXPECT_FALSE(FEAnyMovieScreen::sIsMoviePlaying) << where;
        EXPECT_STREQ(FEAnyMovieScreen::GetMovieName(), "") << where << ": the screen's end clears the name";
    }
}

TEST_F(MovieTest, PushMovieStoresTheNameBoundedAndReusesOnlyAStoredOne) {
    // Seventy characters overflow the 64-byte name, which keeps 63 and the terminator.
    const std::string seventy(70, 'M');
    const struct {
        const char* mStored;
        const char* mPushed;
        bool mPushes;
        std::string mPlays;
    } rows[] = {
        {"", "", false, ""},
        {"", nullptr, false, ""},
        {"Attract", "", true, "Attract"},
        {"Attract", nullptr, true, "Attract"},
        {"", seventy.c_str(), true, std::string(63, 'M')},
    };
    for (const auto& r : rows) {
        FEAnyMovieScreen::SetMovieName(r.mStored);
        FEAnyMovieScreen::PushMovie(r.mPushed);
        // Flag and name are checked before any frame runs: PushMovie sets both at once, while the
        // package itself appears only when the engine serves its queue in the Pump below.
        EXPECT_EQ(FEAnyMovieScreen::sIsMoviePlaying, r.mPushes) << r.mStored;
        EXPECT_EQ(std::string(FEAnyMovieScreen::GetMovieName()), r.mPlays) << r.mStored;
        Pump(2);
        EXPECT_EQ(cFEng::Get().IsPackagePushed(FEAnyMovieScreen::kPackage), r.mPushes) << r.mStored;
        cFEng::Get().QueuePackagePop(0);
        Pump(2);
        FEAnyMovieScreen::SetMovieName(nullptr);
    }
    // The subtitle screen's name is bounded the same way; a null name keeps it.
    FESubtitler::SetMovieName(seventy.c_str());
    EXPECT_EQ(std::strlen(FESubtitler::GetMovieName()), 63u);
    FESubtitler::SetMovieName(nullptr);
    EXPECT_EQ(std::strlen(FESubtitler::GetMovieName()), 63u);
    FESubtitler::SetMovieName("");
}

TEST_F(MovieTest, AMovieEndingInTheFrontEndBringsTheSoundtrackBack) {
    // The sound hook is a plain function pointer, so its lambda can't capture; a static list is
    // what it can still reach. It outlives a row, hence the clear at the top of the loop.
    static std::vector<std::string> sStates;
    gFEManagerCalls.mSetSoundControlState = [](bool on, int state, const char*) {
        sStates.push_back(std::to_string(state) + (on ? " on" : " off"));
    };
    const struct {
        int mGameFlow;
        bool mSoundtrackBack;
    } rows[] = {{FEManager::kGameFlowInFrontEnd, true}, {FEManager::kGameFlowRacing, false}};
    for (const auto& r : rows) {
        sStates.clear();
        FlowsTest::sGameFlow = r.mGameFlow;
        // The screen's destructor skips the push when the soundtrack's package is already up, so
        // the row shows nothing unless it starts with the package absent.
        ASSERT_FALSE(cFEng::Get().IsPackagePushed(FEManager::kVibelistPackage));
        M().PushMovie("Attract", 7, false);
        Pump(2);
        ASSERT_NE(ScreenOf<FEAnyMovieScreen>(FEAnyMovieScreen::kPackage), nullptr);
        M().PopForward(8);
        Pump(3);
        EXPECT_EQ(ScreenOf<FEAnyMovieScreen>(FEAnyMovieScreen::kPackage), nullptr);
        EXPECT_EQ(cFEng::Get().IsPackagePushed(FEManager::kVibelistPackage), r.mSoundtrackBack) << r.mGameFlow;
        EXPECT_EQ(sStates, (std::vector<std::string>{"11 on", "11 off"})) << "the front end is quiet while it plays";
        // Takes down what the front-end row brought back; otherwise the check at the top of the
        // next row would fail.
        cFEng::Get().PopNoControlPackage(FEManager::kVibelistPackage);
        Pump(1);
    }
}

} // namespace
