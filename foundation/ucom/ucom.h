// Objects reached through abstract interfaces. UCOM::Object records which
// interfaces it offers; each interface derives from UCOM::IUnknown, which
// registers with its owner when built and withdraws when destroyed, so a
// holder of any one interface can ask for another (QueryInterface).
#pragma once
#include <cstdint>

namespace UCOM {

class IUnknown;

// An interface's id is the address of its static _IIDName() (which returns
// the interface's name): unique, free to make, and ordered as a number.
typedef const char* (*IIDFunc)();

class Object {
public:
    struct _IPair {
        IIDFunc mID;
        IUnknown* mInterface;
    };

    // Sorted by ascending id; storage from gFastMem, doubling when full.
    class _IList {
    public:
        explicit _IList(unsigned capacity);
        ~_IList();
        _IList(const _IList&) = delete;
        _IList& operator=(const _IList&) = delete;

        // After any entries with the same id.
        void Add(IIDFunc id, IUnknown* iface);
        // The first entry with the id, or null.
        IUnknown* Find(IIDFunc id) const;
        // Every entry of iface, keeping the order of the rest.
        void Remove(IUnknown* iface);

        unsigned size() const { return mSize; }
        unsigned capacity() const { return mCapacity; }
        const _IPair* begin() const { return mBegin; }
        const _IPair* end() const { return mBegin + mSize; }

    private:
        void Grow();

        _IPair* mBegin;
        unsigned mSize;
        unsigned mCapacity;
    };

    explicit Object(unsigned capacity) : _mInterfaces(capacity) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    IUnknown* _FindInterface(IIDFunc id) const { return _mInterfaces.Find(id); }
    _IList _mInterfaces;
};

class IUnknown {
public:
    IUnknown(Object* owner, IIDFunc id) : mCOMObject(owner) { owner->_mInterfaces.Add(id, this); }
    virtual ~IUnknown() { mCOMObject->_mInterfaces.Remove(this); }
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;

    // *out = the owner's interface I, or null; true when found.
    template <class I>
    bool QueryInterface(I** out) const {
        *out = static_cast<I*>(mCOMObject->_FindInterface(&I::_IIDName));
        return *out != nullptr;
    }
    Object* GetCOMObject() const { return mCOMObject; }

private:
    Object* mCOMObject; // the owner; outlives its interfaces
};

template <class I>
I* QueryInterface(const IUnknown* unk) {
    if (unk == nullptr) return nullptr;
    I* out = nullptr;
    unk->QueryInterface(&out);
    return out;
}

// Both null, or two interfaces of one object.
inline bool ComparePtr(const IUnknown* a, const IUnknown* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->GetCOMObject() == b->GetCOMObject();
}

} // namespace UCOM
