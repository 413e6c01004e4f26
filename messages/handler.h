// Handlers: one registered callable (a function, or a member function of an
// object) for one (message kind, port) pair, created through Handler::Create
// and named by an HHANDLER that its creator keeps and passes to Destroy.
#pragma once
#include "messages/message.h"

#include <cstring>
#include <type_traits>

struct HHANDLER__;

namespace Verude {

// The handle of a registered handler; 0 (null) names none. Its value is a
// number from Handler::mKeyNext, never given out twice.
typedef HHANDLER__* HHANDLER;

inline HHANDLER HandleFromNumber(u32 n) { return reinterpret_cast<HHANDLER>(static_cast<uintptr_t>(n)); }
inline u32 HandleNumber(HHANDLER h) { return static_cast<u32>(reinterpret_cast<uintptr_t>(h)); }

// Handler records in all handler lists.
extern u32 TotalNumVerudeHandlers;

// One handler record. Handler lists keep copies by value; the record given to
// a thunk is valid only during its call.
class Handler {
public:
    // Calls the handler held by `record` with the message seen as its kind.
    typedef void (*Thunk)(const Message* message, const Handler* record);
    static constexpr unsigned kCallableBytes = 32;

    template <class M>
    struct StaticHandler {
        typedef void (*Function)(const M&);
        static void Call(const Message* message, const Handler* record) {
            Function fn;
            std::memcpy(&fn, record->mCallable, sizeof fn);
            fn(*static_cast<const M*>(message));
        }
    };

    // The member function of D (C itself or a base of C) on an object of C.
    template <class M, class C, class D>
    struct MemberHandler {
        typedef void (D::*Function)(const M&);
        static void Call(const Message* message, const Handler* record) {
            Function fn;
            C* object;
            std::memcpy(&fn, record->mCallable, sizeof fn);
            std::memcpy(&object, record->mCallable + sizeof fn, sizeof object);
            (object->*fn)(*static_cast<const M*>(message));
        }
    };

    // Registers `fn` for M on `port`, with the id filter on; the handle, or 0
    // when nothing was registered.
    template <class M>
    static HHANDLER Create(void (*fn)(const M&), EventSys::Hash32 port, u32 id) {
        typedef typename StaticHandler<M>::Function Function;
        Handler record(M::kKind, &StaticHandler<M>::Call, id);
        Function f = fn;
        std::memcpy(record.mCallable, &f, sizeof f);
        return record._AddToPort(port);
    }

    template <class M, class C, class D>
    static HHANDLER Create(C* object, void (D::*fn)(const M&), EventSys::Hash32 port, u32 id) {
        static_assert(std::is_base_of_v<D, C>, "the member function must belong to the object's class or a base");
        typedef typename MemberHandler<M, C, D>::Function Function;
        static_assert(sizeof(Function) + sizeof(C*) <= kCallableBytes);
        Handler record(M::kKind, &MemberHandler<M, C, D>::Call, id);
        Function f = fn;
        std::memcpy(record.mCallable, &f, sizeof f);
        std::memcpy(record.mCallable + sizeof f, &object, sizeof object);
        return record._AddToPort(port);
    }

    // Registers a copy of this filled record on the pair (its kind, port);
    // its handle, or 0 when the record's handle is 0 or the pair could not be
    // made.
    HHANDLER _AddToPort(EventSys::Hash32 port) const;

    // Unknown, destroyed and null handles change nothing.
    static void Destroy(HHANDLER handle);
    // On: only messages whose id equals the filter id. Off: every id.
    static void SetIDFilter(HHANDLER handle, bool on);
    static u32 Count() { return TotalNumVerudeHandlers; }
    // Lists every pair in port-table slot order and its handlers in list order
    // on the release-print channel.
    static void Print();

    // Whether this record takes the message (its kind, then its id filter).
    bool Accepts(const Message& message) const {
        return mKind == message.GetKind() && (mFilterID == message.GetID() || mAcceptAll);
    }
    void Call(const Message* message) const { mThunk(message, this); }

    u32 GetKind() const { return mKind; }
    HHANDLER GetHandle() const { return mHandle; }
    u32 GetFilterID() const { return mFilterID; }
    bool GetAcceptAll() const { return mAcceptAll; }
    void SetAcceptAll(bool all) { mAcceptAll = all; }

    // The next handle to give out; starts at 1 and only ever counts up.
    static u32 mKeyNext;

private:
    // Every byte 0 first, so the callable bytes a form leaves unused are 0.
    Handler(u32 kind, Thunk thunk, u32 id) {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        mThunk = thunk;
        mKind = kind;
        mHandle = HandleFromNumber(mKeyNext++);
        mFilterID = id;
    }

    alignas(8) u8 mCallable[kCallableBytes];
    Thunk mThunk;
    u32 mKind;
    HHANDLER mHandle;
    u32 mFilterID;
    bool mAcceptAll;
};
// Native pointers make the record 64 bytes here (the callable store keeps its 32).
static_assert(std::is_trivially_copyable_v<Handler> && sizeof(Handler) == 64);

} // namespace Verude
