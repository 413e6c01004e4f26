// The scene data chunk loader: walks the container's children, makes a scene
// data record per header and attaches entity and clip records to the latest
// one; every size is checked against its chunk before anything is read.
#include "anim/cinematics/anim_scene_data.h"

#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace AnimSceneFormat;

// Turns a scene data chunk into CAnimSceneData records on one shared list, and takes them off
// again. Children are walked in file order, and a header child decides which scene the entity and
// clip children after it belong to. Entities keep pointers into the chunk, whereas clip segments
// are built from their bytes. The unloader therefore has to run before the chunk's memory goes; it
// finds the records by their container pointer.
void (*gAnimSceneDataUnloading)(CAnimSceneData* data) = nullptr;

namespace {

bTList<CAnimSceneData> sLoaded; // g_loadedAnimSceneDataList, load order
const bChunk* sContainer = nullptr; // the chunk being loaded

__attribute__((format(printf, 2, 3))) void Refuse(const void* at, const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Outside a bundle load (a loader called directly) the offset is from the container.
    const char* file = bChunkLoadingBundleName();
    // Without a bundle name the offset counts from the container's own header, so its first child
    // is reported at 0x8.
    const bool inBundle = file && file[0];
    const unsigned offset = inBundle ? bChunkLoadingBundleOffset(at)
                                     : unsigned(static_cast<const u8*>(at) - reinterpret_cast<const u8*>(sContainer));
    OSReport("%s @0x%x: scene data: %s\n", inBundle ? file : "(scene data)", offset, text);
}

bool Terminated(const char* s, int room) { return std::memchr(s, 0, size_t(room)) != nullptr; }

AnimSceneHeader* CreateAnimSceneData(bChunk* container, u8* payload, u32 size) {
    if (size < sizeof(AnimSceneHeader)) {
        Refuse(payload, "scene header of %u bytes is shorter than its 60", size);
        return nullptr;
    }
    if (reinterpret_cast<uintptr_t>(payload) % alignof(AnimSceneHeader) != 0) {
        Refuse(payload, "scene header is not 4-byte aligned");
        return nullptr;
    }
    auto* header = reinterpret_cast<AnimSceneHeader*>(payload);
    if (!Terminated(header->mNamePrefix, kNamePrefixSize) || !Terminated(header->mOverlayName, kOverlayNameSize)) {
        Refuse(payload, "scene header names are not NUL-terminated");
        return nullptr;
    }
    if (header->mLengthFrames < 0) {
        Refuse(payload, "scene length of %d frames is negative", header->mLengthFrames);
        return nullptr;
    }
    auto* data = new CAnimSceneData(container, header);
    // For a payload of exactly 60 bytes this points at its end, with nothing there to read.
    data->mFurtherData = payload + sizeof(AnimSceneHeader);
    sLoaded.AddTail(data);
    return header;
}

// The aligned record of a child's payload and its size; null when the alignment leaves no room.
u8* AlignedRecord(u8* payload, u32 size, u32& recordSize) {
    // With 16-byte alignment, an address ending in hex 4 gives a skip of 12; the outer modulo
    // turns 16 into 0 for an aligned address. A child of 112 bytes then holds a 100-byte record
    // and one of 8 bytes gives null. One of exactly 12 gives a record of size 0, so callers still
    // have to check recordSize.
    uintptr_t p = reinterpret_cast<uintptr_t>(payload);
    uintptr_t skip = (kRecordAlignment - p % kRecordAlignment) % kRecordAlignment;
    if (skip > size) return nullptr;
    recordSize = size - u32(skip);
    return payload + skip;
}

} // namespace

bTList<CAnimSceneData>& CAnimSceneData::LoadedList() { return sLoaded; }

void CAnimSceneData::AddEntityData(void* record, unsigned size) {
    auto* e = new CAnimEntityData;
    std::memcpy(&e->mTypeId, record, 4);
    e->mRecord = record;
    e->mSize = size;
    mEntities.AddTail(e);
}

void CAnimSceneData::AddEntityClipData(const void* record) {
    auto* c = new CAnimClipData;
    c->mSegment.Init(record);
    // The strict comparison stops at the first later start: with 5, 20, 20, 40 in the list, a new
    // 20 goes just before 40, behind its equals.
    for (CAnimClipData* n = mClips.GetHead(); n != mClips.EndOfList(); n = n->GetNext())
        if (n->mSegment.mStartFrame > c->mSegment.mStartFrame) {
            c->AddBefore(n);
            return;
        }
    mClips.AddTail(c);
}

CAnimSceneData* CAnimSceneData::FindAnimSceneData(unsigned sceneHash) {
    // The first match in load order wins, so a second scene with the same hash stays hidden until
    // the earlier one is unloaded.
    for (CAnimSceneData* d = sLoaded.GetHead(); d != sLoaded.EndOfList(); d = d->GetNext())
        if (d->mHeader->mSceneHash == sceneHash) return d;
    return nullptr;
}

int CAnimSceneData::CountEntities() const { return mEntities.CountElements(); }
int CAnimSceneData::CountClips() const { return mClips.CountElements(); }

bool LoaderAnimSceneData(bChunk* chunk) {
    if (chunk->GetID() != kChunkSceneData) return false;
    u8* data = chunk->GetData();
    const u32 size = chunk->GetSize();
    CAnimSceneData* current = nullptr;
    sContainer = chunk;
    for (u32 at = 0; at < size;) {
        if (size - at < sizeof(bChunk)) {
            Refuse(data + at, "child chunk header cut short (%u bytes left)", size - at);
            break;
        }
        auto* child = reinterpret_cast<bChunk*>(data + at);
        const u32 childSize = child->GetSize();
        // The subtraction cannot wrap, as at least a header's 8 bytes are known to be left,
        // whereas adding a huge childSize to at could overflow. The walk ends here because the
        // next child's place depends on this size.
        if (childSize > size - at - sizeof(bChunk)) {
            Refuse(child, "child chunk of %u bytes runs past its container", childSize);
            break;
        }
        u8* payload = child->GetData();
        const u32 id = child->GetID();
        if (id == kChunkSceneHeader) {
            // A refused header clears current, so the records after it are dropped instead of
            // joining the scene before.
            current = CreateAnimSceneData(chunk, payload, childSize) ? sLoaded.GetTail() : nullptr;
        } else if ((id == kChunkEntityRecord || id == kChunkClipSegment) && current) {
            u32 recordSize = 0;
            u8* record = AlignedRecord(payload, childSize, recordSize);
            if (id == kChunkEntityRecord) {
                u32 type = 0;
                if (record && recordSize >= 4) std::memcpy(&type, record, 4);
                if (!record || recordSize < AnimEntityRecordSize(type))
                    Refuse(payload, "entity record of %u bytes is shorter than its type needs", record ? recordSize : 0);
                else
                    current->AddEntityData(record, recordSize);
            } else if (!record || recordSize < unsigned(CAnimClipSegment::kRecordSize)) {
                Refuse(payload, "clip segment record of %u bytes is shorter than its 10", record ? recordSize : 0);
            } else {
                current->AddEntityClipData(record);
            }
        }
        // Advancing by the child's full size, not the record's, keeps the walk in step after a
        // refused record or an unknown id.
        at += u32(sizeof(bChunk)) + childSize;
    }
    return true;
}

bool UnloaderAnimSceneData(bChunk* chunk) {
    if (chunk->GetID() != kChunkSceneData) return false;
    // Every record of the chunk goes: one left behind would point into a freed block.
    for (CAnimSceneData* d = sLoaded.GetHead(); d != sLoaded.EndOfList();) {
        // The link lives in the node itself, so it has to be read before the delete.
        CAnimSceneData* next = d->GetNext();
        if (d->mChunk == chunk) {
            // The hook runs while the record is still listed and intact.
            if (gAnimSceneDataUnloading) gAnimSceneDataUnloading(d);
            sLoaded.Remove(d);
            delete d;
        }
        d = next;
    }
    return true;
}
