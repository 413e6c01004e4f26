// The tweak channel: an attribute change encoded as a text packet and handed
// to the message sender (none is installed in this system: packets are dropped).
#pragma once
#include "sim/attrib/attrib.h"

namespace Attrib {

typedef void (*MessageSender)(const char* packet);
extern MessageSender gMessageSender;

inline constexpr unsigned kTweakPacketSize = 1024;

// "AttribSys.rev\" into buffer; returns the characters written.
int EncodeTweakPacketPrefix(char* buffer, int size);
// class, collection and attribute keys as 8 lowercase hex digits, each
// followed by a backslash (0 when the attribute has no collection).
int EncodeClassCollectionAttribute(char* buffer, int size, const Attribute& attribute);
// Builds the packet (data bytes in the order stored, 2 hex digits each) into
// packet (kTweakPacketSize bytes); false when it does not fit.
bool BuildTweakPacket(char* packet, const Attribute& attribute, unsigned index, const char* typeName,
                      const void* data, unsigned size);

void TweakAttribute(const Attribute& attribute, unsigned index, const char* typeName, const void* data, unsigned size);

template <class T>
void TweakAttribute(const Attribute& attribute, unsigned index, const char* typeName, const T& value) {
    TweakAttribute(attribute, index, typeName, &value, unsigned(sizeof(T)));
}

} // namespace Attrib
