// Event data blocks: preparation in place and its refusal of bad blocks, tag
// searches and the walk of a group tree.
#include "sim/events/pipe.h"

#include "sim/events/events_test_util.h"
#include "tools/events/event_block_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace pipe_test {

using namespace EventSys::Pipe;
using kltools::EventBlockEntry;
using kltools::EventBlockGroup;
using kltools::EventBlockIndexedTag;
using kltools::EventBlockLayout;
using kltools::WriteEventBlock;

// Writes each word lowest byte first, so Words({1, 2}) is 01 00 00 00 02 00 00 00. Get32 and
// PayloadWord copy bytes back in host order, so the expected values hold on a little-endian
// machine.
std::vector<u8> Words(std::initializer_list<u32> words) {
    std::vector<u8> bytes;
    for (u32 w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(u8(w >> (8 * i)));
    return bytes;
}

// The payload is taken by value and moved into the entry, so temporaries from Words() are not
// copied again. Left out, it is empty, which suits tests that look only at tags.
EventBlockEntry Entry(u32 tag, bool indexed, std::vector<u8> payload = {}) {
    EventBlockEntry e;
    e.mTag = tag;
    e.mIndexed = indexed;
    e.mPayload = std::move(payload);
    return e;
}

// Packs the two characters and the index into one tag word and sets the indexed mark with it. The
// two must agree, because GetType() reads the word differently depending on that mark.
EventBlockEntry Indexed(const char (&type)[3], u32 index, std::vector<u8> payload = {}) {
    return Entry(EventBlockIndexedTag(type, index), true, std::move(payload));
}

// Copies instead of casting, so the offset needs no alignment. There is no bounds check: at + 4
// must not exceed the size of bytes. The same holds for Put32.
u32 Get32(const std::vector<u8>& bytes, u32 at) {
    u32 v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
void Put32(std::vector<u8>& bytes, u32 at, u32 v) { std::memcpy(bytes.data() + at, &v, 4); }

// Root "Root" (unsorted): entries e0, e1 (8-byte payloads); one child "Chld"
// with one entry. Written as: root 0, root array 16 (child 16, e0 32, e1 48),
// child array 64, payloads 80, 96, 112.
EventBlockGroup SmallTree() {
    EventBlockGroup root;
    root.mTag = PipeTag("Root");
    root.mEntries = {Entry(PipeTag("Ent0"), false, Words({1, 2})), Entry(PipeTag("Ent1"), false, Words({3, 4}))};
    EventBlockGroup child;
    child.mTag = PipeTag("Chld");
    child.mEntries = {Entry(PipeTag("CEnt"), false, Words({5, 6}))};
    // The list copies child, so its tag and entries have to be complete before this step; later
    // changes to child would not reach the tree.
    root.mChildren = {child};
    return root;
}

// Returns the i-th 32-bit word of a payload. The entry must already be prepared, since before that
// its location is a byte count and not an address, and i is not checked against GetPayloadSize().
u32 PayloadWord(const Data* d, u32 i) {
    u32 v;
    std::memcpy(&v, static_cast<const u8*>(d->GetPayload()) + 4 * i, 4);
    return v;
}

// Pins the offsets that other tests patch, split at or compare with as plain numbers. If the
// writer's layout changes, this test fails first and shows which of those numbers must follow.
TEST(EventBlock, WriterLayoutIsTheOneTheTestsRelyOn) {
    EventBlockLayout layout;
    std::vector<u8> bytes = WriteEventBlock(SmallTree(), &layout);
    // The last payload starts at 112 and ends at 120; the written size is the next multiple of 16.
    EXPECT_EQ(bytes.size(), 128u);
    EXPECT_EQ(layout.mGroupOffsets, (std::vector<u32>{0, 16}));
    EXPECT_EQ(layout.mEntryOffsets, (std::vector<u32>{32, 48, 64}));
    EXPECT_EQ(layout.mPayloadOffsets, (std::vector<u32>{80, 96, 112}));
    // The relative flag and a child count of 1 share this word. The sorted flag is absent because
    // SmallTree leaves its root unsorted.
    EXPECT_EQ(Get32(bytes, 4), kGroupRelative | 1u);
    EXPECT_EQ(Get32(bytes, 12), 1u);             // root array: one unit on
    EXPECT_EQ(Get32(bytes, 16 + 12), 3u);        // child array: 64 - 16
    EXPECT_EQ(Get32(bytes, 32 + 4), kDataRelative | 8u);
    // Payload locations count bytes while array locations count 16-byte units, and both start from
    // the record that holds them. Entry e0 at 32 with its payload at 80 therefore stores 48.
    EXPECT_EQ(Get32(bytes, 32 + 12), 80u - 32u); // payload: a byte count
}

TEST(EventBlock, PreparesATreeInPlace) {
    EventBlockGroup root = SmallTree();
    EventBlockGroup grandchild;
    grandchild.mTag = PipeTag("Gran");
    grandchild.mEntries = {Indexed("eA", 7, Words({9}))};
    EventBlockGroup second;
    second.mTag = PipeTag("Sec2");
    second.mChildren = {grandchild};
    // Adds a second child that has no entries of its own but does have a child, so preparation has
    // to go through a group whose array holds only groups.
    root.mChildren.push_back(second);
    std::vector<u8> bytes = WriteEventBlock(root);
    u8* memory = EventsTest::BlockMemory(bytes);

    DataFault fault;
    Group* group = Group::Deserialize(memory, u32(bytes.size()), true, 0, &fault);
    ASSERT_NE(group, nullptr) << fault.mText;
    // The result is the start of the given memory itself, so the memory must outlive each use of
    // the group.
    EXPECT_EQ(group, reinterpret_cast<Group*>(memory));
    EXPECT_EQ(group->GetTag(), PipeTag("Root"));
    ASSERT_EQ(group->GetChildCount(), 2u);
    ASSERT_EQ(group->GetDataCount(), 2u);
    // Preparation clears the relative flag once the location has become an address. Entries are
    // treated alike, as the check on GetData(1) below shows.
    EXPECT_EQ(group->mInfo & kGroupRelative, 0u);
    EXPECT_EQ(PayloadWord(group->GetData(0), 0), 1u);
    EXPECT_EQ(PayloadWord(group->GetData(1), 1), 4u);
    EXPECT_EQ(group->GetData(1)->mInfo & kDataRelative, 0u);

    const Group* child = group->GetChild(0);
    EXPECT_EQ(child->GetTag(), PipeTag("Chld"));
    EXPECT_EQ(PayloadWord(child->GetData(0), 1), 6u);
    const Group* gran = group->GetChild(1)->GetChild(0);
    // Reaching this group takes two GetChild steps, each relying on an array address written
    // during preparation.
    EXPECT_EQ(gran->GetTag(), PipeTag("Gran"));
    EXPECT_TRUE(gran->GetData(0)->IsIndexed());
    EXPECT_EQ(gran->GetData(0)->GetType(), PipeIndexedType("eA"));
    EXPECT_EQ(gran->GetData(0)->GetIndex(), 7u);
    EXPECT_EQ(PayloadWord(gran->GetData(0), 0), 9u);

    // Later users take the prepared block as it is.
    EXPECT_EQ(Group::Deserialize(memory, u32(bytes.size()), false, 0), group);
    // With resolve off nothing is converted again, so the payload addresses from the first call
    // still hold.
    EXPECT_EQ(PayloadWord(group->GetData(0), 0), 1u);
}

TEST(EventBlock, BadBlocksAreRefusedWithTheRecordAndTheFault) {
    struct Case {
        const char* what;
        u32 patchAt; // 0xFFFFFFFF: no patch
        u32 value;
        u32 size;    // 0: the whole block
        u32 faultOffset;
        const char* text;
    } cases[] = {
        {"entry count past the block", 8, 1000, 0, 0, "array of 1001 records"},
        {"child count past the block", 4, kGroupRelative | kGroupChildMask, 0, 0, "lies outside the block"},
        {"array location past the block", 12, 100, 0, 0, "lies outside the block"},
        {"array location wrapping", 12, 0xFFFFFFFFu, 0, 0, "lies outside the block"},
        {"payload size past the block", 32 + 4, kDataRelative | kDataSizeMask, 0, 32, "payload of 16777215 bytes"},
        {"payload location past the block", 32 + 12, 0x7FFFFFF0u, 0, 32, "lies outside the block"},
        {"payload ending one byte late", 0xFFFFFFFFu, 0, 119, 64, "payload of 8 bytes"},
        {"group array pointing at itself", 16 + 12, 0, 0, 16, "met twice"},
        {"block smaller than a group", 0xFFFFFFFFu, 0, 8, 0, "too small"},
    };
    // Each case damages one field or shortens the size, and expects the offset of the record at
    // fault. With 1000 entries the root also has its one child, hence 1001 records. In the
    // self-pointing case the child at 16 stores 0 units with the relative flag set, so its array
    // begins at its own record, which was already met.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> bytes = WriteEventBlock(SmallTree());
        if (c.patchAt != 0xFFFFFFFFu) Put32(bytes, c.patchAt, c.value);
        u8* memory = EventsTest::BlockMemory(bytes);
        DataFault fault;
        // Only the size passed in shrinks; the memory behind it stays whole. With 119 the payload
        // at 112 needs bytes up to 120 and is refused, though the bytes are there.
        u32 size = c.size ? c.size : u32(bytes.size());
        EXPECT_EQ(Group::Deserialize(memory, size, true, 0, &fault), nullptr);
        EXPECT_EQ(fault.mOffset, c.faultOffset);
        EXPECT_NE(std::string(fault.mText).find(c.text), std::string::npos) << fault.mText;
    }
}

TEST(EventBlock, ABlockIsPreparedOnceAndSharedArraysAreRefused) {
    std::vector<u8> bytes = WriteEventBlock(SmallTree());
    u8* memory = EventsTest::BlockMemory(bytes);
    DataFault fault;
    ASSERT_NE(Group::Deserialize(memory, u32(bytes.size()), true, 0, &fault), nullptr);
    // A second preparation of the same memory must fail even with a delta of 0. Callers that want
    // the group again pass resolve as false.
    EXPECT_EQ(Group::Deserialize(memory, u32(bytes.size()), true, 0, &fault), nullptr);
    EXPECT_NE(std::string(fault.mText).find("met twice"), std::string::npos) << fault.mText;

    // Two children whose arrays are the same records.
    EventBlockGroup root;
    EventBlockGroup a;
    a.mEntries = {Entry(1, false, Words({1}))};
    root.mChildren = {a, a};
    EventBlockLayout layout;
    bytes = WriteEventBlock(root, &layout);
    const u32 firstArray = layout.mEntryOffsets[0];
    // Group offsets start with the root at index 0, so index 2 is the second child.
    const u32 second = layout.mGroupOffsets[2];
    // Redirects the second child's array to the first child's entry. The location is in 16-byte
    // units from the child's own record: with the child at 32 and the entry at 48 it is 1.
    Put32(bytes, second + 12, (firstArray - second) / 16);
    memory = EventsTest::BlockMemory(bytes);
    EXPECT_EQ(Group::Deserialize(memory, u32(bytes.size()), true, 0, &fault), nullptr);
    // The fault names the shared entry, the record met for the second time, and not the group that
    // points to it.
    EXPECT_EQ(fault.mOffset, firstArray);
    EXPECT_NE(std::string(fault.mText).find("met twice"), std::string::npos) << fault.mText;
}

TEST(EventBlock, NestingDeeperThanTheLimitAndMisalignedBlocksAreRefused) {
    // Wraps a lone group in depth parents, so the tree has depth + 1 groups in one line. chain(64)
    // puts the innermost group 64 levels below the root, the deepest that is accepted; chain(65)
    // is one too many.
    auto chain = [](u32 depth) {
        EventBlockGroup g;
        for (u32 i = 0; i < depth; ++i) {
            EventBlockGroup parent;
            parent.mChildren = {g};
            g = parent;
        }
        return WriteEventBlock(g);
    };
    DataFault fault;
    std::vector<u8> deepest = chain(kMaxGroupDepth);
    EXPECT_NE(Group::Deserialize(EventsTest::BlockMemory(deepest), u32(deepest.size()), true, 0, &fault), nullptr)
        << fault.mText;
    std::vector<u8> tooDeep = chain(kMaxGroupDepth + 1);
    EXPECT_EQ(Group::Deserialize(EventsTest::BlockMemory(tooDeep), u32(tooDeep.size()), true, 0, &fault), nullptr);
    EXPECT_NE(std::string(fault.mText).find("deeper"), std::string::npos) << fault.mText;

    std::vector<u8> bytes = WriteEventBlock(SmallTree());
    // The block's content is good here; only its start address, moved by the second argument,
    // causes the refusal.
    EXPECT_EQ(Group::Deserialize(EventsTest::BlockMemory(bytes, 2), u32(bytes.size()), true, 0, &fault), nullptr);
    EXPECT_NE(std::string(fault.mText).find("aligned"), std::string::npos) << fault.mText;
}

TEST(EventBlock, SegmentsContinueTheBlockAndARecordMayNotStraddleThem) {
    std::vector<u8> bytes = WriteEventBlock(SmallTree()); // payloads at 80, 96, 112
    struct Case {
        u32 split;
        bool ok;
    } cases[] = {{80, true}, {84, false}, {96, true}};
    // The first payload covers 80 to 88. A split at 80 or 96 leaves each payload whole in one
    // segment, while 84 cuts this one in two and must be refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split);
        u8* first = EventsTest::BlockMemory(bytes);
        u8* second = first + 0x10000; // elsewhere, not contiguous
        std::memcpy(second, bytes.data() + c.split, bytes.size() - c.split);
        // Overwrites the tail left in the first segment, so code that simply read on past the
        // split would find 0xEE bytes instead of the expected payload words.
        std::memset(first + c.split, 0xEE, bytes.size() - c.split);
        const u32 sizes[2] = {c.split, u32(bytes.size()) - c.split};
        void* const bases[2] = {first, second};
        DataFault fault;
        Group* root = Group::Deserialize(2, sizes, bases, 0, &fault);
        ASSERT_EQ(root != nullptr, c.ok) << fault.mText;
        if (!c.ok) continue;
        // Entry e1's payload is at block position 96. After a split at 80 it lies 16 bytes into
        // the second segment; after a split at 96 it is at its very start.
        EXPECT_EQ(root->GetData(1)->GetPayload(), second + (96 - c.split));
        EXPECT_EQ(PayloadWord(root->GetData(1), 0), 3u);
        EXPECT_EQ(PayloadWord(root->GetChild(0)->GetData(0), 0), 5u);
    }
    // The last segment ends one byte short of the child's payload (112 + 8).
    u8* first = EventsTest::BlockMemory(bytes);
    // The second segment gets 39 bytes, but the child's payload takes its bytes 32 to 39 and so
    // needs 40. The memory is contiguous here, so the stated sizes alone decide.
    const u32 sizes[2] = {80, 120 - 80 - 1};
    void* const bases[2] = {first, first + 80};
    EXPECT_EQ(Group::Deserialize(2, sizes, bases, 0), nullptr);
}

TEST(EventBlock, ADeltaMovesAPreparedBlock) {
    std::vector<u8> bytes = WriteEventBlock(SmallTree());
    u8* from = EventsTest::BlockMemory(bytes);
    ASSERT_NE(Group::Deserialize(from, u32(bytes.size()), true, 0), nullptr);
    u8* to = from + 0x8000;
    std::memcpy(to, from, bytes.size());
    // A prepared block holds 32-bit addresses, so the distance moved is taken as a u32 too. Here
    // it is 0x8000.
    const u32 delta = u32(reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from));
    u32 size = u32(bytes.size());

    Group* moved = Group::Deserialize(to, size, true, delta);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetArray(), to + 16);
    EXPECT_EQ(moved->GetChild(0)->GetData(0)->GetPayload(), to + 112);
    EXPECT_EQ(PayloadWord(moved->GetData(0), 1), 2u);

    // A delta that leaves the block, and a group with records but no array.
    std::memcpy(to, from, bytes.size());
    // The extra 0x100 puts the root's array at 16 + 256 = 272, beyond the 128 bytes of the block.
    // The copy is renewed before each attempt because preparation changes the block, even when it
    // refuses it.
    EXPECT_EQ(Group::Deserialize(to, size, true, delta + 0x100), nullptr);
    std::memcpy(to, from, bytes.size());
    // Zero means no array in a prepared block, yet the root still counts one child and two
    // entries. That contradiction must be refused, not shifted by the delta into a plausible
    // address.
    reinterpret_cast<Group*>(to)->mArray.SetRaw(0);
    DataFault fault;
    EXPECT_EQ(Group::Deserialize(to, size, true, delta, &fault), nullptr);
    EXPECT_NE(std::string(fault.mText).find("no array"), std::string::npos) << fault.mText;
}

TEST(EventBlock, SearchTagArrayFindsTheFirstEqualOrTheFirstGreater) {
    const u32 tags[] = {2, 4, 4, 4, 7, 9};
    std::vector<u8> records(sizeof tags / sizeof tags[0] * 16, 0);
    for (u32 i = 0; i < 6; ++i) Put32(records, 16 * i, tags[i]);
    const TagStruct* base = reinterpret_cast<const TagStruct*>(records.data());
    struct Case {
        u32 key;
        u32 index;
        u32 result;
    } cases[] = {{1, 0, 2}, {2, 0, 2}, {3, 1, 4}, {4, 1, 4}, {5, 4, 7}, {9, 5, 9}, {10, 6, 0}};
    // Key 4 gives the first of the three equal records, index 1. Key 5 has no match and gives the
    // next greater, 7 at index 4. Key 10 runs off the end: index 6 and result 0.
    for (const Case& c : cases) {
        const TagStruct* pos = base;
        EXPECT_EQ(SearchTagArray(pos, 6, c.key), c.result) << c.key;
        // The position is measured in bytes and divided by 16, because a TagStruct is only 4 bytes
        // and subtracting such pointers would count words, not records.
        EXPECT_EQ((reinterpret_cast<const u8*>(pos) - records.data()) / 16, c.index) << c.key;
    }
    const TagStruct* pos = base;
    EXPECT_EQ(SearchTagArray(pos, 0, 4), 0u);
    EXPECT_EQ(pos, base);
}

TEST(EventBlock, TagLookupsInSortedAndUnsortedGroups) {
    const u32 eA = PipeIndexedType("eA");
    const u32 eE = PipeIndexedType("eE");
    EventBlockGroup sorted; // ascending tag words: "Strs" < eA... < eE...
    sorted.mSorted = true;
    // Positions used below: 0 is "Strs", 1 and 2 are eA with indices 2 and 9, 3 to 6 are eE with
    // indices 0, 1, 1 and 3. The writer is given them already in order, since capital S sorts
    // before small e.
    sorted.mEntries = {Entry(PipeTag("Strs"), false), Indexed("eA", 2), Indexed("eA", 9), Indexed("eE", 0),
                       Indexed("eE", 1), Indexed("eE", 1), Indexed("eE", 3)};
    std::vector<u8> bytes = WriteEventBlock(sorted);
    Group* g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(g, nullptr);
    const Data* end = g->DataEnd();

    struct Case {
        u32 type, first, last;
        int index; // -1: the end of the entries
    } cases[] = {
        {eE, 0, 0xFFFF, 3},        {eE, 2, 0xFFFF, 6}, {eE, 2, 2, -1}, {eA, 5, 7, -1}, {eA, 0, 0xFFFF, 1},
        {eA, 3, 9, 2},             {PipeTag("Strs"), 0xFFFFFFFFu, 0, 0}, {PipeTag("Strt"), 0xFFFFFFFFu, 0, -1},
        {PipeIndexedType("eS"), 0, 0xFFFF, -1}, {PipeIndexedType("eB"), 0, 0xFFFF, -1}, {eE, 0x10000, 0xFFFF, -1},
    };
    // Range ends are inclusive. For eE from 2 the next index is 3, at position 6; with last 2 that
    // is too far and the end is returned. For eB the next greater tag belongs to eE, which must
    // not count as a match. A first of 0x10000 must not be cut to 16 bits, as index 0 would then
    // match position 3.
    for (const Case& c : cases) {
        const Data* found = g->DataLocateFirst(c.type, c.first, c.last);
        const Data* want = c.index < 0 ? end : g->GetData(u32(c.index));
        EXPECT_EQ(found, want) << std::hex << c.type << " [" << c.first << ", " << c.last << "]";
    }
    // Duplicates: the first of them.
    EXPECT_EQ(g->DataLocateTag(EventBlockIndexedTag("eE", 1)), g->GetData(4));
    EXPECT_EQ(g->DataLocateTag(EventBlockIndexedTag("eE", 2)), end);
    EXPECT_EQ(g->DataCountType(eE), 4u);
    EXPECT_EQ(g->DataCountType(eA), 2u);
    EXPECT_EQ(g->DataCountType(PipeTag("Strs")), 1u);

    EventBlockGroup unsorted;
    // With mSorted left unset the lookup has to scan. The order is deliberately not ascending, and
    // index 3 occurs twice, so the result must be the first in storage order, position 0.
    unsorted.mEntries = {Indexed("eE", 3), Entry(PipeTag("Strs"), false), Indexed("eE", 1), Indexed("eE", 3)};
    bytes = WriteEventBlock(unsorted);
    g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->DataLocateTag(EventBlockIndexedTag("eE", 3)), g->GetData(0));
    EXPECT_EQ(g->DataLocateTag(EventBlockIndexedTag("eE", 1)), g->GetData(2));
    EXPECT_EQ(g->DataLocateTag(PipeTag("Strs")), g->GetData(1));
    EXPECT_EQ(g->DataLocateTag(PipeTag("None")), g->DataEnd());
}

// Logs the walk as text: S, D or E for start, data and end, then the first character of the tag.
// Tags that are set in its fields trigger a refusal, a stop or a skip flag; 0 matches no tag used
// in these tests.
class Recorder : public Group::Processor {
public:
    bool StartGroup(const Group* g) override {
        mLog += "S" + Name(g->GetTag()) + " ";
        // The log entry is written before the refusal, so a refused group still shows its S. Its E
        // follows as well, because EndGroup is called even then.
        if (g->GetTag() == mRefuseGroup) return false;
        return true;
    }
    bool ProcessData(const Group* g, const Data* d) override {
        mLog += "D" + Name(d->GetTag()) + " ";
        if (d->GetTag() == mStopAt) return false;
        // Setting a flag and returning true differs from returning false: the flag drops only the
        // remaining entries, and the children are still walked. Returning false ends entries and
        // children alike.
        if (d->GetTag() == mSkipEntriesAt) mSkipEntries = true;
        if (d->GetTag() == mSkipChildrenAt) mSkipChildren = true;
        (void)g;
        return true;
    }
    u32 EndGroup(const Group* g) override {
        mLog += "E" + Name(g->GetTag()) + " ";
        // Returning the tag lets the test tell whose EndGroup result the walk hands back.
        return g->GetTag();
    }
    static std::string Name(u32 tag) { return std::string(1, char(tag >> 24)); }

    std::string mLog;
    u32 mRefuseGroup = 0, mStopAt = 0, mSkipEntriesAt = 0, mSkipChildrenAt = 0;
};

TEST(EventBlock, TheWalkVisitsEntriesThenChildrenAndObeysItsFlags) {
    // R: entries a b; children C (entry c) and G (child H, no entries).
    EventBlockGroup h;
    h.mTag = PipeTag("H...");
    EventBlockGroup gg;
    gg.mTag = PipeTag("G...");
    gg.mChildren = {h};
    EventBlockGroup c;
    c.mTag = PipeTag("C...");
    c.mEntries = {Entry(PipeTag("c..."), false)};
    EventBlockGroup r;
    r.mTag = PipeTag("R...");
    r.mEntries = {Entry(PipeTag("a..."), false), Entry(PipeTag("b..."), false)};
    r.mChildren = {c, gg};
    std::vector<u8> bytes = WriteEventBlock(r);
    Group* root = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(root, nullptr);

    struct Case {
        const char* what;
        u32 refuse, stop, skipEntries, skipChildren;
        const char* log;
    } cases[] = {
        {"whole walk", 0, 0, 0, 0, "SR Da Db SC Dc EC SG SH EH EG ER "},
        {"a group refused at its start", PipeTag("C..."), 0, 0, 0, "SR Da Db SC EC SG SH EH EG ER "},
        {"an entry stops its group", 0, PipeTag("a..."), 0, 0, "SR Da ER "},
        {"skip the rest of the entries", 0, 0, PipeTag("a..."), 0, "SR Da SC Dc EC SG SH EH EG ER "},
        {"skip the children", 0, 0, 0, PipeTag("b..."), "SR Da Db ER "},
    };
    // A new Recorder for each case starts with an empty log and cleared flags. In the skip-entries
    // case Dc still appears after the skip in R, so the flag does not carry over into a child
    // group.
    for (const Case& k : cases) {
        Recorder rec;
        rec.mRefuseGroup = k.refuse;
        rec.mStopAt = k.stop;
        rec.mSkipEntriesAt = k.skipEntries;
        rec.mSkipChildrenAt = k.skipChildren;
        // The result is the root's own, R, although the child groups end earlier with their own
        // tags.
        EXPECT_EQ(root->ProcessBreadthFirst(rec), PipeTag("R...")) << k.what;
        EXPECT_EQ(rec.mLog, k.log) << k.what;
    }
}

TEST(EventBlock, AGroupWithoutEntries) {
    EventBlockGroup empty;
    empty.mTag = PipeTag("Empt");
    empty.mSorted = true;
    std::vector<u8> bytes = WriteEventBlock(empty);
    Group* g = Group::Deserialize(EventsTest::BlockMemory(bytes), u32(bytes.size()), true, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetChildCount(), 0u);
    EXPECT_EQ(g->GetDataCount(), 0u);
    // An empty group still has an array address, so its end is a real pointer. Lookups return that
    // end and not null, which they keep for a group without an array.
    EXPECT_NE(g->DataEnd(), nullptr);
    EXPECT_EQ(g->DataLocateTag(PipeTag("Strs")), g->DataEnd());
    EXPECT_EQ(g->DataLocateFirst(PipeIndexedType("eE"), 0, 0xFFFF), g->DataEnd());
    EXPECT_EQ(g->DataCountType(PipeTag("Strs")), 0u);
    Recorder rec;
    g->ProcessBreadthFirst(rec);
    EXPECT_EQ(rec.mLog, "SE EE ");
}

} // namespace pipe_test
