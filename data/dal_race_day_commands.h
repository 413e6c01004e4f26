// The custom race-day editor's commands: the defaults of a new race day and
// its settings screen over the profile's race day being edited, and the five
// race-day slots (custom hubs 0-4 of the game-mode root): finding, loading,
// deleting, naming and sharing them, the editor's options for a saved or a
// new slot, the races on offer, building the edited race day into a slot,
// its challenge cars and its save. Slots outside 0-4 are no slot.
#pragma once
#include "sim/iface/dal_interface.h"
#include "sim/iface/fe_race_day_screens.h"

#include <cstdint>
#include <vector>

namespace DALRaceDayCommands {

inline constexpr int kNumSlots = 5;
inline constexpr int kMaxEvents = 8;
// The race-day settings of the race-day interface.
inline constexpr int kRankedId = 17014, kCollisionsId = 17015, kAIOpponentsId = 17016, kMinPlayersId = 17018,
                     kPrivateRaceId = 17019;
// Language hashes of the editor's labels.
inline constexpr uint32_t kOffText = 0x70DFE5C2, kOnText = 0x417B2604;
inline constexpr uint32_t kUnrankedText = 0x8C73C18E, kRankedText = 0x07039A8B;
inline constexpr uint32_t kPublicText = 0x417B25E4, kPrivateText = 0x70E01038;
inline constexpr uint32_t kChallengeOffText = 0x417B25E4, kChallengeOnText = 0x70E01038;
inline constexpr uint32_t kNoRepairMarkersText = 0x323516E3;
inline constexpr uint32_t kSaveNameText = 0xB1B4EFC5; // the default save name before its number
// The race types the editor leaves out: 8 outside play mode 0, 19-21 on difficulty 1 and 2.
inline constexpr int kPlayModeOnlyType = 8, kFirstHardType = 19, kLastHardType = 21;

// ---- Defaults and settings (the profile's race day) ----

class DefaultRaceDay : public DLCommandObject {
public:
    explicit DefaultRaceDay(int playMode) : mPlayMode(playMode) {}
    void Execute() override;

private:
    int mPlayMode;
};

class DefaultRaceDayEvents : public DLCommandObject {
public:
    explicit DefaultRaceDayEvents(unsigned long track) : mTrack(track) {}
    void Execute() override;

private:
    unsigned long mTrack;
};

// Event 0-7 gets the smallest race of the default race type on the track:
// the first type of 6-16, else the smallest type there.
class DefaultRaceDayEvent : public DLCommandObject {
public:
    DefaultRaceDayEvent(int index, unsigned long track) : mIndex(index), mTrack(track) {}
    void Execute() override;

private:
    int mIndex;
    unsigned long mTrack;
};

class DefaultRaceDaySettings : public DLCommandObject {
public:
    explicit DefaultRaceDaySettings(int playMode) : mPlayMode(playMode) {}
    void Execute() override;

private:
    int mPlayMode;
};

using FESettingsList = FERaceDaySettingsScreen::FESettingsList;

// Lists 0-4: ranked, AI opponents, collisions, minimum players, private race.
class GetRaceDaySettingsScreenOptions : public DLCommandObject {
public:
    static constexpr int kNumLists = 5;
    explicit GetRaceDaySettingsScreenOptions(FESettingsList* lists) : mLists(lists) {}
    void Execute() override;

private:
    FESettingsList* mLists; // kNumLists of them
};

// The AI-opponents list alone: off, on.
class GetRaceDaySettingsScreenOptionsSD : public DLCommandObject {
public:
    explicit GetRaceDaySettingsScreenOptionsSD(FESettingsList* list) : mList(list) {}
    void Execute() override;

private:
    FESettingsList* mList;
};

// Ranked, AI opponents, collisions, minimum players, private race.
struct FERaceDaySettingsScreenData {
    int32_t mValues[5] = {};
};

class GetRaceDaySettingsScreenData : public DLCommandObject {
public:
    explicit GetRaceDaySettingsScreenData(FERaceDaySettingsScreenData* data) : mData(data) {}
    void Execute() override;

private:
    FERaceDaySettingsScreenData* mData;
};

class GetRaceDaySettingsScreenDataSD : public DLCommandObject {
public:
    explicit GetRaceDaySettingsScreenDataSD(int32_t* value) : mValue(value) {}
    void Execute() override;

private:
    int32_t* mValue;
};

class RemoveEventFromList : public DLCommandObject {
public:
    explicit RemoveEventFromList(int index) : mIndex(index) {}
    void Execute() override;

private:
    int mIndex;
};

// ---- Slots ----

// True when a slot in use has this save name, case aside.
bool ExistsRaceDayWithName(const char* name);

class FindAllSavedSlots : public DLCommandObject {
public:
    FindAllSavedSlots(int* slots, int capacity) : mSlots(slots), mCapacity(capacity) {}
    void Execute() override;
    int mCount = 0;

private:
    int* mSlots;
    int mCapacity;
};

class FindFirstSavedRaceDay : public DLCommandObject {
public:
    void Execute() override;
    int mSlot = -1;
};

class FindEmptyRaceDay : public DLCommandObject {
public:
    void Execute() override;
    int mSlot = -1;
};

// The slot's race day into the hub a saved race day is played in (custom hub -1).
class LoadRaceDay : public DLCommandObject {
public:
    explicit LoadRaceDay(int slot) : mSlot(slot) {}
    void Execute() override;

private:
    int mSlot;
};

// The slot's race statistics, career progress and record are forgotten.
class DeleteRaceDay : public DLCommandObject {
public:
    explicit DeleteRaceDay(int slot) : mSlot(slot) {}
    void Execute() override;

private:
    int mSlot;
};

// One entry per slot in use, appended.
class GetRaceDaySavesOptionsForShareScreen : public DLCommandObject {
public:
    explicit GetRaceDaySavesOptionsForShareScreen(std::vector<FERaceDayShareOption>* children) : mChildren(children) {}
    void Execute() override;

private:
    std::vector<FERaceDayShareOption>* mChildren;
};

class GetSharedRaceDaySaveName : public DLCommandObject {
public:
    explicit GetSharedRaceDaySaveName(int slot) : mSlot(slot) {}
    void Execute() override;
    char mName[64] = {};

private:
    int mSlot;
};

// The editor's lists from a saved slot (one entry each) or for a new race day
// (every choice; the play-mode byte as the caller set it).
class GetRaceDaySlotOptionsForIndex : public DLCommandObject {
public:
    GetRaceDaySlotOptionsForIndex(uint8_t slot, FERaceDayManageScreenOptions* options) : mSlot(slot), mOptions(options) {}
    void Execute() override;

private:
    uint8_t mSlot;
    FERaceDayManageScreenOptions* mOptions;
};

// Per race mode, the race types and their races on the selected track.
class GetRaceDayAvailableRaces : public DLCommandObject {
public:
    GetRaceDayAvailableRaces(FERaceDayManageScreenOptions* options, FERaceDayEventManageModeScreenOptions* modes)
        : mOptions(options), mModes(modes) {}
    void Execute() override;

private:
    FERaceDayManageScreenOptions* mOptions;
    FERaceDayEventManageModeScreenOptions* mModes;
};

// The edited race day into the slot, whose hub becomes current.
class CreateActiveRaceDay : public DLCommandObject {
public:
    CreateActiveRaceDay(FERaceDayManageScreenOptions* options, uint8_t slot, FERaceDayEventManageModeScreenOptions* modes)
        : mOptions(options), mSlot(slot), mModes(modes) {}
    void Execute() override;
    uint32_t mHubKey = 0;

private:
    FERaceDayManageScreenOptions* mOptions;
    uint8_t mSlot;
    [[maybe_unused]] FERaceDayEventManageModeScreenOptions* mModes;
};

// Player 0's challenge cars (hub type 1) as the slot's cars per car mode.
class AddCarsToCustomChallengeRaceDay : public DLCommandObject {
public:
    explicit AddCarsToCustomChallengeRaceDay(uint8_t slot) : mSlot(slot) {}
    void Execute() override;

private:
    uint8_t mSlot;
};

// A unique save name ("<text> <n>" from the profile's growing count) and the slot in use.
class SaveActiveRaceDay : public DLCommandObject {
public:
    explicit SaveActiveRaceDay(uint8_t slot) : mSlot(slot) {}
    void Execute() override;

private:
    uint8_t mSlot;
};

class CancelSaveForActiveRaceDay : public DLCommandObject {
public:
    explicit CancelSaveForActiveRaceDay(uint8_t slot) : mSlot(slot) {}
    void Execute() override;

private:
    uint8_t mSlot;
};

// The first slot in use with the identifier (case-sensitive): given directly,
// or as that of the record of a custom hub's key (-1 to 4).
class DoesUserHaveCustomHub : public DLCommandObject {
public:
    explicit DoesUserHaveCustomHub(const char* guid, uint32_t hubKey = 0) : mGUID(guid), mKey(hubKey) {}
    void Execute() override;
    bool mFound = false;
    uint32_t mHubKey = 0;

private:
    const char* mGUID;
    uint32_t mKey;
};

} // namespace DALRaceDayCommands
