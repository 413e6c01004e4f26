// The custom race days as the career file keeps them.
#include "save/custom_race_day.h"

#include "data/dal_race_day_commands.h"
#include "save/user_profile.h"

#include <cstring>

// The profile's counters are zeroed whenever a profile exists, but the hubs are touched only when
// both calls are installed and a game is present. LoadData relies on this running first.
void CustomRaceDayMemcard::Clear() {
    if (UserProfile* p = UserProfile::Get()) {
        p->SetNumRaceDaySaves(0);
        p->SetNumRaceDaySavesTotal(0);
    }
    if (gSaveRaceDayCalls.mHasGame == nullptr || !gSaveRaceDayCalls.mHasGame() || !gSaveRaceDayCalls.mLoadRecord)
        return;
    // A null record empties the hub, where LoadData passes the address of a filled record.
    for (int i = 0; i < kMaxSlots; ++i) gSaveRaceDayCalls.mLoadRecord(i, nullptr);
}

// The chunk holds the saves total, the slot count, then a slot index and a record for each slot.
// Slots 1 and 3 give total, 2, 1, record, 3, record. Nothing is tagged, so LoadData must read in
// this same order.
void CustomRaceDayMemcard::SaveData(int) {
    int slots[kMaxSlots] = {};
    DALRaceDayCommands::FindAllSavedSlots saved(slots, kMaxSlots);
    saved.Execute();
    const int n = saved.mCount;
    const UserProfile* p = UserProfile::Get();
    WriteIntToChunk(p ? p->GetNumRaceDaySavesTotal() : 0, 0);
    WriteIntToChunk(n, 0);
    for (int i = 0; i < n; ++i) {
        if (slots[i] >= kMaxSlots) break;
        SavedRaceDay record;
        // Without this call the record keeps its default values and is still written, so a full
        // record follows the slot index.
        if (gSaveRaceDayCalls.mGetRecord) gSaveRaceDayCalls.mGetRecord(slots[i], record);
        WriteIntToChunk(slots[i], 0);
        SaveGHubRecord(record);
    }
}

// Any change to the order or number of fields here needs the same change in LoadGHubRecord.
void CustomRaceDayMemcard::SaveGHubRecord(const SavedRaceDay& r) {
    WriteIntToChunk(r.mTrack, 0);
    WriteIntToChunk(r.mChallenge, 0);
    for (s32 car : r.mCars) WriteIntToChunk(car, 0);
    WriteIntToChunk(r.mBackupCarMode, 0);
    WriteIntToChunk(r.mDifficulty, 0);
    WriteIntToChunk(r.mRepairMarkers, 0);
    WriteIntToChunk(r.mShared, 0);
    WriteIntToChunk(r.mCreatorID, 0);
    WriteIntToChunk(r.mPlayMode, 0);
    WriteStringToChunk(r.mGUID, SavedRaceDay::kGUIDSize, 0);
    WriteStringToChunk(r.mSaveName, SavedRaceDay::kSaveNameSize, 0);
    // The count is clamped before it is written, so it matches the number of key and value pairs
    // that follow; -1 is written as 0.
    const int events = r.mEventCount < 0 ? 0 : r.mEventCount > SavedRaceDay::kMaxEvents ? SavedRaceDay::kMaxEvents : r.mEventCount;
    WriteIntToChunk(events, 0);
    for (int i = 0; i < events; ++i) {
        WriteIntToChunk(r.mRaceKey[i], 0);
        WriteIntToChunk(r.mRaceValue[i], 0);
    }
}

void CustomRaceDayMemcard::LoadGHubRecord(SavedRaceDay& r) {
    // Starts from defaults, so event entries past the stored count hold nothing from the caller's
    // earlier record.
    r = SavedRaceDay();
    r.mTrack = s32(ReadInt(true));
    // Any non-zero value is stored as 1.
    r.mChallenge = ReadInt(true) != 0 ? 1 : 0;
    for (s32& car : r.mCars) car = s32(ReadInt(true));
    r.mBackupCarMode = s32(ReadInt(true));
    r.mDifficulty = s32(ReadInt(true));
    r.mRepairMarkers = s32(ReadInt(true));
    r.mShared = s32(ReadInt(true));
    r.mCreatorID = s32(ReadInt(true));
    r.mPlayMode = s32(ReadInt(true));
    ReadString(r.mGUID, SavedRaceDay::kGUIDSize, true);
    ReadString(r.mSaveName, SavedRaceDay::kSaveNameSize, true);
    // Terminated inside their fields: the identifier keeps 20 characters and
    // the save name 30, as the hub's setters do.
    r.mGUID[SavedRaceDay::kGUIDSize - 1] = '\0';
    r.mSaveName[SavedRaceDay::kMaxSaveNameLength] = '\0';
    r.mEventCount = s32(ReadInt(true));
    if (r.mEventCount > kMaxEventsRead || r.mEventCount < 0) return;
    for (int i = 0; i < r.mEventCount; ++i) {
        r.mRaceKey[i] = s32(ReadInt(true));
        r.mRaceValue[i] = s32(ReadInt(true));
    }
}

bool CustomRaceDayMemcard::LoadData(int) {
    Clear();
    const long total = ReadInt(true);
    if (UserProfile* p = UserProfile::Get()) p->SetNumRaceDaySavesTotal(int(total));
    const long n = ReadInt(true);
    if (n > kMaxSlots) return false;
    for (long i = 0; i < n; ++i) {
        const long slot = ReadInt(true);
        if (slot >= kMaxSlots || slot < 0) return false;
        SavedRaceDay record;
        LoadGHubRecord(record);
        // The record has been read in full even when no call is installed, so the next ReadInt
        // lands on the next slot index.
        if (gSaveRaceDayCalls.mLoadRecord) gSaveRaceDayCalls.mLoadRecord(int(slot), &record);
    }
    return true;
}
