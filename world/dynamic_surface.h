// Dynamic surfaces: short-lived round patches (puddles and similar) laid on
// the ground at run time. Each grows or shrinks and fades along curves over a
// lifetime drawn between two limits, and while it lasts a wheel over it takes
// its simulation surface in place of the road's. At most 64 live at once.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

class SimSurface;
struct TextureInfo;

namespace Attrib::Gen {

// The fixed layout of class "dynamicsurface".
struct DynamicSurfaceLayout {
    float mSizeCurve[4];   // cubic Bezier control points over the patch's age (0 at birth, 1 at expiry)
    float mColourCurve[4]; // the same for the colour
    RefSpec mSurface;      // the simulation surface laid down; collection key 0: never found by queries
    u32 mTextureHash;
    float mStartSize;      // radius, m
    float mEndSize;        // radius, m
    float mMinLifetime;    // s
    float mMaxLifetime;    // s
    u32 mStartColour;      // four 8-bit channels from the most significant byte down
    u32 mEndColour;        // same packing
};
static_assert(sizeof(DynamicSurfaceLayout) == 72 && offsetof(DynamicSurfaceLayout, mColourCurve) == 16 &&
              offsetof(DynamicSurfaceLayout, mSurface) == 32 && offsetof(DynamicSurfaceLayout, mTextureHash) == 44 &&
              offsetof(DynamicSurfaceLayout, mStartSize) == 48 && offsetof(DynamicSurfaceLayout, mEndSize) == 52 &&
              offsetof(DynamicSurfaceLayout, mMinLifetime) == 56 && offsetof(DynamicSurfaceLayout, mMaxLifetime) == 60 &&
              offsetof(DynamicSurfaceLayout, mStartColour) == 64 && offsetof(DynamicSurfaceLayout, mEndColour) == 68);

class dynamicsurface : public Accessor<stringhash32("dynamicsurface"), DynamicSurfaceLayout> {
public:
    using Accessor::Accessor;
};

} // namespace Attrib::Gen

namespace DynamicSurface {

constexpr int kMaxPatches = 64;
// A point is covered only within this height band around a patch's centre (m, both ends excluded).
constexpr float kCoverBelow = 0.5f;
constexpr float kCoverAbove = 2.5f;

namespace Internal {

// One patch, from the slot pool "DynamicSurface". Holds native pointers, so it
// is larger than on the console; it never lies in a file.
struct Node : public bTNode<Node> {
    static constexpr u32 kSizeChanges = 0x1;   // start and end size differ by more than 0.000001
    static constexpr u32 kColourChanges = 0x2; // start and end colour differ
    static constexpr u32 kQueryable = 0x4;     // has a surface collection key; entered in the bound lists

    explicit Node(const Attrib::Gen::dynamicsurface& attributes) : mAttributes(attributes) {}

    Attrib::Gen::dynamicsurface mAttributes;
    // Quaternion, render space: a random turn about up, then the turn from up to the ground normal.
    UMath::Vector4 mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};          // simulation space
    float mRemaining = 0.0f;   // s
    TextureInfo* mTexture = nullptr; // looked up when made, for drawing; null when not loaded then
    float mLifetime = 0.0f;    // s, between the shortest and the longest lifetime
    float mReach = 0.0f;       // m: the larger of start and end size
    u32 mColour = 0;           // packed like the attribute colours
    float mSize = 0.0f;        // m: the current radius
    int mMatchCount = 0;       // used only during a query
    u32 mFlags = 0;
};

} // namespace Internal

// Creates the slot pool; once at start-up (again: the live patches go).
void Init();
// Makes a patch at a ground point with its normal (simulation space). With 64
// alive, the one with the least remaining time goes first; without an
// attribute collection nothing more happens.
void Create(const UMath::Vector3& position, const UMath::Vector3& normal,
            const Attrib::Gen::dynamicsurface& attributes);
// When a patch covers position (simulation space), rebinds surface to its
// surface collection and returns true; else false, surface unchanged.
bool Query(const UMath::Vector3& position, SimSurface& surface);
// Ages every patch by dt seconds; once a frame from the render services.
void Update(float dt);
// Deletes every patch.
void Reset();

// The patch that covers position (the one with the most remaining time), or null.
const Internal::Node* FindFirst(const UMath::Vector3& position);
// Live patches, and the first in order of remaining time (shortest first; then GetNext, until EndOfList).
int GetCount();
const Internal::Node* GetFirst();
const Internal::Node* EndOfList();
// Queries made since start (wheels ask only when their flags say so).
unsigned GetQueryCount();

// Deletes every patch and the slot pool (before a test resets the heap).
void ShutdownForTests();

} // namespace DynamicSurface
