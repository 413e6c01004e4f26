/*
 * Writes camera-set payloads with the tools' writer, loads them and inspects the groups and takes
 * that end up in the global TheICEContextManager. Takes are linked where they lie in the payload,
 * so the contexts must be emptied before its memory goes; the fixture and Payload both see to
 * that. The tests go from record sizes through merging and skipping to corrupted and shortened
 * payloads, each built from a good one. The last test reads a bundle from the sample disc and
 * compares it with the specs it was written from.
 */
#include "camera/ice/ice_context.h"
#include "camera/ice/ice_math.h"
#include "camera/ice/ice_take.h"
#include "camera/ice/ice_test_support.h"
#include "foundation/memory/heap.h"
#include "tools/ice/ice_writer.h"
#include "tools/ice/sample_cameras.h"

#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using kltools::IceSetSpec;
using kltools::IceSimpleTake;
using kltools::IceTakeSpec;
using kltools::SampleIceSets;
using kltools::WriteIceSetPayload;
using kltools::WriteIceTake;
using kltools::kIceGenericChunk;
using kltools::kIceShakeChunk;
using kltools::kSampleGenericCamera;
using kltools::kSampleIntroSceneName;

namespace {

using IceTest::kGeneric;

// Empties the contexts but leaves them registered. The manager outlives each test, so leftover
// groups would upset the next one's counts.
void ClearContexts() {
    for (ICEContext* c = TheICEContextManager.mHead; c; c = c->mNext) c->RemoveAll();
}

// A payload copied to the end of a low heap block, so that the records' 4-byte
// links fit and an over-read trips the sanitizer.
class Payload {
public:
    // `cut` keeps only the leading bytes, to imitate a shortened file; the default keeps them all.
    explicit Payload(const std::vector<uint8_t>& bytes, size_t cut = SIZE_MAX) {
        mSize = uint32_t(cut < bytes.size() ? cut : bytes.size());
        // Rounds up to whole words, 13 bytes to 16 for example, and an empty payload still gets a
        // block of 4. The data must start on a multiple of four, or WalkSets turns the root away.
        uint32_t room = (mSize + 3u) & ~3u;
        mBlock = static_cast<unsigned char*>(bMalloc(int(room ? room : 4), bMallocAlignFlags(16)));
        mData = mBlock + (room - mSize) / 4 * 4;
        if (mSize) std::memcpy(mData, bytes.data(), mSize);
    }
    // Runs also when an ASSERT leaves a test early, before its unload call.
    ~Payload() {
        ClearContexts(); // nothing may stay linked into the block
        bFree(mBlock);
    }
    ICEChunk* Root() { return reinterpret_cast<ICEChunk*>(mData); }
    uint32_t Size() const { return mSize; }

private:
    unsigned char* mBlock;
    unsigned char* mData;
    uint32_t mSize;
};

class IceSets : public ::testing::Test {
protected:
    void SetUp() override {
        // The element descriptions come first: loading asks them which channels carry key values
        // and which elements are floats.
        InitICEDescriptions();
        ClearContexts();
    }
    void TearDown() override { ClearContexts(); }
};

TEST_F(IceSets, TakeRecordSizes) {
    struct Case { uint16_t k, v; uint32_t size, keyIndexBytes, boundaryBytes; };
    const Case cases[] = {{1, 2, 204, 0, 0}, {3, 4, 268, 2, 4}, {0, 0, 92, 0, 0}, {0, 2, 92 + 16 * 4 + 4 + 4 + 4, 0, 0},
                          {2, 3, 96 + 12 * 3 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4, 0, 2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> rec = WriteIceTake(IceSimpleTake(ICE::CHANNEL_MAIN, c.k, c.v));
        const ICETakeData* t = reinterpret_cast<const ICETakeData*>(rec.data());
        ICETakeLayout layout;
        ICEComputeTakeLayout(t->mCounts, &layout);
        EXPECT_EQ(t->ComputeActualSize(), rec.size()) << c.k << "/" << c.v;
        // Neighbouring offsets differ by the length of the array between them. Three intervals
        // need one key index (2 bytes) and two inner boundaries (4 bytes); the outermost ones are
        // implied and not stored.
        EXPECT_EQ(layout.mBoundaryOffset[0] - layout.mKeyIndexOffset[0], c.keyIndexBytes) << c.k;
        EXPECT_EQ(layout.mBoundaryOffset[1] - layout.mBoundaryOffset[0], c.boundaryBytes) << c.k;
        if (c.k == 1 || c.k == 3) { EXPECT_EQ(rec.size(), c.size) << c.k << "/" << c.v; }
        EXPECT_EQ(rec.size() % 4, 0u);
    }
    // A per-key element of a channel without values takes no room.
    std::vector<uint8_t> rec = WriteIceTake(IceSimpleTake(ICE::CHANNEL_FOCUS, 2, 0));
    ICETakeLayout layout;
    ICEComputeTakeLayout(reinterpret_cast<const ICETakeData*>(rec.data())->mCounts, &layout);
    EXPECT_EQ(layout.mElementSize[ICE::FOCAL_DISTANCE], 0u);
    // With no key values, the room for this element can come only from the channel's two
    // intervals, and it fills a whole word.
    EXPECT_EQ(layout.mElementSize[ICE::CUBIC_FOCUS], 4u);
}

// Makes three group chunks but only two group ids. 0x1111 appears in both sets and should end up
// with takes of length 2 and 3 plus the assembly of length 5.
std::vector<IceSetSpec> TwoGenericSets() {
    IceTakeSpec a = IceSimpleTake(ICE::CHANNEL_MAIN, 3, 4, 2.0f);
    a.mValues[ICE::EYE_Z] = {{.f = 1.0f}, {.f = 2.0f}, {.f = 3.0f}, {.f = 4.0f}};
    // Quarters survive the packing exactly, so the test can compare with ==, and the negative one
    // exercises the sign.
    a.mValues[ICE::DUTCH] = {{.f = 0.0f}, {.f = 0.25f}, {.f = -0.25f}, {.f = 0.0f}};
    // Three intervals have two inner boundaries, and CheckTake refuses a list that descends.
    a.mBoundaries[ICE::CHANNEL_MAIN] = {1000, 60000};
    IceTakeSpec assembly = IceSimpleTake(ICE::CHANNEL_ASSEMBLY, 1, 0, 5.0f);
    IceSetSpec s1{kIceGenericChunk, {{0x3B202u, 0x1111u, {a, assembly}}, {0x3B202u, 0x2222u, {a}}}};
    IceSetSpec s2{kIceGenericChunk, {{0x3B202u, 0x1111u, {IceSimpleTake(ICE::CHANNEL_FADE, 1, 2, 3.0f)}}}};
    return {s1, s2};
}

TEST_F(IceSets, SetsNamingOneContextShareItAndGroupsMerge) {
    Payload p(WriteIceSetPayload(TwoGenericSets()));
    DataFault fault;
    ASSERT_TRUE(ICELoadCameraSets(p.Root(), p.Size(), "FRONTEND\\INGAME.BUN", &fault)) << fault.mText;
    ICEContext* ctx = TheICEContextManager.GetContextByID(kGeneric);
    ASSERT_EQ(ctx->mNumGroups, 2);
    ICEGroup* g = TheICEContextManager.GetCameraGroup(kGeneric, 0x1111u);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ctx->GetCameraGroupByIndex(0), g);
    // Group 0x1111 received three records, but ConvertAndLink puts assemblies on a list of their
    // own, so they don't count as takes or shift take indices.
    EXPECT_EQ(g->mTakes.mCount, 2);
    EXPECT_EQ(g->mAssemblies.mCount, 1);
    EXPECT_EQ(g->GetAssembly(0)->mLength, 5.0f);
    EXPECT_EQ(g->GetTake(0)->mLength, 2.0f);
    // Append keeps load order, so a later set's takes follow those already in the group.
    EXPECT_EQ(g->GetTake(1)->mLength, 3.0f); // from the second set
    EXPECT_EQ(g->GetTake(2), nullptr);
    EXPECT_EQ(g->GetTake(-1), nullptr);
    EXPECT_EQ(g->GetTakeNumber(g->GetTake(1)), 1);
    EXPECT_EQ(g->GetTake(1)->mPrev.Get(), g->GetTake(0));
    EXPECT_EQ(g->GetTake(0)->mGroup.Get(), g);

    // The take reads in place: floats, the straddling 10-bit stream, the boundaries.
    ICETake take;
    take.SetDataPointers(g->GetTake(0), false);
    EXPECT_EQ(take.mChannels[ICE::CHANNEL_MAIN].mIntervals, 3);
    EXPECT_EQ(take.mChannels[ICE::CHANNEL_MAIN].mBoundaries[1], 60000);
    const ICEElementDesc& eyeZ = *TheICEElementManager.GetElementDescByIndex(ICE::EYE_Z);
    const ICEElementDesc& dutch = *TheICEElementManager.GetElementDescByIndex(ICE::DUTCH);
    EXPECT_EQ(eyeZ.GetValue(take.mElementData[ICE::EYE_Z], 3).f, 4.0f);
    EXPECT_EQ(dutch.GetValue(take.mElementData[ICE::DUTCH], 1).f, 0.25f);
    EXPECT_EQ(dutch.GetValue(take.mElementData[ICE::DUTCH], 2).f, -0.25f);
    // Key 3 is the one that straddles: at 10 bits a key it covers bits 30 to 39, across the first
    // 32-bit word's end.
    EXPECT_EQ(dutch.GetValue(take.mElementData[ICE::DUTCH], 3).f, 0.0f);

    // Unloading empties the whole context, a group made by other means too.
    TheICEContextManager.AddCameraGroup(kGeneric, 0x9999u);
    // No chunk names 0x9999, so the walk over the groups can't remove it; the RemoveAll that
    // follows the walk does.
    ICEUnloadCameraSets(p.Root(), p.Size());
    EXPECT_EQ(ctx->mNumGroups, 0);
    EXPECT_EQ(ctx->mGroupHead, nullptr);
}

TEST_F(IceSets, AnUnknownContextOrABadGroupIsSkippedAndTheRestLoads) {
    std::vector<IceSetSpec> sets = TwoGenericSets();
    // Placed first, so that the sets behind it load only if the walk steps over the unknown one by
    // its size.
    sets.insert(sets.begin(), IceSetSpec{0x12345678u, {{0x3B202u, 0x5u, {IceSimpleTake(0, 1, 2)}}}});
    IceTakeSpec bad = IceSimpleTake(ICE::CHANNEL_MAIN, 4, 5);
    bad.mKeyIndices[ICE::CHANNEL_MAIN] = {1, 4}; // key 4 + 1 is past the 5 values
    // In group 0x7 a good take comes before the bad one. The whole group is checked before
    // AddCameraGroup runs, so the good take must not be linked either.
    sets.push_back(IceSetSpec{
        kIceShakeChunk, {{0x3B202u, 0x7u, {IceSimpleTake(0, 1, 2), bad}}, {0x3B202u, 0x8u, {IceSimpleTake(0, 1, 2)}}}});
    Payload p(WriteIceSetPayload(sets));
    DataFault fault;
    EXPECT_FALSE(ICELoadCameraSets(p.Root(), p.Size(), "FRONTEND\\INGAME.BUN", &fault));
    // Two faults are reported here, but DataFault keeps the first, so the bad key index doesn't
    // show in the text.
    EXPECT_NE(std::string(fault.mText).find("no known context"), std::string::npos) << fault.mText;
    EXPECT_EQ(TheICEContextManager.GetContextByID(kGeneric)->mNumGroups, 2);
    ICEContext* shake = TheICEContextManager.GetContextByID(ICEContextManager::kShakeContext);
    EXPECT_EQ(shake->mNumGroups, 1); // the group with the bad take was skipped whole
    EXPECT_NE(shake->GetCameraGroup(0x8u), nullptr);
    ICEUnloadCameraSets(p.Root(), p.Size());
    EXPECT_EQ(shake->mNumGroups, 0);
}

// Writes one group of one take into the Generic context and lets `edit` corrupt the bytes.
struct Corrupt {
    const char* mName;
    void (*mEdit)(std::vector<uint8_t>&);
    // A piece of the message expected in the fault, enough to tell which check refused the
    // payload.
    const char* mText;
};

// Copies bytes in host order, which is also the file's order, and asks for no alignment.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
// Offset 32. Before it come the root size at 4, the set size at 12, the group size at 20 and the
// take count at 28, the places the cases below overwrite.
constexpr size_t kTakeAt = 8 + 8 + 16; // root head, set head, group head
// The first pair belongs to the main channel: its intervals here, its values 2 bytes on.
constexpr size_t kCountsAt = kTakeAt + offsetof(ICETakeData, mCounts);

TEST_F(IceSets, CorruptPayloadsAreRefusedNamingTheFault) {
    IceSetSpec set{kIceGenericChunk, {{0x3B202u, 0x1u, {IceSimpleTake(ICE::CHANNEL_MAIN, 3, 4)}}}};
    const std::vector<uint8_t> good = WriteIceSetPayload({set});
    // Each edit gets past the earlier checks to reach the one it names. The single take has 268
    // bytes and a bare record 92, so at most 2 takes could fit: a count of 3 fails at once, while
    // 2 passes and then finds no bytes for the second take. Group size 0xFFFFFFFC is a multiple of
    // four, so only the range check stops it. Key index 3 fails because its interval would end at
    // key 4 of 4 values, numbered 0 to 3.
    const Corrupt cases[] = {
        {"root size", [](std::vector<uint8_t>& b) { PutU32(b, 4, 0x7FFFFFF0u); }, "root size"},
        {"set size", [](std::vector<uint8_t>& b) { PutU32(b, 12, 0x1000u); }, "bad camera set size"},
        {"odd set size", [](std::vector<uint8_t>& b) { PutU32(b, 12, 2u); }, "bad camera set size"},
        {"group size", [](std::vector<uint8_t>& b) { PutU32(b, 20, 0xFFFFFFFCu); }, "bad group size"},
        {"small group size", [](std::vector<uint8_t>& b) { PutU32(b, 20, 4u); }, "bad group size"},
        {"take count", [](std::vector<uint8_t>& b) { PutU32(b, 28, 3u); }, "take count"},
        {"second take missing", [](std::vector<uint8_t>& b) { PutU32(b, 28, 2u); }, "take record"},
        {"negative take count", [](std::vector<uint8_t>& b) { PutU32(b, 28, 0x80000000u); }, "take count"},
        {"huge counts", [](std::vector<uint8_t>& b) { PutU16(b, kCountsAt, 0xFFFF); }, "take record size"},
        {"values below 2", [](std::vector<uint8_t>& b) { PutU16(b, kCountsAt + 2, 1); }, "values"},
        {"key index", [](std::vector<uint8_t>& b) { PutU16(b, kTakeAt + 92, 3); }, "key index"},
        {"allocated flag", [](std::vector<uint8_t>& b) { PutU32(b, kTakeAt + 16, 1u); }, "allocated flag"},
        {"boundaries", [](std::vector<uint8_t>& b) { PutU16(b, kTakeAt + 94, 50000); PutU16(b, kTakeAt + 96, 10); }, "boundary"},
    };
    for (const Corrupt& c : cases) {
        ClearContexts();
        std::vector<uint8_t> bytes = good;
        c.mEdit(bytes);
        Payload p(bytes);
        DataFault fault;
        EXPECT_FALSE(ICELoadCameraSets(p.Root(), p.Size(), "FRONTEND\\INGAME.BUN", &fault)) << c.mName;
        EXPECT_NE(std::string(fault.mText).find(c.mText), std::string::npos) << c.mName << ": " << fault.mText;
        // Nothing may be left half loaded: a group is created only after all its takes have
        // passed.
        EXPECT_EQ(TheICEContextManager.GetContextByID(kGeneric)->mNumGroups, 0) << c.mName;
        // Unloading has to cope with a payload that failed to load, since it walks the same bytes
        // with the same checks, only without reporting.
        ICEUnloadCameraSets(p.Root(), p.Size());
    }
    // Every cut of the payload is refused or loads only what is whole, never read past.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        ClearContexts();
        Payload p(good, cut);
        DataFault fault;
        // The root size still describes the full payload. Under 8 bytes the root head is
        // incomplete, and from 8 on the size exceeds what is left, so no cut can pass as a shorter
        // good file.
        EXPECT_FALSE(ICELoadCameraSets(p.Root(), p.Size(), "FRONTEND\\INGAME.BUN", &fault)) << cut;
        EXPECT_TRUE(fault.Failed()) << cut;
        ICEUnloadCameraSets(p.Root(), p.Size());
    }
}

TEST_F(IceSets, TheSampleDiscInGameBundleLoadsWhatTheWriterPutThere) {
    std::ifstream in(std::string(KL_SAMPLE_DISC) + "/GLOBAL/InGameA.bun", std::ios::binary);
    std::vector<uint8_t> bundle((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bundle.empty()) << "no sample disc at " << KL_SAMPLE_DISC;
    std::vector<uint8_t> payload;
    // A bundle is a row of chunks, each with an 8-byte head of id and size. The loop condition
    // guarantees a whole head, so the subtraction in the size check can't wrap.
    for (size_t at = 0; at + 8 <= bundle.size();) {
        uint32_t id, size;
        std::memcpy(&id, bundle.data() + at, 4);
        std::memcpy(&size, bundle.data() + at + 4, 4);
        ASSERT_LE(size, bundle.size() - at - 8);
        // Drops the bundle's own chunk head; the payload begins with the root head that the loader
        // expects.
        if (id == kICECamerasChunkId) payload.assign(bundle.begin() + long(at + 8), bundle.begin() + long(at + 8 + size));
        at += 8 + size;
    }
    ASSERT_FALSE(payload.empty());
    Payload p(payload);
    DataFault fault;
    ASSERT_TRUE(ICELoadCameraSets(p.Root(), p.Size(), "GLOBAL\\InGameA.bun", &fault)) << fault.mText;
    int contexts = 0;
    // Adds 1 for each context that holds any group, not the number of groups.
    for (ICEContext* c = TheICEContextManager.mHead; c; c = c->mNext) contexts += c->mNumGroups != 0;
    EXPECT_EQ(contexts, 3) << "the shakes, the generic camera and the intro scene's";
    for (const IceSetSpec& set : SampleIceSets()) {
        ICEContext* c = TheICEContextManager.GetContextByChunkID(set.mContextChunkId);
        ASSERT_NE(c, nullptr);
        // Holds only while each sample set names a context of its own and its group ids differ, as
        // shared ones would merge.
        ASSERT_EQ(c->mNumGroups, int(set.mGroups.size())) << c->mName;
        for (size_t i = 0; i < set.mGroups.size(); ++i) {
            ICEGroup* g = c->GetCameraGroupByIndex(int(i));
            EXPECT_EQ(g->mId, set.mGroups[i].mId);
            // Asserted before GetTake(0) is used, which is null for an empty group. A sample take
            // on the assembly channel would land on the other list and fail here.
            ASSERT_EQ(g->mTakes.mCount, int(set.mGroups[i].mTakes.size()));
            EXPECT_EQ(g->GetTake(0)->mLength, set.mGroups[i].mTakes[0].mLength);
        }
    }
    EXPECT_EQ(TheICEContextManager.GetContextByID(ICEContextManager::kShakeContext)->mNumGroups, 5);
    // Group ids are hashes of names, so lookups must spell the name as the writer did, capitals
    // included.
    EXPECT_NE(TheICEContextManager.GetCameraGroup(kGeneric, ICE::StringHash(kSampleGenericCamera)), nullptr);
    EXPECT_NE(TheICEContextManager.GetCameraGroup(0, bStringHash(kSampleIntroSceneName)), nullptr) << "the intro's track";
}

} // namespace
