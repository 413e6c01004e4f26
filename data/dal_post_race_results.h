// The post-race pages beyond the statistics: the rewards page (points,
// cash, target against finish time, position and damage remarks), the
// post-race flow's kind, the series standings over the rounds, the practice
// summary, the event's racers with one result each (also the pre-race
// matchup table) and the kind of matchup table. Every value is made with
// DL_PR_GetStatsList::FormatStatString.
#pragma once
#include "data/dal_post_race.h"

#include <cstdint>
#include <memory>
#include <vector>

class DL_PR_GetRewards : public DLCommandObject {
public:
    static constexpr int kTextSize = 64;
    void Execute() override;
    int mPlayer = 0; // 0 the first local player, any other the last
    char mMainTitle[kTextSize] = {};
    char mPlacement[kTextSize] = {};
    char mFurther[3][kTextSize] = {};
    char mRewardTitles[3][kTextSize] = {}; // ranking, damage, time points
    char mRewardValues[3][kTextSize] = {};
    char mCashLabel[kTextSize] = {};
    char mCashValue[kTextSize] = {};
    char mYourScore[kTextSize] = {};
    char mPlayerName[kTextSize] = {};
    char mTargetTitle[kTextSize] = {};
    char mTargetValue[kTextSize] = {};
    char mFinishTitle[kTextSize] = {};
    char mFinishValue[kTextSize] = {};
    char mTargetDifference[kTextSize] = {};
    char mPositionDescription[kTextSize] = {};
    char mDamageDescription[kTextSize] = {};
    int mTotalPoints = 0;
    bool mHideTopLine = false;

private:
    void SetupMainTitle(int ranking);
    void GetDamageString(char* text, int opponent) const;
    void GetBonusString(char* text, int ranking) const;
    void StoreFormatInformation(float resultValue);
    void InvalidateRewards();
};

// 8 demo, 7 practice, 5 online, 1 any other.
class GetPostRaceInfo : public DLCommandObject {
public:
    void Execute() override;
    int mPostRaceKind = 0;
};

struct SeriesStanding {
    static constexpr int kTextSize = 56;
    // Each text copied as text, at most 55 characters.
    SeriesStanding(const char* position, const char* name, const char* total, const char* round1, const char* round2,
                   const char* round3, unsigned opponent, unsigned ranking, int order);
    char mPosition[kTextSize], mName[kTextSize], mTotal[kTextSize];
    char mRounds[3][kTextSize];
    unsigned mOpponent;
    unsigned mRanking;
    int mEventOrder;
};

class DL_PR_GetSeriesStandings : public DLCommandObject {
public:
    static constexpr int kTextSize = 56;
    static constexpr uint32_t kNotRunText = 0xC49BA956;
    void Execute() override;
    SeriesStanding* GetStanding(unsigned index) const { return index < mList.size() ? mList[index].get() : nullptr; }
    bool mFinal = false;
    std::vector<std::unique_ptr<SeriesStanding>> mList;
    char mTitle[kTextSize] = {};
    char mHeadings[5][kTextSize] = {};
    int mPlayer1Row = -1, mPlayer2Row = -1; // in the sorted list

private:
    static void FormatRoundResult(char* text, DL_PR_GetStatsList::eDALUnits units, float value);
    static uint32_t GetRoundName();
};

class DL_PR_GetPracticeResults : public DLCommandObject {
public:
    void Execute() override;
    char mTitles[2][32] = {};
    char mValues[2][32] = {};
};

struct EventMatchupResult {
    static constexpr int kTextSize = 56;
    enum eRacerType { kOther = 0, kPlayer1 = 1, kPlayer2 = 2, kFeatured = 3 };
    EventMatchupResult(const char* position, const char* name, const char* result, unsigned grid, eRacerType type);
    char mPosition[kTextSize], mName[kTextSize], mResult[kTextSize];
    unsigned mGridNumber;
    eRacerType mRacerType;
};

class GetMatchupResults : public DLCommandObject {
public:
    static constexpr uint32_t kFeaturedAttrib = 0xC2D5790C;
    void Execute() override;
    EventMatchupResult* GetResult(unsigned index) const { return index < mList.size() ? mList[index].get() : nullptr; }
    // A top speed in m/s in the display unit (km/h or mph).
    static float GetTopRired(float metresPerSecond);
    std::vector<std::unique_ptr<EventMatchupResult>> mList;
    char mTitle[32] = {};
    char mSubtitle[32] = {};

private:
    void SetupTableTitle(int type);
};

// 2 the two-class race, 1 drag, 0 the other races; unchanged for types 15,
// 22, others and no race.
class GetEventMatchupType : public DLCommandObject {
public:
    void Execute() override;
    int mMatchupType = -1;
};
