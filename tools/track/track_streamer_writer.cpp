// Lays out the stream file and writes the streamer's chunks with the runtime's records.
#include "tools/track/track_streamer_writer.h"

#include "tools/render/light_flare_writer.h"
#include "tools/track/track_props.h"
#include "tools/track/track_scenery.h"

#include "tools/codec/lz_writer.h"
#include "tools/track/track_builder.h"
#include "tools/track/track_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace kltools {

namespace {

// Turns a list of section descriptions into a stream file image and the chunks that tell a loader
// where each section lies. DevelopmentStreamRegion derives such a list from a built track,
// BuildStreamRegion lays the sections out and records offsets and sizes in the table, and
// WriteStreamRegionChunks writes that table with the barrier lines and disc bundles. The last step
// needs the same description the region was built from, since the bundle entries are worked out
// from the offsets the layout assigned.
constexpr size_t kUnit = TrackStreamerData::kBundleOffsetUnit;

// Writes each field of a record in file order.
struct FieldWriter {
    ByteWriter& mOut;
    template <class T>
    void operator()(T& v) {
        // Arrays are tested first because the size tests below are meant for single values: a
        // char[8] name is copied whole, without conversion.
        if constexpr (std::is_array_v<T>) {
            mOut.Raw(&v, sizeof v);
        } else if constexpr (std::is_floating_point_v<T>) {
            mOut.F32(v);
        } else if constexpr (sizeof(T) == 1) {
            mOut.U8(uint8_t(v));
        } else if constexpr (sizeof(T) == 2) {
            mOut.U16(uint16_t(v));
        } else {
            // Whatever is left goes out as four bytes, so a record field wider than 32 bits would
            // lose its upper part here.
            mOut.U32(uint32_t(v));
        }
    }
};

// Rounds up to a whole unit and leaves an exact multiple alone: with 128-byte units 128 stays 128
// and 129 becomes 256.
size_t RoundUnit(size_t n) { return (n + kUnit - 1) / kUnit * kUnit; }

// The hundreds become a letter and the rest a plain number: 103 gives "A3", 2400 gives "X0".
void SectionName(char (&out)[8], int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%d", number / 100 + 0x40, number % 100);
    // Cleared first because the copy below leaves out the terminator; the zeros behind a short
    // name end it.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, buf, std::min(sizeof out, std::strlen(buf)));
}

} // namespace

std::vector<uint8_t> SectionChunks(int number, int size, const std::vector<uint8_t>& chunks) {
    ChunkWriter w;
    // A pad chunk carrying the number first, so the section is more than one chunk.
    w.Begin(0);
    w.Out().U32(uint32_t(number));
    w.Out().U32(0);
    w.End();
    std::vector<uint8_t> out = w.Take();
    out.insert(out.end(), chunks.begin(), chunks.end());
    // Eight bytes are held back for the closing pad's header, so an exact fit still ends in an
    // empty pad. The check also keeps the subtraction below from wrapping around.
    if (out.size() + 8 > size_t(size)) throw std::length_error("a section's chunks do not fit its size");
    ChunkWriter pad;
    pad.Pad(size_t(size) - out.size() - 8);
    const std::vector<uint8_t> p = pad.Take();
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Works in two passes, bundle members first and then the remaining sections in list order. Table
// entry i describes section i of the description wherever its data lands in the file. Bundles may
// name only sections that are in the list.
StreamRegion BuildStreamRegion(const StreamRegionSpec& desc) {
    StreamRegion out;
    auto find = [&](int number) -> size_t {
        for (size_t i = 0; i < desc.mSections.size(); ++i)
            if (desc.mSections[i].mNumber == number) return i;
        return desc.mSections.size();
    };
    out.mTable.resize(desc.mSections.size());
    std::vector<bool> placed(desc.mSections.size(), false);
    for (size_t i = 0; i < desc.mSections.size(); ++i) {
        const StreamSectionSpec& s = desc.mSections[i];
        TrackStreamingSection& t = out.mTable[i];
        std::memset(&t, 0, sizeof t);
        SectionName(t.mName, s.mNumber);
        t.mSectionNumber = s16(s.mNumber);
        t.mFileSlot = s.mFileSlot;
        t.mSize = s.mSize;
        // Right for plain storage. Bundle members keep this value, and the second pass replaces it
        // with the stored length.
        t.mCompressedSize = s.mSize;
        t.mBaseLoadingPriority = s.mBasePriority;
        t.mCentre = s.mCentre;
    }
    std::vector<uint8_t>& file = out.mStreamFile;
    for (const std::vector<int>& bundle : desc.mDiscBundles) {
        file.resize(RoundUnit(file.size()), 0);
        for (int number : bundle) {
            const size_t i = find(number);
            // Each member starts on a unit because its place in the bundle is later written as a
            // count of units.
            file.resize(RoundUnit(file.size()), 0);
            out.mTable[i].mFileOffset = u32(file.size());
            // Bundle members are stored plain, whatever their mCompressed says.
            const std::vector<uint8_t> data = SectionChunks(number, desc.mSections[i].mSize, desc.mSections[i].mChunks);
            file.insert(file.end(), data.begin(), data.end());
            placed[i] = true;
        }
    }
    for (size_t i = 0; i < desc.mSections.size(); ++i) {
        if (placed[i]) continue;
        const StreamSectionSpec& s = desc.mSections[i];
        file.resize(RoundUnit(file.size()), 0);
        out.mTable[i].mFileOffset = u32(file.size());
        std::vector<uint8_t> data = SectionChunks(s.mNumber, s.mSize, s.mChunks);
        // Compression comes after padding, so the block unpacks to the full mSize bytes.
        if (s.mCompressed) data = LZCompressBytes(data);
        out.mTable[i].mCompressedSize = s32(data.size());
        file.insert(file.end(), data.begin(), data.end());
    }
    return out;
}

void WriteStreamRegionChunks(ChunkWriter& w, const StreamRegionSpec& desc, const StreamRegion& region) {
    w.Begin(TrackStreamerData::kChunkSections);
    for (TrackStreamingSection t : region.mTable) {
        FieldWriter f{w.Out()};
        Fields(f, t);
        // Zeros stand in for everything from mLastNeededTimestamp on, which brings each record to
        // its fixed size.
        w.Out().Fill(0, TrackStreamerData::kSectionRecordSize - offsetof(TrackStreamingSection, mLastNeededTimestamp));
    }
    w.End();
    w.Begin(TrackStreamerData::kChunkInfo);
    w.Out().U32(0);
    w.Out().U32(0);
    w.End();
    w.Begin(TrackStreamerData::kChunkBarriers);
    for (const bVector2& p : desc.mBarrierLines) {
        w.Out().F32(p.x);
        w.Out().F32(p.y);
    }
    w.End();
    if (desc.mDiscBundles.empty()) return;
    w.Begin(TrackStreamerData::kChunkDiscBundles);
    for (const std::vector<int>& members : desc.mDiscBundles) {
        auto entry = [&](int number) -> const TrackStreamingSection& {
            for (const TrackStreamingSection& t : region.mTable)
                if (t.mSectionNumber == number) return t;
            return region.mTable.front();
        };
        // The bundle's extent runs from its first member's start to its last member's end, so the
        // members must be listed in file order, as the layout places them. Sizes of 49152 and
        // 53248 bytes give offsets 0 and 49152 and a bundle of 102400 bytes.
        const u32 start = entry(members.front()).mFileOffset;
        const TrackStreamingSection& last = entry(members.back());
        DiscBundleSection b;
        std::memset(&b, 0, sizeof b);
        b.mFileOffset = start;
        b.mFileSize = last.mFileOffset + u32(last.mSize) - start;
        std::snprintf(b.mName, sizeof b.mName, "Bundle%d", members.front());
        b.mNumMembers = s8(members.size());
        FieldWriter f{w.Out()};
        Fields(f, b);
        for (int number : members) {
            DiscBundleMember m;
            m.mSectionNumber = s16(number);
            // Counted in units so that it fits 16 bits: 49152 bytes in 128-byte units is stored as
            // 384.
            m.mOffset = s16((entry(number).mFileOffset - start) / kUnit);
            Fields(f, m);
            w.Out().U32(0); // the section pointer, filled by the loader
        }
    }
    w.End();
}

// Makes a drivable and a detail section from each boundary, then adds the fixed sections, one
// bundle and a few barrier lines.
StreamRegionSpec DevelopmentStreamRegion(const BuiltTrack& track, bool withProps) {
    StreamRegionSpec desc;
    const TrackCollision collision = BuildTrackCollision(track);
    const int lod = track.mVisible.mLODOffset;
    const std::vector<TrackPropPlacement> props = withProps ? SampleTrackProps(track) : std::vector<TrackPropPlacement>();
    const std::vector<TrackTriggerPlacement> triggers =
        withProps ? SampleDriveByTriggers(track) : std::vector<TrackTriggerPlacement>();
    const RoadOutline road = RoadOutlineOf(track.mPoints);
    for (const BoundarySpec& b : track.mVisible.mBoundaries) {
        bVector2 centre(0, 0);
        for (const bVector2& p : b.mOutline) {
            // The centre is the mean of the outline's points, so closely spaced points pull it
            // towards them.
            centre.x += p.x / float(b.mOutline.size());
            centre.y += p.y / float(b.mOutline.size());
        }
        // The number within its hundred varies the sizes: section 103 starts at 53248 bytes and
        // its detail section gets 15360.
        const int k = b.mSection % 100;
        StreamSectionSpec drivable;
        drivable.mNumber = b.mSection;
        drivable.mSize = 40960 + 4096 * k;
        drivable.mCentre = centre;
        drivable.mChunks = SectionCollisionChunks(collision, b.mSection);
        // Radius around the centre that takes in the whole outline, never less than 40.
        float reach = 40.0f;
        for (const bVector2& p : b.mOutline) reach = std::max(reach, std::hypot(p.x - centre.x, p.y - centre.y));
        AppendSectionScenery(&drivable.mChunks, b.mSection, centre, reach, withProps ? &props : nullptr, &triggers, &road);
        AppendSectionSpawnerPack(&drivable.mChunks, b.mSection, props);
        float lamps[2][2];
        SampleLampPosts(&road, centre, lamps); // their lights hang from them
        AppendSectionLightFlares(&drivable.mChunks, b.mSection, centre.x, centre.y, lamps);
        // Room for the number chunk, the pack and a closing pad, in whole 4 KB steps.
        drivable.mSize = std::max(drivable.mSize, int((drivable.mChunks.size() + 24 + 4095) / 4096 * 4096));
        desc.mSections.push_back(drivable);
        StreamSectionSpec detail = drivable;
        detail.mChunks.clear(); // the collision streams with the drivable section only
        // The offset keeps detail numbers apart from drivable ones: with an offset of 10, section
        // 103 has detail section 113.
        detail.mNumber = b.mSection + lod;
        detail.mSize = 12288 + 1024 * k;
        detail.mBasePriority = 10;
        detail.mCompressed = k == 3; // one section of the region is stored compressed
        desc.mSections.push_back(detail);
    }
    for (int fixed : {2400, 2500, 2600}) {
        StreamSectionSpec s;
        s.mNumber = fixed;
        s.mSize = 8192;
        if (fixed == 2400) {
            // Every drivable section sees 2400: the grid island streams with it.
            ChunkWriter w;
            WriteIslandChunk(w, collision.mIsland);
            s.mChunks = w.Take();
            s.mSize = std::max(s.mSize, int((s.mChunks.size() + 24 + 4095) / 4096 * 4096));
        }
        desc.mSections.push_back(s);
    }
    if (track.mVisible.mBoundaries.size() >= 2)
        desc.mDiscBundles.push_back({track.mVisible.mBoundaries[0].mSection + 1, track.mVisible.mBoundaries[0].mSection + 2});
    // Four barriers at most, each adding its start and end so that the points stay in pairs.
    for (size_t i = 0; i < track.mBarriers.size() && i < 4; ++i) {
        desc.mBarrierLines.push_back(track.mBarriers[i].mStart);
        desc.mBarrierLines.push_back(track.mBarriers[i].mEnd);
    }
    return desc;
}

} // namespace kltools
