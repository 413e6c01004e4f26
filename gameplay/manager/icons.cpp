// The icon registry of the gameplay manager: icons made and freed with the
// visible ones kept at the front of the array, and the classes shown each tick.
#include "foundation/base/setting_registry.h"
#include "foundation/memory/fast_mem.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race_status.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/nis.h"

#include <new>

bool TWEAK_ShowAllGameplayIcons = false;
namespace {
SettingRegistration sShowAllIcons("TWEAK_ShowAllGameplayIcons", TWEAK_ShowAllGameplayIcons);
} // namespace

constinit GIconWorldCalls gIconWorldCalls;

// ---- GIcon ---------------------------------------------------------------------------------

int GIcon::sNumSpawned = 0;

GIcon::GIcon(u8 type, const UMath::Vector3& position, float headingDegrees)
    : mType(type), mHeading(u16(int(65536.0f * headingDegrees / 360.0f))), mPosition(position) {}

void GIcon::FindSection() {
    if (mSection >= 0 || !gIconWorldCalls.mFindDrivableSection) return;
    const int section = gIconWorldCalls.mFindDrivableSection(mPosition.x, mPosition.y);
    if (section < 0) return;
    mSection = s16(section);
    mCombinedSection = s16(Sim::CallOr(-1, gIconWorldCalls.mGetCombinedSectionNumber, section));
}

void GIcon::Spawn() {
    if (!IsFlagSet(kFlag_Spawned)) ++sNumSpawned;
    SetFlag(kFlag_Spawned);
    if (IsFlagSet(kFlag_ShowAtSpawn)) {
        ClearFlag(kFlag_ShowAtSpawn);
        SetFlag(kFlag_Shown);
    }
}

void GIcon::Unspawn() {
    Disable();
    if (IsFlagSet(kFlag_Spawned)) --sNumSpawned;
    ClearFlag(kFlag_Spawned);
}

void GIcon::Enable() {
    if (IsFlagSet(kFlag_Spawned)) SetFlag(kFlag_Enabled);
}

void GIcon::Disable() { ClearFlag(kFlag_Enabled); }

// ---- The registry ----------------------------------------------------------------------

GIcon* GManager::AllocIcon(u8 type, const UMath::Vector3& position, bool disposable, float headingDegrees) {
    if (mNumIcons >= kMaxIcons) return nullptr;
    GIcon* icon = new (gFastMem.Alloc(sizeof(GIcon), "GIcon")) GIcon(type, position, headingDegrees);
    if (disposable) icon->SetFlag(GIcon::kFlag_Disposable);
    mIcons[mNumIcons++] = icon;
    return icon;
}

void GManager::FreeIcon(GIcon* icon) {
    for (unsigned i = 0; i < mNumIcons; ++i)
        if (mIcons[i] == icon) return FreeIconAt(i);
}

void GManager::FreeIconAt(unsigned index) {
    if (index >= mNumIcons) return;
    GIcon* icon = mIcons[index];
    icon->~GIcon();
    gFastMem.Free(icon, sizeof(GIcon), "GIcon");
    const unsigned last = mNumIcons - 1;
    if (index < mNumVisibleIcons) {
        // The hole is filled from the end of the visible part, and that place from the last icon.
        const unsigned lastVisible = mNumVisibleIcons - 1;
        mIcons[index] = mIcons[lastVisible];
        mIcons[lastVisible] = mIcons[last];
        --mNumVisibleIcons;
    } else {
        mIcons[index] = mIcons[last];
    }
    mIcons[last] = nullptr;
    --mNumIcons;
}

void GManager::FreeDisposableIcons(u8 type) {
    for (unsigned i = 0; i < mNumIcons;) {
        if (mIcons[i]->GetType() == type && mIcons[i]->IsFlagSet(GIcon::kFlag_Disposable)) FreeIconAt(i);
        else ++i;
    }
}

void GManager::FreeAllIcons() {
    while (mNumIcons) FreeIconAt(mNumIcons - 1);
}

void GManager::UnspawnAllIcons() {
    for (unsigned i = 0; i < mNumIcons; ++i) mIcons[i]->Unspawn();
}

bool GManager::GetIsIconVisible(const GIcon* icon) const {
    for (unsigned i = 0; i < mNumVisibleIcons; ++i)
        if (mIcons[i] == icon) return true;
    return false;
}

void GManager::UpdateTriggerAvailability() {
    const GRaceStatus* status = GRaceStatus::fObj;
    const u8 roaming = status && status->IsFreeRoaming() ? 1 : 0;
    mIconClassVisible[kIconClass_AllowEngageEvents] = roaming;
    mIconClassVisible[kIconClass_AllowEngageSafehouse] = roaming;
    mIconClassVisible[kIconClass_AllowMenuGates] = roaming;
}

void GManager::UpdateIconVisibility() {
    u8* v = mIconClassVisible;
    v[kIconClass_EngageEvents] = v[kIconClass_AllowEngageEvents];
    v[kIconClass_MenuGates] = v[kIconClass_AllowMenuGates];
    v[kIconClass_EngageEvents2] = v[kIconClass_AllowEngageEvents];
    GRaceStatus* status = GRaceStatus::fObj;
    GRaceParameters* race = status ? status->GetRaceParameters() : nullptr;
    const bool racing = status && !status->IsFreeRoaming();
    const int code = race ? race->GetRaceType() : -1;
    v[kIconClass_SpeedRace] = racing && code >= 3 && code <= 5;
    v[kIconClass_CheckpointRace] = racing && code == 35;

    bool byType[GIcon::kType_Count] = {};
    if (TWEAK_ShowAllGameplayIcons) {
        for (bool& b : byType) b = true;
    } else if (!(UTL::Singleton<INIS>::Get() && UTL::Singleton<INIS>::Get()->IsPlaying())) {
        for (int t = 1; t <= 8; ++t) byType[t] = v[kIconClass_EngageEvents];
        byType[10] = v[kIconClass_AllowEngageSafehouse];
        byType[11] = byType[12] = v[kIconClass_MenuGates];
        byType[13] = v[kIconClass_HidingSpots];
        byType[14] = v[kIconClass_TrackMarkers];
        byType[15] = v[kIconClass_EngageEvents2];
        byType[16] = v[kIconClass_SpeedRace];
        byType[18] = v[kIconClass_CheckpointRace];
    }
    mNumVisibleIcons = 0;
    for (unsigned i = 0; i < mNumIcons; ++i) {
        GIcon* icon = mIcons[i];
        const u8 type = icon->GetType();
        const bool visible = (icon->IsFlagSet(GIcon::kFlag_Shown) && type < GIcon::kType_Count && byType[type]) ||
                             icon->IsFlagSet(GIcon::kFlag_AlwaysShown);
        if (visible && !icon->IsEnabled()) icon->Enable();
        else if (!visible && icon->IsEnabled()) icon->Disable();
        if (!visible) continue;
        mIcons[i] = mIcons[mNumVisibleIcons];
        mIcons[mNumVisibleIcons++] = icon;
    }
}

namespace {

bool CinematicPlaying() { return UTL::Singleton<INIS>::Get() && UTL::Singleton<INIS>::Get()->IsPlaying(); }

// The race-type rules of spawning: race speed traps in a speed race and
// checkpoints in a checkpoint race are kept disabled.
void ApplyRaceTypeRules(GIcon* icon) {
    const GRaceStatus* status = GRaceStatus::fObj;
    GRaceParameters* race = status ? status->GetRaceParameters() : nullptr;
    const int code = race ? race->GetRaceType() : -1;
    if (code >= 3 && code <= 5 && icon->GetType() == GIcon::kType_SpeedTrapRace && icon->IsEnabled()) icon->Disable();
    if (code == 35 && icon->GetType() == GIcon::kType_Checkpoint && icon->IsEnabled()) icon->Disable();
}

} // namespace

void GManager::NotifyCollisionPackLoaded(int section, bool loaded) {
    GManager* m = GManager::mObj;
    if (!m) return;
    if (loaded && !CinematicPlaying()) m->SpawnSectionIcons(section);
    else if (!loaded) m->UnspawnSectionIcons(section);
}

void GManager::SpawnSectionIcons(int section) {
    for (unsigned i = 0; i < mNumIcons; ++i) {
        GIcon* icon = mIcons[i];
        icon->FindSection();
        if (!icon->IsInSection(section)) continue;
        ApplyRaceTypeRules(icon);
        icon->Spawn();
    }
}

void GManager::UnspawnSectionIcons(int section) {
    for (unsigned i = 0; i < mNumIcons; ++i)
        if (mIcons[i]->IsInSection(section)) mIcons[i]->Unspawn();
}

void GManager::SpawnAllLoadedSectionIcons() {
    if (CinematicPlaying() || !gIconWorldCalls.mIsSectionActivated) return;
    for (unsigned i = 0; i < mNumIcons; ++i) {
        GIcon* icon = mIcons[i];
        icon->FindSection();
        if (icon->GetSectionNumber() < 0) continue;
        ApplyRaceTypeRules(icon);
        if (gIconWorldCalls.mIsSectionActivated(icon->GetSectionNumber()) ||
            (icon->GetCombinedSectionNumber() >= 0 && gIconWorldCalls.mIsSectionActivated(icon->GetCombinedSectionNumber())))
            icon->Spawn();
    }
}

void GManager::RefreshEngageTriggerIcons() {
    constexpr u32 kTargetActivityKey = stringhash32("TargetActivity");
    for (GObjectIterator<GTrigger> it(GTrigger::kFlagEventStart); it.IsValid(); it.Advance()) {
        GTrigger* t = it.GetInstance();
        if (t->Value<u32>(kTargetActivityKey) == 0) continue;
        if (t->IsEnabled()) t->Enable(false);
        t->HideIcon();
    }
}

void GManager::PostStartActivities() {
    Sim::Call(gIconWorldCalls.mAddSectionActivateCallback, &GManager::NotifyCollisionPackLoaded);
    for (unsigned c = 0; c < 7; ++c) mIconClassVisible[c] = 0;
    RefreshEngageTriggerIcons();
    SpawnAllLoadedSectionIcons();
}

void GManager::PreClearSessionData() { UnspawnAllIcons(); }

void GManager::Update(float seconds) {
    GManagerBase::Update(seconds);
    if (GRaceStatus::fObj) GRaceStatus::fObj->Update(seconds);
    UnspawnUselessCharacters();
    ServicePendingCharacters();
    UpdatePendingSMS();
    UpdateTriggerAvailability();
    UpdateIconVisibility();
}
