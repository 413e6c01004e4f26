// Loading, unloading and moving bundles: byte order, the registry and the
// fallback table, pad and stub chunks, reverse unloading, ranges of a move,
// and the stops for corrupt bundles.
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/embedded_bundle.h"
#include "platform/os_report.h"
#include "tools/chunks/chunk_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using kltools::ChunkWriter;
using kltools::Endian;

namespace {

// Drives the chunk walker and the loader registry with small bundles made by ChunkWriter, or from
// raw bytes where the bundle must be malformed. The recording loaders append to the shared list
// sCalls, and the tests compare that list's order, ids, addresses and movement offsets with what
// the walk should have produced. The ChunkWalk fixture clears the list and registers three loaders
// for each test; tests that need other ids register local loaders, which drop out at the end of
// their scope. Stops are checked as death tests, which match the message and the offset it names.
struct Call {
    bool mLoad;
    uint32_t mID;
    const bChunk* mChunk;
    int mMovement;
};
std::vector<Call> sCalls;

// Copies ChunkMovementOffset at the time of the call, because it returns to 0 once a move ends and
// could not be checked afterwards. Returning 1 tells the walker that the chunk was handled.
int RecordLoad(bChunk* c) {
    sCalls.push_back({true, c->GetID(), c, ChunkMovementOffset});
    return 1;
}
int RecordUnload(bChunk* c) {
    sCalls.push_back({false, c->GetID(), c, ChunkMovementOffset});
    return 1;
}
// Returns 0, which means not handled. Registered for an id, it lets a test see that the registry's
// answer stands and that the walker stops on it.
int Refuse(bChunk*) { return 0; }

constexpr uint32_t kTestA = 0x00012001;
constexpr uint32_t kTestB = 0x00012002;
constexpr uint32_t kTestBox = 0x80012003; // a container type

// GoogleTest builds a new fixture object for each test, so the three member loaders register
// before the test body runs and are withdrawn after it. A bundle using other ids needs its own
// loaders, or the walk stops at the first unhandled chunk.
class ChunkWalk : public ::testing::Test {
protected:
    void SetUp() override { sCalls.clear(); }
    bChunkLoader mA{kTestA, RecordLoad, RecordUnload};
    bChunkLoader mB{kTestB, RecordLoad, RecordUnload};
    bChunkLoader mBox{kTestBox, RecordLoad, RecordUnload};
};

std::vector<uint8_t> Payload(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// Reads four bytes in the host's own order, which is what a header must be in after loading. The
// memcpy avoids assuming that the byte vector may be read as 32-bit words.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// [A(4 bytes), Box[B(4 bytes), B(0 bytes)]]
std::vector<uint8_t> NestedBundle(Endian e) {
    // Offsets the tests rely on: A's header is at 0 and its data at 8; Box's header is at 12; the
    // first B is at 20 with its size at 24 and data at 28; the empty B is at 32. The bundle ends
    // at 40, which is also Box's end.
    ChunkWriter w(e);
    w.Chunk(kTestA, Payload(4, 0xAA));
    w.Begin(kTestBox);
    w.Chunk(kTestB, Payload(4, 0xBB));
    w.Chunk(kTestB, nullptr, 0);
    w.End();
    return w.Take();
}

TEST_F(ChunkWalk, LoadsEitherByteOrderAndSwapsOnlyOnce) {
    for (Endian e : {Endian::Little, Endian::Big}) {
        std::vector<uint8_t> bundle = NestedBundle(e);
        // The list is also cleared on each pass, since SetUp runs once per test and the count of 2
        // below is per byte order.
        sCalls.clear();
        LoadChunks(reinterpret_cast<bChunk*>(bundle.data()), static_cast<int>(bundle.size()), "nested.bun");
        // Only top-level chunks reach loaders; the container walks its own children.
        ASSERT_EQ(sCalls.size(), 2u);
        EXPECT_EQ(sCalls[0].mID, kTestA);
        EXPECT_EQ(sCalls[1].mID, kTestBox);
        // Every header, inner ones included, is now in platform order.
        EXPECT_EQ(Word(bundle, 0), kTestA);
        EXPECT_EQ(Word(bundle, 4), 4u);
        EXPECT_EQ(Word(bundle, 12), kTestBox);
        // Box's size covers whole children, headers included: 8 + 4 for the first B and 8 for the
        // empty one, so 20.
        EXPECT_EQ(Word(bundle, 16), 8u + 4u + 8u);
        EXPECT_EQ(Word(bundle, 20), kTestB);
        EXPECT_EQ(Word(bundle, 24), 4u);
        EXPECT_EQ(Word(bundle, 32), kTestB);
        EXPECT_EQ(Word(bundle, 36), 0u);
        // Loading again (as after a move) does not swap back.
        std::vector<uint8_t> before = bundle;
        LoadChunks(reinterpret_cast<bChunk*>(bundle.data()), static_cast<int>(bundle.size()), "nested.bun");
        // Compares all bytes, so a second swap of even one header, or a loader writing to the
        // payload, would show.
        EXPECT_EQ(bundle, before);
    }
}

TEST_F(ChunkWalk, EmptyBundleLoadsNothing) {
    // A null pointer with size 0 must be accepted by all three entry points without touching
    // memory or calling a loader.
    LoadChunks(nullptr, 0, "empty.bun");
    UnloadChunks(nullptr, 0, "empty.bun");
    bChunk* none = nullptr;
    int size = 0;
    EXPECT_EQ(LoadTempPermChunks(&none, &size, 0, "empty.bun"), 0);
    EXPECT_TRUE(sCalls.empty());
}

std::string sReports;
// Appends rather than assigns, so a report that arrives in several pieces can still be searched as
// one text.
void CaptureReport(const char* text) { sReports += text; }

// A bundle of nothing but zero bytes chains as empty padding: it loads nothing,
// with a warning naming it; padding a writer made (its sizes set) says nothing.
TEST_F(ChunkWalk, AnAllZeroBundleIsNamedPaddingIsNot) {
    ChunkWriter padded;
    // One pad chunk with its size field set to 24, so the bundle is not all zero bytes. The 64
    // zero bytes of the other case instead read as eight empty chunks of id 0, 8 bytes each.
    padded.Pad(24);
    struct Case {
        const char* what;
        std::vector<uint8_t> bundle;
        bool warned;
    } cases[] = {
        {"zeros", std::vector<uint8_t>(64, 0), true},
        {"one pad chunk", padded.Take(), false},
    };
    PlatformReportSink old = PlatformSetReportSink(&CaptureReport);
    for (Case& c : cases) {
        sReports.clear();
        LoadChunks(reinterpret_cast<bChunk*>(c.bundle.data()), static_cast<int>(c.bundle.size()), "GLOBAL\\ZERO.BUN");
        EXPECT_EQ(sReports.find("GLOBAL\\ZERO.BUN: all") != std::string::npos, c.warned) << c.what << ": " << sReports;
    }
    // The sink is global to the process; without putting the old one back, reports of later tests
    // would go on being collected here.
    PlatformSetReportSink(old);
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(ChunkWalk, ContainerIdAndPlainIdFindTheSameEntry) {
    // Bit 31 marks a container and is ignored by the lookup. One loader is registered without it
    // and one with it, and each must be found by both spellings of its id.
    constexpr uint32_t kPlain = 0x00055501;
    bChunkLoader plain(kPlain, RecordLoad, RecordUnload);
    bChunkLoader box(0x80055502u, RecordLoad, RecordUnload);
    EXPECT_EQ(bChunkLoader::FindLoader(kPlain | 0x80000000u), &plain);
    EXPECT_EQ(bChunkLoader::FindLoader(kPlain), &plain);
    EXPECT_EQ(bChunkLoader::FindLoader(0x00055502u), &box);
    EXPECT_EQ(bChunkLoader::FindLoader(0x80055502u), &box);
    EXPECT_EQ(bChunkLoader::FindLoader(0x00055503u), nullptr);
    // A later registration of an id is found first; it goes away with its object.
    {
        // The inner scope matters: when newer is destroyed its registration goes, and the lookup
        // after the scope must reach the older entry for the same id again.
        bChunkLoader newer(kPlain, Refuse, Refuse);
        EXPECT_EQ(bChunkLoader::FindLoader(kPlain), &newer);
    }
    EXPECT_EQ(bChunkLoader::FindLoader(kPlain), &plain);
    // The name form registers bStringHash(name) without bit 31.
    bChunkLoader named("KERBLINE_TEST_CHUNK", RecordLoad, RecordUnload);
    EXPECT_EQ(named.GetID() & 0x80000000u, 0u);
    EXPECT_EQ(bChunkLoader::FindLoader(named.GetID() | 0x80000000u), &named);
}

TEST_F(ChunkWalk, PadAndStubChunksNeedNoLoader) {
    ChunkWriter w;
    w.Chunk(kTestA, Payload(4, 1));
    w.Pad(8);
    w.Chunk(ChunkIds::kStubA, Payload(4, 0));
    w.Chunk(ChunkIds::kStubB, Payload(4, 0));
    w.Chunk(ChunkIds::kStubC, nullptr, 0);
    w.Pad(0);
    w.Chunk(kTestB, Payload(4, 1));
    std::vector<uint8_t> bundle = w.Take();
    bChunk* chunks = reinterpret_cast<bChunk*>(bundle.data());
    LoadChunks(chunks, static_cast<int>(bundle.size()), "pads.bun");
    UnloadChunks(chunks, static_cast<int>(bundle.size()), "pads.bun");
    // Seven chunks are written but only A and B have loaders, so a load and an unload give four
    // calls: A, B, then B, A. Pads and stubs pass silently in both directions, whether or not they
    // carry data.
    ASSERT_EQ(sCalls.size(), 4u);
    EXPECT_TRUE(sCalls[0].mLoad && sCalls[0].mID == kTestA);
    EXPECT_TRUE(sCalls[1].mLoad && sCalls[1].mID == kTestB);
    EXPECT_TRUE(!sCalls[2].mLoad && sCalls[2].mID == kTestB);
    EXPECT_TRUE(!sCalls[3].mLoad && sCalls[3].mID == kTestA);
}

TEST_F(ChunkWalk, FallbackTableIsTriedInOrderAfterTheRegistry) {
    constexpr uint32_t kLoose = 0x00077701;
    static int sFirst = 0, sSecond = 0;
    struct Slots {
        // Accepts one id and counts only what it accepts: the first call with kLoose gives 1,
        // while any other id gives 0 and lets the table go on to the next slot.
        static int First(bChunk* c) { return c->GetID() == kLoose ? ++sFirst : 0; }
        static int Second(bChunk*) { return ++sSecond; }
    };
    sFirst = sSecond = 0;
    // The slot, not the order of construction, is meant to set the order of trial. First takes
    // kLoose, so Second stays at 0; First turns down 0x00077702, so Second is reached and its
    // count becomes 1.
    bChunkFallback early(kFallbackEventManager, Slots::First, Slots::First);
    bChunkFallback late(kFallbackWeatherMan, Slots::Second, Slots::Second);
    bChunk loose{kLoose, 0};
    EXPECT_EQ(CallChunkLoader(&loose), 1);
    EXPECT_EQ(sFirst, 1);
    EXPECT_EQ(sSecond, 0);
    bChunk other{0x00077702, 0};
    EXPECT_EQ(CallChunkUnloader(&other), 1);
    EXPECT_EQ(sSecond, 1);
    // A registered entry wins over the table and its answer stands.
    bChunkLoader refusing(kLoose, Refuse, Refuse);
    EXPECT_EQ(CallChunkLoader(&loose), 0);
    // Still 1: the refusal of the registered loader was final, and the fallback that would have
    // accepted this id was not asked.
    EXPECT_EQ(sFirst, 1);
    bChunk pad{0, 0};
    EXPECT_EQ(CallChunkLoader(&pad), 1);
    EXPECT_EQ(bChunkLoaderFunctionNull(&pad), 1);
    // The null loader accepts the pad chunk but refuses an ordinary id, so it cannot hide a chunk
    // that lacks a loader.
    EXPECT_EQ(bChunkLoaderFunctionNull(&loose), 0);
}

TEST_F(ChunkWalk, HundredChunksUnloadInReverse) {
    ChunkWriter w;
    for (int i = 0; i < 100; ++i) {
        // The first payload byte carries the chunk's position. All hundred chunks share one id, so
        // this tag is what shows their order.
        uint8_t tag[4] = {static_cast<uint8_t>(i), 0, 0, 0};
        w.Chunk(kTestA, tag, 4);
    }
    std::vector<uint8_t> bundle = w.Take();
    bChunk* chunks = reinterpret_cast<bChunk*>(bundle.data());
    LoadChunks(chunks, static_cast<int>(bundle.size()), "hundred.bun");
    sCalls.clear();
    UnloadChunks(chunks, static_cast<int>(bundle.size()), "hundred.bun");
    ASSERT_EQ(sCalls.size(), 100u);
    // Call i of the unload must be for chunk 99 - i: the first call sees tag 99 and the last sees
    // tag 0.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(sCalls[i].mChunk->GetData()[0], 99 - i) << i;
}

TEST_F(ChunkWalk, FixUpRunsUnlessDisabled) {
    // Static, so that the hooks can be lambdas without captures, which convert to the plain
    // function pointers the hook struct holds. They keep their values between runs, hence the
    // reset below.
    static int sFixUps = 0, sWaits = 0;
    sFixUps = sWaits = 0;
    bChunkRendererHooks hooks;
    hooks.mFixUpTables = [] { ++sFixUps; };
    hooks.mWaitUntilRenderingDone = [] { ++sWaits; };
    bChunkSetRendererHooks(hooks);
    std::vector<uint8_t> bundle = NestedBundle(Endian::Little);
    bChunk* chunks = reinterpret_cast<bChunk*>(bundle.data());
    LoadChunks(chunks, static_cast<int>(bundle.size()), "fix.bun");
    UnloadChunks(chunks, static_cast<int>(bundle.size()), "fix.bun");
    // The load and the unload each fix up the tables once, giving 2, while the wait for rendering
    // belongs to the unload alone, giving 1.
    EXPECT_EQ(sFixUps, 2);
    EXPECT_EQ(sWaits, 1);
    PostLoadFixupDisabled = 1;
    LoadChunks(chunks, static_cast<int>(bundle.size()), "fix.bun");
    // This flag is global, so it is put back at once; left set, it would suppress the fix-up in
    // later loads too.
    PostLoadFixupDisabled = 0;
    EXPECT_EQ(sFixUps, 2);
    // Restores the null hooks, so later tests do not call into this test's counters.
    bChunkSetRendererHooks(bChunkRendererHooks());
}

// A move scene: a bundle placed 4,096 bytes into a buffer, so that it can move
// down to the start or up by the same amount.
struct MoveScene {
    std::vector<uint8_t> mBuffer;
    std::vector<uint8_t> mBundle;
    uint8_t* At(size_t offset) { return mBuffer.data() + offset; }
    // The buffer's size is read from the parameter before the parameter is moved from, which holds
    // because mBuffer is declared before mBundle. The extra 8,192 bytes leave 4,096 free on each
    // side of the bundle.
    explicit MoveScene(std::vector<uint8_t> bundle) : mBuffer(bundle.size() + 8192), mBundle(std::move(bundle)) {
        std::memcpy(At(4096), mBundle.data(), mBundle.size());
    }
};

// Laid out to give three ranges: a solid list with the pad behind it, a texture pack with its data
// chunk, and the remaining plain chunks. The pads sit inside and between the ranges to show that
// they are carried along without a loader call.
std::vector<uint8_t> MoveBundle() {
    ChunkWriter w;
    w.Begin(ChunkIds::kSolidList);
    w.Chunk(kTestA, Payload(4, 1));
    w.End();
    w.Pad(4);
    w.Begin(ChunkIds::kTexturePack);
    w.Chunk(kTestB, Payload(4, 2));
    w.End();
    w.Begin(ChunkIds::kTexturePackData); // also a container
    w.Chunk(kTestB, Payload(4, 3));
    w.End();
    w.Chunk(kTestA, Payload(4, 4));
    w.Pad(0);
    w.Chunk(kTestB, Payload(4, 5));
    return w.Take();
}

TEST_F(ChunkWalk, MoveChunksMovesRangesInOrder) {
    bChunkLoader solid(ChunkIds::kSolidList, RecordLoad, RecordUnload);
    bChunkLoader pack(ChunkIds::kTexturePack, RecordLoad, RecordUnload);
    bChunkLoader packData(ChunkIds::kTexturePackData, RecordLoad, RecordUnload);
    struct Case {
        int mOffset;
        std::vector<uint32_t> mExpect; // ids: U = unload, then L = load, per range in order
    };
    const uint32_t S = ChunkIds::kSolidList, T = ChunkIds::kTexturePack, D = ChunkIds::kTexturePackData;
    const Case cases[] = {
        // Down: ranges first to last: [solid list + pad], [texture pack, its data], [the other two].
        {-4096, {S, S, D, T, T, D, kTestB, kTestA, kTestA, kTestB}},
        // Up: last to first.
        {+4096, {kTestB, kTestA, kTestA, kTestB, D, T, T, D, S, S}},
    };
    for (const Case& c : cases) {
        MoveScene scene(MoveBundle());
        int size = static_cast<int>(scene.mBundle.size());
        LoadChunks(reinterpret_cast<bChunk*>(scene.At(4096)), size, "move.bun");
        // Drops the calls of the initial load, so that what follows records the move alone.
        sCalls.clear();
        MoveChunks(reinterpret_cast<bChunk*>(scene.At(4096 + c.mOffset)), reinterpret_cast<bChunk*>(scene.At(4096)), size,
                   "move.bun");
        std::vector<uint32_t> ids;
        for (const Call& call : sCalls) {
            ids.push_back(call.mID);
            EXPECT_EQ(call.mMovement, c.mOffset);
            // The bundle is much smaller than the 4,096-byte step, so its old and new places do
            // not overlap and an address tells which one a call was given.
            bool inNewPlace = call.mChunk >= reinterpret_cast<bChunk*>(scene.At(4096 + c.mOffset)) &&
                              call.mChunk < reinterpret_cast<bChunk*>(scene.At(4096 + c.mOffset + size));
            EXPECT_EQ(inNewPlace, call.mLoad); // unloaded at the old place, loaded at the new
        }
        EXPECT_EQ(ids, c.mExpect) << "offset " << c.mOffset;
        EXPECT_EQ(ChunkMovementOffset, 0);
        // The recording loaders write nothing into the bundle, so after the move its bytes must
        // equal the original, pads included.
        EXPECT_EQ(0, std::memcmp(scene.At(4096 + c.mOffset), scene.mBundle.data(), scene.mBundle.size()));
    }
}

TEST_F(ChunkWalk, OrderDetectionChecksNestedRanges) {
    struct Case {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
        bChunkOrder mOrder;
    };
    // Builds depth - 1 nested boxes around one plain chunk, so the innermost chunk lies at the
    // given depth. Depth 10 has nine boxes and is accepted; depth 11 has ten and is refused.
    auto nestedDeep = [](int depth) {
        ChunkWriter w;
        for (int i = 0; i < depth - 1; ++i) w.Begin(kTestBox);
        w.Chunk(kTestA, Payload(4, 0));
        for (int i = 0; i < depth - 1; ++i) w.End();
        return w.Take();
    };
    std::vector<uint8_t> childTooBig = NestedBundle(Endian::Little);
    // Byte 24 is the low byte of the first B's size. With 20 bytes of data from offset 28 the
    // chunk would end at 48, past Box's end at 40.
    childTooBig[24] = 20; // inner chunk claims more than its container holds
    std::vector<uint8_t> oneByteShort = NestedBundle(Endian::Little);
    oneByteShort.pop_back();
    const Case cases[] = {
        {"little", NestedBundle(Endian::Little), bChunkOrder::Platform},
        {"big", NestedBundle(Endian::Big), bChunkOrder::Swapped},
        {"ten deep", nestedDeep(10), bChunkOrder::Platform},
        {"eleven deep", nestedDeep(11), bChunkOrder::Corrupt},
        {"child beyond parent", childTooBig, bChunkOrder::Corrupt},
        {"truncated", oneByteShort, bChunkOrder::Corrupt},
        {"short header", {1, 0, 0, 0, 0}, bChunkOrder::Corrupt},
    };
    for (const Case& c : cases) {
        DataFault fault;
        EXPECT_EQ(bChunkDetectOrder(c.mBytes.data(), static_cast<uint32_t>(c.mBytes.size()), &fault), c.mOrder) << c.mWhat;
        // The fault must be set exactly when the order is Corrupt; a bundle found in the swapped
        // order is not a fault, even though its first reading fails.
        EXPECT_EQ(fault.Failed(), c.mOrder == bChunkOrder::Corrupt) << c.mWhat;
    }
}

TEST_F(ChunkWalk, SizeNearFourGigabytesDoesNotWrap) {
    // 0xFFFFFFF8 + 8 wraps to 0 in 32 bits: it must not chain back to the start.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF};
    // Read in the other order the size is 0xF8FFFFFF, which also runs far past the 8-byte bundle,
    // so neither order chains. The null fault shows that a caller may leave it out.
    EXPECT_EQ(bChunkDetectOrder(bytes.data(), 8, nullptr), bChunkOrder::Corrupt);
}

using ChunkWalkDeathTest = ChunkWalk;

TEST_F(ChunkWalkDeathTest, CorruptBundlesStopNamingTheBundle) {
    struct Case {
        std::vector<uint8_t> mBytes;
        const char* mMessage;
    };
    std::vector<uint8_t> badChild = NestedBundle(Endian::Little);
    badChild[24] = 20;
    ChunkWriter unknown;
    unknown.Chunk(kTestA, Payload(4, 0));
    unknown.Chunk(0x00099999, Payload(4, 0));
    // The messages are regular expressions, hence the escaped dots. Offsets count from the
    // bundle's start to the chunk's header: 0x14 is the first B inside Box at 20, and 0xC is the
    // unknown chunk behind A's 8 + 4 bytes.
    const Case cases[] = {
        {{1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, "broken\\.bun @0x0: chunk sizes chain to the end of the bundle in neither byte order"},
        {badChild, "broken\\.bun @0x14: chunk size runs past the end of its container"},
        {unknown.Take(), "broken\\.bun @0xC: no loader handles chunk 0x00099999"},
    };
    for (const Case& c : cases) {
        // LoadChunks works in place and needs writable bytes, while the cases are const.
        std::vector<uint8_t> bytes = c.mBytes;
        EXPECT_DEATH(LoadChunks(reinterpret_cast<bChunk*>(bytes.data()), static_cast<int>(bytes.size()), "broken.bun"),
                     c.mMessage);
    }
}

TEST_F(ChunkWalkDeathTest, UnhandledChunkAtUnloadStops) {
    constexpr uint32_t kOnce = 0x00012004;
    // Accepts the load but refuses the unload, so the bundle gets as far as UnloadChunks before it
    // stops.
    bChunkLoader once(kOnce, RecordLoad, Refuse);
    ChunkWriter w;
    w.Chunk(kOnce, Payload(4, 0));
    std::vector<uint8_t> bundle = w.Take();
    bChunk* chunks = reinterpret_cast<bChunk*>(bundle.data());
    LoadChunks(chunks, static_cast<int>(bundle.size()), "once.bun");
    EXPECT_DEATH(UnloadChunks(chunks, static_cast<int>(bundle.size()), "once.bun"),
                 "once\\.bun @0x0: no unloader handles chunk 0x00012004");
}

TEST_F(ChunkWalkDeathTest, TooManyMoveRangesStops) {
    bChunkLoader solid(ChunkIds::kSolidList, RecordLoad, RecordUnload);
    ChunkWriter w;
    // Each solid list opens a range of its own, so 258 empty ones need one range more than the
    // limit. The first that does not fit is number 257 counting from 0, at 257 * 8 = 2056, the
    // 0x808 in the message.
    for (int i = 0; i < kMaxMoveRanges + 1; ++i) w.Chunk(ChunkIds::kSolidList, nullptr, 0);
    std::vector<uint8_t> bundle = w.Take();
    std::vector<uint8_t> target(bundle.size());
    bChunk* chunks = reinterpret_cast<bChunk*>(bundle.data());
    LoadChunks(chunks, static_cast<int>(bundle.size()), "ranges.bun");
    EXPECT_DEATH(MoveChunks(reinterpret_cast<bChunk*>(target.data()), chunks, static_cast<int>(bundle.size()), "ranges.bun"),
                 "ranges\\.bun @0x808: more than 257 chunk ranges to move");
}

TEST_F(ChunkWalk, EmbeddedBundleLoadsAfterItsAlignmentMove) {
    // As the start-up does: move it up to the next 128-byte boundary of its own storage.
    uintptr_t at = reinterpret_cast<uintptr_t>(bin_globala_bun);
    // The outer remainder keeps an aligned address in place: at % 128 = 0 gives 128 % 128 = 0,
    // while 48 gives 80. The shift is at most 127, within the 128 spare bytes. Old and new places
    // may overlap, hence memmove.
    unsigned char* aligned = bin_globala_bun + ((128 - at % 128) % 128);
    std::memmove(aligned, bin_globala_bun, static_cast<size_t>(bin_globala_bun_size));
    bChunk* chunks = reinterpret_cast<bChunk*>(aligned);
    EXPECT_EQ(bChunkDetectOrder(chunks, static_cast<uint32_t>(bin_globala_bun_size), nullptr), bChunkOrder::Platform);
    LoadChunks(chunks, bin_globala_bun_size, kEmbeddedGlobalAName);
    UnloadChunks(chunks, bin_globala_bun_size, kEmbeddedGlobalAName);
}

} // namespace
