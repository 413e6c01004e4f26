// The icon registry of the gameplay manager: icons made and freed with the
// visible ones kept at the front of the array, and the classes shown each tick.
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "foundation/memory/fast_mem.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/objects/world_effects.h"
#include "gameplay/race/development_race.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race_status.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/nis.h"

#include <cmath>
#include <new>

// Keeps the gameplay icons in one array whose first mNumVisibleIcons entries are the visible ones,
// and ties each icon's particle effect to the world section it stands in. An icon passes through
// three separate states: allocated in the registry, spawned with its effect while its section is
// loaded, and enabled while its class is shown. Section notices and the refresh methods spawn and
// unspawn icons. The manager's tick then works out which classes are shown, enables or disables
// icons to match and partitions the array again. World queries go through the hooks in
// gIconWorldCalls, and an icon whose section is still unknown is looked up again on later spawn
// passes.
bool TWEAK_ShowAllGameplayIcons = false;
namespace {
SettingRegistration sShowAllIcons("TWEAK_ShowAllGameplayIcons", TWEAK_ShowAllGameplayIcons);
} // namespace

// Constant-initialised, so other static initialisers can already use it. The hooks that are called
// directly here are tested for null first.
constinit GIconWorldCalls gIconWorldCalls;

// ---- GIcon ---------------------------------------------------------------------------------

int GIcon::sNumSpawned = 0;

// Spawn indexes this table by icon type, so the rows must stay in type order. A key of 0 means the
// type has no effect, as for 0, 9, 14, 17, 18 and 19; types 7 and 15 share one key.
const GIcon::EffectInfo GIcon::kEffectInfo[kType_Count] = {
    {0, 0, 0},           {1, 0, 0xE1EB3B0Fu},  {2, 0, 0x3CCB52C5u},  {3, 0, 0x489F6D65u},  {4, 0, 0xC0087531u},
    {5, 0, 0xB8E326BFu}, {6, 0, 0x5A4699BFu},  {7, 0, 0x60BB33ECu},  {8, 0, 0x8A2709BEu},  {9, 0, 0},
    {10, 0, 0x6D018122u}, {11, 0, 0xBE1EF064u}, {12, 0, 0x6699D23Du}, {13, 0, 0xF9F71422u}, {14, 0, 0},
    {15, 0, 0x60BB33ECu}, {16, 0, 0x2AD31B80u}, {17, 0, 0},          {18, 0, 0},          {19, 0, 0},
};

// The heading is stored as a 16-bit fraction of a full turn: 90 degrees becomes 16384. Going
// through int first lets negative angles wrap, so -90 gives -16384 and is stored as 49152, and 360
// wraps to 0.
GIcon::GIcon(u8 type, const UMath::Vector3& position, float headingDegrees)
    : mType(type), mHeading(u16(int(65536.0f * headingDegrees / 360.0f))), mPosition(position) {}

// Looks the section up once and keeps it. While the hook is missing or finds nothing, mSection
// stays negative and the next call tries again, which is why the spawn passes call this before
// testing sections.
void GIcon::FindSection() {
    if (mSection >= 0 || !gIconWorldCalls.mFindDrivableSection) return;
    const int section = gIconWorldCalls.mFindDrivableSection(mPosition.x, mPosition.y);
    if (section < 0) return;
    mSection = s16(section);
    mCombinedSection = s16(Sim::CallOr(-1, gIconWorldCalls.mGetCombinedSectionNumber, section));
}

// Can be repeated on a spawned icon: an existing effect is kept and the counter rises only on the
// first call. Snapping comes first so that a new effect is created at ground height. Spawning does
// not enable the icon; UpdateIconVisibility does that.
void GIcon::Spawn() {
    if (mType == kType_HidingSpot) SnapToGround();
    // No type has a model: only the effect is made.
    if (!mEffect && mType < kType_Count && kEffectInfo[mType].mEffectKey != 0)
        CreateParticleEffect(kEffectInfo[mType].mEffectKey);
    if (!IsFlagSet(kFlag_Spawned)) ++sNumSpawned;
    SetFlag(kFlag_Spawned);
    // A one-time request: it is used up here and turned into the lasting shown flag, so a later
    // respawn does not show the icon again by itself.
    if (IsFlagSet(kFlag_ShowAtSpawn)) {
        ClearFlag(kFlag_ShowAtSpawn);
        SetFlag(kFlag_Shown);
    }
}

// The effect is switched off while the icon still holds it, then released. The flag test keeps the
// counter right when an icon that was never spawned is passed in, as UnspawnAllIcons may do.
void GIcon::Unspawn() {
    Disable();
    ReleaseParticleEffect();
    if (IsFlagSet(kFlag_Spawned)) --sNumSpawned;
    ClearFlag(kFlag_Spawned);
}

// Ignored before spawning, and the enabled flag stays clear, so UpdateIconVisibility tries again
// each tick until the icon has spawned. The effect is placed first because CreateParticleEffect
// gives it a position but no heading.
void GIcon::Enable() {
    if (!IsFlagSet(kFlag_Spawned)) return;
    SetPosition();
    GameplayEffects::SetEnabled(mEffect, true);
    SetFlag(kFlag_Enabled);
}

void GIcon::Disable() {
    GameplayEffects::SetEnabled(mEffect, false);
    ClearFlag(kFlag_Enabled);
}

void GIcon::SetPosition() {
    if (!IsFlagSet(kFlag_Spawned)) return;
    // World axes are the render axes: the heading turns about Z.
    const float turn = float(mHeading) * (6.2831853f / 65536.0f);
    // Rows 0 and 1 are the turned X and Y axes. A heading of 16384 is a quarter turn, so c is
    // about 0 and s is 1: X becomes (0, 1, 0) and Y becomes (-1, 0, 0).
    const float c = std::cos(turn), s = std::sin(turn);
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v0 = UMath::Vector4{c, s, 0.0f, 0.0f};
    m.v1 = UMath::Vector4{-s, c, 0.0f, 0.0f};
    m.v3 = UMath::Vector4{mPosition.x, mPosition.y, mPosition.z, 1.0f};
    GameplayEffects::Place(mEffect, m);
}

// A height of exactly 0 marks a position still waiting for the ground; any other height is kept.
// If the height query fails, the snapped flag stays clear and the next Spawn tries again.
void GIcon::SnapToGround() {
    if (IsFlagSet(kFlag_Snapped) || mPosition.z != 0.0f || !gIconWorldCalls.mGetWorldHeight) return;
    float height;
    // The height query uses another axis order, with up in the middle: position (10, 20, 0) is
    // asked for as (-20, 0, 10).
    if (!gIconWorldCalls.mGetWorldHeight(UMath::Vector3{-mPosition.y, mPosition.z, mPosition.x}, height)) return;
    mPosition.z = height;
    SetFlag(kFlag_Snapped);
    // Matters only for an icon that is already spawned. On a first spawn the flag is not set yet,
    // so this does nothing and the effect is created at the new height instead.
    SetPosition();
}

// The icon is registered as the effect's owner together with the delete notice, so mEffect is
// cleared if the effect goes away on its own.
void GIcon::CreateParticleEffect(u32 key) {
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = UMath::Vector4{mPosition.x, mPosition.y, mPosition.z, 1.0f};
    mEffect = GameplayEffects::Create(key, m, this, &NotifyZorbEffectDelete);
}

void GIcon::ReleaseParticleEffect() { GameplayEffects::Destroy(mEffect); }

void GIcon::RefreshEffects() {
    const bool wasEnabled = IsEnabled();
    Disable();
    ReleaseParticleEffect();
    if (wasEnabled) Enable();
}

void GIcon::NotifyZorbEffectDelete(void* icon, ZorbEffect* effect) {
    GIcon* i = static_cast<GIcon*>(icon);
    // The comparison keeps a late notice about an earlier effect from clearing the pointer to a
    // newer one.
    if (i && i->mEffect == effect) i->mEffect = nullptr;
}

// ---- The registry ----------------------------------------------------------------------

GIcon* GManager::AllocIcon(u8 type, const UMath::Vector3& position, bool disposable, float headingDegrees) {
    // A full registry gives null, so callers have to test the result.
    if (mNumIcons >= kMaxIcons) return nullptr;
    GIcon* icon = new (gFastMem.Alloc(sizeof(GIcon), "GIcon")) GIcon(type, position, headingDegrees);
    icon->FindSection();
    if (disposable) icon->SetFlag(GIcon::kFlag_Disposable);
    // Appended behind the visible part, so the partition holds without touching mNumVisibleIcons.
    // The icon joins the visible part at the next UpdateIconVisibility.
    mIcons[mNumIcons++] = icon;
    return icon;
}

void GManager::FreeIcon(GIcon* icon) {
    for (unsigned i = 0; i < mNumIcons; ++i)
        if (mIcons[i] == icon) return FreeIconAt(i);
}

// Does not keep the order of the icons, and the index may hold another icon afterwards. The memory
// came from gFastMem through placement new, so the destructor is called by hand and the block goes
// back with the same size.
void GManager::FreeIconAt(unsigned index) {
    if (index >= mNumIcons) return;
    GIcon* icon = mIcons[index];
    icon->~GIcon();
    gFastMem.Free(icon, sizeof(GIcon), "GIcon");
    const unsigned last = mNumIcons - 1;
    if (index < mNumVisibleIcons) {
        // The hole is filled from the end of the visible part, and that place from the last icon.
        const unsigned lastVisible = mNumVisibleIcons - 1;
        // With A B C visible and D E hidden, freeing A moves C to the front and E into C's old
        // place: C B E D, with two visible. Moving E straight to the front would put a hidden icon
        // in the visible part.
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
    // The index stays put after a free because another icon has moved into that place. The icons
    // FreeIconAt moves land at this index or later, so none is skipped.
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

// Has to run before UpdateIconVisibility, which copies these values into the shown classes.
// Without a race status nothing may be engaged.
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
    // -1 stands for no race and fails both race-type tests below.
    const int code = race ? race->GetRaceType() : -1;
    v[kIconClass_SpeedRace] = racing && code >= 3 && code <= 5;
    v[kIconClass_CheckpointRace] = racing && code == 35;

    bool byType[GIcon::kType_Count] = {};
    if (TWEAK_ShowAllGameplayIcons) {
        // While a cinematic plays and the setting is off, byType stays all false, so only icons
        // flagged as always shown remain.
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
    // Rebuilds the partition in place by swapping. With A hidden and B and C visible, A B C
    // becomes B A C and then B C A. The visible count never passes i, so a swap never moves an
    // icon that has not been looked at yet.
    mNumVisibleIcons = 0;
    for (unsigned i = 0; i < mNumIcons; ++i) {
        GIcon* icon = mIcons[i];
        const u8 type = icon->GetType();
        const bool visible = (icon->IsFlagSet(GIcon::kFlag_Shown) && type < GIcon::kType_Count && byType[type]) ||
                             icon->IsFlagSet(GIcon::kFlag_AlwaysShown);
        // Acts only on a change, so an effect that is already on is not placed again every tick.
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

// A section loaded during a cinematic spawns no icons, but an unloaded one still loses them.
// Triggers are told in both cases, as long as the manager exists.
void GManager::NotifyCollisionPackLoaded(int section, bool loaded) {
    GManager* m = GManager::mObj;
    if (!m) return;
    if (loaded && !CinematicPlaying()) m->SpawnSectionIcons(section);
    else if (!loaded) m->UnspawnSectionIcons(section);
    GTrigger::NotifyCollisionPackLoaded(section, loaded);
}

void GManager::RefreshZoneIcons() {
    // The icons of the previous pass go first, so repeated refreshes do not pile up duplicates.
    FreeDisposableIcons(GIcon::kType_HidingSpot);
    // The hook takes a plain function pointer, so the lambda captures nothing and reaches the
    // manager through mObj.
    Sim::Call(gIconWorldCalls.mForEachHidingSpotZone, +[](float x, float y) {
        GManager* m = GManager::mObj;
        // At height 0: the icon goes onto the ground when it spawns.
        GIcon* icon = m ? m->AllocIcon(GIcon::kType_HidingSpot, UMath::Vector3{x, y, 0.0f}, true, 0.0f) : nullptr;
        if (!icon) return;
        icon->SetFlag(GIcon::kFlag_Shown | GIcon::kFlag_Shown2);
        icon->mColour = 0xFFC8EBFFu;
        icon->mTextureHash = bStringHash("MINIMAP_ICON_HIDING_SPOT");
    });
    if (GetInGameplay()) SpawnAllLoadedSectionIcons();
}

// Returns true on every path, also when the marker has another name or the registry is full. The
// 16-bit heading is turned into degrees because the icon's constructor expects them: 16384 becomes
// 90.
bool GManager::AddIconForTrackMarker(const GTrackMarkerInfo& marker, u32 typeHash) {
    GManager* m = GManager::mObj;
    if (!m || marker.mNameHash != typeHash) return true;
    GIcon* icon = m->AllocIcon(GIcon::kType_PursuitBreaker, marker.mPosition, true, float(marker.mHeading) * 360.0f / 65536.0f);
    if (!icon) return true;
    icon->SetFlag(GIcon::kFlag_Shown | GIcon::kFlag_Shown2);
    icon->mColour = 0xFFFF795Fu;
    icon->mTextureHash = bStringHash("MINIMAP_ICON_PURSUIT_BREAKER");
    return true;
}

void GManager::RefreshTrackMarkerIcons() {
    FreeDisposableIcons(GIcon::kType_PursuitBreaker);
    Sim::Call(gIconWorldCalls.mForEachTrackMarker, &GManager::AddIconForTrackMarker, bStringHash("IconMarker"));
    if (GetInGameplay()) SpawnAllLoadedSectionIcons();
}

// Section -1 restores the icons of every section. Only the shown flag is set; effects come on at
// the next UpdateIconVisibility.
void GManager::RestorePursuitBreakerIcons(int section) {
    for (unsigned i = 0; i < mNumIcons; ++i) {
        GIcon* icon = mIcons[i];
        if (icon->GetType() == GIcon::kType_PursuitBreaker && (section == -1 || icon->IsInSection(section)))
            icon->SetFlag(GIcon::kFlag_Shown);
    }
}

void NotifyGameZonesChanged() {
    if (GManager::mObj) GManager::mObj->RefreshZoneIcons();
}

void NotifyTrackMarkersChanged() {
    if (GManager::mObj) GManager::mObj->RefreshTrackMarkerIcons();
}

void GManager::RefreshWorldParticleEffects() {
    for (GObjectIterator<GTrigger> it(0xFFFFFFFFu); it.IsValid(); it.Advance()) it.GetInstance()->RefreshParticleEffects();
    for (unsigned i = 0; i < mNumIcons; ++i) mIcons[i]->RefreshEffects();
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

// Catches up on sections that were already active before their icons existed or could spawn. An
// active combined section is enough, even when the icon's own section is not active. Icons already
// spawned keep their effect.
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
        // Start triggers without a target activity are left as they are; the others are disabled
        // and their icons hidden.
        if (t->Value<u32>(kTargetActivityKey) == 0) continue;
        if (t->IsEnabled()) t->Enable(false);
        t->HideIcon();
    }
}

void GManager::PostStartActivities() {
    // Registered before the pass over loaded sections, so sections activated later are reported,
    // while those already active are picked up by SpawnAllLoadedSectionIcons below.
    Sim::Call(gIconWorldCalls.mAddSectionActivateCallback, &GManager::NotifyCollisionPackLoaded);
    for (unsigned c = 0; c < 7; ++c) mIconClassVisible[c] = 0;
    RefreshEngageTriggerIcons();
    SpawnAllLoadedSectionIcons();
    // A startup race sets its scenery itself when its script starts it. The
    // update switches off every group no provider names, so without any
    // provider (the development race) the track's scenery is left as loaded.
    const GRaceDatabase* races = GRaceDatabase::mObj;
    if (GPresentationController::mObj && !(races && races->GetStartupRace()) && ISelectionSet::Count() != 0)
        GPresentationController::mObj->UpdateSelectionSets(false);
}

void GManager::PreClearSessionData() { UnspawnAllIcons(); }

// The race status is updated first because trigger availability depends on free roaming, and icon
// visibility in turn depends on availability. Another order would show icons by the previous
// tick's state.
void GManager::Update(float seconds) {
    GManagerBase::Update(seconds);
    if (GRaceStatus::fObj) {
        GDevelopmentRace::Update(*GRaceStatus::fObj);
        GRaceStatus::fObj->Update(seconds);
    }
    UnspawnUselessCharacters();
    ServicePendingCharacters();
    UpdatePendingSMS();
    UpdateTriggerAvailability();
    UpdateIconVisibility();
}
