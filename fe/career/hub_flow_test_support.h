// The race day's flow tests' fixture: the sample disc's hub packages, a
// data layer the test fills per id and index, what the flows told the game,
// and the pumps that move the front end on.
#pragma once
#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_game_source.h"
#include "data/dal_rewards.h"
#include "fe/career/fe_hub_state.h"
#include "fe/career/hub_backdrop.h"
#include "fe/career/hub_flow.h"
#include "fe/career/hub_celebration.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/hub_marker_select.h"
#include "fe/career/hub_repair.h"
#include "fe/career/hub_reward_car.h"
#include "fe/career/hub_root.h"
#include "fe/career/hub_screen.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "save/fe_career.h"
#include "save/marker_manager.h"
#include "save/zqf_memcard.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_hub_packages.h"
#include "tools/fng/fng_menu_packages.h"
#include "tools/loc/loc_writer.h"
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using WidgetTest::sNow;
// The clock sNow counts in these ticks, so SetUp's 4000 starts each test at one second rather than
// at zero.
constexpr int kTicksPerSecond = 4000;
// Player 0's handles; SetUp adds 0x10 for player 1, so player 1's drift car is 0x113 and no two
// cars of the fixture share a handle.
constexpr u32 kCarGrip = 0x100, kCarSpeed = 0x101, kCarDrag = 0x102, kCarDrift = 0x103, kCarBackup = 0x104;
constexpr int kEventModeId = 3057, kEventIconId = 3051;

// ---- A data layer answering by id and first index ----

std::map<std::pair<int, int>, int> sHubData;
// An exact entry for the first index wins, else the entry stored under -1 answers for every index.
// With only Set(id, 3), a read at index 7 gives 3. When neither exists, value is left as the
// caller set it. The second and third indices are ignored, so a reward icon asked for by kind,
// value and basket is answered by kind alone.
bool HubTestGet(int id, int& value, int a, int, int) {
    auto it = sHubData.find({id, a});
    if (it == sHubData.end()) it = sHubData.find({id, -1});
    if (it == sHubData.end()) return false;
    value = it->second;
    return true;
}
// Accepts any id, so what the flows write lands in the same map the test fills and can be read
// back with Data. A write at one index hides the unindexed entry for that index only.
bool HubTestSet(int id, int value, int a, int, int) {
    sHubData[{id, a}] = value;
    return true;
}
const DALManager::Interface kHubTestSource{&HubTestGet, &HubTestSet};
// Looks up the exact key without the fallback to -1 that HubTestGet has. The odd default tells an
// entry nobody wrote from one holding 0, so a test must pass the same index the flow wrote with.
int Data(int id, int a = -1) {
    auto it = sHubData.find({id, a});
    return it == sHubData.end() ? -12345 : it->second;
}

// ---- The reward baskets ----

// The baskets' markers as the game lists them: the entries a test gives a
// basket, else as many repair markers as the data layer counts for it.
std::map<int, std::vector<DALRewardsCommands::MarkerInfo>> sHubBaskets;
class HubTestRewards final : public DALGameSource {
public:
    // The count comes from the data layer, not from the size of the list in sHubBaskets, so a test
    // that lists markers must also set the count for that basket. Without an entry the count stays
    // 0.
    int MarkersForLaterSelection(int basket) override {
        int count = 0;
        HubTestGet(DALRewards::kNumRewardsForLaterSelection, count, basket, -1, -1);
        return count;
    }
    // Always succeeds: an index past the listed entries, or a basket with no list, gives a repair
    // marker with both values 0. With two entries listed and a count of three, the third marker is
    // such a repair.
    bool MarkerForLaterSelection(int basket, int index, int& kind, uint32_t& first, uint32_t& second) override {
        const auto it = sHubBaskets.find(basket);
        const bool listed = it != sHubBaskets.end() && index < int(it->second.size());
        kind = listed ? it->second[size_t(index)].mKind : DALRewardsCommands::kRepairCar;
        first = listed ? it->second[size_t(index)].mValue1 : 0;
        second = listed ? it->second[size_t(index)].mValue2 : 0;
        return true;
    }
};
HubTestRewards sHubTestRewards;

// LoadTexts checks the file's size against this buffer before it copies. The buffer isn't cleared
// in between, so bytes of a longer earlier file can remain behind a shorter one.
alignas(16) u8 gHubTestTextFile[4096];

// ---- What the flows told the game ----

struct Heard {
    std::vector<int> mMemcardEntries;
    std::vector<std::string> mCalls;
    std::vector<int> mWayscore; // path control of each MControlWayscore
    std::vector<unsigned> mEventChanged, mEventStart;
    std::vector<std::pair<u32, int>> mCarChangedGameplay, mCarChangedFrontend;
    std::vector<int> mLoadingOn;
    std::vector<int> mTuneShift;
    std::vector<std::pair<int, float>> mDamageToRace;
    // Entry i here belongs with entry i of mDone and mDoneParam; all three grow together on each
    // load request, and CompleteLoad relies on that.
    std::vector<std::vector<u32>> mLoads; // texture loads asked for
    std::vector<void (*)(void*)> mDone;
    std::vector<void*> mDoneParam;
    std::vector<u32> mUnloaded;
};
Heard sHeard;

// Stands where the front-end root's bundle flow does and keeps the exit codes
// its child hands back (the child is deleted once it has).
class HubTestParent : public FEStateManager {
public:
    explicit HubTestParent(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandleChildFlowDone(int code) override { mCodes.push_back(code); }
    std::vector<int> mCodes;
};

// The event queues and the message system on the host heap: the game heap
// they would come from is reset between tests, and the message system is
// made once.
class HubTestHostQueues final : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char*) override { return std::malloc(size); }
    void Free(void* block, u32, const char*) override { std::free(block); }
};
HubTestHostQueues sHubTestQueues;

class HubFlowTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        // The allocator has to be in the parameters before Init is given them.
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &sHubTestQueues;
        EventSys::Init(&p);
        Verude::Init();
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        gFEngSystems = cFEngSystems{};
        sNow = 4000;
        Input::gCalls.mRealTime = [] { return sNow; };
        InstallScreenFactory();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        sHubData.clear();
        sHubBaskets.clear();
        DALGame::SetSource(&sHubTestRewards);
        FEMarkerManager::Init();
        sHeard = Heard{};
        // TearDown unregisters this same list of blocks, so the two have to change together.
        for (int block : {3, 6, 14, 16}) gTheDALManager.RegisterInterface(block, &kHubTestSource);
        InstallCalls();
        FE::Career::FECareer::CreateInstance();
        FE::Career::FECareer& career = *FE::Career::FECareer::sInstance;
        // Ordered by car type, since the index is passed to SetCarHandle as the type. Both hub
        // types get the same handles.
        const u32 cars[5] = {kCarGrip, kCarSpeed, kCarDrag, kCarDrift, kCarBackup};
        for (int type = 0; type < 5; ++type)
            for (int player = 0; player < 2; ++player)
                for (auto hubType : {FE::Career::FECareer::kHubType0, FE::Career::FECareer::kHubType1})
                    career.SetCarHandle(cars[type] + u32(player) * 0x10, player, hubType, type);
        career.mHubEntered = true;
        // A career hub of three events: grip, drag and one of no race mode.
        Set(DALHub::kIsCareerHub, 1);
        Set(DALHub::kNumPlayers, 1);
        Set(DALHub::kNumEvents, 3);
        // Events are reached in two steps: position gives a hash, and the hash is then the first
        // index for mode and icon. Position 1 gives 0x701, whose mode is 3 and whose icon is
        // 0x901.
        for (int i = 0; i < 3; ++i) Set(DALHub::kEventHash, 0x700 + i, i);
        Set(kEventModeId, 1, 0x700);
        Set(kEventModeId, 3, 0x701);
        Set(kEventModeId, 0, 0x702);
        for (int i = 0; i < 3; ++i) Set(kEventIconId, int(0x900u + u32(i)), 0x700 + i);
        std::string error;
        kltools::ChunkWriter w;
        // The sample disc's hub bundle and dialog.
        std::vector<std::string> packages = {kltools::FngFeDialogDescription()};
        for (const char* name : kltools::kFngHubPackages) packages.push_back(kltools::FngHubDescription(name));
        for (const std::string& d : packages) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        // The handlers are kept so that TearDown can destroy them; one left alive would go on
        // writing to sHeard in the next test.
        mHandlers.push_back(Verude::Handler::Create<MControlWayscore>(
            [](const MControlWayscore& m) { sHeard.mWayscore.push_back(int(m.GetPathControl())); },
            Verude::kPortFrontendScreen, 0));
        mHandlers.push_back(Verude::Handler::Create<MHubEventChanged>(
            [](const MHubEventChanged& m) { sHeard.mEventChanged.push_back(m.GetEventIndex()); }, Verude::kPortFrontend, 0));
        mHandlers.push_back(Verude::Handler::Create<MHubEventStart>(
            [](const MHubEventStart& m) { sHeard.mEventStart.push_back(m.GetEventIndex()); }, Verude::kPortFrontend, 0));
        // The same message is heard on two ports into two lists, so a test can tell whether a car
        // change reached gameplay, the front end or both.
        mHandlers.push_back(Verude::Handler::Create<MHubCarChanged>(
            [](const MHubCarChanged& m) { sHeard.mCarChangedGameplay.push_back({m.GetCarHandle(), int(m.GetPlayerIndex())}); },
            Verude::kPortGameplay, 0));
        mHandlers.push_back(Verude::Handler::Create<MHubCarChanged>(
            [](const MHubCarChanged& m) { sHeard.mCarChangedFrontend.push_back({m.GetCarHandle(), int(m.GetPlayerIndex())}); },
            Verude::kPortFrontend, 0));
    }
    // Runs even when an ASSERT ended SetUp early, hence the check for a manager. The flows are
    // deleted first, while the career, the markers, the data source and the installed calls they
    // may use are still in place; only then are those taken down.
    void TearDown() override {
        for (Verude::HHANDLER h : mHandlers) Verude::Handler::Destroy(h);
        if (FEManager::mInstance) FEManager::mInstance->DeleteChildManagers(false);
        EventSys::Flush(EventSys::kQueueGeneral);
        EventSys::ClearQueues(-1);
        delete FE::Career::FECareer::sInstance;
        delete FEMarkerManager::sInstance;
        DALGame::SetSource(nullptr);
        Uq::Localizer::LocalizerManager::Initialize(4);
        for (int block : {3, 6, 14, 16}) gTheDALManager.RegisterInterface(block, nullptr);
        gTheDALManager.UnserveAll();
        gFEHubCalls = FEHubCalls{};
        gFEHubStateCalls = FEHubStateCalls{};
        gFEFlowCalls = FEFlowCalls{};
        gFEManagerCalls.mRealTimer = nullptr;
        // These are statics of the class and would outlive the flow that set them, so they are put
        // back by hand.
        FEHubStateManager::mLoadingIcon = 0;
        FEHubStateManager::mIsLoadingIcon = false;
        FEStateManager::SetRoot(nullptr);
        WidgetTest::Fixture::TearDown();
        // The manager goes after the base fixture's own teardown, and the pointer is cleared
        // because it is a global the next test would otherwise find dangling.
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
    }
    static void Set(int id, int value, int a = -1) { sHubData[{id, a}] = value; }
    static void InstallCalls() {
        // The request is recorded and a flow that exits at once takes the place of the memory
        // card's, so a save step needs no input from the test.
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            sHeard.mMemcardEntries.push_back(entry);
            return new FEExitAtOnceFlow(parent, 0, "memcard");
        };
        // Both arguments are packed into one number: request 2 with direction 1 is kept as 21.
        gFEFlowCalls.mLoadingScreenOn = [](int request, int direction) { sHeard.mLoadingOn.push_back(request * 10 + direction); };
        FEHubCalls& c = gFEHubCalls;
        c.mHasCurrentHub = [] { return true; };
        c.mCareerExists = [] { return true; };
        // These calls share one list of strings, so a test can check their order as well as that
        // they happened.
        c.mResetHub = [] { sHeard.mCalls.push_back("reset"); };
        c.mPrepareHub = [] { sHeard.mCalls.push_back("prepare"); };
        c.mSetActiveHubKeyOnSave = [](bool on) { sHeard.mCalls.push_back(on ? "key on" : "key off"); };
        c.mClearSavedActiveHubKey = [] { sHeard.mCalls.push_back("clear key"); };
        c.mQuitToFE = [](int entry, int location) {
            sHeard.mCalls.push_back("quit " + std::to_string(entry) + " " + std::to_string(location));
        };
        // Each player gets a different figure, 1.5 for player 0 and 2.5 for player 1, so damage
        // handed on to the wrong player shows up in mDamageToRace.
        c.mDamageFromRace = [](int player, float& damage) {
            damage = 1.5f + float(player);
            return true;
        };
        c.mDamageToRace = [](int player, float damage) { sHeard.mDamageToRace.push_back({player, damage}); };
        // The load stays pending: the callback and its parameter are only stored, and the flow
        // hears nothing until the test calls CompleteLoad. The hashes are copied, so the record
        // doesn't depend on the caller's array.
        c.mLoadTextures = [](const u32* hashes, int count, void (*done)(void*), void* param, int, int) {
            sHeard.mLoads.emplace_back(hashes, hashes + count);
            sHeard.mDone.push_back(done);
            sHeard.mDoneParam.push_back(param);
        };
        c.mUnloadTextures = [](const u32* hashes, int count) { sHeard.mUnloaded.insert(sHeard.mUnloaded.end(), hashes, hashes + count); };
        gFEHubStateCalls.mGetCurrentCarDetuning = [](int& blueprint, int& percent) {
            blueprint = 1;
            percent = -12;
            return true;
        };
        gFEHubStateCalls.mSetTuneShiftPercent = [](int percent) { sHeard.mTuneShift.push_back(percent); };
    }
    // Front-end updates of a 60th of a second each, the clock moved by seconds over them.
    void Pump(int frames = 4, float seconds = 0.0f) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            // Cut to whole ticks per frame: one second over 10 frames is 400 each, but over 3
            // frames it is 1333 each, 3999 in all.
            sNow += int(seconds * kTicksPerSecond / float(frames));
            FEManager::mInstance->Update();
            // Messages queued during the update are delivered before the next frame's update.
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The flows gone and their packages popped, one a frame (a package gone
    // sends the one below it a message, which must arrive before that one
    // goes too), for the next case.
    void Reset() {
        FEManager::mInstance->DeleteChildManagers(false);
        // The limit of 16 keeps a package that won't leave from hanging the test.
        for (int i = 0; i < 16 && cFEng::Get().FindPackageWithControl(); ++i) {
            cFEng::Get().QueuePackagePop(1);
            Pump(1);
        }
        Pump(2);
    }
    // The post-race sequence played as a player would: each celebration's
    // animation runs out, on each marker screen the highlighted card is
    // turned over and the screen closed, an accept a frame, and the first
    // reward car is taken.
    void PlaySequence(int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            Pump(1);
            FEHubStateManager* hub = FEHubStateManager::mInstance;
            if (hub == nullptr) continue;
            // Read once per frame, so an accept that moves the hub on from a marker state can't be
            // followed by a reward car accept in the same frame.
            const int s = hub->GetCurrentState();
            // Both the screen and the state are tested, because either can be there without the
            // other while the hub changes over.
            if (FeMarkerSelectionScreen::mInstance &&
                (s == FEHubStateManager::kStateMarkerChoice || s == FEHubStateManager::kStateMarkerChosen))
                AcceptMarker();
            if (FEHubChallengeCarRewardScreen::sInstance && s == FEHubStateManager::kStateRewardCarChoice)
                FEHubChallengeCarRewardScreen::sInstance->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 0, 0);
        }
    }
    static void AcceptMarker() { FeMarkerSelectionScreen::mInstance->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 0, 0); }
    // English texts of the source's "0xHASH = text" lines for the localiser.
    static void LoadTexts(const char* source) {
        using Uq::Localizer::LocalizerManager;
        std::vector<kltools::LocText> texts;
        std::vector<u8> file;
        std::string error;
        ASSERT_TRUE(kltools::ParseLocSource(source, texts, error)) << error;
        ASSERT_TRUE(kltools::WriteLanguageFile(texts, "FRONTEND", file, error)) << error;
        ASSERT_LE(file.size(), sizeof gHubTestTextFile);
        std::memcpy(gHubTestTextFile, file.data(), file.size());
        LocalizerManager::Initialize(4);
        // The walk ends at the written file's size, not at the buffer's end, so leftovers of an
        // earlier file aren't read as chunks.
        for (bChunk* c = reinterpret_cast<bChunk*>(gHubTestTextFile); reinterpret_cast<u8*>(c) < gHubTestTextFile + file.size();
             c = c->GetNext())
            if (c->GetID() == LocFormat::kStringChunkId) {
                ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
            }
    }
    // A missing object gives "(none)", which keeps it apart from one that is there with an empty
    // text.
    static std::u16string TextOf(const char* package, u32 object) {
        const FEString* s = FE::String::FindString(package, object);
        return s ? std::u16string(s->mString.GetString()) : u"(none)";
    }
    // Completes the oldest texture load still waiting.
    void CompleteLoad() {
        ASSERT_LT(mCompleted, sHeard.mDone.size());
        // The index moves on before the callback runs, so a callback that asks for another load,
        // or completes one, finds the count already right.
        const size_t i = mCompleted++;
        sHeard.mDone[i](sHeard.mDoneParam[i]);
    }
    // Must come before ToEventCar. The new flow gets 10 frames and one second of clock to settle,
    // but the state it reaches isn't checked here.
    FEHubStateManager* Hub(int entryMode = 0) {
        mHub = new FEHubStateManager(FEManager::mInstance, entryMode);
        FEManager::mInstance->PushChildManager(mHub, FEManager::kStateHub);
        Pump(10, 1.0f);
        return mHub;
    }
    // The ids come in list order; a null level gives an empty list. The cast is there because
    // GetNodes isn't const, and the nodes are only read.
    static std::vector<int> Ids(const FEAnimMenuLevel* level) {
        std::vector<int> ids;
        if (!level) return ids;
        auto& nodes = const_cast<FEAnimMenuLevel*>(level)->GetNodes();
        for (FETreeDataNode* n = nodes.GetHead(); n != nodes.EndOfList(); n = n->GetNext()) ids.push_back(n->mId);
        return ids;
    }
    // The hub flow from its main menu to the car of the first event.
    void ToEventCar() {
        ASSERT_EQ(mHub->GetCurrentState(), FEHubStateManager::kStateMainMenu);
        // Each option is highlighted before it is selected, as a player's menu would do it. Event
        // 0 is the one with hash 0x700 and mode 1.
        mHub->HandleOptionHighlighted(FEHubStateManager::kOptionEvents);
        mHub->HandleOptionSelected(FEHubStateManager::kOptionEvents, FEStateManager::kGenericButton);
        ASSERT_EQ(mHub->GetCurrentState(), FEHubStateManager::kStateEventList);
        mHub->HandleOptionHighlighted(0);
        mHub->HandleOptionSelected(0, FEStateManager::kGenericButton);
        mHub->HandleOptionSelected(FEHubStateManager::kOptionRace, FEStateManager::kGenericButton);
        ASSERT_EQ(mHub->GetCurrentState(), FEHubStateManager::kStateEventCar);
    }
    // Not owned here: the manager it was pushed on deletes it. The pointer isn't cleared by Reset,
    // so call Hub again before using it.
    FEHubStateManager* mHub = nullptr;
    size_t mCompleted = 0;
    std::vector<Verude::HHANDLER> mHandlers;
};

} // namespace
