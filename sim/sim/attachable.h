// Attachment between simulation objects: mutual, so attaching B to A also
// attaches A to B and both owners hear of it. Sim::Attachments is the list one
// object keeps of the objects attached to it.
#pragma once
#include "foundation/base/list.h"
#include "foundation/ucom/ucom.h"

#include <cstddef>

namespace Sim {
class Attachments;
}

// Offered by activities, entities and models.
class IAttachable : public UCOM::IUnknown {
public:
    typedef Sim::Attachments List;

    static const char* _IIDName() { return "IAttachable"; }
    explicit IAttachable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IAttachable() override {}

    virtual bool Attach(UCOM::IUnknown* object) = 0;
    virtual bool Detach(UCOM::IUnknown* object) = 0;
    virtual bool IsAttached(const UCOM::IUnknown* object) const = 0;
    virtual void OnAttached(IAttachable* other) = 0;
    virtual void OnDetached(IAttachable* other) = 0;
    // Null when the object has no attachment list.
    virtual const List* GetAttachments() const = 0;
};

namespace Sim {

// One object's attachments (from gFastMem, as are its nodes). Two interfaces
// are the same object when they share their UCOM owner.
class Attachments {
public:
    explicit Attachments(IAttachable* owner);
    ~Attachments(); // detaches everything first
    Attachments(const Attachments&) = delete;
    Attachments& operator=(const Attachments&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // False for the owner itself, an object without IAttachable, or one already
    // listed; false too (and nothing kept) when the other side refuses.
    bool Attach(UCOM::IUnknown* object);
    // False for an object without IAttachable or not listed, or when the other
    // side refuses to let go (the node then goes back at the end).
    bool Detach(UCOM::IUnknown* object);
    bool IsAttached(const UCOM::IUnknown* object) const;
    // Detaches the first listed object until the list is empty.
    void DetachAll();

    unsigned Count() const { return mCount; }
    IAttachable* GetOwner() const { return mOwner; }
    // f(IAttachable*) for each attached object in list order.
    template <class F>
    void ForEach(F&& f) const {
        const bList& list = mList;
        for (const bNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext())
            f(static_cast<const Node*>(n)->mAttachable);
    }

private:
    struct Node : bTNode<Node> {
        explicit Node(IAttachable* attachable) : mAttachable(attachable) {}
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
        IAttachable* mAttachable;
    };

    Node* FindNode(const UCOM::IUnknown* object) const;

    bTList<Node> mList; // circular, in attachment order
    unsigned mCount;
    IAttachable* mOwner;
};

} // namespace Sim
