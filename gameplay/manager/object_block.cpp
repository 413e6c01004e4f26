// Building and destroying the object block of a vault: kinds in the order
// handlers, states, activities, characters, markers, triggers, track layouts,
// each kind's instances at its padded size, then their connection slices.
#include "gameplay/manager/object_block.h"

#include "gameplay/manager/gvault.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"
#include "sim/attrib/database.h"
#include "sim/attrib/vault.h"

#include <new>

namespace {

// Measures, builds and tears down a vault's runtime instances inside one storage buffer. Measuring
// and building walk the same filtered collections, so their byte counts agree as long as the
// collections do not change in between. GVault places the block object at the start of its
// storage; the block fills the bytes behind it, kind after kind, and records each kind's start,
// count and stride. Teardown works from those records and does not walk the collections again.
template <class T>
struct KindTemplate;
// The primary template has no body, so using ForEachInstanceOf with a class that has no line here
// fails to compile.
template <> struct KindTemplate<GHandler> { static constexpr u32 kKey = Gameplay::kHandlerTemplateKey; };
template <> struct KindTemplate<GState> { static constexpr u32 kKey = Gameplay::kStateTemplateKey; };
template <> struct KindTemplate<GActivity> { static constexpr u32 kKey = Gameplay::kActivityTemplateKey; };
template <> struct KindTemplate<GCharacter> { static constexpr u32 kKey = Gameplay::kCharacterTemplateKey; };
template <> struct KindTemplate<GMarker> { static constexpr u32 kKey = Gameplay::kMarkerTemplateKey; };
template <> struct KindTemplate<GTrigger> { static constexpr u32 kKey = Gameplay::kTriggerTemplateKey; };
template <> struct KindTemplate<GTrackLayout> { static constexpr u32 kKey = Gameplay::kTrackLayoutTemplateKey; };

// Adds in 64 bits, so a large size does not wrap before it is rounded. 216 gives 224, 224 stays
// 224, and 0 stays 0, which is why an empty kind takes no room.
constexpr unsigned RoundUp16(u64 n) { return unsigned((n + 15) & ~u64(15)); }

// Calls f(collection key) for each collection of the vault that is an instance
// of T's template, in class walk order.
template <class T, class F>
void ForEachInstanceOf(const GVault* vault, F&& f) {
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(Gameplay::kClassKey) : nullptr;
    if (cls == nullptr || vault == nullptr || vault->GetAttribVault() == nullptr) return;
    const Attrib::Gen::gameplay templ(KindTemplate<T>::kKey, 0);
    if (!templ.IsValid()) return;
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const Attrib::Collection* c = cls->GetCollection(k);
        // The class walk covers collections of other vaults too; without this test a vault would
        // build instances that belong to another one.
        if (!Attrib::IsSourceVault(c, vault->GetAttribVault())) continue;
        if (GObjectBlock::CollectionIsInstanceOfTemplate(Attrib::Gen::gameplay(c, 0), templ)) f(k);
    }
}

} // namespace

unsigned GObjectBlock::PaddedSizeOf(GameplayObjType kind) {
    switch (kind) {
    case kGameplayObjType_Activity: return GetPaddedObjectSize<GActivity>();
    case kGameplayObjType_Handler: return GetPaddedObjectSize<GHandler>();
    case kGameplayObjType_State: return GetPaddedObjectSize<GState>();
    case kGameplayObjType_Character: return GetPaddedObjectSize<GCharacter>();
    case kGameplayObjType_Trigger: return GetPaddedObjectSize<GTrigger>();
    case kGameplayObjType_Marker: return GetPaddedObjectSize<GMarker>();
    case kGameplayObjType_TrackLayout: return GetPaddedObjectSize<GTrackLayout>();
    default: return 0;
    }
}

template <class T>
unsigned GObjectBlock::FindInstances(const GVault* vault, AttribKeyList* keys, unsigned* count, unsigned* connections) {
    u64 instances = 0, links = 0;
    ForEachInstanceOf<T>(vault, [&](u32 key) {
        // A full list drops the key, but the instance is still counted, so the count output can be
        // larger than the number of keys stored.
        if (keys) keys->Append(key);
        ++instances;
        links += CalcNumConnections(key);
    });
    if (count) *count += unsigned(instances);
    if (connections) *connections += unsigned(links);
    // Must match the layout CreateObjects writes. Two instances of 96 bytes with three 8-byte
    // links in all need 192 + 24 = 216 bytes, rounded to 224.
    return RoundUp16(instances * GetPaddedObjectSize<T>() + links * sizeof(GRuntimeInstance::ConnectedInstance));
}

template <class T>
unsigned GObjectBlock::CreateObjects(GVault* vault, u8* address) {
    const unsigned padded = GetPaddedObjectSize<T>();
    unsigned n = 0;
    ForEachInstanceOf<T>(vault, [&](u32 key) { new (address + n++ * padded) T(key); });
    // The slices start behind the last instance, an address known only once all instances of the
    // kind are built. Hence the second loop, which hands each instance its share in build order.
    auto* slice = reinterpret_cast<GRuntimeInstance::ConnectedInstance*>(address + n * padded);
    for (unsigned i = 0; i < n; ++i) {
        T* instance = reinterpret_cast<T*>(address + i * padded);
        const unsigned links = CalcNumConnections(instance->GetCollection());
        instance->SetConnectionBuffer(slice, links);
        slice += links;
    }
    // DeleteObjects finds the instances through these three values, and GVault adds up the counts.
    mCounts[T::kType] = n;
    mSizes[T::kType] = padded;
    mFirst[T::kType] = address;
    return RoundUp16(u64(reinterpret_cast<u8*>(slice) - address));
}

template <class T>
void GObjectBlock::DeleteObjects() {
    // A kind that was never built has a count of 0, so nothing is destroyed. The connection slices
    // are plain storage and are not touched.
    for (unsigned i = 0; i < mCounts[T::kType]; ++i)
        reinterpret_cast<T*>(mFirst[T::kType] + i * mSizes[T::kType])->~T();
    mCounts[T::kType] = 0;
    mSizes[T::kType] = 0;
    mFirst[T::kType] = nullptr;
}

unsigned GObjectBlock::MeasureStorage(const GVault* vault) {
    u64 bytes = 0;
    bytes += FindInstances<GHandler>(vault, nullptr, nullptr, nullptr);
    bytes += FindInstances<GState>(vault, nullptr, nullptr, nullptr);
    bytes += FindInstances<GActivity>(vault, nullptr, nullptr, nullptr);
    bytes += FindInstances<GCharacter>(vault, nullptr, nullptr, nullptr);
    bytes += FindInstances<GMarker>(vault, nullptr, nullptr, nullptr);
    bytes += FindInstances<GTrigger>(vault, nullptr, nullptr, nullptr);
    bytes += FindInstances<GTrackLayout>(vault, nullptr, nullptr, nullptr);
    return unsigned(bytes) + kObjectBlockDataOffset;
}

bool GObjectBlock::Initialize(unsigned size) {
    // The vault's collections can have changed since the storage was measured
    // (only a vault loaded as measured is built): refuse rather than overrun.
    if (MeasureStorage(mVault) - kObjectBlockDataOffset > size) return false;
    u8* at = mData;
    // Each call returns a multiple of 16, so every kind starts at the same alignment as the data
    // itself.
    at += CreateObjects<GHandler>(mVault, at);
    at += CreateObjects<GState>(mVault, at);
    at += CreateObjects<GActivity>(mVault, at);
    at += CreateObjects<GCharacter>(mVault, at);
    at += CreateObjects<GMarker>(mVault, at);
    at += CreateObjects<GTrigger>(mVault, at);
    at += CreateObjects<GTrackLayout>(mVault, at);
    return true;
}

GObjectBlock::~GObjectBlock() {
    // Kinds go in the reverse of the order in which Initialize builds them.
    DeleteObjects<GTrackLayout>();
    DeleteObjects<GTrigger>();
    DeleteObjects<GMarker>();
    DeleteObjects<GCharacter>();
    DeleteObjects<GActivity>();
    DeleteObjects<GState>();
    DeleteObjects<GHandler>();
    mVault = nullptr;
    mData = nullptr;
    // The world's fire-on-exit triggers are cleared here once the trigger code
    // registers gameplay triggers with the world.
}

// ---- GVault ------------------------------------------------------------------

GVault::~GVault() {
    if (IsLoaded() || mAllocator != nullptr || mResidentData != nullptr) Unload();
    else DestroyGameplayObjects();
}

bool GVault::CreateGameplayObjects() {
    if (mObjectBlock != nullptr) return true;
    // The size check also keeps the subtraction below from wrapping around when the storage is
    // smaller than the block object.
    if (mAttribVault == nullptr || mObjectStorage == nullptr || mObjectStorageSize < kObjectBlockDataOffset) return false;
    u8* storage = static_cast<u8*>(mObjectStorage);
    GObjectBlock* block = new (storage) GObjectBlock(this, storage + kObjectBlockDataOffset);
    if (!block->Initialize(mObjectStorageSize - kObjectBlockDataOffset)) {
        // The block was built by placement new, so it is ended by a direct destructor call and its
        // memory is not freed. Initialize refuses before the first instance, so all counts are
        // still 0 here.
        block->~GObjectBlock();
        return false;
    }
    mObjectBlock = block;
    mObjectCount = 0;
    for (unsigned k = 0; k < kGameplayObjType_Count; ++k) mObjectCount += block->GetCount(GameplayObjType(k));
    return true;
}

void GVault::DestroyGameplayObjects() {
    if (mObjectBlock == nullptr) return;
    mObjectBlock->~GObjectBlock();
    // With the pointer cleared, a second call does nothing and CreateGameplayObjects can build in
    // the same storage again.
    mObjectBlock = nullptr;
}
