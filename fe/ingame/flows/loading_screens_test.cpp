// The loading screens over the sample disc's three loading packages: which
// package a tip puts up, the press-to-continue wait and its release, the
// unplug message's consent, the shared texture bundle's one load and its
// release with the last screen, and the reserved storage.
#include "fe/ingame/flows/loading_screens.h"

#include "data/dal_manager.h"
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/widgets/anim_menu.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "render/assets/stream_pack.h"
#include "tools/fng/fng_menu_packages.h"

#include <string>
#include <vector>

namespace {

using WidgetTest::sNow;
// Clock readings are whole ticks. Seconds turns a time into ticks with this rate, so 6 s adds
// 24000 to sNow.
constexpr int kTicksPerSecond = 4000;

// A game whose every load goes to an event of one variant, or to a race day.
class EventGame : public FELoadingTipSource {
public:
    // Apart from the event's variant the answers are constant, so mVariant is the one thing a test
    // can change in what the selector is told by its source.
    int LoadingHint() override { return 0; }
    void ClearLoadingHint() override {}
    bool IsFirstBoot() override { return false; }
    bool SkipFE() override { return false; }
    bool CurrentHubId(char*, int) override { return false; }
    int HubRaceModes(int*, int) override { return 0; }
    // Returning true reports a selected event race. The variant is read at the time of the call,
    // so a test has to set mVariant before it calls On or ChooseLoadingScreen.
    bool SelectedEventRace(int& variant, int& type) override {
        variant = mVariant;
        type = 0;
        return true;
    }
    int CurrentRaceType() override { return -1; }
    int Language() override { return 0; }
    int mVariant = 2; // tip 53, a tips screen
};

struct BundleLog {
    static inline int sLoads = 0, sUnloads = 0;
    static inline void (*sDone)(void*) = nullptr;
    static inline int sToken = 0;
};

// Puts the three packages into the engine and resets the static state the loading screens share,
// so that no test sees what an earlier one left there.
class LoadingScreensTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        // The engine's real timer reads sNow, so time stands still until a test moves it with
        // Seconds.
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        FELoadingScreenSelector::ResetForTests();
        FELoadingScreenSelector::SetSource(&mGame);
        // Starting from true lets a test see that a new screen clears the flag. Starting from
        // false, that check would pass without the screen doing anything.
        LoadingScreenBase::mDoneLoading = true;
        LoadingScreenBase::mAllowLoadingScreenToExit = true;
        BundleLog::sLoads = BundleLog::sUnloads = 0;
        BundleLog::sDone = nullptr;
        gFEBundleLoader = FEBundleLoaderCalls{};
        kltools::ChunkWriter w;
        std::string error;
        // Each package is written from its text description against the engine's own type library
        // and becomes one chunk of the bundle. A failed assertion here ends SetUp, and the test
        // body is then skipped.
        for (const char* package : {LoadingScreen::kPackage, LoadingTips::kPackage, LoadingControllerScreen::kPackage}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(kltools::FngLoadingDescription(package), cFEng::Get().GetEngine()->mTypeLib,
                                                  bytes, error))
                << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // LoadChunks gets a pointer into these bytes, so they are kept in mBundle and not in a
        // local that would be gone when SetUp returns.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
    }
    void TearDown() override {
        // The pop is only queued and Service carries it out. Both run before the hooks and the
        // clock are taken away, so the screens still have them while they come down.
        cFEng::Get().QueuePackagePop(0);
        cFEng::Get().Service(0);
        gStreamPackHooks.mSetDelayedResourceCallback = nullptr;
        gFEBundleLoader = FEBundleLoaderCalls{};
        gFEManagerCalls.mRealTimer = nullptr;
        FELoadingScreenSelector::ResetForTests();
        LoadingScreenBase::mDoneLoading = false;
        LoadingScreenBase::mAllowLoadingScreenToExit = true;
        WidgetTest::Fixture::TearDown();
    }
    // The loading event as the gameplay side fires it, carried out by the next service.
    void On(int direction) {
        LoadingScreenOn(3, direction);
        cFEng::Get().Service(0);
    }
    // Takes down one screen, not all of them: in the texture bundle test the plain screen is still
    // up after the tips screen has gone.
    void Off() {
        LoadingScreenOff(10);
        cFEng::Get().Service(0);
    }
    // The message goes straight to the screen without a Service call, so what the screen queues in
    // answer stays in the queue for CountQueued. A failed assertion leaves Tick but not the
    // calling test.
    static void Tick() {
        ASSERT_NE(LoadingScreenBase::sLoadingScreen, nullptr);
        LoadingScreenBase::sLoadingScreen->NotificationMessage(LoadingScreenBase::kMsgScreenTick, nullptr, 0, 0);
    }
    // Moves the clock and nothing else. A screen notices the new time at the next Tick.
    static void Seconds(float s) { sNow += int(s * float(kTicksPerSecond)); }
    // Walks the queue without taking anything out, so the same message can be counted again later.
    // Each comparison adds 0 or 1.
    int CountQueued(u32 message) const {
        int n = 0;
        for (FEMinNode* m = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); m; m = m->mNext)
            n += static_cast<FEMessageNode*>(m)->mMsgID == message;
        return n;
    }
    // Installs a loader that counts and does no loading. It has to be in place before the first
    // screen goes up, or that screen's load is missed.
    static void CountingLoader() {
        // The callback is kept instead of called, which holds the load open so that a second
        // screen can arrive in the middle of it.
        gFEBundleLoader.mLoad = [](const char*, int, void (*done)(void*)) -> void* {
            ++BundleLog::sLoads;
            BundleLog::sDone = done;
            return &BundleLog::sToken;
        };
        gFEBundleLoader.mUnload = [](void*) { ++BundleLog::sUnloads; };
    }
    EventGame mGame;
};

// Drives each choice through a full On and Off, then asks the tip-to-package mapping directly for
// tips that no case here puts up.
TEST_F(LoadingScreensTest, EachTipPutsUpItsPackage) {
    struct Case {
        int mDirection, mVariant;
        const char* mPackage;
    };
    const Case cases[] = {
        {kLoadingPlain, 0, "Loading.fng"},                  // 9
        {kLoadingControllerLayout, 0, "Loading_Controller_Rev.fng"}, // 66
        {kLoadingToEvent, 2, "Loading_Tips.fng"},           // 53
        {kLoadingToEvent, 4, "Loading_Tips.fng"},           // 51
    };
    for (const Case& c : cases) {
        mGame.mVariant = c.mVariant;
        // Set again in each round, since the previous screen left it false and the check below
        // would otherwise pass on that old value.
        LoadingScreenBase::mDoneLoading = true;
        On(c.mDirection);
        EXPECT_STREQ(GetLoadingScreenPackageName(), c.mPackage);
        EXPECT_NE(cFEng::Get().FindPackage(c.mPackage), nullptr) << c.mPackage;
        EXPECT_FALSE(LoadingScreenBase::mDoneLoading) << c.mPackage << ": a new screen waits for its load";
        ASSERT_NE(LoadingScreenBase::sLoadingScreen, nullptr) << c.mPackage << ": built in its storage";
        Off();
        EXPECT_EQ(cFEng::Get().FindPackage(c.mPackage), nullptr) << c.mPackage;
        EXPECT_EQ(LoadingScreenBase::sLoadingScreen, nullptr);
    }
    // These calls push nothing. They pin the plain screen to tips 9 and 4 and the controller
    // screen to 3 and 66, with a sample of the others going to the tips screen.
    for (int tip : {9, 4}) EXPECT_STREQ(LoadingPackageForTip(tip), "Loading.fng");
    for (int tip : {3, 66}) EXPECT_STREQ(LoadingPackageForTip(tip), "Loading_Controller_Rev.fng");
    for (int tip : {0, 5, 10, 53, 61}) EXPECT_STREQ(LoadingPackageForTip(tip), "Loading_Tips.fng");
}

// A load may already be finished when the screen is chosen. The kTipNone choice leaves
// mDoneLoading true, while the controller and tips choices clear it and so wait for a load of
// their own.
TEST_F(LoadingScreensTest, TheChoiceKeepsAFinishedLoadOnlyForThePlainNoTipScreen) {
    struct Case {
        int mDirection, mVariant, mAnswer;
        const char* mPackage;
        bool mDoneKept;
    };
    const Case cases[] = {
        {kLoadingPlain, 0, kTipNone, "Loading.fng", true},
        {kLoadingControllerLayout, 0, kTipControllerScreen, "Loading_Controller_Rev.fng", false},
        {kLoadingToEvent, 2, 53, "Loading_Tips.fng", false},
    };
    for (const Case& c : cases) {
        mGame.mVariant = c.mVariant;
        // The flag must be true before each choice, as the cases differ in whether the choice
        // leaves it so.
        LoadingScreenBase::mDoneLoading = true;
        EXPECT_EQ(ChooseLoadingScreen(c.mDirection), c.mAnswer) << c.mPackage;
        EXPECT_STREQ(GetLoadingScreenPackageName(), c.mPackage);
        EXPECT_EQ(LoadingScreenBase::mDoneLoading, c.mDoneKept) << c.mPackage;
        EXPECT_FALSE(IsLoadingScreenUp()) << "choosing pushes nothing";
    }
}

// Runs the steps of putting up a loading screen one by one: choose, push, one service, pop.
TEST_F(LoadingScreensTest, TheLoadingScreenIsPushedOnceWithoutControlAndUpInTheSameFrame) {
    const int answer = ChooseLoadingScreen(kLoadingPlain);
    PushLoadingScreen(answer);
    // The second push must have no effect. That shows further down, where a single pop is enough
    // to take the screen away.
    PushLoadingScreen(answer);
    ServiceLoadingScreen();
    EXPECT_TRUE(IsLoadingScreenUp());
    // The screen stands among the packages without control, at the loading screens' priority, so
    // input isn't routed to it by way of the controlling package.
    EXPECT_EQ(cFEng::Get().GetNoControlPriority(LoadingScreen::kPackage), kLoadingScreenPriority);
    EXPECT_FALSE(PackageHoldsControls(LoadingScreen::kPackage));
    ASSERT_NE(LoadingScreenBase::sLoadingScreen, nullptr) << "built by the one service";
    PopLoadingScreen();
    cFEng::Get().Service(0);
    EXPECT_FALSE(IsLoadingScreenUp());
    EXPECT_EQ(LoadingScreenBase::sLoadingScreen, nullptr);
}

// The pictures of a tips screen arrive when the test says.
struct Pictures {
    // Callback and parameter are static because the stream pack hook that stores them is a lambda
    // without captures.
    static inline void (*sDone)(void*) = nullptr;
    static inline void* sParam = nullptr;
    // The callback is cleared before it is called. A request made from inside it is then kept, and
    // a second Arrive without a new request fails at the assertion.
    static void Arrive() {
        ASSERT_NE(sDone, nullptr);
        auto done = sDone;
        sDone = nullptr;
        done(sParam);
    }
};

// The prompt needs two things: the load finished, and five seconds since the pictures arrived.
// Three screens in turn show the load missing, the time counted from the pictures, and the release
// by the pad's accept.
TEST_F(LoadingScreensTest, APressToContinueTipWaitsForLoadingAndFiveSecondsOfItsPictures) {
    gStreamPackHooks.mSetDelayedResourceCallback = [](eStreamPackCallback fn, void* param) {
        Pictures::sDone = fn;
        Pictures::sParam = param;
    };
    const u32 showAccept = FEHashUpper("SHOW_ACCEPT");
    // Tip 0 is a press-to-continue tip; the tips screen shows it.
    auto push = [] {
        cFEng::Get().QueuePackagePush(LoadingTips::kPackage, 0);
        cFEng::Get().Service(0);
        return LoadingTips::sLoadingTips;
    };

    // Still loading after 6 s of pictures: no prompt, and a press does nothing.
    LoadingTips* tips = push();
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(tips->IsButtonPressToContinueRequired());
    EXPECT_FALSE(LoadingScreenBase::mAllowLoadingScreenToExit);
    EXPECT_FALSE(LoadingScreenBase::mDoneLoading) << "a new screen waits for its load";
    Pictures::Arrive();
    // Six seconds is past the five-second wait, so the unfinished load is the one thing that holds
    // the prompt back.
    Seconds(6.0f);
    Tick();
    EXPECT_FALSE(tips->IsInputAllowed());
    EXPECT_FALSE(tips->IsUnplugMessageAllowed()) << "no unplug message while loading";
    tips->NotificationMessage(LoadingScreenBase::kMsgPadAccept, nullptr, 0, 0);
    EXPECT_FALSE(LoadingScreenBase::mAllowLoadingScreenToExit) << "no press counts before the prompt";
    // The old screen has to be gone before the next push, so that the next part starts with a
    // newly built screen and a new wait.
    cFEng::Get().QueuePackagePop(0);
    cFEng::Get().Service(0);

    // Loaded at once, pictures at 3 s: the 5 s count from the pictures.
    tips = push();
    ASSERT_NE(tips, nullptr);
    // This must come after the push, because building the screen clears the flag.
    LoadingScreenBase::mDoneLoading = true;
    Seconds(3.0f);
    Pictures::Arrive();
    // In ticks since the pictures came: 19600 here, short of the 20000 that five seconds make. The
    // 800 added below bring it to 20400, and the next tick prompts.
    Seconds(4.9f);
    Tick();
    EXPECT_FALSE(tips->IsInputAllowed()) << "7.9 s up, 4.9 s of pictures";
    EXPECT_EQ(CountQueued(showAccept), 0);
    Seconds(0.2f);
    Tick();
    // A second tick after the prompt is due shows that SHOW_ACCEPT isn't queued again.
    Tick();
    EXPECT_TRUE(tips->IsInputAllowed()) << "5.1 s of pictures";
    EXPECT_EQ(CountQueued(showAccept), 1) << "the prompt once";
    EXPECT_TRUE(tips->IsUnplugMessageAllowed()) << "waiting for the button";
    EXPECT_FALSE(LoadingScreenBase::mAllowLoadingScreenToExit);
    // Once the prompt is up, the button message lets the flow leave. The wait for the button is
    // over with it, and so is the consent to the unplug message.
    tips->NotificationMessage(LoadingScreenBase::kMsgButtonPressed, nullptr, 0, 0);
    EXPECT_TRUE(LoadingScreenBase::mAllowLoadingScreenToExit);
    EXPECT_FALSE(tips->IsUnplugMessageAllowed());
    cFEng::Get().QueuePackagePop(0);
    cFEng::Get().Service(0);

    // Accept on the pad releases it as well, once prompted.
    tips = push();
    ASSERT_NE(tips, nullptr);
    LoadingScreenBase::mDoneLoading = true;
    Pictures::Arrive();
    Seconds(5.1f);
    Tick();
    ASSERT_TRUE(tips->IsInputAllowed());
    EXPECT_FALSE(LoadingScreenBase::mAllowLoadingScreenToExit);
    tips->NotificationMessage(LoadingScreenBase::kMsgPadAccept, nullptr, 0, 0);
    EXPECT_TRUE(LoadingScreenBase::mAllowLoadingScreenToExit);
}

// The counterpart of the press-to-continue test: a tip that needs no press leaves the exit allowed
// from the start, and neither a finished load nor ten seconds bring up a prompt.
TEST_F(LoadingScreensTest, AnOrdinaryTipLetsTheFlowGoOnAtOnce) {
    mGame.mVariant = 2; // tip 53, flags 0x200
    On(kLoadingToEvent);
    ASSERT_NE(LoadingTips::sLoadingTips, nullptr);
    EXPECT_TRUE(LoadingScreenBase::mAllowLoadingScreenToExit);
    LoadingScreenBase::mDoneLoading = true;
    Seconds(10.0f);
    Tick();
    EXPECT_FALSE(LoadingTips::sLoadingTips->IsInputAllowed()) << "no prompt for a tip that needs no press";
    EXPECT_FALSE(LoadingTips::sLoadingTips->IsUnplugMessageAllowed());
    // Its pictures: the tip's three, over the dark ground.
    EXPECT_EQ(LoadingTips::sLoadingTips->GetNumTextures(), 4);
    // Slot 0 is the ground, so the tip's own pictures begin at slot 1. Slot 2 is covered by the
    // count alone.
    EXPECT_EQ(LoadingTips::sLoadingTips->GetTexture(0), FE::String::HashString("BLACK"));
    EXPECT_EQ(LoadingTips::sLoadingTips->GetTexture(1), FE::String::HashString("LOAD_TIP_044_L"));
    EXPECT_EQ(LoadingTips::sLoadingTips->GetTexture(3), FE::String::HashString("LOAD_TIP_044_RIGHT"));
}

// The loading screens share one bundle. The first one up starts its load, a second one uses the
// same load, and the bundle is unloaded when sScreensUp falls to 0.
TEST_F(LoadingScreensTest, TheTextureBundleLoadsOnceAndGoesWithTheLastScreen) {
    CountingLoader();
    On(kLoadingPlain);
    EXPECT_EQ(BundleLog::sLoads, 1);
    ASSERT_NE(BundleLog::sDone, nullptr);
    EXPECT_TRUE(LoadingScreenBase::sbLoadingBundle);
    mGame.mVariant = 2;
    On(kLoadingToEvent); // a tips screen over the plain one, while the bundle still loads
    EXPECT_EQ(BundleLog::sLoads, 1) << "loading already";
    // Ends the first load by hand through the kept callback, after which the bundle no longer
    // counts as loading.
    BundleLog::sDone(nullptr);
    EXPECT_FALSE(LoadingScreenBase::sbLoadingBundle);
    // Takes down the tips screen on top, which leaves one user of the bundle.
    Off();
    EXPECT_EQ(BundleLog::sUnloads, 0) << "the plain screen still stands";
    EXPECT_NE(LoadingScreenBase::spBundle, nullptr);
    cFEng::Get().PopNoControlPackage(LoadingScreen::kPackage); // the screens stand without control
    cFEng::Get().Service(0);
    EXPECT_EQ(LoadingScreenBase::sScreensUp, 0);
    EXPECT_EQ(BundleLog::sUnloads, 1);
    EXPECT_EQ(LoadingScreenBase::spBundle, nullptr);
    // This second load is never reported as done, yet the bundle is still unloaded when its screen
    // goes.
    On(kLoadingPlain);
    EXPECT_EQ(BundleLog::sLoads, 2) << "a later loading screen loads it again";
    Off();
    EXPECT_EQ(BundleLog::sUnloads, 2);
}

// Create places a screen in its class's static storage. The test holds it to that by comparing
// allocation counts, comparing addresses, and creating a screen again after the delete.
TEST_F(LoadingScreensTest, AScreenIsBuiltInItsStorageWithoutAllocating) {
    ScreenConstructorData data{LoadingScreen::kPackage, nullptr, kTipNone};
    const AllocationCounters before = TakeAllocationCounters();
    MenuScreen* screen = LoadingScreen::Create(&data);
    // Taken right after Create and before any check, so that memory the test framework uses isn't
    // counted against the screen.
    const AllocationCounters after = TakeAllocationCounters();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(TookMemory(before, after));
    EXPECT_EQ(static_cast<void*>(screen), LoadingScreen::sStorage);
    EXPECT_EQ(LoadingScreen::Create(&data), nullptr) << "one screen of a class at a time";
    // The object lies in static storage, so this delete has to free the slot instead of returning
    // memory to the heap. The next Create succeeds only if it did.
    delete screen;
    MenuScreen* again = LoadingScreen::Create(&data);
    EXPECT_EQ(static_cast<void*>(again), LoadingScreen::sStorage) << "the storage is given back";
    delete again;

    ScreenConstructorData tips{LoadingTips::kPackage, nullptr, 20};
    const AllocationCounters beforeTips = TakeAllocationCounters();
    MenuScreen* tipsScreen = LoadingTips::Create(&tips);
    EXPECT_FALSE(TookMemory(beforeTips, TakeAllocationCounters()));
    delete tipsScreen;

    // The controller screen with its configuration part, which sets itself up as it is built.
    ScreenConstructorData controller{LoadingControllerScreen::kPackage, nullptr, kTipControllerScreen};
    const AllocationCounters beforeController = TakeAllocationCounters();
    MenuScreen* controllerScreen = LoadingControllerScreen::Create(&controller);
    EXPECT_FALSE(TookMemory(beforeController, TakeAllocationCounters()));
    EXPECT_EQ(static_cast<void*>(controllerScreen), LoadingControllerScreen::sStorage);
    delete controllerScreen;
}

// An event load can also end at the controller screen: variant 6 is given tip 66, and the screen
// has to take over the layout chosen for it.
TEST_F(LoadingScreensTest, TheControllerScreenAnswersTheLayoutTheSelectorChose) {
    mGame.mVariant = 6; // a drag event's first load: the drag layout
    On(kLoadingToEvent);
    auto* screen = static_cast<LoadingControllerScreen*>(LoadingScreenBase::sLoadingScreen);
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(GetLoadingScreenPackageName(), "Loading_Controller_Rev.fng");
    EXPECT_TRUE(screen->GetConfig(0));
    EXPECT_EQ(screen->GetTip(), nullptr) << "66 is past the table";
    // This screen asks for no press, so the flow may leave without one.
    EXPECT_TRUE(LoadingScreenBase::mAllowLoadingScreenToExit);
    Off();
}

// The controller pictures the screen asks for, arriving when the test says.
struct ControllerPictures {
    // Hashes in the order of the calls. The tests compare whole lists, so an extra load or unload
    // fails as well as a wrong one.
    static inline std::vector<u32> sLoads, sUnloads;
    static inline void (*sDone)(void*) = nullptr;
    static inline void* sParam = nullptr;
};

// Each case stores the opposite of the layout it expects to see: choice 1, the nunchuk, with the
// remote shown, then choice 0, the remote, with the nunchuk shown. A screen that followed the
// stored choice would fail both.
TEST_F(LoadingScreensTest, TheControllerScreenSetsUpTheChosenLayoutAndLeavesThePlayersOwnChoice) {
    // The texture calls are global, so they are copied here and put back at the end.
    const FEControllerTextureCalls saved = gFEControllerTextureCalls;
    gFEControllerTextureCalls.mLoad = [](u32 hash, void (*done)(void*), void* param) {
        ControllerPictures::sLoads.push_back(hash);
        ControllerPictures::sDone = done;
        ControllerPictures::sParam = param;
    };
    gFEControllerTextureCalls.mUnload = [](u32 hash) { ControllerPictures::sUnloads.push_back(hash); };
    gFEControllerTextureCalls.mWaitForPack = nullptr;
    struct Case {
        const char* mWhat;
        int mDirection, mVariant, mStoredChoice;
        u32 mTexture, mTitle;
    };
    const Case cases[] = {
        {"the controller's own load, the nunchuk chosen", kLoadingControllerLayout, 0, 1,
         FeControllerConfigWii::kTextureRemote, FeControllerConfigWii::kTitleRemote},
        {"a drag event's first load, the remote chosen", kLoadingToEvent, 6, 0, FeControllerConfigWii::kTextureNunchuk,
         FeControllerConfigWii::kTitleNunchuk},
    };
    const char* package = LoadingControllerScreen::kPackage;
    // A missing object counts as hidden. An expected false therefore also proves that the object
    // is in the package, while an expected true doesn't.
    const auto hidden = [package](u32 hash) {
        const FEObject* o = FE::Object::FindObject(package, hash);
        return o == nullptr || (o->mFlags & FE::kFlagHidden) != 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        ControllerPictures::sLoads.clear();
        ControllerPictures::sUnloads.clear();
        // Served before the screen goes up, because the configuration part sets itself up while
        // the screen is built.
        ASSERT_TRUE(gTheDALManager.ServeInt(FeControllerConfigConsoleBase::kDalControllerConfig, c.mStoredChoice));
        mGame.mVariant = c.mVariant;
        On(c.mDirection);
        auto* screen = static_cast<LoadingControllerScreen*>(LoadingScreenBase::sLoadingScreen);
        ASSERT_NE(screen, nullptr);
        ASSERT_STREQ(GetLoadingScreenPackageName(), package);
        // The part lives inside the screen and registers itself as the instance, so the pointer
        // has to be cleared when the screen goes, as checked after Off.
        EXPECT_EQ(FeControllerConfigConsoleBase::sInstance, &screen->GetConfigPart()) << "the live controller screen";
        EXPECT_EQ(ControllerPictures::sLoads, (std::vector<u32>{c.mTexture}));
        const FEString* title = FE::String::FindString(package, FeControllerConfigWii::kTitle);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->mLabelHash, c.mTitle);
        EXPECT_FALSE(hidden(bStringHash("INGAME_SHOW_GROUP"))) << "loading is no front-end screen";
        EXPECT_TRUE(hidden(bStringHash("FE_SHOW_GROUP")));
        EXPECT_TRUE(hidden(FeControllerConfigConsoleBase::kController)) << "the picture is not in yet";
        // Starts at a value no case stores, so a read that leaves it untouched shows up as a
        // mismatch.
        int stored = -1;
        gTheDALManager.GetInt(FeControllerConfigConsoleBase::kDalControllerConfig, stored, 0);
        EXPECT_EQ(stored, c.mStoredChoice) << "showing a layout is no choice of the player's";

        // The picture arrives; a pad press on a loading screen changes nothing.
        ASSERT_NE(ControllerPictures::sDone, nullptr);
        ControllerPictures::sDone(ControllerPictures::sParam);
        EXPECT_FALSE(hidden(FeControllerConfigConsoleBase::kController));
        EXPECT_FALSE(screen->GetConfigPart().IsLoading());
        // Sent straight to the screen. If it turned the layout, a second picture would be asked
        // for and the list of loads would grow to two.
        screen->NotificationMessage(FEAnimMenu::kPadRight, nullptr, 1, 0);
        EXPECT_EQ(ControllerPictures::sLoads.size(), 1u) << "no other layout loaded";

        Off();
        EXPECT_EQ(FeControllerConfigConsoleBase::sInstance, nullptr);
        EXPECT_EQ(ControllerPictures::sUnloads, (std::vector<u32>{c.mTexture})) << "the picture goes with the screen";
        // The value lives in the shared data manager, so it is withdrawn before the next case
        // serves its own.
        gTheDALManager.Unserve(FeControllerConfigConsoleBase::kDalControllerConfig);
    }
    gFEControllerTextureCalls = saved;
}

} // namespace
