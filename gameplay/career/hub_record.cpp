// A custom race day's saved description and the checks a loaded one must pass.
#include "gameplay/career/hub_record.h"

#include "data/dal_custom_hub.h"
#include "data/dal_game_source.h"
#include "gameplay/race/race_database.h"

#include <cstring>
#include <set>

namespace Gameplay {

namespace {
// Fills, checks and converts one race-day record. The setters and FromDAL accept most values as
// given; IsValid then weighs the whole against the race and track data, and AcceptLoaded clears a
// record that fails. AddEvent, RemoveEventByIndex and FromDAL all go through SetRaceData, so an
// event's laps and heats follow its race where the race is found. The event count is a field of
// its own beside the slots, so code that writes slots directly must set it too.
void CopyText(char* field, unsigned size, const char* text) {
    // The whole field is zeroed so no tail of a longer old text stays in the saved bytes. It
    // happens before the copy, so text must not point into field, and size must be at least 1.
    std::memset(field, 0, size);
    if (!text) return;
    std::memcpy(field, text, strnlen(text, size - 1)); // the rest stays 0: always terminated
}
} // namespace

void GHubRecord::GEventRecord::SetRaceData(unsigned long raceKey, unsigned laps) {
    mRaceKey = u32(raceKey);
    GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(mRaceKey) : nullptr;
    // Without the race its looping and heats can't be asked, so the laps stand as given with one
    // heat. The full check still refuses such an event.
    if (!race) {
        mLaps = laps;
        mHeats = 1;
        return;
    }
    const int heats = race->GetNumHeats();
    mHeats = heats < 0 ? 0u : u32(heats);
    const u32 own = u32(race->GetNumRaceLaps() < 0 ? 0 : race->GetNumRaceLaps());
    // Given 3 laps, a looping race with one heat stores 3; a race with two heats, or one that
    // doesn't loop, stores its own lap count instead.
    if (mHeats > 1) mLaps = own;
    else mLaps = race->GetIsLoopingRace() ? laps : own;
}

void GHubRecord::Clear() {
    mTrack = mDifficulty = mRepairMarkerCount = mEventCount = 0;
    mPlayMode = mShared = 0;
    // Zero would name a car mode, so "no backup" needs its own value. A cleared record fails even
    // the basic check, since difficulty 0 is below 1.
    mBackupCarMode = kCarMode_None;
    std::memset(mCars, 0, sizeof mCars);
    for (GEventRecord& e : mEvents) e = GEventRecord();
    std::memset(mSaveName, 0, sizeof mSaveName);
    std::memset(mGUID, 0, sizeof mGUID);
    mLoaded = 0;
    mChallenge = false;
    mCreatorID = 0;
}

void GHubRecord::AddEvent(unsigned long raceKey, unsigned laps, unsigned) {
    for (GEventRecord& e : mEvents) {
        if (e.mRaceKey != 0) continue;
        e.SetRaceData(raceKey, laps);
        ++mEventCount;
        return;
    }
}

GHubRecord::GEventRecord& GHubRecord::GetCustomRaceDayEvent(int index) {
    return mEvents[index >= 0 && index < int(kMaxEvents) ? index : 0];
}

const GHubRecord::GEventRecord& GHubRecord::GetCustomRaceDayEvent(int index) const {
    return mEvents[index >= 0 && index < int(kMaxEvents) ? index : 0];
}

void GHubRecord::RemoveEventByIndex(unsigned index) {
    // An index past the events in use would shift garbage and wrap the count.
    if (index >= mEventCount || mEventCount > kMaxEvents) return;
    // Each event goes through SetRaceData again, so its heats are looked up afresh rather than
    // copied. Going upwards reads each slot before it is overwritten.
    for (unsigned i = index + 1; i < mEventCount; ++i)
        mEvents[i - 1].SetRaceData(mEvents[i].mRaceKey, mEvents[i].mLaps);
    --mEventCount;
}

void GHubRecord::SetCarForMode(int mode, unsigned long car) {
    if (mode >= 0 && mode < int(kNumCarModes)) mCars[mode] = u32(car);
}

// An unknown mode reads as 0, the same value as a mode without a car, which IsValid accepts.
unsigned long GHubRecord::GetCarForMode(int mode) const {
    return mode >= 0 && mode < int(kNumCarModes) ? mCars[mode] : 0;
}

void GHubRecord::SetBackupCarMode(int mode) {
    // Any other value leaves the old mode in place: after Clear, asking for 4 keeps 5.
    if ((mode >= 0 && mode <= 3) || mode == kCarMode_None) mBackupCarMode = mode;
}

// 30 characters: the name the race-day save makes is cut there, and a name
// read from a career file the same way, so a saved name and a made one compare.
void GHubRecord::SetSaveName(const char* name) { CopyText(mSaveName, kMaxSaveNameLength + 1, name); }
void GHubRecord::SetGUID(const char* guid) { CopyText(mGUID, kGUIDSize, guid); }

bool GHubRecord::IsValid(eValidationType type) const {
    std::set<unsigned long> races, tracks;
    DALCustomHubCommands::GetAllRaces(&races).Execute();
    DALCustomHubCommands::GetUnlockedTracks(&tracks, &races).Execute();
    if (!tracks.count(mTrack)) return false;
    if (mDifficulty < 1 || mDifficulty > 4 || mRepairMarkerCount > kMaxRepairMarkers) return false;
    // The count must be bounded before the event loop below, which trusts it as its limit into
    // mEvents.
    if ((mShared != 0 && mShared != 1) || mEventCount > kMaxEvents) return false;
    if (type == kValidate_Basic) return true;
    if (mPlayMode < kPlayMode_First || mPlayMode > kPlayMode_Last) return false;
    if (!DALCustomHubCommands::HasFirstProfile()) return false;
    for (u32 car : mCars)
        if (car != 0 && !DALCustomHubCommands::IsPresetCar(car)) return false;
    if (mBackupCarMode < 0 || mBackupCarMode > kCarMode_None || mBackupCarMode == 4) return false;
    std::set<unsigned long> onTrack;
    // An event's race must be among those filtered for this record's track; a race from another
    // track fails the record.
    DALCustomHubCommands::GetFilteredRaces(&onTrack, &races, mTrack, -1).Execute();
    for (unsigned i = 0; i < mEventCount; ++i) {
        const GEventRecord& e = mEvents[i];
        GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(e.mRaceKey) : nullptr;
        if (!onTrack.count(e.mRaceKey) || !race) return false;
        const GRace::Mode mode = race->GetRaceMode();
        // Grip and speed are judged by laps, so 5 passes and 6 fails; the other modes need at
        // least one heat and their laps are not looked at.
        if (mode == GRace::kRaceMode_Grip || mode == GRace::kRaceMode_Speed) {
            if (e.mLaps < 1 || e.mLaps > 5) return false;
        } else if (e.mHeats < 1) {
            return false;
        }
    }
    return true;
}

void GHubRecord::ToDAL(DALHubRecord& out) const {
    out = DALHubRecord();
    out.mTrack = mTrack;
    out.mDifficulty = int(mDifficulty);
    out.mRepairMarkers = int(mRepairMarkerCount);
    out.mEventCount = int(mEventCount);
    // All eight slots are copied, not just those the count covers.
    for (unsigned i = 0; i < kMaxEvents; ++i)
        out.mEvents[i] = {mEvents[i].mRaceKey, int(mEvents[i].mLaps), int(mEvents[i].mHeats)};
    out.mPlayMode = mPlayMode;
    out.mShared = mShared;
    out.mInUse = mLoaded != 0;
    // The lengths come from the receiving fields, so these must not be larger than the record's
    // own. The last byte of each is then forced to 0.
    std::memcpy(out.mGUID, mGUID, sizeof out.mGUID);
    std::memcpy(out.mSaveName, mSaveName, sizeof out.mSaveName);
    out.mGUID[sizeof out.mGUID - 1] = out.mSaveName[sizeof out.mSaveName - 1] = '\0';
    for (unsigned m = 0; m < kNumCarModes; ++m) out.mCars[m] = mCars[m];
    out.mBackupCarMode = mBackupCarMode;
    out.mChallenge = mChallenge;
    out.mCreatorID = mCreatorID;
}

GHubRecord GHubRecord::FromDAL(const DALHubRecord& in) {
    GHubRecord r;
    r.SetTrack(in.mTrack);
    r.SetDifficulty(in.mDifficulty < 0 ? 0u : unsigned(in.mDifficulty));
    r.SetRepairMarkerCount(in.mRepairMarkers < 0 ? 0u : unsigned(in.mRepairMarkers));
    for (unsigned i = 0; i < kMaxEvents; ++i) {
        const DALHubRecord::Event& e = in.mEvents[i];
        // Skipping keeps an empty slot's heats at 0; SetRaceData would store 1 where it finds no
        // race.
        if (e.mRace == 0 && e.mLaps == 0) continue;
        r.mEvents[i].SetRaceData(e.mRace, e.mLaps < 0 ? 0u : unsigned(e.mLaps));
    }
    // Set after the slots because SetRaceData doesn't touch the count. A count of 12 becomes 8 and
    // -3 becomes 0.
    r.SetEventCount(in.mEventCount < 0 ? 0u : in.mEventCount > int(kMaxEvents) ? kMaxEvents : unsigned(in.mEventCount));
    r.SetPlayMode(in.mPlayMode);
    r.SetIsShared(in.mShared);
    r.SetLoaded(in.mInUse);
    r.SetGUID(in.mGUID);
    r.SetSaveName(in.mSaveName);
    for (unsigned m = 0; m < kNumCarModes; ++m) r.SetCarForMode(int(m), in.mCars[m]);
    r.SetBackupCarMode(in.mBackupCarMode);
    r.SetIsChallengeCustomHub(in.mChallenge);
    r.SetCreatorVuntID(in.mCreatorID);
    return r;
}

bool GHubRecord::AcceptLoaded(GHubRecord& record) {
    const bool valid = record.IsValid(kValidate_Full);
    if (!valid) record.Clear();
    // Must follow Clear, which resets the mark.
    record.mLoaded = 1;
    return valid;
}

} // namespace Gameplay
