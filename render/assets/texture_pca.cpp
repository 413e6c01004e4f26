// PCA weight chunks: a texture's weights and two data blocks, attached to the
// texture of their hash through its palette address.
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "render/assets/texture_pack.h"

#include <cstdint>


namespace {

// A child's data at its payload rounded up to 16, or null when fewer than need bytes remain.
u8* Rounded(bChunk* c, u32 need) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(c->GetData());
    const uintptr_t at = (start + 15) & ~uintptr_t(15);
    if (at - start > c->GetSize() || c->GetSize() - (at - start) < need) return nullptr;
    return reinterpret_cast<u8*>(at);
}

struct PcaParts {
    PcaWeightsHeader* mHeader = nullptr;
    u8* mData[2] = {};
};

bool Split(bChunk* container, PcaParts* parts, DataFault* fault) {
    u8* p = container->GetData();
    u8* end = p + container->GetSize();
    while (p < end) {
        const u32 at = 8 + u32(p - container->GetData());
        if (end - p < 8) return fault->Set(at, "chunk header runs past its container");
        bChunk* c = reinterpret_cast<bChunk*>(p);
        if (c->GetSize() > u32(end - p) - 8) return fault->Set(at, "chunk 0x%08X runs past its container", c->GetID());
        if (c->GetID() == TexturePackData::kChunkPcaHeader) {
            PcaWeightsHeader* h = reinterpret_cast<PcaWeightsHeader*>(Rounded(c, sizeof(PcaWeightsHeader)));
            if (!h) return fault->Set(at, "PCA header shorter than %u bytes", unsigned(sizeof(PcaWeightsHeader)));
            if (!Rounded(c, 16 + 12u * h->mNumRecords))
                return fault->Set(at + 8, "PCA header's %u records run past its chunk", unsigned(h->mNumRecords));
            parts->mHeader = h;
        } else if (c->GetID() == TexturePackData::kChunkPcaData0 || c->GetID() == TexturePackData::kChunkPcaData1) {
            u8* d = Rounded(c, 0);
            if (!d) return fault->Set(at, "PCA data chunk shorter than its alignment");
            parts->mData[c->GetID() == TexturePackData::kChunkPcaData1] = d;
        }
        p += 8 + c->GetSize();
    }
    if (!parts->mHeader) return fault->Set(0, "PCA weights without a header");
    return true;
}

int LoaderPcaWeights(bChunk* chunk) {
    if (chunk->GetID() != TexturePackData::kChunkPcaWeights) return 0;
    PcaParts parts;
    DataFault fault;
    if (!Split(chunk, &parts, &fault)) {
        OSReport("%s @0x%X: PCA weights refused: %s\n", bChunkLoadingBundleName(),
                 unsigned(bChunkLoadingBundleOffset(chunk) + fault.mOffset), fault.mText);
        return 1;
    }
    PcaWeightsHeader* h = parts.mHeader;
    if (parts.mData[0]) h->mData0.Set(parts.mData[0]);
    else h->mData0.SetRaw(0);
    if (parts.mData[1]) h->mData1.Set(parts.mData[1]);
    else h->mData1.SetRaw(0);
    TextureInfo* t = GetTextureInfo(h->mTextureHash, false, true);
    if (!t) return 1;
    // A texture with a palette would have the graphics processor read the
    // weights as palette bytes, past their end.
    if (t->mPaletteSize != 0) {
        OSReport("%s: PCA weights for texture \"%.35s\" ignored: it has a palette\n", bChunkLoadingBundleName(), t->mName);
        return 1;
    }
    t->mPaletteData.Set(reinterpret_cast<u8*>(h));
    return 1;
}

// The texture must not keep the address of weights that leave with their bundle.
int UnloaderPcaWeights(bChunk* chunk) {
    if (chunk->GetID() != TexturePackData::kChunkPcaWeights) return 0;
    PcaParts parts;
    DataFault fault;
    if (!Split(chunk, &parts, &fault)) return 1;
    TextureInfo* t = GetTextureInfo(parts.mHeader->mTextureHash, false, true);
    if (t && t->mPaletteData.Get() == reinterpret_cast<u8*>(parts.mHeader)) t->mPaletteData.SetRaw(0);
    return 1;
}

bChunkLoader sPcaLoader(TexturePackData::kChunkPcaWeights, LoaderPcaWeights, UnloaderPcaWeights);

} // namespace
