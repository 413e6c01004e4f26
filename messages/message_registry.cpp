// The registry of message definitions: every kind's definition, laid out as
// a key tree at compile time and searched in place.
#include "messages/message_registry.h"

#include "messages/hub_messages.h"

namespace Verude::Registry {
namespace {

// One line per kind; order does not matter.
constexpr std::array kDefinitions = {
    &MHubLeaderChanged::MessageDefinition,
};

constexpr auto kTree = BuildKeyTree(kDefinitions);

} // namespace

const u32* const gMessageKeyOrderTable = kTree.mKeys.data();
const MessageDefinition* const* const gMessageDefs = kTree.mDefs.data();
const unsigned gMessageCount = unsigned(kDefinitions.size());

const MessageDefinition* LookupMessage(EventSys::Hash32 kind) {
    const unsigned at = EventSys::BTree::Search(gMessageCount, gMessageKeyOrderTable, kind.GetValue());
    return at < gMessageCount ? gMessageDefs[at] : nullptr;
}

} // namespace Verude::Registry
