// The car part database: the car type table, the per-slot car-type lists and
// the part packs of the car-info chunks, and the 16-byte part handle through
// which everything that builds, prices or draws a car asks about a part.
#pragma once
#include "cars/data/car_info_format.h"
#include "cars/data/car_slots.h"

struct bChunk;
namespace Attrib {
class Collection;
}

// The kit lists of a car_kits record.
enum KIT_TYPE : int { KIT_TYPE_BASE = 0, KIT_TYPE_STOCK = 1, KIT_TYPE_AUTOSCULPT = 2, KIT_TYPE_WIDEBODY = 3 };

// A part handle: the layout of a pack's part record, so the database hands
// out copies of its records. Attribute reads go to the master pack.
struct DBCarPart : CarPartRecord {
    // Empty, and without attributes (not a read of whatever table 0 holds).
    DBCarPart() : CarPartRecord{} { mAttributeTable = kNoAttributes; }
    // Copies carry the first 13 bytes; the padding stays the copy's own.
    DBCarPart(const DBCarPart& o) : CarPartRecord{} { CopyFrom(o); }
    DBCarPart& operator=(const DBCarPart& o) {
        CopyFrom(o);
        return *this;
    }

    // The first attribute with the key (any attribute when key is 0) after
    // `after` in the part's table (from the start when null); null at the end,
    // when the part has no table or `after` is not in it.
    const CarPartAttribute* GetAttribute(u32 key, const CarPartAttribute* after = nullptr) const;
    int GetAppliedAttributeIParam(u32 key, int def) const;
    u32 GetAppliedAttributeUParam(u32 key, u32 def) const;

    const char* GetName() const; // display name, null when none
    u32 GetCarTypeNameHash() const;
    bool IsNotPaintable() const;
    u32 GetPartNameHash() const;
    u32 GetModelNameHash(int set, int lod, int variant) const;
    int GetPartID() const;        // CAR_PART_ID, 0 without the attribute
    int GetUpgradeLevel() const;  // 0..7
    int GetGroupNumber() const;   // 0..31
    bool IsValid() const { return mValid != 0; }

    // Equal: same collection, kit and paint sub-part bits.
    bool operator==(const DBCarPart& o) const {
        return mCollection == o.mCollection && mKit == o.mKit && mPaintBits == o.mPaintBits;
    }
    bool operator!=(const DBCarPart& o) const { return !(*this == o); }

private:
    void CopyFrom(const CarPartRecord& o);
};
static_assert(sizeof(DBCarPart) == 16);

// A handle that can be assigned from a pointer; null clears it.
struct SafeCarPart : DBCarPart {
    SafeCarPart() = default;
    SafeCarPart& operator=(const DBCarPart* part) {
        if (part == nullptr) mValid = 0;
        else DBCarPart::operator=(*part);
        return *this;
    }
    ~SafeCarPart() { mValid = 0; }
};

class CarPartDatabase {
public:
    void Init() { mInitialized = true; } // the database fills as the chunks load
    bool IsInitialized() const { return mInitialized; }

    unsigned GetCarType(u32 key) const; // the id at 0x90 of the type keyed so, 0 when none
    u32 GetCarTypeNameHash(int type) const;
    // The global index of a record inside a pack, -1 for anything else (a copy included).
    int GetPartIndex(const DBCarPart* record) const;

    // The raw search: the database's own record of the next matching part
    // after `after` (from the start when null); name hash 0 and level -1 match any.
    DBCarPart* GetCarPart(const char* label, int type, int slot, u32 partNameHash, DBCarPart* after, int upgradeLevel);
    DBCarPart* GetFirstCarPart(const char* label, int type, int slot, u32 partNameHash, int upgradeLevel) {
        return GetCarPart(label, type, slot, partNameHash, nullptr, upgradeLevel);
    }
    DBCarPart* GetNextCarPart(const char* label, DBCarPart* after, int type, int slot, u32 partNameHash,
                              int upgradeLevel) {
        return GetCarPart(label, type, slot, partNameHash, after, upgradeLevel);
    }

    // ---- The car's slot lists, read from its car and car_parts records ----
    // The next part of the car's list for the slot after `previous` (the first
    // when null) in the kit (-1: the part's first kit). False when there is none
    // or `previous` names a record that no longer exists; whether a database
    // part was found shows in out's valid flag.
    bool GetCarPart(DBCarPart& out, const char* label, int type, int slot, int kit, DBCarPart* previous);
    bool GetCarPart(DBCarPart& out, const char* label, int type, int slot, int kit, u32 previousCollection);
    // The handle of the car_part record with that collection key; false for slot -1 or no record.
    bool GetCarPart(DBCarPart& out, const char* label, int type, u32 partKey, int kit, int slot);
    // The database part of that name hash, tagged with the car_part record and kit.
    bool GetCarPartByNameHash(DBCarPart& out, const char* label, int type, u32 partKey, int slot, int kit,
                              u32 partNameHash);
    // The next car_part collection of the car's list for the slot after
    // previousCollection (the first when 0); null when none. out is set to 0.
    const Attrib::Collection* FindPartAttributes(u32& out, int type, int slot, u32 previousCollection);
    bool FindPartIndex(const DBCarPart& part, int type, unsigned& entryIndex, unsigned& partIndex, unsigned& kit);
    bool GetPartByIndex(DBCarPart& out, int type, unsigned entryIndex, unsigned partIndex, unsigned kit, int slot);
    int FindPartIndexInSlot(int type, int slot, u32 partNameHash);
    int GetNumCarParts(int type, int slot, u32 partNameHash, int upgradeLevel);
    int GetSlotIndex(int type, int slot);
    int GetNumCarBodyKits(int type, KIT_TYPE kind);
    int GetNumCarKits(int type, int slot, unsigned partIndex);

    // Loaded packs in load order; the last is the master pack.
    CarPartPack* GetFirstPack() const { return mFirst; }
    CarPartPack* GetMasterPack() const { return mMaster; }
    int GetNumPacks() const { return mNumPacks; }
    int GetNumParts() const { return mNumParts; }
    unsigned GetNumBytes() const { return mNumBytes; }

    // The chunk handlers' work (the global handlers call these on CarPartDB).
    bool LoadPack(bChunk* chunk);
    bool UnloadPack(bChunk* chunk);

private:
    void Renumber();
    // Fills out from a car_part record (found or not); false when the record is missing.
    bool LookupHandle(DBCarPart& out, const char* label, int type, u32 partKey, int kit, int slot);

    bool mInitialized = false;
    CarPartPack* mFirst = nullptr;
    CarPartPack* mLast = nullptr;
    CarPartPack* mMaster = nullptr;
    int mNumPacks = 0;
    int mNumParts = 0;
    unsigned mNumBytes = 0;
};

extern CarPartDatabase CarPartDB;

// Car types; `type` is a car type id (the record's position in the table).
const CarTypeInfo* GetCarTypeInfoFromHash(u32 key);
const CarTypeInfo* GetCarTypeInfo(int type);
const char* GetCarTypeName(int type);
const char* GetCarTypeNameFromHash(u32 key);
bool ValidCarType(int type);
int GetNumCarTypes();
// Position of a car type name hash in the master pack's table, 255 when absent.
u8 MapCarTypeNameHashToIndex(u32 hash);
// The 32 car type name hashes whose parts may go into the slot for this
// type; a returned default list lives in one shared buffer until the next call.
const u32* GetTypesFromSlot(CAR_SLOT_ID slot, int type);

// The car-info chunk handlers: nonzero for their own ids only.
int LoaderCarInfo(bChunk* chunk);
int UnloaderCarInfo(bChunk* chunk);
// The stored tables of 0x34608 and 0x34609, null until loaded.
const u8* GetSlotAnimHookupTable();
const u8* GetHideWhenOpenTable();
const u8* GetHideWhenClosedTable();
