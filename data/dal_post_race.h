// The post-race statistics page and the multi-class standings page: one
// racer's statistics rows by the race's type, as finished display texts
// (labels from the language files, values in the player's units), and the
// value formatter every post-race table uses.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>
#include <memory>
#include <vector>

// One display row of three texts (label, middle, value).
struct DL_PR_PlayerStanding {
    static constexpr int kTextSize = 56;
    // Each text is copied as text, at most 55 characters.
    DL_PR_PlayerStanding(const char* text0, const char* text1, const char* text2, unsigned second, unsigned tag);
    unsigned mTag;    // the caller's number for the screen's row
    unsigned mSecond; // 0 in this layer
    char mText[3][kTextSize];
};

class DL_PR_GetStatsList : public DLCommandObject {
public:
    enum eDALUnits {
        kTime = 0,        // seconds: the timer's text of round(value x 4000) ticks
        kNumber = 1,      // the value truncated
        kDistance = 2,    // metres (or feet), with the distance label
        kNone3 = 3,
        kNone4 = 4,
        kSpeedKph = 5,    // km/h (or mph), with the speed label
        kSpeedDisplay = 6, // already in display units, with the speed label
        kUnused7 = 7,
        kLocalNumber = 8, // the localised number format 0x5C9D9C7A
        kPoints = 9,      // with the points label 0x9F1C086E
    };
    static constexpr int kValueSize = 32;
    static constexpr const char* kInvalidText = "----";
    static constexpr uint32_t kNotFinishedText = 0xDBD14921, kNoValueText = 0x9A0E1AB8;
    static constexpr uint32_t kPointsLabel = 0x9F1C086E, kLocalNumberFormat = 0x5C9D9C7A;
    static constexpr uint32_t kMphLabel = 0x61279EDD, kMetresLabel = 0xA33BBF05;

    void Execute() override;
    // Column 0 the label, 1 the middle text, 2 or more the value; "----" for
    // a negative row or column, or a row at or past the rows.
    const char* GetStatsData(int row, int column) const;
    // Into text (kValueSize characters). The integer form serves kinds 1, 8 and 9.
    static void FormatStatString(char* text, float value, eDALUnits units);
    static void FormatStatString(char* text, int value, eDALUnits units);

    std::vector<std::unique_ptr<DL_PR_PlayerStanding>> mList;
    int mRacerIndex = -1; // a racer selector, set by the caller
    char mRacerName[32] = {};
};

// The standings of the finished race: one row per ranked racer (name,
// place, result in the race type's unit; the place as the row's number),
// and in a race of two car classes each class's best racer for the class
// rows. The titles stay empty.
class DL_PR_GetStandingsList : public DLCommandObject {
public:
    void Execute() override;
    DL_PR_PlayerStanding* GetStanding(unsigned index) const { return index < mList.size() ? mList[index].get() : nullptr; }
    DL_PR_PlayerStanding* GetClassResult(int i) const { return i == 0 || i == 1 ? mClassResults[i].get() : nullptr; }
    const char* GetSlotTitle(int i) const { return i >= 0 && i < 3 ? mSlotTitles[i] : ""; }
    // One opponent's result of the current event (its heat record 3) in the
    // race type's unit; "" when the opponent or its record is missing.
    static void GetPlayerResult(char* text, unsigned opponent);

    std::vector<std::unique_ptr<DL_PR_PlayerStanding>> mList;
    char mMainTitle[32] = {};
    char mPlacement[32] = {};
    char mSlotTitles[3][32] = {};
    std::unique_ptr<DL_PR_PlayerStanding> mClassResults[2];
};

namespace DALPostRace {
// The localised text of a hash; "" when it has none.
const char* Text(uint32_t hash);
// The race type of the race status's race parameters; -1 without.
int RaceType();
} // namespace DALPostRace
