// The registry of message definitions: every kind's definition, laid out as
// a key tree at compile time and searched in place.
#include "messages/message_registry.h"

#include "messages/message_kinds.h"

namespace Verude::Registry {
namespace {

#define KL_MSG_DEFINITION_OF(Name, ...) &Name::MessageDefinition,
constexpr std::array kDefinitions = {KL_MESSAGE_CATALOGUE(KL_MSG_DEFINITION_OF)};
#undef KL_MSG_DEFINITION_OF

constexpr auto kTree = BuildKeyTree(kDefinitions);

constexpr bool KindsAreDistinct() {
    auto sorted = kTree.mKeys;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] == sorted[i - 1]) return false;
    return true;
}
static_assert(KindsAreDistinct(), "two kinds share a kind value: the key tree would hide one");

} // namespace

// Constant data: nothing runs at start-up and nothing is allocated.
constinit const u32* const gMessageKeyOrderTable = kTree.mKeys.data();
constinit const MessageDefinition* const* const gMessageDefs = kTree.mDefs.data();
constinit const unsigned gMessageCount = unsigned(kDefinitions.size());

const MessageDefinition* LookupMessage(EventSys::Hash32 kind) {
    const unsigned at = EventSys::BTree::Search(gMessageCount, gMessageKeyOrderTable, kind.GetValue());
    return at < gMessageCount ? gMessageDefs[at] : nullptr;
}

} // namespace Verude::Registry
