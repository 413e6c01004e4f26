// The rasteriser's step machine, curve flattening and edge crossings. Every
// coordinate is kept finite and within a fixed range before it becomes an
// integer, and flattening depth is capped, so any transform ends.
#include "cars/skins/vinyl_rasterizer.h"

#include "foundation/base/ticker.h"

#include <algorithm>
#include <cmath>

// Nonzero makes StepRequiresWork skip steps 4 to 6 for every path set.
int gRasterizerDisableDropShadow = 0;

namespace VinylSystem {

namespace {

// Projected coordinates are held to this many sub-pixels either way: far
// beyond any map, and small enough that truncation and row counts stay ints.
constexpr float kCoordLimit = 1048576.0f;

float Tame(float v) {
    // std::clamp would hand a NaN back unchanged, and converting that to int is undefined, so it
    // is caught first. Infinities are left to the clamp.
    if (!(v == v)) return -kCoordLimit; // NaN: off the map
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

int Trunc(float v) { return int(Tame(v)); }

float RasterLength(bVector2 a, bVector2 b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }

} // namespace

void Projection::ProjectPoint(bVector2& p) const {
    const bVector2 q = mTransform * p;
    p = bVector2(Tame(q.x * mScaleX), Tame(q.y * mScaleY));
}

// ---- Forward differencing ----

const float CurveP::m_pBezierToOptimal[4][4] = {{-6, 18, -18, 6}, {0, 6, -12, 6}, {-1, 0, 0, 1}, {1, 0, 0, 0}};
// Halves the parameter step of the differences {third, second, first, point}; the point stays put.
// Control values 0, 1, 2, 3 give {0, 0, 3, 0}, and halving gives {0, 0, 1.5, 0}.
// m_pCurveLInvTransform is its exact inverse.
const float CurveP::m_pCurveLTransform[4][4] = {
    {0.125f, 0, 0, 0}, {-0.125f, 0.25f, 0, 0}, {0.0625f, -0.125f, 0.5f, 0}, {0, 0, 0, 1}};
const float CurveP::m_pCurveLInvTransform[4][4] = {{8, 0, 0, 0}, {4, 4, 0, 0}, {0, 1, 2, 0}, {0, 0, 0, 1}};

void CurveP::PreMulMatrix(const float (&m)[4][4], float (&v)[4]) {
    // Each row reads all four old values, so the result is built aside before v is overwritten.
    float out[4];
    for (int i = 0; i < 4; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] + m[i][3] * v[3];
    for (int i = 0; i < 4; ++i) v[i] = out[i];
}

CurveP::CurveP(const Segment& s) {
    for (int i = 0; i < 4; ++i) mX[i] = s.p[i].x, mY[i] = s.p[i].y;
    PreMulMatrix(m_pBezierToOptimal, mX);
    PreMulMatrix(m_pBezierToOptimal, mY);
}

void CurveP::LTransform() {
    PreMulMatrix(m_pCurveLTransform, mX);
    PreMulMatrix(m_pCurveLTransform, mY);
}

void CurveP::LInvTransform() {
    PreMulMatrix(m_pCurveLInvTransform, mX);
    PreMulMatrix(m_pCurveLInvTransform, mY);
}

void CurveP::ETransform() {
    // Moves one step along the curve with three additions per axis. The order matters: each entry
    // must take in its neighbour's value from before this step, so the point goes first and the
    // second difference last.
    for (float* v : {mX, mY}) {
        v[3] += v[2];
        v[2] += v[1];
        v[1] += v[0];
    }
}

// ---- The outline ----

void LineWriter::Write(BitFieldMap* map, int x, int y) {
    // Keeps the last two points pending so that a corner can be dropped. After (0,0) and (1,0), a
    // point at (1,1) is diagonal to the older one, so (1,0) is replaced without being set and the
    // outline stays thin.
    if (x == mLastX && y == mLastY) return;
    const bool diagonalToOlder = std::abs(x - mOlderX) == 1 && std::abs(y - mOlderY) == 1;
    if (!diagonalToOlder) {
        map->SetBit(mOlderX, mOlderY);
        mOlderX = mLastX, mOlderY = mLastY;
    }
    mLastX = x, mLastY = y;
}

void LineWriter::Flush(BitFieldMap* map) {
    // The two pending points are not in the map yet; without this call the end of the outline
    // would be lost.
    map->SetBit(mOlderX, mOlderY);
    map->SetBit(mLastX, mLastY);
}

// ---- The rasteriser ----

void Rasterizer::Initialize(int width, int height) {
    // Fill, line and stroke maps hold 2x2 sub-pixels per pixel, while the blend map is at pixel
    // size. Coordinates and rectangles must match the map they are used with: mBounds2 for the
    // former, mBounds for the latter.
    mWidth = width, mHeight = height, mWidth2 = 2 * width, mHeight2 = 2 * height;
    mFillMap.Initialize(mWidth2, mHeight2);
    mLineMap.Initialize(mWidth2, mHeight2);
    mStrokeMap.Initialize(mWidth2, mHeight2);
    mBlendMap.Initialize(width, height);
    mStep = 0;
    mPathSet = 0;
    mLastStep = mLastPathSet = -1;
}

void Rasterizer::SetReplacementColors(const ColorPlat* from, const ColorPlat* to, int count) {
    // A count outside 0..4 is clamped, and the colours are copied, so the caller's arrays need not
    // outlive the call.
    mNumReplacements = std::clamp(count, 0, 4);
    for (int i = 0; i < mNumReplacements; ++i) mFrom[i] = from[i], mTo[i] = to[i];
}

ColorPlat Rasterizer::GetReplacementColor(ColorPlat c) const {
    // The whole word must match, alpha included. The first match wins and its result is not looked
    // up again, so a pair of entries can swap two colours.
    for (int i = 0; i < mNumReplacements; ++i)
        if (mFrom[i] == c) return mTo[i];
    return c;
}

const PathSet* Rasterizer::CurrentPathSet() const {
    if (mVinyl == nullptr || mPathSet < 0 || u32(mPathSet) >= mVinyl->mNumPathSets) return nullptr;
    return mVinyl->GetPathSet(mPathSet);
}

void Rasterizer::NextStep() {
    // Step 1 runs once per vinyl and steps 2 to 14 once per path set: two sets run 1..14, 2..14,
    // then kDone.
    if (mStep == kDone) return;
    if (mStep < 14) {
        ++mStep;
        return;
    }
    ++mPathSet;
    mStep = mVinyl != nullptr && u32(mPathSet) < mVinyl->mNumPathSets ? 2 : kDone;
}

bool Rasterizer::StepRequiresWork() const {
    // DoCurrentStep follows the effect pointers without testing them, so each case here must cover
    // what its step reads. In fast mode only steps 1, 2, 3 and 7 remain, and step 7 then runs even
    // for a set without a fill.
    if (mStep == 1) return true;
    const PathSet* ps = CurrentPathSet();
    if (ps == nullptr) return false;
    switch (mStep) {
    case 2:
    case 3: return true;
    case 4:
    case 5:
    case 6: return ps->mDropShadow && !mFast && gRasterizerDisableDropShadow == 0;
    case 7: return mFast || ps->mFill;
    case 8: return ps->mGradient && !mFast;
    case 9:
    case 10: return (ps->mInnerGlow || ps->mInnerShadow) && !mFast;
    case 11: return ps->mInnerGlow && !mFast;
    case 12: return ps->mInnerShadow && !mFast;
    case 13:
    case 14: return ps->mStroke && !mFast;
    default: return false;
    }
}

RasterRect Rasterizer::Grown(const RasterRect& r, int by, int w, int h) const {
    return RasterRect{std::clamp(r.x0 - by, 0, w), std::clamp(r.y0 - by, 0, h), std::clamp(r.x1 + by, 0, w),
                      std::clamp(r.y1 + by, 0, h)};
}

void Rasterizer::DoCurrentStep() {
    if (!StepRequiresWork()) return;
    mLastStep = mStep;
    mLastPathSet = mPathSet;
    if (mStep == 1) {
        mProjection.Initialize(mWidth2, mHeight2, mTransform);
        const bVector2 u(mTransform.a.x + mTransform.b.x, mTransform.a.y + mTransform.b.y);
        // Length in pixels of the transformed unit diagonal, which turns effect sizes into pixels.
        // For a 256 x 256 target with a = (1,0) and b = (0,1) it is about 362, so a width of 0.01
        // becomes 3.6 pixels.
        mPixelScale = std::sqrt(float(mWidth) * u.x * float(mWidth) * u.x + float(mHeight) * u.y * float(mHeight) * u.y);
        return;
    }
    const PathSet* ps = CurrentPathSet();
    const Sampler4XAABoxFilter fillBox(&mFillMap);
    const Sampler4XAAMinFilter fillMin(&mFillMap);
    const Sampler4XAAMaxFilter fillMax(&mFillMap);
    const Sampler4XAANoFilter fillNone(&mFillMap);
    switch (mStep) {
    case 2:
        if (!mFast) mBlendMap.Clear();
        // DrawPath only expands mBounds2, so bounds left from the previous path set would
        // otherwise carry over.
        mBounds.Clear();
        mBounds2.Clear();
        break;
    case 3: DrawPath(ps); break;
    case 4: mBlendMap.FromMask(fillMax, &mBounds); break;
    case 5: {
        const float blur = mPixelScale * ps->mDropShadow->mBlur;
        // The margin leaves room for the blur to spread: a blur of 2.5 truncates to 2 and grows
        // the rectangle by 6. Step 6 reuses this rectangle.
        mEffectRect = Grown(mBounds, 3 * Trunc(blur), mWidth, mHeight);
        if (blur != 0.0f) mBlendMap.GaussianSelf(&mEffectRect, blur);
        break;
    }
    case 6: {
        const int dx = Trunc(mPixelScale * ps->mDropShadow->mOffsetX), dy = Trunc(mPixelScale * ps->mDropShadow->mOffsetY);
        // The rectangle moves against the offset that is passed on with it: x0 = 10 and dx = 4
        // give 6. Growing by 0 just clamps it to the target.
        RasterRect r{mEffectRect.x0 - dx, mEffectRect.y0 - dy, mEffectRect.x1 - dx, mEffectRect.y1 - dy};
        r = Grown(r, 0, mWidth, mHeight);
        mTarget->CompositeFill(&mBlendMap, GetReplacementColor(ps->mDropShadow->mColour), dx, dy, &r, mMirror);
        break;
    }
    case 7: {
        const ColorPlat colour = mFast ? mFastColour : GetReplacementColor(ps->mFill->mColour);
        // The stroke decides how the fill's edge is sampled. Without a stroke the fill smooths its
        // own edge, except in fast mode; a centred stroke covers the edge, so the unfiltered
        // sampler stays.
        const ISamplerFilter* sampler = &fillNone;
        if (!mFast && !ps->mStroke) sampler = &fillBox;
        else if (ps->mStroke && ps->mStroke->mPlacement == kStrokeInside) sampler = &fillMin;
        else if (ps->mStroke && ps->mStroke->mPlacement == kStrokeOutside) sampler = &fillMax;
        mTarget->CompositeFill(sampler, colour, &mBounds, mMirror);
        break;
    }
    case 8: {
        // A copy, so that the replacement colours do not overwrite the loaded record.
        GradientEffect g = *ps->mGradient;
        g.mColour0 = GetReplacementColor(g.mColour0);
        g.mColour1 = GetReplacementColor(g.mColour1);
        mTarget->CompositeGradient(fillBox, &g, &mBounds, mMirror);
        break;
    }
    case 9: {
        // The margin of 9 is three times the 3.0 blur of step 10. The blend map is reused here, so
        // the drop shadow must already be composited; steps 11 and 12 then share the blurred
        // distances.
        mEffectRect = Grown(mBounds, 9, mWidth, mHeight);
        const Sampler4XAAMaxFilter lineMax(&mLineMap);
        mBlendMap.DistanceTransform(lineMax, &mEffectRect);
        break;
    }
    case 10: mBlendMap.GaussianSelf(&mEffectRect, 3.0f); break;
    case 11: {
        const InnerGlowEffect& e = *ps->mInnerGlow;
        const float d = mPixelScale * e.mDistance;
        mTarget->CompositeDistanceBlendedFill(&mBlendMap, 0, 0, d, d * e.mFalloff, e.mEdge != 0,
                                              GetReplacementColor(e.mColour), fillMin, &mBounds, mMirror);
        break;
    }
    case 12: {
        const InnerShadowEffect& e = *ps->mInnerShadow;
        const int dx = Trunc(mPixelScale * e.mOffsetX), dy = Trunc(mPixelScale * e.mOffsetY);
        const float d = mPixelScale * e.mDistance;
        mTarget->CompositeDistanceBlendedFill(&mBlendMap, dx, dy, d, d * e.mFalloff, true,
                                              GetReplacementColor(e.mColour), fillMin, &mBounds, mMirror);
        break;
    }
    case 13: {
        const StrokeEffect& e = *ps->mStroke;
        const bool centred = e.mPlacement != kStrokeInside && e.mPlacement != kStrokeOutside;
        // The first factor 2 converts pixels to sub-pixels. Inside and outside strokes double it
        // again because the fill map cuts away one half: with width 0.01 and scale 300 the
        // diameter is 6 centred and 12 otherwise.
        mStrokeDiameter = Tame(e.mWidth * mPixelScale * 2.0f * (centred ? 1.0f : 2.0f));
        if (!(mStrokeDiameter >= 1.0f)) break;
        const RasterRect r = Grown(mBounds2, Trunc(mStrokeDiameter) + 1, mWidth2, mHeight2);
        mStrokeMap.Clear();
        const Brush brush(mStrokeDiameter);
        mStrokeMap.Convolve(&mLineMap, centred ? nullptr : &mFillMap, &brush, &r, e.mPlacement == kStrokeOutside);
        break;
    }
    case 14: {
        // Same test as in step 13: when that step drew nothing, the stroke map still holds older
        // contents and must not be composited.
        if (!(mStrokeDiameter >= 1.0f)) break;
        // The diameter counts sub-pixels but is used here as pixels, which is ample: the stroke
        // reaches only a quarter of it.
        const RasterRect r = Grown(mBounds, Trunc(mStrokeDiameter) + 1, mWidth, mHeight);
        const Sampler4XAABoxFilter strokeBox(&mStrokeMap);
        mTarget->CompositeFill(&strokeBox, GetReplacementColor(ps->mStroke->mColour), &r, mMirror);
        break;
    }
    default: break;
    }
}

bool Rasterizer::Step(float timeBudgetMs) {
    // Fast mode runs steps until the budget is spent, at least one per call even with a budget of
    // 0. Otherwise the budget is ignored and one working step runs per call; the call that runs
    // the last one still returns false, and the next returns true.
    if (mFast) {
        const unsigned start = bGetTicker();
        bool done;
        float remaining;
        do {
            DoCurrentStep();
            NextStep();
            done = mStep == kDone;
            remaining = timeBudgetMs - bGetTickerDifference(start);
        } while (!done && remaining > 0.0f);
        return done;
    }
    while (mStep != kDone && !StepRequiresWork()) NextStep();
    if (mStep == kDone) return true;
    DoCurrentStep();
    NextStep();
    return false;
}

float Rasterizer::EstimateCurveLength(const Segment& s) {
    // Three quarters of the control polygon, a cheap starting guess: a straight segment of 100
    // gives 75. DrawPath corrects the step size as it goes.
    return 0.75f * (RasterLength(s.p[0], s.p[1]) + RasterLength(s.p[1], s.p[2]) + RasterLength(s.p[2], s.p[3]));
}

void Rasterizer::DrawPath(const PathSet* ps) {
    mFillMap.Clear();
    mLineMap.Clear();
    for (int path = 0; path < int(ps->mNumPaths); ++path) {
        const int segments = ps->GetNumSegments(path);
        // GetSegment needs a segment in range, so an empty path must stop here.
        if (segments == 0) continue;
        Segment seg;
        ps->GetSegment(path, 0, seg);
        bVector2 first = seg.p[0];
        mProjection.ProjectPoint(first);
        bVector2 current = first;
        for (int j = 0; j < segments; ++j) {
            ps->GetSegment(path, j, seg);
            for (bVector2& p : seg.p) mProjection.ProjectPoint(p);
            CurveP curve(seg);
            float h = 1.0f, t = 0.0f;
            const float e = EstimateCurveLength(seg);
            // Halves the step until it is estimated at one sub-pixel or less: a length of 100
            // takes 7 halvings, h = 1/128, if the depth cap allows. The floor of 0.0001 avoids
            // dividing by zero for a segment shrunk to a point.
            float k = 1.0f / std::max(e, 0.0001f);
            int depth = 0;
            while (k < 1.0f && depth < kMaxFlattenDepth) {
                k *= 2.0f;
                h *= 0.5f;
                curve.LTransform();
                ++depth;
            }
            LineWriter writer;
            // Blocks doubling right after a halving; without it a step near the limits could be
            // halved and doubled forever.
            bool adjusted = false;
            while (t < 1.0f) {
                const bVector2 n = curve.GetEndPoint();
                const float s = (n.x - current.x) * (n.x - current.x) + (n.y - current.y) * (n.y - current.y);
                // s is a squared length, so the limits 1 and 0.25 mean one and half a sub-pixel.
                // The second test makes the last step land on t = 1: from t = 0.75 with h = 0.5,
                // one halving ends it exactly there.
                if ((s >= 1.0f || t + h > 1.0f) && depth < kMaxFlattenDepth) {
                    curve.LTransform();
                    h *= 0.5f;
                    ++depth;
                    adjusted = true;
                } else if (s < 0.25f && t + 2.0f * h <= 1.0f && !adjusted) {
                    // The test on 2h keeps h at 1 or below, so depth, which counts the halvings in
                    // force, cannot drop below 0.
                    curve.LInvTransform();
                    h *= 2.0f;
                    --depth;
                    adjusted = true;
                } else {
                    // At the depth cap a step may still be long: it is drawn as a whole line.
                    const Line piece{current, bVector2(Tame(n.x), Tame(n.y))};
                    if (s >= 1.0f) DrawLine(&mFillMap, piece);
                    else DrawFragment(&mFillMap, piece);
                    mBounds2.ExpandToFit(Trunc(n.x), Trunc(n.y));
                    writer.Write(&mLineMap, Trunc(n.x), Trunc(n.y));
                    // The next piece starts exactly where this one ended, so no row between them
                    // is missed or crossed twice.
                    current = piece.mEnd;
                    curve.ETransform();
                    t += h;
                    adjusted = false;
                }
            }
            writer.Flush(&mLineMap);
        }
        // Rounding can leave the end slightly off the start; closing the gap keeps the row
        // crossings paired.
        DrawLine(&mFillMap, Line{current, first});
    }
    // A shape wholly off the map collapses onto its border here, so the rectangle stays within the
    // map.
    mBounds2.x0 = std::clamp(mBounds2.x0, 0, mWidth2 - 1);
    mBounds2.y0 = std::clamp(mBounds2.y0, 0, mHeight2 - 1);
    mBounds2.x1 = std::clamp(mBounds2.x1, 0, mWidth2 - 1);
    mBounds2.y1 = std::clamp(mBounds2.y1, 0, mHeight2 - 1);
    mBounds.x0 = std::clamp(mBounds2.x0 / 2, 0, mWidth - 1);
    mBounds.y0 = std::clamp(mBounds2.y0 / 2, 0, mHeight - 1);
    // The far side gets one spare pixel: sub-pixel 9 lies in pixel 4, and the bound becomes 5.
    mBounds.x1 = std::clamp(mBounds2.x1 / 2 + 1, 0, mWidth - 1);
    mBounds.y1 = std::clamp(mBounds2.y1 / 2 + 1, 0, mHeight - 1);
    // Every path flips bits in the same map, so the fill must wait until all of them are closed.
    mFillMap.Fill(&mBounds2);
}

void Rasterizer::DrawLine(BitFieldMap* map, const Line& line) { DrawCrossings(map, line, false); }

void Rasterizer::DrawFragment(BitFieldMap* map, const Line& line) { DrawCrossings(map, line, true); }

void Rasterizer::DrawCrossings(BitFieldMap* map, const Line& line, bool fragment) {
    float x0 = Tame(line.mStart.x), y0 = Tame(line.mStart.y), x1 = Tame(line.mEnd.x), y1 = Tame(line.mEnd.y);
    if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
    // Covers the rows in (y0, y1], so a vertex shared by two lines counts once: 2.3 to 3.0 flips
    // row 3, and 3.0 to 5.1 flips rows 4 and 5.
    int Y = int(y0 + 1.0f);
    int rows = int(y1 + 1.0f) - Y;
    if (rows <= 0 || (fragment && rows != 1)) return;
    // A nearly level line can still cross one row; its midpoint then stands in for a slope that
    // would divide by almost zero.
    const bool flat = y1 - y0 < 0.0001f;
    const float slope = flat ? 0.0f : (x1 - x0) / (y1 - y0);
    // Rows off the map flip nothing: start at the first row on it, stop at its end.
    if (Y < 0) {
        // Y is negative, so this drops the rows above the map: Y = -3 with 10 rows leaves 7. A
        // line wholly outside ends with no rows, and the loop does not run.
        rows += Y;
        Y = 0;
    }
    rows = std::min(rows, map->GetHeight() - Y);
    float x = flat ? (x0 + x1) * 0.5f : x0 + slope * (float(Y) - y0);
    // Marks the column after the crossing: x = 4.3 flips column 5. Two crossings on the same bit
    // cancel out.
    for (int i = 0; i < rows; ++i, ++Y, x += slope) map->FlipBit(Trunc(x + 1.0f), Y);
}

} // namespace VinylSystem
