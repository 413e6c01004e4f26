// The event's life and its opponent slots.
#include "gameplay/opponents/gevent.h"

#include "foundation/memory/heap.h"
#include "gameplay/gameplay_format.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/object_block.h"
#include "gameplay/objects/activities.h"
#include "gameplay/opponents.h"
#include "sim/attrib/attrib.h"

#include <cstring>
#include <new>

GEvent* GEvent::fObj = nullptr;

GEvent::GEvent() {
    // Scripts hold the event and its activity by 4-byte addresses: both come
    // from the heap. Without the collection (no gameplay data) there is no activity.
    if (Attrib::FindCollection(Gameplay::kClassKey, kEventActivityKey) != nullptr) {
        mActivity = new (bMalloc(int(sizeof(GActivity)), 0)) GActivity(kEventActivityKey);
        // The races of the heats: one entry, no race, until an event starts.
        // A collection loaded from the pack is read-only and carries that entry itself.
        Attrib::Attribute races = mActivity->Get(Gameplay::kEventRacesKey);
        if (races.IsMutable() && races.SetLength(1)) races.Set<u32>(0, 0u);
        mActivity->AllocateConnectionBuffer(GObjectBlock::CalcNumConnections(kEventActivityKey));
    }
}

GEvent::~GEvent() {
    if (mActivity) {
        mActivity->~GActivity();
        bFree(mActivity);
        mActivity = nullptr;
    }
}

void GEvent::Init() {
    if (fObj) return;
    fObj = new (bMalloc(int(sizeof(GEvent)), 0)) GEvent();
    if (SkipFESetting() != 0) fObj->ApplySkipFESettings();
}

void GEvent::Shutdown() {
    GEvent* e = fObj;
    if (!e) return;
    if (e->mActivity) {
        e->mActivity->~GActivity();
        bFree(e->mActivity);
        e->mActivity = nullptr;
    }
    // Instances that were connected to the activity drop it.
    if (GManager::mObj) GManager::mObj->RefreshBindings();
    e->Cleanup();
    e->~GEvent();
    bFree(e);
    fObj = nullptr;
}

u32 GEvent::GetEventKey() const { return mActivity ? mActivity->GetCollection() : 0; }

int GEvent::SlotOf(const GOpponent* opponent) const {
    if (!opponent) return -1;
    for (int i = 0; i < mNumOpponents; ++i)
        if (mOpponentIds[i] == u32(opponent->GetOfflineID())) return i;
    return -1;
}

bool GEvent::AddOpponent(const GOpponent* opponent) {
    // Race grids hold at most six, so a seventh has no slot to take.
    if (!opponent || mNumOpponents >= kMaxOpponents || SlotOf(opponent) >= 0) return false;
    mOpponentIds[mNumOpponents++] = u32(opponent->GetOfflineID());
    return true;
}

void GEvent::ClearOpponents() {
    mNumOpponents = 0;
    Reset();
}

void GEvent::Reset() {
    mCurrentHeat = SkipFESetting() != 0 ? 0 : -1;
    std::memset(mHeatStats, 0, sizeof mHeatStats);
    std::memset(mPoints, 0, sizeof mPoints);
}

void GEvent::Cleanup() {
    mNumHeats = 0;
    ClearOpponents();
    // The opponents this game makes are the local players' own, never
    // disconnected and never artificial: none is destroyed here, and offline
    // no damage is repaired.
}

void GEvent::ApplySkipFESettings() {
    mCurrentHeat = 0;
    mNumHeats = 1;
    std::memset(mHeatStats, 0, sizeof mHeatStats);
    std::memset(mPoints, 0, sizeof mPoints);
    GOpponentManager& opponents = GOpponentManager::Get();
    for (int i = 0; i < opponents.GetCount(); ++i) AddOpponent(opponents.GetOpponent(i));
}

GRacerInfo::GRacerHeatStats* GEvent::GetStat(const GOpponent* opponent, int heat) {
    const int slot = SlotOf(opponent);
    if (slot < 0 || heat < 0 || heat > kTotal) return nullptr;
    return &mHeatStats[slot][heat];
}

GRacerInfo::GRacerPoints* GEvent::GetPoints(const GOpponent* opponent) {
    const int slot = SlotOf(opponent);
    return slot < 0 ? nullptr : &mPoints[slot];
}

void GEvent::ClearGridNumbers() {
    for (int i = 0; i < mNumOpponents; ++i)
        if (GIOpponent* o = GOpponentManager::Get().Find(mOpponentIds[i])) o->SetGridNumber(GOpponent::kNotInGrid);
}

void GEvent::AssignDefaultGridNumbers() {
    for (int i = 0; i < mNumOpponents; ++i)
        if (GIOpponent* o = GOpponentManager::Get().Find(mOpponentIds[i])) o->SetGridNumber(i);
}

void GEvent::AssignGridNumbers() {
    ClearGridNumbers();
    AssignDefaultGridNumbers();
}
