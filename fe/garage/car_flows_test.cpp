// The garage's car flows on their sample packages under a recorder: the car
// lot over a table of stock cars (two makers, drive trains 0 to 2, one
// locked), car select's one placeholder, and my cars' slot picks, dialog and
// the save asked only when the car database changed.
#include "fe/garage/car_lot_flow.h"
#include "fe/garage/car_select_flow.h"
#include "fe/garage/garage_car_screens.h"
#include "fe/garage/garage_flow_calls.h"
#include "fe/garage/my_cars_flow.h"

#include "data/dal_career.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "data/dal_marker_calls.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "save/cardb/player_car_db.h"
#include "save/fe_stats.h"
#include "save/user_profile.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_garage_screen_packages.h"

#include <map>
#include <string>
#include <vector>

namespace {

using WidgetTest::sNow;
using WidgetTest::sSounds;
using DALVehicleCommands::CarInfo;
using DALVehicleCommands::RaceMode;
using Lot = FECarLotStateManager;
// Pump divides this by 60 in integers, so a frame adds 66 ticks and the default six frames add
// 396, just under a tenth of a second.
constexpr int kCarFlowTicksPerSecond = 4000;

// A stock car of the test's lot.
struct LotCar {
    // Makes the maker order of the lot testable: AddLot files it under the car's handle, and the
    // mManufacturerName hook reads it back.
    const char* mMaker;
    int mDriveTrain;
    int mCost;
    // Defaults to true, so a table row with three values is an unlocked car and a locked one must
    // spell out false.
    bool mUnlocked = true;
};

// The hooks set in SetUp are lambdas without captures, so what they serve and what they record
// lives in these file-level variables. SetUp empties them, as tests run several cases through one
// fixture.
std::vector<CarInfo> sLotCars;
// Keyed by car handle, unlike sUnlocked, which goes by FE key.
std::map<u32, std::string> sMakers;
std::map<u32, bool> sUnlocked; // by FE key
// The entry value of each memory card flow asked for, in order; an empty list means no save was
// requested.
std::vector<int> sCarFlowSaves;
// One request to open customisation, as the mCreateCustomize hook got it: the car, and whether the
// car lot asked rather than my cars.
struct CustomizeCall {
    u32 mHandle;
    bool mFromCarLot;
};
std::vector<CustomizeCall> sCustomized;
// Set: customisation stays until the test ends it (sHeldCustomize); else it ends at once.
bool sHoldCustomize = false;
// Set by the mCreateCustomize hook while sHoldCustomize is true. The test uses it to call Exit on
// the held flow, and must fetch it anew for each case, since SetUp puts it back to null.
FEStateManager* sHeldCustomize = nullptr;
int sFreeCarMarkers = 0;
// The owned car's handle for the mChange functions in the my cars save test, which take no
// arguments and capture nothing.
u32 sOwned = 0;

// Stands as parent over the flow under test, so the flow's exit arrives here instead of in a real
// menu flow. mDone tells whether it ended and mCode with which exit code.
class CarFlowRecorder : public FEStateManager {
public:
    explicit CarFlowRecorder(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandleChildFlowDone(int exitCode) override {
        mDone = true;
        mCode = exitCode;
    }
    bool mDone = false;
    // Stays -1 until the child flow ends, so read it together with mDone.
    int mCode = -1;
};

class CarFlowSource : public DALGameSource {};

// The game messages queued while it lives.
class CarFlowMessageLog : public cFEngGameInterface {
public:
    CarFlowMessageLog() {
        FEngine* engine = cFEng::Get().GetEngine();
        mHost = engine->mGameInterface;
        mDebug = engine->mDebugMessages;
        engine->mGameInterface = this;
        engine->mDebugMessages = 1;
    }
    ~CarFlowMessageLog() {
        FEngine* engine = cFEng::Get().GetEngine();
        engine->mGameInterface = mHost;
        engine->mDebugMessages = mDebug;
    }
    // Not copyable: a second copy's destructor would write the saved interface back a second time.
    CarFlowMessageLog(const CarFlowMessageLog&) = delete;
    CarFlowMessageLog& operator=(const CarFlowMessageLog&) = delete;
    // Keeps the message hash alone; sender, package and the other arguments are dropped, so the
    // log can't tell who a message was for.
    void DebugMessageQueued(u32 message, FEObject*, FEPackage*, u32, u32) override { mQueued.push_back(message); }
    int TimesSent(u32 message) const {
        int n = 0;
        // The comparison counts as 0 or 1, so the sum is the number of matches.
        for (u32 m : mQueued) n += m == message;
        return n;
    }

private:
    FEGameInterface* mHost;
    u8 mDebug;
    std::vector<u32> mQueued;
};

// Brings up a front end with the three garage packages, an empty car database and hooks in place
// of save, customisation and stock car data. A test fills the lot with AddLot or makes a car with
// OwnedCar, then calls Start, drives the flow's handlers and pumps frames before it looks at the
// result.
class CarFlows : public WidgetTest::Fixture {
protected:
    // Also called by hand inside tests that loop over cases, so anything a case may change has to
    // be reset here or in TearDown.
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        // Starts from default calls, so just the memory card hook set further down differs from
        // them.
        gFEFlowCalls = FEFlowCalls{};
        gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        std::vector<std::string> packages = {std::string(kltools::kFngBlackScreen), kltools::FngFeDialogDescription()};
        for (const char* name : {FECarLot::kPackage, FEModeSelectDialog::kPackage, FeMyCarsManager::kPackage})
            packages.push_back(kltools::FngGarageScreenDescription(name));
        // Each text description is compiled with the engine's own type library into a package
        // chunk. The engine must therefore be up before this loop, and a description that fails to
        // compile stops the set-up with its error text.
        for (const std::string& d : packages) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // Held in the fixture and not in a local, because LoadChunks is handed a pointer to these
        // bytes.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        UserProfile::Init();
        ClearCars();
        sLotCars.clear();
        sMakers.clear();
        sUnlocked.clear();
        sCarFlowSaves.clear();
        sCustomized.clear();
        sHoldCustomize = false;
        sHeldCustomize = nullptr;
        sFreeCarMarkers = 0;
        // Notes the entry asked for and returns a flow that ends by itself, so the caller goes on
        // as after a finished save without a memory card screen.
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            sCarFlowSaves.push_back(entry);
            return new FEExitAtOnceFlow(parent, 1, "memcard");
        };
        gFEGarageFlowCalls.mStockCars = [](std::vector<CarInfo>& out) { out = sLotCars; };
        // The returned text belongs to the map's string, so it stays valid while that entry is
        // left alone. An unknown handle adds an empty name instead of failing.
        gFEGarageFlowCalls.mManufacturerName = [](u32 handle) { return sMakers[handle].c_str(); };
        gFEGarageFlowCalls.mCarTier = [](u32) { return 2; };
        // Two behaviours: by default the flow ends at once, so a purchase runs through to the
        // lot's exit within one Pump; with sHoldCustomize set it stays open, and the test can look
        // at or change things while it is up.
        gFEGarageFlowCalls.mCreateCustomize = [](FEStateManager* parent, u32 handle, bool fromCarLot, bool) -> FEStateManager* {
            sCustomized.push_back({handle, fromCarLot});
            if (!sHoldCustomize) return new FEExitAtOnceFlow(parent, 0, "customize");
            return sHeldCustomize = new FlowsTest::Holding(parent, 5);
        };
        // Answers one question, whether a car is unlocked, and returns false for other ids to
        // leave them unanswered. A key that AddLot did not enter reads as locked, since the map
        // creates it as false.
        CarDB::SetDataHook([](int id, int& value, int key) {
            if (id != CarDB::kDataCareerIsCarUnlocked) return false;
            value = sUnlocked[u32(key)] ? 1 : 0;
            return true;
        });
        DALGame::SetSource(&mSource);
        // The save layer installs the marker calls once; they are given back as they were.
        mMarkerCallsBefore = gDALMarkerCalls;
        // Markers of other kinds read as zero, so the free car marker is the one kind that can
        // influence a purchase here.
        gDALMarkerCalls.mGetNumMarkers = [](int kind) { return kind == Lot::kFreeCarMarker ? sFreeCarMarkers : 0; };
        gDALMarkerCalls.mUtilizeMarker = [](int kind) {
            if (kind == Lot::kFreeCarMarker) --sFreeCarMarkers;
        };
    }
    // Undoes SetUp so that it can run again in the same test. The process-wide hooks go back to
    // their earlier or default values, and the profile, stats and manager objects are deleted.
    void TearDown() override {
        gDALMarkerCalls = mMarkerCallsBefore;
        DALGame::SetSource(nullptr);
        CarDB::SetDataHook(nullptr);
        gFEGarageFlowCalls = FEGarageFlowCalls{};
        gFEFlowCalls = FEFlowCalls{};
        // Runs before ClearQueues, so events still waiting in the general queue are handled before
        // the queues are emptied.
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
        ClearCars();
        delete UserProfile::Get();
        delete FE::Stats::FEStats::sInstance;
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        // Cleared after the delete so no one finds the dead manager through it. Flow pointers a
        // test got from Start belong to the old front end and must not be used past this point.
        FEManager::mInstance = nullptr;
    }
    static void ClearCars() {
        FEPlayerCarDB& db = CarDB::ActiveDatabase();
        db.DeleteAllCars();
        db.DeleteAllCustomizations();
        db.DeleteAllCareerRecords();
    }
    // Handlers such as HandlePadAccept may only queue work; the new state shows after the frames
    // have run. Each frame moves the clock, updates the manager, then flushes the general queue,
    // so events raised by the update are handled in that same frame.
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            sNow += kCarFlowTicksPerSecond / 60;
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // Pushes a recorder under the manager and the flow under the recorder, so the flow's end lands
    // in mRecorder. The cast is unchecked: create must really return an F.
    template <class F>
    F* Start(FEStateManager* (*create)(FEStateManager*, int)) {
        mRecorder = new CarFlowRecorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
        FEStateManager* flow = create(mRecorder, 0);
        mRecorder->PushChildManager(flow, 0);
        Pump();
        // Drops the sounds of the opening, so tests can compare the sound list with what their own
        // presses caused.
        sSounds.clear();
        return static_cast<F*>(flow);
    }
    // Turns a button index of the dialog, 0 or 1 in these tests, into the hash the flow compares
    // with, then lets the flow react.
    void Answer(FEStateManager* flow, int button) {
        flow->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump();
    }
    // The lot's cars as stock records, listed in this order; the handles in order.
    std::vector<u32> AddLot(const std::vector<LotCar>& cars) {
        std::vector<u32> handles;
        for (const LotCar& c : cars) {
            FECarRecord* record = CarDB::ActiveDatabase().CreateNewCarRecord();
            record->mFlags = 0xF0001;
            // Gives each car an FE key that differs from its handle: handle 3 gets 0x7003. Lock
            // state is looked up by this key and the maker by the handle, so mixing the two up
            // would show.
            record->mFEKey = 0x7000u + record->mHandle;
            sUnlocked[record->mFEKey] = c.mUnlocked;
            sMakers[record->mHandle] = c.mMaker;
            CarInfo info;
            info.mHandle = record->mHandle;
            info.mDriveTrain = c.mDriveTrain;
            info.mCost = c.mCost;
            sLotCars.push_back(info);
            handles.push_back(record->mHandle);
        }
        return handles;
    }
    // A career car made from a stock record.
    static u32 OwnedCar() {
        FECarRecord* stock = CarDB::ActiveDatabase().CreateNewCarRecord();
        stock->mFlags = 0xF0001;
        FECarRecord* owned = CarDB::ActiveDatabase().CreateNewCustomCar(stock->mHandle);
        EXPECT_NE(owned, nullptr);
        // EXPECT_NE reports a failure but does not stop, so the null test is still needed; 0 is
        // returned in that case.
        return owned != nullptr ? owned->mHandle : 0;
    }
    Lot* StartLot() { return Start<Lot>(&Lot::Create); }
    // Reads cash through the same data manager that ServeInt feeds, so it shows what the flow
    // itself would see after a purchase.
    static int Cash() {
        int cash = 0;
        gTheDALManager.GetInt(DALCareer::kCash, cash);
        return cash;
    }
    static std::string Maker(const Lot* lot) {
        const CarInfo* car = lot->GetShownCar();
        return car != nullptr ? sMakers[car->mHandle] : "<none>";
    }
    static bool Runs(const char* package, const char* object, const char* script) {
        return FE::Object::IsScriptSet(FE::Object::FindObject(package, FEHashUpper(object)), FEHashUpper(script));
    }
    // A button that can't be found counts as not enabled.
    static bool DriftEnabled() {
        const FEObject* drift = FE::Object::FindObject(FEModeSelectDialog::kPackage, FEModeSelectDialog::kDriftButton);
        return drift != nullptr && (drift->mFlags & FE::kFlagButtonDisabled) == 0;
    }

    CarFlowSource mSource;
    CarFlowRecorder* mRecorder = nullptr;
    DALMarkerCalls mMarkerCallsBefore;
};

// Two makers, drive trains 0, 1 and 2; the second CHI car is locked.
const std::vector<LotCar> kTwoMakers = {
    {"CHI", 1, 20000}, {"ALPHA", 0, 10000}, {"CHI", 2, 30000, false}, {"ALPHA", 2, 15000},
};

// ---- The car lot ------------------------------------------------------------------------

TEST_F(CarFlows, TheLotOpensOnAllCarsByMakerAndStepsRoundBothEnds) {
    AddLot(kTwoMakers);
    gTheDALManager.ServeInt(DALCareer::kCash, 50000);
    Lot* lot = StartLot();
    ASSERT_EQ(lot->GetCurrentState(), Lot::kStateLot);
    EXPECT_EQ(lot->GetFilter(), Lot::kAllDriveTrains);
    ASSERT_EQ(lot->GetShownCars().size(), 4u);
    std::vector<std::string> makers;
    // Only makers are compared, so the order of two cars by the same maker is left open. The table
    // lists CHI, ALPHA, CHI, ALPHA; sorted, it must read ALPHA, ALPHA, CHI, CHI, with the locked
    // car included.
    for (const CarInfo& c : lot->GetShownCars()) makers.push_back(sMakers[c.mHandle]);
    EXPECT_EQ(makers, (std::vector<std::string>{"ALPHA", "ALPHA", "CHI", "CHI"}));
    EXPECT_EQ(lot->GetCurrentIndex(), 0);
    // From index 0, left wraps to 3, right wraps back to 0, right goes to 1 and left returns to 0.
    // Each step has the sound of its direction, also when it wraps.
    const struct {
        bool mRight;
        int mIndex, mSound;
    } steps[] = {{false, 3, Lot::kSoundLeft}, {true, 0, Lot::kSoundRight}, {true, 1, Lot::kSoundRight},
                 {false, 0, Lot::kSoundLeft}};
    for (const auto& s : steps) {
        sSounds.clear();
        if (s.mRight) lot->HandlePadRight(0);
        else lot->HandlePadLeft(0);
        EXPECT_EQ(lot->GetCurrentIndex(), s.mIndex);
        EXPECT_EQ(sSounds, std::vector<int>{s.mSound});
    }
    // The steps ended on index 0, so one more left wraps to the last car.
    lot->HandlePadLeft(0);
    EXPECT_EQ(lot->GetCurrentPrice(), lot->GetShownCars().back().mCost) << "the last car's price is shown";
}

TEST_F(CarFlows, TheTriggersWalkTheDriveTrainFiltersAndStartEachOnItsFirstCar) {
    AddLot(kTwoMakers);
    Lot* lot = StartLot();
    // Moves off the first car; otherwise the check for index 0 after a filter change would pass
    // without any reset.
    lot->HandlePadRight(0);
    sSounds.clear();
    // The lot opens on filter 3, all cars, so five left presses give 0, 1, 2, 3 and 0 again. The
    // table has one car each for drive trains 0 and 1 and two for 2, hence 1, 1, 2 and 4 cars.
    const struct {
        int mFilter;
        size_t mCars;
    } left[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {0, 1}};
    for (const auto& c : left) {
        lot->HandleLTrigger();
        EXPECT_EQ(lot->GetFilter(), c.mFilter);
        EXPECT_EQ(lot->GetShownCars().size(), c.mCars) << c.mFilter;
        EXPECT_EQ(lot->GetCurrentIndex(), 0);
        for (const CarInfo& car : lot->GetShownCars())
            EXPECT_TRUE(c.mFilter == Lot::kAllDriveTrains || car.mDriveTrain == c.mFilter) << c.mFilter;
    }
    // One sound per press, the wrap from 3 to 0 included.
    EXPECT_EQ(sSounds, std::vector<int>(5, Lot::kSoundPrevFilter));
    lot->HandleRTrigger();
    EXPECT_EQ(lot->GetFilter(), 3) << "right from 0 wraps to all cars";
    lot->HandleRTrigger();
    EXPECT_EQ(lot->GetFilter(), 2);
}

TEST_F(CarFlows, ACarCostingTheCashCanBeBoughtAndOneUnitMoreCannot) {
    // The price is 10000: cash of exactly 10000 is enough and leads to the mode choice, 9999 leads
    // to the dialog.
    const struct {
        int mCash;
        int mState;
    } cases[] = {{10000, Lot::kStateModeSelect}, {9999, Lot::kStateNoCash}};
    for (const auto& c : cases) {
        AddLot({{"ALPHA", 0, 10000}});
        gTheDALManager.ServeInt(DALCareer::kCash, c.mCash);
        Lot* lot = StartLot();
        lot->HandlePadAccept();
        Pump();
        EXPECT_EQ(lot->GetCurrentState(), c.mState) << c.mCash;
        // SetUp left no free car marker, so cash is the means of payment whether or not there is
        // enough of it.
        EXPECT_TRUE(lot->PaysWithCash());
        if (c.mState == Lot::kStateNoCash) {
            Answer(lot, 0);
            EXPECT_EQ(lot->GetCurrentState(), Lot::kStateLot) << "the dialog's button returns to the lot";
        }
        // Gives the next case a new front end, an empty database and cleared records. The SetUp
        // after the last case is matched by the TearDown that GoogleTest runs after the test body.
        TearDown();
        SetUp();
    }
}

struct PayCase {
    const char* mName;
    int mMarkers;
    int mAnswer; // the marker question's button; -1 none asked
    // Cash starts at 50000 and the car costs 10000: paying leaves 40000, a used marker leaves
    // 50000 and one marker less.
    int mCashAfter, mMarkersAfter;
};

TEST_F(CarFlows, TheMarkerPaysAndLeavesTheCashWhileCashPaysThePrice) {
    const PayCase cases[] = {
        {"no marker: cash", 0, -1, 40000, 0},
        {"marker used", 1, 1, 50000, 0},
        {"marker kept: cash", 1, 0, 40000, 1},
    };
    for (const PayCase& c : cases) {
        // A drive train 1 car, because the test goes on to pick drift and other drive trains do
        // not offer it.
        const u32 stock = AddLot({{"CHI", 1, 10000}})[0];
        gTheDALManager.ServeInt(DALCareer::kCash, 50000);
        sFreeCarMarkers = c.mMarkers;
        Lot* lot = StartLot();
        lot->HandlePadAccept();
        Pump();
        // The question appears only with a marker in hand; without one, accept must already have
        // reached the mode choice.
        if (c.mAnswer >= 0) {
            ASSERT_EQ(lot->GetCurrentState(), Lot::kStateMarkerQuestion) << c.mName;
            Answer(lot, c.mAnswer);
        }
        ASSERT_EQ(lot->GetCurrentState(), Lot::kStateModeSelect) << c.mName;
        // The purchase happens on this press, not on accept, so cash and marker are checked after
        // it.
        lot->HandleButtonPressed(FEModeSelectDialog::kDriftButton);
        Pump();
        EXPECT_EQ(Cash(), c.mCashAfter) << c.mName;
        EXPECT_EQ(sFreeCarMarkers, c.mMarkersAfter) << c.mName;
        ASSERT_EQ(sCustomized.size(), 1u) << c.mName;
        EXPECT_TRUE(sCustomized[0].mFromCarLot);
        const FECarRecord* bought = CarDB::ActiveDatabase().GetCarRecordByHandle(sCustomized[0].mHandle);
        ASSERT_NE(bought, nullptr) << c.mName;
        EXPECT_NE(bought->mHandle, stock) << "a new car, not the stock record";
        EXPECT_TRUE(bought->MatchesFilter(CarDB::kFilterCareer));
        EXPECT_EQ(bought->GetMode(), int(RaceMode::Drift)) << c.mName;
        EXPECT_TRUE(mRecorder->mDone) << "customisation's end ends the lot";
        TearDown();
        SetUp();
    }
}

TEST_F(CarFlows, OnlyADriveTrainOneCarOffersDrift) {
    const struct {
        int mDriveTrain;
        bool mDrift;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        AddLot({{"ALPHA", c.mDriveTrain, 100}});
        gTheDALManager.ServeInt(DALCareer::kCash, 1000);
        Lot* lot = StartLot();
        // Mind the script names: the icon is expected to run INACTIVE for the car that offers
        // drift and ACTIVE for those that do not.
        EXPECT_TRUE(Runs(FECarLot::kPackage, "MODE_ICON_DRIFT", c.mDrift ? "INACTIVE" : "ACTIVE")) << c.mDriveTrain;
        lot->HandlePadAccept();
        Pump();
        ASSERT_EQ(lot->GetCurrentState(), Lot::kStateModeSelect);
        EXPECT_EQ(DriftEnabled(), c.mDrift) << c.mDriveTrain;
        const FEObject* current = FE::Button::GetCurrentButton(FEModeSelectDialog::kPackage);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->mNameHash, FEModeSelectDialog::kGripButton) << "the choice starts on grip";
        lot->HandlePadBack();
        Pump();
        // Back from the mode choice returns to the lot without ending the flow.
        EXPECT_EQ(lot->GetCurrentState(), Lot::kStateLot);
        TearDown();
        SetUp();
    }
}

TEST_F(CarFlows, ALockedCarAndATwentyFourthPurchaseAreRefused) {
    // ALPHA sorts before BETA, so the lot opens on the locked car. Both cost 100 against 1000
    // cash, so neither refusal can come from the price.
    AddLot({{"ALPHA", 0, 100, false}, {"BETA", 0, 100}});
    gTheDALManager.ServeInt(DALCareer::kCash, 1000);
    Lot* lot = StartLot();
    ASSERT_TRUE(lot->IsLocked());
    EXPECT_TRUE(Runs(FECarLot::kPackage, "LOCK_ICON", "SHOW"));
    lot->HandlePadAccept();
    Pump();
    EXPECT_EQ(lot->GetCurrentState(), Lot::kStateLot);
    // Asserted first because front() on an empty vector is undefined.
    ASSERT_FALSE(sSounds.empty());
    EXPECT_EQ(sSounds.front(), Lot::kSoundRefused);
    lot->HandlePadRight(0);
    EXPECT_FALSE(lot->IsLocked());
    EXPECT_TRUE(Runs(FECarLot::kPackage, "LOCK_ICON", "HIDE"));
    // Fills the purchase limit directly in the database, past the lot's own checks. sLotCars keeps
    // the order given to AddLot, so index 1 is BETA, the unlocked car now shown.
    for (int i = 0; i < CarDB::kMaxPurchasedCars; ++i)
        ASSERT_NE(CarDB::ActiveDatabase().CreateNewCustomCar(sLotCars[1].mHandle), nullptr) << i;
    sSounds.clear();
    lot->HandlePadAccept();
    Pump();
    EXPECT_EQ(lot->GetCurrentState(), Lot::kStateMaxCars);
    ASSERT_FALSE(sSounds.empty());
    EXPECT_EQ(sSounds.front(), Lot::kSoundRefused);
    Answer(lot, 0);
    EXPECT_EQ(lot->GetCurrentState(), Lot::kStateLot);
    EXPECT_EQ(Cash(), 1000);
    EXPECT_TRUE(sCustomized.empty());
}

TEST_F(CarFlows, AnEmptyDriveTrainListShowsNoCarAndRefusesAccept) {
    AddLot({{"ALPHA", 1, 100}});
    gTheDALManager.ServeInt(DALCareer::kCash, 1000);
    Lot* lot = StartLot();
    // From all cars, one step left gives drive train 0, and the lot's one car has drive train 1.
    lot->HandleLTrigger(); // drive train 0: none
    ASSERT_EQ(lot->GetFilter(), 0);
    EXPECT_EQ(lot->GetShownCar(), nullptr);
    sSounds.clear();
    lot->HandlePadAccept();
    lot->HandlePadButton(4);
    Pump();
    EXPECT_EQ(lot->GetCurrentState(), Lot::kStateLot);
    // The two presses together must make exactly one sound, the refusal.
    EXPECT_EQ(sSounds, std::vector<int>{Lot::kSoundRefused});
    // Stepping through an empty list must leave the index at 0; there is no last car to wrap to.
    lot->HandlePadRight(0);
    EXPECT_EQ(lot->GetCurrentIndex(), 0);
}

TEST_F(CarFlows, ACarTheDatabaseCannotMakeCostsNothing) {
    AddLot({{"ALPHA", 1, 100}});
    gTheDALManager.ServeInt(DALCareer::kCash, 1000);
    Lot* lot = StartLot();
    // The mode choice is opened while the database still has room, so the failure strikes at the
    // purchase itself, after the checks made on accept have passed.
    lot->HandlePadAccept();
    Pump();
    ASSERT_EQ(lot->GetCurrentState(), Lot::kStateModeSelect);
    // Every car record taken: the purchase makes no car.
    while (FECarRecord* filler = CarDB::ActiveDatabase().CreateNewCarRecord()) filler->mFlags = 0xF0020;
    sSounds.clear();
    lot->HandleButtonPressed(FEModeSelectDialog::kGripButton);
    Pump();
    // Cash may be taken only once the car exists; with no record made, the flow refuses, opens no
    // customisation and returns to the lot.
    EXPECT_EQ(Cash(), 1000);
    EXPECT_TRUE(sCustomized.empty());
    EXPECT_EQ(sSounds, std::vector<int>{Lot::kSoundRefused});
    EXPECT_EQ(lot->GetCurrentState(), Lot::kStateLot);
}

TEST_F(CarFlows, AnotherDialogButtonBuysNothing) {
    AddLot({{"ALPHA", 1, 100}});
    gTheDALManager.ServeInt(DALCareer::kCash, 1000);
    Lot* lot = StartLot();
    lot->HandlePadAccept();
    Pump();
    // A hash that belongs to none of the dialog's buttons. GetButtonPressed maps it to
    // RaceMode::Any, which the flow must treat as no choice, leaving the dialog up.
    lot->HandleButtonPressed(0x12345678);
    Pump();
    EXPECT_EQ(lot->GetCurrentState(), Lot::kStateModeSelect);
    EXPECT_EQ(Cash(), 1000);
    EXPECT_EQ(Lot::GetButtonPressed(0x12345678), RaceMode::Any);
    EXPECT_EQ(Lot::GetButtonPressed(FEModeSelectDialog::kSpeedButton), RaceMode::Speed);
    EXPECT_EQ(Lot::GetButtonPressed(FEModeSelectDialog::kDragButton), RaceMode::Drag);
}

// ---- Car select -------------------------------------------------------------------------

TEST_F(CarFlows, CarSelectHoldsOnlyThePlaceholderWhateverIsPressed) {
    AddLot(kTwoMakers); // stock cars in the database: none is taken into the list
    auto* select = Start<FECarSelectStateManager>([](FEStateManager* parent, int entry) -> FEStateManager* { return new FECarSelectStateManager(parent, entry); });
    ASSERT_EQ(select->GetCars().CountElements(), 1);
    ASSERT_NE(select->GetCurrent(), nullptr);
    EXPECT_EQ(select->GetCurrent()->mHandle, FECarSelectStateManager::kNoCar);
    EXPECT_EQ(select->GetBustedManager().mCarRecord, nullptr);
    EXPECT_FALSE(select->BuildCarList());
    // Compared by address after the four presses, so replacing the placeholder by an equal one
    // would also fail the test.
    const SelectableCar* only = select->GetCurrent();
    select->HandlePadLeft(0);
    select->HandlePadRight(0);
    select->HandlePadUp();
    select->HandlePadDown();
    EXPECT_EQ(select->GetCurrent(), only);
    EXPECT_EQ(select->GetFilter(), FECarSelectStateManager::kStockCarsFilter);
    EXPECT_EQ(select->GetCars().CountElements(), 1);
    // HandleNotifySound returns the sound to play: -1 silences the message, while other messages
    // get back the sound passed in.
    for (u32 silent : FECarSelectStateManager::kSilentMessages) EXPECT_EQ(select->HandleNotifySound(silent, 5), -1);
    EXPECT_EQ(select->HandleNotifySound(0x610FB239, 5), 5) << "any other message plays its sound";
    select->HandlePadBack();
    Pump();
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_EQ(mRecorder->mCode, FECarSelectStateManager::kExitBackedOut);
}

// ---- My cars ----------------------------------------------------------------------------

TEST_F(CarFlows, LeavingMyCarsSavesOnlyWhenCustomisationChangedTheDatabase) {
    const struct {
        const char* mName;
        // Runs while customisation is open, after the snapshot has been taken; null leaves the
        // database as it was.
        void (*mChange)();
        std::vector<int> mSaves;
    } cases[] = {
        {"nothing changed", nullptr, {}},
        {"a part bought", [] {
             FEPlayerCarDB& db = CarDB::ActiveDatabase();
             db.AddPartToInventory(db.GetCustomizationRec(*db.GetCarRecordByHandle(sOwned))->mPartList, 42, 0);
         },
         {FEMyCarsStateManager::kMemcardSave}},
    };
    for (const auto& c : cases) {
        // The car is made before the flow starts, so it is already part of the snapshot and does
        // not count as a change itself.
        sOwned = OwnedCar();
        // Set again in each case, because SetUp turns it off.
        sHoldCustomize = true;
        auto* mine = Start<FEMyCarsStateManager>(&FEMyCarsStateManager::Create);
        ASSERT_TRUE(mine->HasSnapshot());
        mine->HandleOptionSelected(sOwned, FEStateManager::kGenericButton);
        Pump();
        ASSERT_EQ(sCustomized.size(), 1u) << c.mName;
        EXPECT_FALSE(sCustomized[0].mFromCarLot);
        ASSERT_NE(sHeldCustomize, nullptr);
        EXPECT_FALSE(cFEng::Get().IsPackagePushed(FEMyCarsStateManager::kPackage)) << "customisation took the screen";
        if (c.mChange) c.mChange();
        // Ends the held customisation by hand; the flow must bring its own package back and stay
        // open.
        sHeldCustomize->Exit(0, false);
        Pump();
        EXPECT_TRUE(cFEng::Get().IsPackagePushed(FEMyCarsStateManager::kPackage)) << "the list is back";
        EXPECT_FALSE(mRecorder->mDone);
        mine->HandlePadBack();
        EXPECT_FALSE(mine->HasSnapshot()) << "Back frees the snapshot whether it saves or not";
        Pump();
        EXPECT_EQ(sCarFlowSaves, c.mSaves) << c.mName;
        EXPECT_TRUE(mRecorder->mDone) << c.mName;
        TearDown();
        SetUp();
    }
}

TEST_F(CarFlows, AnEmptySlotOpensCarSelectOnlyWithTheGenericButton) {
    const struct {
        int mPad;
        bool mCarSelect;
    } cases[] = {{FEStateManager::kGenericButton, true}, {FEStateManager::kAccept, false}, {5, false}, {1, false},
                 {0, false}, {FEStateManager::kNone, false}};
    for (const auto& c : cases) {
        auto* mine = Start<FEMyCarsStateManager>(&FEMyCarsStateManager::Create);
        // No car was made, so this picks an empty slot. Five of the six pads must do nothing at
        // all: no child flow and the list still current.
        mine->HandleOptionSelected(FEMyCarsStateManager::kNoCar, c.mPad);
        Pump();
        FEStateManager* child = mine->GetActiveChild();
        // The null test comes first, as no child means there is no name to read.
        EXPECT_EQ(child != nullptr && std::string(child->GetFlowName()) == "FECarSelectStateManager", c.mCarSelect)
            << c.mPad;
        if (!c.mCarSelect) {
            EXPECT_EQ(child, nullptr) << c.mPad;
            EXPECT_EQ(mine->GetCurrentState(), FEMyCarsStateManager::kStateList) << c.mPad;
        }
        EXPECT_TRUE(sCustomized.empty());
        EXPECT_EQ(mine->GetSelectedHandle(), FEMyCarsStateManager::kNoCar);
        // With no car selected this message is silenced; the dialog test below shows it passing
        // its sound through once a car is.
        EXPECT_EQ(mine->HandleNotifySound(FEMyCarsStateManager::kQuietWithoutCar, 5), -1);
        TearDown();
        SetUp();
    }
}

TEST_F(CarFlows, OnACarOnlyTheGenericButtonFiveAndOneDoAnything) {
    // The generic button starts customisation as a child but leaves the state on the list, whereas
    // 5 changes the state without a child and 1 does both.
    const struct {
        int mPad;
        const char* mChild; // null: none
        int mState;
    } cases[] = {{FEStateManager::kGenericButton, "FEStateManager", FEMyCarsStateManager::kStateList},
                 {5, nullptr, FEMyCarsStateManager::kStateDialog},
                 {1, "FEPhotoModeStateManager", FEMyCarsStateManager::kStatePhotoMode},
                 {FEStateManager::kAccept, nullptr, FEMyCarsStateManager::kStateList},
                 {0, nullptr, FEMyCarsStateManager::kStateList},
                 {FEStateManager::kLTrigger, nullptr, FEMyCarsStateManager::kStateList}};
    for (const auto& c : cases) {
        const u32 owned = OwnedCar();
        sHoldCustomize = true;
        auto* mine = Start<FEMyCarsStateManager>(&FEMyCarsStateManager::Create);
        mine->HandleOptionSelected(owned, c.mPad);
        Pump();
        EXPECT_EQ(mine->GetSelectedHandle(), owned);
        FEStateManager* child = mine->GetActiveChild();
        if (c.mPad == FEStateManager::kGenericButton) {
            // Compared by pointer with the flow the hook returned, so the name in the table is not
            // used for this case.
            EXPECT_EQ(child, sHeldCustomize) << "customisation of the car";
            EXPECT_EQ(sCustomized.size(), 1u);
        } else if (c.mChild) {
            ASSERT_NE(child, nullptr) << c.mPad;
            EXPECT_STREQ(child->GetFlowName(), c.mChild) << c.mPad;
        } else {
            EXPECT_EQ(child, nullptr) << c.mPad;
        }
        EXPECT_EQ(mine->GetCurrentState(), c.mState) << c.mPad;
        EXPECT_TRUE(c.mPad == FEStateManager::kGenericButton || sCustomized.empty()) << c.mPad;
        TearDown();
        SetUp();
    }
}

TEST_F(CarFlows, ConfirmingTheCarDialogRebuildsTheListAndCancellingDoesNot) {
    const struct {
        int mButton;
        bool mRebuild;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        const u32 owned = OwnedCar();
        auto* mine = Start<FEMyCarsStateManager>(&FEMyCarsStateManager::Create);
        mine->HandleOptionSelected(owned, 5);
        Pump();
        ASSERT_EQ(mine->GetCurrentState(), FEMyCarsStateManager::kStateDialog);
        // Created after the dialog is up, so refresh messages from opening the list are not
        // counted, just those that follow the answer.
        CarFlowMessageLog log;
        Answer(mine, c.mButton);
        EXPECT_EQ(mine->GetCurrentState(), FEMyCarsStateManager::kStateList);
        // Button 1 confirms and must send at least one refresh, how many is left open; button 0
        // cancels and must send none.
        EXPECT_EQ(log.TimesSent(FeMyCarsManager::kRefreshMessage) > 0, c.mRebuild) << c.mButton;
        EXPECT_EQ(mine->HandleNotifySound(FEMyCarsStateManager::kQuietWithoutCar, 5), 5) << "a car is selected";
        TearDown();
        SetUp();
    }
}

} // namespace
