// The surface-effect trigger chunk: a written table read back in place, the
// record count of padding and partial records, refused chunks named by file
// and offset, every cut at every alignment, and a moved chunk.
#include "world/track/surface_effect_triggers.h"

#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/os_report.h"
#include "tools/track/surface_effect_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using kltools::ChunkWriter;
using kltools::SurfaceEffectTriggerDesc;
using SurfaceEffectTriggerData::kChunkSurfaceEffectTriggers;

// Global because the report sink is a plain function and has no object to write to.
std::string gTriggerReports;
// Appends, so a test can search everything reported since the last clear.
void CaptureTriggerReport(const char* text) { gTriggerReports += text; }

class SurfaceEffectTriggers : public ::testing::Test {
protected:
    void SetUp() override {
        gTriggerReports.clear();
        mOldSink = PlatformSetReportSink(&CaptureTriggerReport);
    }
    // Runs even when a failed ASSERT ends the test early, so the capturing sink does not stay
    // installed for later tests.
    void TearDown() override { PlatformSetReportSink(mOldSink); }
    PlatformReportSink mOldSink = nullptr;
};

// The areas differ so that mix-ups show: the first is only shifted, the second turned a quarter,
// which a transposed matrix would reverse. The second key has four different bytes and would read
// 0xEFBEADDE if swapped wrongly.
std::vector<SurfaceEffectTriggerDesc> TwoAreas() {
    std::vector<SurfaceEffectTriggerDesc> out(2);
    out[0].mKey = kltools::kSamplePuddleEffectKey;
    out[0].mMatrix[3][0] = 150.0f, out[0].mMatrix[3][2] = 0.5f;
    out[0].mExtent[0] = 10.0f, out[0].mExtent[1] = 7.0f;
    out[1].mKey = 0xDEADBEEFu;
    out[1].mMatrix[0][0] = 0.0f, out[1].mMatrix[0][1] = 1.0f, out[1].mMatrix[1][0] = -1.0f, out[1].mMatrix[1][1] = 0.0f;
    out[1].mExtent[2] = 3.0f;
    return out;
}

std::vector<uint8_t> TableBundle(const std::vector<SurfaceEffectTriggerDesc>& areas) {
    ChunkWriter w;
    kltools::WriteSurfaceEffectTriggers(w, areas);
    return w.Take();
}

TEST_F(SurfaceEffectTriggers, AWrittenTableIsReadInPlace) {
    const std::vector<SurfaceEffectTriggerDesc> areas = TwoAreas();
    {
        // Loading happens on construction and unloading at the end of this scope, which is why the
        // globals are checked again after the brace.
        LoadedBundle bundle(TableBundle(areas));
        ASSERT_EQ(gNumSETriggers, 2u);
        ASSERT_NE(gSETriggerTable, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(gSETriggerTable) % 16, 0u);
        // The end of the second record must not pass the start of the next chunk, so both records
        // lie inside this one.
        EXPECT_LE(reinterpret_cast<u8*>(gSETriggerTable) + 2 * sizeof(SurfaceEffectTrigger),
                  reinterpret_cast<u8*>(bundle.Chunks()->GetNext()));
        for (unsigned i = 0; i < 2; ++i) {
            const SurfaceEffectTrigger& t = gSETriggerTable[i];
            EXPECT_EQ(t.mKey, areas[i].mKey) << i;
            EXPECT_EQ(std::memcmp(t.mMatrix.Rows(), areas[i].mMatrix, sizeof areas[i].mMatrix), 0) << i;
            EXPECT_EQ(t.mExtent.x, areas[i].mExtent[0]) << i;
            EXPECT_EQ(t.mExtent.y, areas[i].mExtent[1]) << i;
            EXPECT_EQ(t.mExtent.z, areas[i].mExtent[2]) << i;
        }
        EXPECT_NE(gTriggerReports.find("surface effects: 2 trigger areas from TRACKS\\TEST.BUN"), std::string::npos) << gTriggerReports;
    }
    EXPECT_EQ(gSETriggerTable, nullptr);
    EXPECT_EQ(gNumSETriggers, 0u);
}

TEST_F(SurfaceEffectTriggers, OnlyWholeRecordsAfterThePaddingCount) {
    struct Case {
        unsigned extra; // payload bytes after the padding
        // One byte short of a record adds nothing: 95 bytes hold none and 191 hold one.
        unsigned count;
    } cases[] = {{0, 0}, {1, 0}, {95, 0}, {96, 1}, {191, 1}, {192, 2}};
    for (const Case& c : cases) {
        ChunkWriter w;
        w.Begin(kChunkSurfaceEffectTriggers);
        w.Out().Fill(0, 8); // from offset 8 of the bundle to its 16-byte boundary
        w.Out().Fill(0, c.extra);
        w.End();
        LoadedBundle bundle(w.Take());
        EXPECT_EQ(gNumSETriggers, c.count) << c.extra << " bytes after the padding";
        // Even without a whole record the chunk is accepted, and the table points just past the
        // padding, not at null.
        EXPECT_EQ(reinterpret_cast<u8*>(gSETriggerTable), bundle.Chunks()->GetData() + 8) << c.extra;
    }
    // The case with no extra bytes counts here too: a payload exactly as long as its padding is
    // not refused.
    EXPECT_EQ(gTriggerReports.find("refused"), std::string::npos) << gTriggerReports;
}

TEST_F(SurfaceEffectTriggers, APayloadShorterThanItsPaddingIsRefusedByFileAndOffset) {
    // Stays loaded throughout, so that a refused chunk has a table it could wrongly replace or
    // clear.
    LoadedBundle good(TableBundle(TwoAreas()), "TRACKS\\GOOD.BUN");
    SurfaceEffectTrigger* const table = gSETriggerTable;
    // Sizes 0 to 7 are all the payloads shorter than the 8 bytes of padding.
    for (unsigned size = 0; size < 8; ++size) {
        gTriggerReports.clear();
        ChunkWriter w;
        w.Pad(8); // the next payload starts at 0x18, 8 bytes short of a 16-byte boundary
        w.Begin(kChunkSurfaceEffectTriggers);
        w.Out().Fill(0, size);
        w.End();
        {
            LoadedBundle bad(w.Take(), "TRACKS\\SHORT.BUN");
            EXPECT_EQ(gSETriggerTable, table) << size << ": the table loaded before stays";
            EXPECT_EQ(gNumSETriggers, 2u) << size;
        }
        // The offset reported is that of the payload, not of the chunk header 8 bytes before it.
        const std::string expected = "TRACKS\\SHORT.BUN @0x18: surface-effect trigger chunk 0x5A2FD8E1 refused: payload of " +
                                     std::to_string(size) + " bytes is shorter than its 8 bytes of alignment padding";
        EXPECT_NE(gTriggerReports.find(expected), std::string::npos) << gTriggerReports;
        // For a refused chunk TriggerRecords gives null, which differs from the good table, so the
        // unloader leaves the globals alone.
        EXPECT_EQ(gSETriggerTable, table) << size << ": unloading the refused chunk leaves the other table";
    }
}

// Each cut of a two-record payload, placed at each distance from a 16-byte
// boundary with its last byte the allocation's last: a count that reached
// past the payload would make the reads below trip the sanitizer.
TEST_F(SurfaceEffectTriggers, NoCutAtAnyAlignmentCountsPastThePayload) {
    const std::vector<uint8_t> whole = TableBundle(TwoAreas());
    // The 16 extra bytes cover the largest padding, 15, so every alignment reaches lengths that
    // hold both records.
    const unsigned full = unsigned(whole.size() - sizeof(bChunk)) + 16;
    for (unsigned misalign = 0; misalign < 16; ++misalign) {
        for (unsigned length = 0; length <= full; ++length) {
            // The 8-byte header follows the lead. For misalign 3 the lead is 11 and the payload
            // starts at 19, 3 past a boundary; for misalign 8 the lead is 0.
            const size_t lead = (misalign + 8) % 16; // puts the payload misalign bytes past a boundary
            const size_t bytes = lead + sizeof(bChunk) + length;
            u8* base = static_cast<u8*>(::operator new(bytes, std::align_val_t(16)));
            bChunk* chunk = reinterpret_cast<bChunk*>(base + lead);
            const u32 id = kChunkSurfaceEffectTriggers;
            // Copied as bytes because the header can land on an odd address.
            std::memcpy(base + lead, &id, 4);
            std::memcpy(base + lead + 4, &length, 4);
            // Starts at the written payload and wraps round to the front when the length runs past
            // its end.
            for (unsigned i = 0; i < length; ++i) chunk->GetData()[i] = whole[(8 + i) % whole.size()];
            ASSERT_EQ(LoaderSurfaceEffectTriggers(chunk), 1);
            const unsigned pad = (16 - misalign) % 16;
            // Worked out apart from the loader. With misalign 3 the padding is 13, so length 205
            // holds two records and 204 only one.
            const unsigned expected = length >= pad ? (length - pad) / 96 : 0;
            EXPECT_EQ(gNumSETriggers, expected) << "misalign " << misalign << " length " << length;
            float sum = 0.0f;
            for (unsigned i = 0; i < gNumSETriggers; ++i)
                sum += float(gSETriggerTable[i].mKey & 1u) + gSETriggerTable[i].mMatrix.v3.x + gSETriggerTable[i].mExtent.z;
            // Storing the sum in a volatile keeps the compiler from dropping the reads that the
            // sanitizer is meant to watch.
            volatile float sink = sum;
            (void)sink;
            // Unloaded while the block still exists, since the globals point into it.
            ASSERT_EQ(UnloaderSurfaceEffectTriggers(chunk), 1);
            EXPECT_EQ(gSETriggerTable, nullptr);
            EXPECT_EQ(gNumSETriggers, 0u);
            ::operator delete(base, std::align_val_t(16));
        }
    }
}

TEST_F(SurfaceEffectTriggers, AMovedTableIsRepointedAndNotSwappedAgain) {
    const std::vector<uint8_t> bytes = TableBundle(TwoAreas());
    const int size = int(bytes.size());
    // Both blocks are aligned to 16, so the padding is 8 bytes before and after the move.
    void* from = bMalloc(size, bMallocAlignFlags(16));
    void* to = bMalloc(size, bMallocAlignFlags(16));
    std::memcpy(from, bytes.data(), bytes.size());
    LoadChunks(static_cast<bChunk*>(from), size, "TRACKS\\MOVING.BUN");
    // A copy, not a reference, taken after loading, so it holds the record as already swapped.
    const SurfaceEffectTrigger before = gSETriggerTable[1];
    MoveChunks(static_cast<bChunk*>(to), static_cast<bChunk*>(from), size, "TRACKS\\MOVING.BUN");
    EXPECT_EQ(reinterpret_cast<u8*>(gSETriggerTable), static_cast<bChunk*>(to)->GetData() + 8);
    ASSERT_EQ(gNumSETriggers, 2u);
    // Compares all 96 bytes, the unused ones included.
    EXPECT_EQ(std::memcmp(&gSETriggerTable[1], &before, sizeof before), 0);
    const std::string announced = "surface effects: 2 trigger areas";
    const size_t first = gTriggerReports.find(announced);
    EXPECT_NE(first, std::string::npos) << gTriggerReports;
    // On a little-endian host a second swap would change nothing, so the bytes alone cannot show
    // one. A single announcement does: the loader returns before both the swap and the report when
    // the chunk is moved.
    EXPECT_EQ(gTriggerReports.find(announced, first + 1), std::string::npos) << "a move is no new load: " << gTriggerReports;
    // Unloads through the new place, where the table now points, before either block is freed.
    UnloadChunks(static_cast<bChunk*>(to), size, "TRACKS\\MOVING.BUN");
    EXPECT_EQ(gSETriggerTable, nullptr);
    bFree(from);
    bFree(to);
}

} // namespace
