// Slot 3: facts about a race event (type, mode, laps, heats, length, cash,
// records, names, icons, minimap and route texts) for the HUD and the event
// and post-race screens, read through the registered race source, and the
// command that gathers an event's score records. Served only while a race
// database exists. The event argument a1 is -1 for the current race, else a
// race hash (or a race key where an id says so).
#pragma once
#include "data/dal_race_modes.h"
#include "data/dal_race_source.h"
#include "sim/iface/dal_interface.h"

#include <cstdint>

class DALEvent : public DALInterface {
public:
    static constexpr int kEventType = 3013, kSplitScreen = 3035;
    static constexpr uint32_t kNoText = 0x881F8EFAu;
    static constexpr uint32_t kCarClassSelectEvent = 0x3CE120C5u;
    static constexpr uint32_t kIconDrift = 0x00119144u, kIconDrag = 0xAAAB31E9u;
    static constexpr uint32_t kModeIconGrip = 0xAAACD81Du, kModeIconDrift = 0x00119144u, kModeIconDrag = 0xAAAB31E9u,
                              kModeIconSpeed = 0x011FD6DCu;
    // The last split-screen setting written through 3035.
    static bool m_IsSplitScreen;

    explicit DALEvent(int number) : DALInterface(number) {}

    int IsInterfaceValid(int id, int a1, int a2, int a3) override;
    int GetFloat(int id, float& out, int a1, int a2, int a3) override;
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int SetInt(int id, int value, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;
    // IncrementInt, DecrementInt, SetFloat and SetString are the base's: not handled.

    // Race type code to the event ids' type: 0-14 -> 11-25, 16-21 -> 26-31,
    // 23-25 -> 32-34, 26-28 -> 38-40, 29-31 -> 35-37, else 0.
    static int ConvertRaceTypeToDALEventType(int code);
    // The inverse on 11 to 40; -1 for anything else.
    static int ConvertDALEventTypeToGRaceType(int type);
    // A variant 1 to 10 or -1 passes; anything else is 0.
    static int ConvertRaceVariantToDALEventVariant(int variant);
    static DALEventMode ConvertRaceModeToDALEventMode(GRaceMode mode) { return RaceModes::ToDALEventMode(mode); }
    // The name text hash of a race type code (3060); 0 for a code without one.
    static uint32_t RaceTypeNameHash(int code);
};

namespace DALEventCommands {

// The score records of an event of the current hub, by the race's key.
class GetEventScoresRecordsInfo : public DLCommandObject {
public:
    static constexpr uint32_t kPlayerName = 0x44885A91u; // the player's name text
    static constexpr uint32_t kHolderNameAttrib = 0xBEAB64C5u;

    explicit GetEventScoresRecordsInfo(unsigned raceKey) : mRaceKey(raceKey) {}
    void Execute() override;

    unsigned int mRecordHolderNameHash = 0;
    unsigned int mRecordValue = 0;
    unsigned int mPlayerBest = 0;
    int mHubEventScore = 0;
    unsigned int mTrackRecord = 0;
    unsigned int mTrackRecordHolderNameHash = 0;
    bool mRaced = false;
    int mHubEventRanking = 0;
    unsigned int mRaceKey;
};

} // namespace DALEventCommands
