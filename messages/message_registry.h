// The registry of message definitions: every kind's constant definition,
// searched by kind in a key tree laid out at compile time.
#pragma once
#include "messages/message_definition.h"
#include "sim/events/event_keys.h"

#include <algorithm>
#include <array>

namespace Verude::Registry {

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

} // namespace Verude::Registry
