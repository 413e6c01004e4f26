// What the garage's part kinds share inside the folder: a record's layout
// read safely, the walk over a slot's base parts and the streaming test of a
// variant's geometry.
#pragma once
#include "cars/data/car_attrib_format.h"
#include "cars/data/car_part_db.h"
#include "sim/attrib/attrib.h"

namespace GarageInternal {

// The layout of a record when it is at least size bytes long; null otherwise.
inline const void* LayoutOf(const Attrib::Instance& in, const Attrib::Collection* record, unsigned size) {
    const Attrib::Class* cls = record != nullptr ? Attrib::GetCollectionClass(record) : nullptr;
    if (cls == nullptr || cls->GetLayoutSize() < size) return nullptr;
    return in.GetLayoutPointer();
}

// Whether a variant's geometry is streamed and so only listed when the pack holds it.
bool ListedForStreaming(const DBCarPart& variant);

// Each base part of the car's list for the slot, in list order, with its
// record's layout, until f answers true; a list that names a record twice is walked once.
template <class F>
void ForEachBasePart(int type, int slot, const char* label, F&& f) {
    u32 previous = 0, unused = 0;
    for (int guard = 0; guard < 4096; ++guard) {
        const Attrib::Collection* c = CarPartDB.FindPartAttributes(unused, type, slot, previous);
        if (c == nullptr) return;
        const u32 key = Attrib::GetCollectionKey(c);
        if (key == previous) return;
        previous = key;
        DBCarPart base;
        CarPartDB.GetCarPart(base, label, type, key, -1, slot);
        if (!base.IsValid()) continue;
        const Attrib::Instance in(c);
        const auto* layout = static_cast<const CarPartLayout*>(LayoutOf(in, c, sizeof(CarPartLayout)));
        if (layout != nullptr && f(base, *layout)) return;
    }
}

} // namespace GarageInternal
