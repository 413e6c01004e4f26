// The HUD over a real engine and the sample disc's HUD package: the masks
// the game flow, race mode, options and devices give, widescreen changes,
// the HUD's actions, the resources, the element base, the flasher records
// and the countdown's steps on a world clock the test moves.
#include "fe/ingame/hud/fe_hud.h"

#include "data/dal_frontend_source.h"
#include "data/dal_hud_test_source.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/hud/race_elements.h"
#include "fe/ingame/nis_flasher.h"
#include "fe/ui/fe_bundle_flow.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "input/action_queue.h"
#include "messages/message_kinds.h"
#include "messages/messages_test_util.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"
#include "tools/fng/fng_hud_packages.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kPackage = "HUD_SingleRace.fng";
using Hud = FEngHud;
constexpr u64 B(int slot) { return Hud::Bit(slot); }
constexpr u64 kLow24 = 0xFFFFFF;

// What the hooks report, set by each test.
struct World {
    unsigned mClock = 4000; // 1/4000 s; 0 stopped
    bool mStreamQueued = true;
    int mCinematic = 0; // 0 none, 1 drawing the HUD, 2 not
    bool mLookBack = false;
    bool mFinished = false; // the racer's finish reason 2
    bool mHurryUp = false;
    int mVariant = 3;
    int mTriggers[2] = {}; // world animation triggers with first argument 0 and 1
    int mInstructions = 0;
    std::vector<int> mSounds;
    std::vector<std::string> mPauses;
    std::vector<std::string> mFlashers; // "index text script mode placement priority"
    std::vector<int> mResults;
};
World sWorld;

int sCountdownDone = 0;
void OnCountdownDone(const MCountdownDone&) { ++sCountdownDone; }
int sFadeDone = 0;
void OnFadeDone(const MNotifyFadeToBlackDone&) { ++sFadeDone; }

// The player's view has the driving camera.
class Source : public DALFrontEndSource {
public:
    bool GameCameraMoverType(const IPlayer*, int& type) override {
        type = 1;
        return true;
    }
};

// A driving local player on render port 1 and pad 0, with settings.
class Player : public PlayerTest::LocalPlayer {
public:
    Player() : LocalPlayer(reinterpret_cast<ISimable*>(&mCarStandIn)) {}
    int GetRenderPort() const override { return 1; }
    int GetControllerPort() const override { return 0; }
    int GetSettingsIndex() const override { return 0; }
    PlayerSettings* GetSettings() const override {
        return reinterpret_cast<PlayerSettings*>(const_cast<int*>(&mCarStandIn)); // only tested for null
    }
    int mCarStandIn = 0;
};

// The loader finishes at once.
void* LoadAtOnce(const char*, int, void (*done)(void*)) {
    done(nullptr);
    return nullptr;
}

class HudTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        // The queues and the message system once, on the host heap: the
        // message system keeps its tables for the process, past every test's heap.
        static const bool sEvents = [] {
            EventSys::InitParameters p = EventSys::DefaultParameters();
            p.mAllocator = &MessagesTest::Allocator();
            p.mStartMessages = true;
            EventSys::Init(&p);
            return true;
        }();
        (void)sEvents;
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        cFEngRender::mInstance->Clear();
        FERenderObject::sSubmit = [](const ePoly&, TextureInfo*, TextureInfo*) {};
        sWorld = World{};
        sCountdownDone = 0;
        sFadeDone = 0;
        mPlayer = std::make_unique<Player>();
        InstallHooks();
        gFEBundleLoader = FEBundleLoaderCalls{};
        gFEBundleLoader.mLoad = &LoadAtOnce;
        DALFrontEnd::SetSource(&mSource);
        gTheDALManager.UnserveAll();
        // A grip race of six: the event mode and class size as the data layer gives them.
        Serve(3057, 1);
        Serve(3010, 6);
        kltools::ChunkWriter w;
        std::string error;
        // Written over this engine's type library (the disc writer's own engine would outlive the test's heap).
        for (const char* name : {kPackage, "HUD_Player1.fng", "HUD_Player2.fng"}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(kltools::FngHudDescription(name), cFEng::Get().GetEngine()->mTypeLib,
                                                  bytes, error))
                << error;
            w.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(bytes));
        }
        std::vector<u8> flashers;
        ASSERT_TRUE(kltools::WriteFngFromText(kltools::FngNISFlasherDescription(), cFEng::Get().GetEngine()->mTypeLib,
                                              flashers, error))
            << error;
        w.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(flashers));
        mBundle = w.Take();
        LoadChunks(Chunks(), int(mBundle.size()), "GLOBAL\\HUD_TEST.BUN");
        mDone = Verude::Handler::Create<MCountdownDone>(&OnCountdownDone, Verude::kPortGameplay, 0);
        mFadeDone = Verude::Handler::Create<MNotifyFadeToBlackDone>(&OnFadeDone, Verude::kPortGameplay, 0);
    }
    void TearDown() override {
        mHud.reset();
        mPlayer.reset();
        Verude::Handler::Destroy(mDone);
        Verude::Handler::Destroy(mFadeDone);
        UnloadChunks(Chunks(), int(mBundle.size()), "GLOBAL\\HUD_TEST.BUN");
        FEPackageManager::Shutdown();
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        EventSys::ClearQueues(-1);
        FERenderObject::sSubmit = nullptr;
        gFEBundleLoader = FEBundleLoaderCalls{};
        gHudCalls = HudCalls{};
        Sim::gPresentationCalls.mPlayUISound = nullptr;
        Sim::gPresentationCalls.mPause = nullptr;
        DALFrontEnd::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        FECoreTest::TearDown();
    }
    static void InstallHooks() {
        HudCalls& c = gHudCalls;
        c.mRaceExists = [] { return true; };
        c.mRaceVariant = [] { return sWorld.mVariant; };
        c.mHasRacerInfo = [](const IPlayer*) { return true; };
        c.mRacerFinishReason = [](const IPlayer*, int reason) { return reason == 2 && sWorld.mFinished; };
        c.mHurryUpRunning = [] { return sWorld.mHurryUp; };
        c.mCinematicExists = [] { return sWorld.mCinematic != 0; };
        c.mCinematicDrawHud = [] { return sWorld.mCinematic == 1; };
        c.mLookingBack = [](const IPlayer*) { return sWorld.mLookBack; };
        c.mWorldTimer = [] { return sWorld.mClock; };
        c.mNISStreamQueued = [] { return sWorld.mStreamQueued; };
        c.mWorldAnimTrigger = [](const char*, float, int a, int) { ++sWorld.mTriggers[a != 0]; };
        c.mInstructionFlashers = [] { ++sWorld.mInstructions; };
        c.mFlasherGeneric = [](int index, const char* text, unsigned, unsigned script, int mode, int placement,
                               int priority) {
            sWorld.mFlashers.push_back(std::to_string(index) + " " + text + " " + std::to_string(script) + " " +
                                       std::to_string(mode) + " " + std::to_string(placement) + " " +
                                       std::to_string(priority));
        };
        c.mShowResults = [](int kind) { sWorld.mResults.push_back(kind); };
        Sim::gPresentationCalls.mPlayUISound = [](int sound) { sWorld.mSounds.push_back(sound); };
        Sim::gPresentationCalls.mPause = [](int index, bool on) {
            sWorld.mPauses.push_back(std::to_string(index) + (on ? " on" : " off"));
        };
    }
    static void Serve(int id, int value) { ASSERT_TRUE(gTheDALManager.ServeInt(id, value)); }
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mBundle.data()); }
    Hud& Make(int type = 1) {
        mHud.reset(); // the old HUD's resources go first, as a player's HUD is rebuilt
        mHud = std::make_unique<Hud>(type, HudResourceManager::GetHudFengName(type), mPlayer.get(), 0);
        return *mHud;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            mHud->Update(mPlayer.get(), 1.0f / 60.0f);
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The countdown steps as the world clock moves by seconds.
    void Advance(float seconds) {
        sWorld.mClock += unsigned(seconds * 4000.0f);
        Frame();
    }
    Countdown& TheCountdown() { return *static_cast<Countdown*>(mHud->GetElement(Hud::kCountdown)); }
    GenericMessage& Messages() { return *static_cast<GenericMessage*>(mHud->GetElement(Hud::kGenericMessage)); }

    Source mSource;
    std::unique_ptr<Player> mPlayer; // on the test's heap: made and gone inside the fixture
    std::unique_ptr<Hud> mHud;
    std::vector<u8> mBundle;
    Verude::HHANDLER mDone = nullptr;
    Verude::HHANDLER mFadeDone = nullptr;
};

// The base race-mode mask's lower 24 bits, without the debug element (the device mask drops it).
constexpr u64 kBase = kLow24 & ~(B(2) | B(3) | B(4) | B(7) | B(13) | B(15) | B(18) | B(20) | B(22));

TEST_F(HudTest, TheMasksShowExactlyTheSlotsTheGameFlowRaceModeAndDevicesAllow) {
    struct Case {
        const char* mWhat;
        bool mGo;            // ShowGO before the frame
        int mMode;           // event mode (3057)
        int mRacers;         // in the class (3010)
        int mEventType;      // 3013
        int mStaging, mPractice, mHasNos;
        int mCinematic;
        bool mLookBack;
        u64 mMask;           // lower 24 bits after one frame
    };
    const Case cases[] = {
        {"before the go", false, 1, 6, 0, 0, 0, 1, 0, false, 0x701},
        {"before the go in drag mode", false, 3, 6, 0, 0, 0, 1, 0, false, 0x701 | B(20)},
        {"grip of six", true, 1, 6, 0, 0, 0, 1, 0, false, kBase | B(2) | B(4)},
        {"grip of four", true, 1, 4, 0, 0, 0, 1, 0, false, kBase | B(3) | B(4)},
        {"a sector race", true, 1, 6, 21, 0, 0, 1, 0, false, kBase | B(2) | B(7)},
        {"drag staging", true, 1, 6, 0, 1, 0, 1, 0, false, B(12) | B(14) | B(22)},
        {"practice", true, 1, 6, 0, 0, 1, 1, 0, false, (kBase | B(2) | B(4)) & ~(B(2) | B(3) | B(19))},
        {"no nitrous", true, 1, 6, 0, 0, 0, 0, 0, false, (kBase | B(2) | B(4)) & ~B(9)},
        {"cinematic drawing the HUD", true, 1, 6, 0, 0, 0, 1, 1, false, 0},
        {"cinematic without it", true, 1, 6, 0, 0, 0, 1, 2, false, B(8)},
        {"looking back", true, 1, 6, 0, 0, 0, 1, 0, true, B(17)},
    };
    for (const Case& c : cases) {
        gTheDALManager.UnserveAll();
        Serve(3057, c.mMode);
        Serve(3010, c.mRacers);
        Serve(3013, c.mEventType);
        Serve(2035, c.mStaging);
        Serve(3050, c.mPractice);
        Serve(2013, c.mHasNos);
        sWorld.mCinematic = c.mCinematic;
        sWorld.mLookBack = c.mLookBack;
        Hud& hud = Make();
        ASSERT_TRUE(hud.WasInitialized()) << c.mWhat;
        EXPECT_TRUE(hud.IsPreRace()) << "not yet racing";
        if (c.mGo) hud.ShowGO();
        Frame();
        EXPECT_EQ(hud.GetCurrentFeatures() & kLow24, c.mMask) << c.mWhat;
        EXPECT_EQ(hud.GetElement(9) != nullptr && hud.GetElement(9)->IsVisible(), (c.mMask & B(9)) != 0) << c.mWhat;
    }
}

TEST_F(HudTest, HideHudOfTheOtherPlayerChangesNothingAndKeepMessagesLeavesTheFlashers) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    const u64 racing = hud.GetCurrentFeatures();
    ASSERT_NE(racing & kLow24, 0u);
    MHideHUD(false, 1).Send(Verude::kPortFrontend);
    Frame();
    EXPECT_EQ(hud.GetCurrentFeatures(), racing) << "another settings index";
    MHideHUD(true, 0).Send(Verude::kPortFrontend);
    Frame();
    EXPECT_EQ(hud.GetCurrentFeatures(), B(12)) << "keep-messages";
    MHideHUD(false, 0).Send(Verude::kPortFrontend);
    Frame();
    EXPECT_EQ(hud.GetCurrentFeatures(), 0u);
    EXPECT_FALSE(hud.IsHudVisible());
    MShowHUD().Send(Verude::kPortFrontend);
    Frame();
    EXPECT_EQ(hud.GetCurrentFeatures(), racing);
}

TEST_F(HudTest, AWidescreenChangeHidesTheHudOneFrameAndTellsThePackage) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    const u64 shown = hud.GetCurrentFeatures();
    const int changes = hud.GetVisibilityChanges();
    // A steady HUD makes no visibility change at all.
    Frame(600);
    EXPECT_EQ(hud.GetVisibilityChanges(), changes);
    auto queued = [](const char* message) {
        int n = 0;
        for (FEMinNode* node = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); node; node = node->mNext)
            n += static_cast<FEMessageNode*>(node)->mMsgID == FEHashUpper(message);
        return n;
    };
    for (int wide : {1, 0}) {
        Serve(5065, wide);
        hud.Update(mPlayer.get(), 1.0f / 60.0f);
        EXPECT_EQ(hud.GetCurrentFeatures(), 0u) << "the frame of the change";
        EXPECT_EQ(queued(wide ? "WIDESCREEN_MODE" : "NORMAL_MODE"), 1);
        hud.Update(mPlayer.get(), 1.0f / 60.0f);
        EXPECT_EQ(hud.GetCurrentFeatures(), shown) << "back the frame after";
        cFEng::Get().Service(1.0 / 60.0); // delivers the queued messages
    }
}

TEST_F(HudTest, OnlyTheFirstHudActionOfAFrameActsAndPauseIsRefusedOnlineInHurryUp) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    auto act = [&](std::initializer_list<int> ids) {
        for (int id : ids) {
            ActionData a;
            a.mID = id;
            a.mPort = 0;
            hud.GetActionQueue()->ReceiveAction(a);
        }
        Frame();
    };
    Serve(5043, 0);
    act({HUDACTION_TOGGLE_LEADERBOARD, HUDACTION_PAUSEREQUEST});
    int value = -1;
    gTheDALManager.GetInt(5043, value, 0);
    EXPECT_EQ(value, 1) << "the leaderboard option inverted";
    EXPECT_TRUE(sWorld.mPauses.empty()) << "the second action is dropped";
    EXPECT_TRUE(hud.GetActionQueue()->IsEmpty());

    struct Case {
        bool mHurryUp;
        int mOnline;
        bool mPaused;
    };
    for (const Case& c : {Case{false, 1, true}, Case{true, 0, true}, Case{true, 1, false}}) {
        sWorld.mPauses.clear();
        sWorld.mHurryUp = c.mHurryUp;
        Serve(3036, c.mOnline);
        act({HUDACTION_PAUSEREQUEST});
        EXPECT_EQ(sWorld.mPauses, c.mPaused ? std::vector<std::string>{"0 off"} : std::vector<std::string>{})
            << c.mHurryUp << " " << c.mOnline;
    }
}

TEST_F(HudTest, ResourcesTheElementBaseAndTheSlots) {
    // Split-screen player 2 shares player 1's pack.
    struct Case {
        int mLoaded;
        bool mFour;
    };
    for (const Case& c : {Case{3, true}, Case{1, false}, Case{5, false}}) {
        HudResourceManager m;
        m.LoadRequiredResources(c.mLoaded, nullptr);
        ASSERT_EQ(m.GetState(), HudResourceManager::kLoading) << "the callback goes to the global manager";
        TheHudResourceManager.LoadRequiredResources(c.mLoaded, nullptr);
        EXPECT_EQ(TheHudResourceManager.AreResourcesLoaded(4), c.mFour) << c.mLoaded;
        EXPECT_EQ(TheHudResourceManager.AreResourcesLoaded(6), c.mLoaded == 5) << c.mLoaded;
        TheHudResourceManager.UnloadRequiredResources(c.mLoaded);
        EXPECT_FALSE(TheHudResourceManager.AreResourcesLoaded(c.mLoaded));
    }

    // A group holding a group and two images lists the images and the inner leaves.
    Hud& hud = Make();
    HudElement element(kPackage);
    EXPECT_FALSE(element.IsVisible()) << "a new element starts hidden";
    element.RegisterGroup(FEHashUpper("GENERICMESSAGEPRIMARY1"));
    std::vector<std::string> names;
    for (int i = 0; i < element.CountObjects(); ++i) {
        const FEObject* o = element.GetObject(i);
        ASSERT_NE(o->mType, u32(FE_Group));
        names.push_back(o->mType == FE_String ? "string" : "image");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"string", "string", "string", "image", "image"}));
    element.RegisterGroup(FEHashUpper("NO_SUCH_GROUP"));
    EXPECT_EQ(element.CountObjects(), 5);
    element.Toggle();
    EXPECT_TRUE(element.IsVisible());
    EXPECT_FALSE(element.GetObject(0)->mFlags & FE::kFlagHidden);
    element.ReleaseObjects();
    EXPECT_EQ(element.CountObjects(), 0);

    // The 23 elements, in their slots with their ids; player 2 has no minimap.
    const char* const ids[Hud::kNumSlots] = {
        "HUD_Tach", "HUD_RaceOver", "HUD_LeaderBoard", "HUD_LeaderBoard4Up", "HUD_SplitTime", "HUD_WrongWay", nullptr,
        "HUD_SectorDisplay", "HUD_Countdown", "HUD_NOS", "HUD_BoostGauge", "HUD_Minimap", "HUD_GenericMsg",
        "HUD_TimeEx", "HUD_RaceInfo", "HUD_DriftScore", "HUD_WiiWheel", "HUD_Fade2Black", "HUD_GPlayDebug",
        "HUD_PositionIndicator", "HUD_DragStats", "HUD_TurnIndicator", "HUD_Staging", "HUD_LapTime"};
    for (int slot = 0; slot < Hud::kNumSlots; ++slot) {
        if (!ids[slot]) {
            EXPECT_EQ(hud.GetElement(slot), nullptr);
            continue;
        }
        ASSERT_NE(hud.GetElement(slot), nullptr) << slot;
        EXPECT_STREQ(hud.GetElement(slot)->GetDebugName(), ids[slot]);
        EXPECT_FALSE(hud.GetElement(slot)->IsVisible()) << ids[slot] << ": toggled on and off once";
    }
    EXPECT_EQ(cFEng::Get().GetNoControlPriority(kPackage), Hud::kPackagePriority);
    EXPECT_TRUE(UCOM::QueryInterface<IGenericMessage>(static_cast<IHud*>(&hud)) != nullptr);
    Hud& second = Make(4);
    EXPECT_EQ(second.GetElement(Hud::kMinimap), nullptr);
    mHud.reset();
    EXPECT_EQ(cFEng::Get().GetNoControlPriority("HUD_Player2.fng"), -1) << "popped with the HUD";
    EXPECT_EQ(IHud::GetCount(), 0);
}

TEST_F(HudTest, FlasherTextsSplitAtTheFirstNewlineOrElseAtACaret) {
    struct Case {
        const char* mText;
        const char* mHeader;
        const char* mBody1;
        const char* mBody2;
    };
    const Case cases[] = {
        {"\nA\nB", "", "A", "B"},
        {"A^B\nC", "A^B", "C", ""},
        {"A^B", "A", "B", ""},
        {"ALONE", "ALONE", "", ""},
    };
    for (const Case& c : cases) {
        char head[96], rest[96], one[96], two[96];
        GenericMessage::GetSeparateStrings(c.mText, head, rest, sizeof head);
        GenericMessage::GetSeparateStrings(rest, one, two, sizeof one);
        EXPECT_STREQ(head, c.mHeader) << c.mText;
        EXPECT_STREQ(one, c.mBody1) << c.mText;
        EXPECT_STREQ(two, c.mBody2) << c.mText;
    }
    // The panel's strings show them once the message starts.
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    hud.ShowGenericMessage("\nA\nB", 0, FEHashUpper("SHOW"), 2, 1, 1);
    Frame();
    EXPECT_TRUE(hud.IsGenericMessageVisible(1, "\nA\nB"));
    const FEString* body = FE::String::FindString(kPackage, bStringHash("SUBHEADER_2"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::u16string(body->mString.GetString()), u"B");
}

TEST_F(HudTest, FlasherRecordsAreChosenByPriority) {
    Make();
    GenericMessage& g = Messages();
    constexpr auto kOnce = MESSAGE_MODE_ONESHOT;
    constexpr auto kPrimary = MESSAGE_PLACEMENT_PRIMARY;
    // Two pending of higher priority (the second below the first, or it would
    // replace it): a lower third fails.
    EXPECT_TRUE(g.RequestGenericMessage("HIGH1", 0, 1, kOnce, kPrimary, 6));
    EXPECT_TRUE(g.RequestGenericMessage("HIGH2", 0, 1, kOnce, kPrimary, 5));
    EXPECT_STREQ(g.GetRecord(kPrimary, 1).mText, "HIGH2");
    EXPECT_FALSE(g.RequestGenericMessage("LOW", 0, 1, kOnce, kPrimary, 2));
    // Equal priority replaces the first matching record, though the other is free.
    g.FlushGenericMessages(kPrimary);
    EXPECT_TRUE(g.RequestGenericMessage("FIRST", 0, 1, kOnce, kPrimary, 3));
    EXPECT_TRUE(g.RequestGenericMessage("SECOND", 0, 1, kOnce, kPrimary, 3));
    EXPECT_STREQ(g.GetRecord(kPrimary, 0).mText, "SECOND");
    EXPECT_EQ(g.GetRecord(kPrimary, 1).mState, GenericMessageData::kFree);
    EXPECT_TRUE(g.RequestGenericMessage("SECONDARY", 0, 1, kOnce, MESSAGE_PLACEMENT_SECONDARY, 0));
    EXPECT_EQ(g.GetRecord(MESSAGE_PLACEMENT_SECONDARY, 0).mState, GenericMessageData::kPending);
}

TEST_F(HudTest, ALoopingFlasherRefusesLowerPriorityAndRestartsWhenItsScriptEnds) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    GenericMessage& g = Messages();
    const u32 script = FEHashUpper("SHOW"); // a one-key script of the panel's
    ASSERT_TRUE(g.RequestGenericMessage("LOOP", 0, script, MESSAGE_MODE_LOOPING, MESSAGE_PLACEMENT_PRIMARY, 3));
    Frame();
    ASSERT_EQ(g.GetRecord(MESSAGE_PLACEMENT_PRIMARY, 0).mState, GenericMessageData::kLooping);
    EXPECT_TRUE(g.AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT_PRIMARY));
    EXPECT_FALSE(g.RequestGenericMessage("LOWER", 0, script, MESSAGE_MODE_ONESHOT, MESSAGE_PLACEMENT_PRIMARY, 2));
    FEObject* panel = FE::Object::FindObject(kPackage, bStringHash("GENERICMESSAGEPRIMARY1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(FE::Object::IsScriptSet(panel, script)) << "the panel has no SHOW script: nothing runs";
    // A looping message whose script is not running is started again every update.
    Frame(3);
    EXPECT_EQ(g.GetRecord(MESSAGE_PLACEMENT_PRIMARY, 0).mState, GenericMessageData::kLooping);
    g.HideLoopingGenericMessage(MESSAGE_PLACEMENT_PRIMARY, 3);
    EXPECT_FALSE(g.AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT_PRIMARY));
}

TEST_F(HudTest, TheCountdownStepsASecondApartOnTheWorldClock) {
    Hud& hud = Make();
    Frame();
    Countdown& c = TheCountdown();
    EXPECT_FALSE(hud.IsActive()) << "idle";
    sWorld.mStreamQueued = false;
    hud.BeginCountdown(0);
    EXPECT_TRUE(hud.IsActive());
    Advance(5.0f);
    EXPECT_EQ(c.GetCount(), 4) << "armed: never steps on time alone";
    EXPECT_FLOAT_EQ(hud.GetSecondsBeforeRaceStart(), 3.0f);
    sWorld.mStreamQueued = true;
    Advance(0.0f);
    EXPECT_EQ(c.GetCount(), 3);
    const FEString* text = FE::String::FindString(kPackage, FEHashUpper("321_GO"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text->mString.GetString()), u"3");
    Advance(0.5f);
    EXPECT_EQ(c.GetCount(), 3);
    EXPECT_NEAR(hud.GetSecondsBeforeRaceStart(), 2.5f, 1e-3f);
    Advance(0.5f);
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(std::u16string(text->mString.GetString()), u"2");
    Advance(1.0f);
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(sCountdownDone, 0);
    Advance(1.0f);
    EXPECT_EQ(c.GetCount(), 0) << "go";
    EXPECT_FALSE(hud.IsActive()) << "at go";
    EXPECT_EQ(sCountdownDone, 1);
    EXPECT_EQ(sWorld.mSounds, (std::vector<int>{80, 80, 80}));
    EXPECT_EQ(sWorld.mTriggers[1], 4);
    EXPECT_EQ(sWorld.mTriggers[0], 4);
    // The instruction flashers once, 2.5 s after go.
    Advance(2.4f);
    EXPECT_EQ(sWorld.mInstructions, 0);
    Advance(0.1f);
    Advance(1.0f);
    EXPECT_EQ(sWorld.mInstructions, 1);
    Advance(3.0f);
    EXPECT_EQ(c.GetCount(), Countdown::kFinished);

    // A racer already out of the race (finish reason 2) is not counting.
    hud.BeginCountdown(0);
    EXPECT_TRUE(hud.IsActive());
    sWorld.mFinished = true;
    EXPECT_FALSE(hud.IsActive());
}

TEST_F(HudTest, ASilentCountdownStillTellsGameplayAndChangesNoObject) {
    sWorld.mVariant = 7; // drag
    Hud& hud = Make();
    Frame();
    const FEObject* group = FE::Object::FindObject(kPackage, FEHashUpper("321_GO_GROUP"));
    const FEString* text = FE::String::FindString(kPackage, FEHashUpper("321_GO"));
    ASSERT_TRUE(group && text);
    const FEScript* script = group->mCurrentScript;
    hud.BeginCountdown(1);
    for (int i = 0; i < 5; ++i) Advance(1.0f);
    EXPECT_EQ(TheCountdown().GetCount(), 0);
    EXPECT_EQ(sCountdownDone, 1);
    EXPECT_EQ(sWorld.mTriggers[0] + sWorld.mTriggers[1], 8);
    EXPECT_EQ(sWorld.mSounds, (std::vector<int>{92, 92, 92}));
    EXPECT_EQ(group->mCurrentScript, script) << "no script started";
    EXPECT_EQ(std::u16string(text->mString.GetString()), u"") << "nothing printed";

    // With the world clock stopped every update hides the count and nothing moves.
    hud.BeginCountdown(0);
    sWorld.mClock = 0;
    Frame(3);
    EXPECT_EQ(TheCountdown().GetCount(), 4);
    EXPECT_TRUE(FE::Object::IsScriptSet(group, FEHashUpper("HIDE")));
}

TEST_F(HudTest, TheRaceOverVerdictWaitsForTheDrivingCameraAndOpensTheResultsFiveSecondsLater) {
    struct Case {
        const char* mWhat;
        int mDestroyed, mBlown, mKnockedOut, mTimeLimited, mPosition;
        const char* mLabel;
    };
    const Case cases[] = {
        {"destroyed and blown", 1, 1, 0, 0, 1, "HUD_TOTALLED"},
        {"blown", 0, 1, 1, 0, 1, "HUD_BLOWN_ENGINE"},
        {"knocked out", 0, 0, 1, 1, 1, "HUD_KNOCKED_OUT"},
        {"race time equal to the limit", 0, 0, 0, 1, 1, "HUD_FINISH_FIRST"},
        {"first", 0, 0, 0, 0, 1, "HUD_FINISH_WINNER"},
        {"second", 0, 0, 0, 0, 2, "HUD_FINISH_YOU_LOST"},
    };
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    IRaceOverMessage* request = UCOM::QueryInterface<IRaceOverMessage>(static_cast<IHud*>(&hud));
    ASSERT_NE(request, nullptr);
    const RaceOverMessage& element = *static_cast<RaceOverMessage*>(hud.GetElement(Hud::kRaceOver));
    for (const Case& c : cases) {
        Serve(2027, c.mDestroyed);
        Serve(2026, c.mBlown);
        Serve(1061, c.mKnockedOut);
        Serve(3019, c.mTimeLimited);
        Serve(1054, c.mPosition);
        EXPECT_STREQ(element.VerdictLabel(nullptr), c.mLabel) << c.mWhat;
    }
    // Away from the driving camera the request waits.
    Serve(2023, 0);
    request->RequestRaceOverMessage(nullptr, true);
    Advance(1.0f);
    EXPECT_TRUE(sWorld.mFlashers.empty());
    EXPECT_TRUE(element.IsRequested());
    Serve(2023, 1);
    Advance(0.0f);
    ASSERT_EQ(sWorld.mFlashers.size(), 1u);
    EXPECT_EQ(sWorld.mFlashers[0].substr(sWorld.mFlashers[0].size() - 6), " 1 1 3") << "one-shot, primary, priority 3";
    Advance(4.9f);
    EXPECT_TRUE(sWorld.mResults.empty());
    Advance(0.1f);
    EXPECT_EQ(sWorld.mResults, std::vector<int>{3});
    Advance(10.0f);
    EXPECT_EQ(sWorld.mResults.size(), 1u) << "once";
}

TEST_F(HudTest, TheFadeToBlackTellsGameplayOnceItsScriptEndsAndNeverAfterItsEnd) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    IFadeToBlack* fade = hud.QueryFadeToBlack();
    ASSERT_NE(fade, nullptr);
    FeFadeToBlack& element = *static_cast<FeFadeToBlack*>(hud.GetElement(Hud::kFadeToBlack));
    auto tick = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            cFEng::Get().Service(1.0 / 60.0); // the package's scripts run
            Frame();
        }
    };
    fade->BeginFadeToBlack();
    EXPECT_TRUE(fade->IsFading());
    EXPECT_FALSE(element.IsUnplugMessageAllowed()) << "no unplug screen while fading";
    tick(10);
    EXPECT_EQ(sFadeDone, 0) << "APPEAR runs half a second";
    tick(40);
    EXPECT_EQ(sFadeDone, 1);
    EXPECT_FALSE(fade->IsFading());
    EXPECT_TRUE(element.IsUnplugMessageAllowed());
    tick(40);
    EXPECT_EQ(sFadeDone, 1) << "once";

    fade->BeginFadeToBlack();
    tick(5);
    fade->EndFadeToBlack();
    tick(60);
    EXPECT_EQ(sFadeDone, 1) << "an ended fade says nothing";
}

// The race elements over a scripted grip-laps race: every update runs their
// commands, a completed lap flashes its header and time once, and the
// position, leaderboard and panel follow the race status.
TEST_F(HudTest, TheRaceElementsRunTheirCommandsEveryUpdateAndFlashWhatTheRaceGives) {
    ::HudFakes::HudSpy spy;
    ::HudFakes::HudRace race;
    for (const char* n : {"Player", "Rival"}) race.Add(n);
    race.mRaceType = 6; // grip laps
    race.mRacers[0].mHudRanking = 2;
    race.mOpponentOf[0] = 1;
    spy.mRacerOf[mPlayer.get()] = 0;
    spy.mAhead[{1, 0}] = 1.25f;
    DALRace::SetSource(&race);
    DALHud::SetSource(&spy);
    const DALTextCalls savedText = gDALTextCalls;
    gDALTextCalls.mPrintTime = &::HudFakes::PrintTicks;
    gDALTextCalls.mFormat = &::HudFakes::FormatBraces;
    Serve(3006, 3);
    Serve(5052, 1);

    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    auto& position = static_cast<HudPosition*>(hud.GetElement(Hud::kPositionIndicator))->GetCommand();
    auto& board = static_cast<HudLeaderboard*>(hud.GetElement(Hud::kLeaderBoard))->GetCommand();
    auto& info = static_cast<HudRaceInformation*>(hud.GetElement(Hud::kRaceInformation))->GetCommand();
    EXPECT_STREQ(position.GetPosition(), "2");
    EXPECT_STREQ(board.GetRacerScore(1), "+T5000/F0");
    EXPECT_STREQ(info.GetText(DALRacerCommands::RaceInformationCmd::kLap), "1");
    const int before = hud.GetMessageCount();

    race.mRacers[0].mLapsCompleted = 1;
    race.mRacers[0].mLastLapTime = 61.25f;
    race.mRacers[0].mHudRanking = 1;
    Frame();
    EXPECT_EQ(hud.GetMessageCount(), before + 1);
    EXPECT_STREQ(hud.GetLastMessage(), "\n#AC0A3717\nT245000/F4");
    EXPECT_EQ(hud.GetLastStyle(), DALRacerCommands::kZoomInWhite);
    EXPECT_STREQ(position.GetPosition(), "1");
    EXPECT_STREQ(info.GetText(DALRacerCommands::RaceInformationCmd::kLap), "2");
    Frame(3);
    EXPECT_EQ(hud.GetMessageCount(), before + 1) << "a lap flashes once";

    gDALTextCalls = savedText;
    DALHud::SetSource(nullptr);
    DALRace::SetSource(nullptr);
}

// A race started without a countdown (the development race) never shows GO:
// the HUD leaves its pre-race mask once the player's race timer runs, and the
// elements set up again for the racers that the start brought.
TEST_F(HudTest, ARaceWithoutACountdownLeavesThePreRaceMaskWhenTheRaceTimerRuns) {
    ::HudFakes::HudSpy spy;
    ::HudFakes::HudRace race;
    race.Add("Player").mHudRanking = 4;
    race.mRaceType = 6;
    DALRace::SetSource(&race);
    DALHud::SetSource(&spy);
    Hud& hud = Make();
    Frame();
    EXPECT_TRUE(hud.IsPreRace());
    EXPECT_EQ(hud.GetRaceModeFeatures(), Hud::kPreRace);
    auto& position = static_cast<HudPosition*>(hud.GetElement(Hud::kPositionIndicator))->GetCommand();

    // The racers arrive with the start: the player's record only now.
    spy.mRacerOf[mPlayer.get()] = 0;
    race.mRacers[0].mRaceTimer = 0.25f;
    Frame();
    EXPECT_FALSE(hud.IsPreRace());
    EXPECT_NE(hud.GetRaceModeFeatures() & B(Hud::kLapTime), 0u);
    EXPECT_NE(hud.GetCurrentFeatures() & B(Hud::kPositionIndicator), 0u);
    Frame();
    EXPECT_STREQ(position.GetPosition(), "4");
    DALHud::SetSource(nullptr);
    DALRace::SetSource(nullptr);
}

} // namespace

namespace {

// The sample English in-game texts, loaded low (string addresses are 32-bit).
alignas(16) u8 gInGameTexts[16384];

void LoadEnglishInGameTexts() {
    using Uq::Localizer::LocalizerManager;
    std::vector<kltools::LocText> texts;
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(kltools::ParseLocSource(kltools::SampleLanguages()[0].mInGame, texts, error)) << error;
    ASSERT_TRUE(kltools::WriteLanguageFile(texts, "INGAME", file, error)) << error;
    ASSERT_LE(file.size(), sizeof gInGameTexts);
    std::memcpy(gInGameTexts, file.data(), file.size());
    LocalizerManager::Initialize(4);
    for (bChunk* c = reinterpret_cast<bChunk*>(gInGameTexts); reinterpret_cast<u8*>(c) < gInGameTexts + file.size();
         c = c->GetNext())
        if (c->GetID() == LocFormat::kStringChunkId) {
            ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
        }
}

std::u16string TextOf(const char* name) {
    const FEString* s = FE::String::FindString(kPackage, FEHashUpper(name));
    return s ? std::u16string(s->mString.GetString()) : u"(none)";
}

bool Shown(const char* name) {
    const FEObject* o = FE::Object::FindObject(kPackage, FEHashUpper(name));
    return o && !(o->mFlags & FE::kFlagHidden);
}

u32 LabelOf(const char* name) {
    const FEString* s = FE::String::FindString(kPackage, FEHashUpper(name));
    return s ? s->mLabelHash : 0;
}

// A race of the HUD's data fakes, the player racer 0 and its rival racer 1,
// their cars' simable handles 100 and 101; timer texts "T<ticks>/F<flags>".
class HudRaceTexts : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        for (const char* n : {"Player", "Rival"}) mRace.Add(n);
        mRace.mRaceType = 6; // grip laps
        mRace.mRacers[0].mHudRanking = 2;
        mSpy.mRacerOf[mPlayer.get()] = 0;
        DALRace::SetSource(&mRace);
        DALHud::SetSource(&mSpy);
        mSavedText = gDALTextCalls;
        gDALTextCalls.mPrintTime = &::HudFakes::PrintTicks;
        gDALTextCalls.mFormat = &::HudFakes::FormatBraces;
        gHudCalls.mPrintTime = [](int ticks, int flags, char* out) { ::HudFakes::PrintTicks(ticks, flags, out); };
        gHudCalls.mRacerIndexOfSimable = [](const void* h) {
            const u32 key = UTL::HandleToKey(static_cast<HSIMABLE>(const_cast<void*>(h)));
            return key >= 100 && key < 102 ? int(key - 100) : -1;
        };
    }
    void TearDown() override {
        gDALTextCalls = mSavedText;
        DALHud::SetSource(nullptr);
        DALRace::SetSource(nullptr);
        Uq::Localizer::LocalizerManager::Initialize(4);
        HudTest::TearDown();
    }
    static HSIMABLE Car(int racer) { return UTL::KeyToHandle<HSIMABLE>(u32(100 + racer)); }
    Hud& Race() {
        Hud& hud = Make();
        hud.ShowGO();
        Frame();
        return hud;
    }
    HudRaceInformation& Info() { return *static_cast<HudRaceInformation*>(mHud->GetElement(Hud::kRaceInformation)); }

    ::HudFakes::HudSpy mSpy;
    ::HudFakes::HudRace mRace;
    DALTextCalls mSavedText;
};

TEST_F(HudRaceTexts, TheRaceInformationAndThePositionDrawTheirTextsAndShowOnlyTheLinesOfTheRace) {
    Race();
    EXPECT_EQ(TextOf("PRIMARY_PROGRESS_LEFT_STRING"), u"1");
    EXPECT_TRUE(Shown("PRIMARY_PROGRESS"));
    EXPECT_TRUE(Shown("PRIMARY_SCORE"));
    EXPECT_FALSE(Shown("SECONDARY_PROGRESS")) << "a grip race has no checkpoint line";
    EXPECT_FALSE(Shown("SECONDARY_SCORE"));
    EXPECT_FALSE(Shown("TERTIARY_SCORE"));
    EXPECT_EQ(LabelOf("PRIMARY_PROGRESS_HEADER"), 0x8569A51Cu) << "the lap header";
    EXPECT_EQ(LabelOf("TERTIARY_SCORE_HEADER"), bStringHash("DEFAULT_STRING"));
    EXPECT_EQ(TextOf("CURRENT_POSITION"), u"2");
    EXPECT_EQ(TextOf("TOTAL_POSITION"), u"6") << "the class of six the event gives";

    mRace.mRacers[0].mLapsCompleted = 1;
    mRace.mRacers[0].mHudRanking = 1;
    Frame();
    EXPECT_EQ(TextOf("PRIMARY_PROGRESS_LEFT_STRING"), u"2");
    EXPECT_EQ(TextOf("CURRENT_POSITION"), u"1");
}

TEST_F(HudRaceTexts, ThePositionGroupFollowsWhetherTheRankingIsKnownOneUpdateLate) {
    Race();
    ASSERT_TRUE(Shown("POSITIONGROUP"));
    const struct {
        int mRanking;
        bool mNext, mAfter; // shown after the next update and the one after
        const char16_t* mText;
    } steps[] = {{0, true, false, u"-"}, {3, false, true, u"3"}};
    for (const auto& s : steps) {
        mRace.mRacers[0].mHudRanking = s.mRanking;
        Frame();
        EXPECT_EQ(Shown("POSITIONGROUP"), s.mNext) << s.mRanking;
        EXPECT_EQ(TextOf("CURRENT_POSITION"), s.mText) << "the text itself is current";
        Frame();
        EXPECT_EQ(Shown("POSITIONGROUP"), s.mAfter) << s.mRanking;
    }
}

TEST_F(HudRaceTexts, TheSplitScreenNameBannerShowsOnceAndOnlyAtTheVeryStart) {
    const struct {
        int mSplitScreen;
        float mRaceTimer;
        int mBanners;
    } cases[] = {{1, 1.0f, 1}, {1, 1.01f, 0}, {0, 0.0f, 0}};
    for (const auto& c : cases) {
        Serve(3035, c.mSplitScreen);
        mRace.mRacers[0].mRaceTimer = c.mRaceTimer;
        Hud& hud = Race();
        int banners = std::string(hud.GetLastMessage()) == "\nPlayer";
        const int count = hud.GetMessageCount();
        Frame(3);
        EXPECT_EQ(hud.GetMessageCount(), count) << "at most once";
        EXPECT_EQ(banners, c.mBanners) << c.mRaceTimer;
        if (c.mBanners) {
            EXPECT_EQ(hud.GetLastStyle(), DALRacerCommands::kZoomInWhite);
        }
    }
}

TEST_F(HudRaceTexts, TimedLapsFlashTheBestLapOfAnyRacerAndTheOwnLapTimeOfThePlayerOnly) {
    LoadEnglishInGameTexts();
    mRace.mRaceType = 12; // laps timed each lap
    mRace.mNumLaps = 3;
    mRace.mRacers[0].mBestLapTime = 60.0f;
    mRace.mRacers[1].mBestLapTime = -1.0f;
    Hud& hud = Race();
    EXPECT_FLOAT_EQ(Info().GetBestLap(), 60.0f);
    // The lap-time element leaves these laps to the race information.
    mRace.mRacers[0].mLapsCompleted = 1;
    mRace.mRacers[0].mLastLapTime = 62.0f;
    const int before = hud.GetMessageCount();
    Frame(2);
    EXPECT_EQ(hud.GetMessageCount(), before);
    const struct {
        int mRacer;
        float mLap;
        int mLapsCompleted;
        int mPractice;
        const char* mText; // null: nothing flashed
    } cases[] = {
        {1, 70.0f, 1, 0, nullptr},                                             // a slower rival
        {0, 65.0f, 1, 0, "\nLAP TIME\nT260000/F0"},                            // the own slower lap
        {0, 65.0f, 2, 0, "\nFINAL LAP\nLAP TIME : T260000/F0"},                // one lap left
        {0, 65.0f, 2, 1, "\nLAP TIME\nT260000/F0"},                            // practice: no final lap
        {1, 50.0f, 1, 0, "RIVAL SETS THE BEST LAP T200000/F0"},                // a rival's best of the race
        {0, 45.0f, 1, 0, "NEW BEST LAP T180000/F0"},                           // the own best
    };
    for (const auto& c : cases) {
        Serve(3050, c.mPractice);
        DALRacerView& r = mRace.mRacers[size_t(c.mRacer)];
        r.mLastLapTime = c.mLap;
        r.mLapsCompleted = c.mLapsCompleted;
        if (r.mBestLapTime < 0.0f || c.mLap < r.mBestLapTime) r.mBestLapTime = c.mLap;
        const int count = hud.GetMessageCount();
        Info().OnLapCompleted(MNotifyLapFinished(Car(c.mRacer), c.mLapsCompleted, c.mLap));
        if (!c.mText) {
            EXPECT_EQ(hud.GetMessageCount(), count) << c.mLap;
            continue;
        }
        EXPECT_EQ(hud.GetMessageCount(), count + 1) << c.mText;
        EXPECT_STREQ(hud.GetLastMessage(), c.mText);
    }
    EXPECT_FLOAT_EQ(Info().GetBestLap(), 45.0f);
}

int sHides = 0;
void OnHide(const MHideHUD&) { ++sHides; }

TEST_F(HudRaceTexts, OnlyThePlayersOwnFinishInAMultiplayerRaceHidesItsHud) {
    LoadEnglishInGameTexts();
    Verude::HHANDLER h = Verude::Handler::Create<MHideHUD>(&OnHide, Verude::kPortFrontend, 0);
    const struct {
        int mMultiplayer, mRacer, mReason, mHides;
        bool mFinishedFlasher;
    } cases[] = {{1, 0, 6, 1, true}, {1, 0, 1, 1, false}, {1, 1, 6, 0, false}, {0, 0, 6, 0, false}};
    for (const auto& c : cases) {
        Serve(3037, c.mMultiplayer);
        Hud& hud = Race();
        sHides = 0;
        const int count = hud.GetMessageCount();
        Info().OnRacerFinished(MNotifyRacerFinished(Car(c.mRacer), c.mReason));
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(sHides, c.mHides) << c.mRacer << " " << c.mReason;
        EXPECT_EQ(hud.GetMessageCount(), count + (c.mFinishedFlasher ? 1 : 0));
        if (c.mFinishedFlasher) {
            EXPECT_STREQ(hud.GetLastMessage(), "FINISHED");
        }
    }
    Verude::Handler::Destroy(h);
}

TEST_F(HudRaceTexts, ASplitNamesTheGapsThereAreAndSplitScreenRacesShowNone) {
    LoadEnglishInGameTexts();
    const struct {
        int mSplitScreen;
        float mAhead, mBehind;
        const char* mText; // null: nothing
        const char* mScript;
    } cases[] = {
        {0, 0.0f, -1.5f, "\nBEHIND -T6000/F4\n", "GREENRED"},
        {0, 2.0f, 0.0f, "\nAHEAD +T8000/F4\n", "REDGREEN"},
        {0, -2.0f, 1.25f, "\nAHEAD +T8000/F4\nBEHIND -T5000/F4", "REDGREEN"},
        {1, 2.0f, 1.25f, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Serve(3035, c.mSplitScreen);
        Hud& hud = Race();
        auto& split = static_cast<HudSplitTime*>(hud.GetElement(Hud::kSplitTime))->GetCommand();
        split.mRaceVariant = -1; // the command finds no split of its own: the test gives it
        split.mSplitHash = DALRacerCommands::SplitTimeCmd::kSplitMessage;
        split.mCarAhead = c.mAhead;
        split.mCarBehind = c.mBehind;
        const int count = hud.GetMessageCount();
        Frame();
        if (!c.mText) {
            EXPECT_EQ(hud.GetMessageCount(), count);
            continue;
        }
        EXPECT_EQ(hud.GetMessageCount(), count + 1) << c.mText;
        EXPECT_STREQ(hud.GetLastMessage(), c.mText);
        EXPECT_EQ(hud.GetLastStyle(), bStringHash(c.mScript));
        EXPECT_EQ(split.GetSplitString(), 0u) << "shown once";
    }
}

// A player whose HUD lives on another machine.
class RemotePlayer : public PlayerTest::LocalPlayer {
public:
    RemotePlayer() : LocalPlayer(nullptr) {}
    bool IsLocal() const override { return false; }
};

TEST_F(HudRaceTexts, AFlasherForNoPlayerOrARemotePlayerShowsNothing) {
    Hud& hud = Race();
    RemotePlayer remote;
    const int count = hud.GetMessageCount();
    hud.ShowFlasher("\nA", DALRacerCommands::kZoomInWhite, 2, nullptr, false);
    hud.ShowFlasher("\nB", DALRacerCommands::kZoomInWhite, 2, &remote, false);
    EXPECT_EQ(hud.GetMessageCount(), count);
    hud.ShowFlasher("\nC", DALRacerCommands::kZoomInWhite, 2, mPlayer.get(), false);
    EXPECT_EQ(hud.GetMessageCount(), count + 1);
}

TEST_F(HudRaceTexts, TheStagingFlasherPrintsTheLaunchRatingIntoItsPackage) {
    LoadEnglishInGameTexts();
    Race();
    cFEng::Get().PushNoControlPackage(FENISFlasher::kPackageName, 101);
    DALHudCar car;
    car.mChassis = true;
    car.mDragBoost = 0.5f;
    mSpy.mCars[mPlayer.get()] = car;
    FENISFlasher::mCurrentState = FENISFlasher::kPostStaging;
    ScreenConstructorData data;
    data.mPackageName = FENISFlasher::kPackageName;
    {
        FENISFlasher screen(&data);
        const FEString* caption = FE::String::FindString(FENISFlasher::kPackageName, FEHashUpper("POST_STAGING"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(std::u16string(caption->mString.GetString()), u"GOOD START");
        mSpy.mCars[mPlayer.get()].mDragBoost = 0.96f;
        FENISFlasher::Request(FENISFlasher::kPostStaging); // the live screen sets up again at once
        EXPECT_EQ(std::u16string(caption->mString.GetString()), u"PERFECT START");
    }
    FENISFlasher::mCurrentState = 0;
    cFEng::Get().PopNoControlPackage(FENISFlasher::kPackageName);
}

TEST_F(HudRaceTexts, TheIntroFlasherNamesTheTargetTheCarAndItsHorsepower) {
    LoadEnglishInGameTexts();
    Race();
    cFEng::Get().PushNoControlPackage(FENISFlasher::kPackageName, 101);
    mRace.mOpponentOf[0] = 10;
    mRace.mTargetTimes[10] = 60.0f;
    DALHudMatchupCar car;
    car.mCar = car.mVehicle = car.mAttributes = true;
    car.mHorsePower = 299.6f;
    mSpy.mMatchup[0] = car;
    FENISFlasher::mCurrentState = FENISFlasher::kIntro;
    ScreenConstructorData data;
    data.mPackageName = FENISFlasher::kPackageName;
    {
        FENISFlasher screen(&data);
        EXPECT_EQ(screen.GetShown(), FENISFlasher::kShownIntro);
        auto text = [](const char* name) {
            const FEString* s = FE::String::FindString(FENISFlasher::kPackageName, FEHashUpper(name));
            return s ? std::u16string(s->mString.GetString()) : u"(none)";
        };
        EXPECT_EQ(text("INTRO_TARGET_CAPTION"), u"TIME TO BEAT");
        EXPECT_EQ(text("INTRO_TARGET"), u"T240000/F0");
        EXPECT_EQ(text("HORSEPOWER"), u"#881F8EFA 300 HP") << "no short name for the car: the no-text string";
        EXPECT_EQ(text("INTRO_RACER_NAME"), u"Player");
    }
    FENISFlasher::mCurrentState = 0;
    cFEng::Get().PopNoControlPackage(FENISFlasher::kPackageName);
}

} // namespace
