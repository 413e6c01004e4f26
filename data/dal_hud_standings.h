// The HUD's standings: the leaderboard of up to six racers with its
// target-time line, the big position number and the four sectors of a
// sector race with their owners and best points.
#pragma once
#include "data/dal_hud_race_info.h"

#include <cstdint>

class IPlayer;

namespace DALRacerCommands {

class LeaderboardCmd : public DLCommandObject, public IStatPrintable {
public:
    static constexpr int kRows = 6, kTextSize = 40;
    static constexpr uint32_t kHideScript = 0x0016A259, kNormalScript = 0x6EBBFB68, kPlayerScript = 0xEC2DD763;
    static constexpr uint32_t kDisconnectedText = 0xE3DC2B39, kBustedText = 0x3D6C4706, kKnockedOutText = 0x140DA5F5,
                              kCrashedText = 0x195F04B8, kRankingPattern = 0x22040970;
    static constexpr const char* kNoScore = "-----";

    LeaderboardCmd();
    void SetupNewRaceMode(IPlayer* player, int);
    void Execute() override;

    // Rows are race-status indices. Mend: a row outside 0 to 5 or at or past
    // the racer count answers "" (the name), false or -1.
    const char* GetTargetTime() const { return mTargetTime; }
    const char* GetRacerName(int i) const;
    const char* GetRacerScore(int i) const { return InRange(i) ? mScores[i] : ""; }
    const char* GetPosition(int i) const { return InRange(i) ? mSecond[i] : ""; }
    uint32_t GetVoipStatusScript(int i) const { return InRange(i) ? mVoip[i] : kHideScript; }
    uint32_t GetColorScript(int i) const { return InRange(i) ? mColor[i] : kNormalScript; }
    bool ShouldDisplay(int i) const;
    int GetLeaderboardIndex(int i) const;
    bool HasScoreToToggleTo(int i) const;
    bool IsAheadOfTarget() const { return mAhead; }

    IPlayer* mPlayer = nullptr;
    char mScores[kRows][kTextSize] = {};
    char mSecond[kRows][kTextSize] = {};
    uint32_t mVoip[kRows];
    uint32_t mColor[kRows];
    char mTargetTime[kTextSize] = {};
    int mRaceVariant = -1;
    bool mAhead = false;

private:
    bool InRange(int i) const;
    void ScoreRow(int i, int own);
};

class PositionCmd : public DLCommandObject {
public:
    static constexpr int kTextSize = 3;

    void SetupNewRaceMode(IPlayer* player, int);
    void Execute() override;
    const char* GetPosition() const { return mPosition; }
    int GetNumRacers() const { return mNumRacers; }
    bool GetShowPosition() const;

    int mRacerIndex = 0;
    char mPosition[kTextSize] = "-";
    int mNumRacers = 0;
    int mRaceVariant = 0;
};

class SectorDisplayCmd : public DLCommandObject, public IStatPrintable {
public:
    static constexpr int kSectors = 4, kTextSize = 20;
    static constexpr uint32_t kOwnScript = 0x36AEE17C, kOtherScript = 0xB7747541;
    static constexpr const char* kUnowned = "---";

    void SetupNewRaceMode(IPlayer* player, int);
    void Execute() override;
    // Mend: the sector is checked on both sides (0 to 3).
    const char* GetSectorOwner(int sector) const;
    const char* GetSectorBestTime(int sector) const { return sector >= 0 && sector < kSectors ? mTexts[sector] : ""; }
    uint32_t GetSectorColorScript(int sector) const;
    float GetPerectComplete() const;
    bool IsSectorOwned(int sector) const;

    char mTexts[kSectors][kTextSize] = {};
    int mRacerIndex = 0;
    int mNumRacers = 0;
};

} // namespace DALRacerCommands
