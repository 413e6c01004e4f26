// The career file's custom race days: up to five custom hubs of the
// game-mode root, each saved as its hub record after its slot index, with
// the profile's race-day save counters. The record has no fields of its own.
#pragma once
#include "save/memcard_savable.h"
#include "save/save_game_calls.h"

class CustomRaceDayMemcard : public Uq::Memcard::IMemcardSavable {
public:
    static constexpr int kMaxSlots = 5;
    static constexpr int kMaxEventsRead = 8; // 9 or more events clear the record

    CustomRaceDayMemcard() : IMemcardSavable("CustomRaceDayMemcard", 1) {}

    // The profile's counters 0; every custom hub 0 to 4 takes an empty record.
    void Clear();
    void Default() { Clear(); }
    void DefaultData(int) override { Default(); }
    void SaveData(int) override;
    // False for a count of 6 or more, or a slot outside 0 to 4 (negative
    // included: the sixth hub is the one a race day is played in, never a
    // saved one).
    bool LoadData(int) override;

    void SaveGHubRecord(const SavedRaceDay& record);
    // The record as read; with 9 events or more nothing further is read for it.
    void LoadGHubRecord(SavedRaceDay& out);
};
