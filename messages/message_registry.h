// Message definitions: one constant record per kind (name, public fields,
// static delivery), collected in a registry searched by kind.
#pragma once
#include "messages/message.h"
#include "sim/events/event_keys.h"

#include <algorithm>
#include <array>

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

namespace Registry {

// The definition of a kind, or null (0 and unknown kinds).
const MessageDefinition* LookupMessage(EventSys::Hash32 kind);

// The registry's tables (see KeyTree): gMessageCount kinds.
extern const u32* const gMessageKeyOrderTable;
extern const MessageDefinition* const* const gMessageDefs;
extern const unsigned gMessageCount;

// The registry's two parallel tables: kinds in the breadth-first order of a
// complete binary search tree (children of i at 2i + 1 and 2i + 2), and their
// definitions in the same order. Built at compile time.
template <std::size_t N>
struct KeyTree {
    std::array<u32, N> mKeys{};
    std::array<const MessageDefinition*, N> mDefs{};
};

namespace Detail {
// In-order visit of the implicit tree gives each position the next key.
template <std::size_t N>
constexpr void Fill(KeyTree<N>& tree, const std::array<const MessageDefinition*, N>& sorted, unsigned position,
                    unsigned& next) {
    if (position >= N) return;
    Fill(tree, sorted, 2 * position + 1, next);
    tree.mDefs[position] = sorted[next];
    tree.mKeys[position] = sorted[next]->mKind;
    ++next;
    Fill(tree, sorted, 2 * position + 2, next);
}
} // namespace Detail

// Sorts the definitions by kind (unsigned) and lays them out as a tree.
template <std::size_t N>
constexpr KeyTree<N> BuildKeyTree(std::array<const MessageDefinition*, N> defs) {
    std::sort(defs.begin(), defs.end(),
              [](const MessageDefinition* a, const MessageDefinition* b) { return a->mKind < b->mKind; });
    KeyTree<N> tree;
    unsigned next = 0;
    Detail::Fill(tree, defs, 0, next);
    return tree;
}

} // namespace Registry
} // namespace Verude
