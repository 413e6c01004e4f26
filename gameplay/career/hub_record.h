// A custom race day as the player saves it: its track, difficulty, repair
// markers, up to eight events with their laps and heats, the car of each car
// mode, the play mode and the sharing and creator fields. The race-day editor
// fills it, the profile stores it, and a custom hub builds its races from it.
// The creator identity is kept with the profile only; nothing here sends it.
#pragma once
#include "platform/os_types.h"

#include <type_traits>

struct DALHubRecord;

namespace Gameplay {

class GHubRecord {
public:
    static constexpr unsigned kMaxEvents = 8;
    static constexpr unsigned kNumCarModes = 5;
    static constexpr unsigned kSaveNameSize = 32;
    static constexpr unsigned kMaxSaveNameLength = 30; // characters SetSaveName keeps
    static constexpr unsigned kGUIDSize = 21;
    static constexpr unsigned kMaxRepairMarkers = 6;

    enum ePlayMode { kPlayMode_First = 0, kPlayMode_Last = 2 };
    // 0-4 name a car; 5 is the backup mode's cleared value; 4 is never a backup.
    enum eCarMode { kCarMode_None = 5 };
    // 0: the full check a loaded record passes; 1: the basic fields only.
    enum eValidationType { kValidate_Full = 0, kValidate_Basic = 1 };

    class GEventRecord {
    public:
        // The race's own heats; its own laps unless it is a single-heat loop.
        void SetRaceData(unsigned long raceKey, unsigned laps);
        u32 GetRaceKey() const { return mRaceKey; }
        u32 GetLaps() const { return mLaps; }
        u32 GetHeats() const { return mHeats; }

    private:
        friend class GHubRecord;
        u32 mRaceKey = 0; // 0: empty
        u32 mLaps = 0;
        u32 mHeats = 0;
    };

    GHubRecord() { Clear(); }
    void Clear();

    // Into the first empty slot; nothing when all eight are in use. The race's
    // own heats are stored, not the ones given.
    void AddEvent(unsigned long raceKey, unsigned laps, unsigned heats);
    // Slot 0 for an index outside 0-7.
    GEventRecord& GetCustomRaceDayEvent(int index);
    const GEventRecord& GetCustomRaceDayEvent(int index) const;
    // Later events move one slot forward; an index at or past the count does nothing.
    void RemoveEventByIndex(unsigned index);
    unsigned GetEventCount() const { return mEventCount; }
    // The editor's count as it sets it; the events stay where they are.
    void SetEventCount(unsigned count) { mEventCount = count; }

    void SetTrack(unsigned long track) { mTrack = u32(track); }
    u32 GetTrack() const { return mTrack; }
    void SetDifficulty(unsigned difficulty) { mDifficulty = difficulty; }
    u32 GetDifficulty() const { return mDifficulty; }
    void SetRepairMarkerCount(unsigned count) { mRepairMarkerCount = count; }
    u32 GetRepairMarkerCount() const { return mRepairMarkerCount; }
    void SetPlayMode(int mode) { mPlayMode = mode; }
    int GetPlayMode() const { return mPlayMode; }
    void SetIsShared(int shared) { mShared = shared; }
    int GetIsShared() const { return mShared; }
    void SetIsChallengeCustomHub(bool on) { mChallenge = on; }
    bool GetIsChallengeCustomHub() const { return mChallenge; }
    void SetCreatorVuntID(unsigned id) { mCreatorID = id; }
    unsigned GetCreatorVuntID() const { return mCreatorID; }
    void SetLoaded(bool loaded) { mLoaded = loaded ? 1 : 0; }
    bool GetLoaded() const { return mLoaded != 0; }

    void SetCarForMode(int mode, unsigned long car);
    unsigned long GetCarForMode(int mode) const;
    // Kept only for 0-3 and 5.
    void SetBackupCarMode(int mode);
    int GetBackupCarMode() const { return mBackupCarMode; }

    // Cut to the field, always terminated.
    void SetSaveName(const char* name);
    const char* GetSaveName() const { return mSaveName; }
    void SetGUID(const char* guid);
    const char* GetGUID() const { return mGUID; }

    bool IsValid(eValidationType type) const;
    // What the profile loader does with a record read from a save: marks it
    // loaded and clears it unless it passes the full check (an event count
    // past eight among the faults). True when it is kept.
    static bool AcceptLoaded(GHubRecord& record);

    // The race-day commands' copy of the record (data/dal_game_source.h),
    // built back through the setters: an event takes its race's heats, an
    // event without race and laps stays empty.
    void ToDAL(DALHubRecord& out) const;
    static GHubRecord FromDAL(const DALHubRecord& in);

private:
    u32 mTrack;
    u32 mDifficulty; // 1-4
    u32 mRepairMarkerCount;
    u32 mEventCount;
    GEventRecord mEvents[kMaxEvents];
    char mSaveName[kSaveNameSize];
    s32 mPlayMode;
    s32 mShared;
    u8 mLoaded;
    char mGUID[kGUIDSize];
    u32 mCars[kNumCarModes];
    s32 mBackupCarMode;
    bool mChallenge;
    u32 mCreatorID;
};

// Saved as it stands in the profile.
static_assert(std::is_trivially_copyable_v<GHubRecord>);

} // namespace Gameplay

// The record a race day read from the career file gives its custom hub
// (save_links.cpp): built through the setters, cleared when it has 9 events
// or more or fails the full check, marked in use either way.
// ToSavedRaceDay: a hub's record as the career file keeps it.
struct SavedRaceDay;
Gameplay::GHubRecord BuildLoadedRaceDay(const SavedRaceDay& saved);
void ToSavedRaceDay(const Gameplay::GHubRecord& record, SavedRaceDay& out);


