// The unlock list and its award rules.
#include "save/unlock_system.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"

#include <strings.h>

namespace {

// The award names in the order the first match is taken, with their entities.
struct Award {
    const char* mName;
    int mEntity;
};
constexpr Award kAwards[] = {
    {"brakes", 6}, {"chassis", 7}, {"engine", 9}, {"induction", 10}, {"nos", 11}, {"tires", 5},
    {"transmission", 8}, {"bodykit", 12}, {"hood", 15}, {"rims", 14}, {"roofscoop", 16}, {"spoiler", 13},
    {"exhaust", 36}, {"paint_metal", 21}, {"paint_pearl", 22}, {"paint_gloss", 23}, {"paint_matte", 24},
    {"paint_iridescent", 25}, {"paint_chrome", 26}, {"paint_candy", 27}, {"rim_paint_metal", 28},
    {"rim_paint_pearl", 29}, {"rim_paint_gloss", 30}, {"rim_paint_matte", 31}, {"rim_paint_iridescent", 32},
    {"rim_paint_chrome", 33}, {"rim_paint_candy", 34}, {"license", 17}, {"tint", 20}, {"lights", 19},
    {"rideheight", 18}, {"vinyls", 44}, {"decals", 65}, {"numbers", 58},
};
// The paint level of each finish, metal to candy.
constexpr int kPaintLevels[7] = {2, 3, 1, 4, 6, 5, 7};
// Indexed by entity minus kFirstPerf, so the order must stay that of entities 5 to 11. The texts
// are hashed into keys that careers store, so respelling one, even CHASIS, would stop saved keys
// from matching.
constexpr const char* kPerfFormats[7] = {"PUT_TIRES_%d_%d", "PUT_BRAKES_%d_%d", "PUT_CHASIS_%d_%d",
                                         "PUT_TRANSMISSION_%d_%d", "PUT_ENGINE_%d_%d", "PUT_INDUCTION_%d_%d",
                                         "PUT_NOS_%d_%d"};
// Indexed by Category. The last text takes no number, so ride height has a single key whatever n
// is.
constexpr const char* kCategoryFormats[4] = {"VINYLS_%d", "PAINT_%d", "RIM_PAINT_%d", "RIDEHEIGHT"};

} // namespace

void UnlockSystem::Init() {
    if (sInstance == nullptr) sInstance = new UnlockSystem;
    mObj = sInstance;
}

// The array is allocated at full size once and never grows; only the first mCount entries are
// meaningful, and clearing the list just sets the counts to 0.
UnlockSystem::UnlockSystem() : mList(new Unlockable[kMaxUnlockables]) {
    ResetUnlocks();
    RegisterForSave("UnlockSystem", 1);
}

UnlockSystem::~UnlockSystem() {
    delete[] mList;
    // Destroying an object other than the shared one leaves both pointers alone.
    if (sInstance == this) sInstance = mObj = nullptr;
}

const UnlockSystem::Unlockable* UnlockSystem::FindUnlockable(u32 key) const {
    for (int i = 0; i < mCount; ++i)
        if (mList[i].mKey == key) return &mList[i];
    return nullptr;
}

void UnlockSystem::Unlock(u32 key) {
    if (key == 0 || FindUnlockable(key) != nullptr || mCount >= kMaxUnlockables) return;
    mList[mCount++] = Unlockable{key, true};
}

// The counter follows awards, not new entries: unlocking a listed car again with count set adds no
// entry but still raises mNewCars.
void UnlockSystem::UnlockCar(u32 key, bool count) {
    Unlock(key);
    if (count) ++mNewCars;
}

void UnlockSystem::UnlockPerfPackage(int entity, int tier, int level, bool count) {
    Unlock(GetPerfUpgradeId(entity, tier, level));
    if (count) ++mNewPerfPackages;
}

void UnlockSystem::UnlockVinyl(int vinylType, u32 key, bool count) {
    Unlock(GetVinylID(vinylType, key));
    if (count) ++mNewItems;
}

u32 UnlockSystem::GetVinylID(int vinylType, u32 key) {
    // These three types are unlocked piece by piece under their own key. Any other type shares one
    // key, so every vinyl of type 3 maps to the hash of "VINYLS_3".
    if (vinylType == 19 || vinylType == 21 || vinylType == 23) return key;
    return GetCategoryUnlockableID(kCategoryVinyls, vinylType);
}

// Entity 9 with tier 2 and level 1 picks index 4 and hashes "PUT_ENGINE_2_1". An entity outside 5
// to 11 gives 0, which Unlock ignores.
u32 UnlockSystem::GetPerfUpgradeId(int entity, int tier, int level) {
    if (entity < kFirstPerf || entity > kLastPerf) return 0;
    char text[32];
    bSNPrintf(text, int(sizeof text), kPerfFormats[entity - kFirstPerf], tier, level);
    return bStringHash(text);
}

u32 UnlockSystem::GetCategoryUnlockableID(int category, int n) {
    if (category < 0 || category > 3) return 0;
    char text[64];
    bSNPrintf(text, int(sizeof text), kCategoryFormats[category], n);
    return bStringHash(text);
}

int UnlockSystem::ConvertBigBangUpgradeAward(const char* name) {
    if (name == nullptr) return kNone;
    for (const Award& a : kAwards)
        if (strcasecmp(name, a.mName) == 0) return a.mEntity;
    return kNone;
}

void UnlockSystem::UnlockUpgrade(int entity, u32 key, int level, int tier, bool count) {
    if (entity == kNone) return;
    if (entity == kCar) {
        // Level 1 cars need the special edition; a car refused here is not counted either.
        if (level == 0 || (level == 1 && IsSpecialEdition)) UnlockCar(key, count);
        return;
    }
    // This branch and the vinyl one return because their helpers do the counting; falling through
    // would raise mNewItems as well.
    if (entity >= kFirstPerf && entity <= kLastPerf) return UnlockPerfPackage(entity, tier, level, count);
    if (entity == kVinyls) return UnlockVinyl(level, key, count);
    // Paints ignore the key and level passed in and go by finish: entity 23 is index 2, paint
    // level 1, so "PAINT_1" is hashed. Entities without a rule of their own, such as the hood,
    // store the key as given.
    if (entity == kRideHeight) Unlock(GetCategoryUnlockableID(kCategoryRideHeight, level));
    else if (entity >= kFirstPaint && entity <= kLastPaint)
        Unlock(GetCategoryUnlockableID(kCategoryPaint, kPaintLevels[entity - kFirstPaint]));
    else if (entity >= kFirstRimPaint && entity <= kLastRimPaint)
        Unlock(GetCategoryUnlockableID(kCategoryRimPaint, kPaintLevels[entity - kFirstRimPaint]));
    else Unlock(key);
    if (count) ++mNewItems;
}

void UnlockSystem::AwardUnlockUpgrade(const char* partId, u32 key, int level, int tier) {
    if (sInstance == nullptr) return;
    sInstance->UnlockUpgrade(ConvertBigBangUpgradeAward(partId ? partId : ""), key, level, tier, true);
}

void UnlockSystem::AwardUnlockUpgrade(const Attrib::Instance& reward) {
    const char* name = reward.Get(kUpgradePartIDKey).Get<const char*>(0).Get();
    AwardUnlockUpgrade(name, u32(reward.Get(kUnlockKeyKey).Get<s32>(0)), int(reward.Get(kUpgradeLevelKey).Get<s32>(0)),
                       int(reward.Get(kUpgradeTierKey).Get<s32>(0)));
}

// LoadData reads in exactly this order. The count goes first because it tells the loader how many
// key and flag pairs follow.
void UnlockSystem::SaveData(int) {
    WriteIntToChunk(mCount, 0);
    WriteIntToChunk(mNewItems, 0);
    WriteIntToChunk(mNewPerfPackages, 0);
    WriteIntToChunk(mNewCars, 0);
    for (int i = 0; i < mCount; ++i) {
        WriteIntToChunk(long(mList[i].mKey), 0);
        WriteBoolToChunk(mList[i].mFlag, 0);
    }
}

bool UnlockSystem::LoadData(int) {
    ClearUnlockables();
    const long count = ReadInt(true);
    mNewItems = int(ReadInt(true));
    mNewPerfPackages = int(ReadInt(true));
    mNewCars = int(ReadInt(true));
    // A stored count is the file's word: read what it names (while chunks
    // remain), keep at most the list's size.
    // A chunk of another type stops the list: the cursor stays on it.
    const bool failedBefore = sAbortLoad;
    // The abort flag is shared by the savables, so it is cleared to show only failures inside this
    // loop, then merged with its earlier state so that no failure is lost.
    sAbortLoad = false;
    for (long i = 0; i < count && IsMoreChunks() && !sAbortLoad; ++i) {
        const u32 key = u32(ReadInt(true));
        const bool flag = ReadBool(true);
        // Tested after both reads, so a key whose flag chunk fails to read is not stored.
        if (mCount < kMaxUnlockables && !sAbortLoad) mList[mCount++] = Unlockable{key, flag};
    }
    sAbortLoad = sAbortLoad || failedBefore;
    // A list cut short still counts as loaded and keeps the pairs read so far; the failure shows
    // only in sAbortLoad.
    return true;
}
