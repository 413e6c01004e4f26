// Prop spawning: the spawner packs of the streamed sections, the section
// memory of knocked props, the exclusions that hide classes of props, and the
// restore and reset operations the world runs.
#pragma once
#include "foundation/base/name_hash.h"
#include "world/props/spawner_format.h"

struct DataFault;
namespace Attrib {
class Collection;
}

namespace Props {

// The attribute class of props ("smackable").
constexpr u32 kSmackableClassKey = 0xCE70D7DBu;
// A prop whose collection sets this (one byte) is never remembered as gone.
constexpr u32 kPersistentKey = 0x92694AECu;
// The model name of a prop whose scenery draws nothing better.
constexpr u32 kDefaultRenderMesh = 0x0C7395A8u;
// Override exclude bits: hidden by the props (set and cleared here); the
// instance's scenery group is disabled (read only).
constexpr u16 kExcludeHiddenByProps = 0x08;
constexpr u16 kExcludeGroupDisabled = 0x10;
// Knocked props stay gone this long after their section left (simulation s).
constexpr float kSectionMemoryTime = 180.0f;

// What one section remembers when it leaves: bit i set means spawner i was gone.
struct PropSection {
    static constexpr int kMaxSpawners = 256;
    float mTime = 0.0f; // simulation seconds at which the section was last unloaded
    int mSection = -1;
    u32 mBits[kMaxSpawners / 32] = {};

    bool Test(int i) const { return i >= 0 && i < kMaxSpawners && (mBits[i / 32] >> (i % 32) & 1u); }
    void Set(int i, bool on);
    bool Any() const;
    void ClearAll();
};

// A ring of the last 96 sections' memories: [0] the newest, [count - 1] the oldest.
class PropSectionQ {
public:
    static constexpr int kCapacity = 96;
    PropSectionQ() { Reset(); }
    void Reset();
    int Count() const { return mCount; }
    PropSection& At(int i) { return mEntries[(mHead - i + kCapacity) % kCapacity]; }
    // Onto a full ring it overwrites the oldest.
    PropSection& Push(const PropSection& entry);
    void Pop(); // the oldest
    PropSection* Find(int section); // newest first; null when none
    // The entry of the section moved to the newest place, every other section's
    // entry kept; a fresh entry {0 s, section, no bits} when none exists.
    PropSection& FindOrAdd(int section);

private:
    int mCount, mHead, mTail;
    PropSection mEntries[kCapacity];
};

extern PropSectionQ ThePropSections;
extern unsigned ThePropExclusions;

// Calls into gameplay, filled from above; an empty entry answers "no".
struct PropsHooks {
    bool (*IsActivelyRacing)() = nullptr;              // GRaceStatus exists and is actively racing
    void (*RestorePursuitBreakerIcons)(int section) = nullptr; // GManager::RestorePursuitBreakerIcons
};
extern PropsHooks gPropsHooks;

void Init();
// The prop type's collection of class smackable, or null.
const Attrib::Collection* FindAttributes(UCrc32 type);
void AddExclusions(unsigned mask);
void RemoveExclusions(unsigned mask);
unsigned GetExclusions();
void RestoreScenery();
void SyncSceneryGroupOverrides();
void ResetTimers();
void Pose();

// The loaded packs in list order, and how many walks the exclusions made
// over them (each walk visits every spawner once).
SpawnerPack* GetFirstPack();
SpawnerPack* GetNextPack(const SpawnerPack* pack);
int CountPacks();
unsigned GetExclusionWalks();

// Checks a pack chunk's payload before anything is written: the header in
// the payload after the alignment pad, a spawner count within the bytes that
// follow it. The pack's address on success; the fault's offset is from the
// payload's start.
SpawnerPack* CheckSpawnerPack(void* payload, u32 size, DataFault* fault);

} // namespace Props

// Empties the section memory (simulation start and end).
void ResetScenery();
