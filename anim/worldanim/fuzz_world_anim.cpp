// World-anim chunks from untrusted bytes: the input is walked as a bundle
// (each chunk inside it), every chunk handed to the loader, the trees run, then unloaded.
#include "anim/scenegraph/space_node.h"
#include "anim/worldanim/world_anim.h"
#include "foundation/files/chunk_format.h"

#include <cstring>
#include <vector>

namespace {
alignas(16) unsigned char gArena[1 << 16];
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size > sizeof gArena - 8) return 0;
    static const bool sInit = [] {
        InitSpaceNodes();
        InitWorldAnimPools();
        return true;
    }();
    (void)sInit;
    unsigned char* base = gArena + 8; // headers at 8 mod 16, as the writers place them
    std::memcpy(base, data, size);
    std::vector<bChunk*> chunks;
    for (size_t at = 0; at + 8 <= size;) {
        auto* c = reinterpret_cast<bChunk*>(base + at);
        if (c->GetSize() > size - at - 8) break;
        chunks.push_back(c);
        at += 8 + c->GetSize();
    }
    for (bChunk* c : chunks) WorldAnimLoader(c);
    for (int f = 0; f < 4; ++f) UpdateWorldAnimTrees(0.25f);
    for (bChunk* c : chunks) WorldAnimUnLoader(c);
    InitWorldAnimPools(); // the trees and any tree still being collected
    ServiceSpaceNodes();
    return 0;
}
