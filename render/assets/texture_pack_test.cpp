// Texture pack bundles: textures found by hash with their bytes in place, a
// header matched to data that arrived first, the default texture, and every
// kind of corrupt pack refused with the bundle's name and the fault's offset.
#include "render/assets/texture_pack.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/assets/texture_anim.h"
#include "tools/render/texture_pack_writer.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace texture_pack_test {

using namespace TexturePackData;
using kltools::TextureDesc;
using kltools::TexturePackDesc;

// Report text piles up here across loads, so a test that searches for one load's message clears it
// first; the fixture clears it before its tests.
std::string gReports;
void Capture(const char* text) { gReports += text; }

// A bundle copied into 128-byte aligned arena memory (below 4 GB, as the
// records' 4-byte pointer slots need), loaded in place and unloaded when it goes.
class Bundle {
public:
    // Keeps the name pointer without copying it, so the string must outlive the bundle: the
    // destructor passes it to the unloader again. The string literals used here do.
    Bundle(const std::vector<uint8_t>& bytes, const char* name = "TEST.BUN") : mName(name), mSize(int(bytes.size())) {
        // With a 128-byte aligned base, rounding an address up to a boundary of 128 or less lands
        // on the same byte as rounding the offset within the bundle. Data the writer padded to
        // such a boundary is therefore aligned in memory too.
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, mName);
    }
    // Unloading comes before the free because records and lists live inside this memory while it
    // is loaded. Bundles in one scope go in reverse order, so the last one loaded is unloaded
    // first.
    ~Bundle() {
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, mName);
        bFree(mMemory);
    }
    uint8_t* Bytes() { return mMemory; }

private:
    const char* mName;
    int mSize;
    uint8_t* mMemory;
};

// A counting pattern that wraps at 256: Bytes(128, 1) is 1 to 128, while Bytes(512, 3) runs 3 to
// 255, then 0, and repeats. Different first values tell one texture's bytes from another's.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(first + i);
    return v;
}

// One texture for each of three layouts, with sizes that just fit: ROAD is 8 x 8 at two bytes a
// texel, 128; KERB is 8 x 4 at one byte, 32, plus 256 two-byte palette entries, 512;
// GRASS_LONG_NAME is 4 x 4 at four bytes, 64. The corrupt cases depend on these numbers, so a
// change here must be carried over to them.
TexturePackDesc SamplePack() {
    TexturePackDesc p;
    p.mName = "SAMPLE";
    p.mFileName = "TRACKS\\SAMPLE.BIN";
    p.mDataKey = 0xCAFE;
    TextureDesc road{.mName = "ROAD", .mFormat = 4, .mWidth = 8, .mHeight = 8, .mImage = Bytes(128, 1)};
    TextureDesc kerb{.mName = "KERB", .mFormat = 9, .mWidth = 8, .mHeight = 4, .mImage = Bytes(32, 7),
                     .mPalette = Bytes(512, 3)};
    TextureDesc grass{.mName = "GRASS_LONG_NAME", .mFormat = 6, .mWidth = 4, .mHeight = 4, .mImage = Bytes(64, 9)};
    p.mTextures = {road, kerb, grass};
    return p;
}

class TexturePacks : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        // The previous sink is kept so that TearDown can put it back and later tests outside this
        // fixture do not report into gReports.
        mSink = PlatformSetReportSink(Capture);
    }
    // Runs after the test body's locals are destroyed, so its bundles are already unloaded. A pack
    // or data container still listed here would point into freed memory and disturb the next test.
    void TearDown() override {
        PlatformSetReportSink(mSink);
        EXPECT_TRUE(TexturePackList.IsEmpty());
        EXPECT_EQ(CountWaitingTextureData(), 0);
    }
    PlatformReportSink mSink = nullptr;
};

TEST_F(TexturePacks, TexturesAreFoundByHashWithTheirBytesInPlace) {
    TexturePackDesc desc = SamplePack();
    Bundle b(kltools::TexturePackBundle(desc));
    // A sound pack loads without a single report; checking this first shows the refusal text
    // before the lookups below fail for lack of a pack.
    ASSERT_EQ(gReports, "");
    for (const TextureDesc& d : desc.mTextures) {
        // With the default disallowed and unloaded textures excluded, a result that is not null
        // means the record is attached and its bytes are assigned.
        TextureInfo* t = GetTextureInfo(bStringHash(d.mName.c_str()), false, false);
        ASSERT_NE(t, nullptr) << d.mName;
        EXPECT_STREQ(t->mName, d.mName.c_str());
        EXPECT_EQ(t->mWidth, d.mWidth);
        ASSERT_NE(t->mImageData.Get(), nullptr);
        EXPECT_EQ(std::memcmp(t->mImageData.Get(), d.mImage.data(), d.mImage.size()), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t->mImageData.Get()) % 32, 0u);
        if (!d.mPalette.empty()) {
            EXPECT_EQ(std::memcmp(t->mPaletteData.Get(), d.mPalette.data(), d.mPalette.size()), 0);
        }
        ASSERT_NE(t->mPlatInfo.Get(), nullptr);
        EXPECT_EQ(t->mPlatInfo->GetTexFormat(), d.mFormat);
        EXPECT_EQ(t->mPlatInfo->mTexture[0].mValid, 1); // set up when its bytes arrived
        EXPECT_EQ(t->mUsed, 1);
        EXPECT_STREQ(t->mPack->GetName(), "SAMPLE");
    }
    EXPECT_STREQ(eGetTextureName(bStringHash("KERB")), "KERB");
    // Unloaded textures are included here, the widest search, so null means that no attached
    // record has this hash.
    EXPECT_EQ(GetTextureInfo(bStringHash("NOT THERE"), false, true), nullptr);
    EXPECT_EQ(TexturePackList.GetHead()->GetDataSize() % 32, 0u);
}

TEST_F(TexturePacks, AHeaderAfterItsDataContainerMatchesByKey) {
    TexturePackDesc desc = SamplePack();
    kltools::ChunkWriter data, header;
    kltools::WriteTexturePackData(data, desc);
    // The header gets a pack container of its own, while the data container above is written bare
    // at the top level. The two can then be loaded as separate bundles in either order.
    header.Begin(kChunkPack);
    kltools::WriteTexturePackHeader(header, desc);
    header.End();
    // Data whose key no header has waits; another pack's key does not claim it.
    Bundle first(data.Take(), "DATA.BUN");
    EXPECT_EQ(CountWaitingTextureData(), 1);
    {
        // The same textures under another key: the hashes match those of the waiting data's owner,
        // so the key alone must prevent the claim.
        TexturePackDesc other = desc;
        other.mDataKey = 0xBEEF;
        other.mName = "OTHER";
        kltools::ChunkWriter w;
        w.Begin(kChunkPack);
        kltools::WriteTexturePackHeader(w, other);
        w.End();
        Bundle b(w.Take(), "OTHER.BUN");
        EXPECT_EQ(CountWaitingTextureData(), 1);
        // Attached without data: found only when unloaded textures are asked for.
        EXPECT_EQ(GetTextureInfo(bStringHash("ROAD"), false, false), nullptr);
        TextureInfo* t = GetTextureInfo(bStringHash("ROAD"), false, true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mImageData.Get(), nullptr);
    }
    {
        Bundle second(header.Take(), "HEADER.BUN");
        EXPECT_EQ(CountWaitingTextureData(), 0);
        TextureInfo* t = GetTextureInfo(bStringHash("ROAD"), false, false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::memcmp(t->mImageData.Get(), desc.mTextures[0].mImage.data(), 128), 0);
    }
    // The data bundle is still loaded at this point, but the records lay in the header bundle, so
    // the texture is gone even for a search that includes unloaded ones.
    EXPECT_EQ(GetTextureInfo(bStringHash("ROAD"), false, true), nullptr);
}

TEST_F(TexturePacks, UnclaimedDataLeavesTheWaitingListWithItsBundle) {
    kltools::ChunkWriter w;
    kltools::WriteTexturePackData(w, SamplePack());
    {
        Bundle b(w.Take());
        EXPECT_EQ(CountWaitingTextureData(), 1);
    }
    // The waiting list's links lie inside the data header itself, so an entry left behind would be
    // a link into freed memory.
    EXPECT_EQ(CountWaitingTextureData(), 0);
}

TEST_F(TexturePacks, TheBuiltInDefaultGivesWayToTheNamedDefault) {
    // No texture has hash 0 while no pack is loaded, so this call falls through to the built-in
    // default; its address is kept for the comparisons below.
    TextureInfo* builtIn = GetTextureInfo(0, true, false);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->mWidth, 8);
    EXPECT_EQ(builtIn->mHeight, 8);
    EXPECT_EQ(builtIn->mPlatInfo->GetTexFormat(), 4u);
    EXPECT_EQ(builtIn->mImageSize, 128u);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(builtIn->mImageData.Get()[i], 0);
    EXPECT_EQ(GetTextureInfo(bStringHash("ROAD"), true, false), builtIn);
    EXPECT_EQ(GetTextureInfo(bStringHash("ROAD"), false, false), nullptr);
    {
        TexturePackDesc desc = SamplePack();
        // The hash is given outright because the default is looked up by kDefaultTextureHash,
        // whatever the texture's name is.
        desc.mTextures.push_back({.mName = "DEFAULT", .mNameHash = kDefaultTextureHash, .mImage = Bytes(128, 0x40)});
        Bundle b(kltools::TexturePackBundle(desc));
        TextureInfo* named = GetTextureInfo(bStringHash("MISSING"), true, false);
        ASSERT_NE(named, builtIn);
        EXPECT_EQ(named->mNameHash, kDefaultTextureHash);
    }
    // With the bundle gone the named default's record is freed memory, so the lookup must have
    // returned to the built-in one.
    EXPECT_EQ(GetTextureInfo(bStringHash("MISSING"), true, false), builtIn);
}

TEST_F(TexturePacks, ATextureWhoseBytesRunPastTheDataStaysUnloaded) {
    Bundle b(kltools::TexturePackBundle(SamplePack()));
    TextureInfo* t = GetTextureInfo(bStringHash("GRASS_LONG_NAME"), false, false);
    ASSERT_NE(t, nullptr);
    TexturePack* pack = t->mPack;
    // Assignment is taken back first, so that the null address checked below comes from the second
    // assignment refusing the texture and not from an earlier state.
    pack->UnAssignTextureData(0, pack->GetDataSize());
    // About 2 GB, far past the end of the pack's data from any starting offset.
    t->mImageSize = 0x7FFFFFFF;
    uint8_t* data = b.Bytes(); // any address: nothing may be handed out for this texture
    pack->AssignTextureData(data, 0, pack->GetDataSize());
    EXPECT_EQ(t->mImageData.Get(), nullptr);
    EXPECT_NE(gReports.find("GRASS_LONG_NAME\" image runs past"), std::string::npos) << gReports;
    EXPECT_EQ(GetTextureInfo(bStringHash("GRASS_LONG_NAME"), false, false), nullptr);
    // The bundle is unloaded at the end of this scope, so the record gets its true size back, 4 x
    // 4 texels of four bytes, before the unloader sees it.
    t->mImageSize = 64;
}

// The children of the header or data container, rewritten by a case.
struct Child {
    uint32_t mId;
    std::vector<uint8_t> mPayload;
};
using Children = std::vector<Child>;

// Expects a whole container with its own 8-byte header, which is skipped, and splits one level
// only: a nested container stays a single payload. A child of 20 bytes puts the next one 28 bytes
// further on.
Children Split(const std::vector<uint8_t>& container) {
    Children out;
    for (size_t at = 8; at < container.size();) {
        uint32_t id, size;
        std::memcpy(&id, &container[at], 4);
        std::memcpy(&size, &container[at + 4], 4);
        out.push_back({id, std::vector<uint8_t>(container.begin() + at + 8, container.begin() + at + 8 + size)});
        at += 8 + size;
    }
    return out;
}

// Returns the first match as a pointer into the vector, so it must not be kept across adding or
// erasing children. Null when the id is absent; the cases below ask for ids that SamplePack's
// bundle has.
Child* Find(Children& c, uint32_t id) {
    for (Child& x : c)
        if (x.mId == id) return &x;
    return nullptr;
}

// Writes the children in the order given with no padding of its own, so unchanged input reproduces
// the original bundle byte for byte. The pack chunk comes first, which makes offsets from its
// start equal to offsets in the bundle.
std::vector<uint8_t> Rebuild(const Children& header, const Children& data) {
    kltools::ChunkWriter w;
    w.Begin(kChunkPack);
    w.Begin(kChunkHeaderContainer);
    for (const Child& c : header) w.Chunk(c.mId, c.mPayload);
    w.End();
    w.Begin(kChunkDataContainer);
    for (const Child& c : data) w.Chunk(c.mId, c.mPayload);
    w.End();
    w.End();
    return w.Take();
}

// Offset of the first chunk header with this id in the bundle.
uint32_t OffsetOf(const std::vector<uint8_t>& bundle, uint32_t id) {
    // Compares word by word without walking the chunks, so nested chunks are found as well. A
    // payload word equal to the id would also match if it came earlier.
    for (size_t at = 0; at + 8 <= bundle.size(); at += 4) {
        uint32_t v;
        std::memcpy(&v, &bundle[at], 4);
        if (v == id) return uint32_t(at);
    }
    return ~0u;
}

// mDelta counts the chunk's 8-byte header: a field at payload offset 88 is expected at 8 + 88 = 96
// from the chunk. The fault is matched as part of the report, so mFault needs just the telling
// words.
struct CorruptCase {
    const char* mWhat;
    std::function<void(Children& header, Children& data)> mCorrupt;
    const char* mFault;
    uint32_t mAtChunk; // 0: offset not checked
    uint32_t mDelta;   // from that chunk's header
};

// Copies bytes because the position need not be aligned to 4 in the vector's memory; at + 4 must
// not exceed the vector's size.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }

TEST_F(TexturePacks, CorruptPacksAreRefusedNamingFileAndOffset) {
    // Payload positions are field offsets in the first record: 12 the name hash, 28 the image
    // size, 41 the high byte of the width, 88 the name length. As a signed byte 0x90 is -112, and
    // 0x80 in the width's high byte makes it negative. The resized lengths miss whole records on
    // purpose: 20 is no multiple of 8, 300 none of 104, while 208 is exactly two parameter records
    // for three textures.
    const CorruptCase cases[] = {
        {"no header record", [](Children& h, Children&) { h.erase(h.begin()); }, "has no pack header",
         kChunkHeaderContainer, 0},
        {"short header record", [](Children& h, Children&) { Find(h, kChunkHeader)->mPayload.resize(100); },
         "pack header shorter than 124", kChunkHeader, 8},
        {"index not whole entries", [](Children& h, Children&) { Find(h, kChunkIndex)->mPayload.resize(20); },
         "not a multiple of 8", kChunkIndex, 8},
        {"index unsorted",
         [](Children& h, Children&) {
             auto& p = Find(h, kChunkIndex)->mPayload;
             // Exchanges the first two 8-byte entries. The disorder shows at the second one,
             // payload offset 8, hence the expected 16 from the chunk's header.
             std::swap_ranges(p.begin(), p.begin() + 8, p.begin() + 8);
         },
         "not sorted", kChunkIndex, 16},
        {"records cut short", [](Children& h, Children&) { auto& p = Find(h, kChunkTextures)->mPayload; p.resize(p.size() - 8); },
         "runs past its chunk", 0, 0},
        {"name length zero", [](Children& h, Children&) { Find(h, kChunkTextures)->mPayload[88] = 0; }, "name length 0",
         kChunkTextures, 8 + 88},
        {"name length negative", [](Children& h, Children&) { Find(h, kChunkTextures)->mPayload[88] = 0x90; },
         "out of range", kChunkTextures, 8 + 88},
        {"name not terminated",
         [](Children& h, Children&) {
             auto& p = Find(h, kChunkTextures)->mPayload;
             // The stored length includes the NUL, so filling that many bytes overwrites the
             // terminator and leaves the length itself valid.
             std::memset(&p[89], 'A', size_t(p[88]));
         },
         "not terminated", kChunkTextures, 8 + 89},
        {"record not in the index", [](Children& h, Children&) { Put32(Find(h, kChunkTextures)->mPayload, 12, 0x1234567); },
         "not in the index", kChunkTextures, 8 + 12},
        {"image smaller than its texels", [](Children& h, Children&) { Put32(Find(h, kChunkTextures)->mPayload, 28, 16); },
         "image bytes, has 16", kChunkTextures, 8 + 28},
        {"texel size out of range", [](Children& h, Children&) { Find(h, kChunkTextures)->mPayload[41] = 0x80; },
         "texels", kChunkTextures, 8 + 40},
        {"unknown format",
         [](Children& h, Children&) { Put32(Find(h, kChunkPlatInfo)->mPayload, 100, 0x0FFFFFF0); }, "unknown format",
         kChunkTextures, 8 + 12},
        {"palette smaller than its format's",
         [](Children& h, Children&) {
             auto& p = Find(h, kChunkPlatInfo)->mPayload;
             // The format is the last word of a 104-byte record, at 100. ROAD and GRASS_LONG_NAME
             // have no palette, yet the new format needs one; their images are still large enough
             // (ROAD needs 64 bytes and has 128), so the palette check is the one that fails.
             for (size_t at = 100; at < p.size(); at += 104) Put32(p, at, 9); // every texture C8
         },
         "palette bytes", 0, 0},
        {"parameter record count", [](Children& h, Children&) { Find(h, kChunkPlatInfo)->mPayload.resize(208); },
         "2 parameter records for 3 textures", kChunkHeaderContainer, 0},
        {"parameter records not whole", [](Children& h, Children&) { Find(h, kChunkPlatInfo)->mPayload.resize(300); },
         "not a multiple of 104", kChunkPlatInfo, 8},
        {"data container short of children", [](Children&, Children& d) { d.pop_back(); }, "2 children, 3 needed",
         kChunkDataContainer, 0},
        {"short data header", [](Children&, Children& d) { d[0].mPayload.resize(20); }, "data header shorter",
         kChunkDataHeader, 8},
    };
    const std::vector<uint8_t> good = kltools::TexturePackBundle(SamplePack());
    const std::vector<uint8_t> goodPack(good.begin(), good.end());
    // The pack chunk's payload: the two containers.
    const uint32_t hcAt = OffsetOf(good, kChunkHeaderContainer), dcAt = OffsetOf(good, kChunkDataContainer);
    uint32_t hcSize, dcSize;
    std::memcpy(&hcSize, &good[hcAt + 4], 4);
    std::memcpy(&dcSize, &good[dcAt + 4], 4);
    const Children header = Split({good.begin() + hcAt, good.begin() + hcAt + 8 + hcSize});
    const Children data = Split({good.begin() + dcAt, good.begin() + dcAt + 8 + dcSize});
    // Proves that splitting and rebuilding changes nothing. Without it, a refusal below could come
    // from the rebuilding and not from the corruption under test.
    ASSERT_EQ(Rebuild(header, data), good);

    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Fresh copies for each case, so one case's damage does not reach the next.
        Children h = header, d = data;
        c.mCorrupt(h, d);
        const std::vector<uint8_t> bad = Rebuild(h, d);
        DataFault fault;
        EXPECT_FALSE(CheckTexturePackChunk(reinterpret_cast<const bChunk*>(bad.data()), &fault));
        // Drops what the check above and the previous case may have reported; the text searched
        // below then comes from loading and unloading this bundle.
        gReports.clear();
        {
            Bundle b(bad, "TRACKS\\BAD.BUN");
            // Each container is refused on its own: a refused header leaves
            // sound data waiting for a later header, and a sound header
            // without its data has textures that are not loaded.
            const bool dataIntact = Rebuild({}, d) == Rebuild({}, data);
            // A damaged header leaves no pack and one waiting container; damaged data, as in
            // "short data header", leaves the pack attached and nothing waiting. Either way ROAD
            // has no bytes, so the lookup for loaded textures finds nothing.
            EXPECT_EQ(TexturePackList.IsEmpty(), dataIntact);
            EXPECT_EQ(CountWaitingTextureData(), dataIntact ? 1 : 0);
            EXPECT_EQ(GetTextureInfo(bStringHash("ROAD"), false, false), nullptr);
        }
        EXPECT_NE(gReports.find("TRACKS\\BAD.BUN @0x"), std::string::npos) << gReports;
        EXPECT_NE(gReports.find(c.mFault), std::string::npos) << gReports;
        if (c.mAtChunk) {
            char at[32];
            // The closing colon is part of the search, so an expected @0x12: does not match a
            // report at @0x120:.
            std::snprintf(at, sizeof(at), "@0x%X:", OffsetOf(bad, c.mAtChunk) + c.mDelta);
            EXPECT_NE(gReports.find(at), std::string::npos) << at << " in " << gReports;
        }
    }
}

TEST_F(TexturePacks, IndexSlotsFromTheFileAreNotTakenForTextures) {
    // An index without records, its texture slots holding garbage.
    TexturePackDesc desc = SamplePack();
    const std::vector<uint8_t> good = kltools::TexturePackBundle(desc);
    const uint32_t hcAt = OffsetOf(good, kChunkHeaderContainer), dcAt = OffsetOf(good, kChunkDataContainer);
    uint32_t hcSize, dcSize;
    std::memcpy(&hcSize, &good[hcAt + 4], 4);
    std::memcpy(&dcSize, &good[dcAt + 4], 4);
    Children header = Split({good.begin() + hcAt, good.begin() + hcAt + 8 + hcSize});
    const Children data = Split({good.begin() + dcAt, good.begin() + dcAt + 8 + dcSize});
    // The parameter records go along with the texture records, because their count must be either
    // 0 or the number of textures.
    std::erase_if(header, [](const Child& c) { return c.mId == kChunkTextures || c.mId == kChunkPlatInfo; });
    auto& index = Find(header, kChunkIndex)->mPayload;
    // Entries are 8 bytes with the texture slot in the second word, so this fills each slot and
    // leaves the sorted hashes alone. The value 4 is not null and would be followed as an address
    // if it were believed.
    for (size_t at = 4; at < index.size(); at += 8) Put32(index, at, 4);
    {
        Bundle b(Rebuild(header, data));
        // The pack must be attached for the null lookup to mean anything; a refused pack would
        // give null as well.
        ASSERT_FALSE(TexturePackList.IsEmpty());
        EXPECT_EQ(GetTextureInfo(bStringHash("ROAD"), false, true), nullptr);
    }
}

TEST_F(TexturePacks, TheUnusedChunkIdIsTakenAndIgnored) {
    kltools::ChunkWriter w;
    uint8_t payload[16] = {1, 2, 3};
    w.Begin(kChunkUnused);
    // The child's id is arbitrary: whatever lies inside the unused container must have no effect.
    w.Chunk(0x12345678, payload, sizeof(payload));
    w.End();
    w.Chunk(kChunkTexturePage, payload, sizeof(payload));
    Bundle b(w.Take());
    EXPECT_TRUE(TexturePackList.IsEmpty());
}

TEST_F(TexturePacks, HandlesWaitThenConnectAndFollowTheirTexture) {
    // Declared before the bundles, so the handles outlive them and are seen waiting, bound and
    // waiting again.
    eTexture road, kerb;
    road.SetNameHash(bStringHash("ROAD"), nullptr);
    EXPECT_EQ(road.GetTextureInfo(), nullptr);
    EXPECT_TRUE(road.IsLinked()); // waiting
    TexturePackDesc desc = SamplePack();
    kltools::ChunkWriter header, data;
    header.Begin(kChunkPack);
    kltools::WriteTexturePackHeader(header, desc);
    header.End();
    kltools::WriteTexturePackData(data, desc);
    {
        Bundle h(header.Take(), "HEADER.BUN");
        kerb.SetNameHash(bStringHash("KERB"), nullptr); // attached but without data: still waits
        EXPECT_EQ(road.GetTextureInfo(), nullptr);
        EXPECT_EQ(kerb.GetTextureInfo(), nullptr);
    }
    {
        Bundle d(data.Take(), "DATA.BUN");
        // The first header was loaded in place and went with its bundle, so the header is written
        // afresh. This time the data is loaded first and is waiting when the header arrives.
        kltools::ChunkWriter again;
        again.Begin(kChunkPack);
        kltools::WriteTexturePackHeader(again, desc);
        again.End();
        Bundle h(again.Take(), "HEADER.BUN");
        ASSERT_NE(road.GetTextureInfo(), nullptr);
        EXPECT_STREQ(road.GetTextureInfo()->mName, "ROAD");
        EXPECT_STREQ(kerb.GetTextureInfo()->mName, "KERB");
        // Hash 0 asks for no texture, so the handle leaves its pack's list and joins no other.
        // Setting the hash again binds it at once, as the pack is still loaded.
        road.SetNameHash(0, nullptr);
        EXPECT_FALSE(road.IsLinked());
        road.SetNameHash(bStringHash("ROAD"), nullptr);
        EXPECT_NE(road.GetTextureInfo(), nullptr);
    }
    EXPECT_EQ(road.GetTextureInfo(), nullptr);
    EXPECT_EQ(kerb.GetTextureInfo(), nullptr);
    // The handle moved from the pack's list to the waiting list; left on the former, it would be
    // linked to a pack that no longer exists.
    EXPECT_TRUE(kerb.IsLinked());
}

std::vector<uint8_t> PcaChunk(kltools::ChunkWriter& w, u32 hash, u16 records, size_t headerSize) {
    PcaWeightsHeader h;
    std::memset(&h, 0, sizeof(h));
    h.mTextureHash = hash;
    h.mNumRecords = records;
    std::vector<uint8_t> bytes(headerSize, 0);
    // A headerSize below 128 cuts the record short and a larger one is padded with zeros; the
    // minimum keeps the copy inside both buffers.
    std::memcpy(bytes.data(), &h, std::min(headerSize, sizeof(h)));
    w.Begin(kChunkPcaWeights);
    // Header and data are read from their payloads rounded up to 16, so the writer places them on
    // such a boundary and the rounding skips nothing.
    w.AlignNextPayload(16);
    w.Chunk(kChunkPcaHeader, bytes);
    w.AlignNextPayload(16);
    // The second data chunk is left out on purpose: the test expects the header's mData1 to stay
    // null.
    w.Chunk(kChunkPcaData0, std::vector<uint8_t>(64, 5));
    w.End();
    return bytes;
}

TEST_F(TexturePacks, PcaWeightsAttachToTheirTextureAndLeaveWithTheirBundle) {
    kltools::ChunkWriter w;
    // The pack is written ahead of the weights, so the textures exist when the weights look for
    // them by hash.
    kltools::WriteTexturePack(w, SamplePack());
    // Two records end at 16 + 2 * 12 = 40, well inside the 128-byte header.
    PcaChunk(w, bStringHash("ROAD"), 2, 128);
    PcaChunk(w, bStringHash("KERB"), 2, 128);  // has a palette: ignored
    PcaChunk(w, bStringHash("GRASS_LONG_NAME"), 10, 128); // 16 + 120 bytes of records: refused
    {
        Bundle b(w.Take());
        TextureInfo* road = GetTextureInfo(bStringHash("ROAD"), false, false);
        ASSERT_NE(road, nullptr);
        // A texture without a palette carries its weights in the palette address, so the slot is
        // read here as a PCA header.
        const PcaWeightsHeader* h = reinterpret_cast<const PcaWeightsHeader*>(road->mPaletteData.Get());
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->mTextureHash, bStringHash("ROAD"));
        ASSERT_NE(h->mData0.Get(), nullptr);
        EXPECT_EQ(h->mData0.Get()[0], 5);
        EXPECT_EQ(h->mData1.Get(), nullptr);
        TextureInfo* kerb = GetTextureInfo(bStringHash("KERB"), false, false);
        // A PCA header begins with the texture's hash. Finding another word there shows that
        // KERB's palette was not replaced.
        EXPECT_NE(reinterpret_cast<const u32*>(kerb->mPaletteData.Get())[0], bStringHash("KERB"));
        EXPECT_NE(gReports.find("it has a palette"), std::string::npos) << gReports;
        EXPECT_NE(gReports.find("PCA weights refused: PCA header's 10 records run past its chunk"), std::string::npos) << gReports;
    }
    EXPECT_TRUE(TexturePackList.IsEmpty());
}

TEST(TextureInfos, ARunTimeTextureHasItsOwnParameterRecord) {
    TextureInfo* t = eCreateTextureInfo();
    ASSERT_NE(t->mPlatInfo.Get(), nullptr);
    // Both records share one allocation, the parameter record starting 124 bytes in, so it must
    // not be freed by itself.
    EXPECT_EQ(reinterpret_cast<u8*>(t->mPlatInfo.Get()), reinterpret_cast<u8*>(t) + sizeof(TextureInfo));
    EXPECT_EQ(t->mPack.Get(), nullptr);
    EXPECT_FALSE(t->HasPalette());
    eDestroyTextureInfo(t);
}

TEST_F(TexturePacks, AFlipBookRotatesItsFramesImageData) {
    TexturePackDesc p = SamplePack();
    p.mTextures.clear();
    for (int i = 0; i < 4; ++i)
        p.mTextures.push_back(TextureDesc{.mName = "SIGN" + std::to_string(i), .mFormat = 4, .mImage = Bytes(128, uint8_t(i * 50))});
    // Four frames at 10 per second on world time, so each frame lasts 0.1 s and the cycle 0.4 s.
    p.mAnimations.push_back({{"SIGN0", "SIGN1", "SIGN2", "SIGN3"}, 10, 0});
    p.mAnimations.push_back({{"SIGN0"}, 10, 0, 0}); // no frames: refused
    p.mAnimations.push_back({{"SIGN0", "MISSING"}, 10, 0}); // a frame absent: never plays
    Bundle b(kltools::TexturePackBundle(p));
    // The animation with an absent frame is still counted, since it is loaded though it does not
    // play; the one without frames is not.
    EXPECT_EQ(CountTextureAnimations(), 2);
    EXPECT_NE(gReports.find("texture animation refused: animation has no frames"), std::string::npos) << gReports;
    TextureInfo* sign[4];
    u8* image[4];
    for (int i = 0; i < 4; ++i) {
        sign[i] = GetTextureInfo(bStringHash(("SIGN" + std::to_string(i)).c_str()), false, false);
        ASSERT_NE(sign[i], nullptr);
        // Taken before the first update, because updates exchange these addresses between the
        // textures.
        image[i] = sign[i]->mImageData.Get();
    }
    struct Case {
        float mTime;
        int mFrame;
    } cases[] = {{0.35f, 3}, {0.45f, 0}, {0.15f, 1}};
    // The times lie mid-frame, away from rounding at the edges: 0.35 s is frame 3, 0.45 s is 4,
    // which wraps to 0. At frame 3 SIGN0 shows image 3 and SIGN1 image (3 + 1) % 4 = 0. The step
    // back to 0.15 s checks that the frame follows from the time given.
    for (const Case& c : cases) {
        UpdateTextureAnimationsAt(c.mTime, 0.0f, false);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(sign[k]->mImageData.Get(), image[(c.mFrame + k) % 4]) << c.mTime << " " << k;
    }
    // The front end runs world-time animations on the wall clock.
    UpdateTextureAnimationsAt(0.0f, 0.35f, true);
    EXPECT_EQ(sign[0]->mImageData.Get(), image[3]);
}

TEST(TextureScroll, KindsGiveTheFractionOfTheirDistance) {
    // Kind 1 moves steadily: 3.0 * 0.25 = 0.75, and a negative time keeps its sign. Kind 2 moves
    // in whole steps: 1.2 s holds two steps of 0.5 s, so 2 * 0.25 = 0.5. Kind 0 stays at 0, and so
    // does kind 2 with a step of 0, where no step count can be worked out.
    struct Case {
        float mTime;
        int mKind;
        float mSpeed, mStep, mOffset;
    } cases[] = {{3.0f, 1, 0.25f, 0.0f, 0.75f}, {1.2f, 2, 0.25f, 0.5f, 0.5f}, {5.0f, 0, 0.25f, 0.0f, 0.0f},
                 {-1.5f, 1, 0.5f, 0.0f, -0.75f}, {1.2f, 2, 0.25f, 0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetTextureScroll(c.mTime, c.mKind, c.mSpeed, c.mStep), c.mOffset) << c.mTime << " kind " << c.mKind;
}

} // namespace texture_pack_test
