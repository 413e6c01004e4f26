// The race-day editor's commands over the profile's edited race day, the
// custom hubs' saved records and the race lists of dal_custom_hub.h.
#include "data/dal_race_day_commands.h"

#include "data/dal_custom_hub.h"
#include "data/dal_game_access.h"
#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"

#include <cstdio>
#include <cstring>

namespace DALRaceDayCommands {

namespace {

using DALCustomHubCommands::KeySet;
using DALGameAccess::Game;

DALRaceSource* Races() { return DALRace::GetSource(); }
DALRaceDayRecord* ActiveRecord() { return Races() ? Races()->RaceDay() : nullptr; }

bool IsSlot(int slot) { return slot >= 0 && slot < kNumSlots; }

// The hub of slot 0-4; null for any other index, which names no slot.
DALHub_t SlotHub(int slot) {
    // The index test matters for -1 as well: GetCustomHub takes it for the hub in which a saved
    // race day is played, which is no slot.
    DALGameSource* g = Game();
    return g != nullptr && IsSlot(slot) ? g->GetCustomHub(slot) : nullptr;
}

// The slot's saved record; false (a cleared record) without the hub.
bool SlotRecord(int slot, DALHubRecord& out) {
    // Cleared first, so a caller that reuses its record does not see the values of an earlier
    // slot.
    out = DALHubRecord();
    DALHub_t hub = SlotHub(slot);
    return hub != nullptr && Game()->HubRecord(hub, out);
}

// A slot without a hub also counts as not in use, so a caller that looks for a free slot has to
// test the hub itself.
bool SlotInUse(int slot) {
    DALHubRecord r;
    return SlotRecord(slot, r) && r.mInUse;
}

void LoadIntoSlot(int slot, const DALHubRecord& record) {
    if (DALHub_t hub = SlotHub(slot)) Game()->LoadHubRecord(hub, record);
}

// Runs the command on the spot; it fills the caller's set, whose keys are in ascending order.
void UnlockedRaces(KeySet& races) { DALCustomHubCommands::GetUnlockedRaces(&races).Execute(); }

// The format must take exactly one int. The finished label is hashed, not shown: tag 7 with
// "TRACK_CONFIG_%03d" hashes "TRACK_CONFIG_007".
uint32_t RaceDayTextHash(const char* format, int value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return bStringHash(text);
}

// Starts from 0, which stays the result if the manager writes nothing. Unused arguments are passed
// as -1.
int RaceDayEventInt(int id, int arg) {
    int v = 0;
    gTheDALManager.GetInt(id, v, arg, -1, -1);
    return v;
}

// The location name of a track (language-hash id 4009).
uint32_t RaceDayLocationName(uint32_t track) { return uint32_t(RaceDayEventInt(4009, int(track))); }

// Turns a missing source or text into an empty string, because callers copy the result or print it
// with %s.
const char* RaceDayLocalized(uint32_t hash) {
    DALGameSource* g = Game();
    const char* text = g != nullptr ? g->LocalizedString(hash) : nullptr;
    return text != nullptr ? text : "";
}

// The text is copied into the option and cut to its field, so a caller may pass a local buffer, as
// the player counts do.
void AddSetting(FESettingsList& list, const char* text, uint32_t value) {
    FERaceDaySettingsScreen::FESettingsListOption o;
    bSafeStrCpy(o.mText, text, FERaceDaySettingsScreen::FESettingsListOption::kTextSize);
    o.mValue = value;
    list.push_back(o);
}

// The values 0 and 1 are what the race-day flags read back as, so a stored setting can be matched
// to its entry.
void FillOffOn(FESettingsList& list) {
    list.clear();
    AddSetting(list, RaceDayLocalized(kOffText), 0);
    AddSetting(list, RaceDayLocalized(kOnText), 1);
}

// The race's own fields of an editor event: key, icons and names.
void FillEvent(FERaceDayEventData& e, const DALEventRace& race) {
    // The key identifies the race when the editor's event is saved again; the icons and the event
    // name are looked up by the event hash instead.
    e.mRaceKey = race.mKey;
    e.mModeIcon = uint32_t(RaceDayEventInt(3058, int(race.mEventHash)));
    e.mTrackIcon = uint32_t(RaceDayEventInt(3051, int(race.mEventHash)));
    // Without a race source the tag is -1, and the label hashed below becomes "TRACK_CONFIG_-01".
    const int tag = Races() ? Races()->LocTagForTrackLayout(race.mTrackLayout) : -1;
    e.mLayoutName = RaceDayTextHash("TRACK_CONFIG_%03d", tag);
    e.mEventName = uint32_t(RaceDayEventInt(3047, int(race.mEventHash)));
}

void AddListOption(FERaceDayManageList& list, uint32_t value, uint32_t label) {
    list.mOptions.push_back({value, label});
}

// The value of a list's selected entry; 0 when the selection is past its end.
uint32_t SelectedValue(const FERaceDayManageList& list) {
    return list.mSelected >= 0 && size_t(list.mSelected) < list.mOptions.size() ? list.mOptions[size_t(list.mSelected)].mValue
                                                                               : 0;
}

// Saturates instead of wrapping, since the screen data holds these numbers as bytes: 300 becomes
// 255 and -1 becomes 0.
uint8_t Byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Bad input: a saved record reaches the editor only with at most eight
// events, a save name terminated within its field and a track some race of
// the hubs runs on; any other leaves its slot shown as available.
bool UsableSavedRecord(const DALHubRecord& r) {
    // The event count later bounds a loop over the record's events and the screen's events, so it
    // must be within 0 to 8 before the record is used.
    if (!r.mInUse || r.mEventCount < 0 || r.mEventCount > kMaxEvents) return false;
    // memchr looks at the field's own bytes and no further, which a string function could not
    // promise for an unterminated name.
    if (std::memchr(r.mSaveName, '\0', sizeof r.mSaveName) == nullptr) return false;
    KeySet races, tracks;
    // Starts from all races, not the unlocked ones, so a saved race day is still accepted when its
    // track is not unlocked at present.
    DALCustomHubCommands::GetAllRaces(&races).Execute();
    DALCustomHubCommands::GetUnlockedTracks(&tracks, &races).Execute();
    return tracks.count(r.mTrack) != 0;
}

} // namespace

// ---- Defaults and settings ----

// Mend: with no race to choose from the record stays cleared, instead of
// taking the smallest key of an empty set.
void DefaultRaceDay::Execute() {
    DALRaceDayRecord* r = ActiveRecord();
    if (r == nullptr) return;
    KeySet races, tracks;
    UnlockedRaces(races);
    DALCustomHubCommands::GetUnlockedTracks(&tracks, &races).Execute();
    // Cleared before the empty check and before the setters: a run without tracks leaves no old
    // values behind, and the new ones are not wiped again.
    r->Clear();
    if (tracks.empty()) return;
    // The set is sorted, so the first entry is the smallest track key; this makes the default the
    // same for the same unlocked races.
    const unsigned long track = *tracks.begin();
    r->SetPlayMode(mPlayMode);
    r->SetTrack(uint32_t(track));
    r->SetDifficulty(1);
    r->SetRepairMarkers(3);
    r->SetGUID("");
    DefaultRaceDayEvents(track).Execute();
}

void DefaultRaceDayEvents::Execute() {
    for (int i = 0; i < kMaxEvents; ++i) DefaultRaceDayEvent(i, mTrack).Execute();
}

// Mend: a track without races leaves the event as it was.
void DefaultRaceDayEvent::Execute() {
    DALRaceDayRecord* r = ActiveRecord();
    if (r == nullptr) return;
    KeySet races, types;
    UnlockedRaces(races);
    DALCustomHubCommands::GetUnlockedRaceModes(&types, &races, mTrack, DALCustomHubCommands::GetUnlockedRaceModes::kAnyMode)
        .Execute();
    if (types.empty()) return;
    // lower_bound finds the first type of at least 6, which still has to be tested against 16.
    // Types 2, 9 and 23 give 9; types 2 and 23 find 23, which is too high, and fall back to 2.
    auto grip = types.lower_bound(6);
    const int type = int(grip != types.end() && *grip <= 16 ? *grip : *types.begin());
    KeySet onTrack;
    DALCustomHubCommands::GetFilteredRaces(&onTrack, &races, mTrack, type).Execute();
    if (onTrack.empty()) return;
    // The index chooses just the event to write, not the race, so DefaultRaceDayEvents gives all
    // eight events the same race.
    r->SetEventData(mIndex, uint32_t(*onTrack.begin()), 2);
}

void DefaultRaceDaySettings::Execute() {
    // Play mode 1 turns ranking and AI opponents off; any other mode turns both on. The on value
    // must be exactly 1, because the AI-opponents setting treats other numbers as off.
    const int on = mPlayMode == 1 ? 0 : 1;
    gTheDALManager.SetInt(kRankedId, on, -1, -1, -1);
    gTheDALManager.SetInt(kCollisionsId, 1, -1, -1, -1);
    gTheDALManager.SetInt(kAIOpponentsId, on, -1, -1, -1);
    gTheDALManager.SetInt(kMinPlayersId, 2, -1, -1, -1);
    gTheDALManager.SetInt(kPrivateRaceId, 0, -1, -1, -1);
}

void GetRaceDaySettingsScreenOptions::Execute() {
    // The caller must supply five lists. They are cleared before filling, so the command can be
    // run again on the same screen.
    if (mLists == nullptr) return;
    FESettingsList& ranked = mLists[0];
    ranked.clear();
    AddSetting(ranked, RaceDayLocalized(kUnrankedText), 0);
    AddSetting(ranked, RaceDayLocalized(kRankedText), 1);
    FillOffOn(mLists[1]);
    FillOffOn(mLists[2]);
    FESettingsList& players = mLists[3];
    players.clear();
    // Seven entries, 2 to 8, where the stored value is the number shown.
    for (int n = 2; n <= 8; ++n) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", n);
        AddSetting(players, text, uint32_t(n));
    }
    FESettingsList& privacy = mLists[4];
    privacy.clear();
    AddSetting(privacy, RaceDayLocalized(kPublicText), 0);
    AddSetting(privacy, RaceDayLocalized(kPrivateText), 1);
}

void GetRaceDaySettingsScreenOptionsSD::Execute() {
    if (mList != nullptr) FillOffOn(*mList);
}

void GetRaceDaySettingsScreenData::Execute() {
    if (mData == nullptr) return;
    // In the order of the screen's lists, not of the ids: AI opponents (17016) come before
    // collisions (17015). Changing one order without the other would show a value against the
    // wrong setting.
    const int ids[5] = {kRankedId, kAIOpponentsId, kCollisionsId, kMinPlayersId, kPrivateRaceId};
    for (int i = 0; i < 5; ++i) gTheDALManager.GetInt(ids[i], mData->mValues[i], -1, -1, -1);
}

void GetRaceDaySettingsScreenDataSD::Execute() {
    if (mValue != nullptr) gTheDALManager.GetInt(kAIOpponentsId, *mValue, -1, -1, -1);
}

void RemoveEventFromList::Execute() {
    if (DALRaceDayRecord* r = ActiveRecord()) r->RemoveEventByIndex(mIndex);
}

// ---- Slots ----

bool ExistsRaceDayWithName(const char* name) {
    // The in-use test keeps a name left in a free slot from blocking a new save.
    for (int slot = 0; slot < kNumSlots; ++slot) {
        DALHubRecord r;
        if (SlotRecord(slot, r) && r.mInUse && bStrICmp(r.mSaveName, name) == 0) return true;
    }
    return false;
}

void FindAllSavedSlots::Execute() {
    // Stops at the capacity, so mCount is the number of entries written and may be less than the
    // number of slots in use.
    mCount = 0;
    for (int slot = 0; slot < kNumSlots && mSlots != nullptr && mCount < mCapacity; ++slot)
        if (SlotInUse(slot)) mSlots[mCount++] = slot;
}

void FindFirstSavedRaceDay::Execute() {
    // Reset on each run, so a reused command does not report an old hit. The loop ends at the
    // first find, and -1 remains when there is none.
    mSlot = -1;
    for (int slot = 0; slot < kNumSlots && mSlot < 0; ++slot)
        if (SlotInUse(slot)) mSlot = slot;
}

void FindEmptyRaceDay::Execute() {
    mSlot = -1;
    // The hub is tested separately because SlotInUse is also false for a slot without one, and
    // nothing could be saved there.
    for (int slot = 0; slot < kNumSlots && mSlot < 0; ++slot)
        if (SlotHub(slot) != nullptr && !SlotInUse(slot)) mSlot = slot;
}

void LoadRaceDay::Execute() {
    DALHubRecord r;
    DALGameSource* g = Game();
    // Success here implies a game source, so g needs no test of its own below.
    if (!SlotRecord(mSlot, r)) return;
    // Asks for hub -1 directly, as SlotHub would refuse that index. The slot keeps its own record.
    if (DALHub_t played = g->GetCustomHub(-1)) g->LoadHubRecord(played, r);
}

// Mend: an index that names no slot (a key of no custom hub gives one) did
// the sixth hub's race day; now it does nothing.
void DeleteRaceDay::Execute() {
    DALHub_t hub = SlotHub(mSlot);
    if (hub == nullptr) return;
    DALGameSource* g = Game();
    g->HubPrepare(hub);
    // The event hashes are read from the hub, so the statistics are reset while its events can
    // still be listed, before the hub is reset and its customizations are cleared.
    for (int i = 0; i < g->HubNumAllEvents(hub); ++i) g->ResetRaceStatistics(g->HubEventHash(hub, i));
    g->CareerResetHub(hub);
    g->HubClearCustomizations(hub);
}

void GetRaceDaySavesOptionsForShareScreen::Execute() {
    if (mChildren == nullptr) return;
    for (int slot = 0; slot < kNumSlots; ++slot) {
        DALHubRecord r;
        if (!SlotRecord(slot, r) || !r.mInUse) continue;
        FERaceDayShareOption o;
        o.mSlot = slot;
        bSafeStrCpy(o.mName, r.mSaveName, FERaceDayShareOption::kNameSize);
        mChildren->push_back(o);
    }
}

void GetSharedRaceDaySaveName::Execute() {
    DALHubRecord r;
    // Without a record mName keeps its content, which is empty on a first run. The in-use flag is
    // not tested, unlike in the share-screen list.
    if (SlotRecord(mSlot, r)) bSafeStrCpy(mName, r.mSaveName, 64);
}

// Fills the lists in one of two ways, from a usable saved record or with the choices for a new
// race day. In the second case mPlayMode is read and not written, so the caller must set it
// beforehand.
void GetRaceDaySlotOptionsForIndex::Execute() {
    FERaceDayManageScreenOptions* o = mOptions;
    if (o == nullptr) return;
    o->mCurrentRow = 0;
    o->mSelectedEvent = 0;
    for (FERaceDayManageList& l : o->mLists) l.mOptions.clear(), l.mSelected = 0;
    FERaceDayManageList& location = o->mLists[FERaceDayManageScreenOptions::kLocation];
    FERaceDayManageList& challenge = o->mLists[FERaceDayManageScreenOptions::kChallenge];
    FERaceDayManageList& difficulty = o->mLists[FERaceDayManageScreenOptions::kDifficulty];
    FERaceDayManageList& markers = o->mLists[FERaceDayManageScreenOptions::kRepairMarkers];
    DALHubRecord r;
    if (SlotRecord(mSlot, r) && UsableSavedRecord(r)) {
        o->mInUse = 1;
        o->mShared = Byte(r.mShared);
        AddListOption(location, r.mTrack, RaceDayLocationName(r.mTrack));
        AddListOption(challenge, r.mChallenge ? 1 : 0, r.mChallenge ? kChallengeOnText : kChallengeOffText);
        AddListOption(difficulty, uint32_t(r.mDifficulty), RaceDayTextHash("RACE_DAY_DIFFICULTY_%d", r.mDifficulty));
        AddListOption(markers, uint32_t(r.mRepairMarkers),
                      RaceDayTextHash("RACE_DAY_REPAIR_MARKERS_%d", r.mRepairMarkers));
        o->mPlayMode = Byte(r.mPlayMode);
        o->mEventCount = Byte(r.mEventCount);
        // An event whose race cannot be found is passed over without moving the later ones, so
        // positions match those in the record.
        for (int i = 0; i < r.mEventCount; ++i) {
            const DALHubRecord::Event& ev = r.mEvents[i];
            DALEventRace race;
            if (Races() == nullptr || !Races()->RaceFromKey(ev.mRace, race)) continue;
            FERaceDayEventData& e = o->mEvents[i];
            FillEvent(e, race);
            // Heats win when they outnumber laps: 1 lap and 3 heats show as 3 heats, 4 laps and 1
            // heat as 4 laps, and 1 of each as a single race.
            if (ev.mLaps < ev.mHeats) e.mCountKind = FERaceDayEventData::kHeats, e.mCount = Byte(ev.mHeats);
            else if (ev.mLaps >= 2) e.mCountKind = FERaceDayEventData::kLaps, e.mCount = Byte(ev.mLaps);
            else e.mCountKind = FERaceDayEventData::kSingleRace, e.mCount = Byte(ev.mLaps);
            e.mCountLimit = 1;
        }
    } else {
        o->mInUse = 0;
        o->mShared = 0;
        KeySet races, tracks;
        // A new race day is offered unlocked tracks alone, a narrower choice than the one saved
        // records are checked against.
        UnlockedRaces(races);
        DALCustomHubCommands::GetUnlockedTracks(&tracks, &races).Execute();
        for (unsigned long t : tracks) AddListOption(location, uint32_t(t), RaceDayLocationName(uint32_t(t)));
        AddListOption(challenge, 0, kChallengeOffText);
        AddListOption(challenge, 1, kChallengeOnText);
        for (int d = 1; d <= 4; ++d)
            AddListOption(difficulty, uint32_t(d), RaceDayTextHash("RACE_DAY_DIFFICULTY_%d", d));
        // Play mode 2 has a single choice, no markers, with its own label; other modes offer 0 to
        // 5.
        if (o->mPlayMode == 2) {
            AddListOption(markers, 0, kNoRepairMarkersText);
        } else {
            for (int m = 0; m <= 5; ++m)
                AddListOption(markers, uint32_t(m), RaceDayTextHash("RACE_DAY_REPAIR_MARKERS_%d", m));
        }
    }
    // Done after both branches, so the counts match whichever set of entries was added.
    for (FERaceDayManageList& l : o->mLists) l.mCount = int(l.mOptions.size());
}

void GetRaceDayAvailableRaces::Execute() {
    if (mOptions == nullptr || mModes == nullptr || Races() == nullptr) return;
    const FERaceDayManageList& location = mOptions->mLists[FERaceDayManageScreenOptions::kLocation];
    // Tested here because SelectedValue returns 0 for a missing selection, which would then be
    // used as a track key.
    if (location.mSelected < 0 || size_t(location.mSelected) >= location.mOptions.size()) return;
    const unsigned long track = SelectedValue(location);
    const int difficulty = int(SelectedValue(mOptions->mLists[FERaceDayManageScreenOptions::kDifficulty]));
    KeySet races;
    UnlockedRaces(races);
    // Race modes count from 1 and the screen's entries from 0. Entries are emptied first, so a
    // second run replaces the earlier choice.
    for (int mode = 1; mode <= 4; ++mode) {
        FERaceDayEventManageModeScreenOptions::ModeEntry& entry = mModes->mModes[mode - 1];
        entry.mTypes.clear();
        entry.mCount = 0;
        KeySet types;
        DALCustomHubCommands::GetUnlockedRaceModes(&types, &races, track, mode).Execute();
        for (unsigned long t : types) {
            const int type = int(t);
            if (type == kPlayModeOnlyType && mOptions->mPlayMode != 0) continue;
            // Difficulty 2 drops type 20, difficulty 3 keeps it. A missing selection reads as 0
            // and hides nothing.
            if (type >= kFirstHardType && type <= kLastHardType && (difficulty == 1 || difficulty == 2)) continue;
            FERaceDayEventManageEventTypes kind;
            kind.mLabelHash = uint32_t(RaceDayEventInt(3060, type));
            KeySet ofType;
            DALCustomHubCommands::GetFilteredRaces(&ofType, &races, track, type).Execute();
            for (unsigned long key : ofType) {
                DALEventRace race;
                if (!Races()->RaceFromKey(uint32_t(key), race)) continue;
                FERaceDayEventData e;
                FillEvent(e, race);
                // Heats are tested first, so a looping race with 2 heats counts as heats. A
                // looping race in Speed mode is listed as a single race whatever its lap number.
                if (race.mNumHeats >= 2) {
                    e.mCountKind = FERaceDayEventData::kHeats, e.mCount = Byte(race.mNumHeats), e.mCountLimit = 1;
                } else if (race.mLooping && mode != int(GRaceMode::Speed)) {
                    e.mCountKind = FERaceDayEventData::kLaps, e.mCount = Byte(race.mNumLaps), e.mCountLimit = 5;
                } else {
                    e.mCountKind = FERaceDayEventData::kSingleRace, e.mCount = 1, e.mCountLimit = 1;
                }
                kind.mRaces.push_back(e);
            }
            // Taken after the loop, since keys without a race were skipped. A type left with no
            // races is still listed, with a count of 0.
            kind.mCount = int(kind.mRaces.size());
            entry.mTypes.push_back(kind);
            ++entry.mCount;
        }
    }
}

void CreateActiveRaceDay::Execute() {
    DALHub_t hub = SlotHub(mSlot);
    if (mOptions == nullptr || hub == nullptr) return;
    const FERaceDayManageScreenOptions& o = *mOptions;
    // Built from a fresh record, so nothing of the slot's earlier race day survives. The name and
    // the in-use mark are added later by SaveActiveRaceDay.
    DALHubRecord r;
    r.mDifficulty = int(SelectedValue(o.mLists[FERaceDayManageScreenOptions::kDifficulty]));
    r.mChallenge = SelectedValue(o.mLists[FERaceDayManageScreenOptions::kChallenge]) != 0;
    r.mRepairMarkers = int(SelectedValue(o.mLists[FERaceDayManageScreenOptions::kRepairMarkers]));
    r.mTrack = SelectedValue(o.mLists[FERaceDayManageScreenOptions::kLocation]);
    r.mPlayMode = o.mPlayMode;
    // Mend: an event count past the eight events is cut to them.
    r.mEventCount = o.mEventCount > kMaxEvents ? kMaxEvents : o.mEventCount;
    for (int i = 0; i < r.mEventCount; ++i) r.mEvents[i] = {o.mEvents[i].mRaceKey, o.mEvents[i].mCount, 1};
    DALGameSource* g = Game();
    // The record goes in before the hub is made current, so whatever reads the current hub finds
    // the new race day.
    g->LoadHubRecord(hub, r);
    mHubKey = g->HubKey(hub);
    gTheDALManager.SetInt(DALHub::kCurrentHubKey, int(mHubKey), -1, -1, -1);
}

void AddCarsToCustomChallengeRaceDay::Execute() {
    // Works on a copy of the whole record: the cars are changed in it and the rest is written back
    // as read.
    DALHubRecord r;
    if (!SlotRecord(mSlot, r)) return;
    DALGameSource* g = Game();
    constexpr int kChallengeHubType = 1;
    for (int mode = 0; mode < DALHubRecord::kCarModes; ++mode) {
        uint32_t handle = 0xFFFFFFFFu, name = 0;
        // 0xFFFFFFFF stands for no car; such a mode keeps the car the slot already had.
        if (!g->HubCarSlot(0, kChallengeHubType, mode, handle, name) || handle == 0xFFFFFFFFu) continue;
        r.mCars[mode] = g->CarPresetKey(handle);
        // The backup type is read along with car mode 4, so it stays unchanged if that mode has no
        // car. A type outside 0 to 3 is stored as 0.
        if (mode == 4) {
            const int backup = g->BackupCarType(0, kChallengeHubType);
            r.mBackupCarMode = backup >= 0 && backup <= 3 ? backup : 0;
        }
    }
    LoadIntoSlot(mSlot, r);
}

void SaveActiveRaceDay::Execute() {
    DALHubRecord r;
    if (!SlotRecord(mSlot, r)) return;
    DALGameSource* g = Game();
    int total = 0;
    g->RaceDaySavesTotal(total);
    char name[32];
    // The count is raised and stored before each try, so numbers already taken are not tried again
    // by the next save. With a total of 4 and number 5 in use, the name gets 6 and the stored
    // total is 6. The slot's own name counts as taken too if it is already in use.
    do {
        ++total;
        g->SetRaceDaySavesTotal(total);
        std::snprintf(name, sizeof name, "%s %d", RaceDayLocalized(kSaveNameText), total);
    } while (ExistsRaceDayWithName(name));
    bSafeStrCpy(r.mSaveName, name, DALHubRecord::kSaveNameSize);
    r.mInUse = true;
    LoadIntoSlot(mSlot, r);
}

// Overwrites the slot with a default record, so the race day built there is dropped.
void CancelSaveForActiveRaceDay::Execute() { LoadIntoSlot(mSlot, DALHubRecord()); }

void DoesUserHaveCustomHub::Execute() {
    mFound = false;
    mHubKey = 0;
    DALGameSource* g = Game();
    if (g == nullptr) return;
    const char* guid = mGUID;
    // Declared outside the block below because guid may point into it until the end of the search.
    DALHubRecord own;
    if (mKey != 0) {
        const int index = g->CustomHubIndexFromKey(mKey);
        // Accepts -1, the hub a saved race day is played in, which SlotHub would turn away; so the
        // race day being played can be traced to its slot.
        DALHub_t hub = index >= -1 && index < kNumSlots ? g->GetCustomHub(index) : nullptr;
        if (hub == nullptr || !g->HubRecord(hub, own)) return;
        guid = own.mGUID;
    }
    // An empty identifier would match any saved slot that has none either, so it counts as not
    // found.
    if (guid == nullptr || guid[0] == '\0') return;
    for (int slot = 0; slot < kNumSlots; ++slot) {
        DALHubRecord r;
        // The slot the key came from is not left out: if it is in use, it can be the match itself,
        // unless a lower slot has the same identifier.
        if (!SlotRecord(slot, r) || !r.mInUse || std::strcmp(r.mGUID, guid) != 0) continue;
        mFound = true;
        mHubKey = g->HubKey(SlotHub(slot));
        return;
    }
}

} // namespace DALRaceDayCommands
