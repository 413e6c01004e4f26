// The dyno's rows: the fixed figures in both units, the rows pending until
// the run's results arrive, the 70-150 row of a slow speed car, the drift
// car's seven rows, and a car of no mode shown as grip.
#include "fe/garage/dyno.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/files/chunk_walk.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"
#include "sim/events/event_allocator.h"
#include "save/cardb/car_customization_record.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/loc/loc_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each line pairs a text hash with the format the rows are written with. An argument is named by
// its index and its format: {0:f.2} turns 100 into 100.00 and {1:f.0} turns 5000 into 5,000, the
// grouping being the formatter's own.
const char kDynoTestTexts[] = R"(0xCF4D0EE3 = {0:f.2} Nm @ {1:f.0}
0x62B4B1C0 = {0:f.2} lb-ft @ {1:f.0}
0xB5DD59BB = PENDING
0xE0F0F842 = {0:f.0} rpm{1:d}{2:s}
0xB33CC978 = N/A
0xDEDF6E62 = {0:f.2} s
0x68A858A2 = {0:d} km/h {1:f.3} g
0x68A86124 = {0:d} mph {1:f.3} g
0x30A6B176 = {0:f.1} km/h
0x199F9378 = {0:f.1} mph
)";

// Holds the language file past the end of the loader, whose own vector is local. It takes 4096
// bytes at most, which the loader checks before it copies.
alignas(16) u8 gDynoTexts[1 << 12];

// Builds a language file from the text source in memory and loads its string chunks. The function
// returns void because the ASSERT macros need that; a failed one leaves this function only, not
// its caller.
void LoadDynoTestTexts() {
    using Uq::Localizer::LocalizerManager;
    std::vector<kltools::LocText> texts;
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(kltools::ParseLocSource(kDynoTestTexts, texts, error)) << error;
    ASSERT_TRUE(kltools::WriteLanguageFile(texts, "FRONTEND", file, error)) << error;
    ASSERT_LE(file.size(), sizeof gDynoTexts);
    std::memcpy(gDynoTexts, file.data(), file.size());
    LocalizerManager::Initialize(4);
    // The walk ends at the size of the file, not of the buffer, so the unused tail is never read
    // as a chunk.
    for (bChunk* c = reinterpret_cast<bChunk*>(gDynoTexts); reinterpret_cast<u8*>(c) < gDynoTexts + file.size();
         c = c->GetNext())
        if (c->GetID() == LocFormat::kStringChunkId) {
            ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
        }
}

struct Switches {
    bool mRun, mFullSpeed;
    int mOptimisation;
    // EXPECT_EQ needs this, both for a single entry and for whole vectors of them.
    bool operator==(const Switches& o) const {
        return mRun == o.mRun && mFullSpeed == o.mFullSpeed && mOptimisation == o.mOptimisation;
    }
};

// Opens the dyno on a record of its own and reads the rows back from the package's objects. The
// recorded calls are static because plain function pointers stand behind the dyno's hooks, and a
// lambda with a capture does not convert to one.
class Dyno : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        // The queues and the message system once, on the host heap: the
        // message system keeps its tables for the process.
        static const bool sEvents = [] {
            EventSys::InitParameters p = EventSys::DefaultParameters();
            p.mAllocator = &MessagesTest::Allocator();
            p.mStartMessages = true;
            EventSys::Init(&p);
            return true;
        }();
        (void)sEvents;
        LoadDynoTestTexts();
        // The manager outlives a single test, as TearDown only takes back the served values, so it
        // is initialised just when it is not ready yet.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        CarCustomizeManager::ResetForTests();
        // Cleared before a dyno exists, so that a test can compare the whole list with what its
        // own dyno did.
        sSwitches.clear();
        sUnloads = 0;
        FEDyno::sCalls.mSwitches = [](bool run, bool fast, int opt) { sSwitches.push_back({run, fast, opt}); };
        FEDyno::sCalls.mUnloadSimCar = [] { ++sUnloads; };
    }
    // Must leave a state SetUp can start from again: several tests call the pair inside their
    // loops to give each case a fresh dyno.
    void TearDown() override {
        FEDyno::sCalls = FEDyno::Calls{};
        CarCustomizeManager::ResetForTests();
        gTheDALManager.UnserveAll();
        Uq::Localizer::LocalizerManager::Initialize(4);
        WidgetTest::Fixture::TearDown();
    }
    // The dyno of a car of the mode, set up, in the units given.
    FEDyno* Open(int mode, bool metric) {
        // The option and the record's mode come before the load and Setup, because the rows are
        // chosen by mode and written in the units found at that moment.
        gTheDALManager.ServeInt(Localize::kSpeedometerUnitsOption, metric ? 1 : 0);
        mRecord.SetMode(mode);
        gCarCustomizeManager.ActivateForRecord(&mRecord, -1, BLUEPRINT_0);
        Load(kltools::FngGarageScreenDescription(FEDyno::kPackage), FEDyno::kPackage, 10, "FONT_ZQF_BODY");
        FEDyno* d = FEDyno::sInstance;
        EXPECT_NE(d, nullptr);
        // EXPECT_NE does not stop the function, so a missing dyno is passed over here and the null
        // goes back to the test, which asserts on it.
        if (d) d->Setup(DALVehicleCommands::CarInfo{});
        return d;
    }
    std::string Data(int row) const {
        const auto* s = static_cast<const FEString*>(Find(("DATA_" + std::to_string(row + 1)).c_str()));
        if (s == nullptr) return "<none>";
        std::string out;
        for (const char16_t* c = s->mString.GetString(); c && *c; ++c) out += char(*c);
        return out;
    }
    // The label hash of the row's header, or 0 when there is no such object.
    u32 Name(int row) const {
        const auto* s = static_cast<const FEString*>(Find(("HEADER_DATA_" + std::to_string(row + 1)).c_str()));
        return s ? s->mLabelHash : 0;
    }
    // False for a missing object as well as for a hidden one.
    bool Shown(const char* name) const { return Find(name) && !(Find(name)->mFlags & FE::kFlagHidden); }
    static void Results(float top, float t0to60 = 4.5f, float t70to150 = 9.5f) {
        // The tests read the rows straight after this call, so they rely on the message being
        // handled before Send returns.
        MDynoResults(top, t0to60, 8.0f, 40.0f, 3.0f, t70to150, 2.0f, 12.0f, 110.0f).Send(Verude::kPortYo);
    }

    FECarCustomizationRecord mRecord;
    static inline std::vector<Switches> sSwitches;
    static inline int sUnloads = 0;
};

// 100 lb-ft times 1.3558 gives 135.58 Nm, while the 5,000 rpm beside it stays the same. The
// figures are set after Open has written the rows once, hence the second SetupDynoStats.
TEST_F(Dyno, MetricTorqueIsConvertedAndItsEngineSpeedIsNotInEitherUnit) {
    const struct {
        bool mMetric;
        const char* mTorque;
    } cases[] = {{true, "135.58 Nm @ 5,000"}, {false, "100.00 lb-ft @ 5,000"}};
    for (const auto& c : cases) {
        FEDyno* d = Open(0, c.mMetric);
        ASSERT_NE(d, nullptr);
        d->Figures().mPeakTorque = 100.0f;
        d->Figures().mPeakTorqueRPM = 5000.0f;
        d->Figures().mRedLine = 7000.0f;
        d->SetupDynoStats();
        EXPECT_EQ(Data(1), c.mTorque);
        EXPECT_EQ(Name(1), 0xFC746667u);
        // The red line's format names two arguments it is not given: they come out empty.
        EXPECT_EQ(Data(4), "7,000 rpm");
        // Ends this case and prepares the next. After the last case the extra SetUp pairs with the
        // TearDown the test framework runs itself.
        TearDown();
        SetUp();
    }
}

// Follows one run from loading to closing. The switches go from {true, true, 0} to {true, false,
// 0} when the results arrive, and to {false, false, 4} when the screen is gone, 4 being the
// optimisation of a run that is off.
TEST_F(Dyno, TheTimedRowsWaitForTheRunsResultsAndTheSwitchesFollowTheRun) {
    FEDyno* d = Open(0, false);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsQueued(FEHashUpper("LOADING")));
    EXPECT_EQ(sSwitches, (std::vector<Switches>{{true, true, 0}})) << "loaded: the run at full speed";
    for (int row : {5, 6, 7}) EXPECT_EQ(Data(row), "PENDING") << row;
    EXPECT_EQ(Name(5), 0x0D33B129u);
    EXPECT_FALSE(IsQueued(FEHashUpper("LOADING_DONE")));
    Results(180.0f, 4.5f);
    EXPECT_EQ(Data(5), "4.50 s");
    EXPECT_EQ(Data(6), "8.00 s");
    EXPECT_NE(Data(7), "PENDING");
    EXPECT_TRUE(IsQueued(FEHashUpper("LOADING_DONE")));
    EXPECT_EQ(sSwitches.back(), (Switches{true, false, 0})) << "results in: the full speed goes";
    // The pop is only queued; the screen is expected to be gone after the two Service calls.
    cFEng::Get().QueuePackagePop(1);
    cFEng::Get().Service(0);
    cFEng::Get().Service(0);
    EXPECT_EQ(FEDyno::sInstance, nullptr);
    EXPECT_EQ(sSwitches.back(), (Switches{false, false, 4})) << "gone: every switch off";
    EXPECT_EQ(sUnloads, 1);
    // Nothing is checked after this: the test passes if sending to a closed dyno does no harm.
    Results(200.0f); // nobody listens any more
}

// The limit itself counts as reached: 149.9 mph gives N/A and 150.0 gives the time sent, 9.50 s.
// Row 5 of a speed car holds the top speed, so it shows which case ran.
TEST_F(Dyno, ASpeedCarBelowOneHundredFiftyHasNoSeventyToOneFiftyTimeAndAtOneFiftyItHasIt) {
    const struct {
        float mTop;
        const char* mRow7;
    } cases[] = {{149.9f, "N/A"}, {150.0f, "9.50 s"}};
    for (const auto& c : cases) {
        FEDyno* d = Open(3, false);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(IsQueued(FEHashUpper("SET_7")));
        Results(c.mTop);
        EXPECT_EQ(Data(7), c.mRow7) << c.mTop;
        EXPECT_EQ(Name(7), 0xA1DE1570u);
        EXPECT_EQ(Data(5), c.mTop < 150.0f ? "149.9 mph" : "150.0 mph");
        TearDown();
        SetUp();
    }
}

// The reference speeds are round figures of each unit, not conversions: 60 mph would be about 97
// km/h, yet the metric row says 100. The loops count objects from 1, so DATA_1 to DATA_7 are rows
// 0 to 6.
TEST_F(Dyno, ADriftCarShowsSevenRowsWithTheReferenceSpeedBeforeItsFigureAndHidesTheRest) {
    const struct {
        bool mMetric;
        const char* mRow5;
        const char* mRow6;
    } cases[] = {{true, "100 km/h 0.750 g", "160 km/h 0.850 g"}, {false, "60 mph 0.750 g", "100 mph 0.850 g"}};
    for (const auto& c : cases) {
        FEDyno* d = Open(1, c.mMetric);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Data(5), c.mRow5);
        EXPECT_EQ(Data(6), c.mRow6);
        EXPECT_TRUE(IsQueued(FEHashUpper("SET_5")));
        for (int n = 1; n <= 7; ++n) EXPECT_TRUE(Shown(("DATA_" + std::to_string(n)).c_str())) << n;
        for (int n = 8; n <= 10; ++n) {
            EXPECT_FALSE(Shown(("DATA_" + std::to_string(n)).c_str())) << n;
            EXPECT_FALSE(Shown(("HEADER_DATA_" + std::to_string(n)).c_str())) << n;
        }
        // A drift car has no row that waits for the run, so results must not overwrite the grip
        // rows.
        Results(200.0f);
        EXPECT_EQ(Data(5), c.mRow5) << "the drift rows stay as they are";
        TearDown();
        SetUp();
    }
}

// Mode 0 is grip itself and 4 is none of drift, drag or speed, so both take the default. Nine rows
// are in use, which leaves DATA_10 hidden.
TEST_F(Dyno, ACarOfNoRaceModeIsShownAsGrip) {
    for (int mode : {0, 4}) {
        FEDyno* d = Open(mode, true);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Name(5), 0x2F7DF1B2u) << mode;
        EXPECT_EQ(Name(8), 0x131E9BA6u) << mode;
        EXPECT_TRUE(IsQueued(FEHashUpper("SET_7"))) << mode;
        EXPECT_TRUE(Shown("DATA_9")) << mode;
        EXPECT_FALSE(Shown("DATA_10")) << mode;
        TearDown();
        SetUp();
    }
}

} // namespace
