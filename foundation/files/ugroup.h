// Tagged data groups: a tree of 16-byte group and data records used in place
// inside chunk payloads. Locations are stored as offsets and turned into
// 32-bit addresses once after loading; lookups by tag, sorting, a processor
// walk, and the tag resolvers that patch references inside world data.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/base/ptr32.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/ugroup_format.h"

#include <cstddef>
#include <cstdint>

struct UGroup;

struct UData {
    uint32_t mTag;
    uint32_t mFlags; // kLocationIsOffset, kIndexedTag; other bits belong to the data's owner
    uint32_t mCount; // element count, meaning given by the data's type
    Ptr32<const void> mLocation;

    bool IsIndexed() const { return (mFlags & UGroupFormat::kIndexedTag) != 0; }
    uint32_t TypeTag() const { return UGroupFormat::TypeTagOf(mTag, IsIndexed()); }
    const void* GetDataConst() const;
};


struct UGroupResolverData {
    unsigned mCount;             // memory pieces forming one virtual image; the first holds the groups
    const unsigned* mSizes;
    const void* const* mBases;
    unsigned mDelta;             // 0: first resolution from offsets; else the distance the tree moved
};

struct UGroup {
    uint32_t mTag;
    uint32_t mFlags;     // child-group count (bits 0-26) and the UGroupFormat bits
    uint32_t mDataCount;
    Ptr32<const UGroup> mLocation; // the child array: child groups, then data entries

    class Processor {
    public:
        virtual ~Processor() {}
        virtual int StartGroup(const UGroup*) { return 1; }           // nonzero: process this group's contents
        virtual int ProcessData(const UGroup*, const UData*) { return 1; } // nonzero: continue
        virtual void EndGroup(const UGroup*) {}
        bool mStopData = false;     // one-shot: no more data entries of the current group
        bool mStopChildren = false; // one-shot: no more children of the current group
    };

    uint32_t GroupCount() const { return mFlags & UGroupFormat::kGroupCountMask; }
    uint32_t DataCount() const { return mDataCount; }
    bool IsIndexed() const { return (mFlags & UGroupFormat::kIndexedTag) != 0; }
    uint32_t TypeTag() const { return UGroupFormat::TypeTagOf(mTag, IsIndexed()); }

    const UGroup* GetArray() const;
    const UGroup* GroupBegin() const { return GetArray(); }
    const UGroup* GroupEnd() const { return GetArray() + GroupCount(); }
    const UData* DataBegin() const { return reinterpret_cast<const UData*>(GroupEnd()); }
    const UData* DataEnd() const { return DataBegin() + mDataCount; }

    UGroup* ConstCast() const; // this group when it may be changed, else null

    unsigned GroupCountType(unsigned typeTag) const;
    unsigned DataCountType(unsigned typeTag) const;
    // The first child group or data entry with the tag; the end of that array when none.
    const UGroup* GroupLocateTag(unsigned tag) const;
    const UData* DataLocateTag(unsigned tag) const;
    // On sorted child groups: the first whose type tag is typeTag and whose index
    // lies in [low, high]; low = all ones: as GroupLocateTag(typeTag). Else GroupEnd().
    const UGroup* GroupLocateFirst(unsigned typeTag, unsigned low, unsigned high) const;
    // Sort by tag when the sorted bit is clear (after resolution: child
    // locations stored as offsets would no longer point right).
    void GroupSort();
    void DataSort();

    void ProcessBreadthFirst(Processor& processor) const;

    // Resolves the tree whose root lies at bases[0]; returns the root, or null
    // (with the fault) when a location falls outside the pieces. The fault's
    // offset is the record's virtual position: bytes from the start of the
    // tree's image.
    static UGroup* Deserialize(unsigned count, const unsigned* sizes, const void** bases, unsigned delta,
                               DataFault* fault = nullptr);
};
static_assert(sizeof(UGroup) == 16 && offsetof(UGroup, mLocation) == 12);
static_assert(sizeof(UData) == 16 && offsetof(UData, mLocation) == 12);

// Binary search over count 16-byte records sorted by tag: the tag found (cursor
// on its first record), else the next greater tag (cursor on it), or 0 with
// the cursor at the end.
unsigned SearchTagArray(const UGroup*& cursor, unsigned count, unsigned tag);
unsigned SearchTagArray(const UData*& cursor, unsigned count, unsigned tag);

class UGroupRecursiveSort : public UGroup::Processor {
public:
    int StartGroup(const UGroup* group) override; // sorts both arrays of a changeable group
};

// "{ABCD}", or for an indexed tag "{AB001f}"; buffer of at least 9 bytes.
void UDataGroupEncodeTag(unsigned tag, bool indexed, char* buffer);

// The header of a tree stored in a chunk, at the first 16-byte boundary of the payload.
struct bChunkCarpHeader {
    uint32_t mSize;      // bytes of tree data after the header
    uint32_t mOwnerWord; // defined by the chunk type's owner
    uint32_t mFlags;     // kHeaderResolved once swapped and resolved in memory
    Ptr32<void> mResolvedAddress;
    void PlatformEndianSwap(); // file data is little-endian, as is this host: nothing moves
};
static_assert(sizeof(bChunkCarpHeader) == 16);

// The owners' load step for a chunk-stored tree: finds and checks the header,
// resolves the tree (from offsets the first time, by the distance moved after
// a move) and returns the root; null after an OSReport naming the bundle and
// the fault when the tree does not fit its chunk.
UGroup* UGroupResolveChunkTree(bChunk* chunk, const char* name);
// The same with the fault in place of the report; its offset is bytes from
// the start of the chunk's payload.
UGroup* UGroupResolveChunkTree(bChunk* chunk, DataFault& fault);

namespace CARP {
typedef void (*TagResolverFunction)(const UData*, const UGroup*, const void*);
struct TagResolverNode {
    unsigned mTypeTag;
    TagResolverFunction mFunction;
};
constexpr int kMaxResolvers = 16;
extern bool gHaveInitialized;
extern bool gResolversSorted;
extern bool gResolving;
extern unsigned gDeltaAddress;

void InitResolvers();
bool AddUDataTagResolver(unsigned typeTag, TagResolverFunction function); // false when full
void ResolveData(const UGroup* group, const UData* data);
// Runs the resolvers over the tree, then returns the word at byte 124 of the
// data of the root's Sect entry, or 0 when the root has none.
unsigned ResolveTagReferences(const UGroup* root, unsigned delta);
void CollisionInstanceResolver(const UData* data, const UGroup* group, const void* tag);

class CarpResolver : public UGroup::Processor {
public:
    explicit CarpResolver(unsigned delta) : mDelta(delta) {}
    int StartGroup(const UGroup* group) override;
    unsigned mDelta;
};

// A 32-bit word holding a reference: 0, a tag of a data entry of the group,
// all ones for the group itself, or (with a delta in force) an address to move.
struct TagReference {
    uint32_t mWord;
    void Resolve(const UGroup* group);
};
static_assert(sizeof(TagReference) == 4);
} // namespace CARP
// The bytes of a tree a chunk stores, from its header just before the root:
// only for a root UGroupResolveChunkTree returned, which checked that size.
inline uint32_t UGroupChunkTreeSize(const UGroup* root) {
    return reinterpret_cast<const bChunkCarpHeader*>(root)[-1].mSize;
}
