// The pre-race matchup table: each racer's name, its car's short name and
// horsepower, marked for the local players and featured racers, in the
// order of the screen's table (horsepower, grid or class then horsepower).
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

namespace FEEventMatchup {
enum eEventTableType : int { kByHorsePower = 0, kByGrid = 1, kByClass = 2 };
} // namespace FEEventMatchup

namespace DALRacerCommands {

class PreRaceMatchupInfo : public DLCommandObject {
public:
    static constexpr int kRows = 8;
    static constexpr uint32_t kFeaturedAttrib = 0xC2D5790C;
    static constexpr int kShortNameSize = 128;

    struct stMatchupInfo {
        int mRacer = -1; // race-status index; -1 none
        float mHorsePower = 0.0f;
        const char* mCarName = nullptr;
        bool mValid = false;
    };

    explicit PreRaceMatchupInfo(FEEventMatchup::eEventTableType type) : mTableType(type) {}
    void Execute() override;

    // Mend: rows are checked on both sides (0 to 7): a negative row answers
    // as one past the end does.
    const char* GetRacerName(int i) const;
    const char* GetRacerCarName(int i) const { return InRange(i) ? mRows[i].mCarName : nullptr; }
    float GetRacerHorsePower(int i) const { return InRange(i) ? mRows[i].mHorsePower : 0.0f; }
    bool IsValidIndex(int i) const { return InRange(i) && mRows[i].mValid; }
    bool IsPlayer(int i) const;
    // 1 the first local player's, 2 the last one's, 3 featured, else 0.
    int GetRacerType(int i) const;
    int GetRacerIndex(int i) const { return InRange(i) ? mRows[i].mRacer : -1; }

    // The short name of a racer's car: its localised "CARNAME_<name>_SHORT",
    // or the no-text string. The text is the language file's.
    static const char* GetShortCarName(int racer);

    void SortByBHP();
    void SortByOpponents();
    void SortByClass();
    int FindGridIndex(int grid) const;
    void SwapMatchupInfos(int a, int b);

    stMatchupInfo mRows[kRows];
    FEEventMatchup::eEventTableType mTableType;

private:
    static bool InRange(int i) { return i >= 0 && i < kRows; }
    int Filled() const;
};

} // namespace DALRacerCommands
