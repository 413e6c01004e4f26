// The database object: class table, type table and the deferred deletion of
// collections and classes.
#include "sim/attrib/database.h"

#include "foundation/base/list.h"
#include "foundation/memory/fast_mem.h"
#include "foundation/utl/fast_vector.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/export_policy.h"

#include <cstring>
#include <new>

namespace Attrib {

Database* Database::sThis = nullptr;
bool gDatabaseSelfDestruct = false;

namespace {

// A bag entry. Native links make it 24 bytes rather than the console's 12.
struct BagNode : bNode {
    // The node does not record whether this is a collection or a class. The bag it sits in
    // decides, and CollectGarbage casts accordingly.
    const void* mObject;
};

bool sCollecting = false; // a pass is running: a nested request (a vault destroyed inside it) waits for it

} // namespace

class DatabasePrivate {
public:
    typedef VecHashMap<Key, Class, TablePolicy, 16> ClassTable;

    explicit DatabasePrivate(unsigned classSlots) : mClasses(classSlots) {}
    ~DatabasePrivate() {
        // Emptying a bag frees its nodes only; the objects still queued are not deleted here.
        EmptyBag(mCollectionBag, mNumQueuedCollections);
        EmptyBag(mClassBag, mNumQueuedClasses);
        // Descriptions are freed through the set, where each occurs once. mIndexed can hold the
        // same pointer twice, so freeing through it could free a description twice.
        for (TypeDesc* d : mTypeSet) FreeDesc(d);
        mTypeSet.clear();
        mIndexed.clear();
        mClasses.Clear(); // frees the storage; the classes themselves stay
    }

    static TypeDesc* NewDesc(const char* name, u32 size, u32 index) {
        return new (gFastMem.Alloc(sizeof(TypeDesc), "Attrib::TypeDesc")) TypeDesc(name, size, index);
    }
    static void FreeDesc(TypeDesc* d) { gFastMem.Free(d, sizeof(TypeDesc), "Attrib::TypeDesc"); }

    // The first description whose key is not below key.
    unsigned LowerBound(u32 key) const {
        // The range is halved until lo meets hi. With keys 10, 20, 30 and key 20, mid 1 sets hi to
        // 1, mid 0 sets lo to 1, and 1 is returned. A key above all others gives size(), so
        // callers test the bound before reading.
        unsigned lo = 0, hi = mTypeSet.size();
        while (lo < hi) {
            const unsigned mid = (lo + hi) / 2;
            if (mTypeSet[mid]->mKey < key) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
    // Inserts d unless its key is present; returns the set's description for the key.
    TypeDesc* Insert(TypeDesc* d) {
        const unsigned at = LowerBound(d->mKey);
        if (at < mTypeSet.size() && mTypeSet[at]->mKey == d->mKey) {
            // d is gone after this, so callers must go on with the returned pointer and not with
            // the one they passed in.
            FreeDesc(d);
            return mTypeSet[at];
        }
        // push_back only makes room; the loop then shifts the tail up by one. Inserting 20 into
        // 10, 30 gives 10, 30, 20, then 10, 30, 30, and finally 10, 20, 30.
        mTypeSet.push_back(d);
        for (unsigned i = mTypeSet.size() - 1; i > at; --i) mTypeSet[i] = mTypeSet[i - 1];
        mTypeSet[at] = d;
        return d;
    }

    void QueueForDelete(bList& bag, unsigned& count, const void* object) {
        // The bag is searched from front to back so that an object is queued at most once; a
        // second node would make CollectGarbage touch an object it has already deleted.
        for (bNode* n = bag.GetHead(); n != bag.EndOfList(); n = n->GetNext())
            if (static_cast<BagNode*>(n)->mObject == object) return;
        BagNode* node = new (gFastMem.Alloc(sizeof(BagNode), "Attrib::GarbageBag")) BagNode;
        node->mObject = object;
        bag.AddTail(node);
        ++count;
    }
    // Takes the front object off the bag.
    const void* PopFront(bList& bag, unsigned& count) {
        // The bag must not be empty: the head is taken for a BagNode without a test.
        BagNode* node = static_cast<BagNode*>(bag.GetHead());
        const void* object = node->mObject;
        node->Remove();
        // The node was built by placement new in memory from gFastMem, so its destructor is called
        // by hand and the block goes back with the same size and name.
        node->~BagNode();
        gFastMem.Free(node, sizeof(BagNode), "Attrib::GarbageBag");
        --count;
        return object;
    }
    void EmptyBag(bList& bag, unsigned& count) {
        while (!bag.IsEmpty()) PopFront(bag, count);
    }

    ClassTable mClasses;
    UTL::FastVector<TypeDesc*> mTypeSet; // sorted by key, unsigned
    // The position is the type index used by entries and arrays. Position 0 holds the fallback
    // description.
    UTL::FastVector<TypeDesc*> mIndexed; // by index; entries point into the set
    bList mCollectionBag;
    bList mClassBag;
    unsigned mNumQueuedCollections = 0;
    unsigned mNumQueuedClasses = 0;
};

void* Database::operator new(size_t size) { return Attrib::Alloc(unsigned(size)); }
void Database::operator delete(void* p, size_t size) { Attrib::Free(p, unsigned(size)); }

Database::Database(const DatabaseLoadData& data) {
    // The slot count is capped, so a request for 0x12345 classes gets 0xFFFF slots.
    const unsigned slots = data.mNumClasses > 0xFFFF ? 0xFFFF : data.mNumClasses;
    mPrivate = new (Attrib::Alloc(sizeof(DatabasePrivate))) DatabasePrivate(slots);
    DatabasePrivate& p = *mPrivate;
    // The fallback goes in first so that it takes index 0, which both lookups return for something
    // unknown. Types from the load data therefore start at index 1.
    TypeDesc* fallback = p.Insert(DatabasePrivate::NewDesc("", 0, 0));
    p.mIndexed.push_back(fallback);
    const char* name = data.mTypeNames.Get();
    const u32* sizes = data.TypeSizes();
    for (u32 i = 0; i < data.mNumTypes; ++i) {
        TypeDesc* d = DatabasePrivate::NewDesc(name, sizes[i], p.mIndexed.size());
        // A position is used up even when the name repeats. For the names a, b, a, positions 1 and
        // 3 share the first description, and b keeps position 2, so indices still follow the order
        // of the load data.
        p.mIndexed.push_back(p.Insert(d));
        // The names lie one after another, each closed by a zero byte, so the next begins one past
        // the end of this one.
        name += std::strlen(name) + 1;
    }
}

Database::~Database() {
    // mPrivate was built by placement new, so it is destroyed by hand and freed with the size it
    // was allocated with.
    mPrivate->~DatabasePrivate();
    Attrib::Free(mPrivate, sizeof(DatabasePrivate));
}

Class* Database::GetClass(Key classKey) const { return mPrivate->mClasses.Find(classKey); }
Key Database::GetFirstClass() const { return ScanForValidKey(mPrivate->mClasses, -1); }
Key Database::GetNextClass(Key classKey) const {
    const unsigned i = mPrivate->mClasses.FindIndex(classKey);
    // A key no longer in the table gives 0, which ends a walk. Code stepping through the classes
    // must therefore not remove the current one before asking for the next.
    if (!mPrivate->mClasses.ValidIndex(i)) return 0;
    return ScanForValidKey(mPrivate->mClasses, int(i));
}
unsigned Database::GetNumClasses() const { return mPrivate->mClasses.size(); }

bool Database::AddClass(Class* cls) { return mPrivate->mClasses.Add(cls->GetKey(), cls); }

void Database::RemoveClass(Class* cls) {
    const unsigned i = mPrivate->mClasses.FindIndex(cls->GetKey());
    // The pointer is compared as well as the key, so a class that AddClass refused because its key
    // was taken does not remove the one that holds the key.
    if (mPrivate->mClasses.ValidIndex(i) && mPrivate->mClasses.GetNode(i).mValue == cls) mPrivate->mClasses.RemoveIndex(i);
}

void Database::Delete(const Collection* collection) {
    mPrivate->QueueForDelete(mPrivate->mCollectionBag, mPrivate->mNumQueuedCollections, collection);
}

void Database::Delete(const Class* cls) { mPrivate->QueueForDelete(mPrivate->mClassBag, mPrivate->mNumQueuedClasses, cls); }

unsigned Database::GetNumQueuedCollections() const { return mPrivate->mNumQueuedCollections; }
unsigned Database::GetNumQueuedClasses() const { return mPrivate->mNumQueuedClasses; }

void Database::CollectGarbage() {
    Database* db = sThis;
    if (db == nullptr || sCollecting) return;
    sCollecting = true;
    DatabasePrivate& p = *db->mPrivate;
    // Deleting one object can queue others in either bag, so both are tried until neither holds
    // anything. A private copy can release its parent and the parent its class, and all three go
    // in one pass.
    while (!p.mCollectionBag.IsEmpty() || !p.mClassBag.IsEmpty()) {
        while (!p.mCollectionBag.IsEmpty()) {
            // The node stays at the front while its object is deleted, so a
            // request to queue the object again finds it there.
            const Collection* c = static_cast<const Collection*>(static_cast<BagNode*>(p.mCollectionBag.GetHead())->mObject);
            // The count is read now, not when the object was queued: one that was referenced again
            // in the meantime just leaves the bag.
            if (c->GetRefCount() == 0) const_cast<Collection*>(c)->Delete();
            // New requests join at the tail, so the front node is still the one handled above and
            // popping it removes the right entry.
            p.PopFront(p.mCollectionBag, p.mNumQueuedCollections);
        }
        while (!p.mClassBag.IsEmpty()) {
            const Class* cls = static_cast<const Class*>(static_cast<BagNode*>(p.mClassBag.GetHead())->mObject);
            if (cls->GetRefCount() == 0) const_cast<Class*>(cls)->Delete();
            p.PopFront(p.mClassBag, p.mNumQueuedClasses);
        }
    }
    sCollecting = false;
    // The database goes only after both bags are empty and their objects have been dealt with, and
    // sThis is cleared so that Get returns null from then on.
    if (gDatabaseSelfDestruct) {
        db->DumpContents(0);
        delete db;
        sThis = nullptr;
        gDatabaseSelfDestruct = false;
    }
}

void Database::DumpContents(int) const {}

const TypeDesc& Database::GetTypeDesc(Key typeKey) const {
    const unsigned at = mPrivate->LowerBound(typeKey);
    if (at < mPrivate->mTypeSet.size() && mPrivate->mTypeSet[at]->mKey == typeKey) return *mPrivate->mTypeSet[at];
    // An unknown key yields the fallback description of size 0, so callers get a valid reference
    // and can recognise the case by its size.
    return *mPrivate->mIndexed[0];
}

const TypeDesc& Database::GetIndexedTypeDesc(unsigned index) const {
    return index < mPrivate->mIndexed.size() ? *mPrivate->mIndexed[index] : *mPrivate->mIndexed[0];
}

// The fallback is counted too: load data with 5 types gives 6.
unsigned Database::GetNumIndexedTypes() const { return mPrivate->mIndexed.size(); }

} // namespace Attrib
