// The listener registry and the delivery of collision records to it.
#include "sim/sim/sim_collision.h"

#include "foundation/memory/fast_mem.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/instanceable.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_calls.h"

namespace Sim::Internal {
namespace {
const char kDispatcherName[] = "Sim::Internal::CDispatcher";

// Unsigned order decides the sorting: 0x80000001 comes after 5, not before it as a signed value
// would.
u32 KeyOf(HSIMABLE h) { return UTL::HandleToKey(h); }

// A null field matches anything.
bool Matches(const CDispatcher::Node& node, Collision::IListener* listener, HSIMABLE participant) {
    return (listener == nullptr || node.mListener == listener) &&
           (participant == nullptr || node.mParticipant == participant);
}

// The comma expression writes both entries during static initialisation; the bool only gives it
// something to initialise.
const bool sCollisionInstalled = (gPartCalls.mCreateCollisionDispatcher = &CreateCollisionDispatcher,
                         gPartCalls.mDestroyCollisionDispatcher = &DestroyCollisionDispatcher, true);
} // namespace

void* CDispatcher::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kDispatcherName); }
// The block goes back with the same size and name it was taken with.
void CDispatcher::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kDispatcherName); }

// The full capacity is taken at once. Add refuses nodes beyond it, so the table does not have to
// grow while it is in use.
CDispatcher::CDispatcher() { mTable.reserve(kMaxNodes); }

CDispatcher::~CDispatcher() {}

// A pair already listed keeps its place and its first name; the new name is ignored.
bool CDispatcher::Add(Collision::IListener* listener, HSIMABLE participant, const char* name) {
    if (listener == nullptr) return false; // it would be called at the next collision
    for (const Node& n : mTable)
        if (Matches(n, listener, participant)) return true;
    if (mTable.size() >= kMaxNodes) return false;

    // After the last node whose participant is not greater (upper bound).
    const u32 key = KeyOf(participant);
    // With participants 3, 5, 5, 8 and a new 5, the search ends at index 3, behind the equal ones.
    // That keeps registration order within a participant.
    unsigned lo = 0, hi = mTable.size();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (KeyOf(mTable[mid].mParticipant) <= key) lo = mid + 1;
        else hi = mid;
    }
    mTable.push_back(Node{participant, listener, name, 0.0f});
    // Taken after the push, once the table has its final size. The loop then shifts the tail up by
    // one from the back, overwriting the pushed copy unless the new node belongs at the end.
    Node* at = mTable.begin() + lo;
    for (Node* n = mTable.end() - 1; n != at; --n) *n = *(n - 1);
    *at = Node{participant, listener, name, 0.0f};
    return true;
}

// Compacts in place: the write position never passes the read position, so the nodes that stay
// keep their order and the sorting holds.
void CDispatcher::Remove(Collision::IListener* listener, HSIMABLE participant) {
    Node* out = mTable.begin();
    for (const Node& n : mTable)
        if (!Matches(n, listener, participant)) *out++ = n;
    mTable.erase(out, mTable.end());
}

void CDispatcher::Deliver(HSIMABLE participant, const Collision::Info& info) const {
    const u32 key = KeyOf(participant);
    // Lower bound, unlike the search in Add: for 5 in 3, 5, 5, 8 it ends at index 1, the earliest
    // registration.
    unsigned lo = 0, hi = mTable.size();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (KeyOf(mTable[mid].mParticipant) < key) lo = mid + 1;
        else hi = mid;
    }
    // Listeners may register or remove listeners while they are called: the
    // table is re-read at every step, never walked past its end.
    for (unsigned i = lo; i < mTable.size() && mTable[i].mParticipant == participant; ++i)
        mTable[i].mListener->OnCollision(info);
}

void CDispatcher::Respond(const Collision::Info& info) const {
    Deliver(info.mObjA, info);
    // A listener registered for both objects is called twice, first on behalf of the first object.
    if (info.Type() == Collision::Info::kObject && info.mObjB != nullptr) Deliver(info.mObjB, info);
}

void CreateCollisionDispatcher() {
    // The pointer is not kept here; the singleton base makes the new object available through
    // Get().
    if (CDispatcher::Get() == nullptr) new CDispatcher();
}

// Deleting null does nothing, so this may be called without a dispatcher.
void DestroyCollisionDispatcher() { delete CDispatcher::Get(); }

} // namespace Sim::Internal

namespace Sim::Collision {
namespace {
using Internal::CDispatcher;

HSIMABLE HandleOf(const UCOM::IUnknown* object) {
    ISimable* simable = UCOM::QueryInterface<ISimable>(object);
    return simable != nullptr ? simable->GetInstanceHandle() : nullptr;
}
} // namespace

void AddListener(IListener* listener, HSIMABLE participant, const char* name) {
    // Add's result is dropped, so a caller does not learn that a full table refused the listener.
    if (CDispatcher* d = CDispatcher::Get()) d->Add(listener, participant, name);
}

void AddListener(IListener* listener, const UCOM::IUnknown* object, const char* name) {
    const HSIMABLE participant = HandleOf(object);
    if (participant != nullptr) AddListener(listener, participant, name);
}

void RemoveListener(IListener* listener, HSIMABLE participant) {
    if (CDispatcher* d = CDispatcher::Get()) d->Remove(listener, participant);
}

void RemoveListener(IListener* listener, const UCOM::IUnknown* object) {
    const HSIMABLE participant = HandleOf(object);
    // A null participant would match every node in Remove, so an object without ISimable must stop
    // here or the listener would lose all its registrations.
    if (participant != nullptr) RemoveListener(listener, participant);
}

// The cast picks the handle overload; a bare nullptr would fit the object overload equally well
// and not compile.
void RemoveListener(IListener* listener) { RemoveListener(listener, HSIMABLE(nullptr)); }

// The null listener matches any listener. With a null participant too, the whole table is emptied.
void RemoveParticipant(HSIMABLE participant) { RemoveListener(nullptr, participant); }

void AddParticipant(HSIMABLE) {}

void Respond(const Info& info) {
    if (const CDispatcher* d = CDispatcher::Get()) d->Respond(info);
}

} // namespace Sim::Collision

IRigidBody* SimCollisionMap::GetRB(unsigned slot) const {
    return Sim::CallOr<IRigidBody*>(nullptr, Sim::gPhysicsCalls.mGetRigidBody, slot);
}
IRigidBody* SimCollisionMap::GetSRB(unsigned slot) const {
    return Sim::CallOr<IRigidBody*>(nullptr, Sim::gPhysicsCalls.mGetSimpleRigidBody, slot);
}

IRigidBody* SimCollisionMap::GetOrderedBody(int index) const {
    if (index < 0) return nullptr;
    const unsigned i = unsigned(index);
    // Index 69 is simple slot 5. There is no upper check here: index 160 becomes simple slot 96,
    // which the installed call has to answer.
    return i < kRigidBodies ? GetRB(i) : GetSRB(i - kRigidBodies);
}
