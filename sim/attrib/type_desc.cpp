// The type handlers of the record types that hold collection references, their
// registry as an implicit search tree (built at compile time from the names),
// and the registry of class-wide static records.
#include "sim/attrib/type_desc.h"

#include "foundation/base/name_hash.h"
#include "foundation/memory/allocator.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/database.h"
#include "sim/attrib/gen_sunandsky.h"

#include <array>
#include <utility>
#include <cstring>

namespace Attrib {

namespace {

// Clean and Release drop the references at the record's RefSpec offsets.
class RecordHandler : public ITypeHandler {
public:
    // Offsets are bytes from the start of the record, and size is how many bytes Clone allocates
    // and copies. The constructor is constexpr so that the constinit handler objects below can be
    // built at compile time.
    constexpr RecordHandler(unsigned size, int first, int second, bool attribMemory)
        : mSize(size), mFirst(first), mSecond(second), mAttribMemory(attribMemory) {}

    // No count is kept on the record itself: the caller gets the same pointer back.
    void* Retain(void* record) const override { return record; }
    // The byte copy duplicates each RefSpec's cached collection pointer without counting it. Adopt
    // must therefore run after the memcpy, so that the copy holds references of its own and
    // cleaning one record does not drop the other's.
    void* Clone(const void* record) const override {
        void* copy = mAttribMemory ? Attrib::Alloc(mSize) : AllocGeneral(mSize);
        std::memcpy(copy, record, mSize);
        Adopt(copy);
        return copy;
    }
    void Clean(void* record) const override { ForEachRef(record, [](RefSpec& r) { r.Clean(); }); }
    // Drops the references only; the record's memory is not freed here.
    void Release(void* record) const override { Clean(record); }
    void Adopt(void* record) const override { ForEachRef(record, [](RefSpec& r) { r.AdoptCopy(); }); }
    // A record is clean when none of its references has a cached collection. The const_cast is
    // there because ForEachRef takes a mutable pointer; this lambda only reads.
    bool IsClean(const void* record) const override {
        bool clean = true;
        ForEachRef(const_cast<void*>(record), [&clean](RefSpec& r) { clean &= r.GetCachedCollection() == nullptr; });
        return clean;
    }
    unsigned RecordSize() const override { return mSize; }

private:
    static void* AllocGeneral(unsigned size) {
        const Uq::TagValuePair end = {Uq::kTagEnd, 0, nullptr};
        return gMemoryAllocator->Alloc(size, end);
    }
    // Calls f on each stored reference in place. The test is >= 0 because offset 0 is a real
    // position, used by records that begin with their reference; only a negative offset means
    // there is none.
    template <class F>
    void ForEachRef(void* record, F f) const {
        u8* base = static_cast<u8*>(record);
        if (mFirst >= 0) f(*reinterpret_cast<RefSpec*>(base + mFirst));
        if (mSecond >= 0) f(*reinterpret_cast<RefSpec*>(base + mSecond));
    }

    unsigned mSize;
    int mFirst;  // offset of a stored reference, -1 = none
    int mSecond;
    bool mAttribMemory;
};

// Curves own key tables whose layout belongs to the chassis code, which
// installs the real handler (TypeDesc::SetHandler). Until then a curve is a
// plain 44-byte record.
class PlainCurveHandler : public ITypeHandler {
public:
    void* Retain(void* record) const override { return record; }
    // A shallow copy: any pointer inside the 44 bytes ends up shared by both records. This fits
    // Clean and Release, which do nothing here.
    void* Clone(const void* record) const override {
        const Uq::TagValuePair end = {Uq::kTagEnd, 0, nullptr};
        void* copy = gMemoryAllocator->Alloc(44, end);
        std::memcpy(copy, record, 44);
        return copy;
    }
    void Clean(void*) const override {}
    void Release(void*) const override {}
    void Adopt(void*) const override {}
    bool IsClean(const void*) const override { return true; }
    // Must stay equal to the size that Clone allocates and copies.
    unsigned RecordSize() const override { return 44; }
};

// Ties a type name to its handler. The registry key is not stored but hashed from the name, so
// changing a name's spelling changes its key.
struct HandlerSpec {
    const char* mName;
    const ITypeHandler* mHandler;
};

// Arguments are record size, first and second reference offset, and whether clones come from
// Attrib::Alloc. For example (32, 0, 12, false) is a 32-byte record with references at 0 and 12,
// cloned from the general allocator. constinit guarantees that the handlers are ready before any
// dynamic initialiser runs.
constinit const RecordHandler kAICollisionReactionRecord(16, 4, -1, false);
constinit const RecordHandler kRefSpecHandler(12, 0, -1, true);
constinit const RecordHandler kCCarKitSlotEntry(16, 0, -1, false);
constinit const RecordHandler kCollisionStream(16, 0, -1, false);
constinit const RecordHandler kCPartsPackageEntry(16, 0, -1, false);
constinit const PlainCurveHandler kPlainCurve;
constinit const RecordHandler kEffectLinkageRecord(32, 0, 12, false);
constinit const RecordHandler kFEPartCamera(16, 4, -1, false);
constinit const RecordHandler kFETuningSlider(28, 0, -1, false);
constinit const RecordHandler kFEVinylRegionData(16, 4, -1, false);
constinit const RecordHandler kPhysicsTuningDescription(16, 0, -1, false);
constinit const RecordHandler kPhysicsTuningPreset(20, 0, -1, false);
constinit const RecordHandler kPhysicsTuningSliderUnlock(16, 0, -1, false);
constinit const RecordHandler kPresetRidePaint(40, 4, 16, false);
constinit const RecordHandler kPresetRidePart(24, 4, -1, false);
constinit const RecordHandler kTargetTimeOverrides(28, 0, -1, false);
constinit const RecordHandler kTireEffectRecord(36, 4, 16, false);
constinit const RecordHandler kTireTimeEffectRecord(36, 4, 16, false);
constinit const RecordHandler kUpgradeDescription(16, 0, -1, false);

// Entries may stand in any order, since TreeOrder sorts them by key. A new entry also needs a
// larger kTypeHandlerCount and one more element in each of the three tables written out below;
// elements left out there would be zero or null.
constexpr HandlerSpec kSpecs[kTypeHandlerCount] = {
    {"AICollisionReactionRecord", &kAICollisionReactionRecord},
    {"Attrib::RefSpec", &kRefSpecHandler},
    {"CCarKitSlotEntry", &kCCarKitSlotEntry},
    {"CollisionStream", &kCollisionStream},
    {"CPartsPackageEntry", &kCPartsPackageEntry},
    {"Curve", &kPlainCurve},
    {"EffectLinkageRecord", &kEffectLinkageRecord},
    {"FEPartCamera", &kFEPartCamera},
    {"FETuningSlider", &kFETuningSlider},
    {"FEVinylRegionData", &kFEVinylRegionData},
    {"PhysicsTuningDescription", &kPhysicsTuningDescription},
    {"PhysicsTuningPreset", &kPhysicsTuningPreset},
    {"PhysicsTuningSliderUnlock", &kPhysicsTuningSliderUnlock},
    {"PresetRidePaint", &kPresetRidePaint},
    {"PresetRidePart", &kPresetRidePart},
    {"TargetTimeOverrides", &kTargetTimeOverrides},
    {"TireEffectRecord", &kTireEffectRecord},
    {"TireTimeEffectRecord", &kTireTimeEffectRecord},
    {"UpgradeDescription", &kUpgradeDescription},
};

// The order of kSpecs entries in an implicit search tree over their keys.
constexpr std::array<unsigned, kTypeHandlerCount> TreeOrder() {
    std::array<unsigned, kTypeHandlerCount> byKey{};
    for (unsigned i = 0; i < kTypeHandlerCount; ++i) byKey[i] = i;
    // Insertion sort of indices by name hash, written by hand so that it runs at compile time;
    // kSpecs itself is not moved.
    for (unsigned i = 1; i < kTypeHandlerCount; ++i)
        for (unsigned j = i; j > 0 && stringhash32(kSpecs[byKey[j]].mName) < stringhash32(kSpecs[byKey[j - 1]].mName);
             --j) {
            const unsigned t = byKey[j];
            byKey[j] = byKey[j - 1];
            byKey[j - 1] = t;
        }
    // In-order walk of the tree's positions takes the keys in ascending order.
    std::array<unsigned, kTypeHandlerCount> tree{};
    // Holds the ancestors still to be visited. With 19 entries the walk first goes down 0, 1, 3,
    // 7, 15, so position 15 gets the smallest key, then 7 and 16 the next two. The root gets
    // byKey[11], as 11 positions lie to its left.
    unsigned stack[64] = {};
    unsigned depth = 0, next = 0, node = 0;
    for (;;) {
        while (node < kTypeHandlerCount) {
            stack[depth++] = node;
            node = 2 * node + 1;
        }
        if (depth == 0) break;
        node = stack[--depth];
        tree[node] = byKey[next++];
        node = 2 * node + 2;
    }
    return tree;
}
constexpr std::array<unsigned, kTypeHandlerCount> kTree = TreeOrder();

template <size_t... I>
constexpr std::array<u32, kTypeHandlerCount> TreeIds(std::index_sequence<I...>) {
    return {stringhash32(kSpecs[kTree[I]].mName)...};
}

// The registry search: down the tree until the key or the end.
template <class Keys>
unsigned TreeSearch(const Keys& keys, unsigned count, u32 key) {
    // Smaller keys lie under 2i+1, larger ones under 2i+2. A miss runs off the tree and leaves i
    // at or beyond count, so callers must compare the result with count before using it as an
    // index.
    unsigned i = 0;
    while (i < count && keys(i) != key) i = 2 * i + 1 + (keys(i) < key ? 1 : 0);
    return i;
}

constexpr u32 kSunAndSkyClassKey = 0x51C0E631u;
// Stops the build if the written-out key and the hash of the class name ever differ.
static_assert(stringhash32("sunandsky") == kSunAndSkyClassKey);

// TreeSearch reads this table too, so entries must stand in tree order, not just sorted: keys 10,
// 20, 30 would be stored as 20, 10, 30. A single entry is in order by itself.
const ClassStaticDesc kStaticDescs[] = {
    {kSunAndSkyClassKey, &Gen::sunandsky::gStatics, sizeof(Gen::sunandsky::_StaticStruct)},
};
constexpr unsigned kNumStaticDescs = sizeof(kStaticDescs) / sizeof(kStaticDescs[0]);

} // namespace

constexpr std::array<u32, kTypeHandlerCount> kIdsTree = TreeIds(std::make_index_sequence<kTypeHandlerCount>());
const u32 kTypeHandlerIds[kTypeHandlerCount] = {
    kIdsTree[0], kIdsTree[1], kIdsTree[2], kIdsTree[3], kIdsTree[4], kIdsTree[5], kIdsTree[6],
    kIdsTree[7], kIdsTree[8], kIdsTree[9], kIdsTree[10], kIdsTree[11], kIdsTree[12], kIdsTree[13],
    kIdsTree[14], kIdsTree[15], kIdsTree[16], kIdsTree[17], kIdsTree[18],
};
// Slot i belongs to the key in kTypeHandlerIds[i], as both are filled through kTree. The pointers
// are not const because SetHandler replaces them.
const ITypeHandler* kTypeHandlers[kTypeHandlerCount] = {
    kSpecs[kTree[0]].mHandler, kSpecs[kTree[1]].mHandler, kSpecs[kTree[2]].mHandler, kSpecs[kTree[3]].mHandler,
    kSpecs[kTree[4]].mHandler, kSpecs[kTree[5]].mHandler, kSpecs[kTree[6]].mHandler, kSpecs[kTree[7]].mHandler,
    kSpecs[kTree[8]].mHandler, kSpecs[kTree[9]].mHandler, kSpecs[kTree[10]].mHandler, kSpecs[kTree[11]].mHandler,
    kSpecs[kTree[12]].mHandler, kSpecs[kTree[13]].mHandler, kSpecs[kTree[14]].mHandler, kSpecs[kTree[15]].mHandler,
    kSpecs[kTree[16]].mHandler, kSpecs[kTree[17]].mHandler, kSpecs[kTree[18]].mHandler,
};
// Keeps the order of kSpecs, not tree order, so an index into this table does not match one into
// the ids or handlers.
const char* const kTypeHandlerNames[kTypeHandlerCount] = {
    kSpecs[0].mName,  kSpecs[1].mName,  kSpecs[2].mName,  kSpecs[3].mName,  kSpecs[4].mName,
    kSpecs[5].mName,  kSpecs[6].mName,  kSpecs[7].mName,  kSpecs[8].mName,  kSpecs[9].mName,
    kSpecs[10].mName, kSpecs[11].mName, kSpecs[12].mName, kSpecs[13].mName, kSpecs[14].mName,
    kSpecs[15].mName, kSpecs[16].mName, kSpecs[17].mName, kSpecs[18].mName,
};

const TypeDesc TypeDesc::kDefault("", 0, 0);

// For a type known by key alone: name and size stay empty, but a registered handler is still
// found.
TypeDesc::TypeDesc(u32 key) : mKey(key), mName(""), mSize(0), mIndex(0), mHandler(Lookup(key)) {}

// Lookup reads mKey, so mKey has to be declared before mHandler in the class: members are
// initialised in declaration order.
TypeDesc::TypeDesc(const char* name, u32 size, u32 index)
    : mKey(NameToType(name)), mName(name), mSize(size), mIndex(index), mHandler(Lookup(mKey)) {}

u32 TypeDesc::NameToType(const char* name) { return StringHash32(name); }

// Returns null for a type that has no entry in the registry.
const ITypeHandler* TypeDesc::Lookup(u32 key) {
    const unsigned i = TreeSearch([](unsigned k) { return kTypeHandlerIds[k]; }, kTypeHandlerCount, key);
    return i < kTypeHandlerCount ? kTypeHandlers[i] : nullptr;
}

// Replaces the handler of a type already registered; an unknown key or a null handler is refused
// and changes nothing. Only the table is written, so a TypeDesc built earlier is not updated here.
// The pointer is stored as given, so the handler must outlive its use.
bool TypeDesc::SetHandler(u32 key, const ITypeHandler* handler) {
    const unsigned i = TreeSearch([](unsigned k) { return kTypeHandlerIds[k]; }, kTypeHandlerCount, key);
    if (i >= kTypeHandlerCount || handler == nullptr) return false;
    kTypeHandlers[i] = handler;
    return true;
}

// Null means that the class has no static record.
const ClassStaticDesc* ClassStaticDesc::GetStatic(u32 classKey) {
    const unsigned i = TreeSearch([](unsigned k) { return kStaticDescs[k].mClassKey; }, kNumStaticDescs, classKey);
    return i < kNumStaticDescs ? &kStaticDescs[i] : nullptr;
}

const TypeDesc& TypeDescOf(u32 typeKey) {
    const Database* db = Database::Get();
    return db ? db->GetTypeDesc(typeKey) : TypeDesc::kDefault;
}

const TypeDesc& IndexedTypeDesc(unsigned index) {
    const Database* db = Database::Get();
    return db ? db->GetIndexedTypeDesc(index) : TypeDesc::kDefault;
}

// Gives 0 when there is no database, from kDefault. The cast keeps 16 bits, so type indices have
// to stay below 65536.
u16 TypeIndexOf(u32 typeKey) { return u16(TypeDescOf(typeKey).mIndex); }

} // namespace Attrib
