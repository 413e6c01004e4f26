// What a car's damage state looks like: the dent pieces (the DAMAGE0 slots)
// shown where their zone is damaged and cracked glass in the windows of the
// damaged zones. Nothing moves or swaps: a state only shows and hides models
// and renames window textures, and only when it differs from the last shown.
#include "cars/rendering/car_render_info.h"

#include "foundation/base/name_hash.h"

namespace {

struct DentPiece {
    DamageZone::ID mZone;
    int mSlot;
};
constexpr DentPiece kDentPieces[] = {
    {DamageZone::DZ_FRONT, CARSLOTID_DAMAGE0_FRONT},       {DamageZone::DZ_REAR, CARSLOTID_DAMAGE0_REAR},
    {DamageZone::DZ_LFRONT, CARSLOTID_DAMAGE0_FRONTLEFT},  {DamageZone::DZ_RFRONT, CARSLOTID_DAMAGE0_FRONTRIGHT},
    {DamageZone::DZ_LREAR, CARSLOTID_DAMAGE0_REARLEFT},    {DamageZone::DZ_RREAR, CARSLOTID_DAMAGE0_REARRIGHT},
};

constexpr u32 kWindowFront = bStringHash("WINDOW_FRONT");
constexpr u32 kRearDefroster = bStringHash("REAR_DEFROSTER");
constexpr u32 kWindowCracked = bStringHash("WINDOW_DAMAGE0");

// The side and rear windows: every one but the defroster shows the front
// window's glass while whole.
struct Window {
    CarRenderInfo::CarReplacementTexIDWindows mEntry;
    DamageZone::ID mZone;
    u32 mUndamaged;
};
constexpr Window kSideAndRearWindows[] = {
    {CarRenderInfo::REPLACETEX_WINDOW_REAR, DamageZone::DZ_REAR, kWindowFront},
    {CarRenderInfo::REPLACETEX_WINDOW_REAR_DEFROST, DamageZone::DZ_REAR, kRearDefroster},
    {CarRenderInfo::REPLACETEX_WINDOW_LEFT_FRONT, DamageZone::DZ_LEFT, kWindowFront},
    {CarRenderInfo::REPLACETEX_WINDOW_LEFT_REAR, DamageZone::DZ_LEFT, kWindowFront},
    {CarRenderInfo::REPLACETEX_WINDOW_RIGHT_FRONT, DamageZone::DZ_RIGHT, kWindowFront},
    {CarRenderInfo::REPLACETEX_WINDOW_RIGHT_REAR, DamageZone::DZ_RIGHT, kWindowFront},
};

} // namespace

void CarRenderInfo::Init() { mPlayerDamageInfo = DamageZone::Info(); }

bool CarRenderInfo::WillGlassBreak(const DamageZone::Info& current, const DamageZone::Info& before, DamageZone::ID zone) {
    return before.Get(zone) == 0 && current.Get(zone) != 0;
}

void CarRenderInfo::SetDamageInfo(const DamageZone::Info& info) {
    // No part damage behaviour exists here, so every state goes straight to the display.
    if (!(info == mDamageInfo)) mDamageInfo = info;
    SetPlayerDamage(info);
}

void CarRenderInfo::SetPlayerDamage(const DamageZone::Info& info) {
    if (info == mPlayerDamageInfo) return;
    mPlayerDamageInfo = info;
    for (const DentPiece& d : kDentPieces) SetCarDamageState(info.IsDamaged(d.mZone), unsigned(d.mSlot), unsigned(d.mSlot));
    ShowGlassDamage(info);
}

void CarRenderInfo::ShowGlassDamage(const DamageZone::Info& info) {
    SetFrontCarGlassDamageState(info.Get(DamageZone::DZ_FRONT), REPLACETEX_WINDOW_FRONT, kWindowFront, kWindowCracked,
                                kWindowCracked);
    for (const Window& w : kSideAndRearWindows)
        SetSideAndRearCarGlassDamageState(info.Get(w.mZone), w.mEntry, w.mUndamaged, kWindowCracked);
}

void CarRenderInfo::SetCarDamageState(bool damaged, unsigned firstSlot, unsigned lastSlot) {
    for (unsigned s = firstSlot; s <= lastSlot && s < unsigned(kNumCarPartModelSlots); ++s)
        for (int l = mMinLOD; l <= mMaxLOD; ++l)
            if (mPartModels[s][l].GetModel() != nullptr) mPartModels[s][l].Hide(!damaged);
}

void CarRenderInfo::SetFrontCarGlassDamageState(unsigned level, CarReplacementTexIDWindows window, unsigned undamaged,
                                                unsigned damaged, unsigned damagedMore) {
    if (window >= NUM_REPLACETEX_WINDOWS) return;
    mWindowTextures.SetNewNameHash(int(window), level == 0 ? undamaged : level == 1 ? damaged : damagedMore);
}

void CarRenderInfo::SetSideAndRearCarGlassDamageState(unsigned level, CarReplacementTexIDWindows window,
                                                      unsigned undamaged, unsigned damaged) {
    if (window >= NUM_REPLACETEX_WINDOWS) return;
    mWindowTextures.SetNewNameHash(int(window), level == 0 ? undamaged : damaged);
}
