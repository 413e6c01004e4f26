// Stream packs over the queued files: opening in one or two reads, reference
// counts across reads in flight, the callbacks' timing, compressed entries,
// relocation, and the failures that must reach the caller.
#include "render/assets/stream_pack.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/file_layer_test_support.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/solid.h"
#include "render/assets/texture_anim.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"
#include "tools/render/solid_writer.h"
#include "tools/render/stream_pack_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace stream_pack_test {
using namespace kltest;
using kltools::StreamPackDesc;
using kltools::TextureDesc;
using kltools::TexturePackDesc;

// Callbacks put off until a later service. The hook set in SetUp adds to it and RunDelayed empties
// it, which lets a test look at the state between a request and its callback.
std::vector<std::pair<eStreamPackCallback, void*>> gDelayed;

// What a request's callback leaves behind. The request keeps the address, so a Counts has to live
// until its callback has run.
struct Counts {
    int mCalls = 0;
    int mFailures = 0;
};
// The failure count is fetched here, inside the callback, and kept from the last call: 0 when all
// went well, 1 when one entry of a request failed, -1 when the header or the whole request did.
void Count(void* p) {
    Counts* c = static_cast<Counts*>(p);
    ++c->mCalls;
    c->mFailures = eStreamPackLoader::GetCallbackFailures();
}

// Steps by 7 modulo 256, so no value comes back within 256 bytes, and ramps with different starts
// differ at every position. A shifted or swapped image therefore fails a compare.
std::vector<uint8_t> Ramp(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(first + i * 7);
    return v;
}

// Each image is 128 bytes long, the length the tests pass to memcmp.
TextureDesc Texture(const char* name, uint8_t first, uint8_t streamFlags = 0) {
    return TextureDesc{.mName = name, .mFormat = 4, .mWidth = 8, .mHeight = 8, .mImage = Ramp(128, first),
                       .mStreamFlags = streamFlags};
}

// The ramps start at 1, 2 and 3, so a texture that received another one's bytes is noticed.
TexturePackDesc Pack() {
    TexturePackDesc p;
    p.mName = "STREAMTEX";
    p.mFileName = "TEX.BIN";
    p.mTextures = {Texture("ROAD", 1), Texture("KERB", 2), Texture("VERGE", 3)};
    return p;
}

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Runs the loaders over the fixture's driver with both loader hooks replaced. Time moves only when
// a test services the files or runs the delayed callbacks, so the state in between can be checked.
class StreamPacks : public FileLayerFixture {
protected:
    void SetUp() override {
        // Clears what an earlier test may have left in the global texture and pack state before
        // the file layer comes up.
        eTexturesResetForTests();
        StreamPacksResetForTests();
        FileLayerFixture::SetUp();
        InitQueuedFiles();
        ToviFile::SetSearchPath("test:");
        InitStreamingPacks();
        gDelayed.clear();
        // Only stores the callback; it runs at the next RunDelayed, never inside the call that
        // asked for it.
        gStreamPackHooks.mSetDelayedResourceCallback = [](eStreamPackCallback fn, void* param) { gDelayed.push_back({fn, param}); };
        // One service moves the reads on first, so callbacks queued by reads that finish in it run
        // in the same call.
        gStreamPackHooks.mServiceResourceLoading = [] {
            ServiceQueuedFiles();
            RunDelayed();
            return 0;
        };
    }
    void TearDown() override {
        // The hooks go back to their defaults first, and packs and textures are reset while the
        // fixture still stands, because its heap goes away with the last call.
        gStreamPackHooks = StreamPackHooks{};
        StreamPacksResetForTests();
        eTexturesResetForTests();
        FileLayerFixture::TearDown();
    }
    // Takes the list over before running it: a callback may queue another, which would otherwise
    // change the vector during the loop. What is queued that way waits for the next call.
    static void RunDelayed() {
        auto now = gDelayed;
        gDelayed.clear();
        for (auto& d : now) d.first(d.second);
    }
    // Services until the loader is idle and the delayed callbacks have run.
    void Settle() {
        // Limited to 3000 rounds, so a read that never finishes shows up as a failed expectation
        // and not as a hang.
        for (int i = 0; i < 3000 && (StreamingTexturePackLoader.IsLoading(nullptr) ||
                                     StreamingSolidPackLoader.IsLoading(nullptr) || IsQueuedFileBusy());
             ++i) {
            ServiceQueuedFiles();
            THREAD_yield(1);
        }
        RunDelayed();
    }
    void AddPack(const char* name, const std::vector<uint8_t>& bytes) { mDriver.AddFile(name, AsString(bytes)); }
    // Counts the reads of one file from mReadsBase on; the comparison adds 1 for a match and 0
    // otherwise.
    int ReadsOf(const char* name) {
        int n = 0;
        const auto reads = mDriver.Reads();
        for (size_t i = size_t(mReadsBase); i < reads.size(); ++i) n += reads[i].mFile == name;
        return n;
    }
    // Index into the driver's list of reads where counting starts; a test moves it forward to
    // leave earlier reads out.
    int mReadsBase = 0;
    // Adds a texture pack, opens it and waits for the callback. The result is null when the pack
    // was refused, so callers check it before use.
    eStreamingPack* OpenTextures(const TexturePackDesc& desc, const char* name = "TEX.BIN", uint32_t filler = 0) {
        AddPack(name, kltools::TextureStreamPackFile(desc, filler));
        // Lives on this stack frame, so Settle has to deliver the callback before the function
        // returns.
        Counts c;
        EXPECT_TRUE(eLoadStreamingTexturePack(name, Count, &c, 0));
        Settle();
        EXPECT_EQ(c.mCalls, 1);
        return StreamingTexturePackLoader.GetLoadedStreamingPack(name);
    }
};

const u32 kRoad = bStringHash("ROAD"), kKerb = bStringHash("KERB"), kVerge = bStringHash("VERGE");

TEST_F(StreamPacks, APackOpensWithOneReadWhenItsHeaderFitsAndTwoOtherwise) {
    struct Case {
        uint32_t mFiller;
        int mReads;
    } cases[] = {{0, 1}, {32700, 2}}; // the second: only the header chunk's own 8 bytes in the first read
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFiller);
        // Each case gets a file of its own, TEX1.BIN and TEX2.BIN, so the reads of one are not
        // counted for the other.
        const std::string name = "TEX" + std::to_string(c.mReads) + ".BIN";
        eStreamingPack* pack = OpenTextures(Pack(), name.c_str(), c.mFiller);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(ReadsOf(name.c_str()), c.mReads);
        EXPECT_EQ(pack->mHeaderReady, 1);
        EXPECT_EQ(pack->mNumEntries, 3);
        EXPECT_NE(pack->mTexturePackHeader, nullptr);
        // Entries can be looked up as soon as the header is in, well before any of their data is.
        EXPECT_NE(StreamingTexturePackLoader.GetStreamingEntry(kVerge), nullptr);
        // Records arrive with their entries: nothing is known before.
        EXPECT_EQ(GetTextureInfo(kRoad, false, true), nullptr);
        // Opened once, so one unload must take the pack out before the next case starts.
        eUnloadStreamingTexturePack(name.c_str());
        EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 0);
        mReadsBase = int(mDriver.Reads().size());
    }
}

TEST_F(StreamPacks, FilesOf64BytesAreRefusedAnd65Accepted) {
    // The smallest solid pack: an empty entry table.
    StreamPackDesc d;
    // A solid pack is told from a texture pack by its header and table ids, so both are set here.
    d.mHeaderId = 0x80134001;
    d.mTableId = StreamPackData::kSolidEntryTable;
    std::vector<uint8_t> bytes = kltools::StreamPackFile(d);
    ASSERT_LE(bytes.size(), 64u);
    bytes.resize(64, 0);
    AddPack("S64.BIN", bytes);
    bytes.resize(65, 0);
    AddPack("S65.BIN", bytes);
    Counts c64, c65;
    // The short file is refused by the call itself: it returns false, its callback never runs and
    // no read is issued. The 65-byte file is accepted, so whatever is found later arrives through
    // the callback.
    EXPECT_FALSE(eLoadStreamingSolidPack("S64.BIN", Count, &c64, 0));
    EXPECT_TRUE(eLoadStreamingSolidPack("S65.BIN", Count, &c65, 0));
    Settle();
    EXPECT_EQ(c64.mCalls, 0);
    EXPECT_EQ(c65.mCalls, 1);
    // Read, though the solid kind then refuses a header without its list header record.
    EXPECT_GE(ReadsOf("S65.BIN"), 1);
    EXPECT_EQ(ReadsOf("S64.BIN"), 0);
    eUnloadStreamingSolidPack("S65.BIN");
}

// Opens are counted on one pack: the second raises mOpenCount to 2, and each delete takes one off.
// The first delete leaves the pack listed, the second removes it, and a third finds nothing and
// returns 0.
TEST_F(StreamPacks, ReopeningCountsOpensWithoutASecondCallback) {
    eStreamingPack* pack = OpenTextures(Pack());
    ASSERT_NE(pack, nullptr);
    Counts again;
    EXPECT_TRUE(eLoadStreamingTexturePack("TEX.BIN", Count, &again, 0));
    Settle();
    EXPECT_EQ(pack->mOpenCount, 2);
    EXPECT_EQ(again.mCalls, 0);
    EXPECT_EQ(StreamingTexturePackLoader.DeleteStreamingPack("TEX.BIN"), 1);
    EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 1);
    EXPECT_EQ(StreamingTexturePackLoader.DeleteStreamingPack("TEX.BIN"), 1);
    EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 0);
    EXPECT_EQ(StreamingTexturePackLoader.DeleteStreamingPack("TEX.BIN"), 0);
}

TEST_F(StreamPacks, EntriesLoadWithTheirBytesAndLeaveOnRelease) {
    TexturePackDesc desc = Pack();
    // Together with the plain first texture this covers all three ways an entry can be stored.
    desc.mTextures[1].mStreamFlags = eStreamingEntry::kCompressed;
    desc.mTextures[2].mStreamFlags = eStreamingEntry::kCompressedInPlace;
    ASSERT_NE(OpenTextures(desc), nullptr);
    // Asked for in an order other than the pack's, so entries must be matched by hash and not by
    // position.
    const u32 hashes[] = {kVerge, kRoad, kKerb};
    Counts c;
    eLoadStreamingTexture(hashes, 3, Count, &c, 0, -1);
    Settle();
    EXPECT_EQ(c.mCalls, 1);
    EXPECT_EQ(c.mFailures, 0);
    for (size_t i = 0; i < 3; ++i) {
        TextureInfo* t = GetTextureInfo(bStringHash(desc.mTextures[i].mName.c_str()), false, false);
        ASSERT_NE(t, nullptr) << desc.mTextures[i].mName;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t->mImageData.Get()) % 128, 0u);
        // The same bytes must come out however the entry was stored.
        EXPECT_EQ(std::memcmp(t->mImageData.Get(), desc.mTextures[i].mImage.data(), 128), 0) << desc.mTextures[i].mName;
    }
    EXPECT_EQ(StreamingTexturePackLoader.GetNumLoadedEntries(), 3);
    // One reference each was taken, so this one release must remove the textures and bring both
    // totals back to 0.
    eUnloadStreamingTexture(hashes, 3);
    EXPECT_EQ(GetTextureInfo(kRoad, false, false), nullptr);
    EXPECT_EQ(StreamingTexturePackLoader.GetNumLoadedEntries(), 0);
    EXPECT_EQ(StreamingTexturePackLoader.GetLoadedBytes(), 0);
    eUnloadStreamingTexturePack("TEX.BIN");
}

// A texture stream pack's flip-books come with its header and go with it. Only
// a bundle's data binds frames (its bytes are all there at once and never move
// alone); streamed frames arrive, move and leave one entry at a time, so each
// keeps showing its own bytes and none is left pointing at a freed block.
TEST_F(StreamPacks, AStreamedPacksFlipBooksLoadWithItsHeaderAndLeaveTheirFramesTheirOwnBytes) {
    TexturePackDesc desc = Pack();
    desc.mAnimations.push_back({{"ROAD", "KERB", "VERGE"}, 10, 0});
    desc.mAnimations.push_back({{"ROAD"}, 10, 0, 0}); // no frames: refused, the pack still opens
    std::string reports;
    // The sink is a plain function pointer and its lambda can capture nothing, so the string is
    // reached through a static pointer.
    static std::string* sReports;
    sReports = &reports;
    const PlatformReportSink sink = PlatformSetReportSink([](const char* t) { *sReports += t; });
    ASSERT_NE(OpenTextures(desc), nullptr);
    // The old sink goes back before the string it writes to leaves scope.
    PlatformSetReportSink(sink);
    EXPECT_EQ(CountTextureAnimations(), 1);
    EXPECT_NE(reports.find("TEX.BIN: texture animation refused: animation has no frames"), std::string::npos) << reports;

    const u32 hashes[] = {kRoad, kKerb, kVerge};
    eLoadStreamingTexture(hashes, 3, nullptr, nullptr, 0, -1);
    Settle();
    TextureInfo* frame[3];
    for (int i = 0; i < 3; ++i) {
        frame[i] = GetTextureInfo(hashes[i], false, false);
        ASSERT_NE(frame[i], nullptr) << i;
    }
    // Advancing the flip-book must not copy or repoint any image: all three textures still show
    // their own ramp.
    for (float t : {0.15f, 0.25f}) {
        UpdateTextureAnimationsAt(t, t, false);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::memcmp(frame[i]->mImageData.Get(), desc.mTextures[i].mImage.data(), 128), 0) << t << " " << i;
    }
    // A frame moved alone is found at its new place, and the others are untouched.
    eStreamingEntry* kerb = StreamingTexturePackLoader.GetStreamingEntry(kKerb);
    void* old = eStreamPackLoader::GetEntryBlock(kerb, nullptr);
    const int size = bGetMallocSize(old);
    // The new block has the old one's size and 128-byte alignment, so everything in it keeps its
    // offset and images stay aligned.
    void* target = bMalloc(size, bMallocAlignFlags(128));
    // Holds the distance from the old block to the new one for the length of the move, and is set
    // back to 0 right after it.
    ChunkMovementOffset = int(static_cast<u8*>(target) - static_cast<u8*>(old));
    ASSERT_EQ(StreamingTexturePackLoader.DefragmentAllocation(target, old, size, MyOverlappedMemCpy), 1);
    ChunkMovementOffset = 0;
    bFree(old);
    UpdateTextureAnimationsAt(0.05f, 0.05f, false);
    // Looked up again by hash, because frame[1] was taken before the move and the old block is
    // freed by now.
    TextureInfo* moved = GetTextureInfo(kKerb, false, false);
    ASSERT_NE(moved, nullptr);
    EXPECT_GE(moved->mImageData.Get(), static_cast<u8*>(target));
    EXPECT_LT(moved->mImageData.Get(), static_cast<u8*>(target) + size);
    EXPECT_EQ(std::memcmp(moved->mImageData.Get(), desc.mTextures[1].mImage.data(), 128), 0);
    EXPECT_EQ(std::memcmp(frame[0]->mImageData.Get(), desc.mTextures[0].mImage.data(), 128), 0);

    // With the middle frame gone the flip-book still updates and stays counted; it leaves only
    // with its pack.
    eUnloadStreamingTexture(&kKerb, 1);
    UpdateTextureAnimationsAt(0.35f, 0.35f, false);
    EXPECT_EQ(std::memcmp(frame[2]->mImageData.Get(), desc.mTextures[2].mImage.data(), 128), 0);
    EXPECT_EQ(CountTextureAnimations(), 1);
    eUnloadStreamingTexturePack("TEX.BIN");
    EXPECT_EQ(CountTextureAnimations(), 0);
}

TEST_F(StreamPacks, ReferenceCountsAcrossReadsInFlight) {
    eStreamingPack* pack = OpenTextures(Pack());
    ASSERT_NE(pack, nullptr);
    eStreamingEntry* road = StreamingTexturePackLoader.GetStreamingEntry(kRoad);
    ASSERT_NE(road, nullptr);
    // Opening the pack has already read from this file, so later counts are taken as differences.
    const int readsBefore = ReadsOf("TEX.BIN");

    // Released during its read, then asked for again before it arrives.
    Counts first, second;
    // The first request starts the read, the release marks the entry without stopping it, and the
    // second request takes the entry back. One read then serves both callbacks, and only the
    // second request's reference remains.
    eLoadStreamingTexture(&kRoad, 1, Count, &first, 0, -1);
    eUnloadStreamingTexture(&kRoad, 1);
    EXPECT_EQ(road->mFlags & eStreamingEntry::kReleasedWhileReading, eStreamingEntry::kReleasedWhileReading);
    eLoadStreamingTexture(&kRoad, 1, Count, &second, 0, -1);
    EXPECT_EQ(second.mCalls, 0); // not from inside the request
    Settle();
    EXPECT_EQ(ReadsOf("TEX.BIN") - readsBefore, 1);
    EXPECT_EQ(first.mCalls, 1);
    EXPECT_EQ(second.mCalls, 1);
    EXPECT_EQ(road->mRefCount, 1);
    EXPECT_NE(GetTextureInfo(kRoad, false, false), nullptr);
    EXPECT_EQ(pack->mNumLoadedEntries, 1);

    // Released during its read and left: no callbacks, the block goes.
    eStreamingEntry* kerb = StreamingTexturePackLoader.GetStreamingEntry(kKerb);
    Counts third;
    eLoadStreamingTexture(&kKerb, 1, Count, &third, 0, -1);
    eUnloadStreamingTexture(&kKerb, 1);
    Settle();
    // The request is still answered once, although the entry it asked for is not kept.
    EXPECT_EQ(third.mCalls, 1);
    EXPECT_EQ(kerb->mMemoryBlock, 0u);
    EXPECT_EQ(GetTextureInfo(kKerb, false, false), nullptr);
    // The one loaded entry is ROAD from the step before.
    EXPECT_EQ(pack->mNumLoadedEntries, 1);

    // The same hash twice reads once and holds two references; the test counts it once.
    const u32 twice[] = {kVerge, kVerge};
    const int shortfall = StreamingTexturePackLoader.TestLoadStreamingEntry(twice, 2, 0, -1);
    EXPECT_EQ(shortfall, 0);
    eStreamingEntry* verge = StreamingTexturePackLoader.GetStreamingEntry(kVerge);
    // The test call only computes a shortfall; it must not start a load.
    EXPECT_EQ(verge->mMemoryBlock, 0u);
    const int reads = ReadsOf("TEX.BIN");
    eLoadStreamingTexture(twice, 2, nullptr, nullptr, 0, -1);
    Settle();
    EXPECT_EQ(ReadsOf("TEX.BIN") - reads, 1);
    EXPECT_EQ(verge->mRefCount, 2);

    // An all-loaded request calls back at the next service, not before.
    Counts loaded;
    eLoadStreamingTexture(&kRoad, 1, Count, &loaded, 0, -1);
    EXPECT_EQ(loaded.mCalls, 0);
    // No read is needed, so running the delayed callbacks is enough and Settle is not called.
    RunDelayed();
    EXPECT_EQ(loaded.mCalls, 1);
    // One reference was left from the read above and this request adds another, 1 + 1 = 2.
    EXPECT_EQ(road->mRefCount, 2);

    // Three references on one entry: unloading all still takes it out.
    eLoadStreamingTexture(&kRoad, 1, nullptr, nullptr, 0, -1);
    EXPECT_EQ(road->mRefCount, 3);
    // Ignores the counts, 3 on ROAD and 2 on VERGE: both blocks go and the counts end at 0.
    eUnloadAllStreamingTextures("TEX.BIN");
    EXPECT_EQ(road->mRefCount, 0);
    EXPECT_EQ(road->mMemoryBlock, 0u);
    EXPECT_EQ(verge->mMemoryBlock, 0u);
    EXPECT_EQ(pack->mNumLoadedEntries, 0);
    EXPECT_EQ(StreamingTexturePackLoader.GetNumLoadedEntries(), 0);
    // A release too many leaves the count at 0.
    eUnloadStreamingTexture(&kRoad, 1);
    EXPECT_EQ(road->mRefCount, 0);
    eUnloadStreamingTexturePack("TEX.BIN");
}

// Here the move goes through the global function, which is given just the blocks and the size and
// has to find the entry that owns the old block.
TEST_F(StreamPacks, RelocationMovesTheEntryAndRepointsItsTexture) {
    ASSERT_NE(OpenTextures(Pack()), nullptr);
    eLoadStreamingTexture(&kRoad, 1, nullptr, nullptr, 0, -1);
    Settle();
    eStreamingEntry* road = StreamingTexturePackLoader.GetStreamingEntry(kRoad);
    void* old = eStreamPackLoader::GetEntryBlock(road, nullptr);
    const int size = bGetMallocSize(old);
    void* target = bMalloc(size, bMallocAlignFlags(128));
    // Bound before the move, so it holds the texture's old place and must be repointed by it.
    eTexture handle;
    handle.SetNameHash(kRoad, nullptr);
    ASSERT_NE(handle.GetTextureInfo(), nullptr);
    GlobalStreamPackLoaderDefragmentAllocation(target, old, size);
    EXPECT_EQ(eStreamPackLoader::GetEntryBlock(road, nullptr), target);
    TextureInfo* t = GetTextureInfo(kRoad, false, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<void*>(t->mImageData.Get()), target);
    EXPECT_EQ(handle.GetTextureInfo(), t); // the handle followed
    EXPECT_EQ(std::memcmp(t->mImageData.Get(), Pack().mTextures[0].mImage.data(), 128), 0);
    // No address range may stay registered once the move is over, or later fix-ups would still use
    // it.
    EXPECT_EQ(gDefragFixer.GetNumRanges(), 0);
    // The block the loader now owns is the target; the old one is the test's to free.
    bFree(old);
    eUnloadStreamingTexturePack("TEX.BIN");
}

// A loader that counts its callbacks, for the order of a move.
std::vector<std::string> gEvents;
// A load without data adds a question mark, so it could not match the expected event text.
void Loaded(bChunk* data, eStreamingEntry* e, eStreamingPack*) {
    gEvents.push_back("load " + std::to_string(e->mNameHash) + (data ? "" : "?"));
}
void Unloaded(bChunk*, eStreamingEntry* e, eStreamingPack*) { gEvents.push_back("unload " + std::to_string(e->mNameHash)); }
// Notes when the copy happens, then does it, so that its place between the two callbacks can be
// compared.
void* Move(void* dst, const void* src, int n) {
    gEvents.push_back("move");
    return MyOverlappedMemCpy(dst, src, n);
}

TEST_F(StreamPacks, AMoveGivesOneUnloadAndOneLoadAroundIt) {
    StreamPackDesc d;
    d.mHeaderId = 0x80134001;
    d.mTableId = StreamPackData::kSolidEntryTable;
    // A sound list header over two entries whose bytes are no solids (the solid kind refuses them).
    eSolidListHeader header{};
    header.mNumSolids = 2;
    // The index takes 8 bytes for each of the two solids.
    std::vector<uint8_t> record(sizeof(header)), index(16, 0);
    std::memcpy(record.data(), &header, sizeof(header));
    // The hash is the first word of each index record; the low byte is enough for 11 and 22, and
    // they match the entries added below.
    index[0] = 11, index[8] = 22;
    d.mChildren = {{0x00134002, record}, {0x00134003, index}};
    d.mEntries.push_back(kltools::StreamPackEntryDesc{11u, Ramp(300, 1), 0, 0});
    d.mEntries.push_back(kltools::StreamPackEntryDesc{22u, Ramp(200, 2), 0, 0});
    AddPack("SOLIDS.BIN", kltools::StreamPackFile(d));
    // Counting callbacks over the solid loader's pack.
    ASSERT_TRUE(eLoadStreamingSolidPack("SOLIDS.BIN", nullptr, nullptr, 0));
    Settle();
    const u32 hashes[] = {11, 22};
    eLoadStreamingSolid(hashes, 2, nullptr, nullptr, 0, -1);
    Settle();
    // Has the counting callbacks in place of the solid ones. It loads nothing itself: the pack is
    // opened and filled by the solid loader and then moved over.
    eStreamPackLoader counting(32, Loaded, Unloaded, StreamingPackPhase1, nullptr, nullptr);
    eStreamingPack* pack = StreamingSolidPackLoader.GetLoadedStreamingPack("SOLIDS.BIN");
    ASSERT_NE(pack, nullptr);
    // Taken off the solid loader's list before it goes on the other, so that only one loader holds
    // it during the move.
    StreamingSolidPackLoader.GetPacks().Remove(pack);
    counting.GetPacks().AddHead(pack);
    eStreamingEntry* e = counting.GetStreamingEntry(22);
    void* old = eStreamPackLoader::GetEntryBlock(e, pack);
    const int size = bGetMallocSize(old);
    void* target = bMalloc(size, bMallocAlignFlags(128));
    gEvents.clear();
    // The target belongs to no entry yet, so nothing may move and no event may be added; the exact
    // list below would show it.
    EXPECT_EQ(counting.DefragmentAllocation(target, target, size, Move), 0); // no entry's block
    EXPECT_EQ(counting.DefragmentAllocation(target, old, size, Move), 1);
    // The unload comes first, while the data is still at its old place, and the load after the
    // copy, when the new place is filled.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"unload 22", "move", "load 22"}));
    EXPECT_EQ(std::memcmp(counting.GetAlignedChunkDataPtr(target), Ramp(200, 2).data(), 200), 0);
    // The pack returns to the solid loader before the unload, which looks for it there, and before
    // the counting loader goes out of scope.
    counting.GetPacks().Remove(pack);
    StreamingSolidPackLoader.GetPacks().AddHead(pack);
    bFree(old);
    eUnloadStreamingSolidPack("SOLIDS.BIN");
    EXPECT_EQ(StreamingSolidPackLoader.GetNumLoadedEntries(), 0);
}

TEST_F(StreamPacks, FailuresReachTheCaller) {
    // A header that cannot be read: the file shrinks after it was measured.
    AddPack("GONE.BIN", kltools::TextureStreamPackFile(Pack(), 40000));
    Counts header;
    ASSERT_TRUE(eLoadStreamingTexturePack("GONE.BIN", Count, &header, 0));
    // Done after the open was accepted, so the failure can no longer be returned by the call and
    // has to come through the callback.
    mDriver.mFiles["GONE.BIN"].resize(20000);
    Settle();
    EXPECT_EQ(header.mCalls, 1);
    EXPECT_EQ(header.mFailures, -1);
    EXPECT_EQ(StreamingTexturePackLoader.GetLoadedStreamingPack("GONE.BIN"), nullptr);

    // A damaged header: refused, no pack.
    std::vector<uint8_t> bad = kltools::TextureStreamPackFile(Pack());
    // Byte 20 is the low byte of the size at 16 + 4, so the flipped bit changes the size by 64.
    bad[20] ^= 0x40; // the header chunk's size
    AddPack("BAD.BIN", bad);
    Counts refused;
    ReportCapture reports;
    ASSERT_TRUE(eLoadStreamingTexturePack("BAD.BIN", Count, &refused, 0));
    Settle();
    EXPECT_EQ(refused.mFailures, -1);
    // The report has to name the pack and a file offset.
    EXPECT_NE(reports.Get().find("BAD.BIN @0x"), std::string::npos) << reports.Get();
    EXPECT_EQ(StreamingTexturePackLoader.GetNumPacks(), 0);

    // An entry that cannot be read (its range no longer in the file): its
    // block goes, the request reports it.
    ASSERT_NE(OpenTextures(Pack()), nullptr);
    eStreamingEntry* verge = StreamingTexturePackLoader.GetStreamingEntry(kVerge);
    const u32 offset = verge->mFileOffset;
    // Changed only after the header was checked, which would have refused it; the range now starts
    // 1048576 bytes in, so the read itself must fail.
    verge->mFileOffset = 0x100000;
    const u32 all[] = {kRoad, kKerb, kVerge};
    Counts entries;
    eLoadStreamingTexture(all, 3, Count, &entries, 0, -1);
    Settle();
    EXPECT_EQ(entries.mCalls, 1);
    // Counts the entries that failed, unlike the -1 given when a header or a whole request fails.
    EXPECT_EQ(entries.mFailures, 1);
    int loaded = 0;
    // An entry either has its block or holds no reference. A count left on a failed entry would
    // make it look in use with nothing behind it.
    for (u32 h : all) {
        eStreamingEntry* e = StreamingTexturePackLoader.GetStreamingEntry(h);
        if (e->mMemoryBlock) ++loaded;
        else EXPECT_EQ(e->mRefCount, 0);
    }
    EXPECT_EQ(loaded, 3 - entries.mFailures);
    EXPECT_EQ(StreamingTexturePackLoader.GetNumLoadedEntries(), loaded);
    eUnloadAllStreamingTextures("TEX.BIN");

    // All 64 load tables busy: the 65th request fails through its callback.
    verge->mFileOffset = offset;
    // Marks the tables as taken by hand, which needs no 64 real requests in flight.
    for (eStreamingPackLoadTable& t : QueuedLoadingTables) t.mInUse = 1;
    Counts dropped;
    eLoadStreamingTexture(&kRoad, 1, Count, &dropped, 0, -1);
    // Even this failure waits for the next service; a caller never gets its callback from inside
    // the request.
    EXPECT_EQ(dropped.mCalls, 0);
    RunDelayed();
    EXPECT_EQ(dropped.mCalls, 1);
    EXPECT_EQ(dropped.mFailures, -1);
    // Freed again before the unload, as no request owns these marks and nothing else would clear
    // them.
    for (eStreamingPackLoadTable& t : QueuedLoadingTables) t.mInUse = 0;
    eUnloadStreamingTexturePack("TEX.BIN");
}

// The solid kind ------------------------------------------------------------------

kltools::SolidDesc StreamSolid(const char* name) {
    // The smallest useful solid: three vertices, one strip over them, one marker and a single
    // texture, so 0 is the only valid texture index.
    kltools::SolidDesc s;
    s.mName = name;
    s.mTextures = {"ROAD"};
    s.mVertices.resize(3);
    s.mStrips = {{.mIndices = {0, 1, 2}}};
    s.mMarkers = {{.mName = "M"}};
    return s;
}
const u32 kSignA = bStringHash("SIGN_A"), kSignB = bStringHash("SIGN_B");

TEST_F(StreamPacks, StreamedSolidsConnectTheirHandlesAndKeepThemThroughAMove) {
    elInit();
    AddPack("SOLIDS.BIN", kltools::SolidStreamPackFile({{StreamSolid("SIGN_A"), StreamSolid("SIGN_B")}}));
    Counts c;
    ASSERT_TRUE(eLoadStreamingSolidPack("SOLIDS.BIN", Count, &c, 0));
    Settle();
    ASSERT_EQ(c.mCalls, 1);
    ASSERT_EQ(c.mFailures, 0);
    // Two handles on one solid show that all of its handles are connected and in which order; the
    // third, on a solid that is never loaded, must stay unattached throughout.
    eModel a(kSignA), b(kSignA), other(kSignB);
    EXPECT_EQ(a.GetSolid(), nullptr);
    eLoadStreamingSolid(&kSignA, 1, nullptr, nullptr, 0, -1);
    Settle();
    eSolid* s = a.GetSolid();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(b.GetSolid(), s);
    EXPECT_EQ(other.GetSolid(), nullptr);
    // No texture pack is open, so ROAD cannot be found and the solid shows the default texture.
    EXPECT_EQ(s->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(0, true, false));

    eStreamingEntry* e = StreamingSolidPackLoader.GetStreamingEntry(kSignA);
    void* old = eStreamPackLoader::GetEntryBlock(e, nullptr);
    const int size = bGetMallocSize(old);
    void* target = bMalloc(size, bMallocAlignFlags(128));
    // While the block moves, both handles wait in order for the solid's new place, none unattached.
    static eModel* sWaiting[2];
    // Static for the same reason as the array: the copy function below is a lambda without
    // captures.
    static bool sWaitedInOrder;
    sWaiting[0] = &a, sWaiting[1] = &b;
    sWaitedInOrder = false;
    ChunkMovementOffset = int(static_cast<u8*>(target) - static_cast<u8*>(old));
    // The copy runs after the unload and before the load, which makes it the one place where the
    // waiting handles can be seen.
    StreamingSolidPackLoader.DefragmentAllocation(target, old, size, [](void* dst, const void* src, int n) {
        // The moved list must hold a, then b, and nothing else, and the unattached list exactly
        // one handle, the one for SIGN_B.
        sWaitedInOrder = MovedModelList.GetHead() == sWaiting[0] && sWaiting[0]->GetNext() == sWaiting[1] &&
                         sWaiting[1]->GetNext() == MovedModelList.EndOfList() && UnattachedModelList.GetHead()->GetNext() == UnattachedModelList.EndOfList();
        return MyOverlappedMemCpy(dst, src, n);
    });
    ChunkMovementOffset = 0;
    EXPECT_TRUE(sWaitedInOrder);
    ASSERT_NE(a.GetSolid(), nullptr);
    // The solid sits at the same distance from the start of the new block as it did in the old
    // one.
    EXPECT_EQ(reinterpret_cast<u8*>(a.GetSolid()) - static_cast<u8*>(target), reinterpret_cast<u8*>(s) - static_cast<u8*>(old));
    EXPECT_EQ(b.GetSolid(), a.GetSolid());
    EXPECT_EQ(a.GetNext(), &b); // in order on the solid's list
    EXPECT_TRUE(MovedModelList.IsEmpty());
    // The copied table must be connected again after the move, here to the default texture.
    EXPECT_EQ(a.GetSolid()->GetTextureTable()[0].mInfo.Get(), GetTextureInfo(0, true, false));
    // The marker must be found through the solid's new address, not the old block's.
    EXPECT_EQ(a.GetPostionMarker(bStringHash("M")), a.GetSolid()->mMarkers.Get());
    bFree(old);

    eUnloadStreamingSolid(&kSignA, 1);
    // Unloading must clear the handle, which would otherwise point into a freed block.
    EXPECT_EQ(a.GetSolid(), nullptr);
    EXPECT_EQ(eFindSolid(kSignA), nullptr);
    eUnloadStreamingSolidPack("SOLIDS.BIN");
    EXPECT_EQ(eCountLoadedSolidLists(), 0);
    elResetForTests(); // the material pool goes with the fixture's heap
}

TEST_F(StreamPacks, ADamagedSolidEntryIsRefusedNamingThePack) {
    kltools::SolidDesc bad = StreamSolid("SIGN_A");
    // The header and entry table stay sound, so the pack opens and the damage is found only when
    // the entry arrives.
    bad.mStrips[0].mTexture0 = 5; // one texture only
    AddPack("BAD.BIN", kltools::SolidStreamPackFile({{bad}}));
    std::string reports;
    static std::string* sReports;
    sReports = &reports;
    const PlatformReportSink sink = PlatformSetReportSink([](const char* t) { *sReports += t; });
    ASSERT_TRUE(eLoadStreamingSolidPack("BAD.BIN", nullptr, nullptr, 0));
    Settle();
    eLoadStreamingSolid(&kSignA, 1, nullptr, nullptr, 0, -1);
    Settle();
    // Restored before the checks, so nothing later writes to the local string.
    PlatformSetReportSink(sink);
    EXPECT_EQ(eFindSolid(kSignA), nullptr);
    EXPECT_NE(reports.find("BAD.BIN: stream entry"), std::string::npos) << reports;
    // The message carries the bad index and the number of textures, 5 of 1.
    EXPECT_NE(reports.find("solid refused: strip 0 texture 5 of 1"), std::string::npos) << reports;
    eUnloadStreamingSolid(&kSignA, 1);
    eUnloadStreamingSolidPack("BAD.BIN");
}

} // namespace stream_pack_test
