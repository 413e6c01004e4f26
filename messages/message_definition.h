// Message definitions: the constant record of one kind (name, public fields,
// static delivery), the static-data block a kind's Deliver reads, and the
// templates that lay both out from a kind's field types.
#pragma once
#include "messages/message.h"
#include "messages/message_fields.h"
#include "sim/events/event_keys.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Verude {

// The block a kind's Deliver builds its message from: word 0 (unread), the
// port key, then the public fields from byte 8 at their natural alignment.
struct StaticData {
    u32 mWord0;
    u32 mPort;

    const u8* GetFields() const { return reinterpret_cast<const u8*>(this) + 8; }
};
static_assert(sizeof(StaticData) == 8);

struct PublicField {
    u32 mTypeKey; // fixed per declared field type
    u32 mNameKey; // stringhash32 of the field's member name (f + the name)
    u32 mSize;    // bytes
};
static_assert(sizeof(PublicField) == 12);

typedef void (*DeliverFunction)(const StaticData* data, bool queued);

inline constexpr u32 kMessageDeliverable = 3; // flags of every kind with a Deliver

struct MessageDefinition {
    u32 mKind;
    const char* mName;            // the class name
    u32 mFlags;                   // kMessageDeliverable or 0
    DeliverFunction mDeliver;     // null for the kinds without one
    u32 mPublicFieldCount;
    const PublicField* mPublicFields; // null when there are none
    u32 mStaticSize;              // bytes of the static block; 0 without Deliver
};

// Sends (queued false) or queues on queue 0 (true) a message to the port of
// the block: the common tail of every kind's Deliver.
inline void DeliverMessage(Message& message, const StaticData* data, bool queued) {
    const EventSys::Hash32 port(data->mPort);
    if (queued)
        message.Enqueue(port, 0);
    else
        message.Send(port);
}

// The field types of one kind, in record order, and where they sit in its
// static-data block: from byte 8, each at its natural alignment, the end
// padded to the largest alignment (at least 4).
template <class... F>
struct FieldList {
    static constexpr u32 kCount = sizeof...(F);

    struct StaticLayout {
        std::array<u32, sizeof...(F)> mOffsets{};
        u32 mSize = 0;
    };
    static constexpr StaticLayout MakeStaticLayout() {
        constexpr u32 sizes[] = {u32(sizeof(typename F::Slot))..., 0};
        constexpr u32 aligns[] = {u32(alignof(typename F::Slot))..., 4};
        StaticLayout layout;
        u32 at = sizeof(StaticData);
        u32 largest = 4;
        for (u32 i = 0; i < kCount; ++i) {
            at = (at + aligns[i] - 1) / aligns[i] * aligns[i];
            layout.mOffsets[i] = at;
            at += sizes[i];
            if (aligns[i] > largest) largest = aligns[i];
        }
        layout.mSize = (at + largest - 1) / largest * largest;
        return layout;
    }
    static constexpr StaticLayout kStatic = MakeStaticLayout();
};

template <class F>
constexpr PublicField MakePublicField(const char* memberName) {
    return PublicField{F::kTypeKey, stringhash32(memberName), u32(sizeof(typename F::Slot))};
}

// The public-field array of a kind, or null for a kind without fields.
constexpr const PublicField* PublicFieldsOrNull() { return nullptr; }
constexpr const PublicField* PublicFieldsOrNull(const PublicField* fields) { return fields; }

namespace Detail {
template <class F>
typename F::Slot ReadSlot(const u8* at) {
    // A block is outside data: a flag byte other than 0 or 1 must not reach a bool as it is.
    if constexpr (std::is_same_v<typename F::Slot, bool>) {
        return *at != 0;
    } else {
        typename F::Slot slot;
        std::memcpy(static_cast<void*>(&slot), at, sizeof slot);
        return slot;
    }
}
template <class M, class... F, std::size_t... I>
void DeliverStatic(const StaticData* data, bool queued, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto& layout = FieldList<F...>::kStatic;
    [[maybe_unused]] const u8* block = reinterpret_cast<const u8*>(data); // unread without fields
    M message{F::Load(ReadSlot<F>(block + layout.mOffsets[I]))...};
    DeliverMessage(message, data, queued);
}
template <class M, class List>
struct Deliverer;
template <class M, class... F>
struct Deliverer<M, FieldList<F...>> {
    static void Deliver(const StaticData* data, bool queued) {
        DeliverStatic<M, F...>(data, queued, std::index_sequence_for<F...>{});
    }
};
} // namespace Detail

// A kind's Deliver: builds an M from the block's fields (in field order) and
// sends it to the block's port, or queues it on queue 0.
template <class M>
void DeliverStatic(const StaticData* data, bool queued) {
    Detail::Deliverer<M, typename M::FieldTypes>::Deliver(data, queued);
}

} // namespace Verude
