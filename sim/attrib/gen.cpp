// Accessor support: layout requirements, table_data and TableValue, the
// class-wide static record, and the tweak channel.
#include "foundation/base/bprintf.h"
#include "sim/attrib/gen_generic_accessor.h"
#include "sim/attrib/gen_sunandsky.h"
#include "sim/attrib/gen_table_data.h"
#include "sim/attrib/tweak.h"

#include <cmath>

namespace Attrib::Gen {

namespace {
// Accessor classes register a minimum layout size in a list linked through the registering objects
// themselves, and a lookup by class key walks it. TableValue goes through a table_data accessor,
// whose data() supplies zero for an absent element. Tweaks take a separate path: a packet of text
// keys and hex bytes is built in a stack buffer and handed to the installed sender. This head
// pointer is constant-initialized, so registration works whatever order static constructors run
// in.
const LayoutRequirement* sFirstRequirement = nullptr;
}

LayoutRequirement::LayoutRequirement(Key classKey, unsigned size) : mClassKey(classKey), mSize(size), mNext(sFirstRequirement) {
    // Links the object by address and never unlinks it, so a requirement must have static storage.
    sFirstRequirement = this;
}

unsigned LayoutRequirement::For(Key classKey) {
    for (const LayoutRequirement* r = sFirstRequirement; r != nullptr; r = r->mNext)
        if (r->mClassKey == classKey) return r->mSize;
    return 0;
}

static const LayoutRequirement sTableDataLayout(table_data::ClassKey(), sizeof(table_data::_LayoutStruct));
// Ties the key literal in the header to the hash of the class name; a mistyped key fails the
// build.
static_assert(table_data::ClassKey() == stringhash32("table_data"));
static_assert(sunandsky::ClassKey() == stringhash32("sunandsky"));

sunandsky::_StaticStruct sunandsky::gStatics;

const float& table_data::data(unsigned i) const {
    const void* p = GetLayout().mData.GetData(i);
    return *static_cast<const float*>(p ? p : static_cast<const void*>(DefaultDataArea));
}

} // namespace Attrib::Gen

float TableValue(float x, Attrib::Key tableKey) {
    const Attrib::Gen::table_data table(tableKey, 0);
    const unsigned n = table.Num_data();
    const float lo = table.MinValue();
    const float hi = table.MaxValue();
    // Position in steps: with 4 values over 0 to 4, x = 2.75 gives p = 2.75, hence 0.25 * 20 +
    // 0.75 * 30 = 27.5 for values 0, 10, 20, 30.
    const float p = (x - lo) * float(n) / (hi - lo);
    // Compared as floats first, so that a range of zero width (not a number)
    // reads the first value rather than converting an undefined result.
    if (!(p >= 1.0f) || n == 0) return table.data(0);
    // n is at least 1 here, so n - 1 cannot wrap; returning now keeps i + 1 within the table
    // below, and keeps an infinite p from the int conversion.
    if (p >= float(n - 1)) return table.data(n - 1);
    const int i = int(p);
    const float f = p - std::floor(p);
    return (1.0f - f) * table.data(unsigned(i)) + f * table.data(unsigned(i) + 1);
}

namespace Attrib {

MessageSender gMessageSender = nullptr;

int EncodeTweakPacketPrefix(char* buffer, int size) { return bSNPrintf(buffer, size, "AttribSys.rev\\"); }

int EncodeClassCollectionAttribute(char* buffer, int size, const Attribute& attribute) {
    const Collection* c = attribute.GetCollection();
    // An attribute without a collection encodes both keys as zero.
    const Key classKey = c ? c->GetClass()->GetKey() : 0;
    const Key collectionKey = c ? c->GetKey() : 0;
    return bSNPrintf(buffer, size, "%08x\\%08x\\%08x\\", classKey, collectionKey, attribute.GetKey());
}

// packet must have room for kTweakPacketSize bytes; on false it may already hold the text prefix,
// so its contents must not be sent.
bool BuildTweakPacket(char* packet, const Attribute& attribute, unsigned index, const char* typeName, const void* data,
                      unsigned size) {
    const int capacity = int(kTweakPacketSize);
    int n = EncodeTweakPacketPrefix(packet, capacity);
    n += EncodeClassCollectionAttribute(packet + n, capacity - n, attribute);
    n += bSNPrintf(packet + n, capacity - n, "%u\\%s:", index, typeName ? typeName : "");
    // The text so far plus two digits per byte and the terminator must fit.
    if (n >= capacity - 1 || u64(size) * 2 > u64(capacity - 1 - n)) return false;
    static const char kDigits[] = "0123456789abcdef";
    const u8* bytes = static_cast<const u8*>(data);
    for (unsigned i = 0; i < size; ++i) {
        // High digit first, bytes in memory order: 0x3f becomes "3f".
        packet[n++] = kDigits[bytes[i] >> 4];
        packet[n++] = kDigits[bytes[i] & 15];
    }
    packet[n] = '\0';
    return true;
}

void TweakAttribute(const Attribute& attribute, unsigned index, const char* typeName, const void* data, unsigned size) {
    if (gMessageSender == nullptr) return;
    char packet[kTweakPacketSize];
    // The packet lives on this stack frame, so a sender that keeps the text must copy it; one that
    // does not fit is dropped silently.
    if (BuildTweakPacket(packet, attribute, index, typeName, data, size)) gMessageSender(packet);
}

} // namespace Attrib
