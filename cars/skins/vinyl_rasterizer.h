// The vector vinyl rasteriser: paints one vinyl into a target bitmap through
// a 2-D transform, its work cut into numbered steps per path set so the skin
// composer can spread it over frames. Curves are flattened by adaptive
// forward differencing into a 1-bit edge map at twice the target resolution,
// filled by scanline parity and resolved by 2 x 2 sub-pixel sampling.
#pragma once
#include "cars/skins/vinyl_bitmap.h"
#include "cars/skins/vinyl_data.h"
#include "cars/skins/vinyl_transform.h"

// Nonzero: drop shadows are skipped (a debug switch; 0 at start).
extern int gRasterizerDisableDropShadow;

namespace VinylSystem {

struct Projection {
    float mScaleX = 1.0f, mScaleY = 1.0f;
    VinylTransform mTransform;
    void Initialize(int w, int h, const VinylTransform& t) {
        mScaleX = float(w), mScaleY = float(h), mTransform = t;
    }
    void ProjectPoint(bVector2& p) const;
};

// The forward-difference state of one cubic, per axis (third, second, first
// difference, position).
struct CurveP {
    static const float m_pBezierToOptimal[4][4];
    static const float m_pCurveLTransform[4][4];    // halves the step
    static const float m_pCurveLInvTransform[4][4]; // doubles the step
    float mX[4], mY[4];

    explicit CurveP(const Segment& s);
    static void PreMulMatrix(const float (&m)[4][4], float (&v)[4]);
    void LTransform();
    void LInvTransform();
    void ETransform();
    bVector2 GetEndPoint() const { return bVector2(mX[3] + mX[2], mY[3] + mY[2]); }
};

struct Line {
    bVector2 mStart, mEnd;
};

// A thin 8-connected outline: drops the corner between two diagonal neighbours.
class LineWriter {
public:
    void Write(BitFieldMap* map, int x, int y);
    void Flush(BitFieldMap* map);

private:
    int mOlderX = -1, mOlderY = -1, mLastX = -1, mLastY = -1;
};

class Rasterizer {
public:
    static constexpr int kDone = 15;
    // Flattening halves a step at most this often: a huge coordinate still ends,
    // drawn in steps of up to 2^-16 of its segment.
    static constexpr int kMaxFlattenDepth = 16;

    void Initialize(int width, int height);
    bool SetFillBuffer(void* buffer, int size) { return mFillMap.SetBuffer(buffer, size); }
    bool SetLineBuffer(void* buffer, int size) { return mLineMap.SetBuffer(buffer, size); }
    bool SetStrokeBuffer(void* buffer, int size) { return mStrokeMap.SetBuffer(buffer, size); }
    bool SetBlendBuffer(void* buffer, int size) { return mBlendMap.SetBuffer(buffer, size); }
    int SubPixelBufferSize() const { return mFillMap.BufferSize(); } // each of the fill, line and stroke maps
    int BlendBufferSize() const { return mBlendMap.BufferSize(); }
    void SetReplacementColors(const ColorPlat* from, const ColorPlat* to, int count); // count <= 4
    void SetTarget(IBitMap* target) { mTarget = target; }
    void SetVinyl(Vinyl* vinyl) { mVinyl = vinyl; }
    void SetTransform(const VinylTransform& t) { mTransform = t; }
    void SetMirror(bool mirror) { mMirror = mirror; }
    void SetFast(bool fast) { mFast = fast; }
    void SetFastColor(ColorPlat c) { mFastColour = c; }

    // True when the whole vinyl is done. Outside fast mode one step with work
    // per call; in fast mode as many as fit in the budget (milliseconds).
    bool Step(float timeBudgetMs);
    void NextStep();
    bool StepRequiresWork() const;
    void DoCurrentStep();
    void DrawPath(const PathSet* pathSet);
    void DrawLine(BitFieldMap* map, const Line& line);
    void DrawFragment(BitFieldMap* map, const Line& line);
    static float EstimateCurveLength(const Segment& s);
    ColorPlat GetReplacementColor(ColorPlat c) const;

    int GetStep() const { return mStep; }
    int GetPathSetIndex() const { return mPathSet; }
    // The step (and its path set) the last DoCurrentStep with work ran; -1 before any.
    int LastStep() const { return mLastStep; }
    int LastPathSet() const { return mLastPathSet; }
    float GetPixelScale() const { return mPixelScale; }
    const RasterRect& GetBounds() const { return mBounds; }
    const BitFieldMap& FillMap() const { return mFillMap; }
    const BitFieldMap& LineMap() const { return mLineMap; }

private:
    const PathSet* CurrentPathSet() const;
    void DrawCrossings(BitFieldMap* map, const Line& line, bool fragment);
    RasterRect Grown(const RasterRect& r, int by, int w, int h) const;

    int mWidth = 0, mHeight = 0, mWidth2 = 0, mHeight2 = 0;
    float mPixelScale = 1.0f; // target pixels per unit of the vinyl's diagonal
    IBitMap* mTarget = nullptr;
    Vinyl* mVinyl = nullptr;
    VinylTransform mTransform;
    bool mMirror = false;
    bool mFast = false;
    ColorPlat mFastColour = 0xFFFFFFFFu;
    BitFieldMap mFillMap, mLineMap, mStrokeMap;
    FloatMap mBlendMap;
    Projection mProjection;
    RasterRect mBounds2{65535, 65535, 0, 0};
    RasterRect mBounds{65535, 65535, 0, 0};
    ColorPlat mFrom[4] = {}, mTo[4] = {};
    int mNumReplacements = 0;
    int mStep = 0;
    int mPathSet = 0;
    RasterRect mEffectRect{0, 0, 0, 0};
    float mStrokeDiameter = 0.0f; // sub-pixels, from step 13 for step 14
    int mLastStep = -1, mLastPathSet = -1;
};

} // namespace VinylSystem
