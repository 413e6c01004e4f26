/*
 * Builds small track bundles in memory with the tools' writers, loads each through LoadedBundle
 * and checks what the lookup functions then return. The tables, the path manager, the hooks and
 * the report sink are global, so a bundle's scope bounds what can be found, and a test that sets a
 * hook or the sink puts it back at its end. Sound bundles go through the whole writers. Corrupt
 * ones are assembled from raw record bytes, so that a single field or length can be spoiled.
 */
#include "world/track/track_data.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "tools/track/track_data_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kltools::BarrierSpec;
using kltools::ChunkWriter;
using kltools::MarkerSpec;
using kltools::ZoneSpec;

std::string gReports;
void Capture(const char* text) { gReports += text; }


// The tag goes into mData[0], which is how a test later tells which zone a query returned.
// Square(6, 3, 0, 40) spans x from -37 to 43.
ZoneSpec Square(u32 kind, float cx, float cy, float half, u32 tag = 0) {
    ZoneSpec z;
    z.mKind = kind;
    z.mOutline = {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
    z.mData[0] = tag;
    return z;
}

std::vector<uint8_t> PathBundle(const std::vector<ZoneSpec>& zones, const std::vector<BarrierSpec>& barriers = {}) {
    ChunkWriter w;
    kltools::WriteTrackPath(w, zones, barriers);
    return w.Take();
}

TEST(TrackPositionMarkers, AnyTrackMarkersAreFoundEverywhereButCountedOnlyForTrackZero) {
    ChunkWriter w;
    kltools::WritePositionMarkers(w, {{"GRID", {1, 2, 3}, 0}, {"GRID", {4, 5, 6}, 6000}, {"PIT", {0, 0, 0}, 7000}});
    LoadedBundle bundle(w.Take());
    const u32 grid = bStringHash("GRID");
    // Counting and finding treat track 0 differently. Counting for 0 takes both GRID markers,
    // while finding for 0 gives just the one stored with track 0. For 6000 the count is its own
    // marker, but the lookup also hands out the track-0 one, hence 1 and 2.
    struct Case {
        int track;
        int counted;
        int found; // markers GetTrackPositionMarker hands out
    } cases[] = {{0, 2, 1}, {6000, 1, 2}, {7000, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetNumTrackPositionMarkers(c.track, grid), c.counted) << c.track;
        // The index runs over the matches, so the first null marks their number.
        int found = 0;
        while (GetTrackPositionMarker(c.track, grid, found)) ++found;
        EXPECT_EQ(found, c.found) << c.track;
    }
    // Track 7000 has no GRID of its own, so this is the track-0 marker at {1, 2, 3}.
    EXPECT_FLOAT_EQ(GetTrackPositionMarker(7000, grid, 0)->mPosition.z, 3.0f);
    EXPECT_EQ(GetTrackPositionMarker(7000, bStringHash("PIT"), 0)->mTrackNumber, 7000);
}

TEST(TrackPositionMarkers, UnloadingLeavesNoMarker) {
    {
        ChunkWriter w;
        kltools::WritePositionMarkers(w, {{"GRID", {1, 2, 3}, 0}});
        // The bundle lives only to the end of this block; the check after it sees the table once
        // the bundle is gone.
        LoadedBundle bundle(w.Take());
        EXPECT_EQ(GetNumTrackPositionMarkers(0, bStringHash("GRID")), 1);
    }
    EXPECT_EQ(GetTrackPositionMarker(0, bStringHash("GRID"), 0), nullptr);
}

// Zones of kind 6 stacked over the origin, a few far away, and some of another kind.
std::vector<ZoneSpec> StackedZones(int stacked) {
    std::vector<ZoneSpec> zones;
    // Centres lie 3 apart with a half width of 40, so even the twelfth zone, spanning -7 to 73,
    // still covers the origin.
    for (int i = 0; i < stacked; ++i) zones.push_back(Square(6, float(i) * 3.0f, 0.0f, 40.0f, u32(i)));
    zones.push_back(Square(6, 500.0f, 500.0f, 10.0f, 100));
    // Same place but another kind: tag 200 in a result would mean that the kind was ignored.
    zones.push_back(Square(3, 0.0f, 0.0f, 50.0f, 200));
    return zones;
}

// Feeds each hit back as the `after` of the next call until null. Tags keep the order of the hits,
// so comparing the lists checks order as well as content.
std::vector<u32> Enumerate(const bVector2* p, eTrackPathZoneType kind) {
    std::vector<u32> tags;
    for (TrackPathZone* z = TheTrackPathManager.FindZone(p, kind, nullptr); z;
         z = TheTrackPathManager.FindZone(p, kind, z))
        tags.push_back(z->mData[0]);
    return tags;
}

TEST(TrackPath, FindZoneAnswersAlikeWithAndWithoutTheCache) {
    const auto kind = TRACK_PATH_ZONE_STREAMER_PREDICTION;
    // The counts straddle kCacheSize. Around the origin 3 or 8 zones overlap the cache box and
    // fit, while 9 or 12 exceed it and the cache must not be used.
    for (int stacked : {3, 8, 9, 12}) {
        LoadedBundle bundle(PathBundle(StackedZones(stacked)));
        ASSERT_EQ(TheTrackPathManager.GetNumZones(), stacked + 2);
        // Brute force over the records is the reference.
        const bVector2 points[] = {{0, 0}, {20, 5}, {500, 500}, {41, 0}, {2, 0}, {1000, 1000}};
        // At x = 41 the first zone, ending at 40, drops out while the second, ending at 43, holds
        // the point. No point lies on an edge, so the result does not depend on how edges are
        // treated.
        for (const bVector2& p : points) {
            std::vector<u32> expected;
            for (int i = 0; i < stacked; ++i) {
                const float cx = float(i) * 3.0f;
                if (p.x >= cx - 40 && p.x <= cx + 40 && p.y >= -40 && p.y <= 40) expected.push_back(u32(i));
            }
            if (p.x == 500 && p.y == 500) expected.push_back(100);
            EXPECT_EQ(Enumerate(&p, kind), expected) << stacked << " zones, point " << p.x << "," << p.y;
        }
        // A null point skips the inside test: all stacked zones and the far one are returned, but
        // not the one of kind 3.
        EXPECT_EQ(Enumerate(nullptr, kind).size(), size_t(stacked + 1));
        EXPECT_EQ(Enumerate(&points[0], TRACK_PATH_ZONE_RESET), std::vector<u32>{});
    }
}

TEST(TrackPath, BarriersEnableByGroupName) {
    // Static, so the lambda below can read it without a capture and still convert to the hook's
    // plain function pointer.
    static u8 sFlag = 7;
    gTrackDataHooks.FindSceneryGroupFlag = [](u32 hash, u8* flag) {
        if (hash != bStringHash("BARRIER_PIT")) return false;
        *flag = sFlag;
        return true;
    };
    std::vector<BarrierSpec> barriers = {
        {{0, 0}, {10, 0}, "BARRIER_PIT"}, {{0, 5}, {10, 5}, "BARRIER_GATE"}, {{0, 9}, {10, 9}, "BARRIER_PIT"}};
    LoadedBundle bundle(PathBundle({Square(6, 0, 0, 5)}, barriers));
    ASSERT_EQ(TheTrackPathManager.GetNumBarriers(), 3);
    TrackPathBarrier* b = TheTrackPathManager.GetBarriers();
    TheTrackPathManager.EnableBarriers("BARRIER_PIT");
    // Enabling works on the whole group: both PIT lines go on and the GATE line between them stays
    // off.
    EXPECT_TRUE(b[0].mEnabled && !b[1].mEnabled && b[2].mEnabled);
    EXPECT_EQ(b[0].mGroupFlag, 7);
    TheTrackPathManager.EnableBarriers("BARRIER_GATE"); // no scenery group: flag 0
    EXPECT_TRUE(b[1].mEnabled);
    EXPECT_EQ(b[1].mGroupFlag, 0);
    TheTrackPathManager.EnableBarriers("NO_SUCH_GROUP");
    TheTrackPathManager.DisableAllBarriers();
    EXPECT_TRUE(!b[0].mEnabled && !b[1].mEnabled && !b[2].mEnabled);
    // The hook is global and would otherwise stay in force for later tests; an empty entry is
    // skipped.
    gTrackDataHooks.FindSceneryGroupFlag = nullptr;
}

TEST(TrackPath, SegmentIntersection) {
    struct Case {
        bVector2 a1, a2, b1, b2;
        bool meet;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, -5}, {5, 5}, true},   // crossing
        {{0, 0}, {10, 0}, {10, 0}, {10, 5}, true},  // touching at an end
        {{0, 0}, {10, 0}, {5, 0}, {15, 0}, false},  // collinear and overlapping: parallel
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},  // parallel
        {{0, 0}, {10, 0}, {11, -5}, {11, 5}, false}, // past the end
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoLinesIntersect(c.a1, c.a2, c.b1, c.b2), c.meet) << c.b1.x << "," << c.b1.y;
}

TEST(TrackData, OrientedBoxesLoadAligned) {
    ChunkWriter w;
    w.Pad(4); // knocks the next payload off the 16-byte boundary unless the writer pads
    std::vector<TrackOBB> boxes(2);
    std::memset(boxes.data(), 0, sizeof(TrackOBB) * 2);
    // Only the second box is filled, so reading 3 back at index 1 shows that both the table's
    // start and the 96-byte stride are right.
    boxes[1].mHalfExtents = bVector3(1, 2, 3);
    kltools::WriteTrackOBBs(w, boxes);
    {
        LoadedBundle bundle(w.Take());
        ASSERT_EQ(GetNumTrackOBBs(), 2);
        EXPECT_FLOAT_EQ(GetTrackOBB(1)->mHalfExtents.z, 3.0f);
        EXPECT_EQ(GetTrackOBB(2), nullptr);
    }
    EXPECT_EQ(GetNumTrackOBBs(), 0);
}

// A corrupt chunk is refused with a message naming the chunk and the offset,
// and leaves its table empty.
TEST(TrackData, CorruptChunksAreRefused) {
    // Joins bare zone records with no chunk around them, so the cases below can spoil bytes at
    // known record offsets.
    auto zoneBytes = [](const std::vector<ZoneSpec>& zones) {
        std::vector<uint8_t> out;
        for (const ZoneSpec& z : zones) {
            auto r = kltools::ZoneRecord(z);
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    };
    auto pathWith = [](const std::vector<uint8_t>& zones) {
        ChunkWriter w;
        w.Begin(TrackData::kChunkTrackPath);
        w.Chunk(TrackData::kChunkTrackPathZones, zones);
        w.End();
        return w.Take();
    };
    auto twoZones = zoneBytes({Square(6, 0, 0, 5), Square(6, 20, 0, 5)});
    auto cut = twoZones;
    // Each record takes 68 + 4 * 8 = 100 bytes. Of 200 bytes 160 remain, leaving 60 for the second
    // zone, less than its header.
    cut.resize(cut.size() - 40);
    auto badKind = twoZones;
    // Low byte of mKind; 50 equals kNumZoneKinds, the first value out of range.
    badKind[0] = 50;
    auto tooManyPoints = twoZones;
    // Low byte of mNumPoints: 68 + 40 * 8 = 388 bytes would be needed.
    tooManyPoints[64] = 40; // 40 points in a 100-byte record
    auto zeroSize = twoZones;
    // Both bytes of mSize. The next zone is found by adding mSize, so a walk would never move past
    // a zero.
    zeroSize[66] = zeroSize[67] = 0;
    // ZoneInfo describes a kind by one run, first to end, so kind 6 split by a kind 3 zone cannot
    // be represented.
    auto interleaved = zoneBytes({Square(6, 0, 0, 5), Square(3, 0, 0, 5), Square(6, 0, 0, 5)});
    // A one-byte chunk ahead leaves the zones' payload off a 4-byte address.
    ChunkWriter offsetWriter;
    offsetWriter.Begin(TrackData::kChunkTrackPath);
    offsetWriter.Chunk(0x00034199u, std::vector<uint8_t>(1, 0));
    offsetWriter.Chunk(TrackData::kChunkTrackPathZones, twoZones);
    offsetWriter.End();
    ChunkWriter offsetBarrierWriter;
    offsetBarrierWriter.Begin(TrackData::kChunkTrackPath);
    offsetBarrierWriter.Chunk(0x00034199u, std::vector<uint8_t>(1, 0));
    // Exactly one barrier's size, so the length is valid and the address alone is at fault.
    offsetBarrierWriter.Chunk(TrackData::kChunkTrackPathBarriers, std::vector<uint8_t>(24, 0));
    offsetBarrierWriter.End();
    ChunkWriter barrierWriter;
    // One 24-byte barrier and a byte over.
    barrierWriter.Chunk(TrackData::kChunkTrackPathBarriers, std::vector<uint8_t>(25, 0));
    ChunkWriter markerWriter;
    markerWriter.AlignNextPayload(16);
    // One 48-byte marker and 2 bytes over.
    markerWriter.Chunk(TrackData::kChunkPositionMarkers, std::vector<uint8_t>(50, 0));

    struct Case {
        const char* what;
        std::vector<uint8_t> bundle;
        const char* fault;
    } cases[] = {
        {"cut zone", pathWith(cut), "zone header runs past"},
        {"kind", pathWith(badKind), "zone kind out of range"},
        {"points", pathWith(tooManyPoints), "does not fit"},
        {"zero size", pathWith(zeroSize), "does not fit"},
        {"interleaved kinds", pathWith(interleaved), "not together"},
        {"misaligned zones", offsetWriter.Take(), "not 4-byte aligned"},
        {"barrier size", barrierWriter.Take(), "whole number of barriers"},
        {"misaligned barriers", offsetBarrierWriter.Take(), "barrier records are not 4-byte aligned"},
        {"marker size", markerWriter.Take(), "whole number of records"},
    };
    PlatformReportSink old = PlatformSetReportSink(&Capture);
    for (Case& c : cases) {
        // Must come before the load, since the reports searched below are made while the bundle
        // loads.
        gReports.clear();
        LoadedBundle bundle(c.bundle);
        EXPECT_NE(gReports.find(c.fault), std::string::npos) << c.what << ": " << gReports;
        EXPECT_NE(gReports.find("@0x"), std::string::npos) << c.what;
        EXPECT_NE(gReports.find("TRACKS\\TEST.BUN: "), std::string::npos) << c.what << ": names the file";
        // Refusal covers the whole table: in the kind case the second zone is intact, yet it is
        // not kept either.
        EXPECT_EQ(TheTrackPathManager.GetNumZones(), 0) << c.what;
        EXPECT_EQ(TheTrackPathManager.FindZone(nullptr, TRACK_PATH_ZONE_STREAMER_PREDICTION, nullptr), nullptr);
        EXPECT_EQ(TheTrackPathManager.GetNumBarriers(), 0) << c.what;
        // The marker payload is all zero bytes, so a record wrongly taken from it would have name
        // hash 0 and be counted here.
        EXPECT_EQ(GetNumTrackPositionMarkers(0, 0), 0) << c.what;
    }
    PlatformSetReportSink(old);
}

} // namespace
