// The Csis registry: system registration, binding handles by name and id,
// calls to function clients, class instances and global variables, and the
// allocator adaptors between the two allocator interfaces.
#include "sndlib/csis/csis.h"

#include "platform/os_thread.h"

#include <cstring>
#include <new>

namespace {

// Guards the registry state below. The plain methods take it through Locked; the Fast ones take no
// lock, so their caller must hold it wherever threads share the registry. Client callbacks run
// inside the call, and so under whatever lock the caller took.
OSMutex gMutexHandle;
CsisSystemBlock* gSystems = nullptr; // most recently registered first
// The last key handed out; 0 means none yet.
s16 gUniqueKeyId = 0;
// Init fills in whichever of the two allocators was not supplied with an adaptor over the other.
// The two flags below say which pointer is such an adaptor and has to be torn down here; supplied
// allocators are never destroyed.
Uq::Allocator::ICoreAllocator* gpCoreAllocator = nullptr;
Uq::Allocator::IAllocator* gpAllocator = nullptr;
bool gCoreIsAdaptor = false;    // gpCoreAllocator was made here
bool gGeneralIsAdaptor = false; // gpAllocator was made here
bool gIsInited = false;
// Stays set through ResetForTests, so the mutex is initialised once for the whole run.
bool gMutexReady = false;

const char kAllocName[] = "CsisAlloc";

// The general allocator presented as a core allocator.
class ICoreToIAllocatorAdaptor final : public Uq::Allocator::ICoreAllocator {
public:
    explicit ICoreToIAllocatorAdaptor(Uq::Allocator::IAllocator* a) : mAllocator(a) {}
    void* Alloc(unsigned long size, const char*, unsigned) override { return Ask(size); }
    void* Alloc(unsigned long size, const char*, unsigned, unsigned, unsigned) override { return Ask(size); }
    void Free(void* p, unsigned long) override { mAllocator->Free(p, 0); }

private:
    // Both Alloc forms end here: only the size is passed on, and the request carries the fixed
    // name. The tag pair is a local, so it is valid only during the call.
    void* Ask(unsigned long size) {
        Uq::TagValuePair name{Uq::kTagName, reinterpret_cast<uintptr_t>(kAllocName), nullptr};
        return mAllocator->Alloc(size, name);
    }
    Uq::Allocator::IAllocator* mAllocator;
};

// The core allocator presented as a general allocator; it lives in memory of
// the core allocator and frees itself there on Release.
class IAllocatorToICoreAdaptor final : public Uq::Allocator::IAllocator {
public:
    explicit IAllocatorToICoreAdaptor(Uq::Allocator::ICoreAllocator* a) : mAllocator(a) {}
    void* Alloc(unsigned long size, const Uq::TagValuePair&) override { return mAllocator->Alloc(size, kAllocName, 1); }
    void Free(void* p, unsigned long size) override { mAllocator->Free(p, size); }
    // References are not counted, so the first Release destroys the adaptor.
    int AddRef() override { return 0; }
    int Release() override {
        // Copied out first, because mAllocator may not be read once the destructor has run, and
        // the core allocator is still needed to free this memory.
        Uq::Allocator::ICoreAllocator* core = mAllocator;
        this->~IAllocatorToICoreAdaptor();
        core->Free(this, 0);
        return 0;
    }

private:
    Uq::Allocator::ICoreAllocator* mAllocator;
};

// The core-to-general adaptor needs no heap: the general allocator may be
// the pooled heap itself, so it sits in static storage.
alignas(ICoreToIAllocatorAdaptor) unsigned char sCoreAdaptorStore[sizeof(ICoreToIAllocatorAdaptor)];

// A general adaptor goes first, since its Release returns its memory to the core allocator. A core
// adaptor sits in static storage, so only its destructor is run and nothing is freed.
void DropAdaptors() {
    if (gGeneralIsAdaptor && gpAllocator) gpAllocator->Release();
    if (gCoreIsAdaptor && gpCoreAllocator) gpCoreAllocator->~ICoreAllocator();
    if (gGeneralIsAdaptor) gpAllocator = nullptr;
    if (gCoreIsAdaptor) gpCoreAllocator = nullptr;
    gGeneralIsAdaptor = gCoreIsAdaptor = false;
}

// Called from Lock and TryLockFree as well as Init, so the lock works before Init. The flag keeps
// a later call from initialising a mutex that may be held.
void EnsureMutex() {
    if (gMutexReady) return;
    OSInitMutex(&gMutexHandle);
    gMutexReady = true;
}

// Holds the registry lock for a scope, so each early return releases it. A copy would unlock a
// second time, hence the deleted copy operations.
struct Locked {
    Locked() { Csis::System::Lock(); }
    ~Locked() { Csis::System::Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Adds at the front, so callbacks run newest subscriber first. Head is either a plain pointer or
// an entry's 32-bit pointer. The node belongs to the client and must stay in place, and in no
// other list, until it is removed.
template <class Head>
void PushClient(Head& head, Csis::ClientNode* n) {
    Csis::ClientNode* first = head;
    n->mNext = first;
    n->mPrev = nullptr;
    if (first) first->mPrev = n;
    head = n;
}
// A node in no list (or another one) leaves the list as it is.
template <class Head>
void CsisRemoveClient(Head& head, Csis::ClientNode* n) {
    // A node with a predecessor is unlinked through its neighbours alone. Without one it is either
    // the first node here or not listed, which the comparison with head decides.
    if (n->mPrev) {
        n->mPrev->mNext = n->mNext;
    } else {
        if (static_cast<Csis::ClientNode*>(head) != n) return;
        head = n->mNext;
    }
    if (n->mNext) n->mNext->mPrev = n->mPrev;
    // Cleared links make a second removal harmless: mPrev is null and head is a different node, so
    // the list stays as it is.
    n->mNext = n->mPrev = nullptr;
}

// This word is what a handle remembers as its key. Its upper half is the entry id that FindIn
// compares.
s32 KeyWord(const u8* entryId) { return static_cast<s32>(CsisBe(entryId, 4)); }

u16 CsisCount(const u8* p) { return static_cast<u16>(CsisBe(p, 2)); }

// Linear search for the first entry where both id and name match; the id is compared first because
// it is cheaper than the string. A null name on either side matches nothing.
template <class Entry>
Entry* FindIn(Entry* table, unsigned count, const Csis::InterfaceId* id) {
    for (unsigned i = 0; i < count; ++i) {
        Entry* e = &table[i];
        if (static_cast<s16>(CsisBe(e->mEntryId, 2)) != id->mEntryId) continue;
        // A retired entry reads as id -1, so a request for id -1 would otherwise find it.
        if (KeyWord(e->mEntryId) == -1) continue;
        const char* name = e->mName.Get();
        if (name && id->mName && std::strcmp(name, id->mName) == 0) return e;
    }
    return nullptr;
}

// The first pass looks only in systems with the requested system id; the second accepts any
// system, so an entry with the right id and name is still found under another system id. Within a
// pass the most recently registered system wins. On failure the handle keeps its former binding.
template <class Entry, class Pick>
int Bind(Csis::HandleOf<Entry>* handle, const Csis::InterfaceId* id, Pick pick) {
    if (!id) return Csis::kErrNotFound;
    for (int pass = 0; pass < 2; ++pass) {
        for (CsisSystemBlock* s = gSystems; s; s = s->mNext.Get()) {
            if (pass == 0 && static_cast<s16>(CsisBe(s->mSystemId, 2)) != id->mSystemId) continue;
            Entry* e = pick(s);
            if (!e) continue;
            handle->mEntry.Set(e);
            // The key is a snapshot: Valid later compares it with the entry to notice that the
            // system has left.
            handle->mKey = KeyWord(e->mEntryId);
            return Csis::kOk;
        }
    }
    return Csis::kErrNotFound;
}

// Instances are placed in raw allocator memory, so the destructor is called by hand before the
// memory goes back.
void FreeInstance(Csis::Class* c) {
    c->~Class();
    if (gpCoreAllocator)
        gpCoreAllocator->Free(c, 0);
    else if (gpAllocator)
        gpAllocator->Free(c, 0);
}

} // namespace

namespace Csis {

template <class Entry>
int HandleOf<Entry>::Valid() {
    // A negative key is itself the error code, and it is returned before the entry is touched.
    if (mKey < 0) return mKey;
    if (!mEntry) return kErrNoEntry;
    // Reads the entry in the system's block, so that memory must stay readable after Unsubscribe
    // for as long as bound handles may still be checked. Storing -3 on a mismatch makes later
    // calls stop at the first test without reading the entry again.
    if (KeyWord(mEntry->mEntryId) != mKey) {
        mKey = kErrUnbound;
        return kErrUnbound;
    }
    return kOk;
}
// The body of Valid is in this source file, so other files can link against it only through
// explicit instantiations.
template struct HandleOf<CsisFunctionEntry>;
template struct HandleOf<CsisGlobalEntry>;

// Keys run from 1 to 32767 and then start again at 1, so 0 and negative values are never handed
// out.
s16 GenerateUniqueKeyId() {
    gUniqueKeyId = static_cast<s16>(gUniqueKeyId == 32767 ? 1 : gUniqueKeyId + 1);
    return gUniqueKeyId;
}

Uq::Allocator::ICoreAllocator* CoreAllocator() { return gpCoreAllocator; }

// ---- handles -------------------------------------------------------------

int FunctionHandle::SetFast(const InterfaceId* id) {
    // Bind rejects a null id before it calls the lambda, which reads id without a check.
    return Bind(this, id, [id](CsisSystemBlock* s) { return FindIn(s->mFunctions.Get(), CsisCount(s->mFunctionCount), id); });
}
int FunctionHandle::Set(const InterfaceId* id) {
    Locked lock;
    return SetFast(id);
}
int ClassHandle::SetFast(const InterfaceId* id) {
    return Bind(this, id, [id](CsisSystemBlock* s) { return FindIn(s->mClasses.Get(), CsisCount(s->mClassCount), id); });
}
int ClassHandle::Set(const InterfaceId* id) {
    Locked lock;
    return SetFast(id);
}
int GlobalVariableHandle::SetFast(const InterfaceId* id) {
    return Bind(this, id, [id](CsisSystemBlock* s) { return FindIn(s->mGlobals.Get(), CsisCount(s->mGlobalCount), id); });
}

// ---- functions -----------------------------------------------------------

int Function::CallFast(FunctionHandle* handle, Parameter* params) {
    if (int v = handle->Valid()) return v;
    ClientNode* n = handle->mEntry->mClients.Get();
    // An empty list is reported as -4, unlike sends to class instances and global variables, which
    // succeed with nobody listening. A client with a null callback still counts as a subscriber.
    if (!n) return kErrNoSubscriber;
    while (n) {
        // The successor is saved before the callback, so a callback may remove its own node but
        // must not remove the one after it. A client added during the walk goes to the front and
        // is first called next time.
        ClientNode* next = n->mNext; // a client may unsubscribe itself
        auto* c = static_cast<FunctionClient*>(n);
        if (c->mCallback) c->mCallback(params, c->mData);
        n = next;
    }
    return kOk;
}
int Function::Call(FunctionHandle* handle, Parameter* params) {
    Locked lock;
    return CallFast(handle, params);
}
int Function::SubscribeFast(FunctionHandle* handle, FunctionClient* client) {
    if (int v = handle->Valid()) return v;
    PushClient(handle->mEntry->mClients, client);
    return kOk;
}
int Function::Subscribe(FunctionHandle* handle, FunctionClient* client) {
    Locked lock;
    return SubscribeFast(handle, client);
}
int Function::UnsubscribeFast(FunctionHandle* handle, FunctionClient* client) {
    // Once the system has left, this returns the stale code and does not touch the client's links.
    if (int v = handle->Valid()) return v;
    CsisRemoveClient(handle->mEntry->mClients, client);
    return kOk;
}
int Function::Unsubscribe(FunctionHandle* handle, FunctionClient* client) {
    Locked lock;
    return UnsubscribeFast(handle, client);
}

// ---- classes -------------------------------------------------------------

void ClassData::SendParameters(Parameter* params) {
    // Same walk as CallFast, with the same rule for callbacks: they may remove their own node, not
    // the following one.
    for (ClientNode* n = mMemberDataClients; n;) {
        ClientNode* next = n->mNext;
        auto* c = static_cast<FunctionClient*>(n);
        if (c->mCallback) c->mCallback(params, c->mData);
        n = next;
    }
}

int Class::CreateInstanceFast(ClassHandle* handle, Parameter* params, Class** out) {
    // Cleared first, so every failure leaves the caller with null.
    if (out) *out = nullptr;
    if (int v = handle->Valid()) return v;
    void* mem = nullptr;
    // With no core allocator mem stays null and the call fails with -1, just as when the
    // allocation itself fails.
    if (gpCoreAllocator) mem = gpCoreAllocator->Alloc(sizeof(Class), kAllocName, 1);
    if (!mem) return kErrAlloc;
    Class* c = new (mem) Class();
    c->mClass = handle->mEntry;
    // Constructor clients may subscribe to the instance (adding references).
    for (ClientNode* n = handle->mEntry->mClients.Get(); n;) {
        ClientNode* next = n->mNext;
        auto* k = static_cast<ClassConstructorClient*>(n);
        if (k->mCallback) k->mCallback(c, params, k->mData);
        n = next;
    }
    // Sent after the constructor clients have run, so a client that subscribes to member data in
    // its constructor callback already receives the creation parameters.
    c->SendParameters(params);
    if (out) *out = c;
    return kOk;
}
int Class::CreateInstance(ClassHandle* handle, Parameter* params, Class** out) {
    Locked lock;
    return CreateInstanceFast(handle, params, out);
}

// At 0 the instance is gone on return, so callers must not touch a member afterwards; the count is
// returned from a local for that reason.
int Class::DropReference() {
    int left = --mRefCount;
    if (left <= 0) FreeInstance(this);
    return left;
}

// The destructor clients are told on each call, even if references remain. With the creator, one
// destructor client and one member data client the count is 3: if the callbacks unsubscribe both,
// the final drop goes from 1 to 0 and frees the instance; if they don't, 2 remain and it lives
// until they do.
int Class::ReleaseFast() {
    // The creator's reference keeps the instance alive through the walk,
    // whatever the clients unsubscribe.
    for (ClientNode* n = mDestructorClients; n;) {
        ClientNode* next = n->mNext;
        auto* d = static_cast<ClassDestructorClient*>(n);
        if (d->mCallback) d->mCallback(this, d->mData);
        n = next;
    }
    DropReference();
    return kOk;
}
int Class::Release() {
    Locked lock;
    return ReleaseFast();
}
int Class::GetRefCount(int* out) const {
    if (out) *out = mRefCount;
    return kOk;
}
int Class::SetMemberDataFast(Parameter* params) {
    SendParameters(params);
    return kOk;
}
int Class::SetMemberData(Parameter* params) {
    Locked lock;
    return SetMemberDataFast(params);
}

// Constructor clients hang on the class entry, not on an instance: they hold no reference and hear
// only of instances created later.
int Class::SubscribeConstructorFast(ClassHandle* handle, ClassConstructorClient* client) {
    if (int v = handle->Valid()) return v;
    PushClient(handle->mEntry->mClients, client);
    return kOk;
}
int Class::UnsubscribeConstructorFast(ClassHandle* handle, ClassConstructorClient* client) {
    if (int v = handle->Valid()) return v;
    CsisRemoveClient(handle->mEntry->mClients, client);
    return kOk;
}
int Class::UnsubscribeConstructor(ClassHandle* handle, ClassConstructorClient* client) {
    Locked lock;
    return UnsubscribeConstructorFast(handle, client);
}
// Each subscription holds a reference, so the instance outlives the creator's Release until the
// client unsubscribes.
int Class::SubscribeDestructorFast(ClassDestructorClient* client) {
    PushClient(mDestructorClients, client);
    ++mRefCount;
    return kOk;
}
int Class::SubscribeDestructor(ClassDestructorClient* client) {
    Locked lock;
    return SubscribeDestructorFast(client);
}
// Must be called exactly once for each subscription, because the reference is dropped whether or
// not the node was listed. The node is unlinked first, since the drop may free the instance along
// with its list head.
int Class::UnsubscribeDestructorFast(ClassDestructorClient* client) {
    CsisRemoveClient(mDestructorClients, client);
    DropReference();
    return kOk;
}
int Class::UnsubscribeDestructor(ClassDestructorClient* client) {
    Locked lock;
    return UnsubscribeDestructorFast(client);
}
int Class::SubscribeMemberDataFast(FunctionClient* client) {
    PushClient(mMemberDataClients, client);
    ++mRefCount;
    return kOk;
}
int Class::SubscribeMemberData(FunctionClient* client) {
    Locked lock;
    return SubscribeMemberDataFast(client);
}
// Pairs with SubscribeMemberDataFast in the same way; when this drops the last reference, the
// instance is freed before the call returns.
int Class::UnsubscribeMemberDataFast(FunctionClient* client) {
    CsisRemoveClient(mMemberDataClients, client);
    DropReference();
    return kOk;
}
int Class::UnsubscribeMemberData(FunctionClient* client) {
    Locked lock;
    return UnsubscribeMemberDataFast(client);
}

// ---- global variables ----------------------------------------------------

int GlobalVariable::SetFast(GlobalVariableHandle* handle, const void* value) {
    if (int v = handle->Valid()) return v;
    CsisGlobalEntry* e = handle->mEntry;
    s32 word;
    // Copied as raw bits, so value may be a float and needs no alignment, but it must point to 4
    // readable bytes. The comparison is bitwise too: setting -0.0f over 0.0f counts as a change,
    // and setting the same word again calls nobody.
    std::memcpy(&word, value, 4);
    if (word == e->mValue) return kOk;
    // Stored before the walk, and clients are given the address of the stored word, so a callback
    // that reads the variable sees the new value.
    e->mValue = word;
    for (ClientNode* n = e->mClients.Get(); n;) {
        ClientNode* next = n->mNext;
        auto* c = static_cast<GlobalVariableClient*>(n);
        if (c->mCallback) c->mCallback(&e->mValue, c->mData);
        n = next;
    }
    return kOk;
}
int GlobalVariable::Set(GlobalVariableHandle* handle, const void* value) {
    Locked lock;
    return SetFast(handle, value);
}
int GlobalVariable::SubscribeFast(GlobalVariableHandle* handle, GlobalVariableClient* client) {
    if (int v = handle->Valid()) return v;
    PushClient(handle->mEntry->mClients, client);
    // The new client gets the current value at once and need not wait for the next change to be in
    // step.
    if (client->mCallback) client->mCallback(&handle->mEntry->mValue, client->mData);
    return kOk;
}
int GlobalVariable::UnsubscribeFast(GlobalVariableHandle* handle, GlobalVariableClient* client) {
    if (int v = handle->Valid()) return v;
    CsisRemoveClient(handle->mEntry->mClients, client);
    return kOk;
}

// ---- the system ----------------------------------------------------------

int System::SetAllocator(Uq::Allocator::ICoreAllocator* core) {
    // After Init the adaptors and live allocations depend on the chosen pair, so a change is
    // refused with -7 and nothing is altered.
    if (gIsInited) return kErrInited;
    if (gGeneralIsAdaptor) {
        gpAllocator->Release();
        gpAllocator = nullptr;
        gGeneralIsAdaptor = false;
    }
    gpCoreAllocator = core;
    gCoreIsAdaptor = false;
    return kOk;
}
int System::SetAllocator(Uq::Allocator::IAllocator* general) {
    if (gIsInited) return kErrInited;
    if (gCoreIsAdaptor) {
        gpCoreAllocator->~ICoreAllocator();
        gpCoreAllocator = nullptr;
        gCoreIsAdaptor = false;
    }
    gpAllocator = general;
    gGeneralIsAdaptor = false;
    return kOk;
}

// Expects SetAllocator to have been called with at least one allocator. With none, or when the
// adaptor's memory can't be had, it still returns 0 and the missing pointer stays null.
int System::Init() {
    if (!gpCoreAllocator && gpAllocator) {
        gpCoreAllocator = new (sCoreAdaptorStore) ICoreToIAllocatorAdaptor(gpAllocator);
        gCoreIsAdaptor = true;
    } else if (gpCoreAllocator && !gpAllocator) {
        void* mem = gpCoreAllocator->Alloc(sizeof(IAllocatorToICoreAdaptor), kAllocName, 1);
        if (mem) {
            gpAllocator = new (mem) IAllocatorToICoreAdaptor(gpCoreAllocator);
            gGeneralIsAdaptor = true;
        }
    }
    EnsureMutex();
    // Forgets any system registered earlier, so systems have to be subscribed after Init.
    gSystems = nullptr;
    gIsInited = true;
    return kOk;
}
bool System::IsInited() { return gIsInited; }

// Gives null when there is no core allocator. Memory from here goes back through Free below, which
// ignores null.
void* System::Alloc(unsigned size) {
    Locked lock;
    return gpCoreAllocator ? gpCoreAllocator->Alloc(size, kAllocName, 1) : nullptr;
}
void System::Free(void* p) {
    Locked lock;
    if (p && gpCoreAllocator) gpCoreAllocator->Free(p, 0);
}
void System::Lock() {
    EnsureMutex();
    OSLockMutex(&gMutexHandle);
}
void System::Unlock() { OSUnlockMutex(&gMutexHandle); }
bool System::TryLockFree() {
    EnsureMutex();
    return PlatformTryLockFreeMutex(&gMutexHandle);
}

namespace {
// Turns a table from its stored form into its live form in place. The name field holds a
// big-endian offset from the block's start, which is read before the pointer overwrites it. The
// conversion works once on freshly loaded bytes: a second run would take the pointer for an
// offset.
template <class Entry>
void RegisterEntries(u8* base, Entry* table, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        Entry& e = table[i];
        // Whatever the loaded bytes held here is no list; every registration starts without
        // clients.
        e.mClients = nullptr;
        u32 nameOffset = CsisBe(reinterpret_cast<const u8*>(&e.mName), 4);
        e.mName.Set(reinterpret_cast<const char*>(base + nameOffset));
        // A fresh key makes handles stale when a new block is loaded at the same address with the
        // same entry ids.
        CsisPutBe(e.mUniqueKey, static_cast<u16>(GenerateUniqueKeyId()), 2);
    }
}
// All ones reads as key word -1, which matches no bound handle, so Valid reports -3, and FindIn
// skips the entry.
template <class Entry>
void RetireEntries(Entry* table, unsigned count) {
    for (unsigned i = 0; i < count; ++i) CsisPutBe(table[i].mEntryId, 0xFFFFFFFFu, 4);
}
// Compares addresses only and never reads through b, so it can be asked about a block before its
// contents are used.
bool Registered(const CsisSystemBlock* b) {
    for (const CsisSystemBlock* s = gSystems; s; s = s->mNext.Get())
        if (s == b) return true;
    return false;
}
} // namespace

// The tables follow the header back to back: functions, classes, then globals, so each starts
// where the entries before it end. The counts in the header are left big-endian, which is why they
// are decoded at each use.
void System::Subscribe(void* block) {
    auto* b = static_cast<CsisSystemBlock*>(block);
    if (Registered(b)) return;
    u8* base = static_cast<u8*>(block);
    unsigned nf = CsisCount(b->mFunctionCount), nc = CsisCount(b->mClassCount), ng = CsisCount(b->mGlobalCount);
    auto* functions = reinterpret_cast<CsisFunctionEntry*>(base + sizeof(CsisSystemBlock));
    auto* classes = reinterpret_cast<CsisClassEntry*>(base + CsisEntriesEnd(nf, 0, 0));
    auto* globals = reinterpret_cast<CsisGlobalEntry*>(base + CsisEntriesEnd(nf, nc, 0));
    b->mFunctions.Set(functions);
    b->mClasses.Set(classes);
    b->mGlobals.Set(globals);
    RegisterEntries(base, functions, nf);
    RegisterEntries(base, classes, nc);
    RegisterEntries(base, globals, ng);
    // Initial values are stored big-endian; they are put in the machine's order once, because
    // SetFast compares and hands out native words.
    for (unsigned i = 0; i < ng; ++i) globals[i].mValue = static_cast<s32>(CsisBe(reinterpret_cast<u8*>(&globals[i].mValue), 4));
    b->mPrev = nullptr;
    b->mNext = gSystems;
    if (gSystems) gSystems->mPrev = b;
    gSystems = b;
}

// Retires the entries so that bound handles notice, then unlinks the block. It does not free the
// block, and the client nodes keep their links.
void System::Unsubscribe(void* block) {
    auto* b = static_cast<CsisSystemBlock*>(block);
    if (!Registered(b)) return;
    RetireEntries(b->mFunctions.Get(), CsisCount(b->mFunctionCount));
    RetireEntries(b->mClasses.Get(), CsisCount(b->mClassCount));
    RetireEntries(b->mGlobals.Get(), CsisCount(b->mGlobalCount));
    CsisSystemBlock* prev = b->mPrev.Get();
    CsisSystemBlock* next = b->mNext.Get();
    // Without a predecessor the block is the head of the list, so gSystems itself has to move on.
    if (prev)
        prev->mNext = next;
    else
        gSystems = next;
    if (next) next->mPrev = prev;
    b->mNext = nullptr;
    b->mPrev = nullptr;
}

bool System::CheckBlock(const void* block, u32 size, DataFault* fault) {
    const u8* p = static_cast<const u8*>(block);
    // The size is tested before any header field is read.
    if (!p || size < sizeof(CsisSystemBlock))
        return SetDataFault(fault, 0, "system block of %u bytes is shorter than its 40-byte header", size);
    // Registration keeps addresses inside the block as 32-bit pointers, so the whole block has to
    // be reachable by them.
    if (!Ptr32<const u8>::Fits(p + size)) return SetDataFault(fault, 0, "system block lies above 4 GB");
    const auto* b = static_cast<const CsisSystemBlock*>(block);
    u32 nf = CsisCount(b->mFunctionCount), nc = CsisCount(b->mClassCount), ng = CsisCount(b->mGlobalCount);
    u32 end = CsisEntriesEnd(nf, nc, ng);
    if (end > size)
        return SetDataFault(fault, 10, "%u functions, %u classes and %u globals need %u bytes, the block has %u", nf,
                            nc, ng, end, size);
    // Checks the name offset stored at `at`. With entries ending at 100 in a 120-byte block,
    // offsets 100 to 119 pass while 99 and 120 fail. The terminator must also lie inside the
    // block, so that the strcmp in FindIn stops there.
    auto name = [&](u32 at) {
        u32 off = CsisBe(p + at, 4);
        // Behind the entries: registration rewrites the entries and the header.
        if (off < end || off >= size)
            return SetDataFault(fault, at, "name offset 0x%X outside the %u-byte block's names", off, size);
        if (!std::memchr(p + off, 0, size - off)) return SetDataFault(fault, at, "name at 0x%X runs past the block", off);
        return true;
    };
    // `at` runs on from the functions through the classes into the globals; functions and classes
    // share one loop because their entries have the same size. The first bad name ends the check.
    u32 at = sizeof(CsisSystemBlock);
    for (u32 i = 0; i < nf + nc; ++i, at += kCsisFunctionEntrySize)
        if (!name(at + offsetof(CsisFunctionEntry, mName))) return false;
    for (u32 i = 0; i < ng; ++i, at += kCsisGlobalEntrySize)
        if (!name(at + offsetof(CsisGlobalEntry, mName))) return false;
    return true;
}

// Works before and after registration, because registering never rewrites the counts.
bool System::IsEmptyBlock(const void* block) {
    const auto* b = static_cast<const CsisSystemBlock*>(block);
    return CsisCount(b->mFunctionCount) == 0 && CsisCount(b->mClassCount) == 0 && CsisCount(b->mGlobalCount) == 0;
}

void System::ResetForTests() {
    // Has to run while both pointers are still set, as an adaptor is reached through them and may
    // free itself through the core allocator. Systems are dropped without being retired, and keys
    // start again from 1.
    DropAdaptors();
    gpCoreAllocator = nullptr;
    gpAllocator = nullptr;
    gSystems = nullptr;
    gUniqueKeyId = 0;
    gIsInited = false;
}

} // namespace Csis
