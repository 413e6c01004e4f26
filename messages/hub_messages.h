// Message kinds of the hub: leader, players, timer and room-state changes.
#pragma once
#include "messages/message.h"
#include "messages/message_registry.h"

// Builds a message with no fields on the stack and hands it to DeliverMessage with the caller's
// data and queued flag.
class MHubLeaderChanged : public Verude::Message {
public:
    static constexpr u32 kKind = 0xFE0718B6; // "MHubLeaderChanged"

    MHubLeaderChanged() : Message(kKind, sizeof(MHubLeaderChanged)) {}

    static void Deliver(const Verude::StaticData* data, bool queued) {
        MHubLeaderChanged message;
        Verude::DeliverMessage(message, data, queued);
    }
    // With no fields, the static block ends at 8, where fields would begin.
    static constexpr Verude::MessageDefinition MessageDefinition{
        kKind, "MHubLeaderChanged", Verude::kMessageDeliverable, &Deliver, 0, nullptr, 8};
};
static_assert(sizeof(MHubLeaderChanged) == 16);
