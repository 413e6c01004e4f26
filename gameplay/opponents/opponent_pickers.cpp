// The offline and online opponent pickers.
#include "gameplay/opponents/opponent_pickers.h"

#include "foundation/math/bmath.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "sim/attrib/attrib.h"

#include <algorithm>

namespace {

// Works out which character keys race on a hub. Offline, SetupHubOpponents sorts the hub's named
// opponents and the pool's children into three lists, PopulateRaceList makes the random draws into
// mRaceList, and PickOpponents filters that list through PickUsable. The order matters, because
// mRaceList is filled nowhere but in PopulateRaceList. Rides reported through ExcludeOpponentRide
// push their characters to the back of the next race list. The online picker keeps a single pool,
// draws nothing and filters it directly.
bool Contains(const GCharacterKeys& keys, unsigned key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

Attrib::Gen::gameplay Character(unsigned key) { return Attrib::Gen::gameplay(Attrib::Key(key), 0); }

Attrib::Gen::gameplay Pool() { return Attrib::Gen::gameplay(Attrib::Key(OpponentKeys::kCharacterPool), 0); }

// Race type codes 19-21: the drag races run for wheelies.
bool IsDragWheelieType(int type) { return type >= 19 && type <= 21; }

// Falls back to 0 outside a race, as GOpponentManager::GetPresetRide does, so both compare preset
// rides with the same type.
int CurrentBlueprintType() { return GRaceStatus::fObj ? GRaceStatus::fObj->GetAppropriateBlueprintType() : 0; }

} // namespace

namespace GCharacterAttribs {

int OpponentType(unsigned characterKey) { return Character(characterKey).Value<s32>(OpponentKeys::kOpponentType); }
bool IsSkipped(unsigned characterKey) { return Character(characterKey).Value<bool>(OpponentKeys::kSkip); }
// Both ends are inclusive: a range of 2 to 4 covers 2, 3 and 4. A character with neither attribute
// reads 0 to 0 and so covers difficulty 0 alone.
bool CoversDifficulty(unsigned characterKey, int difficulty) {
    const Attrib::Gen::gameplay c = Character(characterKey);
    return c.Value<s32>(OpponentKeys::kMinDifficulty) <= difficulty &&
           difficulty <= c.Value<s32>(OpponentKeys::kMaxDifficulty);
}
unsigned NumPresetRides(unsigned characterKey) { return Character(characterKey).Count(OpponentKeys::kPresetRide); }
const char* PresetRide(unsigned characterKey, unsigned index) {
    const Attrib::Gen::gameplay c = Character(characterKey);
    return index < c.Count(OpponentKeys::kPresetRide) ? c.Text(OpponentKeys::kPresetRide, index) : nullptr;
}

} // namespace GCharacterAttribs

// One ride that passes every test admits the character, and the inner loop stops there so that a
// second usable ride can't add the key again.
GCharacterKeys PickUsable(const GCharacterKeys& list, int blueprintType, bool wheelie) {
    GCharacterKeys picked;
    for (unsigned key : list) {
        if (Contains(picked, key)) continue;
        const unsigned n = GCharacterAttribs::NumPresetRides(key);
        for (unsigned i = 0; i < n; ++i) {
            const char* name = GCharacterAttribs::PresetRide(key, i);
            GPresetRideInfo ride;
            if (name == nullptr || !GCars::GetPresetRide(Attrib::StringHash32(name), &ride)) continue;
            if (wheelie && !GCars::CanWheelie(ride.mCarType)) continue;
            if (ride.mBluePrint != blueprintType) continue;
            if (!GCars::HasPVehicle(ride.mCarType) || !GCars::IsValidModel(GCars::ModelHash(ride.mCarType))) continue;
            picked.push_back(key);
            break;
        }
    }
    return picked;
}

// ---- Offline --------------------------------------------------------------------------

void GOfflineOpponentPicker::SetupHubOpponents(GHub* hub) {
    mNamed.clear();
    mChance.clear();
    mPool.clear();
    // Exclusions last until the next setup. PopulateRaceList skips the setup while the hub lists
    // hold anything, which is what carries exclusions from one race to the next.
    mExclusions.clear();
    mKingPresent = false;
    int difficulty = 0;
    const Attrib::Gen::gameplay pool = Pool();
    const unsigned poolCount = pool.Num_Children();
    // With no hub there are no named or chance opponents, and the ordinary pool is built for
    // difficulty 0.
    if (hub != nullptr) {
        difficulty = hub->GetDifficultyLevel();
        const unsigned named = hub->Count(OpponentKeys::kOpponents);
        for (unsigned i = 0; i < named; ++i) {
            const unsigned key = hub->Value<u32>(OpponentKeys::kOpponents, i);
            if (GCharacterAttribs::IsSkipped(key)) continue;
            mNamed.push_back(key);
            if (GCharacterAttribs::OpponentType(key) == OpponentKeys::kTypeKing) {
                mKingPresent = true;
                return; // the king races alone with those named before
            }
        }
        for (unsigned i = 0; i < poolCount; ++i) {
            const unsigned key = pool.Children(i);
            if (GCharacterAttribs::IsSkipped(key)) continue;
            if (GCharacterAttribs::CoversDifficulty(key, difficulty) &&
                GCharacterAttribs::OpponentType(key) == OpponentKeys::kTypeChance)
                mChance.push_back(key);
        }
    }
    for (unsigned i = 0; i < poolCount; ++i) {
        const unsigned key = pool.Children(i);
        if (GCharacterAttribs::IsSkipped(key)) continue;
        // GetHubOpponents covers all three lists, including the part of mPool built so far, so a
        // named character isn't entered twice and a repeated child is dropped. It copies the lists
        // on each call, so it is tested last.
        if (GCharacterAttribs::CoversDifficulty(key, difficulty) &&
            GCharacterAttribs::OpponentType(key) == OpponentKeys::kTypeOrdinary && !Contains(GetHubOpponents(), key))
            mPool.push_back(key);
    }
}

// The list is built as named opponents, then at most one chance opponent, then the shuffled pool,
// then the held back. The chance roll is 0 to 99 and must be below the hub's percentage, so 30
// passes on 0 to 29. The roll is made whenever there is a hub, even with an empty chance pool;
// adding or dropping a bRandom call shifts the later draws of a seeded run.
void GOfflineOpponentPicker::PopulateRaceList(GHub* hub) {
    if (GetHubOpponents().empty()) SetupHubOpponents(hub);
    mRaceList = mNamed;
    // The draws take bRandom(count), so every entry of a pool can be drawn
    // (the first chance opponent alone, and a shuffle that never moved the
    // last entry, were what the original count - 1 gave).
    if (hub != nullptr && unsigned(bRandom(100)) < hub->Value<u32>(OpponentKeys::kChancePercent) && !mChance.empty())
        mRaceList.push_back(mChance.size() == 1 ? mChance[0] : mChance[unsigned(bRandom(int(mChance.size())))]);
    // Fisher-Yates from the back: position p swaps with one of 0..p.
    for (size_t p = mPool.size(); p > 1; --p) std::swap(mPool[p - 1], mPool[unsigned(bRandom(int(p)))]);
    // Characters whose present ride is excluded are moved behind the others, not dropped, so they
    // can still fill a field that would otherwise be short.
    GCharacterKeys held;
    for (unsigned key : mPool) {
        const char* ride = GOpponentManager::GetPresetRide(key);
        if (CheckIfExcluded(key, Attrib::StringHash32(ride != nullptr ? ride : "")))
            held.push_back(key);
        else
            mRaceList.push_back(key);
    }
    mRaceList.insert(mRaceList.end(), held.begin(), held.end());
}

// Makes no draws, so asking again during the same race gives the same order.
// GOpponentManager::GetCharacter depends on this, as it picks anew for each index.
GCharacterKeys GOfflineOpponentPicker::PickOpponents() const {
    if (GetHubOpponents().empty()) const_cast<GOfflineOpponentPicker*>(this)->SetupHubOpponents(nullptr);
    const bool wheelie = GRaceStatus::fObj != nullptr && IsDragWheelieType(GRaceStatus::fObj->GetRaceType());
    return PickUsable(mRaceList, CurrentBlueprintType(), wheelie);
}

GCharacterKeys GOfflineOpponentPicker::GetHubOpponents() const {
    GCharacterKeys all = mNamed;
    all.insert(all.end(), mChance.begin(), mChance.end());
    all.insert(all.end(), mPool.begin(), mPool.end());
    return all;
}

void GOfflineOpponentPicker::ExcludeOpponentRide(unsigned characterKey, unsigned rideKey) {
    const int type = GCharacterAttribs::OpponentType(characterKey);
    // Kings, chance opponents and the hub's named opponents are not recorded; PopulateRaceList
    // tests exclusions for the ordinary pool alone.
    if (type == OpponentKeys::kTypeKing || type == OpponentKeys::kTypeChance || Contains(mNamed, characterKey)) return;
    mExclusions.push_back({characterKey, rideKey});
}

// Character and ride must both match, so a character who brings another ride to a race of a
// different blueprint type is not held back.
bool GOfflineOpponentPicker::CheckIfExcluded(unsigned characterKey, unsigned rideKey) const {
    for (const Exclusion& e : mExclusions)
        if (e.mCharacterKey == characterKey && e.mRideKey == rideKey) return true;
    return false;
}

// Emptying the lists makes the next PopulateRaceList run the setup again, and it is that setup
// which drops the exclusions.
void GOfflineOpponentPicker::Clear() {
    mNamed.clear();
    mChance.clear();
    mPool.clear();
    mRaceList.clear();
}

// ---- Online ----------------------------------------------------------------------------

void GOnlineOpponentPicker::SetupHubOpponents(GHub* hub) {
    const int difficulty = hub != nullptr ? hub->GetDifficultyLevel() : 0;
    mPool.clear();
    const Attrib::Gen::gameplay pool = Pool();
    for (unsigned i = 0; i < pool.Num_Children(); ++i) {
        const unsigned key = pool.Children(i);
        // Unlike offline, the skip attribute is not consulted here, and the pool keeps the order
        // of the collection's children.
        if (GCharacterAttribs::CoversDifficulty(key, difficulty) &&
            GCharacterAttribs::OpponentType(key) == OpponentKeys::kTypeOrdinary && !Contains(mPool, key))
            mPool.push_back(key);
    }
}

GCharacterKeys GOnlineOpponentPicker::PickOpponents() {
    if (mPool.empty()) SetupHubOpponents(nullptr);
    bool wheelie = false;
    GHub* hub = GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr;
    // The wheelie test reads the event selected on the hub, where the offline picker reads the
    // race status. The blueprint type still comes from the race status.
    if (hub != nullptr && GRaceDatabase::mObj != nullptr) {
        GRaceParameters* race =
            GRaceDatabase::mObj->GetRaceFromEventKey(hub->GetEventKey(hub->GetSelectedEventIndex(), false));
        wheelie = race != nullptr && IsDragWheelieType(int(race->GetRaceType()));
    }
    return PickUsable(mPool, CurrentBlueprintType(), wheelie);
}
