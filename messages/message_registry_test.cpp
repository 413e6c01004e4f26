// The message registry: lookups by kind, the key-tree layout, and static
// delivery from a data block.
#include "messages/message_registry.h"

#include "messages/message_kinds.h"
#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

using Verude::MessageDefinition;
using Verude::Registry::LookupMessage;

namespace {

// The three rows cover a scripted kind with fields, a scripted kind without, and an unscripted
// kind. Static size is the 8-byte block header plus the fields: MNotifyLapFinished has three
// 4-byte slots, so 8 + 12 = 20, while MHubLeaderChanged stays at 8. An unscripted definition
// carries zeros and null pointers.
TEST(MessageRegistry, FindsDefinitionsByKind) {
    struct Case {
        u32 kind;
        const char* name;
        u32 flags;
        u32 fieldCount;
        u32 staticSize;
        Verude::DeliverFunction deliver;
    } cases[] = {
        {0x3E6F1C02, "MNotifyLapFinished", 3, 3, 20, &MNotifyLapFinished::Deliver},
        {0xFE0718B6, "MHubLeaderChanged", 3, 0, 8, &MHubLeaderChanged::Deliver},
        {0x09567AF0, "MNotifyGlassDamage", 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        const MessageDefinition* d = LookupMessage(EventSys::Hash32(c.kind));
        // Must be an ASSERT, since the checks below dereference d.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_STREQ(d->mName, c.name);
        EXPECT_EQ(d->mFlags, c.flags) << c.name;
        EXPECT_EQ(d->mPublicFieldCount, c.fieldCount) << c.name;
        EXPECT_EQ(d->mPublicFields == nullptr, c.fieldCount == 0) << c.name;
        EXPECT_EQ(d->mStaticSize, c.staticSize) << c.name;
        EXPECT_EQ(d->mDeliver, c.deliver) << c.name;
    }

    EXPECT_EQ(LookupMessage(EventSys::Hash32(0u)), nullptr);
    // A kind declared outside the catalogue has no definition, so the lookup gives null as it does
    // for 0.
    EXPECT_EQ(LookupMessage(EventSys::Hash32(MessagesTest::MTestPing::kKind)), nullptr);
    // Round trip over the two parallel tables: the key at position i must lead back to the
    // definition at the same position.
    for (unsigned i = 0; i < Verude::Registry::gMessageCount; ++i) {
        EXPECT_EQ(LookupMessage(EventSys::Hash32(Verude::Registry::gMessageKeyOrderTable[i])),
                  Verude::Registry::gMessageDefs[i]);
    }
}

// The root holds the 96th smallest kind (95 to its left, 63 to its right).
// With the class names as written that is MPursuitOver; MRaceDone is the 95th.
// Every kind is reached in at most 8 probes.
TEST(MessageRegistry, KeyTreeOfTheCatalogue) {
    // The 95/63 split follows from the shape: seven full levels hold 127 keys, and the other 32
    // all fit in the left half of the eighth level. Left of the root are 63 + 32 = 95 keys, right
    // of it 63.
    const unsigned n = Verude::Registry::gMessageCount;
    const u32* keys = Verude::Registry::gMessageKeyOrderTable;
    std::vector<u32> sorted(keys, keys + n);
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(n, 159u);
    EXPECT_EQ(keys[0], sorted[95]);
    // Kinds are hashes of the class names, so adding, removing or renaming a kind can move another
    // one to the root; these expectations then need updating.
    EXPECT_EQ(keys[0], MPursuitOver::kKind);
    EXPECT_EQ(sorted[94], MRaceDone::kKind);
    EXPECT_STREQ(Verude::Registry::gMessageDefs[0]->mName, "MPursuitOver");

    // Walks the tree by hand, independently of Search. The loop counts misses, so the matching
    // probe is added afterwards.
    for (u32 kind : sorted) {
        unsigned at = 0, probes = 0;
        while (at < n && keys[at] != kind) {
            ++probes;
            at = kind < keys[at] ? 2 * at + 1 : 2 * at + 2;
        }
        ASSERT_LT(at, n);
        EXPECT_LE(probes + 1, 8u) << std::hex << kind;
        // Search has to return the position itself, because LookupMessage uses it as the index
        // into the definitions.
        EXPECT_EQ(EventSys::BTree::Search(n, keys, kind), at);
    }
}

// 159 kinds, as the full catalogue has: the root holds the 96th smallest
// (95 kinds to its left, 63 to its right) and every kind is found.
TEST(MessageRegistry, KeyTreeOfTheCatalogueSize) {
    std::mt19937 random(159);
    // The set drops duplicates and keeps the kinds ascending. Setting the low bit makes each one
    // odd, which leaves even values free for the failed search at the end.
    std::set<u32> kinds;
    while (kinds.size() < 159) kinds.insert(u32(random()) | 1);
    std::vector<MessageDefinition> defs;
    for (u32 k : kinds) defs.push_back(MessageDefinition{k, "M", 3, nullptr, 0, nullptr, 8});
    std::shuffle(defs.begin(), defs.end(), random);
    // Addresses are taken after the last push_back and the shuffle: growth could move the
    // elements, and shuffling would change which kind an address holds.
    std::array<const MessageDefinition*, 159> pointers;
    for (size_t i = 0; i < defs.size(); ++i) pointers[i] = &defs[i];

    const auto tree = Verude::Registry::BuildKeyTree(pointers);
    const std::vector<u32> sorted(kinds.begin(), kinds.end());
    EXPECT_EQ(tree.mKeys[0], sorted[95]);
    for (unsigned i = 0; i < 159; ++i) {
        EXPECT_EQ(tree.mDefs[i]->mKind, tree.mKeys[i]);
        // With 159 keys, position 78 is the last with children (157 and 158); from 79 on, 2 * i +
        // 1 is already out of range.
        if (2 * i + 1 < 159) {
            EXPECT_LT(tree.mKeys[2 * i + 1], tree.mKeys[i]);
        }
        if (2 * i + 2 < 159) {
            EXPECT_GT(tree.mKeys[2 * i + 2], tree.mKeys[i]);
        }
    }
    for (u32 k : sorted) {
        const unsigned at = EventSys::BTree::Search(159u, tree.mKeys.data(), k);
        ASSERT_LT(at, 159u);
        EXPECT_EQ(tree.mKeys[at], k);
    }
    // A miss is reported as a position at or past the count, which LookupMessage turns into null.
    EXPECT_GE(EventSys::BTree::Search(159u, tree.mKeys.data(), 2u), 159u); // even: no kind
}

class StaticDelivery : public MessagesTest::MessageSystemTest {};

std::vector<u32> sSizes;
void OnRegisteredHub(const MHubLeaderChanged& m) { sSizes.push_back(m.GetSize()); }

TEST_F(StaticDelivery, SendsAtOnceOrAtTheNextFlush) {
    Verude::HHANDLER h = Verude::Handler::Create<MHubLeaderChanged>(&OnRegisteredHub, Verude::kPortGameplay, 0);
    // Word 0 is filled with a recognisable value because Deliver does not read it; a kind without
    // fields needs just the port from its block.
    const Verude::StaticData block{0xDEADBEEF, Verude::kPortGameplay.GetValue()};
    sSizes.clear();
    MHubLeaderChanged::Deliver(&block, false);
    // 16 bytes is the record of a kind without fields.
    EXPECT_EQ(sSizes, std::vector<u32>{16});
    MHubLeaderChanged::Deliver(&block, true);
    // Still one entry: the queued message waits for the flush of queue 0, the queue Deliver uses.
    EXPECT_EQ(sSizes.size(), 1u);
    EventSys::Flush(0);
    EXPECT_EQ(sSizes, (std::vector<u32>{16, 16}));
    Verude::Handler::Destroy(h);
}

// Blocks laid out as the static-data rules place the fields.
struct LapBlock {
    u32 mWord0, mPort;
    u32 mRacer; // the handle's key
    int mLap;
    float mLapTime;
};
static_assert(sizeof(LapBlock) == 20 && offsetof(LapBlock, mLapTime) == 16);
struct SpawnCopBlock {
    u32 mWord0, mPort;
    // Offsets run 8 and 20 for the vectors, 32 for the text, 36 and 37 for the flags. The fields
    // end at 38, and rounding up to the 4-byte alignment gives 40.
    float mPos[3], mVec[3];
    u32 mVehicleName; // the text's address
    u8 mInPursuit, mRoadBlock; // flags: any byte but 0 is true
    u8 mPad[2];
};
static_assert(sizeof(SpawnCopBlock) == 40 && offsetof(SpawnCopBlock, mInPursuit) == 36 &&
              offsetof(SpawnCopBlock, mRoadBlock) == 37);
struct JukeboxBlock {
    u32 mWord0, mPort;
    // Byte 8 already suits the 8-byte alignment, so no padding precedes the key.
    u64 mAttribKey;
};
static_assert(sizeof(JukeboxBlock) == 16 && offsetof(JukeboxBlock, mAttribKey) == 8);

std::vector<std::string> sHeard;
void OnLap(const MNotifyLapFinished& m) {
    sHeard.push_back("lap " + std::to_string(UTL::HandleToKey(m.GetRacer())) + " " + std::to_string(m.GetLap()) + " " +
                     std::to_string(m.GetLapTime()) + " size " + std::to_string(m.GetSize()));
}
void OnSpawnCop(const MSpawnCop& m) {
    // The vector getters return references into the message record, so they must not be kept
    // beyond the handler call.
    const UMath::Vector3& p = m.GetInitialPos();
    const UMath::Vector3& v = m.GetInitialVec();
    sHeard.push_back("cop " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + " " +
                     std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + " " +
                     m.GetVehicleName() + " " + std::to_string(m.GetInPursuit()) + std::to_string(m.GetRoadBlock()));
}
void OnJukebox(const MPlayJukeboxSong& m) {
    char text[32];
    std::snprintf(text, sizeof text, "song %016llx", static_cast<unsigned long long>(m.GetAttribKey()));
    sHeard.push_back(text);
}

u32 AddressOf(const char* text) { return u32(reinterpret_cast<uintptr_t>(text)); } // static data lies below 4 GB

TEST_F(StaticDelivery, DeliversTheBlockValuesAtOnceOrAsQueued) {
    // Static storage keeps the text alive until the flush and its address within the 32 bits that
    // the block and the message slot hold.
    static const char kCar[] = "copmidsize";
    static const char kOther[] = "other";
    LapBlock lap{0xDEADBEEF, Verude::kPortGameplay.GetValue(), 7, 3, 81.25f};
    // The pursuit flag is 2 on purpose: ReadSlot turns any nonzero byte into true, so the handler
    // prints 1, and "10" ends the expected line.
    SpawnCopBlock cop{0, Verude::kPortFrontend.GetValue(), {1, 2, 3}, {-4, 5, -6}, AddressOf(kCar), 2, 0, {0, 0}};
    JukeboxBlock song{0, Verude::kPortFrontend.GetValue(), 0x0123456789ABCDEFull};
    // The lap message is 28 bytes: the 16 of a record without fields plus three 4-byte slots.
    // 81.25 is exact in binary, so its six printed decimals are stable.
    const std::vector<std::string> expected = {
        "lap 7 3 81.250000 size 28",
        "cop 1.000000,2.000000,3.000000 -4.000000,5.000000,-6.000000 copmidsize 10",
        "song 0123456789abcdef",
    };
    const Verude::HHANDLER handlers[] = {
        Verude::Handler::Create<MNotifyLapFinished>(&OnLap, Verude::kPortGameplay, 0),
        Verude::Handler::Create<MSpawnCop>(&OnSpawnCop, Verude::kPortFrontend, 0),
        Verude::Handler::Create<MPlayJukeboxSong>(&OnJukebox, Verude::kPortFrontend, 0),
    };
    // The casts rely on each block starting with the same two words as StaticData. The call order
    // here is the order of the expected lines.
    auto deliverAll = [&](bool queued) {
        MNotifyLapFinished::Deliver(reinterpret_cast<const Verude::StaticData*>(&lap), queued);
        MSpawnCop::Deliver(reinterpret_cast<const Verude::StaticData*>(&cop), queued);
        MPlayJukeboxSong::Deliver(reinterpret_cast<const Verude::StaticData*>(&song), queued);
    };

    sHeard.clear();
    deliverAll(false);
    EXPECT_EQ(sHeard, expected);

    sHeard.clear();
    deliverAll(true);
    lap.mLap = 4; // after queueing: the queued messages keep the old values
    // Swaps the address in the block, not the characters. The message copied the address when it
    // was built but does not own the text, so editing kCar itself would show through.
    cop.mVehicleName = AddressOf(kOther);
    song.mAttribKey = 1;
    EXPECT_TRUE(sHeard.empty());
    EventSys::Flush(0);
    EXPECT_EQ(sHeard, expected);

    for (Verude::HHANDLER h : handlers) Verude::Handler::Destroy(h);
}

} // namespace
