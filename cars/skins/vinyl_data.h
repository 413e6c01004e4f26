// The loaded vinyls and their metadata: the chunk loaders that resolve a
// vinyl's sub-chunks in place, the registry of loaded vinyls, the livery id
// tables of the packed customisation and the shared sorted-table search.
#pragma once
#include "cars/skins/vinyl_format.h"
#include "foundation/math/bvector.h"

struct bChunk;

namespace VinylSystem {

// One cubic Bezier: start, control 1, control 2, end.
struct Segment {
    bVector2 p[4];
};

// value x the float whose bits are 0x37800100 (about 1/65534).
bVector2 Decompress(const PackedVector& v);

// Bisection over records whose first u32 is the key, ascending as unsigned; null when absent.
template <class R>
R* FindInSortedTable(R* table, int lo, int hi, u32 key) {
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const u32 k = *reinterpret_cast<const u32*>(&table[mid]);
        if (k == key) return &table[mid];
        if (key < k) hi = mid;
        else lo = mid + 1;
    }
    return nullptr;
}

class VinylManager {
public:
    void AddVinyl(Vinyl* vinyl);    // at the end; a vinyl already listed stays where it is
    void RemoveVinyl(Vinyl* vinyl); // a vinyl not listed is ignored
    Vinyl* GetVinyl(u32 nameHash) const;
    float GetVinylAspectRatio(u32 nameHash) const;  // 1.0 without metadata
    u32 GetNameHashFromIndex(short index) const;    // 0 outside the metadata
    short GetIndexFromNameHash(u32 nameHash) const; // -1 when absent
    void LoadMetadata(bChunk* chunk);
    void UnLoadMetadata(bChunk* chunk);

    int NumVinyls() const;
    Vinyl* First() const { return mHead; } // then each vinyl's mNext
    int NumMetadata() const { return mNumMetadata; }

private:
    Vinyl* mHead = nullptr;
    Vinyl* mTail = nullptr;
    VinylMetadata* mMetadata = nullptr; // in the loaded chunk
    int mNumMetadata = 0;
};

} // namespace VinylSystem

extern VinylSystem::VinylManager gVinylManager;

// The chunk loaders (registered at start-up); each answers 1 when it handled the chunk.
int LoaderVinyl(bChunk* chunk);
int UnloaderVinyl(bChunk* chunk);
int VinylMetadataLoader(bChunk* chunk);
int VinylMetadataUnloader(bChunk* chunk);

// Livery ids of the packed customisation: one id per livery part name hash, in
// the table's fixed order (built with the data, see vinyl_tables.h).
using eLiveryID = int;
u32 LiveryNameHashFromID(eLiveryID id);   // 0 for an id outside the table
eLiveryID LiveryIDFromNameHash(u32 hash); // -1 for a hash not in the table

// Cubic Bernstein blend of the y components of the matrix's four rows.
float GetValueFromSpline(float t, const bMatrix4* controls);
