// Tuning: the slider rows' steps and locks, the four groups, the reset, the
// garage's cart item and its checkout, and the pause menu's way in with the
// raced car taking each change. The slider groups and the slider list come
// from a small vault of their own; the screen runs on its sample package.
#include "fe/garage/tuning.h"

#include "cars/data/car_attrib_format.h"
#include "cars/data/vehicle_customizations.h"
#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "fe/garage/car_customize.h"
#include "fe/ingame/flows/pause_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/simable.h"
#include "sim/sim/body_test_stubs.h"
#include "physics/performance/performance_format.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"
#include "tools/fng/fng_garage_screen_packages.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using TS = TuningSelectablePart;

// Drives the slider rows, the tuning screen and its flow with pad messages, then reads the outcome
// from the part, the cart, the car record or a stub of the raced car. SetUp loads the vault built
// by TuningVault, whose keys come from the short slider names used in the tests. A test either
// hands a ready part to Screen, or starts a flow and lets it set up the screen; the flow has to
// exist before the package is loaded. Tests that loop over whole cases call TearDown and SetUp
// themselves, so no case inherits cars, hooks or screens from the one before.
constexpr u32 kPhysicsSliderClass = stringhash32("physics_tuning_slider");
constexpr u32 kTunedCar = stringhash32("tuned_car");

u32 SliderKey(const char* name) { return stringhash32(name); }

// The title and description are the key with one bit flipped, so they differ from the key and a
// mix-up of the fields shows. A given title replaces the derived one, which is how "ride" becomes
// the ride height row.
FETuningSliderRecord Slider(const char* name, u32 title = 0) {
    FETuningSliderRecord r;
    r.mSliderClass = kPhysicsSliderClass;
    r.mSliderKey = SliderKey(name);
    r.mTitle = title ? title : SliderKey(name) ^ 0x1u;
    r.mFirstEndLabel = 0x100u;
    r.mSecondEndLabel = 0x200u;
    r.mDescription = SliderKey(name) ^ 0x2u;
    return r;
}

// The order here is the row order on the screen and the index order in the vault. "locked" is an
// ordinary slider: it is locked only in tests that give it no range. In the drivetrain "final"
// must stay at index 6, after six gears, because the screen's list is checked against that
// position.
const std::vector<FETuningSliderRecord>& GroupSliders(int group) {
    static const std::vector<FETuningSliderRecord> groups[4] = {
        {Slider("ride", TuningKeys::kRideHeightTitle), Slider("springs"), Slider("locked")},
        {Slider("boost")},
        {Slider("gear1"), Slider("gear2"), Slider("gear3"), Slider("gear4"), Slider("gear5"), Slider("gear6"),
         Slider("final")},
        {Slider("bias"), Slider("pressure")},
    };
    return groups[group];
}

// Builds three classes of data: the four slider groups, one flat list naming the same sliders, and
// an empty vehicle collection for the test car. The groups and the list are filled from
// GroupSliders in one loop, so they cannot disagree. With the groups as they stand, the list gets
// 3 + 1 + 7 + 2 = 13 entries.
kltools::BuiltVault TuningVault() {
    kltools::VaultWriter v("db");
    // The sizes declared here must match the bytes written below: 28 for a whole slider record, 12
    // for a reference of three words.
    v.AddDatabase(3, {{"fe_slider", 28}, {"Attrib::RefSpec", 12}});
    for (u32 cls : {TuningKeys::kSlidersClass, CarAttrib::kSliderListClass, Attrib::Gen::kPVehicleClass}) {
        kltools::AttribClassSpec c;
        c.mKey = cls;
        c.mTableSlots = 4;
        v.AddClass(c);
    }
    std::vector<u8> list;
    u16 listed = 0;
    for (int g = 0; g < 4; ++g) {
        const auto& sliders = GroupSliders(g);
        std::vector<u8> bytes(sliders.size() * sizeof(FETuningSliderRecord));
        // The records go in as raw bytes, the form ReadTuningSliderRecord copies back out with
        // memcpy.
        std::memcpy(bytes.data(), sliders.data(), bytes.size());
        kltools::AttribCollectionSpec c;
        c.mKey = Attrib::StringToKey(TuningKeys::kGroupNames[g]);
        c.mClass = TuningKeys::kSlidersClass;
        c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(TuningKeys::kSliderArray, stringhash32("fe_slider"), 28,
                                                               u16(sliders.size()), bytes));
        v.AddCollection(c);
        for (const FETuningSliderRecord& r : sliders) {
            // A reference is class, key and a cache word left at 0, matching the first three words
            // of the slider record.
            const u32 words[3] = {r.mSliderClass, r.mSliderKey, 0};
            list.insert(list.end(), reinterpret_cast<const u8*>(words), reinterpret_cast<const u8*>(words) + 12);
            ++listed;
        }
    }
    kltools::AttribCollectionSpec sliders;
    sliders.mKey = kTuningSliderListKey;
    sliders.mClass = CarAttrib::kSliderListClass;
    sliders.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(CarAttrib::kSliders, stringhash32("Attrib::RefSpec"), 12, listed, list));
    v.AddCollection(sliders);
    // The vehicle has no entries of its own. It exists so that looking up kTunedCar finds a
    // collection, in contrast to the key 0x0BAD used further down.
    kltools::AttribCollectionSpec car;
    car.mKey = kTunedCar;
    car.mClass = Attrib::Gen::kPVehicleClass;
    v.AddCollection(car);
    return v.Build();
}

// A raced car with the engine, the chassis, both or neither, counting the reloads.
class RacedCar : public UCOM::Object, public ISimable {
public:
    // Stands in for the car's engine and counts SetAttributes calls, which is how a test sees that
    // a tuning change reached the raced car. The other getters return fixed values.
    struct Engine : IEngine {
        explicit Engine(UCOM::Object* o) : IEngine(o) {}
        void SetAttributes(const Attrib::Gen::pvehicle&) override { ++mReloads; }
        float GetNOSBoost() const override { return 1.0f; }
        float GetThrottle() const override { return 0.0f; }
        int mReloads = 0;
    };
    struct Chassis : SimTest::ChassisStub {
        explicit Chassis(UCOM::Object* o) : ChassisStub(o) {}
        void SetAttributes(const Attrib::Gen::pvehicle&) override { ++mReloads; }
        int mReloads = 0;
    };
    // An interface left out is never created on the object, so code asking the car for its engine
    // or chassis finds none. Both are members, so they are destroyed before the UCOM::Object base
    // they were constructed with.
    RacedCar(bool engine, bool chassis) : UCOM::Object(4), ISimable(this) {
        if (engine) mEngine = std::make_unique<Engine>(this);
        if (chassis) mChassis = std::make_unique<Chassis>(this);
    }
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    // A car without the interface reports 0, so tests can add both counts without checking for
    // null.
    int EngineReloads() const { return mEngine ? mEngine->mReloads : 0; }
    int ChassisReloads() const { return mChassis ? mChassis->mReloads : 0; }

    std::unique_ptr<Engine> mEngine;
    std::unique_ptr<Chassis> mChassis;
};

class Tuning : public WidgetTest::Fixture {
protected:
    // The counting allocator has to be in place before the vault loads, so that the attribute data
    // are allocated from it. The database left by the base fixture is destroyed first for the same
    // reason: its memory belongs to the previous allocator.
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        AttribTest::DestroyDatabase();
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({TuningVault()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        CarCustomizeManager::ResetForTests();
        // These hooks replace the performance calculation, the game mode query and the scene check
        // with fixed answers, so the tests need neither a running game nor a loaded scene.
        CarCustomizeManager::sCalls.mPerformance = [](RideInfo&, u32, int) { return 0.0f; };
        CarCustomizeManager::sCalls.mIsGameMode = [](int) { return false; };
        CarCustomizeManager::sCalls.mSceneExists = [] { return false; };
    }
    void TearDown() override {
        // The flow goes first, while the car records, the served values and the attribute data it
        // may refer to still exist.
        mFlow.reset();
        CarCustomizeManager::ResetForTests();
        TS::sCalls = TS::Calls{};
        gTheDALManager.UnserveAll();
        CarDB::ActiveDatabase().DeleteAllCars();
        CarDB::ActiveDatabase().DeleteAllCustomizations();
        // The data go before the front end's own tear-down gives its memory back.
        mVault.reset();
        AttribTest::DestroyDatabase();
        // The previous allocator returns only after the vault and the database are gone, since
        // both must be freed by the allocator that was active when they were loaded.
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
        WidgetTest::Fixture::TearDown();
    }

    // A started flow has pushed the package itself: pushed again, it would
    // make a second screen, and the first would never be deleted.
    void LoadPackage() {
        // Having a flow is taken to mean that it has already been started. A test that creates
        // mFlow without starting it cannot load the package through here.
        const bool flowPushed = mFlow != nullptr;
        Load(kltools::FngGarageScreenDescription(FECustomizeTuning::kPackage), FECustomizeTuning::kPackage, 10,
             "FONT_ZQF_BODY", !flowPushed);
        // The flow's push is still queued at this point; servicing the engine carries it out and
        // constructs the screen, which sets sInstance.
        if (flowPushed) cFEng::Get().Service(0);
    }
    // The screen on its package, set up with the part (taken) as from the pause menu or the garage.
    FECustomizeTuning* Screen(TS* part, bool preview = false, u32 vehicleKey = 0) {
        // The package must be loaded before sInstance is read, as the screen is created by the
        // push. With a flow present, this call replaces the part the flow would have given the
        // screen with the one passed in.
        LoadPackage();
        FECustomizeTuning* s = FECustomizeTuning::sInstance;
        EXPECT_NE(s, nullptr);
        if (s == nullptr) return nullptr;
        RideInfo car;
        s->Setup(part, &car, vehicleKey, DALVehicleCommands::CarInfo{}, preview);
        return s;
    }
    static TS* Part(std::initializer_list<std::pair<const char*, float>> values,
                    std::initializer_list<std::pair<const char*, std::pair<float, float>>> ranges) {
        // The cast chooses the constructor taking a customisation record, because a bare nullptr
        // would fit both pointer overloads. With no record nothing is loaded, so the part holds
        // just the values given here. Sliders not named in the ranges stay at 0..0 and appear
        // locked. The caller passes the raw pointer on to Screen, whose Setup takes it over.
        auto* p = new TS(static_cast<FECarCustomizationRecord*>(nullptr), BLUEPRINT_0);
        for (const auto& [name, v] : values) p->SetTuning(SliderKey(name), v);
        for (const auto& [name, r] : ranges) p->SetRange(SliderKey(name), r.first, r.second);
        return p;
    }
    void Send(FECustomizeTuning* s, const char* message) { s->NotificationMessage(FEHashUpper(message), nullptr, 0, 0); }
    bool Runs(const char* object, const char* script) const {
        return FE::Object::IsScriptSet(Find(object), FEHashUpper(script));
    }
    // Lists the slider keys in row order, so a comparison catches a wrong order as well as a
    // missing or extra row.
    std::vector<u32> RowKeys(FECustomizeTuning* s) {
        std::vector<u32> keys;
        for (int i = 0; i < s->CountData(); ++i) keys.push_back(s->GetRow(i)->GetRef());
        return keys;
    }
    // A career car with a customisation record whose active blueprint is given.
    FECarRecord* AddCar(int activeBlueprint, u32 flags = CarDB::kFilterCareer) {
        FEPlayerCarDB& db = CarDB::ActiveDatabase();
        FECarRecord* car = db.CreateNewCarRecord();
        FECarCustomizationRecord* custom = db.CreateNewCustomizationRecord();
        car->mFlags = flags;
        car->mVehicleKey = kTunedCar;
        // The car refers to its customisation by handle, which is what GetCustomizationRec
        // follows; without this link the car would count as having no record.
        car->mCustomization = custom->GetHandle();
        custom->mActive = activeBlueprint;
        // The pause menu's flow receives no car, so it has to learn the current one from the
        // served career value.
        gTheDALManager.ServeInt(DALCareer::kCar, int(car->mHandle));
        return car;
    }
    FECarCustomizationRecord* Record(FECarRecord* car) { return CarDB::ActiveDatabase().GetCustomizationRec(*car); }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    std::unique_ptr<FECustomizeTuningStateManager> mFlow;
};

// ---- Slider rows ----

TEST(TuningSliderStep, OnePressMovesATenthStopsAtZeroWhenCrossingItAndKeepsTheBounds) {
    const struct {
        float mFrom, mLower, mUpper;
        int mDirection;
        float mWant;
    } cases[] = {
        {-0.05f, -1.0f, 1.0f, 1, 0.0f},  {0.0f, -1.0f, 1.0f, 1, 0.1f},   {0.05f, -1.0f, 1.0f, -1, 0.0f},
        {0.0f, -1.0f, 1.0f, -1, -0.1f},  {1.0f, -1.0f, 1.0f, 1, 1.0f},   {0.95f, -1.0f, 1.0f, 1, 1.0f},
        {-0.95f, -1.0f, 1.0f, -1, -1.0f}, {0.0005f, -1.0f, 1.0f, 0, 0.0f}, {-0.0009f, -1.0f, 1.0f, 0, 0.0f},
        {0.0f, 0.0f, 0.0f, 1, 0.0f},     {0.0f, 0.0f, 0.0f, -1, 0.0f},   {0.3f, -0.5f, 0.3f, 1, 0.3f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WMTuningSlider::Step(c.mFrom, c.mLower, c.mUpper, c.mDirection), c.mWant)
            << c.mFrom << " in " << c.mLower << ".." << c.mUpper << " by " << c.mDirection;
}

TEST_F(Tuning, ALockedSliderShowsItsLockAndHelpWhileCurrentAndNeitherPressMovesIt) {
    // "locked" is left without a range, so both its limits are 0, its bars scale to 1 + 0 and 1 -
    // 0, and IsLocked holds. The lock objects count rows from 1, so LOCK_GROUP_3 belongs to row
    // index 2.
    FECustomizeTuning* s = Screen(Part({}, {{"ride", {-1.0f, 1.0f}}, {"springs", {-1.0f, 1.0f}}}));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Runs("LOCK_GROUP_1", "HIDE"));
    EXPECT_TRUE(Runs("LOCK_GROUP_3", "SHOW")) << "no range: locked";
    EXPECT_TRUE(Runs("LOCK_HELP", "HIDE")) << "the ride height is current";
    Send(s, "PAD_DOWN");
    Send(s, "PAD_DOWN");
    ASSERT_EQ(s->GetCurrentIndex(), 2);
    EXPECT_TRUE(s->GetCurrentRow()->IsLocked());
    // The help follows the current row: it was hidden on the ride height and appears once the
    // cursor reaches the locked row.
    EXPECT_TRUE(Runs("LOCK_HELP", "SHOW"));
    for (const char* press : {"PAD_RIGHT", "PAD_LEFT", "PAD_RIGHT"}) {
        Send(s, press);
        EXPECT_EQ(s->GetPart()->GetTuningValue(SliderKey("locked")), 0.0f) << press;
    }
}

TEST_F(Tuning, PressesThatCrossZeroStopAtExactlyZeroAndTheLimitHolds) {
    // Here "locked" does get a range, so it behaves as a free slider and starts at its upper limit
    // of 1.
    FECustomizeTuning* s = Screen(Part({{"springs", -0.05f}, {"locked", 1.0f}},
                                       {{"ride", {-1.0f, 1.0f}}, {"springs", {-1.0f, 1.0f}}, {"locked", {-1.0f, 1.0f}}}));
    ASSERT_NE(s, nullptr);
    const u32 springs = SliderKey("springs"), top = SliderKey("locked");
    Send(s, "PAD_DOWN");
    Send(s, "PAD_RIGHT");
    // Starting at -0.05, the step would land on 0.05; crossing 0 stops it there, so a second press
    // is needed to reach 0.1.
    EXPECT_EQ(s->GetPart()->GetTuningValue(springs), 0.0f);
    Send(s, "PAD_RIGHT");
    EXPECT_FLOAT_EQ(s->GetPart()->GetTuningValue(springs), 0.1f);
    Send(s, "PAD_LEFT");
    EXPECT_EQ(s->GetPart()->GetTuningValue(springs), 0.0f) << "0.1 back: 0 exactly";
    Send(s, "PAD_DOWN");
    Send(s, "PAD_RIGHT");
    EXPECT_EQ(s->GetPart()->GetTuningValue(top), 1.0f) << "at the upper limit right keeps it";
    Send(s, "PAD_LEFT");
    EXPECT_FLOAT_EQ(s->GetPart()->GetTuningValue(top), 0.9f);
}

// The ride height runs from 0 to 1 and its slider from -1 to 1, so the slider shows 2 * 0.25 - 1 =
// -0.5. The value comes from SetRideHeight and not from an entry for "ride", which this part does
// not have.
TEST_F(Tuning, ARideHeightOfAQuarterShowsTheRideHeightSliderAtMinusAHalf) {
    TS* part = Part({}, {{"ride", {-1.0f, 1.0f}}});
    part->SetRideHeight(0.25f);
    FECustomizeTuning* s = Screen(part);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->GetRow(0)->IsRideHeight());
    EXPECT_FLOAT_EQ(s->GetRow(0)->GetCursorPos(), -0.5f);
}

// ---- Groups ----

TEST_F(Tuning, TheDrivetrainListsTheCarsForwardGearsAndSliderSixAndWithoutAVehicleAllSeven) {
    const struct {
        int mGears; // 0: no hook, the car has no vehicle collection
        std::vector<const char*> mRows;
    } cases[] = {
        {4, {"gear1", "gear2", "gear3", "gear4", "final"}},
        {0, {"gear1", "gear2", "gear3", "gear4", "gear5", "gear6", "final"}},
    };
    for (const auto& c : cases) {
        // The hook is a plain function pointer, so its lambda cannot capture the case; a static
        // carries the gear count in.
        static int sGears;
        sGears = c.mGears;
        TS::sCalls.mNumGears = nullptr;
        if (c.mGears) TS::sCalls.mNumGears = [](const RideInfo&, u32) { return sGears; };
        FECustomizeTuning* s = Screen(Part({}, {}));
        ASSERT_NE(s, nullptr);
        s->SetTuningGroup(TS::kDrivetrain);
        std::vector<u32> want;
        for (const char* n : c.mRows) want.push_back(SliderKey(n));
        EXPECT_EQ(RowKeys(s), want) << c.mGears;
        // The fixture is rebuilt by hand for the next case; the last SetUp is paired with the
        // TearDown the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(Tuning, TheBrakesGroupHidesTheFourthLockAndSendsSetThreeTheOthersSetFour) {
    FECustomizeTuning* s = Screen(Part({}, {}));
    ASSERT_NE(s, nullptr);
    for (int group : {TS::kBrakes, TS::kEngine}) {
        // Purged before the switch, so messages queued by the setup or by the previous group
        // cannot satisfy the checks.
        cFEng::Get().GetEngine()->mMessageQueue.Purge();
        s->SetTuningGroup(group);
        EXPECT_EQ(IsQueued(FEHashUpper("SET_3")), group == TS::kBrakes) << group;
        EXPECT_EQ(IsQueued(FEHashUpper("SET_4")), group != TS::kBrakes) << group;
    }
    // The loop ended on the engine, so the brakes are chosen again. LOCK_GROUP_4 is the fourth
    // row, while TUNING_SLOT_4 is the fourth group, index 3; slot 1 stands for the suspension and
    // must lose its highlight.
    s->SetTuningGroup(TS::kBrakes);
    EXPECT_TRUE(Runs("LOCK_GROUP_4", "HIDE"));
    EXPECT_TRUE(Runs("TUNING_SLOT_4", "HIGHLIGHT"));
    EXPECT_TRUE(Runs("TUNING_SLOT_1", "UNHIGHLIGHT"));
}

TEST_F(Tuning, TheTriggersWrapFromSuspensionToBrakesAndFromBrakesToSuspension) {
    // A tunable car is needed first: without one, Start would end in the dialog state instead of
    // the tuning screen.
    AddCar(0);
    mFlow = std::make_unique<FECustomizeTuningStateManager>(nullptr, 1, nullptr);
    mFlow->Start();
    FECustomizeTuning* s = Screen(Part({}, {}));
    ASSERT_NE(s, nullptr);
    // Group 0 minus one wraps to 3, and the right trigger's 3 plus one wraps to 0. Flow and screen
    // each keep their own current group, so both are checked after each press.
    mFlow->HandleLTrigger();
    EXPECT_EQ(mFlow->GetCurrentGroup(), TS::kBrakes);
    EXPECT_EQ(s->GetCurrentGroup(), TS::kBrakes);
    EXPECT_EQ(static_cast<FEString*>(FE::Object::FindObject(mPackage, FECustomizeTuning::kHeadingObject))->mLabelHash,
              FECustomizeTuning::kGroupHeadings[3]);
    mFlow->HandleRTrigger();
    EXPECT_EQ(mFlow->GetCurrentGroup(), TS::kSuspension);
    EXPECT_EQ(s->GetCurrentGroup(), TS::kSuspension);
}

TEST_F(Tuning, ResetButtonOneZeroesEverySliderOfEveryGroupAndButtonZeroChangesNothing) {
    for (int button : {0, 1}) {
        FECarRecord* car = AddCar(0);
        mFlow = std::make_unique<FECustomizeTuningStateManager>(nullptr, 1, nullptr);
        mFlow->Start();
        // One value is set in each of the four groups while the suspension is on show, so a reset
        // that cleared just the visible rows would leave entries behind.
        TS* part = Part({{"springs", 0.4f}, {"boost", -0.2f}, {"final", 0.3f}, {"pressure", 0.1f}},
                        {{"ride", {-1.0f, 1.0f}}, {"springs", {-1.0f, 1.0f}}});
        part->SetRideHeight(0.8f);
        FECustomizeTuning* s = Screen(part);
        ASSERT_NE(s, nullptr);
        mFlow->HandlePadButton(5);
        ASSERT_EQ(mFlow->GetCurrentState(), FECustomizeTuningStateManager::kStateReset);
        // The question's two buttons, as the dialog names them.
        ScreenConstructorData data{FEDialogScreen::kPackage, nullptr, 0};
        // A dialog object is made by hand so that GetButtonHash can tell the two buttons apart,
        // which the assertion checks; with equal hashes both cases would press the same button. It
        // is released before the fixture is torn down.
        auto dialog = std::make_unique<FEDialogScreen>(&data);
        ASSERT_NE(FEDialogScreen::GetButtonHash(0), FEDialogScreen::GetButtonHash(1));
        mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        dialog.reset();
        if (button == 1) {
            EXPECT_TRUE(s->GetPart()->GetValues().empty());
            EXPECT_EQ(s->GetPart()->GetRideHeight(), 0.5f);
            // A ride height of 0.5 is the middle of the slider: 2 * 0.5 - 1 = 0. Before the reset,
            // 0.8 stood for 0.6.
            EXPECT_EQ(s->GetRow(0)->GetCursorPos(), 0.0f) << "the rebuilt ride-height row";
            // From the pause menu the reset is saved at once.
            EXPECT_EQ(Record(car)->GetBlueprint(0)->GetRideHeight(), 0.5f);
        } else {
            // Four entries remain, so asking the question and declining it neither removed values
            // nor added any.
            EXPECT_EQ(s->GetPart()->GetValues().size(), 4u);
            EXPECT_FLOAT_EQ(s->GetPart()->GetTuningValue(SliderKey("boost")), -0.2f);
            EXPECT_EQ(s->GetPart()->GetRideHeight(), 0.8f);
        }
        TearDown();
        SetUp();
    }
}

// ---- The garage ----

TEST_F(Tuning, LeavingTheGarageScreenPutsOneTuningItemInTheCartAndCheckoutWritesTheBlueprint) {
    FECarCustomizationRecord record;
    // The manager works on blueprint 1 of a local record, so checkout has a target that can be
    // read directly, with no car in the database.
    gCarCustomizeManager.ActivateForRecord(&record, -1, BLUEPRINT_1);
    ShoppingCart& cart = ShoppingCart::sCarts[0];
    const u32 springs = SliderKey("springs");
    Load(kltools::FngGarageScreenDescription(FECustomizeTuning::kPackage), FECustomizeTuning::kPackage, 10,
         "FONT_ZQF_BODY");
    // Two visits with different values show what happens when tuning is already in the cart. Every
    // tuning part returns the same comparison value, so the second visit's -0.6 takes the place of
    // 0.3 instead of adding an item.
    for (float value : {0.3f, -0.6f}) {
        DALVehicleCommands::CarInfo info;
        mFlow = std::make_unique<FECustomizeTuningStateManager>(nullptr, 0, &info);
        // A screen of its own each visit, on the one loaded package.
        ScreenConstructorData data{FECustomizeTuning::kPackage, nullptr, 0};
        auto screen = std::make_unique<FECustomizeTuning>(&data);
        // The screen is built directly and not by a package push, so the flow has to be told of it
        // here; this call gives the screen its part.
        mFlow->HandleScreenConstructed(screen.get());
        TS* part = screen->GetPart();
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(screen->IsPreview());
        part->SetTuning(springs, value);
        part->SetRideHeight(0.7f);
        screen->ClearData(); // the rows would store their own values
        mFlow->HandlePadBack();
        ASSERT_EQ(cart.GetNumItems(), 1) << value;
        auto* carted = dynamic_cast<TS*>(cart.GetItem(0)->GetPart());
        ASSERT_NE(carted, nullptr);
        EXPECT_FLOAT_EQ(carted->GetTuningValue(springs), value) << "the later item replaces the earlier";
    }
    // Both visits' screens are destroyed by now, so the carted part has to be independent of them.
    // Checkout installs it in blueprint 1, and blueprint 0 must still read 0 for the same slider.
    cart.Checkout();
    EXPECT_EQ(cart.GetNumItems(), 0);
    EXPECT_FLOAT_EQ(record.GetBlueprint(1)->GetTuningValue(Attrib::RefSpec(kPhysicsSliderClass, springs)), -0.6f);
    EXPECT_FLOAT_EQ(record.GetBlueprint(1)->GetRideHeight(), 0.7f);
    EXPECT_FLOAT_EQ(record.GetBlueprint(0)->GetTuningValue(Attrib::RefSpec(kPhysicsSliderClass, springs)), 0.0f);
}

// ---- The pause menu ----

TEST_F(Tuning, ThePauseMenusTuningOptionStartsTheTuningFlowAtEntryOne) {
    // The test installs nothing here: the pause flow's hook must already point to the tuning
    // flow's creator.
    ASSERT_NE(gFEPauseFlowCalls.mCreateTuningFlow, nullptr);
    std::unique_ptr<FEStateManager> flow(gFEPauseFlowCalls.mCreateTuningFlow(nullptr, 1));
    auto* tuning = dynamic_cast<FECustomizeTuningStateManager*>(flow.get());
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->GetEntryPoint(), 1);
    EXPECT_EQ(FECustomizeTuningStateManager::sInstance, tuning);
    flow.reset();
    // Destroying the flow must clear the instance pointer, or later code would reach a deleted
    // flow through it.
    EXPECT_EQ(FECustomizeTuningStateManager::sInstance, nullptr);
}

// The three cases fail for different reasons: no car is created for handle 77, a car is marked as
// a preset, and active blueprint 3 means none. All must reach the same dialog state, and pressing
// its button must start a transition out of the flow.
TEST_F(Tuning, APresetCarACarWithoutARecordOrWithoutAnActiveBlueprintGetsDialogOneAndNeverTheScreen) {
    const struct {
        const char* mName;
        int mActive;
        u32 mFlags;
        bool mRecord;
    } cases[] = {
        {"no record", 0, CarDB::kFilterCareer, false},
        {"a preset car", 0, CarDB::kFilterPresets, true},
        {"no active blueprint", 3, CarDB::kFilterCareer, true},
    };
    for (const auto& c : cases) {
        FECarRecord* car = nullptr;
        if (c.mRecord) car = AddCar(c.mActive, c.mFlags);
        else gTheDALManager.ServeInt(DALCareer::kCar, 77);
        // The whole record is kept as bytes, so a write to any blueprint or field shows up, not
        // just a changed slider. Before and after are read from the same object, which makes
        // padding bytes comparable. Without a car both stay unused.
        const std::vector<u8> before = car ? std::vector<u8>(reinterpret_cast<u8*>(Record(car)),
                                                             reinterpret_cast<u8*>(Record(car)) + sizeof(FECarCustomizationRecord))
                                           : std::vector<u8>{};
        mFlow = std::make_unique<FECustomizeTuningStateManager>(nullptr, 1, nullptr);
        mFlow->Start();
        EXPECT_EQ(mFlow->GetCurrentState(), FECustomizeTuningStateManager::kStateCannotTune) << c.mName;
        cFEng::Get().Service(0);
        EXPECT_EQ(FECustomizeTuning::sInstance, nullptr) << c.mName;
        mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(0));
        EXPECT_NE(mFlow->GetTransition(), FEStateManager::kIdle) << c.mName << ": the dialog's button leaves";
        if (car) {
            const std::vector<u8> after(reinterpret_cast<u8*>(Record(car)),
                                        reinterpret_cast<u8*>(Record(car)) + sizeof(FECarCustomizationRecord));
            EXPECT_EQ(after, before) << c.mName << ": nothing written";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Tuning, FromThePauseMenuEachChangeReachesTheRacedCarsEngineAndChassisAndLeavingSavesTheBlueprint) {
    FECarRecord* car = AddCar(2);
    mFlow = std::make_unique<FECustomizeTuningStateManager>(nullptr, 1, nullptr);
    mFlow->Start();
    ASSERT_EQ(mFlow->GetCurrentState(), FECustomizeTuningStateManager::kStateTuning);
    EXPECT_EQ(mFlow->GetBlueprint(), BLUEPRINT_2);
    // Declared before the player, so the player, which refers to it, is destroyed first.
    RacedCar raced(true, true);
    PlayerTest::LocalPlayer player(&raced);
    LoadPackage();
    FECustomizeTuning* s = FECustomizeTuning::sInstance;
    ASSERT_NE(s, nullptr);
    // Called by hand to let the flow give the screen its part; the screen must then be in the mode
    // that applies changes directly, hence no preview.
    mFlow->HandleScreenConstructed(s);
    EXPECT_FALSE(s->IsPreview());
    // The range is set by hand so that the ride height can move. Rows take their limits when they
    // are built, so the group has to be set again afterwards for the new range to count.
    s->GetPart()->SetRange(SliderKey("ride"), -1.0f, 1.0f);
    s->SetTuningGroup(TS::kSuspension);
    // Opening the screen may already have reloaded the car, so the count is taken as a base and
    // the press must add exactly one to each interface.
    const int reloads = raced.EngineReloads();
    EXPECT_EQ(raced.ChassisReloads(), reloads);
    Send(s, "PAD_RIGHT");
    EXPECT_EQ(raced.EngineReloads(), reloads + 1);
    EXPECT_EQ(raced.ChassisReloads(), reloads + 1);
    Send(s, "PAD_RIGHT");
    mFlow->HandlePadBack();
    // Two steps from 0 bring the slider to 0.2, which is stored as (1 + 0.2) * 0.5 = 0.6.
    // Blueprint 0 keeps the default of 0.5.
    EXPECT_FLOAT_EQ(Record(car)->GetBlueprint(2)->GetRideHeight(), 0.6f) << "the ride height shown, two steps up";
    EXPECT_FLOAT_EQ(Record(car)->GetBlueprint(0)->GetRideHeight(), 0.5f) << "only the active blueprint";
}

// Each opening of the pause menu's tuning reads the blueprint, and back
// writes what the screen shows: a step saved once is shown and kept by the
// next opening, however many presses each opening took.
TEST_F(Tuning, AReopenedTuningShowsTheSavedRideHeightStepAndBackKeepsIt) {
    FECarRecord* car = AddCar(1);
    const Attrib::RefSpec ride(kPhysicsSliderClass, SliderKey("ride"));
    bool loaded = false;
    // open PRESSES...: the pause menu's tuning opened, the ride height pressed, back.
    auto open = [&](std::initializer_list<const char*> presses) -> float {
        mFlow = std::make_unique<FECustomizeTuningStateManager>(nullptr, 1, nullptr);
        mFlow->Start();
        // The package's data stay loaded after the first opening; a later one only pushes it.
        if (loaded) cFEng::Get().Service(0);
        else LoadPackage();
        loaded = true;
        FECustomizeTuning* s = FECustomizeTuning::sInstance;
        // A value outside the slider's -1..1 range makes the comparison fail clearly if no screen
        // appeared.
        if (s == nullptr) return -9.0f;
        mFlow->HandleScreenConstructed(s);
        s->GetPart()->SetRange(SliderKey("ride"), -1.0f, 1.0f);
        s->SetTuningGroup(TS::kSuspension);
        // Read before the presses and after the group is rebuilt, since a row built without the
        // range would be locked.
        const float shown = s->GetRow(0)->GetCursorPos();
        for (const char* press : presses) Send(s, press);
        mFlow->HandlePadBack();
        mFlow.reset();
        // Without a parent the flow leaves its screen up: the pause menu's
        // own pop takes it down, as it does before the next opening.
        if (cFEng::Get().IsPackagePushed(FECustomizeTuning::kPackage)) cFEng::Get().QueuePackagePop();
        // The pop is only queued, so it must be serviced here; otherwise the old screen would
        // still be up when the next opening pushes its own.
        cFEng::Get().Service(0);
        return shown;
    };
    const struct {
        std::initializer_list<const char*> mPresses;
        float mShown, mSaved; // the slider as the screen opens, and as back saves it
    } openings[] = {
        {{"PAD_RIGHT"}, 0.0f, 0.1f},
        {{}, 0.1f, 0.1f},
        {{"PAD_DOWN", "PAD_UP"}, 0.1f, 0.1f},
        {{"PAD_LEFT", "PAD_LEFT"}, 0.1f, -0.1f},
        {{}, -0.1f, -0.1f},
    };
    int n = 0;
    for (const auto& o : openings) {
        EXPECT_NEAR(open(o.mPresses), o.mShown, 1e-6f) << "opening " << n;
        const VehicleCustomizations* bp = Record(car)->GetBlueprint(1);
        // The step is saved twice, as the value of the "ride" slider and as the ride height. Both
        // are checked, because a mismatch would make the next opening depend on which one it
        // reads.
        EXPECT_NEAR(bp->GetTuningValue(ride), o.mSaved, 1e-6f) << "opening " << n;
        EXPECT_NEAR(bp->GetRideHeight(), (1.0f + o.mSaved) * 0.5f, 1e-6f) << "opening " << n << ": the same step";
        ++n;
    }
}

// Each case takes away one thing the update needs, and the press must then reload nothing. The sum
// of both counts matters for the cases with one interface missing: the one that is present must
// not be reloaded alone. The last case has a complete car but a vehicle key with no collection in
// the vault.
TEST_F(Tuning, TheRacedCarIsLeftAloneWithoutAPlayerACarEitherInterfaceOrItsVehicle) {
    const struct {
        const char* mName;
        bool mPlayer, mCar, mEngine, mChassis;
        u32 mVehicle;
    } cases[] = {
        {"no local player", false, true, true, true, kTunedCar},
        {"a player driving nothing", true, false, true, true, kTunedCar},
        {"no engine", true, true, false, true, kTunedCar},
        {"no chassis", true, true, true, false, kTunedCar},
        {"no vehicle collection", true, true, true, true, 0x0BADu},
    };
    for (const auto& c : cases) {
        RacedCar raced(c.mEngine, c.mChassis);
        std::unique_ptr<PlayerTest::LocalPlayer> player;
        if (c.mPlayer) player = std::make_unique<PlayerTest::LocalPlayer>(c.mCar ? &raced : nullptr);
        // The ride height gets a range so that the press really changes a value; on a locked row a
        // count of 0 would prove nothing.
        FECustomizeTuning* s = Screen(Part({}, {{"ride", {-1.0f, 1.0f}}}), false, c.mVehicle);
        ASSERT_NE(s, nullptr);
        Send(s, "PAD_RIGHT");
        EXPECT_EQ(raced.EngineReloads() + raced.ChassisReloads(), 0) << c.mName;
        // The player refers to the car on this loop's stack and is dropped before the fixture
        // underneath it is torn down.
        player.reset();
        TearDown();
        SetUp();
    }
}

} // namespace

namespace {

// The sample disc's groups as the screen reads them: the ride height leads
// the suspension under the title the screen knows it by, the drivetrain's
// seven rows end with the final drive, the brakes name the brake slider.
class TuningSampleGroups : public AttribTest::Fixture {};

// Reads the sample pack instead of the test's own vault, so it checks the data the screen's fixed
// positions rest on: the ride height at suspension index 0 and the final drive at drivetrain index
// 6. Index 7 must fail, which proves that the group has exactly seven records.
TEST_F(TuningSampleGroups, TheRideHeightLeadsTheSuspensionAndTheDrivetrainEndsWithTheFinalDrive) {
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    FETuningSliderRecord r;
    ASSERT_TRUE(ReadTuningSliderRecord(TS::kSuspension, 0, r));
    EXPECT_EQ(r.mTitle, TuningKeys::kRideHeightTitle);
    EXPECT_EQ(r.mSliderKey, stringhash32(kltools::kSampleSliderRideHeight));
    EXPECT_EQ(r.mSliderClass, Refactor::Physics::Upgrades::kTuningSliderClass);
    ASSERT_TRUE(ReadTuningSliderRecord(TS::kDrivetrain, 6, r));
    EXPECT_EQ(r.mSliderKey, stringhash32("tuning_final_drive"));
    EXPECT_FALSE(ReadTuningSliderRecord(TS::kDrivetrain, 7, r)) << "gears 1 to 6 and the final drive";
    ASSERT_TRUE(ReadTuningSliderRecord(TS::kEngine, 0, r));
    // The engine's slider belongs to a different class from the ride height's, so a reference must
    // be built from the class in its own record and not from one shared constant.
    EXPECT_EQ(r.mSliderClass, Refactor::Physics::Upgrades::kCurveSliderClass);
    ASSERT_TRUE(ReadTuningSliderRecord(TS::kBrakes, 0, r));
    EXPECT_EQ(r.mSliderKey, stringhash32(kltools::kSampleSliderBrakes));
    EXPECT_NE(r.mTitle, TuningKeys::kRideHeightTitle);
}

} // namespace
