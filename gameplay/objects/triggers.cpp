// Triggers, markers and track layouts: placement read once from the fixed
// layout; a trigger's world volume, kind and icon, and the reports of the cars
// inside it.
#include "gameplay/objects/triggers.h"

#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/world_effects.h"
#include "gameplay/race_status.h"
#include "sim/attrib/attrib.h"
#include "messages/message_kinds.h"
#include "foundation/utl/instanceable.h"
#include "platform/os_report.h"
#include "sim/iface/effect_calls.h"
#include "sim/iface/hook_call.h"

#include <cmath>

// Turns gameplay collections into live markers and triggers, and carries the world's reports about
// cars back out as messages. A trigger's constructor fills a fixed-layout world record, then gives
// it a kind and perhaps an icon. Activities count references on it, and Enable hands the record to
// the world calls or takes it back. A world event comes in through NotifyFromWorld, which finds
// the trigger by key and passes the report to NotifySimableTrigger; that keeps the list of cars
// inside and queues the enter, inside and exit messages. Particle effects follow the enabled
// state, the cars inside, the current race and the loaded collision sections.
void GetGameplayPlacement(const Attrib::Gen::gameplay& collection, UMath::Vector3& position,
                          UMath::Vector3& direction) {
    // A stored position of {10, 20, 3} becomes (-20, 3, 10).
    const float* p = collection.Position();
    position = UMath::Vector3{-p[1], p[2], p[0]};
    UMath::Matrix4 turn;
    // The rotation call takes whole turns, so the stored degrees are divided by 360: 90 degrees
    // becomes -0.25.
    UMath::fpu::MultYRot(UMath::Matrix4::kIdentity, -collection.Rotation() / 360.0f, turn);
    UMath::fpu::Rotate(UMath::Vector3{0.0f, 0.0f, 1.0f}, turn, direction);
}

GMarker::GMarker(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {
    GetGameplayPlacement(*this, mPosition, mDirection);
}

// ---- Triggers ---------------------------------------------------------------------------

constinit GTriggerWorldCalls gTriggerWorldCalls;

namespace {

constexpr u32 kRadiusKey = 0x39BF8002u;      // "Radius": sphere
constexpr u32 kDimensionsKey = 0x6D9E21ADu;  // "Dimensions": box, render axis order
constexpr u32 kLineWidthKey = 0x5816C1FCu;   // a line across the road
constexpr u32 kOneShotKey = 0xCE4261ACu;
constexpr u32 kSendExitKey = 0xB2AC32C7u;
// A nonzero value swaps the race speed trap icon for the plain one; flags, colour and texture stay
// those of the same table row.
constexpr u32 kSpeedTrapVariantKey = 0x1BB16F14u;
constexpr u32 kIconBinKey = 0x6CE23062u;
constexpr u32 kEffectNameKey = 0x5EF34802u;
constexpr u32 kEffectHalfDistanceKey = 0x394ABBC6u;
// Goes into the Y size, so it is the height of the line's box; its depth along the facing is 1.
constexpr float kLineLength = 50.0f;
constexpr int kDALCareerBin = 6004; // the career's current bin

// One row of the kind table. A row with icon 0 may leave its texture null, because the texture is
// hashed only once an icon has been allocated.
struct TriggerKind {
    u32 mTemplate;
    u16 mFlags;
    u8 mIcon; // 0: none
    u32 mColour;
    const char* mTexture;
};
// In the order the kinds are tried: the first template the trigger derives from decides.
constexpr TriggerKind kKinds[] = {
    {0xF05931ABu, GTrigger::kFlagEventStart, 0, 0, nullptr},
    {0x73049919u, GTrigger::kFlagCarLot, GIcon::kType_CarLot, 0xFF00A0C6u, "MINIMAP_ICON_CAR_LOT"},
    {0x4698966Bu, GTrigger::kFlagChopShop, GIcon::kType_ChopShop, 0xFFF0C000u, "MINIMAP_ICON_CHOP_SHOP"},
    {0x326427BBu, GTrigger::kFlagSafehouse, GIcon::kType_Safehouse, 0xFF66BA44u, "SAFEHOUSE_ICON"},
    {0xB05871D3u, GTrigger::kFlagSpeedTrap, GIcon::kType_SpeedTrapRace, 0xFFF29010u, "MINIMAP_ICON_SPEEDTRAP"},
    {0x45E28759u, GTrigger::kFlagRaceLine, 0, 0, nullptr},
    {0xE8A74DDCu, GTrigger::kFlagRaceLine, 0, 0, nullptr},
    {0x76720F56u, u16(GTrigger::kFlagCheckpoint | GTrigger::kFlagGroundEffects), GIcon::kType_Checkpoint, 0xFFF29010u,
     "MINIMAP_ICON_CHECKPOINT"},
    {0xA3E939E9u, GTrigger::kFlagOther, 0, 0, nullptr},
};

// Race lines keep their effects only as the current race's finish (or with no race).
bool KeepsRaceEffects(const GTrigger* t) {
    // Checkpoints carry their own flag, not the race line flag, so they pass here whatever the
    // race.
    if (!(t->GetFlags() & GTrigger::kFlagRaceLine)) return true;
    GRaceStatus* status = GRaceStatus::fObj;
    GRaceParameters* race = status ? status->GetRaceParameters() : nullptr;
    return !race || race->GetFinishTrigger() == t;
}

} // namespace

// Placement comes first because the X axis, the world record and the icon position are all derived
// from it. The trigger starts out unregistered and disabled; Enable does both steps later.
GTrigger::GTrigger(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {
    GetGameplayPlacement(*this, mPosition, mDirection);
    // The X axis is the facing turned a quarter to the right: (0, 1, 0) x direction.
    const UMath::Vector3 x{mDirection.z, 0.0f, -mDirection.x};
    UMath::Vector3 size;
    float radius;
    u32 shape = kShapeBox;
    // The shape is chosen by which attribute exists: a radius wins over dimensions, and with
    // neither the trigger is a line across the road.
    if (const float* r = static_cast<const float*>(GetAttributePointer(kRadiusKey, 0))) {
        shape = kShapeSphere;
        size = UMath::Vector3{2.0f * *r, 2.0f * *r, 2.0f * *r};
        radius = *r;
    } else if (const float* d = static_cast<const float*>(GetAttributePointer(kDimensionsKey, 0))) {
        // Same axis change as for positions, but without the sign, since these are sizes: stored
        // {4, 6, 3} gives X 6, Y 3, Z 4.
        size = UMath::Vector3{d[1], d[2], d[0]};
        // Half the diagonal of the footprint in the XZ plane; height is left out. Sizes of 6 and 8
        // give sqrt(9 + 16) = 5.
        radius = std::sqrt(size.x * size.x / 4.0f + size.z * size.z / 4.0f);
    } else {
        const float width = Value<float>(kLineWidthKey);
        size = UMath::Vector3{width, kLineLength, 1.0f};
        // The 0.25 is the square of half the depth of 1.
        radius = std::sqrt(width * width / 4.0f + 0.25f);
    }
    mWorld.mAxisX[0] = x.x, mWorld.mAxisX[1] = x.y, mWorld.mAxisX[2] = x.z;
    mWorld.mSizeX = size.x;
    mWorld.mAxisZ[0] = mDirection.x, mWorld.mAxisZ[1] = mDirection.y, mWorld.mAxisZ[2] = mDirection.z;
    mWorld.mSizeZ = size.z;
    mWorld.mSizeY = size.y;
    // The enabled bit is left out on purpose of the starting state: Enable sets it. A box that is
    // not one-shot gets 0x1104810C, a sphere 0x1304810C.
    mWorld.mFlags = kWorldBodyClasses | (Value<u8>(kOneShotKey) ? kWorldOneShot : 0) | shape << 24 | 1u << 28;
    mEventData[0] = kEventKind;
    mEventData[1] = collectionKey;
    // The record points into this same object, and Enable hands out the record's own address, so a
    // registered trigger must stay where it is in memory.
    mWorld.mEvent = mEventData;
    mWorld.mStamp = 0;
    mWorld.mSpare = 0;
    mWorld.mCentre[0] = mPosition.x, mWorld.mCentre[1] = mPosition.y, mWorld.mCentre[2] = mPosition.z;
    mWorld.mRadius = radius;
    mSendExit = Value<u8>(kSendExitKey) != 0;

    for (const TriggerKind& k : kKinds) {
        if (!IsDerivedFromTemplate(k.mTemplate)) continue;
        AddFlags(k.mFlags);
        u8 icon = k.mIcon;
        if (icon == GIcon::kType_SpeedTrapRace && Value<u8>(kSpeedTrapVariantKey)) icon = GIcon::kType_SpeedTrap;
        // Without a manager the trigger still gets its flags and simply has no icon, which is why
        // the icon is tested again below.
        if (icon != 0 && GManager::mObj) {
            // Icons lie in world axes: back from the simulation's (-y, z, x).
            const UMath::Vector3 world{mPosition.z, -mPosition.x, mPosition.y};
            mIcon = GManager::mObj->AllocIcon(icon, world, false, 0.0f);
        }
        if (mIcon) {
            mIcon->mColour = k.mColour;
            mIcon->mTextureHash = bStringHash(k.mTexture);
            // Tests the local choice, not the table row, so the variant speed trap is not hidden
            // here.
            if (icon == GIcon::kType_SpeedTrapRace) {
                mIcon->ClearFlag(GIcon::kFlag_Shown);
                mIcon->SetFlag(GIcon::kFlag_ShowAtSpawn);
            }
            // Shown up to a career bin; a career that answers no bin is at its start.
            const s32 upToBin = Value<s32>(kIconBinKey);
            int careerBin = 0;
            gTheDALManager.GetInt(kDALCareerBin, careerBin);
            if ((icon == GIcon::kType_ChopShop || icon == GIcon::kType_SpeedTrap) && upToBin > 0 && careerBin <= upToBin)
                mIcon->SetFlag(GIcon::kFlag_Shown | GIcon::kFlag_Shown2);
        }
        // Nothing is registered yet, so this makes no world call; it only leaves the enabled state
        // and the effects cleared.
        if (k.mFlags & kFlagCheckpoint) Enable(false);
        break;
    }
}

// The icon belongs to the manager and can be given back only while that manager exists, so
// triggers have to be destroyed before GManager::mObj is reset.
GTrigger::~GTrigger() {
    mWorld.mEvent = nullptr;
    Enable(false);
    ClearParticleEffects();
    if (mIcon && GManager::mObj) GManager::mObj->FreeIcon(mIcon);
    mIcon = nullptr;
}

void GTrigger::AddActivationReference() {
    ++mActivationCount;
    // Only a disabled trigger is enabled; further references just raise the count.
    if (!mEnabled) Enable(true);
}

void GTrigger::RemoveActivationReference() {
    // The count stops at 0, but the trigger is disabled whenever no reference remains, even if it
    // was enabled directly and never counted.
    if (mActivationCount > 0) --mActivationCount;
    if (mActivationCount < 1) Enable(false);
}

// Registration and the enabled bit are tracked apart, so repeated calls with the same value
// neither add nor remove the record twice. The add call sees the record before its enabled bit is
// set.
void GTrigger::Enable(bool on) {
    if (on && !mRegistered) {
        Sim::Call(gTriggerWorldCalls.mAddTrigger, &mWorld);
        mRegistered = 1;
    } else if (!on && mRegistered) {
        Sim::Call(gTriggerWorldCalls.mRemoveTrigger, &mWorld);
        mRegistered = 0;
    }
    if (on) mWorld.mFlags |= kWorldEnabled;
    else mWorld.mFlags &= ~kWorldEnabled;
    mEnabled = on ? 1 : 0;
    // Ground effects wait for their section's collision.
    if (on && !(GetFlags() & kFlagGroundEffects)) {
        // Effects are made only when both slots are empty, so enabling again does not make a
        // second set.
        if (!mEffects[0] && !mEffects[1]) CreateAllParticleEffects();
        EnableParticleEffects(true);
    } else if (!on) {
        ClearParticleEffects();
    }
}

void GTrigger::ShowIcon() {
    if (mIcon) mIcon->SetFlag(GIcon::kFlag_Shown | GIcon::kFlag_Shown2);
}

void GTrigger::HideIcon() {
    if (mIcon) mIcon->ClearFlag(GIcon::kFlag_Shown | GIcon::kFlag_Shown2);
}

bool GTrigger::IsInside(HSIMABLE simable) const {
    for (unsigned i = 0; i < mNumInside; ++i)
        if (mInside[i] == simable) return true;
    return false;
}

void GTrigger::MarkAsInside(HSIMABLE simable) {
    // Beyond the list's room a car is told as entering each time it is inside.
    if (!IsInside(simable) && mNumInside < kMaxInside) mInside[mNumInside++] = simable;
}

void GTrigger::MarkAsOutside(HSIMABLE simable) {
    for (unsigned i = 0; i < mNumInside; ++i) {
        if (mInside[i] != simable) continue;
        // The last entry fills the gap, so the order is not kept: removing A from A, B, C leaves
        // C, B.
        mInside[i] = mInside[--mNumInside];
        return;
    }
}

void GTrigger::NotifySimableTrigger(HSIMABLE simable, int code) {
    if (!simable) return;
    const bool wasInside = IsInside(simable);
    // A copy taken before anything below changes the flags; the tests that follow use this earlier
    // state.
    const u16 flags = GetFlags();
    if (code == kReportLeft) {
        // The car has to leave the list first, since the effects come back below only when nobody
        // is left inside.
        MarkAsOutside(simable);
        // Sent without looking at the list, so a car that found no room in it still gets its exit.
        if (mSendExit) MTriggerExit(GetCollection(), simable).Enqueue(Verude::kPortGameplay, 0);
        if ((flags & kFlagRaceLine) && (flags & (kFlagCheckpoint | kFlagEffectsHidden)) && !IsAnythingInside()) {
            // The hidden flag must go first: EnableParticleEffects(true) skips effects while it is
            // set.
            ClearFlags(kFlagEffectsHidden);
            EnableParticleEffects(mEnabled != 0);
        }
        if (flags & kFlagGroundEffects) {
            HideIcon();
            ClearParticleEffects();
        }
        return;
    }
    if (code != kReportInside) return;
    if (!wasInside) {
        // Checked before the car is added, so only the first car into an empty trigger hides the
        // effects.
        if ((flags & (kFlagRaceLine | kFlagCheckpoint)) && !(flags & kFlagEffectsHidden) && !IsAnythingInside()) {
            EnableParticleEffects(false);
            // Must follow the call above, because switching effects off clears this very flag.
            AddFlags(kFlagEffectsHidden);
        }
        MarkAsInside(simable);
        if (flags & (kFlagRaceLine | kFlagCheckpoint))
            OSReport("trigger %08x: car %08x entered\n", GetCollection(), UTL::HandleToKey(simable));
        MTriggerEnter(GetCollection(), simable).Enqueue(Verude::kPortGameplay, 0);
    }
    MTriggerInside(GetCollection(), simable).Enqueue(Verude::kPortGameplay, 0);
}

void GTrigger::NotifyFromWorld(u32 collectionKey, HSIMABLE simable, int code) {
    if (!simable || !GManagerBase::mObj) return;
    // The trigger is looked up by key at each report, so no pointer is kept from one event to the
    // next.
    GRuntimeInstance* instance = GManagerBase::mObj->FindInstance(collectionKey);
    // The type test guards the downcast: the key of an activity also finds an instance, but not a
    // trigger.
    if (instance && instance->GetType() == kGameplayObjType_Trigger)
        static_cast<GTrigger*>(instance)->NotifySimableTrigger(simable, code);
}

// ---- Particle effects -------------------------------------------------------------------

ZorbEffect* GTrigger::CreateParticleEffect(const char* name, const UMath::Vector3& position) {
    // The trigger passes itself along with the delete callback so its slot can be emptied when the
    // effect goes away.
    return GameplayEffects::Create(Attrib::StringToKey(name), GameplayEffects::AtSimPoint(position), this,
                                   &NotifyZorbEffectDelete);
}

namespace {

// Half the distance between a pair of effects; 0 for one effect.
UMath::Vector3 EffectSide(const GTrigger& t, float halfDistance) {
    const UMath::Vector3& d = t.GetDirection();
    return UMath::Vector3{d.z * halfDistance, 0.0f, -d.x * halfDistance}; // (0, 1, 0) x direction
}

} // namespace

void GTrigger::CreateAllParticleEffects() {
    const char* name = Text(kEffectNameKey);
    if (!name || !*name) return;
    const float d = Value<float>(kEffectHalfDistanceKey);
    if (d > 0.0f) {
        const UMath::Vector3 side = EffectSide(*this, d);
        // With a half distance of 4, a facing of (0, 0, 1) and a position of (10, 0, 20), the
        // effects stand at x 6 and x 14.
        mEffects[0] = CreateParticleEffect(name, UMath::Vector3{mPosition.x - side.x, mPosition.y, mPosition.z - side.z});
        mEffects[1] = CreateParticleEffect(name, UMath::Vector3{mPosition.x + side.x, mPosition.y, mPosition.z + side.z});
    } else {
        mEffects[0] = CreateParticleEffect(name, mPosition);
    }
}

// The second point is written only for a pair, so callers check the half distance before using it.
// On false the points may still hold the trigger's own height.
bool GTrigger::GetParticlePositions(UMath::Vector3& first, UMath::Vector3& second) const {
    const float d = Value<float>(kEffectHalfDistanceKey);
    const bool pair = d > 0.0f;
    first = mPosition;
    if (pair) {
        const UMath::Vector3 side = EffectSide(*this, d);
        first = UMath::Vector3{mPosition.x - side.x, mPosition.y, mPosition.z - side.z};
        second = UMath::Vector3{mPosition.x + side.x, mPosition.y, mPosition.z + side.z};
    }
    if (!(GetFlags() & kFlagGroundEffects) || !gTriggerWorldCalls.mGetWorldHeight) return false;
    // The same vector is the query point and receives the height, so the installed call must read
    // y before it writes it.
    if (!gTriggerWorldCalls.mGetWorldHeight(first, first.y)) return false;
    return !pair || gTriggerWorldCalls.mGetWorldHeight(second, second.y);
}

void GTrigger::ClearParticleEffects() {
    // Enable and NotifyCollisionPackLoaded take two null slots as the sign that effects have to be
    // made anew.
    GameplayEffects::Destroy(mEffects[0]);
    GameplayEffects::Destroy(mEffects[1]);
}

void GTrigger::EnableParticleEffects(bool on) {
    // Switching off also forgets that a car had hidden the effects; a caller that wants them kept
    // hidden sets the flag again afterwards.
    if (!on) ClearFlags(kFlagEffectsHidden);
    for (ZorbEffect* e : mEffects) {
        if (!e) continue;
        if (!on) GameplayEffects::SetEnabled(e, false);
        else if (!(GetFlags() & kFlagEffectsHidden)) GameplayEffects::SetEnabled(e, true);
    }
}

void GTrigger::RefreshParticleEffects() {
    ClearParticleEffects();
    if (!KeepsRaceEffects(this)) return;
    // Cleared so that the enabling at the end is not blocked by a car that was inside before the
    // refresh.
    ClearFlags(kFlagEffectsHidden);
    if (GetFlags() & kFlagGroundEffects) {
        // On the ground, or not at all.
        UMath::Vector3 first, second;
        if (!GetParticlePositions(first, second)) return;
        const char* name = Text(kEffectNameKey);
        if (!name || !*name) return;
        mEffects[0] = CreateParticleEffect(name, first);
        if (Value<float>(kEffectHalfDistanceKey) > 0.0f) mEffects[1] = CreateParticleEffect(name, second);
    } else {
        CreateAllParticleEffects();
    }
    // New effects take over the trigger's enabled state.
    EnableParticleEffects(mEnabled != 0);
}

void GTrigger::RemoveAllRaceEffects() {
    // Only the effects go; the triggers stay registered and enabled as they were.
    for (GObjectIterator<GTrigger> it(kFlagRaceLine | kFlagCheckpoint); it.IsValid(); it.Advance())
        it.GetInstance()->ClearParticleEffects();
}

void GTrigger::NotifyCollisionPackLoaded(int section, bool loaded) {
    for (GObjectIterator<GTrigger> it(kFlagGroundEffects); it.IsValid(); it.Advance()) {
        GTrigger* t = it.GetInstance();
        // The section is tested through the icon, so a trigger without one is passed over.
        if (!t->mIcon || !t->mIcon->IsInSection(section)) continue;
        if (!loaded) {
            t->HideIcon();
            t->ClearParticleEffects();
            continue;
        }
        if (!KeepsRaceEffects(t)) continue;
        if (!t->mEffects[0] && !t->mEffects[1]) t->CreateAllParticleEffects();
        if (!t->mEffects[0] || !t->mEffects[1] || !gTriggerWorldCalls.mGetWorldHeight ||
            !Sim::gEffectCalls.mGetLocalWorld)
            continue;
        // Each effect down (or up) to the ground under it, the rest of its matrix kept.
        UMath::Matrix4 m[2];
        float height[2];
        // Both heights are gathered before anything moves, so the pair is placed together or not
        // at all.
        bool found = true;
        for (int i = 0; i < 2; ++i) {
            Sim::gEffectCalls.mGetLocalWorld(t->mEffects[i], m[i]);
            // The matrix is in world axes, while the height query takes simulation axes.
            const UMath::Vector3 sim{-m[i].v3.y, m[i].v3.z, m[i].v3.x};
            found = found && gTriggerWorldCalls.mGetWorldHeight(sim, height[i]);
        }
        if (!found) continue;
        for (int i = 0; i < 2; ++i) {
            // World axes have Z up, so only this component changes.
            m[i].v3.z = height[i];
            GameplayEffects::Place(t->mEffects[i], m[i]);
            GameplayEffects::SetEnabled(t->mEffects[i], true);
        }
        t->ShowIcon();
    }
}

void GTrigger::NotifyZorbEffectDelete(void* trigger, ZorbEffect* effect) {
    GTrigger* t = static_cast<GTrigger*>(trigger);
    if (!t) return;
    // Only the pointer is dropped here; the effect is already being deleted by its owner.
    for (ZorbEffect*& e : t->mEffects)
        if (e == effect) e = nullptr;
}
