// Tagged data groups: resolution from offsets and after a move, lookups on
// sorted and unsorted arrays, the processor walk, tag references, chunk-stored
// trees, and locations that fall outside the tree.
#include "foundation/files/ugroup.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/chunks/ugroup_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace UGroupFormat;
using kltools::UDataSpec;
using kltools::UGroupSpec;

namespace {

// Static storage of a non-PIE program lies below 4 GB, as loaded data must.
alignas(16) unsigned char sMemory[3 * 8192];

// Pick an offset that is a multiple of 16, so records stay aligned, and leave room for the whole
// image, as its size is not checked. The tests share this buffer: a tree placed over another one
// changes what pointers into the earlier tree read.
UGroup* Place(const std::vector<uint8_t>& image, size_t at = 0) {
    std::memcpy(sMemory + at, image.data(), image.size());
    return reinterpret_cast<UGroup*>(sMemory + at);
}

// With a delta of 0 the image is copied in and its stored offsets are resolved. With any other
// delta the copy is skipped and only the image's size is used: the resolved tree must already
// stand at the given offset, with delta the distance it was moved.
UGroup* Resolve(const std::vector<uint8_t>& image, size_t at = 0, unsigned delta = 0, DataFault* fault = nullptr) {
    if (!delta) Place(image, at);
    unsigned size = static_cast<unsigned>(image.size());
    const void* base = sMemory + at;
    return UGroup::Deserialize(1, &size, &base, delta, fault);
}

// The record count is given apart from the bytes, so one entry can hold several records: 192 bytes
// with a count of 3 stand for three records of 64.
UDataSpec Data(uint32_t tag, std::vector<uint8_t> bytes, uint32_t count = 1, bool indexed = false) {
    UDataSpec d;
    d.mTag = tag;
    d.mIndexed = indexed;
    d.mCount = count;
    d.mBytes = std::move(bytes);
    return d;
}
UGroupSpec Group(uint32_t tag, bool indexed = false, uint32_t bits = 0) {
    UGroupSpec g;
    g.mTag = tag;
    g.mIndexed = indexed;
    g.mBits = bits;
    return g;
}

} // namespace

TEST(UGroup, ResolvesLooksUpAndSorts) {
    UGroupSpec root = Group(Tag("Root"), false, kChangeable);
    root.mGroups = {Group(Tag("AAAA")), Group(Tag("BBBB")), Group(Tag("AAAA"))};
    root.mGroups[1].mData = {Data(Tag("leaf"), {1, 2, 3, 4})};
    root.mData = {Data(Tag("zeta"), {9}), Data(Tag("alfa"), {8})};
    UGroup* r = Resolve(kltools::WriteUGroupTree(root));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GroupCount(), 3u);
    EXPECT_EQ(r->GroupLocateTag(Tag("AAAA")), r->GroupBegin());
    EXPECT_EQ(r->GroupLocateTag(Tag("none")), r->GroupEnd());
    const UGroup* b = r->GroupLocateTag(Tag("BBBB"));
    ASSERT_EQ(b, r->GroupBegin() + 1);
    EXPECT_EQ(*static_cast<const unsigned char*>(b->DataBegin()->GetDataConst()), 1);
    EXPECT_EQ(static_cast<const unsigned char*>(b->DataLocateTag(Tag("leaf"))->GetDataConst())[3], 4);
    EXPECT_EQ(r->DataLocateTag(Tag("nope")), r->DataEnd());

    // The sort moves the records themselves: BBBB goes from slot 1 to slot 2, so b now points at
    // an AAAA record and must not be used below. A data record takes its location along, which is
    // why zeta still leads to 9 after moving behind alfa.
    UGroupRecursiveSort sort;
    r->ProcessBreadthFirst(sort);
    EXPECT_EQ(r->GroupLocateTag(Tag("AAAA")), r->GroupBegin()); // the first of the two adjacent ones
    EXPECT_EQ(r->GroupBegin()[1].mTag, Tag("AAAA"));
    EXPECT_EQ(r->GroupLocateTag(Tag("BBBB")), r->GroupBegin() + 2);
    EXPECT_EQ(r->DataLocateTag(Tag("alfa")), r->DataBegin());
    EXPECT_EQ(*static_cast<const unsigned char*>(r->DataLocateTag(Tag("zeta"))->GetDataConst()), 9);
    // A group without the changeable bit is left as it is.
    EXPECT_EQ(r->GroupBegin()->ConstCast(), nullptr);
    EXPECT_EQ(r->ConstCast(), r);
}

TEST(UGroup, IndexedLookups) {
    UGroupSpec root = Group(Tag("Root"), false, kGroupsSorted);
    // kGroupsSorted declares the order, so the groups are added by ascending tag: 0x61620000,
    // 0x61620001, 0x61620005, then 0x61632020 for "ac  ".
    for (uint32_t index : {0u, 1u, 5u}) root.mGroups.push_back(Group(IndexedTag("ab", index), true));
    root.mGroups.push_back(Group(Tag("ac  ")));
    UGroup* r = Resolve(kltools::WriteUGroupTree(root));
    ASSERT_NE(r, nullptr);
    const unsigned type = TypeTagOf(IndexedTag("ab", 0), true);
    // Both ends of the index range count, as the range 0 to 0 finds index 0. The range 2 to 9
    // lands on index 5 in slot 2, while 6 to 9 gives the end and not the "ac  " group that comes
    // next.
    EXPECT_EQ(r->GroupLocateFirst(type, 2, 9), r->GroupBegin() + 2);
    EXPECT_EQ(r->GroupLocateFirst(type, 6, 9), r->GroupEnd());
    EXPECT_EQ(r->GroupLocateFirst(type, 0, 0), r->GroupBegin());
    EXPECT_EQ(r->GroupCountType(type), 3u);
    EXPECT_EQ(r->GroupCountType(Tag("ac  ")), 1u);
    // The binary search: found, the next greater, or the end with 0.
    const UGroup* cursor = r->GroupBegin();
    // The search moves the cursor it is given, so the cursor is set back to the start before the
    // second search. Index 2 is absent, so the cursor stops at index 5 and that tag is returned.
    EXPECT_EQ(SearchTagArray(cursor, r->GroupCount(), IndexedTag("ab", 2)), IndexedTag("ab", 5));
    EXPECT_EQ(cursor, r->GroupBegin() + 2);
    cursor = r->GroupBegin();
    EXPECT_EQ(SearchTagArray(cursor, r->GroupCount(), 0xFFFFFFFFu), 0u);
    EXPECT_EQ(cursor, r->GroupEnd());

    char text[9];
    UDataGroupEncodeTag(IndexedTag("ab", 0x1F), true, text);
    EXPECT_STREQ(text, "{ab001f}");
    UDataGroupEncodeTag(kTagSect, false, text);
    EXPECT_STREQ(text, "{Sect}");
}

TEST(UGroup, ProcessorVisitsGroupBeforeChildren) {
    UGroupSpec root = Group(Tag("Root"));
    root.mData = {Data(Tag("d1  "), {1}), Data(Tag("d2  "), {2})};
    root.mGroups = {Group(Tag("Skip")), Group(Tag("Kid "))};
    root.mGroups[0].mData = {Data(Tag("hide"), {3})};
    root.mGroups[0].mGroups = {Group(Tag("Deep"))};
    root.mGroups[1].mData = {Data(Tag("d3  "), {4})};
    UGroup* r = Resolve(kltools::WriteUGroupTree(root));
    ASSERT_NE(r, nullptr);
    struct Log : UGroup::Processor {
        std::string mText;
        int StartGroup(const UGroup* g) override {
            char t[9];
            UDataGroupEncodeTag(g->mTag, false, t);
            mText += std::string("<") + t;
            return g->mTag != Tag("Skip");
        }
        int ProcessData(const UGroup*, const UData* d) override {
            char t[9];
            UDataGroupEncodeTag(d->mTag, false, t);
            mText += t;
            return 1;
        }
        void EndGroup(const UGroup*) override { mText += ">"; }
    } log;
    r->ProcessBreadthFirst(log);
    // Skip returns 0 from StartGroup, which hides its data entry and its Deep child, yet EndGroup
    // still closes it. A group's data comes before its child groups, and each child is finished
    // inside its parent.
    EXPECT_EQ(log.mText, "<{Root}{d1  }{d2  }<{Skip}><{Kid }{d3  }>>");
}

TEST(UGroup, RelocatesAfterAMove) {
    UGroupSpec root = Group(Tag("Root"));
    root.mGroups = {Group(Tag("Kid "))};
    root.mGroups[0].mData = {Data(Tag("data"), {7, 7})};
    root.mGroups.push_back(Group(Tag("Nil ")));
    std::vector<uint8_t> image = kltools::WriteUGroupTree(root);
    UGroup* r = Resolve(image);
    ASSERT_NE(r, nullptr);
    // A resolved location holds an address, so a move of 4,096 bytes must raise it by exactly
    // 4,096. The tree is smaller than that distance, so the original stays intact and r can still
    // be read for the comparison.
    uint32_t kidArray = r->GroupBegin()->mLocation.Raw();
    uint32_t dataAt = r->GroupBegin()->DataBegin()->mLocation.Raw();
    // Move the resolved tree up by 4,096 bytes and resolve by the distance moved.
    std::memmove(sMemory + 4096, sMemory, image.size());
    std::vector<uint8_t> moved(sMemory + 4096, sMemory + 4096 + image.size());
    UGroup* m = Resolve(moved, 4096, 4096);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GroupBegin()->mLocation.Raw(), kidArray + 4096);
    EXPECT_EQ(m->GroupBegin()->DataBegin()->mLocation.Raw(), dataAt + 4096);
    EXPECT_EQ(m->GroupBegin()[1].mLocation.Raw(), r->GroupBegin()[1].mLocation.Raw() + 4096); // empty arrays move too
    EXPECT_EQ(static_cast<const unsigned char*>(m->GroupBegin()->DataBegin()->GetDataConst())[1], 7);
}

TEST(UGroup, TagReferencesResolve) {
    // Three collision-instance records whose word 28 is: the group itself,
    // the Sect entry's data, and a tag the group does not hold.
    std::vector<uint8_t> instances(3 * 64, 0);
    uint32_t words[3] = {0xFFFFFFFFu, kTagSect, Tag("gone")};
    for (int i = 0; i < 3; ++i) std::memcpy(instances.data() + i * 64 + 28, &words[i], 4);
    std::vector<uint8_t> sect(128, 0);
    sect[124] = 0x2A;
    UGroupSpec root = Group(Tag("Root"));
    root.mData = {Data(kTagSect, sect)};
    UGroupSpec world = Group(Tag("Wrld"));
    world.mData = {Data(IndexedTag("ci", 3), instances, 3, true), Data(kTagSect, {5})};
    root.mGroups = {world};
    UGroup* r = Resolve(kltools::WriteUGroupTree(root));
    ASSERT_NE(r, nullptr);
    // The call returns the value put at byte 124 of the root's Sect data and rewrites the
    // references in the child group in place. The child has its own Sect entry, and its second
    // record must point to that one, not to the root's.
    EXPECT_EQ(CARP::ResolveTagReferences(r, 0), 0x2Au);
    const UGroup* w = r->GroupBegin();
    const unsigned char* records = static_cast<const unsigned char*>(w->DataBegin()->GetDataConst());
    uint32_t got[3];
    for (int i = 0; i < 3; ++i) std::memcpy(&got[i], records + i * 64 + 28, 4);
    EXPECT_EQ(got[0], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w)));
    EXPECT_EQ(got[1], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w->DataLocateTag(kTagSect)->GetDataConst())));
    EXPECT_EQ(got[2], 0u);
    EXPECT_FALSE(CARP::gResolving);
}

TEST(UGroup, LocationsOutsideTheTreeFail) {
    UGroupSpec root = Group(Tag("Root"));
    root.mGroups = {Group(Tag("Kid "))};
    root.mData = {Data(Tag("data"), {1, 2})};
    const std::vector<uint8_t> good = kltools::WriteUGroupTree(root);
    struct Case {
        const char* mName;
        size_t mAt;
        uint32_t mValue;
        const char* mFault;
    };
    // Word 1 of the root is at byte 4 and its location at 12; the child record follows at 16 and
    // the data record at 32, so the data location is at 44. Group locations count 16-byte units:
    // 0x100 means 4,096 bytes ahead, 0xFFFFFFF0 means 256 back. The count case keeps
    // kLocationIsOffset set, so that only the count is wrong. A location of 0 makes the root its
    // own child, which the limit on records ends.
    const Case cases[] = {
        {"child array past the end", 12, 0x100, "location runs past the end of the tree"},
        {"child array before the start", 12, 0xFFFFFFF0u, "location lies before the start of the tree"},
        {"group count larger than the tree", 4, kLocationIsOffset | 0x00FFFFFFu, "more records than the tree can hold"},
        {"data past the end", 16 + 16 + 12, 0x7000, "location runs past the end of the tree"},
        {"child array is the root itself", 12, 0, "more records than the tree can hold"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.mAt, &c.mValue, 4);
        DataFault fault;
        EXPECT_EQ(Resolve(bad, 0, 0, &fault), nullptr) << c.mName;
        EXPECT_STREQ(fault.mText, c.mFault) << c.mName;
    }
}

TEST(UGroup, ChunkStoredTreeResolvesOnceAndRelocates) {
    UGroupSpec root = Group(Tag("Root"));
    root.mData = {Data(Tag("data"), {3, 1, 4})};
    std::vector<uint8_t> tree = kltools::WriteUGroupTree(root);
    kltools::ChunkWriter w;
    w.AlignNextPayload(16);
    w.Begin(0x00034100);
    uint32_t header[4] = {static_cast<uint32_t>(tree.size()), 0x1234, 0, 0};
    w.Out().Raw(header, sizeof header);
    w.Out().Raw(tree);
    w.End();
    std::vector<uint8_t> bundle = w.Take();
    std::memcpy(sMemory, bundle.data(), bundle.size());
    // The chunk is the last thing in the bundle, so it is found from the end: back over the tree,
    // its 16-byte header and the 8-byte chunk header. That way anything AlignNextPayload puts in
    // front does not matter.
    bChunk* chunk = reinterpret_cast<bChunk*>(sMemory + bundle.size() - tree.size() - 16 - 8);
    UGroup* r = UGroupResolveChunkTree(chunk, "tree.bun");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(static_cast<const unsigned char*>(r->DataBegin()->GetDataConst())[2], 4);
    // Again in place: nothing changes.
    std::vector<uint8_t> once(sMemory, sMemory + bundle.size());
    ASSERT_EQ(UGroupResolveChunkTree(chunk, "tree.bun"), r);
    EXPECT_EQ(std::vector<uint8_t>(sMemory, sMemory + bundle.size()), once);
    // Moved by 8,192 bytes: addresses move with it.
    std::memcpy(sMemory + 8192, sMemory, bundle.size());
    // No distance is passed here, unlike with Deserialize: the copy is already resolved for its
    // old place, and the call has to find out from the chunk itself how far it moved.
    UGroup* m = UGroupResolveChunkTree(reinterpret_cast<bChunk*>(reinterpret_cast<unsigned char*>(chunk) + 8192), "tree.bun");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<const unsigned char*>(m->DataBegin()->GetDataConst()),
              static_cast<const unsigned char*>(r->DataBegin()->GetDataConst()) + 8192);
    // A header that claims more than the chunk holds is refused.
    std::memcpy(sMemory + 16384, bundle.data(), bundle.size());
    bChunk* bad = reinterpret_cast<bChunk*>(reinterpret_cast<unsigned char*>(chunk) + 16384);
    uint32_t tooBig = static_cast<uint32_t>(tree.size() + 16);
    // The tree header stands 16 bytes before the root and begins with the tree size. Its distance
    // from the start of the chunk data is measured in the resolved chunk and applied to the fresh
    // copy.
    std::memcpy(bad->GetData() + (reinterpret_cast<unsigned char*>(r) - 16 - chunk->GetData()), &tooBig, 4);
    EXPECT_EQ(UGroupResolveChunkTree(bad, "tree.bun"), nullptr);
}
