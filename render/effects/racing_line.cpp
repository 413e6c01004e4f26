// The racing-line ribbon: which spans and points are near enough, the road
// heights and normals found once a point, and the quads' alpha and colour.
#include "render/effects/racing_line.h"

#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "render/assets/texture_pack.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/iface/view_id.h"

#include <algorithm>
#include <cmath>

BestLineNormal* gbest_line_normal = nullptr;
u32 normal_size = 0;
int gBestLineQuads = 0;
void (*gBestLineQuadObserver)(const ePoly& quad) = nullptr;

namespace {

constexpr int kDalSplitScreen = 3035;
constexpr int kDalBestLine = 5045;
constexpr int kLineGameFlowRacing = 6;
constexpr float kOnRoadOffset = 1.2f;  // m of lateral offset that still count as on the road
constexpr float kMaxAlphaOnRoad = 72.0f;
constexpr float kDrawRange = 75.0f;    // m
constexpr float kSpanRangeSquared = 75625.0f; // 275 m
constexpr float kHalfWidth = 0.4f;     // m
constexpr float kLift = 0.1f;          // m above the road
constexpr float kRedSpeedOver = 11.111111f; // m/s (40 km/h)

BestLineNormal sCache[kBestLineCacheSize];
TextureInfo* sArrows = nullptr; // looked up each drawing: the texture goes with its race's pack
u32 sSeenKey = 0; // the key of the line normal_size was sized for; 0 when none

bVector3 ToRender(const UMath::Vector3& s) {
    bVector3 r;
    CoordSys::SimToRender(r, bVector3(s.x, s.y, s.z));
    return r;
}

u8 LineChannel(float v) { return u8(std::clamp(int(v), 0, 255)); }

// The road under a point: first straight below, then 0.2 m over on both
// ground axes. q becomes the road point when one is found.
bool FindRoad(UMath::Vector3& q, bVector3& normal) {
    if (!gBestLineSource.mRoadAt) return false;
    float height = 0.0f;
    UMath::Vector3 n{0.0f, 1.0f, 0.0f};
    if (!gBestLineSource.mRoadAt(q, &height, &n)) {
        q.x += 0.2f, q.z += 0.2f;
        if (!gBestLineSource.mRoadAt(q, &height, &n)) return false;
    }
    q.y = height;
    normal = ToRender(n);
    return true;
}

IPlayer* LocalPlayer(int index) {
    IPlayer* p = IPlayer::First(PLAYER_LOCAL);
    if (index == 1 && p) p = IPlayer::Next(PLAYER_LOCAL, p);
    return p;
}

} // namespace

void InitBestLine() {
    if (gbest_line_normal) return;
    gbest_line_normal = sCache;
    ResetBestLine();
}

void ResetBestLine() {
    // The next line seen sizes the cache afresh, even one of the same key.
    normal_size = 0, sSeenKey = 0;
    if (!gbest_line_normal) return;
    for (BestLineNormal& n : sCache) n.mValid = 0;
}

bool IsVisible(const bVector3& a, const bVector3& b, const bVector3& c, float rangeSquared) {
    const bVector3 mid = bScale(bAdd(b, c), 0.5f);
    const bVector3 d = bSub(mid, a);
    return bDot(d, d) <= rangeSquared;
}

void GetDistanceOffRoad(float* distance, UMath::Vector3* position) {
    *distance = 0.0f;
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    if (!player) return;
    const IVehicleAI* ai = UCOM::QueryInterface<IVehicleAI>(static_cast<const UCOM::IUnknown*>(player->GetSimable()));
    if (!ai) return;
    *position = player->GetPosition();
    *distance = std::max(std::fabs(ai->GetRoadOffset()) - kOnRoadOffset, 0.0f);
}

u8 BestLineAlphaCap(float offRoad) { return u8(unsigned(kMaxAlphaOnRoad * (1.0f - std::min(offRoad, 1.0f)))); }

u8 BestLineDistanceAlpha(float dist) {
    const float d = std::min(std::max(dist, 0.0f), kDrawRange);
    const unsigned short a = static_cast<unsigned short>(unsigned(65536.0f * 2.4f * d) / 360u);
    const float s = bSin(a);
    return u8(unsigned(std::min(255.0f * s * s, 255.0f)));
}

void MakeBestlinePoly(ePoly* poly, const bVector3* current, const bVector3* previous, const bVector3* side, int,
                      unsigned char alpha, float t) {
    const bVector3 corners[4] = {bAdd(*previous, *side), bAdd(*current, *side), bSub(*current, *side),
                                 bSub(*previous, *side)};
    static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const u32 colour = u32(LineChannel(160.0f * t + 32.0f)) << 24 | u32(LineChannel(192.0f - 160.0f * t)) << 16 | 32u << 8 | alpha;
    for (int c = 0; c < 4; ++c) {
        poly->mCorners[c][0] = corners[c].x;
        poly->mCorners[c][1] = corners[c].y;
        poly->mCorners[c][2] = corners[c].z;
        poly->mCorners[c][3] = 0.0f;
        poly->mUV[c][0] = kUV[c][0];
        poly->mUV[c][1] = kUV[c][1];
        poly->mColours[c] = colour;
    }
}

void DrawBestLine(View* view, const BestLineDriver& driver) {
    // Kept from an earlier race, the pointer would name a texture unloaded with that race.
    sArrows = GetTextureInfo(bStringHash("BEST_LINE_ARROWS2"), true, false);
    const bVector3 playerRender = ToRender(driver.mPosition);
    const u8 alphaMax = BestLineAlphaCap(driver.mOffRoad);

    const bVector2* points = nullptr;
    const float* heights = nullptr;
    u32 count = 0, key = 0;
    if (!gBestLineSource.mLine || !gBestLineSource.mLine(&points, &heights, &count, &key)) count = 0, key = 0;
    if (count == 0) {
        if (key == 0) normal_size = 0, sSeenKey = 0;
        return;
    }
    // A line loaded since the last frame sizes the cache; any other change of
    // count leaves it undrawn until the next load.
    if (key != sSeenKey) normal_size = count, sSeenKey = key;
    if (normal_size != count) return;

    bMatrix4 identity;
    bIdentity(&identity);
    const u32 spans = gBestLineSource.mSpanCount ? gBestLineSource.mSpanCount() : 0;
    const bVector3 playerSim(driver.mPosition.x, driver.mPosition.y, driver.mPosition.z);
    for (u32 s = 0; s < spans; ++s) {
        BestLineSpan span{};
        if (!gBestLineSource.mSpan || !gBestLineSource.mSpan(s, &span)) continue;
        if (!IsVisible(playerSim, span.mA, span.mB, kSpanRangeSquared)) continue;
        bool first = true;
        bVector3 previous(0.0f, 0.0f, 0.0f);
        for (u32 i = 0; i < span.mCount; ++i) {
            const u32 idx = u32((u64(span.mFirst) + i) % count);
            // Points past the cache have no record: each ends the strip as a far point does.
            if (idx >= u32(kBestLineCacheSize)) {
                first = true;
                continue;
            }
            BestLineNormal& rec = gbest_line_normal[idx];
            UMath::Vector3 p{points[idx].x, rec.mValid ? rec.mHeight : heights[idx], points[idx].y};
            bVector3 pr = ToRender(p);
            if (bDistBetween(&playerRender, &pr) > kDrawRange) {
                first = true;
                continue;
            }
            bVector3 normal(0.0f, 0.0f, 1.0f);
            if (rec.mValid) {
                normal = bVector3(rec.mNormal.x, rec.mNormal.y, rec.mNormal.z);
            } else {
                UMath::Vector3 q{p.x, p.y + 3.0f, p.z};
                if (FindRoad(q, normal)) {
                    rec.mHeight = q.y;
                    rec.mNormal = bVector3Packed{normal.x, normal.y, normal.z};
                    rec.mValid = 1;
                    p = q;
                }
            }
            const float lineRired = driver.mSpeeds && idx < driver.mSpeedCount ? driver.mSpeeds[idx] : 0.0f;
            pr = ToRender(p);
            if (first) {
                previous = pr;
                first = false;
                continue;
            }
            const bVector3 d = bSub(pr, previous);
            const bVector3 side = bScale(bNormalize(bCross(normal, d)), kHalfWidth);
            pr = bAdd(pr, bScale(normal, kLift));
            const float dist = bDistBetween(&playerRender, &pr);
            if (dist <= kDrawRange) {
                const u8 alpha = std::min(BestLineDistanceAlpha(dist), alphaMax);
                const float t = std::clamp((driver.mSpeed - lineRired) / kRedSpeedOver, 0.0f, 1.0f);
                ePoly poly;
                MakeBestlinePoly(&poly, &pr, &previous, &side, 0, alpha, t);
                ++gBestLineQuads;
                if (gBestLineQuadObserver) gBestLineQuadObserver(poly);
                eViewPlatInterface::Render(view, &poly, sArrows, &identity, 0, 0.0f);
            }
            previous = pr;
        }
    }
}

void RenderBestLine(View* view) {
    if (!view) return;
    if (UTL::Singleton<INIS>::Exists() && UTL::Singleton<INIS>::Get()->IsPlaying()) return;
    int split = 0;
    if (gTheDALManager.GetInt(kDalSplitScreen, split) && split != 0) return;
    // Unanswered (no profile yet, during the start-up's loading screens) the
    // switch stays as it is: off would stop the display frame asking again.
    int on = bBestLineOn;
    gTheDALManager.GetInt(kDalBestLine, on, view->mID == EVIEW_PLAYER1 ? 0 : 1);
    bBestLineOn = on > 0;
    if (!gbest_line_normal || !bBestLineOn) return;
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    if (state != kLineGameFlowRacing) return;
    if (view->mID != EVIEW_PLAYER1 && view->mID != EVIEW_PLAYER2) return;

    BestLineDriver driver{};
    UMath::Vector3 position{0.0f, 0.0f, 0.0f};
    float off = 0.0f;
    IPlayer* first = IPlayer::First(PLAYER_LOCAL);
    if (!first || !UCOM::QueryInterface<IVehicleAI>(static_cast<const UCOM::IUnknown*>(first->GetSimable())))
        return;
    GetDistanceOffRoad(&off, &position);
    driver.mPosition = position;
    driver.mOffRoad = off;
    if (IPlayer* p = LocalPlayer(view->mID == EVIEW_PLAYER2 ? 1 : 0)) {
        const UCOM::IUnknown* simable = static_cast<const UCOM::IUnknown*>(p->GetSimable());
        if (const IHumanAI* human = UCOM::QueryInterface<IHumanAI>(simable)) {
            const std::vector<float>& speeds = human->GetBestLineSpeeds();
            driver.mSpeeds = speeds.empty() ? nullptr : speeds.data();
            driver.mSpeedCount = u32(speeds.size());
        }
        if (const IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(simable)) driver.mSpeed = vehicle->GetRired();
    }
    DrawBestLine(view, driver);
}
