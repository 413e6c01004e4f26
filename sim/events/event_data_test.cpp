// Tag references and their resolvers.
#include "sim/events/event_data.h"

#include "sim/events/events_test_util.h"
#include "tools/events/event_block_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace event_data_test {

using namespace EventSys::Pipe;
using EventSys::Data::TagReference;
using kltools::EventBlockEntry;
using kltools::EventBlockGroup;
using kltools::EventBlockIndexedTag;
using kltools::WriteEventBlock;

// A test payload type: every word is a tag reference.
const u32 kRefsType = PipeIndexedType("tR");
// Holds what IsResolving() gave at the latest resolver call; it must be true there and false again
// once the walk has returned.
bool sSawResolving;
int sResolverCalls;

// Treats the payload as an array of u32 references and resolves each in place, so a 16-byte
// payload gives four. The division drops up to three trailing bytes, which keeps the loop inside
// the payload.
void ResolveRefs(const Data* entry, const Group* group) {
    sSawResolving = EventSys::Data::IsResolving();
    ++sResolverCalls;
    auto* refs = static_cast<TagReference*>(entry->GetPayload());
    for (u32 i = 0; i < entry->GetPayloadSize() / 4; ++i) refs[i].Resolve(group);
}
// Constructed before main(), so both the type and its resolver are in the registry when the first
// test starts.
const EventSys::Data::DataTagResolverRegistration sRefsResolver(kRefsType, ResolveRefs);

// Writes each word low byte first, whatever the byte order of the machine: 0x1000 becomes the
// bytes 00 10 00 00.
std::vector<u8> Words(std::initializer_list<u32> words) {
    std::vector<u8> bytes;
    for (u32 w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(u8(w >> (8 * i)));
    return bytes;
}

EventBlockEntry Entry(u32 tag, bool indexed, std::vector<u8> payload) {
    EventBlockEntry e;
    e.mTag = tag;
    e.mIndexed = indexed;
    e.mPayload = std::move(payload);
    return e;
}

u32 Word(const void* payload, u32 i) {
    u32 v;
    std::memcpy(&v, static_cast<const u8*>(payload) + 4 * i, 4);
    return v;
}

u32 Address(const void* p) { return u32(reinterpret_cast<uintptr_t>(p)); }

// Root and child each carry an entry tagged "Strs" with different contents. A reference must find
// the one in its own group, so a lookup that strayed into the parent or child would give a wrong
// address here.
TEST(EventData, ReferencesResolveToPayloadsOfTheSameGroup) {
    const u32 text = PipeTag("Strs");
    const u32 other = EventBlockIndexedTag("xX", 1);
    EventBlockGroup child;
    child.mEntries = {Entry(text, false, Words({0x43434343})),
                      Entry(EventBlockIndexedTag("tR", 0), true, Words({text, 0xFFFFFFFFu}))};
    EventBlockGroup root;
    root.mEntries = {
        Entry(text, false, Words({0x52525252})),
        // stored: text, the group, none, a tag nobody carries
        Entry(EventBlockIndexedTag("tR", 0), true, Words({text, 0xFFFFFFFFu, 0, PipeTag("Nope")})),
        // a type without a resolver keeps its words
        Entry(other, true, Words({text})),
    };
    root.mChildren = {child};
    std::vector<u8> bytes = WriteEventBlock(root);
    Group* g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(g, nullptr);

    sResolverCalls = 0;
    EXPECT_EQ(EventSys::Data::ResolveTagReferences(g, 0), 0u); // no "Sect" entry
    // One call for the "tR" entry of the root and one for that of the child; the "xX" entry has no
    // resolver and adds none.
    EXPECT_EQ(sResolverCalls, 2);
    EXPECT_TRUE(sSawResolving);
    EXPECT_FALSE(EventSys::Data::IsResolving());

    const void* refs = g->GetData(1)->GetPayload();
    EXPECT_EQ(Word(refs, 0), Address(g->GetData(0)->GetPayload()));
    EXPECT_EQ(Word(refs, 1), Address(g));
    EXPECT_EQ(Word(refs, 2), 0u);
    EXPECT_EQ(Word(refs, 3), 0u);
    EXPECT_EQ(Word(g->GetData(2)->GetPayload(), 0), text);

    const Group* c = g->GetChild(0);
    const void* childRefs = c->GetData(1)->GetPayload();
    EXPECT_EQ(Word(childRefs, 0), Address(c->GetData(0)->GetPayload()));
    EXPECT_EQ(Word(childRefs, 1), Address(c));
}

// With a delta other than 0 the stored words are addresses to be moved, not tags to look up:
// 0x1000 + 0x40 = 0x1040. A stored 0 has to stay 0, since adding the delta would turn "none" into
// the address 0x40.
TEST(EventData, ADeltaMovesResolvedReferencesAndLeavesNoneAsNone) {
    EventBlockGroup root;
    root.mEntries = {Entry(EventBlockIndexedTag("tR", 0), true, Words({0x1000, 0, 0x2000}))};
    std::vector<u8> bytes = WriteEventBlock(root);
    Group* g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(g, nullptr);
    EventSys::Data::ResolveTagReferences(g, 0x40);
    const void* refs = g->GetData(0)->GetPayload();
    EXPECT_EQ(Word(refs, 0), 0x1040u);
    EXPECT_EQ(Word(refs, 1), 0u);
    EXPECT_EQ(Word(refs, 2), 0x2040u);
}

TEST(EventData, TheResultIsTheWordAtByte124OfTheSectEntry) {
    struct Case {
        u32 payloadSize;
        u32 result;
    } cases[] = {{128, 0x12345678u}, {200, 0x12345678u}, {127, 0}};
    for (const Case& c : cases) {
        std::vector<u8> sect(c.payloadSize, 0);
        // The word takes bytes 124 to 127, so a payload needs at least 128 bytes to hold it. At
        // 127 bytes the copy would run past the vector, and the expected result is 0.
        if (c.payloadSize >= 128) std::memcpy(sect.data() + 124, &c.result, 4);
        EventBlockGroup root;
        root.mEntries = {Entry(PipeTag("Sect"), false, sect)};
        std::vector<u8> bytes = WriteEventBlock(root);
        Group* g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(EventSys::Data::ResolveTagReferences(g, 0), c.result) << c.payloadSize;
    }
}

TEST(EventData, AReferenceAtAnyAlignmentResolvesInPlace) {
    EventBlockGroup root;
    root.mEntries = {Entry(PipeTag("Strs"), false, Words({7}))};
    std::vector<u8> bytes = WriteEventBlock(root);
    Group* g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(g, nullptr);
    u8 record[12] = {};
    const u32 tag = PipeTag("Strs");
    std::memcpy(record + 5, &tag, 4); // a field after one byte-wide field
    // No tree is being resolved here, so the field is looked up as a tag, as with delta 0. The
    // address record + 5 need not suit a u32, hence ResolveAt instead of a cast to TagReference.
    TagReference::ResolveAt(record + 5, g);
    EXPECT_EQ(Word(record + 5, 0), Address(g->GetData(0)->GetPayload()));
}

TEST(EventData, ResolversAreFoundWhateverTheOrderTheyRegisterIn) {
    static int calls[3];
    // Registered out of order; the registry keeps them sorted.
    static const u32 types[3] = {PipeIndexedType("zz"), PipeIndexedType("aa"), PipeIndexedType("mm")};
    EventSys::Data::AddDataTagResolver(types[0], [](const Data*, const Group*) { ++calls[0]; });
    EventSys::Data::AddDataTagResolver(types[1], [](const Data*, const Group*) { ++calls[1]; });
    EventSys::Data::AddDataTagResolver(types[2], [](const Data*, const Group*) { ++calls[2]; });
    // Registering a type again replaces its resolver.
    EventSys::Data::AddDataTagResolver(types[2], [](const Data*, const Group*) { calls[2] += 10; });

    EventBlockGroup root;
    // The indexes 0, 4 and 9 differ while the resolvers were registered by type alone, so a tag
    // must match its type whatever its index.
    root.mEntries = {Entry(EventBlockIndexedTag("mm", 0), true, {}), Entry(EventBlockIndexedTag("zz", 4), true, {}),
                     Entry(EventBlockIndexedTag("aa", 9), true, {})};
    std::vector<u8> bytes = WriteEventBlock(root);
    Group* g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(g, nullptr);
    calls[0] = calls[1] = calls[2] = 0;
    EventSys::Data::ResolveTagReferences(g, 0);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    // 10 shows that the second resolver took the place of the first; had both run, the count would
    // be 11.
    EXPECT_EQ(calls[2], 10);
}

} // namespace event_data_test
