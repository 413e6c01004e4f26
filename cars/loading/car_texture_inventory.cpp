// Which textures a car needs: names built from the car type's base model name
// and from the texture base names its wheel and light parts carry; suffixes
// continue the base name's hash rather than building the text.
#include "cars/loading/car_texture_inventory.h"

#include "cars/car_hooks.h"
#include "cars/data/ride_info.h"
#include "cars/skins/skin_composition.h"
#include "foundation/base/name_hash.h"

#include <cstring>
#include <initializer_list>

namespace {

// The hash of a base name followed by a suffix, from the base name's hash.
u32 Then(u32 base, const char* suffix) { return bStringHash(suffix, base); }

// The part's texture base name; 0 when the slot is empty or the attribute missing.
u32 TextureNameOf(const RideInfo& ride, int slot, bool* installed = nullptr) {
    const DBCarPart* part = ride.GetPart(slot);
    if (installed) *installed = part != nullptr;
    if (part == nullptr) return 0;
    const CarPartAttribute* a = part->GetAttribute(kTextureNameAttribute);
    return a ? a->mValue : 0;
}

// The car type's mark for "uses the default skin": no field of the car-type
// record is known to carry it, so no type is marked.
bool UsesDefaultSkin(const CarTypeInfo&) { return false; }

void LightHashes(u32 base, u32 (&plain)[3], u32 (&glass)[3]) {
    static const char* const kPlain[3] = {"_OFF", "_ON", "_DAMAGE0"};
    static const char* const kGlass[3] = {"_GLASS_OFF", "_GLASS_ON", "_GLASS_DAMAGE0"};
    for (int s = 0; s < 3; ++s) {
        plain[s] = Then(base, kPlain[s]);
        glass[s] = Then(base, kGlass[s]);
    }
}

// Appends to the permanent list in order, up to its capacity.
struct PermanentList {
    UsedCarTextureInfo& mInfo;
    int mCount = 0;
    void Add(u32 hash) {
        mCount += UsedCarTextureAddToTable(mInfo.mPermanentTextures, mCount, kMaxUsedCarTextures, hash);
    }
    void Add(const u32* hashes, int n) {
        for (int i = 0; i < n; ++i) Add(hashes[i]);
    }
};

} // namespace

int UsedCarTextureAddToTable(u32* table, int count, int max, u32 hash) {
    if (hash == 0 || count >= max) return 0;
    for (int i = 0; i < count; ++i)
        if (table[i] == hash) return 0;
    table[count] = hash;
    return 1;
}

void GetUsedCarTextureInfo(UsedCarTextureInfo& info, const RideInfo& ride, bool frontEnd) {
    std::memset(&info, 0, sizeof info);
    const CarTypeInfo* type = GetCarTypeInfo(ride.Type());
    if (type == nullptr) return;
    const char* model = type->mBaseModelName; // NUL-terminated: checked when the chunk loaded
    const u32 base = bStringHash(model);

    info.mSkin1Hash = Then(base, "_SKIN1");
    static const int kWheelSlots[2] = {CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR};
    for (int w = 0; w < 2; ++w) {
        bool installed = false;
        const u32 texture = TextureNameOf(ride, kWheelSlots[w], &installed);
        info.mWheelHashes[w] = installed ? Then(texture, "_WHEEL") : 0;
        info.mSkinWheelHashes[w] = info.mWheelHashes[w];
        info.mBaseWheelHashes[w] = Then(base, "_WHEEL");
    }
    info.mBadgingHash = Then(base, "_BADGING");
    info.mSpoilerSkinHash = bStringHash("SPOILER_SKIN1");
    info.mRoofSkinHash = bStringHash("ROOF_SKIN");

    const u32 rideSkin = ride.GetSkinNameHash();
    info.mSkinHash = rideSkin != 0 ? rideSkin : UsesDefaultSkin(*type) ? bStringHash("DEFAULT_SKIN") : info.mSkin1Hash;
    info.mSkinHashCopies[0] = info.mSkinHashCopies[1] = info.mSkinHash;

    u32 headlight = TextureNameOf(ride, CARSLOTID_HEADLIGHT_LEFT);
    if (headlight == 0) headlight = Then(base, "_KIT00_HEADLIGHT");
    u32 brakelight = TextureNameOf(ride, CARSLOTID_BRAKELIGHT_LEFT);
    if (brakelight == 0) brakelight = Then(base, "_KIT00_BRAKELIGHT");
    LightHashes(headlight, info.mHeadlightHashes, info.mHeadlightGlassHashes);
    LightHashes(brakelight, info.mBrakelightHashes, info.mBrakelightGlassHashes);
    for (int i = 0; i < 2; ++i) {
        info.mHeadlightOnHashes[i] = Then(headlight, "_ON");
        info.mHeadlightGlassOnHashes[i] = Then(headlight, "_GLASS_ON");
    }
    for (int i = 0; i < 3; ++i) {
        info.mBrakelightOffHashes[i] = Then(brakelight, "_OFF");
        info.mBrakelightGlassOffHashes[i] = Then(brakelight, "_GLASS_OFF");
    }

    PermanentList list{info};
    list.Add(rideSkin != 0 ? rideSkin : info.mSkinHash);
    list.Add(info.mSkinWheelHashes, 2);
    info.mNumTemporaryTextures =
        u32(GetTempCarSkinTextures(info.mTemporaryTextures, 0, kMaxUsedCarTextures, &ride));
    for (const char* s : {"_SKIN2", "_SKIN3", "_SKIN4"}) list.Add(Then(base, s));
    list.Add(info.mHeadlightHashes, 3);
    list.Add(info.mHeadlightGlassHashes, 3);
    list.Add(info.mBrakelightHashes, 3);
    list.Add(info.mBrakelightGlassHashes, 3);
    for (const char* s : {"_MISC", "_MISC_N"}) list.Add(Then(base, s));
    if (frontEnd || std::strstr(model, "COP") != nullptr)
        for (const char* s : {"_INTERIOR", "_INTERIOR_N"}) list.Add(Then(base, s));
    for (const char* s : {"_DRIVER", "_ENGINE", "_ENGINE_N", "_BADGING", "_BADGING_N", "_BADGING_EU", "_SIDELIGHT",
                          "_DOOR_HANDLE", "_LOGO"})
        list.Add(Then(base, s));
    if (CarGameFlowState() != kCarGameFlowRacing) list.Add(bStringHash("AUDIO_SKIN"));
    list.Add(Then(Then(base, "_SHADOW"), frontEnd ? "FE" : "IG"));
    list.Add(Then(base, "_NEON"));
    list.Add(info.mBaseWheelHashes, 2);
    for (const char* s : {"_RIM", "_RIM_BLUR", "_WHEEL_N", "_TREAD", "_TREAD_N"}) list.Add(Then(base, s));
    info.mNumPermanentTextures = u32(list.mCount);
}
