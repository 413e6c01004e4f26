// A car's part lists from the attribute database: its car record names a
// car_parts record whose attributes are the slot entries, each a list of
// car_part records; handles are built from those and the part packs.
#include "cars/data/car_attrib_internal.h"
#include "cars/data/car_part_db.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/export_policy.h"
#include "sim/attrib/vault.h"

#include <cstdint>
#include <cstring>

namespace {

// A slot entry's count and pointers come from the vault: the references it
// counts and its slot name must lie in the vault's data before anything
// walks them, and the references must hold no cached collection.
bool SlotEntryUsable(Attrib::Vault& vault, const void* record) {
    // The record's own range comes first, because the checks after it read its fields.
    if (!vault.HoldsRange(record, sizeof(CCarSlotEntry), false)) {
        vault.Fail(record, "slot entry lies outside the vault's data");
        return false;
    }
    const auto* e = static_cast<const CCarSlotEntry*>(record);
    const Attrib::RefSpec* parts = e->mParts.Get();
    // Widened to 64 bits before multiplying, so that a huge count cannot wrap to a small size and
    // pass the range check.
    const u64 bytes = u64(e->mNumParts) * sizeof(Attrib::RefSpec);
    // An entry with no parts may have any pointer here, since nothing is read through it.
    // Otherwise the array must be present, aligned to 4 bytes and wholly inside the vault's data.
    if (e->mNumParts != 0 &&
        (parts == nullptr || (reinterpret_cast<uintptr_t>(parts) & 3) != 0 || !vault.HoldsRange(parts, bytes, false))) {
        vault.Fail(&e->mNumParts, "slot entry's %u part references lie outside the vault's data", e->mNumParts);
        return false;
    }
    for (u32 i = 0; i < e->mNumParts; ++i) {
        if (parts[i].GetCachedCollection() != nullptr) {
            vault.Fail(&parts[i], "slot entry's part reference %u holds a cached collection", i);
            return false;
        }
    }
    // A null name is accepted; SlotEntry passes over such entries.
    const char* name = e->mSlotName.Get();
    if (name != nullptr && !vault.HoldsString(name, false)) {
        vault.Fail(&e->mSlotName, "slot entry's name is not a string inside the vault's data");
        return false;
    }
    return true;
}

// A kit entry's slot name is compared as text: it must end inside the vault's data.
bool KitEntryUsable(Attrib::Vault& vault, const void* record) {
    if (!vault.HoldsRange(record, sizeof(CCarKitSlotEntry), false)) {
        vault.Fail(record, "kit entry lies outside the vault's data");
        return false;
    }
    const auto* e = static_cast<const CCarKitSlotEntry*>(record);
    const char* name = e->mSlotName.Get();
    if (name != nullptr && !vault.HoldsString(name, false)) {
        vault.Fail(&e->mSlotName, "kit entry's slot name is not a string inside the vault's data");
        return false;
    }
    return true;
}

// Installed before any attribute pack can load.
[[maybe_unused]] const bool sRecordChecksInstalled =
    Attrib::SetRecordLoadCheck(CarAttrib::kSlotEntryType, SlotEntryUsable) &&
    Attrib::SetRecordLoadCheck(CarAttrib::kKitEntryType, KitEntryUsable);

using CarAttrib::CarRecordOf;
using CarAttrib::ReferencedBy;

// Goes from type to car record to its car_parts record. A missing step gives null, which
// ReferencedBy accepts, so the chain needs no checks in between.
const Attrib::Collection* SlotList(int type) {
    return ReferencedBy(CarRecordOf(type), CarAttrib::kCarParts, CarAttrib::kCarPartsClass);
}

// Calls fn(entryIndex, entry) for each slot entry of the car's list in
// iteration order until fn returns true; returns whether one did.
template <class Fn>
bool ForEachSlotEntry(int type, Fn fn) {
    const Attrib::Collection* list = SlotList(type);
    if (list == nullptr) return false;
    Attrib::Instance in(list);
    unsigned index = 0;
    for (Attrib::AttributeIterator it = in.Iterator(); it.Valid(); it.Advance()) {
        const auto* entry = static_cast<const CCarSlotEntry*>(in.GetAttributePointer(it.GetKey(), 0));
        if (entry != nullptr && fn(index, *entry)) return true;
        // An attribute without data still uses up an index. FindPartIndex, GetPartByIndex and
        // GetSlotIndex all count through this walk, so their entry indices agree; skipping here
        // would shift them.
        ++index;
    }
    return false;
}

// The car's entry for the slot and its index; null when the slot is not listed.
const CCarSlotEntry* SlotEntry(int type, int slot, unsigned* indexOut = nullptr) {
    const CCarSlotEntry* found = nullptr;
    // The first entry whose name maps to the slot wins. indexOut is written only on a match, so a
    // caller's starting value survives a miss.
    ForEachSlotEntry(type, [&](unsigned index, const CCarSlotEntry& e) {
        const char* name = e.mSlotName.Get();
        if (name == nullptr || GetCarSlotIDFromName(name) != slot) return false;
        found = &e;
        if (indexOut) *indexOut = index;
        return true;
    });
    return found;
}

// Gives 0 for an index past the end or a missing array. Callers read 0 as "no part", which is how
// a walk over the list ends.
u32 PartKeyAt(const CCarSlotEntry& e, unsigned i) {
    return i < e.mNumParts && e.mParts.Get() ? e.mParts.Get()[i].GetCollectionKey() : 0;
}

// The fixed part of a car_part record (zeros where the record has none).
struct PartRecord {
    const Attrib::Collection* mCollection = nullptr;
    CarPartLayout mLayout{};
    bool mHasArt = false;

    // Key 0 is not looked up. When no record is found the layout stays zero and mHasArt false, so
    // callers test mCollection before trusting a value such as the kind.
    explicit PartRecord(u32 key) {
        mCollection = key ? Attrib::FindCollection(CarAttrib::kCarPartClass, key) : nullptr;
        if (mCollection == nullptr) return;
        Attrib::Instance in(mCollection);
        // Set before the layout pointer is asked for, because the copy reads a whole CarPartLayout
        // even from a record that has none of its own.
        in.SetDefaultLayout(sizeof(CarPartLayout));
        std::memcpy(&mLayout, in.GetLayoutPointer(), sizeof mLayout);
        mHasArt = ArtResolves(in);
    }
    static bool ArtResolves(const Attrib::Instance& in) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(in.GetAttributePointer(CarAttrib::kArt, 0));
        if (ref == nullptr) return false;
        // Resolved through a local reference built from the two keys, so anything GetCollection
        // caches lands in the copy and not in the vault's record.
        const Attrib::RefSpec copy(ref->GetClassKey(), ref->GetCollectionKey());
        return copy.GetCollection() != nullptr;
    }
    // Null becomes an empty string, so the results can go straight into strcmp and a %s format.
    const char* BaseName() const { return mLayout.mBaseName.Get() ? mLayout.mBaseName.Get() : ""; }
    const char* Suffix() const { return mLayout.mNameSuffix.Get() ? mLayout.mNameSuffix.Get() : ""; }
    bool IsIndexed() const { return mCollection != nullptr && mLayout.mKind == kCarPartIndexed; }
};

// The first part alone decides how the slot is treated. An empty list gives key 0, no record and
// so false.
bool FirstIsIndexed(const CCarSlotEntry& e) { return PartRecord(PartKeyAt(e, 0)).IsIndexed(); }

} // namespace

namespace CarAttrib {

const Attrib::Collection* CarRecordOf(int type) {
    const char* name = GetCarTypeName(type);
    if (name == nullptr) return nullptr;
    return Attrib::FindCollection(kCarClass, Attrib::StringToLowerCaseKey(name));
}

// The class comes from the caller; of the stored reference only the collection key is used.
const Attrib::Collection* ReferencedBy(const Attrib::Collection* record, u32 attribute, u32 classKey) {
    if (record == nullptr) return nullptr;
    Attrib::Instance in(record);
    const auto* ref = static_cast<const Attrib::RefSpec*>(in.GetAttributePointer(attribute, 0));
    if (ref == nullptr || ref->GetCollectionKey() == 0) return nullptr;
    return Attrib::FindCollection(classKey, ref->GetCollectionKey());
}

// out is overwritten either way, with zeros when the record does not exist.
bool ReadCarPart(u32 collectionKey, CarPartLayout& out) {
    const PartRecord rec(collectionKey);
    out = rec.mLayout;
    return rec.mCollection != nullptr;
}

} // namespace CarAttrib

const Attrib::Collection* CarPartDatabase::FindPartAttributes(u32& out, int type, int slot,
                                                               u32 previousCollection) {
    out = 0;
    const CCarSlotEntry* e = SlotEntry(type, slot);
    if (e == nullptr) return nullptr;
    unsigned next = 0;
    // With keys A, B, C and previous B the loop stops at 1 and the step gives 2, which is C. An
    // unlisted key runs to 3, then 4, where PartKeyAt answers 0 and the result is null. The first
    // occurrence is the one matched, so walking a list this way relies on its keys being distinct.
    if (previousCollection != 0) {
        while (next < e->mNumParts && PartKeyAt(*e, next) != previousCollection) ++next;
        ++next; // past the end when the previous one is not listed
    }
    const u32 key = PartKeyAt(*e, next);
    return key ? Attrib::FindCollection(CarAttrib::kCarPartClass, key) : nullptr;
}

// The result says whether the car_part record exists, not whether a pack part was found; that
// shows in out.mValid. When the pack search fails out is left as the caller passed it, so callers
// that read the flag clear out first.
bool CarPartDatabase::LookupHandle(DBCarPart& out, const char* label, int type, u32 partKey, int kit, int slot) {
    const PartRecord rec(partKey);
    if (rec.mCollection == nullptr) return false;
    // A negative kit means the part's first one. It is resolved before the name is built, since
    // the kit number is part of the name.
    if (kit < 0) kit = int(rec.mLayout.mFirstKit);
    const u32 kind = rec.mLayout.mKind;
    const char* name = GetCarTypeName(type);
    int lookupType = type;
    // Universal parts are stored under their base name instead of the car's. For wheels the suffix
    // names the type to search and the base still starts the part name: base WHEEL, suffix X and
    // kit 0 search type hash X for WHEEL_KIT00_X.
    if ((kind == kCarPartUniversal || kind == kCarPartUniversalNoArt) && rec.BaseName()[0] != '\0') {
        const char* base = rec.BaseName();
        const bool wheel = std::strcmp(base, "WHEEL") == 0 || std::strcmp(base, "WHEEL_REAR") == 0;
        // A type without a record is its own hash in the slot lists.
        lookupType = int(bStringHash(wheel ? rec.Suffix() : base));
        name = base;
    }
    bool found = true; // a part without art has no geometry and needs no database record
    if (rec.mHasArt || kind == kCarPartUniversalNoArt) {
        found = false;
        if (name != nullptr) {
            char text[96];
            // The kit is padded to two digits to match the names in the packs: car SAMPLE, kit 1
            // and suffix BODY give SAMPLE_KIT01_BODY, whose hash is then searched at any upgrade
            // level.
            bSNPrintf(text, int(sizeof text), "%s_KIT%02d_%s", name, kit, rec.Suffix());
            if (const DBCarPart* p = GetCarPart(label, lookupType, slot, bStringHash(text), nullptr, -1)) {
                out = *p;
                found = true;
            }
        }
    }
    if (found) {
        // Tagging comes after the copy above, which would otherwise overwrite these fields with
        // the pack record's.
        out.mKit = u16(kit);
        out.mCollection = partKey;
        out.mValid = 1;
    }
    return true;
}

bool CarPartDatabase::GetCarPart(DBCarPart& out, const char* label, int type, int slot, int kit,
                                 DBCarPart* previous) {
    // out is cleared before previous is read, so previous must be a different handle from out.
    out = DBCarPart();
    u32 previousKey = 0;
    if (previous != nullptr) {
        previousKey = previous->mCollection;
        if (Attrib::FindCollection(CarAttrib::kCarPartClass, previousKey) == nullptr) return false;
    }
    return GetCarPart(out, label, type, slot, kit, previousKey);
}

bool CarPartDatabase::GetCarPart(DBCarPart& out, const char* label, int type, int slot, int kit,
                                 u32 previousCollection) {
    out = DBCarPart();
    u32 unused;
    const Attrib::Collection* c = FindPartAttributes(unused, type, slot, previousCollection);
    if (c == nullptr) return false;
    // Passes on true for a listed part even when no pack part was found, so a caller can step past
    // it with its key and tell from the valid flag that there is nothing to draw.
    return LookupHandle(out, label, type, Attrib::GetCollectionKey(c), kit, slot);
}

bool CarPartDatabase::GetCarPart(DBCarPart& out, const char* label, int type, u32 partKey, int kit, int slot) {
    if (slot == -1) return false;
    return LookupHandle(out, label, type, partKey, kit, slot);
}

bool CarPartDatabase::GetCarPartByNameHash(DBCarPart& out, const char* label, int type, u32 partKey, int slot,
                                           int kit, u32 partNameHash) {
    // partKey is only checked to exist; the pack part is chosen by partNameHash alone. The kit is
    // stored as given, without LookupHandle's replacement for a negative one, so it should be a
    // real kit number.
    if (slot == -1 || Attrib::FindCollection(CarAttrib::kCarPartClass, partKey) == nullptr) return false;
    const DBCarPart* p = GetCarPart(label, type, slot, partNameHash, nullptr, -1);
    if (p == nullptr) return false;
    out = *p;
    out.mKit = u16(kit);
    out.mCollection = partKey;
    out.mValid = 1;
    return true;
}

bool CarPartDatabase::FindPartIndex(const DBCarPart& part, int type, unsigned& entryIndex, unsigned& partIndex,
                                    unsigned& kit) {
    // Key 0 has to be refused here, because PartKeyAt also answers 0 for a missing array and would
    // seem to match.
    if (type == 0 || part.mCollection == 0) return false;
    return ForEachSlotEntry(type, [&](unsigned index, const CCarSlotEntry& e) {
        for (unsigned i = 0; i < e.mNumParts; ++i) {
            if (PartKeyAt(e, i) != part.mCollection) continue;
            // The outputs are written only on a match, and the kit is simply the handle's own.
            // Handles from an indexed slot carry the key of the list's first record, so partIndex
            // is that record's place in the list; FindPartIndexInSlot gives the place among the
            // pack's parts.
            entryIndex = index, partIndex = i, kit = part.mKit;
            return true;
        }
        return false;
    });
}

bool CarPartDatabase::GetPartByIndex(DBCarPart& out, int type, unsigned entryIndex, unsigned partIndex, unsigned kit,
                                     int slot) {
    const CCarSlotEntry* entry = nullptr;
    ForEachSlotEntry(type, [&](unsigned index, const CCarSlotEntry& e) {
        if (index == entryIndex) entry = &e;
        return index == entryIndex;
    });
    if (entry == nullptr) return false;
    // In an indexed slot one record stands for many pack parts, so partIndex counts search results
    // and not list entries.
    if (entry->mNumParts > 0 && FirstIsIndexed(*entry)) {
        // Vinyl choices come from the vinyl manager, which this database does not hold.
        if (slot == CARSLOTID_VECTORVINYL) return false;
        DBCarPart* p = GetFirstCarPart("GetPartByIndex", type, slot, 0, -1);
        // Takes partIndex steps from the first match: index 0 is the first part, index 2 the
        // third. Running out early leaves p null and the call fails.
        for (unsigned i = 0; p != nullptr && i < partIndex; ++i) p = GetNextCarPart("GetPartByIndex", p, type, slot, 0, -1);
        if (p == nullptr) return false;
        out = *p;
        out.mCollection = PartKeyAt(*entry, 0);
        out.mKit = u16(kit);
        out.mValid = 1;
        return true;
    }
    if (partIndex >= entry->mNumParts) return false;
    // Cleared so that the IsValid test below sees a flag set by this lookup. LookupHandle alone
    // returns true for a record whose pack part is missing, and here that counts as a failure.
    out = DBCarPart();
    return LookupHandle(out, "GetPartByIndex", type, PartKeyAt(*entry, partIndex), int(kit), slot) && out.IsValid();
}

int CarPartDatabase::FindPartIndexInSlot(int type, int slot, u32 partNameHash) {
    // Vinyl indices belong to the vinyl manager, not built here: none found.
    if (slot == CARSLOTID_VECTORVINYL) return -1;
    int index = 0;
    // Searches with the same wildcards as GetPartByIndex, so the position returned here can be
    // passed there as partIndex for an indexed slot.
    for (DBCarPart* p = GetFirstCarPart("FindPartIndexInSlot", type, slot, 0, -1); p != nullptr;
         p = GetNextCarPart("FindPartIndexInSlot", p, type, slot, 0, -1), ++index)
        if (p->GetPartNameHash() == partNameHash) return index;
    return -1;
}

int CarPartDatabase::GetNumCarParts(int type, int slot, u32 partNameHash, int upgradeLevel) {
    const CCarSlotEntry* e = SlotEntry(type, slot);
    if (e == nullptr) return 0;
    // The name hash and level filter only indexed slots; for the others the answer is the length
    // of the list, whatever was asked for.
    if (e->mNumParts == 0 || !FirstIsIndexed(*e)) return int(e->mNumParts);
    int n = 0;
    for (DBCarPart* p = GetFirstCarPart("GetNumCarParts", type, slot, partNameHash, upgradeLevel); p != nullptr;
         p = GetNextCarPart("GetNumCarParts", p, type, slot, partNameHash, upgradeLevel))
        ++n;
    return n;
}

int CarPartDatabase::GetSlotIndex(int type, int slot) {
    // Type 0 and a slot that is not listed both give -1, while an unknown type gives 0. A result
    // of 0 therefore means the first entry only when the type is known to exist.
    if (type == 0) return -1;
    if (GetCarTypeName(type) == nullptr) return 0;
    unsigned index = 0;
    return SlotEntry(type, slot, &index) ? int(index) : -1;
}

int CarPartDatabase::GetNumCarBodyKits(int type, KIT_TYPE kind) {
    // The unsigned cast turns a negative kind into a large number, so one comparison guards both
    // ends of the kKitArrays index.
    if (unsigned(kind) > KIT_TYPE_WIDEBODY) return 0;
    const Attrib::Collection* kits = ReferencedBy(CarRecordOf(type), CarAttrib::kCarKits, CarAttrib::kCarKitsClass);
    if (kits == nullptr) return 0;
    const Attrib::Instance in(kits); // outlives the attribute, which refers to it
    return int(in.Get(CarAttrib::kKitArrays[kind]).GetLength());
}

int CarPartDatabase::GetNumCarKits(int type, int slot, unsigned partIndex) {
    const CCarSlotEntry* e = SlotEntry(type, slot);
    if (e == nullptr || e->mNumParts == 0) return 0;
    // An indexed slot counts as one kit whatever partIndex is, so this comes before the range
    // check, which applies to list entries.
    if (FirstIsIndexed(*e)) return 1;
    if (partIndex >= e->mNumParts) return 0;
    const PartRecord rec(PartKeyAt(*e, partIndex));
    if (rec.mCollection == nullptr) return 0;
    // Both ends are included: first kit 0 and last kit 3 make 4. The casts keep the subtraction
    // signed.
    return int(rec.mLayout.mLastKit) - int(rec.mLayout.mFirstKit) + 1;
}
