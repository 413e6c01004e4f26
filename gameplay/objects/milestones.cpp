// Milestone and speed-trap records, and the manager's arrays of them.
#include "gameplay/objects/milestones.h"

#include "foundation/memory/heap.h"
#include "gameplay/gen_gameplay.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/object_block.h"
#include "messages/message_kinds.h"

#include <algorithm>
#include <cstring>

namespace {
// Fills the milestone and speed-trap arrays from the gameplay collections and tracks the best
// values of named statistics. Gather lists the matching collection keys in a scratch buffer, the
// Allocate methods size an array by their count, and each record's Init reads its attributes.
// Statistics need to be registered before milestones are built or reset, because GMilestone::Reset
// copies the bigger-is-better flag at that moment.
constexpr u32 kMilestoneNameKey = stringhash32("MilestoneName");
constexpr u32 kBinIndexKey = stringhash32("BinIndex");
constexpr u32 kGoalEasyKey = stringhash32("GoalEasy");
constexpr u32 kCameraModelMarkerKey = stringhash32("CameraModelMarker");
constexpr u32 kThresholdKey = 0xC3710777u; // km/h
// Sizes the scratch buffer for speed traps too, so it limits both kinds of record.
constexpr unsigned kMaxGathered = GManager::kMaxMilestones;
} // namespace

// Records live in raw bMalloc memory and no constructor runs, so Init and Reset together must
// write every field. A new field needs its line in Reset.
void GMilestone::Init(u32 collectionKey) {
    mCollectionKey = collectionKey;
    Reset();
}

void GMilestone::Reset() {
    const Attrib::Gen::gameplay c(mCollectionKey, 0);
    const char* name = c.Text(kMilestoneNameKey);
    mNameKey = name ? Attrib::StringToKey(name) : 0;
    mState = kStateLocked;
    mBinIndex = s16(c.Value<s32>(kBinIndexKey));
    mGoal = c.Value<float>(kGoalEasyKey);
    mValue = 0.0f;
    const GManager* m = GManager::mObj;
    // An untracked statistic, or no manager yet, leaves the flag clear, which means smaller is
    // better.
    mFlags = m && m->GetIsBiggerValueBetter(mNameKey) ? kFlagBiggerIsBetter : 0;
}

// A negative result puts a first. Names are ordered by hash, which groups equal names but is not
// alphabetical. Under one name, goals 500 and 300 give d = 200 and so -1, placing 500 first; goals
// 10.0 and 10.5 compare equal.
int GMilestone::SortCompare(const GMilestone& a, const GMilestone& b) {
    if (a.mNameKey != b.mNameKey) return a.mNameKey < b.mNameKey ? -1 : 1;
    const float d = a.mGoal - b.mGoal;
    if (d > -1.0f && d < 1.0f) return 0;
    return d > 0.0f ? -1 : 1;
}

void GRiredTrap::Init(u32 collectionKey) {
    mCollectionKey = collectionKey;
    Reset();
}

void GRiredTrap::Reset() {
    const Attrib::Gen::gameplay c(mCollectionKey, 0);
    mStatus = 0;
    mBinIndex = s16(c.Value<s32>(kBinIndexKey));
    mCameraMarker = c.Value<u32>(kCameraModelMarkerKey);
    // The attribute is in km/h and the record in metres per second: 100 becomes 27.778.
    mThreshold = c.Value<float>(kThresholdKey) * kKmhToMs;
    mValue = 0.0f;
}

// ---- The manager's arrays -------------------------------------------------------------

namespace {
// The keys under root (through its Children) deriving from the template.
unsigned Gather(u32 rootKey, u32 templateKey, u32* keys) {
    // The keys buffer must have room for kMaxGathered entries, since that is the capacity
    // announced here.
    AttribKeyList list;
    list.mKeys = keys;
    list.mCapacity = kMaxGathered;
    GatherInstanceKeys(Attrib::Gen::gameplay(rootKey, 0), list, templateKey);
    return list.mCount;
}
} // namespace

void GManager::AllocateMilestones() {
    // Releasing first lets this be called again without leaking the previous array. It also leaves
    // null and 0 behind when no keys are found.
    ReleaseMilestones();
    u32* keys = static_cast<u32*>(bMalloc(int(sizeof(u32) * kMaxGathered), 0));
    const unsigned n = Gather(kMilestonesRootKey, kMilestoneTemplateKey, keys);
    if (n) {
        mMilestones = static_cast<GMilestone*>(bMalloc(int(sizeof(GMilestone) * n), 0));
        for (unsigned i = 0; i < n; ++i) {
            mMilestones[i].Init(keys[i]);
            // Init leaves the state locked, so the unlock has to come after it.
            mMilestones[i].Unlock();
        }
        mNumMilestones = n;
        std::stable_sort(mMilestones, mMilestones + n,
                         [](const GMilestone& a, const GMilestone& b) { return GMilestone::SortCompare(a, b) < 0; });
    }
    bFree(keys);
}

void GManager::ReleaseMilestones() {
    if (mMilestones) bFree(mMilestones);
    mMilestones = nullptr;
    mNumMilestones = 0;
}

void GManager::ResetMilestones() {
    if (!mMilestones) return;
    u32* keys = static_cast<u32*>(bMalloc(int(sizeof(u32) * kMaxGathered), 0));
    // The array is rewritten in place and keeps its size. The minimum stops a gather that now
    // finds more keys from writing past the end: with 12 records and 15 keys, 12 are written.
    const unsigned n = std::min(Gather(kMilestonesRootKey, kMilestoneTemplateKey, keys), mNumMilestones);
    for (unsigned i = 0; i < n; ++i) mMilestones[i].Init(keys[i]);
    bFree(keys);
}

void GManager::AllocateRiredTraps() {
    ReleaseRiredTraps();
    u32* keys = static_cast<u32*>(bMalloc(int(sizeof(u32) * kMaxGathered), 0));
    const unsigned n = Gather(kSpeedTrapsRootKey, kSpeedTrapTemplateKey, keys);
    if (n) {
        mRiredTraps = static_cast<GRiredTrap*>(bMalloc(int(sizeof(GRiredTrap) * n), 0));
        // Traps stay in the order they were gathered; unlike milestones they are not sorted.
        for (unsigned i = 0; i < n; ++i) mRiredTraps[i].Init(keys[i]);
        mNumRiredTraps = n;
    }
    bFree(keys);
}

void GManager::ReleaseRiredTraps() {
    if (mRiredTraps) bFree(mRiredTraps);
    mRiredTraps = nullptr;
    mNumRiredTraps = 0;
}

void GManager::ResetRiredTraps() {
    if (!mRiredTraps) return;
    u32* keys = static_cast<u32*>(bMalloc(int(sizeof(u32) * kMaxGathered), 0));
    const unsigned n = std::min(Gather(kSpeedTrapsRootKey, kSpeedTrapTemplateKey, keys), mNumRiredTraps);
    for (unsigned i = 0; i < n; ++i) mRiredTraps[i].Init(keys[i]);
    bFree(keys);
}

const GMilestone* GManager::GetMilestone(unsigned i) const { return i < mNumMilestones ? &mMilestones[i] : nullptr; }
const GRiredTrap* GManager::GetRiredTrap(unsigned i) const { return i < mNumRiredTraps ? &mRiredTraps[i] : nullptr; }

void GManager::ResetAllGameplayData() {
    GManagerBase::ResetAllGameplayData();
    ResetMilestoneTrackingInfo();
    ResetMilestones();
    ResetRiredTraps();
    std::memset(mFlagBits, 0, sizeof mFlagBits);
    mZoneMarker = mMenuGateMarker = mFreeRoamStartMarker = 0;
    mReturnedFromFrontEnd = false;
    mPendingSMS.clear();
}

bool GManager::GetIsBiggerValueBetter(u32 statisticKey) const {
    const MilestoneTypeInfo* info = FindTrackedStatistic(statisticKey);
    return info && (info->mFlags & 1) != 0;
}

const GManager::MilestoneTypeInfo* GManager::FindTrackedStatistic(u32 key) const {
    for (unsigned i = 0; i < mNumTracked; ++i)
        if (mTracked[i].mKey == key) return &mTracked[i];
    return nullptr;
}

// Registering a name again succeeds but keeps the direction given first. False means a null name
// or a full table.
bool GManager::AddTrackedStatistic(const char* name, bool biggerIsBetter) {
    if (!name) return false;
    const u32 key = Attrib::StringToKey(name);
    if (FindTrackedStatistic(key)) return true;
    if (mNumTracked >= kMaxTrackedStatistics) return false;
    mTracked[mNumTracked++] = MilestoneTypeInfo{key, 0.0f, -1.0f, biggerIsBetter ? 1u : 0u};
    return true;
}

void GManager::TrackValue(const char* name, float value) {
    if (!name) return;
    // The lookup is const for its other callers; casting that away is valid because this method is
    // not const and the entry belongs to the manager.
    auto* info = const_cast<MilestoneTypeInfo*>(FindTrackedStatistic(Attrib::StringToKey(name)));
    if (!info) return;
    info->mCurrent = value;
    const bool bigger = (info->mFlags & 1) != 0;
    // A best of -1 means none yet, so the first value is taken whatever the direction. Where
    // smaller is better, 42 is stored, 40 then replaces it, and 45 changes only the current value.
    // The message goes out just for a new best, so an equal value stays quiet.
    if (info->mBest == -1.0f || (bigger ? value > info->mBest : value < info->mBest)) {
        info->mBest = value;
        MNotifyMilestoneProgress(name, value).Enqueue(Verude::kPortGameplay, 0);
    }
}

void GManager::IncValue(const char* name) {
    if (!name) return;
    const MilestoneTypeInfo* info = FindTrackedStatistic(Attrib::StringToKey(name));
    if (!info) return;
    // A current value of -1 counts as not started, so the first increment gives 1. Going through
    // TrackValue keeps the best value and the message in step.
    TrackValue(name, info->mCurrent == -1.0f ? 1.0f : info->mCurrent + 1.0f);
}
