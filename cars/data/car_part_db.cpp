// The car-info chunk loaders and the car part database's lookups. Every count
// and table offset of a chunk is checked against its payload before anything
// is installed; a refused chunk leaves the database as it was.
#include "cars/data/car_part_db.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/endian.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// Takes car data out of bundle chunks and answers lookups on it, using the payloads in place
// instead of copying them. LoaderCarInfo passes a chunk on by its id: car types and slot lists end
// up in file-level pointers, part packs in CarPartDB's linked list, and the unloader drops
// whatever points into a departing chunk. A part search turns a car type and slot into a list of
// name hashes, then scans the packs' sorted records for them. The handle methods read a part's
// attributes through the master pack, which is the one linked last, so their results depend on
// which packs are loaded.
CarPartDatabase CarPartDB;

namespace {

// Attribute keys are bStringHash values of their names; the brand's is printed as it stands.
constexpr u32 kBrandName = 0xEBB03E66u;
const u32 kNameOffset = bStringHash("NAME_OFFSET");
// Picks what a part's name hash starts from: 0 the car type name hash, 1 the brand, 2 the base
// hash. A part without this attribute uses its base hash unchanged.
const u32 kPartNameSelector = bStringHash("PART_NAME_SELECTOR");
// Two string offsets in one value, low half first, each in 4-byte units. 0xFFFF0012 means a first
// piece at byte 0x48 and no second piece.
const u32 kPartNameOffsets = bStringHash("PART_NAME_OFFSETS");
const u32 kPartNameBaseHash = bStringHash("PART_NAME_BASE_HASH");
// Packs three numbers: group in bits 0-4, upgrade level in bits 5-7, part id in bits 8-23.
const u32 kPartIdUpgradeGroup = bStringHash("PARTID_UPGRADE_GROUP");
const u32 kModelTableOffset = bStringHash("MODEL_TABLE_OFFSET");
const u32 kMorphTargetNum = bStringHash("MORPHTARGET_NUM");
const u32 kLodNamePrefixSelector = bStringHash("LOD_NAME_PREFIX_SELECTOR");
const u32 kLodNamePrefixNameHash = bStringHash("LOD_NAME_PREFIX_NAMEHASH");
const u32 kLodCharactersOffset = bStringHash("LOD_CHARACTERS_OFFSET");
const u32 kLodBaseName = bStringHash("LOD_BASE_NAME");
// The highest LOD that has a model, inclusive: with a value of 3, LOD 3 still gets a name and LOD
// 4 yields 0.
const u32 kMaxLod = bStringHash("MAX_LOD");

constexpr int kMaxPacks = 32;      // packs loaded at once; a further one is refused
constexpr u32 kNoPiece = 0xFFFF;   // an absent half of a two-piece string offset
// Doubles as the "not found" answer, so a pack may hold at most 255 hashes (indices 0 to 254); a
// 256th would be indistinguishable from a miss.
constexpr u8 kNoCarTypeIndex = 255;

// Points into the loaded chunk's payload, past the alignment padding. Nothing here owns that
// memory, so the pointer has to be cleared when the chunk goes.
CarTypeInfo* sCarTypes = nullptr;
int sNumCarTypes = 0;
const u32* sSlotTypeDefaults = nullptr;
const CarSlotTypeOverride* sSlotTypeOverrides = nullptr;
int sNumSlotTypeOverrides = 0;
const u8* sSlotAnimHookups = nullptr;
const u8* sHideWhenOpen = nullptr;
const u8* sHideWhenClosed = nullptr;
// Shared scratch list that GetTypesFromSlot fills and returns for default lists. The next such
// call overwrites it, so a caller that needs two lists at once must copy the first.
u32 TempSlotTable[CarInfo::kSlotListLength];
// All-zero list handed out when there is no slot data or the slot is out of range. Callers can
// then read 32 entries without a null test, and the part search skips zero hashes.
const u32 sNoTypes[CarInfo::kSlotListLength] = {};

// What the pack header cannot say about itself: the size of its attribute
// tables, which every handle's table offset is checked against.
struct PackSide {
    const CarPartPack* mPack;
    u32 mAttributeTablesSize;
};
// An entry with a null mPack is free. The table has as many entries as packs may be loaded, so a
// pack that passed the count check finds a free one.
PackSide sPackSides[kMaxPacks];

// The format attribute lets the compiler check the arguments against fmt, which is parameter 3
// with its arguments from 4 on.
void RefusePartDb(u32 id, u32 offset, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void RefusePartDb(u32 id, u32 offset, const char* fmt, ...) {
    char text[160];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(text, int(sizeof text), fmt, args);
    va_end(args);
    OSReport("%s: car-info chunk 0x%08X @0x%X: %s; chunk refused\n", bChunkLoadingBundleName(), id, offset, text);
}

// Payloads are read through u32 and struct pointers where they lie, so a misaligned one has to be
// refused before the first cast is used.
bool PartDbAligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// A pack without an entry reports size 0, which makes TableAt reject every offset into it.
u32 AttributeTablesSize(const CarPartPack* pack) {
    for (const PackSide& s : sPackSides)
        if (s.mPack == pack) return s.mAttributeTablesSize;
    return 0;
}

// A NUL-terminated string of the pack's table at offset units x 4, or null.
const char* StringAt(const CarPartPack* pack, u32 units) {
    if (pack == nullptr) return nullptr;
    // Widened before multiplying: 0x40000001 units would wrap to byte 4 in 32 bits and pass the
    // range test below.
    const u64 at = u64(units) * 4;
    if (at >= pack->mStringsSize) return nullptr;
    const char* s = pack->mStrings.Get() + at;
    // The terminator must lie inside the table, otherwise a reader of the last string would run on
    // into the next sub-chunk.
    return std::memchr(s, 0, pack->mStringsSize - at) ? s : nullptr;
}

// Copies the bytes rather than dereferencing a cast pointer, so no alignment or aliasing rule
// applies to p.
s16 ReadS16(const u8* p) {
    s16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// The attribute table of a record in `pack` at offset units x 2: its count,
// with the indices behind it, or -1 when it does not lie whole in the tables
// or names an attribute the pack lacks.
int TableAt(const CarPartPack* pack, u16 offset, const u8** indices) {
    if (pack == nullptr || offset == CarPartRecord::kNoAttributes) return -1;
    const u32 size = AttributeTablesSize(pack);
    const u64 at = u64(offset) * 2;
    if (at + 2 > size) return -1;
    const u8* table = pack->mAttributeTables.Get() + at;
    const int count = ReadS16(table);
    // The two bytes of the count and two per index must fit. With 10 bytes of tables, offset 1 is
    // byte 2, and a count of 3 ends exactly at 10; a count of 4 is rejected.
    if (count < 0 || at + 2 + u64(count) * 2 > size) return -1;
    // Checking every index here lets GetAttribute index the attribute array without a test of its
    // own.
    for (int i = 0; i < count; ++i) {
        const int index = ReadS16(table + 2 + i * 2);
        if (index < 0 || u32(index) >= pack->mNumAttributes) return -1;
    }
    *indices = table + 2;
    return count;
}

// Finds the pack by address, so it works for records inside a pack's array. A copied handle lies
// in no pack and gives null.
const CarPartPack* PackHolding(const CarPartRecord* record) {
    for (const CarPartPack* p = CarPartDB.GetFirstPack(); p != nullptr; p = p->mNext.Get()) {
        const CarPartRecord* first = p->mParts.Get();
        if (record >= first && record < first + p->mNumParts) return p;
    }
    return nullptr;
}

// ---- Chunk loading ----

void SwapCarType(CarTypeInfo& t) {
    bPlatEndianSwap(&t.mTypeKey);
    bPlatEndianSwap(&t.mUnused54);
    bPlatEndianSwap(&t.mCarType);
    bPlatEndianSwap(&t.mUsageType);
    bPlatEndianSwap(&t.mResourceCostClass);
    bPlatEndianSwap(&t.mDefaultBasePaint);
    for (u32& w : t.mWordsA8) bPlatEndianSwap(&w);
    // The fourth float of each row is padding and keeps its file bytes.
    for (auto& v : t.mVectors)
        for (int i = 0; i < 3; ++i) bPlatEndianSwap(&v[i]);
}

// A name used to build file names and keys: NUL-terminated inside its field,
// and letters, digits and underscores only.
bool SafeName(const char* s, size_t field) {
    // Searching within the field alone keeps an unterminated name from being read past its end. An
    // empty name is refused too, as it would give an empty file name stem.
    const void* end = std::memchr(s, 0, field);
    if (end == nullptr || end == s) return false;
    for (const char* c = s; c != end; ++c) {
        const bool ok = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!ok) return false;
    }
    return true;
}

bool LoadCarTypes(bChunk* chunk) {
    u8* data = chunk->GetData();
    // Bytes from data up to the next 16-byte boundary: an address ending in 0x8 gives 8, one
    // ending in 0x0 gives 0. The records start there, so the result depends on where the chunk was
    // loaded.
    const u32 pad = u32(-reinterpret_cast<uintptr_t>(data)) & (CarInfo::kCarTypeAlignment - 1);
    if (chunk->GetSize() < pad) {
        RefusePartDb(chunk->GetID(), 0, "payload shorter than its alignment padding");
        return false;
    }
    const u32 bytes = chunk->GetSize() - pad;
    if (bytes % sizeof(CarTypeInfo) != 0) {
        RefusePartDb(chunk->GetID(), pad, "%u bytes are not a whole number of %u-byte car types", bytes,
               unsigned(sizeof(CarTypeInfo)));
        return false;
    }
    CarTypeInfo* types = reinterpret_cast<CarTypeInfo*>(data + pad);
    const int count = int(bytes / sizeof(CarTypeInfo));
    // All names are checked before the first record is swapped. A refusal halfway therefore leaves
    // the payload unconverted and the previously installed table in use.
    for (int i = 0; i < count; ++i) {
        const u32 at = pad + u32(i) * u32(sizeof(CarTypeInfo));
        if (!SafeName(types[i].mCarTypeName, sizeof types[i].mCarTypeName)) {
            RefusePartDb(chunk->GetID(), at, "car type %d has a name that is not letters, digits and underscores in 16 bytes", i);
            return false;
        }
        if (!std::memchr(types[i].mBaseModelName, 0, sizeof types[i].mBaseModelName)) {
            RefusePartDb(chunk->GetID(), at + 0x10, "car type %d has an unterminated base model name", i);
            return false;
        }
    }
    for (int i = 0; i < count; ++i) SwapCarType(types[i]);
    sCarTypes = types;
    sNumCarTypes = count;
    return true;
}

bool LoadSlotTypes(bChunk* chunk) {
    u8* data = chunk->GetData();
    const u32 size = chunk->GetSize();
    // The size must be 21120 bytes plus whole 136-byte overrides: 21392 bytes gives two of them.
    // The size comparison comes first because the subtraction after it is unsigned and would wrap
    // for a short payload.
    if (!PartDbAligned4(data) || size < kSlotTypeDefaultsBytes ||
        (size - kSlotTypeDefaultsBytes) % sizeof(CarSlotTypeOverride) != 0) {
        RefusePartDb(chunk->GetID(), 0, "payload of %u bytes is not the %u-byte default lists and whole %u-byte overrides",
               size, kSlotTypeDefaultsBytes, unsigned(sizeof(CarSlotTypeOverride)));
        return false;
    }
    u32* words = reinterpret_cast<u32*>(data);
    // Default lists and overrides consist of u32 fields throughout, so one pass over the payload's
    // words converts both.
    for (u32 i = 0; i < size / 4; ++i) bPlatEndianSwap(&words[i]);
    sSlotTypeDefaults = words;
    sSlotTypeOverrides = reinterpret_cast<const CarSlotTypeOverride*>(data + kSlotTypeDefaultsBytes);
    sNumSlotTypeOverrides = int((size - kSlotTypeDefaultsBytes) / sizeof(CarSlotTypeOverride));
    return true;
}

} // namespace

// ---- The part packs ----

bool CarPartDatabase::LoadPack(bChunk* chunk) {
    // Works in two phases. Everything up to the last refusal only reads, with swapped counts held
    // in locals; after that the payload is converted in place and the pack linked. A new check
    // belongs in the first phase, because a refusal after the conversion would leave a
    // half-changed payload. The sub-chunks are taken by position: header, strings, attribute
    // tables, attributes, model tables, car type name hashes, part records.
    const u32 id = chunk->GetID();
    bChunk* sub[CarInfo::kPackSubChunks];
    u32 at = 0;
    for (int i = 0; i < CarInfo::kPackSubChunks; ++i) {
        if (u64(at) + sizeof(bChunk) > chunk->GetSize()) {
            RefusePartDb(id, at, "the pack holds %d sub-chunks, not %d", i, CarInfo::kPackSubChunks);
            return false;
        }
        sub[i] = reinterpret_cast<bChunk*>(chunk->GetData() + at);
        // Cannot wrap, since the check above proved that the sub-chunk's header fits within what
        // is left of the pack.
        if (u64(sub[i]->GetSize()) > chunk->GetSize() - at - sizeof(bChunk)) {
            RefusePartDb(id, at, "sub-chunk %d of %u bytes runs past the pack", i, sub[i]->GetSize());
            return false;
        }
        if (!PartDbAligned4(sub[i]->GetData())) {
            RefusePartDb(id, at, "sub-chunk %d is not 4-byte aligned", i);
            return false;
        }
        at += u32(sizeof(bChunk)) + sub[i]->GetSize();
    }
    const u32 base = 8; // offsets below count from the pack's own header
    auto offsetOf = [&](int i) { return base + u32(sub[i]->GetData() - chunk->GetData()); };
    if (sub[0]->GetSize() < sizeof(CarPartPack)) {
        RefusePartDb(id, offsetOf(0), "pack header of %u bytes is shorter than %u", sub[0]->GetSize(),
               unsigned(sizeof(CarPartPack)));
        return false;
    }
    CarPartPack* pack = reinterpret_cast<CarPartPack*>(sub[0]->GetData());
    // Must come before any conversion: processing a linked pack again would swap its data a second
    // time and link the list to itself.
    for (const CarPartPack* p = mFirst; p != nullptr; p = p->mNext.Get())
        if (p == pack) return true; // already in the list
    if (mNumPacks >= kMaxPacks) {
        RefusePartDb(id, offsetOf(0), "%d part packs are loaded already", kMaxPacks);
        return false;
    }
    u32 numAttributes = pack->mNumAttributes, numHashes = pack->mNumCarTypeNameHashes;
    u32 numModels = pack->mNumModelTables, numParts = pack->mNumParts;
    bPlatEndianSwap(&numAttributes);
    bPlatEndianSwap(&numHashes);
    bPlatEndianSwap(&numModels);
    bPlatEndianSwap(&numParts);
    // Byte counts are 64-bit because the element counts come from the file: 0x20000000 attributes
    // of 8 bytes would wrap to 0 in 32 bits and seem to fit.
    struct Need {
        int mSub;
        u32 mSkip;
        u64 mBytes;
        const char* mWhat;
    } needs[] = {{3, 0, u64(numAttributes) * sizeof(CarPartAttribute), "attributes"},
                 {4, 0, u64(numModels) * sizeof(CarPartModelTable), "model tables"},
                 {5, 0, u64(numHashes) * 4, "car type name hashes"},
                 {6, CarInfo::kPartRecordsOffset, u64(numParts) * sizeof(CarPartRecord), "part records"}};
    for (const Need& n : needs) {
        if (n.mSkip + n.mBytes > sub[n.mSub]->GetSize()) {
            RefusePartDb(id, offsetOf(n.mSub), "%s (%llu bytes) exceed their sub-chunk of %u bytes", n.mWhat,
                   static_cast<unsigned long long>(n.mBytes), sub[n.mSub]->GetSize());
            return false;
        }
    }
    if (numHashes > kNoCarTypeIndex) {
        RefusePartDb(id, offsetOf(0) + 0x28, "%u car type name hashes exceed the %u a byte index reaches", numHashes,
               unsigned(kNoCarTypeIndex));
        return false;
    }
    // The attribute tables, walked to the end of their sub-chunk.
    const u8* tables = sub[2]->GetData();
    const u32 tablesSize = sub[2]->GetSize();
    // Tables lie back to back, so the end of one is the start of the next. Each step advances by
    // at least the two bytes of the count, which ends the loop even on empty tables; a single odd
    // byte at the end is not read.
    for (u32 t = 0; t + 2 <= tablesSize;) {
        const int count = ReadS16(tables + t);
        if (count < 0 || t + 2 + u64(count) * 2 > tablesSize) {
            RefusePartDb(id, offsetOf(2) + t, "attribute table of %d entries runs past its sub-chunk", count);
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const int index = ReadS16(tables + t + 2 + i * 2);
            if (index < 0 || u32(index) >= numAttributes) {
                RefusePartDb(id, offsetOf(2) + t + 2 + u32(i) * 2, "attribute index %d outside the %u attributes", index,
                       numAttributes);
                return false;
            }
        }
        t += 2 + u32(count) * 2;
    }
    const char* strings = reinterpret_cast<const char*>(sub[1]->GetData());
    const u32 stringsSize = sub[1]->GetSize();
    CarPartRecord* parts = reinterpret_cast<CarPartRecord*>(sub[6]->GetData() + CarInfo::kPartRecordsOffset);
    for (u32 i = 0; i < numParts; ++i) {
        const u32 recordAt = offsetOf(6) + CarInfo::kPartRecordsOffset + i * 16;
        // GetCarPart finds a car type's first record by binary search on this index, so one record
        // out of order could hide others. Equal neighbours are fine.
        if (i > 0 && parts[i].mCarTypeIndex < parts[i - 1].mCarTypeIndex) {
            RefusePartDb(id, recordAt, "part %u is out of car-type order", i);
            return false;
        }
        const u16 table = parts[i].mAttributeTable;
        if (table == CarPartRecord::kNoAttributes) continue;
        // A record's offset may point anywhere in the sub-chunk, not just where the walk above
        // found a table starting, so the table it names is checked separately. Offset 3 means byte
        // 6.
        const u64 tat = u64(table) * 2;
        const int count = tat + 2 <= tablesSize ? ReadS16(tables + tat) : -1;
        bool ok = count >= 0 && tat + 2 + u64(count) * 2 <= tablesSize;
        for (int k = 0; ok && k < count; ++k) {
            const int index = ReadS16(tables + tat + 2 + k * 2);
            ok = index >= 0 && u32(index) < numAttributes;
        }
        if (!ok) {
            RefusePartDb(id, recordAt, "part %u has attribute table offset %u outside the tables", i, unsigned(table));
            return false;
        }
    }
    CarPartModelTable* models = reinterpret_cast<CarPartModelTable*>(sub[4]->GetData());
    for (u32 m = 0; m < numModels; ++m) {
        if (models[m].mNamesFlag == 0) continue;
        const u32* entry = &models[m].mEntries[0][0][0];
        // 60 is the 1 x 5 x 12 entries of a model table, taken as one flat run.
        for (int k = 0; k < 60; ++k) {
            if (entry[k] == CarPartModelTable::kEmpty) continue;
            const u64 sat = u64(entry[k]) * 4;
            if (sat >= stringsSize || !std::memchr(strings + sat, 0, stringsSize - sat)) {
                RefusePartDb(id, offsetOf(4) + m * 244 + 4 + u32(k) * 4, "model name at string offset %u is outside the strings",
                       entry[k]);
                return false;
            }
        }
    }

    // Accepted: swap, fill the header in place and link the pack in.
    u16* tableWords = reinterpret_cast<u16*>(sub[2]->GetData()); // counts and indices alike
    // Converts each 16-bit word exactly once. Going through the records instead would swap a table
    // twice when two parts share it.
    for (u32 i = 0; i < tablesSize / 2; ++i) bPlatEndianSwap(&tableWords[i]);
    CarPartAttribute* attributes = reinterpret_cast<CarPartAttribute*>(sub[3]->GetData());
    for (u32 i = 0; i < numAttributes; ++i) {
        bPlatEndianSwap(&attributes[i].mKey);
        bPlatEndianSwap(&attributes[i].mValue);
    }
    u32* hashes = reinterpret_cast<u32*>(sub[5]->GetData());
    for (u32 i = 0; i < numHashes; ++i) bPlatEndianSwap(&hashes[i]);
    for (u32 m = 0; m < numModels; ++m) {
        bPlatEndianSwap(&models[m].mUnused2);
        u32* entry = &models[m].mEntries[0][0][0];
        for (int k = 0; k < 60; ++k) {
            bPlatEndianSwap(&entry[k]);
            // The entry is swapped before this test because the offset is needed in host order. An
            // empty entry keeps its marker, and a table of hashes is finished at this point; the
            // rest have their string offset replaced by the string's address.
            if (models[m].mNamesFlag == 0 || entry[k] == CarPartModelTable::kEmpty) continue;
            Ptr32<const char> name;
            name.Set(strings + u64(entry[k]) * 4);
            entry[k] = name.Raw();
        }
    }
    // The table offset is the one field converted here. GetCarPart writes mKit and mCollection
    // itself before it hands a record out.
    for (u32 i = 0; i < numParts; ++i) bPlatEndianSwap(&parts[i].mAttributeTable);

    pack->mNumAttributes = numAttributes;
    pack->mNumCarTypeNameHashes = numHashes;
    pack->mNumModelTables = numModels;
    pack->mNumParts = numParts;
    pack->mStrings.Set(strings);
    pack->mStringsSize = stringsSize;
    pack->mAttributeTables.Set(const_cast<u8*>(tables));
    pack->mAttributes.Set(attributes);
    pack->mCarTypeNameHashes.Set(hashes);
    pack->mModelTables.Set(models);
    pack->mParts.Set(parts);
    // Keeps the table size outside the header, which has no field for it. Without this entry every
    // attribute lookup on the pack would fail.
    for (PackSide& s : sPackSides)
        if (s.mPack == nullptr) {
            s = {pack, tablesSize};
            break;
        }
    pack->mNext.Set(nullptr);
    pack->mPrev.Set(mLast);
    if (mLast) mLast->mNext.Set(pack);
    else mFirst = pack;
    mLast = pack;
    // The newest pack becomes the one that handles and hash-to-index lookups read from.
    mMaster = pack;
    ++mNumPacks;
    mNumParts += int(numParts);
    mNumBytes += chunk->GetSize();
    Renumber();
    return true;
}

bool CarPartDatabase::UnloadPack(bChunk* chunk) {
    if (chunk->GetSize() < sizeof(bChunk)) return false;
    // The pack header is the payload of the first sub-chunk, so it starts one bChunk header into
    // the data. It is used for comparing addresses until a linked pack matches.
    const CarPartPack* header = reinterpret_cast<const CarPartPack*>(chunk->GetData() + sizeof(bChunk));
    CarPartPack* pack = mFirst;
    while (pack != nullptr && pack != header) pack = pack->mNext.Get();
    if (pack == nullptr) return false; // a refused pack was never linked
    CarPartPack* prev = pack->mPrev.Get();
    CarPartPack* next = pack->mNext.Get();
    if (prev) prev->mNext.Set(next);
    else mFirst = next;
    if (next) next->mPrev.Set(prev);
    else mLast = prev;
    for (PackSide& s : sPackSides)
        if (s.mPack == pack) s = {nullptr, 0};
    --mNumPacks;
    // Reads the count from the pack's own header, so the unload has to run while the chunk's
    // memory is still there.
    mNumParts -= int(pack->mNumParts);
    mNumBytes -= chunk->GetSize();
    // The latest of the packs left serves the lookups; none left, none does.
    if (mMaster == pack) mMaster = mLast;
    Renumber();
    return true;
}

// Gives the packs consecutive global index ranges in list order: packs of 100 and 40 parts start
// at 0 and 100. After the first is unloaded the second starts at 0, so a part index does not
// outlive a load or unload.
void CarPartDatabase::Renumber() {
    u32 first = 0;
    for (CarPartPack* p = mFirst; p != nullptr; p = p->mNext.Get()) {
        p->mFirstPart = first;
        first += p->mNumParts;
    }
}

// Adds the record's position to its pack's first index: record 7 of a pack that starts at 100 is
// part 107. It needs the record in the pack itself; a copied handle gives -1.
int CarPartDatabase::GetPartIndex(const DBCarPart* record) const {
    const CarPartPack* p = PackHolding(record);
    if (p == nullptr) return -1;
    return int(p->mFirstPart + u32(record - static_cast<const DBCarPart*>(p->mParts.Get())));
}

unsigned CarPartDatabase::GetCarType(u32 key) const {
    const CarTypeInfo* t = GetCarTypeInfoFromHash(key);
    return t ? t->mCarType : 0;
}

// Hashes the base model name, whereas GetTypesFromSlot hashes the car type name, so the two values
// are not interchangeable. Type 0 and types without a record give 0.
u32 CarPartDatabase::GetCarTypeNameHash(int type) const {
    const CarTypeInfo* t = type != 0 ? GetCarTypeInfo(type) : nullptr;
    return t ? bStringHash(t->mBaseModelName) : 0;
}

// Walks the slot's type list in order, so an earlier entry wins over a later one. Passing the
// previous result as `after` continues the search; it must be the returned pointer, not a copy,
// because its pack is found by address. A partNameHash of 0 and an upgradeLevel of -1 each switch
// their filter off.
DBCarPart* CarPartDatabase::GetCarPart(const char*, int type, int slot, u32 partNameHash, DBCarPart* after,
                                       int upgradeLevel) {
    if (slot < 0 || slot >= CarInfo::kNumSlots) return nullptr;
    const u32* types = GetTypesFromSlot(CAR_SLOT_ID(slot), type);
    const int partId = GetCarPartFromSlot(CAR_SLOT_ID(slot));
    int start = 0;
    const CarPartPack* afterPack = nullptr;
    if (after != nullptr) {
        afterPack = PackHolding(after);
        if (afterPack == nullptr) return nullptr;
        const u32 afterHash = after->GetCarTypeNameHash();
        start = -1;
        // Recovers the list position the last part came from through its car type hash. If the
        // list no longer holds that hash, the search ends rather than starting over.
        for (int i = 0; i < CarInfo::kSlotListLength && start < 0; ++i)
            if (types[i] == afterHash) start = i;
        if (start < 0) return nullptr;
    }
    for (int pos = start; pos < CarInfo::kSlotListLength; ++pos) {
        const u32 hash = types[pos];
        if (hash == 0) continue;
        for (CarPartPack* p = mFirst; p != nullptr; p = p->mNext.Get()) {
            DBCarPart* records = static_cast<DBCarPart*>(p->mParts.Get());
            u32 from;
            if (after != nullptr && pos == start) {
                if (p != afterPack) continue;
                // Resumes one record behind the previous result, so that part is not returned
                // again.
                from = u32(after - records) + 1;
            } else {
                const u8 index = MapCarTypeNameHashToIndex(hash);
                u32 lo = 0, hi = p->mNumParts;
                // Lower bound: stops at the first record whose index is not below the wanted one.
                // For indices 0, 0, 2, 2, 5 and a wanted 2, lo ends at 2. If the hash was unknown
                // the wanted index is 255, and a record carrying 255 is still dropped below
                // because its name hash reads as 0.
                while (lo < hi) {
                    const u32 mid = (lo + hi) / 2;
                    if (records[mid].mCarTypeIndex < index) lo = mid + 1;
                    else hi = mid;
                }
                if (lo >= p->mNumParts || records[lo].mCarTypeIndex != index) continue;
                from = lo;
            }
            for (u32 r = from; r < p->mNumParts; ++r) {
                DBCarPart& rec = records[r];
                if (rec.GetCarTypeNameHash() != hash || rec.GetPartID() != partId) continue;
                if (partNameHash != 0 && rec.GetPartNameHash() != partNameHash) continue;
                if (upgradeLevel != -1 && rec.GetUpgradeLevel() != upgradeLevel) continue;
                // The record itself is updated: callers keep copies.
                u32 unused;
                // The shared record takes on the type and slot of this call, so a later search
                // that lands on it with another type changes mCollection under anyone still
                // holding the pointer.
                rec.mKit = 0;
                rec.mCollection = Attrib::GetCollectionKey(FindPartAttributes(unused, type, slot, 0));
                rec.mValid = 1;
                return &rec;
            }
        }
    }
    return nullptr;
}

// ---- Part handles ----

void DBCarPart::CopyFrom(const CarPartRecord& o) { std::memcpy(static_cast<CarPartRecord*>(this), &o, 13); }

// Returns the first attribute with the key, in table order; key 0 matches any. Passing the last
// result back as `after` moves on from it, and an `after` that is not in this part's table gives
// null.
const CarPartAttribute* DBCarPart::GetAttribute(u32 key, const CarPartAttribute* after) const {
    const CarPartPack* pack = CarPartDB.GetMasterPack();
    const u8* indices = nullptr;
    const int count = TableAt(pack, mAttributeTable, &indices);
    if (count < 0) return nullptr;
    const CarPartAttribute* attributes = pack->mAttributes.Get();
    int i = 0;
    if (after != nullptr) {
        while (i < count && &attributes[ReadS16(indices + i * 2)] != after) ++i;
        if (i == count) return nullptr;
        ++i;
    }
    for (; i < count; ++i) {
        const CarPartAttribute* a = &attributes[ReadS16(indices + i * 2)];
        if (key == 0 || a->mKey == key) return a;
    }
    return nullptr;
}

// The default stands in for a missing attribute, not for a stored zero. A stored 0xFFFFFFFF comes
// back as -1.
int DBCarPart::GetAppliedAttributeIParam(u32 key, int def) const {
    const CarPartAttribute* a = GetAttribute(key);
    return a ? int(a->mValue) : def;
}

u32 DBCarPart::GetAppliedAttributeUParam(u32 key, u32 def) const {
    const CarPartAttribute* a = GetAttribute(key);
    return a ? a->mValue : def;
}

const char* DBCarPart::GetName() const {
    const CarPartAttribute* a = GetAttribute(kNameOffset);
    return a ? StringAt(CarPartDB.GetMasterPack(), a->mValue) : nullptr;
}

u32 DBCarPart::GetCarTypeNameHash() const {
    const CarPartPack* pack = CarPartDB.GetMasterPack();
    if (pack == nullptr || mCarTypeIndex >= pack->mNumCarTypeNameHashes) return 0;
    return pack->mCarTypeNameHashes.Get()[mCarTypeIndex];
}

// The kit number is part of the attribute's name: kit 3 looks up the hash of KITNOTPAINT03. The
// buffer holds the 11 letters, up to five digits of a 16-bit kit and the terminator.
bool DBCarPart::IsNotPaintable() const {
    char name[24];
    bSNPrintf(name, int(sizeof name), "KITNOTPAINT%02d", unsigned(mKit));
    return GetAppliedAttributeUParam(bStringHash(name), 0) != 0;
}

u32 DBCarPart::GetPartNameHash() const {
    const int selector = GetAppliedAttributeIParam(kPartNameSelector, -1);
    const u32 base = GetAppliedAttributeUParam(kPartNameBaseHash, 0xFFFFFFFFu);
    // Tests for the attribute itself, since a stored selector of -1 would look the same as the
    // default read above.
    if (GetAttribute(kPartNameSelector) == nullptr) return base;
    const u32 pieces = GetAppliedAttributeUParam(kPartNameOffsets, 0xFFFFFFFFu);
    const CarPartPack* pack = CarPartDB.GetMasterPack();
    const char* first = StringAt(pack, pieces & 0xFFFF);
    const char* second = (pieces >> 16) != kNoPiece ? StringAt(pack, pieces >> 16) : nullptr;
    u32 hash;
    switch (selector) {
    case 0: hash = GetCarTypeNameHash(); break;
    case 1: hash = GetAppliedAttributeUParam(kBrandName, 0); break;
    case 2: hash = base; break;
    default: hash = 0xFFFFFFFFu; break;
    }
    // Each piece continues the running hash behind an underscore, so pieces A and B extend the
    // prefix by _A_B. A missing piece adds neither its text nor its underscore.
    for (const char* piece : {first, second}) {
        if (piece == nullptr) continue;
        hash = bStringHash(piece, bStringHash("_", hash));
    }
    return hash;
}

// Hashes the name of one model, or returns 0 when the part has none for that LOD and variant. A
// model table, if the part refers to one, decides alone; otherwise the name is put together from
// the LOD attributes.
u32 DBCarPart::GetModelNameHash(int set, int lod, int variant) const {
    if (lod < 0) return 0;
    const CarPartPack* pack = CarPartDB.GetMasterPack();
    if (pack == nullptr) return 0;
    const CarPartAttribute* table = GetAttribute(kModelTableOffset);
    // A negative table number, such as 0xFFFFFFFF, counts as no table and falls through to the
    // composed name.
    if (table != nullptr && int(table->mValue) >= 0) {
        if (table->mValue >= pack->mNumModelTables || set != 0 || lod >= 5 || variant < 0 || variant >= 12) return 0;
        const CarPartModelTable& m = pack->mModelTables.Get()[table->mValue];
        const u32 e = m.mEntries[set][lod][variant];
        return (e == CarPartModelTable::kEmpty || m.mNamesFlag != 0) ? 0 : e;
    }
    u32 prefix;
    switch (GetAppliedAttributeIParam(kLodNamePrefixSelector, -1)) {
    case 0: prefix = GetCarTypeNameHash(); break;
    case 1: prefix = GetAppliedAttributeUParam(kBrandName, 0); break;
    case 2: prefix = GetAppliedAttributeUParam(kLodNamePrefixNameHash, 0); break;
    default: prefix = 0xFFFFFFFFu; break;
    }
    const CarPartAttribute* maxLod = GetAttribute(kMaxLod);
    if (maxLod == nullptr || int(maxLod->mValue) < lod) return 0;
    if (variant > 0 && GetAppliedAttributeIParam(kMorphTargetNum, 0) == 0) return 0;
    const char* letters = StringAt(pack, GetAppliedAttributeUParam(kLodCharactersOffset, 0xFFFFFFFFu));
    const u32 names = GetAppliedAttributeUParam(kLodBaseName, 0xFFFFFFFFu);
    const char* name = StringAt(pack, names & 0xFFFF);
    const char* extra = (names >> 16) != kNoPiece ? StringAt(pack, names >> 16) : nullptr;
    // The letter string has one character per LOD, so "ABCD" gives C for LOD 2. The length test
    // keeps the index off the terminator and beyond.
    if (letters == nullptr || name == nullptr || std::strlen(letters) <= size_t(lod)) return 0;
    const char letter = letters[lod];
    char text[160];
    if (variant == 0) {
        if (extra) bSNPrintf(text, int(sizeof text), "_%s_%s_%c", name, extra, letter);
        else bSNPrintf(text, int(sizeof text), "_%s_%c", name, letter);
    } else {
        // Variants count from 1 but their names from T0: name BASE, extra KIT00, variant 2 and
        // letter A give _BASE_KIT00_T1_A.
        if (extra) bSNPrintf(text, int(sizeof text), "_%s_%s_T%d_%c", name, extra, variant - 1, letter);
        else bSNPrintf(text, int(sizeof text), "_%s_T%d_%c", name, variant - 1, letter);
    }
    return bStringHash(text, prefix);
}

// For a packed value of 0x12345 this gives 0x0123 (291), with upgrade level 2 and group 5 from the
// low byte 0x45. The 16 bits are read as signed, so 0xFFFF is part id -1; a missing attribute
// gives 0.
int DBCarPart::GetPartID() const {
    const u32 v = GetAppliedAttributeUParam(kPartIdUpgradeGroup, 0);
    return s16((v >> 8) & 0xFFFF);
}
int DBCarPart::GetUpgradeLevel() const { return int((GetAppliedAttributeUParam(kPartIdUpgradeGroup, 0) >> 5) & 7); }
int DBCarPart::GetGroupNumber() const { return int(GetAppliedAttributeUParam(kPartIdUpgradeGroup, 0) & 31); }

// ---- Car types and slot lists ----

const CarTypeInfo* GetCarTypeInfoFromHash(u32 key) {
    for (int i = 0; i < sNumCarTypes; ++i)
        if (sCarTypes[i].mTypeKey == key) return &sCarTypes[i];
    return nullptr;
}

// The type is the record's position in the loaded array, not its mCarType or mTypeKey field. With
// no chunk loaded the count is 0 and every type gives null.
const CarTypeInfo* GetCarTypeInfo(int type) {
    if (type < 0 || type >= sNumCarTypes) return nullptr;
    return &sCarTypes[type];
}

const char* GetCarTypeName(int type) {
    const CarTypeInfo* t = GetCarTypeInfo(type);
    return t ? t->mCarTypeName : nullptr;
}

const char* GetCarTypeNameFromHash(u32 key) {
    const CarTypeInfo* t = GetCarTypeInfoFromHash(key);
    return t ? t->mCarTypeName : nullptr;
}

bool ValidCarType(int type) { return GetCarTypeInfo(type) != nullptr; }
int GetNumCarTypes() { return sNumCarTypes; }

// The index refers to the master pack's hash list. The cast loses nothing, because LoadPack
// refuses more than 255 hashes.
u8 MapCarTypeNameHashToIndex(u32 hash) {
    const CarPartPack* pack = CarPartDB.GetMasterPack();
    if (pack == nullptr) return kNoCarTypeIndex;
    for (u32 i = 0; i < pack->mNumCarTypeNameHashes; ++i)
        if (pack->mCarTypeNameHashes.Get()[i] == hash) return u8(i);
    return kNoCarTypeIndex;
}

// An override for this car and slot is returned directly from the chunk. A default list is copied
// to TempSlotTable first, because its kOwnType entries are replaced by this car's hash and the
// chunk's list must stay usable for other cars. A type without a record is itself taken as the
// hash.
const u32* GetTypesFromSlot(CAR_SLOT_ID slot, int type) {
    if (sSlotTypeDefaults == nullptr || slot < 0 || slot >= CarInfo::kNumSlots) return sNoTypes;
    const CarTypeInfo* t = GetCarTypeInfo(type);
    const u32 own = t ? bStringHash(t->mCarTypeName) : u32(type);
    for (int i = 0; i < sNumSlotTypeOverrides; ++i)
        if (sSlotTypeOverrides[i].mCarTypeNameHash == own && sSlotTypeOverrides[i].mSlot == u32(slot))
            return sSlotTypeOverrides[i].mTypes;
    // Lists are stored slot after slot, 32 words each: slot 3 starts at word 96.
    const u32* list = sSlotTypeDefaults + slot * CarInfo::kSlotListLength;
    for (int i = 0; i < CarInfo::kSlotListLength; ++i) TempSlotTable[i] = list[i] == CarInfo::kOwnType ? own : list[i];
    return TempSlotTable;
}

const u8* GetSlotAnimHookupTable() { return sSlotAnimHookups; }
const u8* GetHideWhenOpenTable() { return sHideWhenOpen; }
const u8* GetHideWhenClosedTable() { return sHideWhenClosed; }

// ---- Chunk handlers ----

int LoaderCarInfo(bChunk* chunk) {
    // 1 means the id belongs here, not that the data was accepted: a refused chunk also returns 1,
    // and the refusal shows up in the report alone.
    switch (chunk->GetID()) {
    case CarInfo::kChunkCarTypes: LoadCarTypes(chunk); return 1;
    case CarInfo::kChunkSlotTypes: LoadSlotTypes(chunk); return 1;
    case CarInfo::kChunkSlotAnimHookups: sSlotAnimHookups = chunk->GetData(); return 1;
    case CarInfo::kChunkSlotHide:
        sHideWhenOpen = chunk->GetData();
        sHideWhenClosed = chunk->GetSize() >= CarInfo::kSlotHideClosedOffset
                              ? chunk->GetData() + CarInfo::kSlotHideClosedOffset
                              : nullptr;
        return 1;
    case CarInfo::kChunkPartPack: CarPartDB.LoadPack(chunk); return 1;
    default: return 0;
    }
}

int UnloaderCarInfo(bChunk* chunk) {
    switch (chunk->GetID()) {
    case CarInfo::kChunkCarTypes:
        // Clears the table only if it lies in this chunk; a later chunk may have replaced it, or
        // this one may have been refused. It is a range test because the records start after up to
        // 15 bytes of padding.
        if (sCarTypes != nullptr && reinterpret_cast<u8*>(sCarTypes) >= chunk->GetData() &&
            reinterpret_cast<u8*>(sCarTypes) < chunk->GetData() + chunk->GetSize()) {
            sCarTypes = nullptr;
            sNumCarTypes = 0;
        }
        return 1;
    // The walker requires an unloader for every chunk it loaded: these tables
    // go with their chunk rather than point into freed memory.
    case CarInfo::kChunkSlotTypes:
        if (reinterpret_cast<const u8*>(sSlotTypeDefaults) == chunk->GetData()) {
            sSlotTypeDefaults = nullptr;
            sSlotTypeOverrides = nullptr;
            sNumSlotTypeOverrides = 0;
        }
        return 1;
    case CarInfo::kChunkSlotAnimHookups:
        if (sSlotAnimHookups == chunk->GetData()) sSlotAnimHookups = nullptr;
        return 1;
    case CarInfo::kChunkSlotHide:
        // Both tables point into the same payload, so they are dropped together.
        if (sHideWhenOpen == chunk->GetData()) sHideWhenOpen = sHideWhenClosed = nullptr;
        return 1;
    case CarInfo::kChunkPartPack: CarPartDB.UnloadPack(chunk); return 1;
    default: return 0;
    }
}

namespace {
// All five ids share one pair of handlers that switch on the id. A new chunk id needs a case in
// both switches as well as an object here.
bChunkLoader sLoaderCarTypes(CarInfo::kChunkCarTypes, &LoaderCarInfo, &UnloaderCarInfo);
bChunkLoader sLoaderSlotTypes(CarInfo::kChunkSlotTypes, &LoaderCarInfo, &UnloaderCarInfo);
bChunkLoader sLoaderSlotAnimHookups(CarInfo::kChunkSlotAnimHookups, &LoaderCarInfo, &UnloaderCarInfo);
bChunkLoader sLoaderSlotHide(CarInfo::kChunkSlotHide, &LoaderCarInfo, &UnloaderCarInfo);
bChunkLoader sLoaderPartPack(CarInfo::kChunkPartPack, &LoaderCarInfo, &UnloaderCarInfo);
} // namespace
