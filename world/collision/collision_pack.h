// Reading a streamed collision pack chunk: the header is found and put in
// platform order, the tree resolved in place (or relocated after a move), and
// every count, offset and index the queries will follow checked against the
// tree before anything in it is trusted. Instances are pointed at their
// articles; an instance whose article is absent keeps a null pointer.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/ugroup.h"
#include "world/collision/collision_pack_format.h"

#include <cstdint>

// What a checked pack holds, used in place in its chunk.
struct WCollisionPackTree {
    bChunkCarpHeader* mHeader = nullptr;
    const UGroup* mArti = nullptr;
    uint32_t mPackNumber = 0;
    WCollisionPackFormat::Instance* mInstances = nullptr;
    uint32_t mInstanceCount = 0;
    WCollisionPackFormat::Object* mObjects = nullptr;
    uint32_t mObjectCount = 0;
};

// False with the fault when the chunk does not hold a sound pack; the fault's
// offset is bytes from the start of the chunk's payload.
bool ReadCollisionPack(bChunk* chunk, WCollisionPackTree& out, DataFault& fault);
// The loader's form: a refusal is reported naming the file, the chunk and the offset.
bool LoadCollisionPackChunk(bChunk* chunk, const char* file, WCollisionPackTree& out);
