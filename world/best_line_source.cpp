// What the renderer's racing line reads of the world: the loaded race line's
// points, heights and runs, and the road face under a point. Read only: the
// heights the display finds stay on its side.
#include "render/effects/racing_line.h"
#include "world/collision/world_collider.h"
#include "world/roads/race_line.h"

namespace {

bool Line(const bVector2** points, const float** heights, u32* count, u32* key) {
    const WRaceLine* line = WRaceLine::s_instance;
    if (!line) return false;
    // The heights run alongside the points; a line without one each is not drawn.
    const size_t n = line->mHeightBest.size() == line->mBestLine.size() ? line->mBestLine.size() : 0;
    *points = line->mBestLine.data();
    *heights = line->mHeightBest.data();
    *count = u32(n);
    *key = line->mLoadedKey;
    return true;
}

u32 SpanCount() { return WRaceLine::s_instance ? u32(WRaceLine::s_instance->mCornerLineRanges.size()) : 0u; }

bool Span(u32 index, BestLineSpan* out) {
    const WRaceLine* line = WRaceLine::s_instance;
    if (!line || index >= line->mCornerLineRanges.size()) return false;
    const WRaceLine::corner_line_range& r = line->mCornerLineRanges[index];
    *out = BestLineSpan{r.mFirst, r.mCount, r.mBox.mMin, r.mBox.mMax};
    return true;
}

bool RoadAt(const UMath::Vector3& q, float* height, UMath::Vector3* normal) {
    WWorldPos pos(0.025f);
    pos.FindClosestFace(q, true);
    if (!pos.OnValidFace()) return false;
    *height = pos.HeightAtPoint(q);
    pos.UNormal(normal);
    return true;
}

struct Install {
    Install() { gBestLineSource = BestLineSource{&Line, &SpanCount, &Span, &RoadAt}; }
} sInstall;

} // namespace
