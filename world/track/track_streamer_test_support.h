// Tests only: a track streamer over a fresh heap and file system, a region
// built in memory (visible sections, the streamer's chunks, optionally the
// development circuit) with its stream file on the test disc, and helpers
// that drive the loading to its end.
#pragma once
#include "world/track/track_streamer.h"

#include "foundation/files/file_layer_test_support.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_streamer_writer.h"
#include "tools/track/visible_section_writer.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/assets/solid.h"
#include "world/track/ts_memory_pool.h"

#include <memory>

namespace kltest {

using kltools::VisibleSectionsSpec;

inline std::vector<bVector2> Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

inline bVector2 Centre(const std::vector<bVector2>& outline) {
    bVector2 c(0, 0);
    for (const bVector2& p : outline) {
        c.x += p.x / float(outline.size());
        c.y += p.y / float(outline.size());
    }
    return c;
}

class StreamerFixture : public FileLayerFixture {
protected:
    static constexpr const char* kStreamFile = "TRACKS\\STREAMTEST.BUN";
    static constexpr int kPoolSize = 512 * 1024;

    void SetUp() override {
        FileLayerFixture::SetUp();
        eSolidsResetForTests(); // the model handles' pool is made again on the fresh heap
        InitQueuedFiles();
        TheTrackStreamer.ResetForTests();
        TheTrackStreamer.InitMemoryPool(kPoolSize);
    }
    void TearDown() override {
        TheTrackStreamer.CloseRegion();
        mBundle.reset();
        TheTrackStreamer.ResetForTests();
        FileLayerFixture::TearDown();
        eSolidsResetForTests(); // its heap is gone
    }

    // Loads the visible sections and the streamer's chunks and opens the region.
    void LoadRegion(const VisibleSectionsSpec* visible, const kltools::StreamRegionSpec& desc, kltools::ChunkWriter* extra = nullptr) {
        kltools::ChunkWriter local;
        kltools::ChunkWriter& w = extra ? *extra : local;
        if (visible) kltools::WriteVisibleSections(w, *visible);
        mRegion = kltools::BuildStreamRegion(desc);
        kltools::WriteStreamRegionChunks(w, desc, mRegion);
        WriteStreamFile(mRegion.mStreamFile);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "TRACKS\\TEST.BUN");
        TheTrackStreamer.InitRegion(kStreamFile, false);
    }
    void WriteStreamFile(const std::vector<uint8_t>& bytes) {
        WriteHostFile(mDisc / "TRACKS" / "STREAMTEST.BUN", std::string(bytes.begin(), bytes.end()));
    }
    // The development circuit with its own streaming region.
    void LoadDevelopmentTrack() {
        kltools::ChunkWriter w;
        std::string error;
        ASSERT_TRUE(kltools::AppendDevelopmentTrack(w, &mBuilt, &error)) << error;
        LoadRegion(nullptr, kltools::DevelopmentStreamRegion(mBuilt), &w);
    }

    static void Wait() { TheTrackStreamer.WaitForCurrentLoadingToComplete(); }
    static TrackStreamingSection* Section(int n) { return TheTrackStreamer.FindSection(n); }
    static int State(int n) { return Section(n) ? Section(n)->mStatus : -1; }
    static void Place(int index, float x, float y, float z = 0.0f) {
        const bVector3 p(x, y, z);
        TheTrackStreamer.SetStreamingPosition(index, &p);
    }
    static void Predict(int index, bVector3 p, bVector3 v) {
        TheTrackStreamer.PredictStreamingPosition(index, &p, &v, &v, false);
    }
    static int CountCurrent(int number) {
        int n = 0;
        for (int i = 0; i < TheTrackStreamer.GetNumCurrentSections(); ++i)
            n += TheTrackStreamer.GetCurrentSection(i)->mSectionNumber == number;
        return n;
    }

    kltools::BuiltTrack mBuilt;
    kltools::StreamRegion mRegion;
    std::unique_ptr<LoadedBundle> mBundle;
};

// Sections of size bytes each (fixed sections 1 KB), centred on their outlines.
inline kltools::StreamRegionSpec SpecFor(const VisibleSectionsSpec& v, int size, std::vector<int> extra = {}) {
    kltools::StreamRegionSpec desc;
    for (const kltools::BoundarySpec& b : v.mBoundaries) desc.mSections.push_back({b.mSection, size, false, 0, Centre(b.mOutline)});
    for (int n : extra) desc.mSections.push_back({n, 1024, false, 0, {0, 0}});
    return desc;
}

} // namespace kltest
