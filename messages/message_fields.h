// The declared types of message fields: how each is held in a message record
// and in a static-data block (its slot), what a constructor takes for it, and
// the type identifier its public-field record carries.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/umath.h"
#include "foundation/utl/instanceable.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

#include <cstring>

// References of higher subsystems that messages carry; messages only holds
// their addresses.
struct UqX_CarState; // the car-sound state of one car (game audio)
namespace Speech {
class ScheduledSpeechEvent; // one scheduled announcer line
}

namespace Verude {

// A handle kept as its 32-bit key, so records keep their 4-byte slots.
template <class Handle>
struct HandleKey {
    u32 mKey;
    Handle Get() const { return UTL::KeyToHandle<Handle>(mKey); }
    HandleKey& operator=(Handle h) {
        mKey = UTL::HandleToKey(h);
        return *this;
    }
};
static_assert(sizeof(HandleKey<HSIMABLE>) == 4 && alignof(HandleKey<HSIMABLE>) == 4);

// Each declared type: Param (what a constructor takes), Slot (what the record
// holds), Store and Load between them, and the public-field type identifier
// (0 for the types that only unscripted kinds use, which have no public fields).
namespace Field {

template <class T, u32 TypeKey>
struct Plain {
    typedef T Param;
    typedef T Slot;
    static constexpr u32 kTypeKey = TypeKey;
    static Slot Store(Param v) { return v; }
    static Param Load(const Slot& s) { return s; }
};

template <class T, u32 TypeKey>
struct Reference {
    typedef T* Param;
    typedef Ptr32<T> Slot;
    static constexpr u32 kTypeKey = TypeKey;
    static Slot Store(Param p) {
        Slot s;
        s.Set(p); // static data and game memory lie below 4 GB
        return s;
    }
    static Param Load(const Slot& s) { return s.Get(); }
};

template <class T, u32 TypeKey>
struct Vector {
    typedef const T& Param;
    typedef T Slot;
    static constexpr u32 kTypeKey = TypeKey;
    static Slot Store(Param v) { return v; }
    static Param Load(const Slot& s) { return s; }
};

struct Int : Plain<int, 0x1FEBE3FE> {};
struct UInt : Plain<u32, 0xAFEE4972> {};
struct Float : Plain<float, 0x8D53823C> {};
struct Bool : Plain<bool, 0x199F65EF> {};
// The message does not own the text.
struct Text : Reference<const char, 0x2431B5E7> {};
// A gameplay collection's 32-bit key (0: none); gameplay turns it into its
// runtime instance.
struct CollectionKey : Plain<u32, 0x74391CC5> {};
// A car of the player's car list; the same machine form as UInt, another identifier.
struct CarHandle : Plain<u32, 0xE467365E> {};
// Attribute collection keys: 32-bit (declared unsigned long, 4 bytes on the
// console) and 64-bit.
struct AttribKey32 : Plain<u32, 0x6CE5937C> {};
struct AttribKey64 : Plain<u64, 0x26A14BEB> {};
struct CarStateRef : Reference<UqX_CarState, 0x89F99E11> {};
struct SpeechEventRef : Reference<Speech::ScheduledSpeechEvent, 0xD9FC45DA> {};
struct Vector3 : Vector<UMath::Vector3, 0x272CD66D> {};
struct Vector4 : Vector<UMath::Vector4, 0> {};
struct Byte : Plain<u8, 0> {};

struct Simable {
    typedef HSIMABLE Param;
    typedef HandleKey<HSIMABLE> Slot;
    static constexpr u32 kTypeKey = 0xCC99EF72;
    static Slot Store(Param h) {
        Slot s;
        s = h;
        return s;
    }
    static Param Load(const Slot& s) { return s.Get(); }
};

// The damage system's part-state bytes; a null source gives zeros.
struct PartStates {
    static constexpr unsigned kCount = 31;
    struct Bytes {
        u8 mBytes[kCount];
    };
    typedef const u8* Param;
    typedef Bytes Slot;
    static constexpr u32 kTypeKey = 0;
    static Slot Store(Param bytes) {
        Slot s{};
        if (bytes != nullptr) std::memcpy(s.mBytes, bytes, kCount);
        return s;
    }
    static Param Load(const Slot& s) { return s.mBytes; }
};

} // namespace Field

// Width and alignment of every slot are those of the declared type on the
// console: the record sizes and static-data layouts depend on it.
static_assert(sizeof(Field::Text::Slot) == 4 && alignof(Field::Text::Slot) == 4);
static_assert(sizeof(Field::CarStateRef::Slot) == 4 && sizeof(Field::SpeechEventRef::Slot) == 4);
static_assert(sizeof(Field::Simable::Slot) == 4 && sizeof(Field::AttribKey32::Slot) == 4);
static_assert(sizeof(Field::AttribKey64::Slot) == 8 && alignof(Field::AttribKey64::Slot) == 8);
static_assert(sizeof(Field::Vector3::Slot) == 12 && alignof(Field::Vector3::Slot) == 4);
static_assert(sizeof(Field::Vector4::Slot) == 16 && alignof(Field::Vector4::Slot) == 4);
static_assert(sizeof(Field::Bool::Slot) == 1 && sizeof(Field::PartStates::Slot) == 31 &&
              alignof(Field::PartStates::Slot) == 1);

} // namespace Verude
