// Triggers, markers and track layouts: placement read once from the fixed
// layout; a trigger's world volume, kind and icon, and the reports of the cars
// inside it.
#include "gameplay/objects/triggers.h"

#include "foundation/base/name_hash.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/icons.h"
#include "messages/message_kinds.h"
#include "foundation/utl/instanceable.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"

#include <cmath>

void GetGameplayPlacement(const Attrib::Gen::gameplay& collection, UMath::Vector3& position,
                          UMath::Vector3& direction) {
    const float* p = collection.Position();
    position = UMath::Vector3{-p[1], p[2], p[0]};
    UMath::Matrix4 turn;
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
constexpr u32 kSpeedTrapVariantKey = 0x1BB16F14u;
constexpr u32 kIconBinKey = 0x6CE23062u;
constexpr float kLineLength = 50.0f;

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

} // namespace

GTrigger::GTrigger(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {
    GetGameplayPlacement(*this, mPosition, mDirection);
    // The X axis is the facing turned a quarter to the right: (0, 1, 0) x direction.
    const UMath::Vector3 x{mDirection.z, 0.0f, -mDirection.x};
    UMath::Vector3 size;
    float radius;
    u32 shape = kShapeBox;
    if (const float* r = static_cast<const float*>(GetAttributePointer(kRadiusKey, 0))) {
        shape = kShapeSphere;
        size = UMath::Vector3{2.0f * *r, 2.0f * *r, 2.0f * *r};
        radius = *r;
    } else if (const float* d = static_cast<const float*>(GetAttributePointer(kDimensionsKey, 0))) {
        size = UMath::Vector3{d[1], d[2], d[0]};
        radius = std::sqrt(size.x * size.x / 4.0f + size.z * size.z / 4.0f);
    } else {
        const float width = Value<float>(kLineWidthKey);
        size = UMath::Vector3{width, kLineLength, 1.0f};
        radius = std::sqrt(width * width / 4.0f + 0.25f);
    }
    mWorld.mAxisX[0] = x.x, mWorld.mAxisX[1] = x.y, mWorld.mAxisX[2] = x.z;
    mWorld.mSizeX = size.x;
    mWorld.mAxisZ[0] = mDirection.x, mWorld.mAxisZ[1] = mDirection.y, mWorld.mAxisZ[2] = mDirection.z;
    mWorld.mSizeZ = size.z;
    mWorld.mSizeY = size.y;
    mWorld.mFlags = kWorldBodyClasses | (Value<u8>(kOneShotKey) ? kWorldOneShot : 0) | shape << 24 | 1u << 28;
    mEventData[0] = kEventKind;
    mEventData[1] = collectionKey;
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
        if (icon != 0 && GManager::mObj) {
            // Icons lie in world axes: back from the simulation's (-y, z, x).
            const UMath::Vector3 world{mPosition.z, -mPosition.x, mPosition.y};
            mIcon = GManager::mObj->AllocIcon(icon, world, false, 0.0f);
        }
        if (mIcon) {
            mIcon->mColour = k.mColour;
            mIcon->mTextureHash = bStringHash(k.mTexture);
            if (icon == GIcon::kType_SpeedTrapRace) {
                mIcon->ClearFlag(GIcon::kFlag_Shown);
                mIcon->SetFlag(GIcon::kFlag_ShowAtSpawn);
            }
            // Shown up to a career bin: the career's bin is not read yet, so from the start.
            if ((icon == GIcon::kType_ChopShop || icon == GIcon::kType_SpeedTrap) && Value<s32>(kIconBinKey) > 0)
                mIcon->SetFlag(GIcon::kFlag_Shown | GIcon::kFlag_Shown2);
        }
        if (k.mFlags & kFlagCheckpoint) Enable(false);
        break;
    }
}

GTrigger::~GTrigger() {
    mWorld.mEvent = nullptr;
    Enable(false);
    if (mIcon && GManager::mObj) GManager::mObj->FreeIcon(mIcon);
    mIcon = nullptr;
}

void GTrigger::AddActivationReference() {
    ++mActivationCount;
    if (!mEnabled) Enable(true);
}

void GTrigger::RemoveActivationReference() {
    if (mActivationCount > 0) --mActivationCount;
    if (mActivationCount < 1) Enable(false);
}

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
        mInside[i] = mInside[--mNumInside];
        return;
    }
}

void GTrigger::NotifySimableTrigger(HSIMABLE simable, int code) {
    if (!simable) return;
    const bool wasInside = IsInside(simable);
    const u16 flags = GetFlags();
    if (code == kReportLeft) {
        MarkAsOutside(simable);
        if (mSendExit) MTriggerExit(GetCollection(), simable).Enqueue(Verude::kPortGameplay, 0);
        if ((flags & kFlagRaceLine) && (flags & (kFlagCheckpoint | kFlagEffectsHidden)) && !IsAnythingInside())
            ClearFlags(kFlagEffectsHidden);
        if (flags & kFlagGroundEffects) HideIcon();
        return;
    }
    if (code != kReportInside) return;
    if (!wasInside) {
        if ((flags & (kFlagRaceLine | kFlagCheckpoint)) && !(flags & kFlagEffectsHidden) && !IsAnythingInside())
            AddFlags(kFlagEffectsHidden);
        MarkAsInside(simable);
        if (flags & (kFlagRaceLine | kFlagCheckpoint))
            OSReport("trigger %08x: car %08x entered\n", GetCollection(), UTL::HandleToKey(simable));
        MTriggerEnter(GetCollection(), simable).Enqueue(Verude::kPortGameplay, 0);
    }
    MTriggerInside(GetCollection(), simable).Enqueue(Verude::kPortGameplay, 0);
}

void GTrigger::NotifyFromWorld(u32 collectionKey, HSIMABLE simable, int code) {
    if (!simable || !GManagerBase::mObj) return;
    GRuntimeInstance* instance = GManagerBase::mObj->FindInstance(collectionKey);
    if (instance && instance->GetType() == kGameplayObjType_Trigger)
        static_cast<GTrigger*>(instance)->NotifySimableTrigger(simable, code);
}
