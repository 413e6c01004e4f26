// Csis: the registry through which game code drives sound modules without
// linking to them. Producers register system blocks of named functions,
// classes and global variables; handles bind to those names by id and go
// stale (-3) when their system leaves; clients receive the calls as callbacks.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/memory/allocator.h"
#include "platform/os_types.h"
#include "sndlib/csis/csis_format.h"

namespace Csis {

constexpr int kOk = 0;
constexpr int kErrAlloc = -1;
constexpr int kErrUnbound = -3;
constexpr int kErrNoSubscriber = -4;
constexpr int kErrNotFound = -5;
constexpr int kErrNoEntry = -6;
constexpr int kErrInited = -7;

struct Parameter; // the caller's record, passed through unchanged
class Class;

struct InterfaceId {
    const char* mName;
    s16 mSystemId;
    s16 mEntryId;
};

// Client nodes: {next, previous}, then the callback and its user data.
struct ClientNode {
    ClientNode* mNext = nullptr;
    ClientNode* mPrev = nullptr;
};
struct FunctionClient : ClientNode {
    void (*mCallback)(Parameter* params, void* data) = nullptr;
    void* mData = nullptr;
};
struct ClassConstructorClient : ClientNode {
    void (*mCallback)(Class* instance, Parameter* params, void* data) = nullptr;
    void* mData = nullptr;
};
struct ClassDestructorClient : ClientNode {
    void (*mCallback)(Class* instance, void* data) = nullptr;
    void* mData = nullptr;
};
struct GlobalVariableClient : ClientNode {
    void (*mCallback)(const void* value, void* data) = nullptr; // value: the stored 32-bit word
    void* mData = nullptr;
};

// Handles: {entry, key}; unbound handles hold a negative key.
// 8 bytes, so that module banks hold them in place; entries lie below 4 GB.
template <class Entry>
struct HandleOf {
    HandleOf() { mEntry.SetRaw(0); }
    Ptr32<Entry> mEntry;
    s32 mKey = kErrUnbound;
    int Valid(); // 0, or the code of an unbound or stale handle (which it then reads unbound)
};
struct FunctionHandle : HandleOf<CsisFunctionEntry> {
    int Set(const InterfaceId* id);
    int SetFast(const InterfaceId* id);
};
struct ClassHandle : HandleOf<CsisClassEntry> {
    int Set(const InterfaceId* id);
    int SetFast(const InterfaceId* id);
};
struct GlobalVariableHandle : HandleOf<CsisGlobalEntry> {
    int SetFast(const InterfaceId* id);
};

// A class instance, from the core allocator; alive while referenced.
struct ClassData {
    CsisClassEntry* mClass = nullptr;
    int mRefCount = 1;
    ClientNode* mMemberDataClients = nullptr;
    ClientNode* mDestructorClients = nullptr;
    void SendParameters(Parameter* params);
};

class Class : public ClassData {
public:
    static int CreateInstance(ClassHandle* handle, Parameter* params, Class** out);
    static int CreateInstanceFast(ClassHandle* handle, Parameter* params, Class** out);
    int Release();
    int ReleaseFast();
    int GetRefCount(int* out) const;
    int SetMemberData(Parameter* params);
    int SetMemberDataFast(Parameter* params);

    static int SubscribeConstructorFast(ClassHandle* handle, ClassConstructorClient* client);
    static int UnsubscribeConstructor(ClassHandle* handle, ClassConstructorClient* client);
    static int UnsubscribeConstructorFast(ClassHandle* handle, ClassConstructorClient* client);
    int SubscribeDestructor(ClassDestructorClient* client);
    int SubscribeDestructorFast(ClassDestructorClient* client);
    int UnsubscribeDestructor(ClassDestructorClient* client);
    int UnsubscribeDestructorFast(ClassDestructorClient* client);
    int SubscribeMemberData(FunctionClient* client);
    int SubscribeMemberDataFast(FunctionClient* client);
    int UnsubscribeMemberData(FunctionClient* client);
    int UnsubscribeMemberDataFast(FunctionClient* client);

private:
    int DropReference(); // frees the instance at 0; the count left
};

namespace Function {
int Call(FunctionHandle* handle, Parameter* params);
int CallFast(FunctionHandle* handle, Parameter* params);
int Subscribe(FunctionHandle* handle, FunctionClient* client);
int SubscribeFast(FunctionHandle* handle, FunctionClient* client);
int Unsubscribe(FunctionHandle* handle, FunctionClient* client);
int UnsubscribeFast(FunctionHandle* handle, FunctionClient* client);
} // namespace Function

namespace GlobalVariable {
int Set(GlobalVariableHandle* handle, const void* value);
int SetFast(GlobalVariableHandle* handle, const void* value); // value: a 32-bit word
int SubscribeFast(GlobalVariableHandle* handle, GlobalVariableClient* client);
int UnsubscribeFast(GlobalVariableHandle* handle, GlobalVariableClient* client);
} // namespace GlobalVariable

namespace System {
int SetAllocator(Uq::Allocator::ICoreAllocator* core);
int SetAllocator(Uq::Allocator::IAllocator* general); // the general allocator, also before Init only
int Init();
bool IsInited();
void* Alloc(unsigned size);
void Free(void* p);
void Lock();
void Unlock();
bool TryLockFree(); // takes the lock only when no thread holds it, the caller included
// Callers hold the lock. The block must have passed CheckBlock (or come from
// a checked bank) and lie below 4 GB; it stays registered in place.
void Subscribe(void* block);
void Unsubscribe(void* block); // a block that is not registered changes nothing
// Whether `size` bytes at `block` make a system block that Subscribe can use:
// every table and name inside the block. The fault gives the offset.
bool CheckBlock(const void* block, u32 size, DataFault* fault);
// Whether a checked block declares no function, class or global at all.
bool IsEmptyBlock(const void* block);
// Tests only: back to the state at load (systems forgotten, allocators dropped).
void ResetForTests();
} // namespace System

s16 GenerateUniqueKeyId();

// The core and general allocators the interface uses (null before Init).
Uq::Allocator::ICoreAllocator* CoreAllocator();

} // namespace Csis
