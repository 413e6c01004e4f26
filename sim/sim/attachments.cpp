// The attachment list and the handshake that keeps attachment mutual.
#include "sim/sim/attachable.h"

#include "foundation/memory/fast_mem.h"

namespace Sim {
namespace {
// Keeps the lists of two objects in step: each side changes its own list first, then asks the
// other to do the same unless it already has. The nested call finds the first side done and goes
// no further, so the handshake ends after one round. If the other side refuses, the first change
// is undone.
const char kListName[] = "Sim::Attachments";
const char kNodeName[] = "Sim::Attachments::Node";
} // namespace

void* Attachments::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kListName); }
void Attachments::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kListName); }
void* Attachments::Node::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kNodeName); }
void Attachments::Node::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kNodeName); }

Attachments::Attachments(IAttachable* owner) : mCount(0), mOwner(owner) {}

Attachments::~Attachments() { DetachAll(); }

Attachments::Node* Attachments::FindNode(const UCOM::IUnknown* object) const {
    if (object == nullptr) return nullptr;
    const bList& list = mList;
    for (const bNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) {
        const Node* node = static_cast<const Node*>(n);
        if (UCOM::ComparePtr(node->mAttachable, object)) return const_cast<Node*>(node);
    }
    return nullptr;
}

bool Attachments::IsAttached(const UCOM::IUnknown* object) const { return FindNode(object) != nullptr; }

bool Attachments::Attach(UCOM::IUnknown* object) {
    if (UCOM::ComparePtr(object, mOwner)) return false;
    IAttachable* other = UCOM::QueryInterface<IAttachable>(object);
    if (other == nullptr || FindNode(other) != nullptr) return false;

    Node* node = new Node(other);
    // Listed before the other side is asked. If it were added later, two sides using this class
    // would each find the other not attached yet and call back and forth without end.
    mList.AddTail(node);
    ++mCount;
    // The other side lists us already when this call completes its own Attach.
    if (other->IsAttached(mOwner) || other->Attach(mOwner)) {
        // When the other side uses this class too, it hears first: attaching B to A runs B's
        // OnAttached(A) inside the nested call, then A's OnAttached(B).
        mOwner->OnAttached(other);
        return true;
    }
    mList.Remove(node);
    --mCount;
    delete node;
    return false;
}

bool Attachments::Detach(UCOM::IUnknown* object) {
    IAttachable* other = UCOM::QueryInterface<IAttachable>(object);
    if (other == nullptr) return false;
    Node* node = FindNode(other);
    if (node == nullptr) return false;

    // Unlinked before asking, so the other side's nested Detach sees this one already gone and
    // does not call back. The node is not freed until the answer is known, so a refusal can relink
    // it without allocating.
    mList.Remove(node);
    --mCount;
    if (!other->IsAttached(mOwner) || other->Detach(mOwner)) {
        delete node;
        mOwner->OnDetached(other);
        return true;
    }
    mList.AddTail(node);
    ++mCount;
    return false;
}

void Attachments::DetachAll() {
    while (!mList.IsEmpty()) Detach(mList.GetHead()->mAttachable);
}

} // namespace Sim
