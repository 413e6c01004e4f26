// The front-end preset chunks: skins swapped and linked into one list where
// they lie in the chunk, preset cars swapped in place for the front end.
#include "cars/data/preset_skins.h"

#include "foundation/base/endian.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"

#include <cstring>

namespace {

// The list owns nothing: its nodes are the records inside the chunk payloads, so a pointer into it
// is good only while that chunk stays loaded.
PresetSkin* sFirst = nullptr; // PresetSkinList: in the loaded chunks
PresetSkin* sLast = nullptr;
int sNumSkins = 0;
u8* sPresetCars = nullptr; // in the loaded chunk
int sNumPresetCars = 0;

// Checks the payload before anything is swapped, so a refused chunk is left untouched. The data
// must also be 4-byte aligned because the swaps go through word pointers. An empty payload passes
// and yields no records.
bool WholeRecords(const bChunk* chunk, u32 recordSize, const char* what) {
    if (chunk->GetSize() % recordSize == 0 && (reinterpret_cast<uintptr_t>(chunk->GetData()) & 3) == 0) return true;
    const char* bundle = bChunkLoadingBundleName();
    OSReport("%s @0x%X: %s chunk of %u bytes is not a whole number of %u-byte records; chunk refused\n",
             bundle && bundle[0] ? bundle : "preset chunk", bChunkLoadingBundleOffset(chunk), what,
             unsigned(chunk->GetSize()), unsigned(recordSize));
    return false;
}

void Swap32At(u8* base, size_t offset) { bPlatEndianSwap(reinterpret_cast<u32*>(base + offset)); }

} // namespace

void CarPaintPartRecordPacked::EndianSwap() {
    bPlatEndianSwap(&mGroupHash);
    bPlatEndianSwap(&mSwatchHash);
    bPlatEndianSwap(&mSaturation);
    bPlatEndianSwap(&mValue);
}

// Only the hashes, the two translations and each colour's hue are swapped; the rotation and the
// colour sliders stay as stored.
void VinylLayer::EndianSwap() {
    bPlatEndianSwap(&mVinylHash);
    bPlatEndianSwap(&mTransform.mTranslationX);
    bPlatEndianSwap(&mTransform.mTranslationY);
    for (PresetVinylColour& c : mColours) bPlatEndianSwap(&c.mHue);
}

// Returns 1 even for a refused chunk, since the result says whose chunk it was, not whether it
// loaded. The swap is done in place, so it must run just once on a payload; a second run would
// undo it.
int LoaderFEPresetSkins(bChunk* chunk) {
    if (chunk->GetID() != kChunkFEPresetSkins) return 0;
    if (!WholeRecords(chunk, sizeof(PresetSkin), "preset skin")) return 1;
    auto* skins = reinterpret_cast<PresetSkin*>(chunk->GetData());
    const u32 n = chunk->GetSize() / sizeof(PresetSkin);
    for (u32 i = 0; i < n; ++i) {
        PresetSkin& s = skins[i];
        s.mPaint.EndianSwap();
        s.mVinyl.EndianSwap();
        s.mName[sizeof s.mName - 1] = '\0'; // a name without its terminator stops at the field's end
        s.mNext = nullptr;
        // The back link needs the old tail, so it is set before sLast moves on. Appending keeps
        // load order, which decides the winner among skins with equal names.
        s.mPrev = sLast;
        if (sLast) sLast->mNext = &s;
        else sFirst = &s;
        sLast = &s;
        ++sNumSkins;
    }
    return 1;
}

int UnloaderFEPresetSkins(bChunk* chunk) {
    if (chunk->GetID() != kChunkFEPresetSkins) return 0;
    sFirst = sLast = nullptr;
    sNumSkins = 0;
    return 1;
}

int LoaderFEPresetCars(bChunk* chunk) {
    if (chunk->GetID() != kChunkFEPresetCars) return 0;
    if (!WholeRecords(chunk, FEPresetCarLayout::kSize, "preset car")) return 1;
    using L = FEPresetCarLayout;
    u8* records = chunk->GetData();
    const u32 n = chunk->GetSize() / L::kSize;
    for (u32 r = 0; r < n; ++r) {
        u8* rec = records + size_t(r) * L::kSize;
        for (size_t i = 0; i < L::kNumSlotWords; ++i) Swap32At(rec, L::kSlotWords + 4 * i);
        for (size_t i = 0; i < L::kNumLongWords; ++i) bPlatEndianSwap(reinterpret_cast<u64*>(rec + L::kLongWords + 8 * i));
        for (size_t i = 0; i < L::kNumWords; ++i) Swap32At(rec, L::kWords + 4 * i);
        // Paints lie 12 bytes apart and vinyl layers 44, so the third paint starts at kPaints +
        // 24.
        for (size_t i = 0; i < L::kNumPaints; ++i)
            reinterpret_cast<CarPaintPartRecordPacked*>(rec + L::kPaints + 12 * i)->EndianSwap();
        for (size_t i = 0; i < L::kNumVinyls; ++i) reinterpret_cast<VinylLayer*>(rec + L::kVinyls + 44 * i)->EndianSwap();
    }
    // The newest chunk replaces the earlier one; unlike skins, preset cars are not linked
    // together.
    sPresetCars = records;
    sNumPresetCars = int(n);
    return 1;
}

int UnloaderFEPresetCars(bChunk* chunk) {
    if (chunk->GetID() != kChunkFEPresetCars) return 0;
    // An older chunk may be unloaded after a newer one took its place. The comparison keeps the
    // newer records published in that case.
    if (sPresetCars == chunk->GetData()) sPresetCars = nullptr, sNumPresetCars = 0;
    return 1;
}

// Hashes each name in turn during the walk, so the case of the stored name does not matter and the
// first match in load order wins.
const PresetSkin* FindFEPresetSkin(unsigned key) {
    // The front end's upper-case hash of a name is bStringHashUpper.
    for (const PresetSkin* s = sFirst; s != nullptr; s = s->mNext)
        if (bStringHashUpper(s->mName) == key) return s;
    return nullptr;
}

int GetNumFEPresetSkins() { return sNumSkins; }

// The count is written even when nothing is loaded. The records are in the chunk's memory and go
// with it.
const u8* GetFEPresetCars(int& count) {
    count = sNumPresetCars;
    return sPresetCars;
}

namespace {
// Constructing these two objects at static initialisation ties the handlers to the chunk loader;
// nothing else here calls them.
bChunkFallback sPresetSkinsFallback(kFallbackFEPresetSkins, &LoaderFEPresetSkins, &UnloaderFEPresetSkins);
bChunkFallback sPresetCarsFallback(kFallbackFEPresetCars, &LoaderFEPresetCars, &UnloaderFEPresetCars);
} // namespace
