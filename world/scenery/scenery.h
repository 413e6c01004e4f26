// The scenery of the loaded track: sections that stream in place with their
// model handles, the resident override infos, groups and model hierarchies,
// the lookups the world and the props make, and the preculler fix table.
#pragma once
#include "world/scenery/scenery_format.h"

struct bChunk;
struct DataFault;

int LoaderScenery(bChunk* chunk);   // nonzero when the chunk id is one of its own
int UnloaderScenery(bChunk* chunk);
int LoaderSceneryGroup(bChunk* chunk);
int UnloaderSceneryGroup(bChunk* chunk);

// Checks a section chunk (0x80034100) before anything is written: every child
// inside its container, the header first, counts against payloads, and every
// index a record holds against the array it points into. Offsets in the fault
// are from the chunk's start.
bool CheckScenerySection(bChunk* chunk, DataFault* fault);

// Every loaded section header: 'Z' sections first, the others in load order.
constexpr int kMaxScenerySections = 512;
int GetNumScenerySectionHeaders();
ScenerySectionHeader* GetScenerySectionHeaderAt(int i); // list order
ScenerySectionHeader* GetScenerySectionHeader(int section); // null when not loaded

// The section's distinct model handles, and how many of them have no solid loaded.
void CountSceneryModelHandles(const ScenerySectionHeader* header, int* handles, int* unattached);

SceneryInfo* FindSceneryInfo(unsigned modelHash);
SceneryInstance* FindSceneryInstance(unsigned modelHash);
SceneryInstance* FindSceneryInstanceGUID(unsigned id);
SceneryInstance* FindSceneryInstance(int section, int index);
SceneryHierarchy* FindSceneryHeirarchyByName(unsigned hash);
SceneryGroup* FindSceneryGroup(unsigned hash);

inline bool IsRaceSpecificSection(int section) { return section >= 2610 && section < 2700; }

// The five model names that stand for "no model here".
bool IsSceneryPlaceholderModel(unsigned hash);

// Override infos of the track (0x34108).
extern SceneryOverrideInfo* SceneryOverrideInfoTable;
extern int NumSceneryOverrideInfos;
extern u16 SceneryOverrideHashTable[kSceneryOverrideHashEntries];
SceneryOverrideInfo* GetSceneryOverrideInfo(int index); // null when out of range

// Groups (0x34109) and their states; the enabled table is the collision's
// SceneryGroupEnabledTable (entry 0 always 1).
void EnableSceneryGroup(unsigned hash, bool flag);
void DisableSceneryGroup(unsigned hash);
void UpdateAllSceneryGroups(bool (*keep)(unsigned hash));
void DisableAllSceneryGroups(bool force);
int GetEnabledRaceSpecificSections(short* out, int max);
int GetNumSceneryGroups();

// Calls the group changes make of higher subsystems, filled from above; an empty entry is skipped.
struct SceneryGroupHooks {
    void (*SyncSceneryGroupOverrides)(); // Props::SyncSceneryGroupOverrides
    void (*RestoreProps)();              // World_RestoreProps
    void (*NotifyCrowdInit)();           // crowd refresh and MNotifyCrowdInit on "Gameplay"
    void (*RefreshLoading)();            // TrackStreamer::RefreshLoading
    // A world model that takes over an instance: set its exclude flags; false when none has that id.
    bool (*SetWorldModelExcludeFlags)(unsigned guid, unsigned flags);
    const char* (*LoadedTrackName)(); // the loaded track's region name, for the preculler script
};
extern SceneryGroupHooks gSceneryGroupHooks;

// The preculler fix table: 128 x 128 cells of 32 m in render space; a set
// bit marks a place where the preculler must not be used.
class PrecullerBooBooManager {
public:
    static int GetSectionNumber(const bVector3* p); // the bit index
    void Set(const bVector3* p);
    void Clr(const bVector3* p);
    bool IsSet(const bVector3* p) const;
    void Reset();

private:
    u8 mBits[2048];
};
extern PrecullerBooBooManager gPrecullerBooBooManager;

// Applies a fix script's text for the named track; the number of its SET and
// CLR lines for that track. The text is parsed as it stands: no include is followed.
int ApplyPrecullerBooBooScript(const char* text, int length, const char* trackName, bool clear);
// Reads path (inside the disc's TRACKS folder only) and applies it for the loaded track;
// false when it is refused or absent.
bool LoadPrecullerBooBooScript(const char* path, bool clear);
void LoadPrecullerBooBooScripts();

// Forgets every section, group, override and hierarchy (test and shutdown only;
// nothing is unloaded).
void ResetSceneryForTests();
