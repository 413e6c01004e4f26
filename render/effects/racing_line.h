// The racing line laid on the road ahead of a player: a 0.8 m ribbon over the
// world's race line, faded by distance and by leaving the road, coloured by
// how far the car is over the line's suggested speed.
#pragma once
#include "foundation/math/bvector.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class View;
struct ePoly;
struct TextureInfo;

// One run of the race line: its first point, its point count and the two
// corners of its box (simulation space).
struct BestLineSpan {
    u32 mFirst;
    u32 mCount;
    bVector3 mA, mB;
};

// The world's race line and road as the display reads them; the world fills
// these (an empty entry: no line, no road). The line is read, never written.
struct BestLineSource {
    // The loaded line's points ((x, z) of the ground plane) and heights (y),
    // count each, and its key (0 while none is loaded).
    bool (*mLine)(const bVector2** points, const float** heights, u32* count, u32* key) = nullptr;
    u32 (*mSpanCount)() = nullptr;
    bool (*mSpan)(u32 index, BestLineSpan* out) = nullptr;
    // The road face closest to q (simulation space): its height at q and its
    // upward normal; false without one.
    bool (*mRoadAt)(const UMath::Vector3& q, float* height, UMath::Vector3* normal) = nullptr;
};
inline constinit BestLineSource gBestLineSource;

struct BestLineNormal {
    bVector3Packed mNormal; // render space
    u32 mValid;             // 1 once taken from the road
    float mHeight;          // the road's simulation y there; the race line itself keeps its own
};

inline constexpr int kBestLineCacheSize = 2000;
extern BestLineNormal* gbest_line_normal; // kBestLineCacheSize records; null before InitBestLine
extern u32 normal_size;

void InitBestLine();
void ResetBestLine(); // a new world: the road heights and the line the cache was sized for are forgotten
void RenderBestLine(View* view);
void GetDistanceOffRoad(float* distance, UMath::Vector3* position);
bool IsVisible(const bVector3& a, const bVector3& b, const bVector3& c, float rangeSquared);
void MakeBestlinePoly(ePoly* poly, const bVector3* current, const bVector3* previous, const bVector3* side, int,
                      unsigned char alpha, float t);

// What one frame's line needs of the players: the first local player's
// position (simulation space) and distance off the road, the driving
// player's suggested speeds (one a point, may be null) and speed (m/s).
struct BestLineDriver {
    UMath::Vector3 mPosition;
    float mOffRoad;
    const float* mSpeeds;
    u32 mSpeedCount;
    float mSpeed;
};
// Draws the line for a driver, past the option and view checks of RenderBestLine.
void DrawBestLine(View* view, const BestLineDriver& driver);

// Pieces of the ribbon's arithmetic: the alpha of a point dist metres from the
// player (0 at 0 and 75 m, 255 at 37.5 m) and the cap for a distance off road.
u8 BestLineDistanceAlpha(float dist);
u8 BestLineAlphaCap(float offRoad);

// Counts and, when set, sees each quad drawn (tests).
extern int gBestLineQuads;
extern void (*gBestLineQuadObserver)(const ePoly& quad);
