// Loaded scene data: one record per scene header of a scene data chunk, with
// its entity records and its clip segments sorted by start frame. The records
// stay in the chunk; the scene instances the player makes read them in place.
#pragma once
#include "anim/cinematics/anim_clip_segment.h"
#include "anim/cinematics/anim_scene_format.h"
#include "foundation/base/list.h"

struct bChunk;

class CAnimEntityData : public bTNode<CAnimEntityData> {
public:
    u32 mTypeId = 0;               // the record's first word
    void* mRecord = nullptr;       // in the chunk, 16-byte aligned
    unsigned mSize = 0;            // at least AnimEntityRecordSize(mTypeId)
};

// A clip segment made from its record (the record is not read again).
class CAnimClipData : public bTNode<CAnimClipData> {
public:
    CAnimClipSegment mSegment{};
};

class CAnimSceneData : public bTNode<CAnimSceneData> {
public:
    CAnimSceneData(bChunk* container, AnimSceneHeader* header) : mChunk(container), mHeader(header) {}
    virtual ~CAnimSceneData() = default; // the lists delete their records
    CAnimSceneData(const CAnimSceneData&) = delete;
    CAnimSceneData& operator=(const CAnimSceneData&) = delete;

    void AddEntityData(void* record, unsigned size);
    // Goes before the first segment with a later start frame: equal starts keep file order.
    void AddEntityClipData(const void* record);
    static CAnimSceneData* FindAnimSceneData(unsigned sceneHash);
    static bTList<CAnimSceneData>& LoadedList();

    int CountEntities() const;
    int CountClips() const;

    bChunk* mChunk;             // the container this came from
    AnimSceneHeader* mHeader;   // in place
    const u8* mFurtherData = nullptr; // header byte 0x3C on (not interpreted here)
    bTList<CAnimEntityData> mEntities;
    bTList<CAnimClipData> mClips;
};

// Called with each record before it is deleted (the player stops the scenes made from it).
extern void (*gAnimSceneDataUnloading)(CAnimSceneData* data);

// The bChunkLoader pair: false for another id. Records whose counts, sizes or
// strings run past their chunk are refused with a report naming the file and
// offset; the rest of the chunk still loads.
bool LoaderAnimSceneData(bChunk* chunk);
bool UnloaderAnimSceneData(bChunk* chunk);
