// The drawing order of one package's visible objects: entries collected in
// tree order with their depth, then sorted by a stable radix sort over the
// depth's bit pattern (only positive depths are added, so the order is
// ascending depth and equal depths keep tree order). Two fixed arrays: the
// sort allocates nothing.
#pragma once
#include "fe/engine/core/fe_game_interface.h"

#include <cstring>

template <u32 N>
class FEObjectSorter {
public:
    void Reset() { Count = 0; }
    // False when the sorter is full: the entry is dropped.
    bool AddObject(FEObject* object, float depth) {
        if (Count >= N) return false;
        Entries[Count++] = FEObjectListEntry{object, depth};
        return true;
    }
    // Four byte passes, lowest first, alternating between the arrays; the
    // result ends back in Entries.
    void SortObjects() {
        FEObjectListEntry* from = Entries;
        FEObjectListEntry* to = mScratch;
        for (u32 shift = 0; shift < 32; shift += 8) {
            u32 counts[256] = {};
            for (u32 i = 0; i < Count; ++i) ++counts[(Bits(from[i].mDepth) >> shift) & 0xFF];
            u32 start = 0;
            for (u32& c : counts) {
                const u32 n = c;
                c = start;
                start += n;
            }
            for (u32 i = 0; i < Count; ++i) to[counts[(Bits(from[i].mDepth) >> shift) & 0xFF]++] = from[i];
            FEObjectListEntry* swap = from;
            from = to;
            to = swap;
        }
    }

    u32 Count = 0;
    FEObjectListEntry Entries[N];

private:
    static u32 Bits(float depth) {
        u32 bits;
        std::memcpy(&bits, &depth, 4);
        return bits;
    }
    FEObjectListEntry mScratch[N];
};
