// The race lists of the custom race-day editor: the races of the career hubs,
// the tracks they run on, the race types offered on a track and the races of
// one type on one track. Each command inserts into a caller-owned ordered set,
// so the sets come out ascending and without duplicates. The hubs come from
// the game source and the races from the race source; without them every
// list stays as it was.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>
#include <set>

namespace DALCustomHubCommands {

using KeySet = std::set<unsigned long>;

// Every race of the hubs that are no custom race day: not the "null" event,
// a race of the race database, no D-Day race, one with a track.
class GetAllRaces : public DLCommandObject {
public:
    explicit GetAllRaces(KeySet* races) : mRaces(races) {}
    void Execute() override;

private:
    KeySet* mRaces;
};

// The races a player may choose: those of the career hubs the career has
// unlocked (without a career, none).
class GetUnlockedRaces : public DLCommandObject {
public:
    explicit GetUnlockedRaces(KeySet* races) : mRaces(races) {}
    void Execute() override;

private:
    KeySet* mRaces;
};

// The track of each race of the input set that exists.
class GetUnlockedTracks : public DLCommandObject {
public:
    GetUnlockedTracks(KeySet* tracks, const KeySet* races) : mTracks(tracks), mRaces(races) {}
    void Execute() override;

private:
    KeySet* mTracks;
    const KeySet* mRaces;
};

// The race types (codes 0-35) of the input races on the track whose race
// mode (1 grip, 2 speed, 3 drag, 4 drift) is the given one; 5 takes every mode.
class GetUnlockedRaceModes : public DLCommandObject {
public:
    static constexpr int kAnyMode = 5;
    GetUnlockedRaceModes(KeySet* types, const KeySet* races, unsigned long track, int mode)
        : mTypes(types), mRaces(races), mTrack(track), mMode(mode) {}
    void Execute() override;

private:
    KeySet* mTypes;
    const KeySet* mRaces;
    unsigned long mTrack;
    int mMode;
};

// Type -1: every input race on the track. Otherwise the first race, in key
// order, of each track layout among the input races of that type on the
// track, so that the editor offers one race per layout.
class GetFilteredRaces : public DLCommandObject {
public:
    GetFilteredRaces(KeySet* out, const KeySet* races, unsigned long track, int type)
        : mOut(out), mRaces(races), mTrack(track), mType(type) {}
    void Execute() override;

private:
    KeySet* mOut;
    const KeySet* mRaces;
    unsigned long mTrack;
    int mType;
};

// What the saved race-day check asks beside the lists: whether the first
// user profile exists, and whether its car database knows a preset key.
bool HasFirstProfile();
bool IsPresetCar(unsigned long car);

} // namespace DALCustomHubCommands
