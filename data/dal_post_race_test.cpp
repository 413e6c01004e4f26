// The post-race statistics rows and the value formatter over a settable race,
// the units option both ways and a localisation table holding brace
// patterns; the standings list without a race, and one opponent's result.
#include "data/dal_manager.h"
#include "data/dal_post_race.h"
#include "data/dal_race_test_source.h"
#include "data/dal_text_calls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A brace-pattern formatter as the localiser has it: {n:d}, {n:s}, {n:f.k};
// a placeholder of another type than its argument prints nothing.
void TestFormat(char* buffer, int size, const char* format, const DALFormatArg* args, int count) {
    // Copies plain characters to out and expands placeholders as it meets them, so "{0:d} %" with
    // the integer 40 becomes "40 %".
    std::string out;
    for (const char* p = format; *p != '\0'; ++p) {
        int index = 0, precision = 0;
        char type = 0;
        int used = 0;
        // sscanf does not count %n in its result, so 2 means that both the index and the type
        // letter were read. A brace that starts no such pattern falls through and is copied as
        // text.
        if (*p == '{' && std::sscanf(p, "{%d:%c%n", &index, &type, &used) == 2) {
            // used ends just after the type letter: for "{0:d}" it is 4, which puts p on the
            // closing brace. The loop's own ++p then steps over that brace.
            p += used;
            if (*p == '.') precision = int(std::strtol(p + 1, const_cast<char**>(&p), 10));
            while (*p != '}' && *p != '\0') ++p;
            if (index < 0 || index >= count) continue;
            const DALFormatArg& a = args[index];
            char text[64] = "";
            if (type == 'd' && a.mKind == DALFormatArg::kInt) std::snprintf(text, sizeof text, "%d", a.mInt);
            if (type == 'f' && a.mKind == DALFormatArg::kDecimal) std::snprintf(text, sizeof text, "%.*f", precision, a.mDecimal);
            // Text is appended directly, so the 64 bytes of the number buffer do not limit it; a
            // null text adds nothing.
            if (type == 's' && a.mKind == DALFormatArg::kText) out += a.mText ? a.mText : "";
            out += text;
            // An unclosed placeholder leaves p on the terminator here, and the loop's ++p would
            // step past it.
            if (*p == '\0') break;
            continue;
        }
        out += *p;
    }
    std::snprintf(buffer, size_t(size), "%s", out.c_str());
}
// Shows the raw arguments instead of a clock time, so the expected strings check the tick
// conversion and the flags exactly. The callers' buffers must hold 32 bytes.
void TestTime(int ticks, int flags, char* out) { std::snprintf(out, 32, "t%d/%d", ticks, flags); }

// Shared by the whole test program: Units reads it at each call and SetUp puts it back to metric,
// so one test's choice does not leak into the next.
bool sMetric = true;
// Answers the units option alone; for another id it returns false and leaves value untouched.
bool Units(int id, int& value, int, int, int) {
    if (id != 5052) return false;
    value = sMetric ? 1 : 0;
    return true;
}
const DALManager::Interface kUnits{&Units, nullptr};

// A race source with settable texts. The returned pointer belongs to the map entry and holds until
// that entry is changed or removed; an unknown hash gives null.
struct PostRaceSource : TestRaceSource {
    std::map<uint32_t, std::string> mTexts;
    const char* LocalizedString(uint32_t hash) override {
        auto it = mTexts.find(hash);
        return it == mTexts.end() ? nullptr : it->second.c_str();
    }
};

// The code under test reads global objects, so the fixture points them at its own race and
// formatters before a test and detaches them afterwards.
class PostRace : public ::testing::Test {
protected:
    void SetUp() override {
        gTheDALManager.Init();
        gTheDALManager.RegisterInterface(5, &kUnits);
        DALRace::SetSource(&mRace);
        gDALTextCalls.mFormat = &TestFormat;
        gDALTextCalls.mPrintTime = &TestTime;
        sMetric = true;
        mRace.mTexts = {{0x6127965B, "km/h"}, {0x61279EDD, "mph"}, {0xA33BBF05, "m"}, {0x0AB39F12, "ft"},
                        {DL_PR_GetStatsList::kPointsLabel, "pts"}, {DL_PR_GetStatsList::kNotFinishedText, "DNF"},
                        {DL_PR_GetStatsList::kNoValueText, "--"}, {DL_PR_GetStatsList::kLocalNumberFormat, "{0:d} %"},
                        {0xEBC52B1E, "Race time"}, {0x033DDF25, "Best lap"}, {0x236B8FF2, "Top speed"},
                        {0x5229AA74, "Average"}, {0x83EF9AC4, "Drifts"}};
        // The name holds printf conversions on purpose: if it were ever used as a format, the text
        // would not come out verbatim.
        DALRacerView& p = mRace.Add("Pl%sy%n");
        p.mIsLocalPlayer = true;
        // Times are in seconds and print as ticks of 1/4000 second: 61.5 gives 246000 and the best
        // lap of 30.25 gives 121000.
        p.mRaceTimer = 61.5f;
        p.mBestLapTime = 30.25f;
        // Speeds are in metres per second; times 3.6, 50 shows as 180 km/h and 25 as 90 km/h.
        p.mTopSpeed = 50.0f;
        p.mAverageSpeed = 25.0f;
        p.mDriftCount = 7;
        p.mFinishReason = 0x02;
    }
    void TearDown() override {
        gDALTextCalls = DALTextCalls();
        // The source is a member of this fixture, so the global pointer must be dropped before the
        // fixture is destroyed.
        DALRace::SetSource(nullptr);
        gTheDALManager.RegisterInterface(5, nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    // Returns a std::string, so the result outlives the local buffer and compares by content.
    std::string Format(float value, DL_PR_GetStatsList::eDALUnits units) {
        char text[DL_PR_GetStatsList::kValueSize];
        DL_PR_GetStatsList::FormatStatString(text, value, units);
        return text;
    }
    PostRaceSource mRace;
};

TEST_F(PostRace, ValuesByUnitKindInBothUnits) {
    using L = DL_PR_GetStatsList;
    // The distance of 10 m becomes 32.8 and rounds to 33 ft, and 100 km/h becomes 62 mph.
    // kSpeedDisplay changes just the label, with 88.6 rounded to 89 both ways, while kNumber cuts
    // 12.9 to 12. A unit value without a format, such as 12, gives "---".
    const struct {
        float mValue;
        L::eDALUnits mUnits;
        const char* mMetric;
        const char* mImperial;
    } cases[] = {
        {100.0f, L::kSpeedKph, "100 km/h", "62 mph"}, {10.0f, L::kDistance, "10 m", "33 ft"},
        {61.5f, L::kTime, "t246000/0", "t246000/0"},  {88.6f, L::kSpeedDisplay, "89 km/h", "89 mph"},
        {12.9f, L::kNumber, "12", "12"},              {40.0f, L::kLocalNumber, "40 %", "40 %"},
        {7.4f, L::kPoints, "7 pts", "7 pts"},         {1.0f, L::kNone3, "---", "---"},
        {1.0f, L::kNone4, "---", "---"},              {1.0f, L::eDALUnits(12), "---", "---"},
    };
    for (const auto& c : cases) {
        sMetric = true;
        EXPECT_EQ(Format(c.mValue, c.mUnits), c.mMetric) << c.mUnits;
        sMetric = false;
        EXPECT_EQ(Format(c.mValue, c.mUnits), c.mImperial) << c.mUnits;
    }
    char text[32];
    DL_PR_GetStatsList::FormatStatString(text, 9, L::kPoints);
    EXPECT_STREQ(text, "9 pts");
}

TEST_F(PostRace, StatisticsRowsByRaceTypeAndFailure) {
    // An engine failure keeps the rows of its race type but replaces their values, while the drift
    // with 0x40A still shows its numbers. The finish reason therefore decides the values, and the
    // race type decides which rows exist.
    const struct {
        const char* mWhat;
        int mType;
        uint32_t mFinish;
        std::vector<std::pair<std::string, std::string>> mRows;
    } cases[] = {
        {"a finished grip circuit", 6, 0x02,
         {{"Race time", "t246000/0"}, {"Best lap", "t121000/0"}, {"Top speed", "180 km/h"}, {"Average", "90 km/h"}}},
        {"an engine blown", 6, 0x4A, {{"Race time", "DNF"}, {"Best lap", "--"}, {"Top speed", "--"}, {"Average", "--"}}},
        {"a drift after a false start", 23, 0x40A, {{"Drifts", "7"}, {"Top speed", "180 km/h"}}},
        {"a race type without rows", 15, 0x02, {}},
        {"no race type", 40, 0x02, {}},
    };
    for (const auto& c : cases) {
        mRace.mRaceType = c.mType;
        mRace.mRacers[0].mFinishReason = c.mFinish;
        DL_PR_GetStatsList stats;
        stats.mRacerIndex = 0;
        stats.Execute();
        // If rows were appended instead, the size check below would see twice the expected count.
        stats.Execute(); // a second run replaces the rows
        ASSERT_EQ(stats.mList.size(), c.mRows.size()) << c.mWhat;
        for (size_t i = 0; i < c.mRows.size(); ++i) {
            EXPECT_EQ(stats.GetStatsData(int(i), 0), c.mRows[i].first) << c.mWhat << " row " << i;
            EXPECT_STREQ(stats.GetStatsData(int(i), 1), "");
            EXPECT_EQ(stats.GetStatsData(int(i), 2), c.mRows[i].second) << c.mWhat << " row " << i;
        }
        EXPECT_STREQ(stats.mRacerName, "Pl%sy%n") << "a name with a format in it, verbatim";
        // A row or column outside the list gives the fixed "----" rather than an empty text, which
        // is what column 1 holds.
        EXPECT_STREQ(stats.GetStatsData(-1, 0), "----");
        EXPECT_STREQ(stats.GetStatsData(0, -1), "----");
        EXPECT_STREQ(stats.GetStatsData(int(c.mRows.size()), 0), "----") << "Mend: past the rows";
    }
    mRace.mParameters = false;
    DL_PR_GetStatsList none;
    none.mRacerIndex = 0;
    none.Execute();
    EXPECT_TRUE(none.mList.empty()) << "without race parameters";
}

TEST_F(PostRace, TheStandingsListStaysEmptyWithoutARaceStatusAndRowsCopyTheirTextsAsText) {
    mRace.mRaceStatus = false;
    DL_PR_GetStandingsList list;
    list.Execute();
    EXPECT_EQ(list.GetStanding(0), nullptr);
    EXPECT_STREQ(list.GetSlotTitle(2), "");
    EXPECT_STREQ(list.GetSlotTitle(3), "");
    EXPECT_EQ(list.GetClassResult(1), nullptr);
    EXPECT_STREQ(list.mMainTitle, "");
    // Longer than the row's text field, to show that the copy is cut to 55 characters.
    const std::string longText(80, 'x');
    // Covers three inputs at once: a text with conversions, a null text that must become empty,
    // and the overlong one.
    DL_PR_PlayerStanding row("100%s%d", nullptr, longText.c_str(), 0, 7);
    EXPECT_STREQ(row.mText[0], "100%s%d");
    EXPECT_STREQ(row.mText[1], "");
    EXPECT_EQ(std::string(row.mText[2]), std::string(55, 'x'));
    EXPECT_EQ(row.mTag, 7u);

    // One opponent's result of the event: its heat record 3 in the race type's unit.
    TestRaceSource::Opponent& o = mRace.mOpponents[11];
    o.mHeats[3] = {true, 1, 61.5f, 6};
    // The old content shows that the call really writes the buffer; the second call must likewise
    // clear the time left by the first.
    char text[32] = "old";
    DL_PR_GetStandingsList::GetPlayerResult(text, 11);
    EXPECT_STREQ(text, "t246000/0") << "no race type for the event: a time";
    DL_PR_GetStandingsList::GetPlayerResult(text, 12);
    EXPECT_STREQ(text, "") << "no record";
}

} // namespace
