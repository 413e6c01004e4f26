// The track's resident scenery records: override infos and how they change an
// instance, the named groups switched per race, the model hierarchies, and
// the preculler fix table with its script.
#include "world/scenery/scenery.h"
#include "world/scenery/scenery_internal.h"

#include "foundation/base/bstring.h"
#include "foundation/base/data_fault.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/text_command.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/heap.h"
#include "sim/iface/nis_event_calls.h"
#include "platform/os_report.h"
#include "render/assets/solid.h"
#include "world/collision/collision_assets.h"

#include <cstring>

using namespace scenery_internal;

// Points into the loaded override chunk itself, with no copy made, so edits to a record's exclude
// flags last as long as that chunk stays loaded. Null with a count of 0 when no chunk is loaded.
SceneryOverrideInfo* SceneryOverrideInfoTable = nullptr;
int NumSceneryOverrideInfos = 0;
// Entry b is the first record whose section number has a low byte of b or more, so the records for
// b run from entry b up to entry b + 1. The entries are u16, which is why a load accepts no more
// than 65,535 records.
u16 SceneryOverrideHashTable[kSceneryOverrideHashEntries];
SceneryGroupHooks gSceneryGroupHooks;
PrecullerBooBooManager gPrecullerBooBooManager;

namespace {

// The group of this name is passed over by the sweeps that disable groups.
constexpr u32 kSmokeableHash = bStringHash("SMOKEABLE");
constexpr int kMaxGroups = 1024;
constexpr int kMaxHierarchies = 256;

// Pointers into loaded chunk data, not owned. Lookups take the first match, so the order of
// entries matters where two groups share a name.
SceneryGroup* sGroups[kMaxGroups]; // SceneryGroupList, chunk order
int sNumGroups = 0;
SceneryHierarchy* sHierarchies[kMaxHierarchies]; // HeirarchyMap: by name hash, first entered wins
int sNumHierarchies = 0;

// Fault offsets count from the chunk's 8-byte header, so 4 is its size field and 8 the first data
// byte. Adding the chunk's place in the bundle gives a position that can be looked up in the file.
void Refuse(bChunk* chunk, const DataFault& fault, const char* what) {
    OSReport("%s @0x%X: %s refused: %s\n", bChunkLoadingBundleName(), bChunkLoadingBundleOffset(chunk) + unsigned(fault.mOffset),
             what, fault.mText);
}

// One pass, which relies on the records being sorted by the low byte of their section number. With
// low bytes 1, 1, 3 the entries from 0 on are 0, 0, 2, 2, 3, and 3 from there up, so low byte 3
// has the range 2 to 3.
void BuildSceneryOverrideHashTable() {
    int i = 0;
    for (int b = 0; b < 256; ++b) {
        while (i < NumSceneryOverrideInfos && u8(SceneryOverrideInfoTable[i].mSectionNumber) < b) ++i;
        SceneryOverrideHashTable[b] = u16(i);
    }
    // The closing entry gives low byte 255 an end like the others.
    SceneryOverrideHashTable[256] = u16(NumSceneryOverrideInfos);
}

// Returns 1 even for a refused chunk: it was recognised, and the table loaded before it stays in
// force.
int LoadOverrideInfos(bChunk* chunk) {
    DataFault fault;
    if (!Aligned(chunk->GetData(), 2)) {
        fault.Set(8, "records not 2-byte aligned");
        Refuse(chunk, fault, "scenery override infos");
        return 1;
    }
    if (chunk->GetSize() / 6 > 0xFFFF) {
        fault.Set(4, "%u records, at most 65535", chunk->GetSize() / 6);
        Refuse(chunk, fault, "scenery override infos");
        return 1;
    }
    SceneryOverrideInfoTable = reinterpret_cast<SceneryOverrideInfo*>(chunk->GetData());
    NumSceneryOverrideInfos = int(chunk->GetSize() / 6);
    BuildSceneryOverrideHashTable();
    return 1;
}
int UnloadOverrideInfos(bChunk* chunk) {
    // A chunk that was refused, or whose table has since been replaced, must not clear the table
    // now in use.
    if (SceneryOverrideInfoTable != reinterpret_cast<SceneryOverrideInfo*>(chunk->GetData())) return 1;
    SceneryOverrideInfoTable = nullptr;
    NumSceneryOverrideInfos = 0;
    BuildSceneryOverrideHashTable();
    return 1;
}

// Checks the whole chunk before anything is entered, so a bad record late in it leaves no
// half-loaded hierarchies. Each record's header must be shown to fit before its size is read, and
// its size before its node count.
bool CheckHierarchies(bChunk* chunk, DataFault* fault) {
    u8* const base = reinterpret_cast<u8*>(chunk);
    bChunk* const end = chunk->GetNext();
    for (bChunk* c = chunk->GetFirstChunk(); c < end; c = c->GetNext()) {
        const u64 at = u64(reinterpret_cast<u8*>(c) - base);
        if (reinterpret_cast<u8*>(end) - reinterpret_cast<u8*>(c) < 8) return fault->Set(at, "record header runs past the chunk");
        if (c->GetSize() > u32(reinterpret_cast<u8*>(end) - c->GetData())) return fault->Set(at, "record runs past the chunk");
        if (!Aligned(c->GetData(), 4)) return fault->Set(at, "record not 4-byte aligned");
        if (c->GetSize() < sizeof(SceneryHierarchy)) return fault->Set(at, "record of %u bytes", c->GetSize());
        const SceneryHierarchy* h = reinterpret_cast<const SceneryHierarchy*>(c->GetData());
        // A node takes 16 bytes after the 8-byte record header: 3 nodes need 56 bytes. The
        // reported offset 12 is the node count's, 8 for the chunk header and 4 into the record.
        if (sizeof(SceneryHierarchy) + 16u * h->mNumNodes > c->GetSize())
            return fault->Set(at + 12, "%u nodes in %u bytes", h->mNumNodes, c->GetSize());
    }
    return true;
}
int LoadHierarchies(bChunk* chunk) {
    DataFault fault;
    if (!CheckHierarchies(chunk, &fault)) {
        Refuse(chunk, fault, "scenery hierarchies");
        return 1;
    }
    for (bChunk* c = chunk->GetFirstChunk(); c < chunk->GetNext(); c = c->GetNext()) {
        SceneryHierarchy* h = reinterpret_cast<SceneryHierarchy*>(c->GetData());
        h->mFlags |= 2; // the swap is a no-op on this host
        // A full list ends the load. The records left over get no models and cannot be found by
        // name.
        if (sNumHierarchies == kMaxHierarchies) break;
        sHierarchies[sNumHierarchies++] = h;
        // The model pointers live in the nodes and travel with the data, so creating models again
        // during a move would leak the existing ones.
        if (ChunkMovementOffset != 0) continue; // a move keeps the handles it had
        for (int n = 0; n < h->mNumNodes; ++n) {
            SceneryHierarchyNode& node = h->GetNodes()[n];
            node.mModel = node.mModelHash ? new eModel(node.mModelHash) : nullptr;
        }
    }
    return 1;
}
int UnloadHierarchies(bChunk* chunk) {
    for (bChunk* c = chunk->GetFirstChunk(); c < chunk->GetNext(); c = c->GetNext()) {
        SceneryHierarchy* h = reinterpret_cast<SceneryHierarchy*>(c->GetData());
        int k = 0;
        while (k < sNumHierarchies && sHierarchies[k] != h) ++k;
        // The load enters records in order and stops for good at a full list, so one missing
        // record means the rest are missing too. Leaving here also avoids following the sizes of a
        // chunk that failed its check.
        if (k == sNumHierarchies) return 1; // refused at its load
        // Closes the gap without reordering, which keeps the first-entered rule for equal names.
        std::memmove(&sHierarchies[k], &sHierarchies[k + 1], sizeof sHierarchies[0] * size_t(sNumHierarchies - k - 1));
        --sNumHierarchies;
        // A move only takes the old address out of the list; the models stay alive for the load at
        // the new address.
        if (ChunkMovementOffset != 0) continue;
        for (int n = 0; n < h->mNumNodes; ++n) {
            SceneryHierarchyNode& node = h->GetNodes()[n];
            delete node.mModel.Get();
            node.mModel = nullptr;
        }
    }
    return 1;
}

// Run once after a change to the groups, when the enabled table is already up to date. Empty hooks
// are skipped.
void CommonTail() {
    if (gSceneryGroupHooks.NotifyCrowdInit) gSceneryGroupHooks.NotifyCrowdInit();
    if (gSceneryGroupHooks.RefreshLoading) gSceneryGroupHooks.RefreshLoading();
}
// Bit 0 is set in every result, so an enabled group never reads as 0, the disabled value. With
// flag true and the group's own mFlag set the entry is 1 + 2 + 4 = 7.
u8 EnabledEntry(const SceneryGroup* g, bool flag) { return u8(1 | (flag ? 2 : 0) | (g->mFlag ? 4 : 0)); }

int SafeCoord(float v) { return bFloatToIntTrunc(v); }

} // namespace

// Returns 0 for a chunk of another kind and 1 for one handled here, refused or not.
int SceneryResidentLoader(bChunk* chunk) {
    if (chunk->GetID() == SceneryChunks::kOverrideInfos) return LoadOverrideInfos(chunk);
    if (chunk->GetID() == SceneryChunks::kHierarchies) return LoadHierarchies(chunk);
    return 0;
}
int SceneryResidentUnloader(bChunk* chunk) {
    if (chunk->GetID() == SceneryChunks::kOverrideInfos) return UnloadOverrideInfos(chunk);
    if (chunk->GetID() == SceneryChunks::kHierarchies) return UnloadHierarchies(chunk);
    return 0;
}

SceneryOverrideInfo* GetSceneryOverrideInfo(int index) {
    return index >= 0 && index < NumSceneryOverrideInfos ? &SceneryOverrideInfoTable[index] : nullptr;
}

// Writes this record's flags into its instance. Repeating the call is harmless, since row 0 is
// negated only when the mirrored bit changes. A null header or an index outside the section does
// nothing.
void SceneryOverrideInfo::AssignOverrides(ScenerySectionHeader* header) {
    if (!header || mInstanceIndex < 0 || mInstanceIndex >= header->mNumInstances) return;
    SceneryInstance& inst = header->mInstances[mInstanceIndex];
    // Must come before the flags are overwritten, because it compares the instance's old mirrored
    // bit with the record's.
    if ((inst.mFlags & SceneryFlags::kMirrorable) && ((inst.mFlags ^ mExcludeFlags) & SceneryFlags::kMirrored))
        inst.mRow0 = {-inst.mRow0.x, -inst.mRow0.y, -inst.mRow0.z};
    // Only the low 16 bits come from the record; the upper half, with the mirrorable and billboard
    // bits, stays the instance's own.
    inst.mFlags = (inst.mFlags & 0xFFFF0000u) | mExcludeFlags;
    if (gSceneryGroupHooks.SetWorldModelExcludeFlags) {
        const bool byWorldModel = (inst.mFlags & SceneryFlags::kWorldModel) == 0;
        // When the record leaves bit 0x08 clear and the hook returns true for this guid, the
        // instance gets the bit. The record is not changed, so the next call decides afresh.
        if (gSceneryGroupHooks.SetWorldModelExcludeFlags(inst.mGuid, byWorldModel ? 0 : 8) && byWorldModel)
            inst.mFlags |= SceneryFlags::kWorldModel;
    }
}
void SceneryOverrideInfo::AssignOverrides() { AssignOverrides(GetScenerySectionHeader(mSectionNumber)); }
// The record is changed even when its section is not loaded; only the instance is then left alone.
void SceneryOverrideInfo::SetExcludeFlags(u16 keepMask, u16 setBits) {
    mExcludeFlags = u16((mExcludeFlags & keepMask) | setBits);
    AssignOverrides();
}

SceneryHierarchy* FindSceneryHeirarchyByName(unsigned hash) {
    for (int i = 0; i < sNumHierarchies; ++i)
        if (sHierarchies[i]->mNameHash == hash) return sHierarchies[i];
    return nullptr;
}

// Groups.
int LoaderSceneryGroup(bChunk* chunk) {
    if (chunk->GetID() != SceneryChunks::kGroups) return 0;
    DataFault fault;
    u8* const data = chunk->GetData();
    const u32 size = chunk->GetSize();
    int n = 0;
    if (!Aligned(data, 4)) fault.Set(8, "records not 4-byte aligned");
    // First pass, checking only. The step depends on each record's index count: 2 indices give (4
    // + 25) & ~3 = 28 bytes. So one bad count would misplace every record after it, and the first
    // fault ends the pass.
    for (u32 off = 0; !fault.Failed() && off < size; ++n) {
        const SceneryGroup* g = reinterpret_cast<const SceneryGroup*>(data + off);
        // The count may be read only once the header is known to fit. The group number is bounded
        // here because later code indexes SceneryGroupEnabledTable with it unchecked.
        if (size - off < u32(SceneryGroup::kHeaderBytes)) fault.Set(8 + off, "group %d header cut short", n);
        else if (u32(g->GetMemoryImageSize()) > size - off) fault.Set(8 + off, "group %d of %d indices runs past the chunk", n, g->mNumOverrides);
        else if (g->mGroupNumber >= kNumSceneryGroupNumbers) fault.Set(8 + off + 12, "group %d: number %u", n, g->mGroupNumber);
        else if (n == kMaxGroups) fault.Set(8 + off, "more than %d groups", kMaxGroups);
        else off += u32(g->GetMemoryImageSize());
    }
    // The limit holds across all loaded group chunks. A chunk that would exceed it is refused
    // whole, with nothing entered.
    if (fault.Failed() || sNumGroups + n > kMaxGroups) {
        if (!fault.Failed()) fault.Set(0, "more than %d groups", kMaxGroups);
        Refuse(chunk, fault, "scenery groups");
        return 1;
    }
    for (u32 off = 0; off < size;) {
        SceneryGroup* g = reinterpret_cast<SceneryGroup*>(data + off);
        g->mLinks[0] = g->mLinks[1] = 0;
        sGroups[sNumGroups++] = g;
        off += u32(g->GetMemoryImageSize());
    }
    return 1;
}
int UnloaderSceneryGroup(bChunk* chunk) {
    if (chunk->GetID() != SceneryChunks::kGroups) return 0;
    u8* const begin = chunk->GetData();
    u8* const end = chunk->GetData() + chunk->GetSize();
    bool any = false;
    int kept = 0;
    for (int i = 0; i < sNumGroups; ++i) {
        u8* p = reinterpret_cast<u8*>(sGroups[i]);
        // Groups are recognised by address: those lying inside this chunk's data go, and the
        // others move down in their old order.
        if (p >= begin && p < end) any = true;
        else sGroups[kept++] = sGroups[i];
    }
    sNumGroups = kept;
    // Enabled states do not outlast the removal of a group: the whole table starts over with only
    // entry 0 set. A chunk that had entered no groups leaves the table alone.
    if (any) {
        std::memset(SceneryGroupEnabledTable, 0, sizeof SceneryGroupEnabledTable);
        SceneryGroupEnabledTable[0] = 1;
    }
    return 1;
}
int GetNumSceneryGroups() { return sNumGroups; }

SceneryGroup* FindSceneryGroup(unsigned hash) {
    for (int i = 0; i < sNumGroups; ++i)
        if (sGroups[i]->mNameHash == hash) return sGroups[i];
    return nullptr;
}

// Makes the group's instances visible, mirrored if flag is set. A group whose section is
// race-specific has no override flags changed here, though the hooks still run.
void SceneryGroup::EnableRendering(bool flag) {
    if (!IsRaceSpecificSection(mRaceSpecificSection)) {
        for (int i = 0; i < mNumOverrides; ++i)
            if (SceneryOverrideInfo* o = GetSceneryOverrideInfo(GetOverrides()[i])) {
                // The mask clears 0x818, the mirrored bit and both group-disabled bits. A record
                // at 0x0418 becomes 0x0C00 with flag true and 0x0400 with it false.
                o->mExcludeFlags = u16((o->mExcludeFlags & 0xF7E7) | (flag ? 0x800 : 0));
                o->AssignOverrides();
            }
    }
    if (gSceneryGroupHooks.SyncSceneryGroupOverrides) gSceneryGroupHooks.SyncSceneryGroupOverrides();
    if (gSceneryGroupHooks.RestoreProps) gSceneryGroupHooks.RestoreProps();
}
void SceneryGroup::DisableRendering() {
    if (!IsRaceSpecificSection(mRaceSpecificSection)) {
        for (int i = 0; i < mNumOverrides; ++i)
            if (SceneryOverrideInfo* o = GetSceneryOverrideInfo(GetOverrides()[i])) {
                // The mirrored bit is kept, so disabling a group does not negate row 0 of its
                // instances.
                o->mExcludeFlags = u16((o->mExcludeFlags & 0xFFE7) | SceneryFlags::kGroupDisabled);
                o->AssignOverrides();
            }
    }
    if (gSceneryGroupHooks.SyncSceneryGroupOverrides) gSceneryGroupHooks.SyncSceneryGroupOverrides();
}

// An unknown name changes nothing and calls no hooks. The table is kept by group number, so groups
// with the same number share one entry.
void EnableSceneryGroup(unsigned hash, bool flag) {
    SceneryGroup* g = FindSceneryGroup(hash);
    if (!g) return;
    g->EnableRendering(flag);
    SceneryGroupEnabledTable[g->mGroupNumber] = EnabledEntry(g, flag);
    CommonTail();
}
void DisableSceneryGroup(unsigned hash) {
    SceneryGroup* g = FindSceneryGroup(hash);
    if (!g) return;
    g->DisableRendering();
    SceneryGroupEnabledTable[g->mGroupNumber] = 0;
    CommonTail();
}
// A cinematic's event takes a scenery group out by name.
namespace {
// The comma expression stores the function pointer during static initialisation; the bool exists
// only to make that happen.
const bool sNISGroupsInstalled = (Sim::gNISEventCalls.mDisableSceneryGroup = &DisableSceneryGroup, true);
}
// Groups chosen by keep are enabled unmirrored and the rest disabled. A null keep chooses none.
// The SMOKEABLE group can be enabled here but is never disabled.
void UpdateAllSceneryGroups(bool (*keep)(unsigned hash)) {
    for (int i = 0; i < sNumGroups; ++i) {
        SceneryGroup* g = sGroups[i];
        if (keep && keep(g->mNameHash)) {
            g->EnableRendering(false);
            SceneryGroupEnabledTable[g->mGroupNumber] = EnabledEntry(g, false);
        } else if (g->mNameHash != kSmokeableHash) {
            g->DisableRendering();
            SceneryGroupEnabledTable[g->mGroupNumber] = 0;
        }
    }
    CommonTail();
}
void DisableAllSceneryGroups(bool force) {
    for (int i = 0; i < sNumGroups; ++i) {
        SceneryGroup* g = sGroups[i];
        if (g->mNameHash == kSmokeableHash) continue;
        // Without force, groups already at 0 are skipped; force writes the disabled bits into
        // their records again.
        if (SceneryGroupEnabledTable[g->mGroupNumber] != 0 || force) {
            g->DisableRendering();
            SceneryGroupEnabledTable[g->mGroupNumber] = 0;
        }
    }
    CommonTail();
}
// Sections come out in group order and are not made unique: two enabled groups naming one section
// give it twice. Stops quietly at max.
int GetEnabledRaceSpecificSections(short* out, int max) {
    int n = 0;
    for (int i = 0; i < sNumGroups && n < max; ++i) {
        const SceneryGroup* g = sGroups[i];
        if (g->mRaceSpecificSection != 0 && SceneryGroupEnabledTable[g->mGroupNumber] != 0) out[n++] = short(g->mRaceSpecificSection);
    }
    return n;
}

// The preculler fix table.
int PrecullerBooBooManager::GetSectionNumber(const bVector3* p) {
    // A grid of 128 by 128 cells, 32 units a side, with x in the low 7 bits and y in the next 7.
    // The point (100, 70) gives column 3 and row 2: 2 * 128 + 3 = 259. Coordinates wrap every
    // 4,096 units.
    return ((SafeCoord(p->x) >> 5) & 0x7F) | ((SafeCoord(p->y) << 2) & 0x3F80);
}
void PrecullerBooBooManager::Set(const bVector3* p) {
    const int b = GetSectionNumber(p);
    // One bit per cell: cell 259 is bit 3 of byte 32.
    mBits[b >> 3] = u8(mBits[b >> 3] | (1 << (b & 7)));
}
void PrecullerBooBooManager::Clr(const bVector3* p) {
    const int b = GetSectionNumber(p);
    mBits[b >> 3] = u8(mBits[b >> 3] & ~(1 << (b & 7)));
}
bool PrecullerBooBooManager::IsSet(const bVector3* p) const {
    const int b = GetSectionNumber(p);
    return (mBits[b >> 3] >> (b & 7)) & 1;
}
void PrecullerBooBooManager::Reset() { std::memset(mBits, 0, sizeof mBits); }

int ApplyPrecullerBooBooScript(const char* text, int length, const char* trackName, bool clear) {
    // Comes before the check for empty text, so a missing script still removes the fixes of an
    // earlier one.
    if (clear) gPrecullerBooBooManager.Reset();
    if (!text || length <= 0) return 0;
    int applied = 0;
    // The script is parsed as text only: an include word is defused so that
    // data never names another file to read.
    char* copy = static_cast<char*>(bMalloc(length + 1, 0));
    std::memcpy(copy, text, size_t(length));
    copy[length] = '\0';
    static constexpr char kInclude[] = "INCLUDESCRIPT:";
    // Matches the word in any letter case and anywhere in the text. Overwriting its first letter
    // keeps the length, so nothing else shifts.
    for (int i = 0; i + int(sizeof kInclude) - 1 <= length; ++i)
        if (bStrNICmp(copy + i, kInclude, int(sizeof kInclude) - 1) == 0) copy[i] = '#';
    VezevEdozer script;
    script.Init("PrecullerBooBooScript", copy, length);
    while (const char* command = script.GetNextCommand()) {
        if (bStrICmp(command, "BOOBOO:") != 0) continue;
        const char* track = script.GetNextArgument();
        // Commands for other tracks are skipped, and without a track name all are.
        if (!track || !trackName || bStrICmp(track, trackName) != 0) continue;
        // Arguments are read strictly in order, so the unused ones before and after the operation
        // must still be taken to reach the position.
        script.GetNextArgument();
        const char* op = script.GetNextArgument();
        script.GetNextArgument();
        if (!op) continue;
        const bVector3 p = script.GetNextArgumentVector3();
        // Commands apply in script order, so the last one for a cell wins. The count is of
        // commands carried out, including those that found the bit already as wanted.
        if (bStrICmp(op, "SET") == 0) gPrecullerBooBooManager.Set(&p), ++applied;
        else if (bStrICmp(op, "CLR") == 0) gPrecullerBooBooManager.Clr(&p), ++applied;
    }
    bFree(copy);
    return applied;
}

// True means the file was read, even if none of its fixes are for the loaded track.
bool LoadPrecullerBooBooScript(const char* path, bool clear) {
    static constexpr char kFolder[] = "TRACKS\\";
    // The path must start with the folder, in any letter case, and then be a bare file name:
    // TRACKS\A\B.hoo is refused for its second backslash. A refusal returns before the fix table
    // is touched.
    if (!path || bStrNICmp(path, kFolder, int(sizeof kFolder) - 1) != 0 || std::strstr(path, "..") || std::strchr(path, '/') ||
        std::strchr(path + sizeof kFolder - 1, '\\')) {
        OSReport("%s: preculler script refused: only a file of the TRACKS folder is read\n", path ? path : "(null)");
        return false;
    }
    int size = 0;
    void* text = bFileExists(path) ? bGetFile(path, &size, 0) : nullptr;
    const char* track = gSceneryGroupHooks.LoadedTrackName ? gSceneryGroupHooks.LoadedTrackName() : nullptr;
    // Called even without a file, so that clear still takes effect.
    const int applied = ApplyPrecullerBooBooScript(static_cast<const char*>(text), text ? size : 0, track, clear);
    if (!text) {
        OSReport("%s: no preculler script (the file is missing); no fixes for track %s\n", path, track ? track : "(none)");
        return false;
    }
    bFree(text);
    OSReport("%s: %d preculler fixes for track %s\n", path, applied, track ? track : "(none)");
    return true;
}
void LoadPrecullerBooBooScripts() { LoadPrecullerBooBooScript("TRACKS\\PrecullerBooBooScript.hoo", true); }

void ResetScenerySectionsForTests();
void ResetSceneryForTests() {
    ResetScenerySectionsForTests();
    sNumGroups = 0;
    sNumHierarchies = 0;
    SceneryOverrideInfoTable = nullptr;
    NumSceneryOverrideInfos = 0;
    // Must follow the reset of the count; with no records every entry becomes 0.
    BuildSceneryOverrideHashTable();
    gPrecullerBooBooManager.Reset();
}
