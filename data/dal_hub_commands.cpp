// The commands inside a race day: race modes and cars of a hub, the event and
// car messages, scores, practice, the starter cars and the king hubs.
#include "data/dal_hub_commands.h"

#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"

#include <cstdio>
#include <cstring>

namespace DALHubCommands {

namespace {

// Runs the race-day commands: a caller constructs one with its inputs, calls Execute and then
// reads the public result fields. Most look up a hub by key or take the current one from the game
// source, and leave their results at the constructed defaults when there is none. Car facts come
// through the gDALVehicleCalls function pointers, several of which are tested before use, while
// scores and event names go through gTheDALManager. Car choice, event start and event change only
// enqueue messages. The starter cars depend on a flag that lasts for the whole run.
DALGameSource* HubSource() { return DALGame::GetSource(); }

constexpr int kStyleChallenge = 6;
// One past the vehicle race modes 0 to 3, so it must not be used to index the four-entry mode
// arrays.
constexpr int kNoMode = 4;
constexpr int kEventNameHashId = 3047;

// The display hashes of the race-mode entries, by vehicle race mode.
constexpr uint32_t kModeHashes[4][2] = {
    {0xAAACD81D, 0xE66DD2CF}, {0x00119144, 0xD63ACB56}, {0xAAAB31E9, 0xC373559B}, {0x011FD6DC, 0x10BCE2EE}};

// One row for each king hub with a screen of its own. mFirstEvent is the number given to the hub's
// first event in the EVENT_ object names, so hubs can use different ranges of them.
struct KingHub {
    uint32_t mKey;
    uint32_t mHash1, mHash2;
    const char* mBackground;
    int mFirstEvent;
};
constexpr KingHub kKingHubScreens[6] = {
    {0xD8243C7C, 0x37358751, 0xF6160472, "king_flow_showdown_bg", 1},
    {0xB417E552, 0x37358751, 0xF6160472, "king_flow_showdown_bg", 6},
    {0xB1C976EF, 0x0847EC71, 0x34EA1632, "king_flow_drift_bg", 11},
    {0x882A5A72, 0xB2C55F96, 0x56EFD117, "king_flow_drag_bg", 11},
    {0xFA5D360A, 0x38997109, 0x35F85BCA, "king_flow_rired_bg", 11},
    {0x258D62FC, 0x8D0B064A, 0x56F1774B, "king_flow_grip_bg", 11},
};

// The hub of a key and the events of each vehicle race mode 0-3 among all
// its events; null (counts left) when the key names no hub.
DALHub_t CountModes(DALGameSource*& g, uint32_t hubKey, int counts[4]) {
    // The source is handed back through the reference so that the caller goes on with the one that
    // supplied the hub. Counts are added to, not reset, so callers pass a zeroed array.
    g = HubSource();
    DALHub_t hub = g ? g->GetHub(hubKey) : nullptr;
    for (int i = 0; hub != nullptr && i < g->HubNumAllEvents(hub); ++i) {
        const int mode = g->HubEventVehicleMode(hub, i);
        // The range test protects the four-entry array; an event of another mode is left out of
        // the counts.
        if (mode >= 0 && mode < 4) ++counts[mode];
    }
    return hub;
}

// Hub type of the career's car slots: 0 for the challenge style, 1 otherwise.
int HubCarType(DALGameSource& g, DALHub_t hub) {
    return g.HubAttribInt(hub, DALHub::kAttribHubStyle) == kStyleChallenge ? 0 : 1;
}

// A preset attribute can be null, empty or the literal text NONE, and all three mean no preset.
// The comparison is case-sensitive.
bool Named(const char* name) { return name != nullptr && name[0] != '\0' && std::strcmp(name, "NONE") != 0; }

// Lasts across command objects, so a second CreateHubCars in the same run does nothing.
bool sHubCarsCreated = false;

} // namespace

int HubRaceModeToVehicleMode(int mode) {
    switch (mode) {
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    default: return kNoMode;
    }
}

void GetRaceModeTypesFromHub::Execute() {
    DALGameSource* g = nullptr;
    int counts[4] = {};
    DALHub_t hub = CountModes(g, mHubKey, counts);
    if (hub == nullptr) return;
    // Modes without events get no entry, so the position in mTypes is not the mode. Events of
    // modes 0, 0 and 2 give two entries: count 2 for mode 0, then count 1 for mode 2.
    for (int mode = 0; mode < 4; ++mode)
        if (counts[mode] > 0)
            mTypes.push_back({kModeHashes[mode][0], kModeHashes[mode][1], uint8_t(counts[mode]), uint8_t(mode)});

    uint32_t presetKey = 0;
    int mode = kNoMode;
    // A preset car exists only for challenge hubs. A built-in one names it in its attributes, a
    // custom one keeps it in its record; other hubs finish here with just the mode list.
    if (g->HubIsChallenge(hub) && !g->HubIsCustom(hub)) {
        mode = HubRaceModeToVehicleMode(g->HubAttribInt(hub, kAttribRaceMode));
        const char* name = g->HubAttribText(hub, kAttribPreset);
        if (mode == kNoMode || !Named(name)) return;
        presetKey = stringhash32(name);
    } else if (g->HubIsCustom(hub) && g->HubRecordIsChallenge(hub)) {
        // Passing kNoMode asks for the car that belongs to no single race mode; its actual mode is
        // read separately below and must be 0 to 3.
        presetKey = g->HubRecordCarForMode(hub, kNoMode);
        if (presetKey == 0) return;
        mode = g->HubRecordBackupCarMode(hub);
        if (mode < 0 || mode > 3) return;
    } else {
        return;
    }
    // The lookup writes to locals and the members are set only after it succeeds, so a failure
    // leaves the "none" defaults and not a half-filled preset.
    uint32_t handle = 0xFFFFFFFFu, nameHash = 0, shortName = 0;
    if (gDALVehicleCalls.mPresetCarInfo == nullptr ||
        !gDALVehicleCalls.mPresetCarInfo(presetKey, mode, handle, nameHash, shortName))
        return;
    mPresetCarHandle = handle;
    mPresetCarNameHash = nameHash;
    mPresetRaceMode = mode;
    mPresetKey = presetKey;
}

void GetAllFirstTimeInHubCars::Execute() {
    DALGameSource* g = HubSource();
    DALHub_t hub = g && g->HasProfile() ? g->GetCurrentHub() : nullptr;
    if (hub == nullptr) return;
    // The type picks which set of career car slots is read: a hub of style 6 uses set 0, other
    // styles set 1.
    const int type = HubCarType(*g, hub);
    for (int slot = 0; slot < DALCareerRecord::kHubCarSlots; ++slot) {
        uint32_t handle = 0xFFFFFFFFu, name = 0;
        // A handle of 0xFFFFFFFF marks an empty slot, which is skipped even if the slot itself
        // could be read.
        if (!g->HubCarSlot(0, type, slot, handle, name) || handle == 0xFFFFFFFFu) continue;
        bool first = false;
        if (!g->CarFirstHub(handle, first) || !first) continue; // no car or no career record
        // Without the vehicle call the key is 0, yet it is still added, so the list length matches
        // the number of first-time cars.
        const uint32_t key = gDALVehicleCalls.mCarVehicleKey ? gDALVehicleCalls.mCarVehicleKey(handle) : 0;
        mVehicleKeys.push_back(key);
    }
}

void GetRequiredCarsToRaceHub::Execute() {
    DALGameSource* g = nullptr;
    int counts[4] = {};
    if (CountModes(g, mHubKey, counts) == nullptr) return;
    for (int mode = 0; mode < 4; ++mode) {
        // A mode the hub does not use keeps both flags false, so mHasCars means something only
        // where mNeeded is true.
        if (counts[mode] == 0) continue;
        mNeeded[mode] = true;
        mHasCars[mode] = gDALVehicleCalls.mHubHasCars && gDALVehicleCalls.mHubHasCars(mHubKey, mode);
    }
}

void SelectCar::Execute() {
    // The port decides who receives the message: the front end or the running gameplay.
    MHubCarChanged(mCarKey, mIndex).Enqueue(mToFrontEnd ? Verude::kPortFrontend : Verude::kPortGameplay, 0);
}

void StartEvent::Execute() { MHubEventStart(mIndex).Enqueue(Verude::kPortFrontend, 0); }

// The message's fields in order: the key, the index, the six flags.
void ChangeEvent::Execute() {
    MHubEventChanged(mKey, mIndex, mFlags[0], mFlags[1], mFlags[2], mFlags[3], mFlags[4], mFlags[5])
        .Enqueue(Verude::kPortFrontend, 0);
}

void GetEventIndex::Execute() {
    DALGameSource* g = HubSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    // Without a current hub mIndex stays 0, which is also a possible event index.
    if (hub != nullptr) mIndex = g->HubEventIndex(hub, mKey);
}

void GetHubIsType::Execute() {
    DALGameSource* g = HubSource();
    DALHub_t hub = g ? g->GetHub(mKey) : nullptr;
    mIsType = hub != nullptr && g->HubAttribInt(hub, DALHub::kAttribHubStyle) == mStyle;
}

void GetScoresAndConditions::Execute() {
    // The -1 is taken by DALHub as no argument and reads score 0; the 1 on the next line reads the
    // second score.
    gTheDALManager.GetInt(DALHub::kScore, mScore0, -1);
    gTheDALManager.GetInt(DALHub::kScore, mScore1, 1);
    gTheDALManager.GetInt(DALHub::kWinCondition, mWinThreshold);
    gTheDALManager.GetInt(DALHub::kDominateCondition, mDominateThreshold);
}

void GetHasPlayerWonOrDominated::Execute() {
    GetScoresAndConditions scores;
    scores.Execute();
    // Reaching a threshold exactly is enough. With thresholds of 400 and 800, a score of 400 is
    // won but not dominated, and 800 is both.
    mWon = scores.mScore0 >= scores.mWinThreshold;
    mDominated = scores.mScore0 >= scores.mDominateThreshold;
}

void SetPracticeMode::Execute() {
    DALGameSource* g = HubSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    if (hub != nullptr) g->HubSetPracticeMode(hub, mOn);
}

void CreateHubCars::Execute() {
    DALGameSource* g = HubSource();
    // Leaving because the cars are not wanted does not set the flag, so a later call in the same
    // run can still create them.
    if (g == nullptr || sHubCarsCreated || !g->StarterCarsWanted()) return;
    for (int mode = 0; mode < 4; ++mode) {
        const uint32_t templ = g->PresetCarHandle(kStarterPresets[mode]);
        // A preset without a handle skips only its own mode; the remaining starter cars are still
        // made.
        if (templ == 0xFFFFFFFFu || gDALVehicleCalls.mCreateCustomizableCarHandle == nullptr) continue;
        const uint32_t car = gDALVehicleCalls.mCreateCustomizableCarHandle(templ, mode);
        if (car != 0) g->SetHubCarSlot(0, 0, mode, car);
    }
    g->SetBackupCarType(0, 0, 5);
    // Set after the loop whatever was skipped in it, so modes left without a car are not tried
    // again in this run.
    sHubCarsCreated = true;
}

void CreateHubCars::ResetForTests() { sHubCarsCreated = false; }

void GetKingHubRewardData::Execute() {
    DALGameSource* g = HubSource();
    DALHub_t hub = g ? g->GetHub(mKey) : nullptr;
    if (hub == nullptr) return;
    // The career's state at the time of the call picks the reward, so it must already include the
    // race just finished for the dominated cash to be chosen.
    const uint32_t key = g->CareerIsHubDominated(hub) ? DALHub::kAttribCashDominated : DALHub::kAttribCashWon;
    mReward = float(g->HubAttribInt(hub, key));
    // More than a query: each Execute that finds the hub adds the reward again, so run it once per
    // reward.
    gTheDALManager.IncrementInt(6005, int(mReward));
    uint32_t car = 0xFFFFFFFFu;
    int mode = kNoMode;
    if (gDALVehicleCalls.mLastKingCar && gDALVehicleCalls.mLastKingCar(car, mode)) {
        mCarHandle = car;
        // An unknown mode is folded into 4, so readers have a single "no mode" value to test for.
        mRaceMode = mode >= 0 && mode <= 3 ? mode : kNoMode;
    }
}

void GetKingHubData::Execute() {
    DALGameSource* g = HubSource();
    DALHub_t hub = g ? g->GetHub(mKey) : nullptr;
    if (hub == nullptr) return;
    mNumEvents = g->HubNumAllEvents(hub);
    // mEvents has room for five entries, and the loop below trusts mNumEvents as its bound.
    if (mNumEvents > kMaxEvents) mNumEvents = kMaxEvents;
    int first = 0;
    // A hub outside the table keeps a zero background and a king index of -1, and its events are
    // numbered from 0.
    for (const KingHub& k : kKingHubScreens)
        if (k.mKey == mKey) {
            mBackground = bStringHashUpper(k.mBackground);
            mHash1 = k.mHash1, mHash2 = k.mHash2;
            // The distance from the start of the table is the row number, 0 to 5, so reordering
            // the rows changes the index that callers see.
            mKingIndex = int(&k - kKingHubScreens);
            first = k.mFirstEvent;
        }
    for (int i = 0; i < mNumEvents; ++i) {
        uint32_t eventHash = 0;
        // A failed event leaves its entry zeroed but keeps its place, so positions in mEvents
        // still match the hub's event indices.
        if (!g->HubEventRaceHash(hub, i, eventHash)) continue;
        int name = 0;
        gTheDALManager.GetInt(kEventNameHashId, name, int(eventHash));
        char object[16];
        // The second row starts at 6, so its events 0 to 4 become EVENT_06 to EVENT_10; the first
        // row gives EVENT_01 to EVENT_05.
        std::snprintf(object, sizeof object, "EVENT_%02d", i + first);
        mEvents[i].mNameHash = uint32_t(name);
        mEvents[i].mObjectHash = bStringHashUpper(object);
    }
}

} // namespace DALHubCommands
