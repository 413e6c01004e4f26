// The cached drawing of one front-end object: its transform, its texture and
// its quads in the renderer's quad format, filled when the object changes and
// otherwise only submitted again. Render objects and quads come from fixed
// slot pools, so a frame allocates nothing from the general heap; quads past
// the main pool come from an overflow pool that lives only while it is used.
#pragma once
#include "fe/engine/core/fe_types.h"
#include "foundation/math/bvector.h"
#include "render/assets/texture_pack.h"
#include "render/engine/screen_quad.h"

#include <cstddef>

class FEObject;
class SlotPool;

struct FERenderPoly {
    static constexpr u8 kBlendPlain = 1, kBlendMasked = 5;

    FERenderPoly* mNext = nullptr;
    eTexture mTexture; // empty: the render object's texture is used
    eTexture mMask;
    ePoly mPoly;
    u8 mBlend = kBlendPlain;

    // Corners in the order (x0, y0), (x1, y0), (x1, y1), (x0, y1), each through the matrix.
    void SetVertices(float x0, float y0, float x1, float y1, float z, const bMatrix4& matrix);
    void SetUVs(float u0, float v0, float u1, float v1);
    void SetUVsMask(const float uvs[8]);
};

class FERenderObject {
public:
    static constexpr int kObjectSlots = 384;
    static constexpr int kPolySlots = 840;
    static constexpr int kOverflowPolySlots = 512;
    static constexpr u32 kBuilt = 0x2;

    // The two main pools (the object renderer makes them once).
    static void Initialize();
    static bool IsInitialized();
    // Tests: every render object must be gone first.
    static void Shutdown();
    // Tests: the pools went with the heap they came from.
    static void ForgetPoolsForTests();
    // Where quads go; empty: to the renderer (tests and tools record them instead).
    static void (*sSubmit)(const ePoly& poly, TextureInfo* texture, TextureInfo* mask);
    // True when no frame of the run is seen and nothing records the quads:
    // their corners, coordinates and colours then have no reader, though the
    // quads themselves are still taken from the pools, as the heap shows.
    static bool QuadsUnread();

    // From the slot pool; from the front end's memory pool when that is full.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    FERenderObject(FEObject* object, TextureInfo* texture);
    ~FERenderObject() { Clear(); }
    FERenderObject(const FERenderObject&) = delete;
    FERenderObject& operator=(const FERenderObject&) = delete;

    // A quad with the render object's texture, corners through the matrix.
    void AddPoly(const u32 colours[4], float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1,
                 float v1);
    // A quad with its own texture and a mask whose coordinates are given corner by corner.
    void AddPolyWithRotatedMask(const u32 colours[4], TextureInfo* texture, TextureInfo* mask, float x0, float y0,
                                float x1, float y1, float z, float u0, float v0, float u1, float v1,
                                const float maskUVs[8]);
    // Submits every quad in one front-end batch; the object counts as built.
    void Render();
    // Frees every quad; not built, render count 0.
    void Clear();

    bool IsBuilt() const { return (mFlags & kBuilt) != 0; }
    int GetPolyCount() const { return mNumPolys; }
    int GetRenderCount() const { return mRenderCount; }
    const FERenderPoly* GetFirstPoly() const { return mHead; }
    void SetTexture(TextureInfo* texture) { mTexture = texture; }
    TextureInfo* GetTexture() const { return mTexture.GetTextureInfo(); }

    FEObject* mObject;
    bMatrix4 mMatrix; // the object's full transform

private:
    FERenderPoly* NewPoly();
    u32 mFlags = 0;
    int mRenderCount = 0;
    eTexture mTexture;
    FERenderPoly* mHead = nullptr;
    FERenderPoly* mTail = nullptr;
    int mNumPolys = 0;
};

// The pools as they stand (tests and traces).
namespace FERenderPools {
SlotPool* Objects();
SlotPool* Polys();
SlotPool* Overflow(); // null while no quad overflows
int HeapObjects();    // render objects living in the memory pool
} // namespace FERenderPools

// Halves each channel (toward zero) and packs 0xRRGGBBAA, 0x80 full intensity.
u32 FEngColorToEpolyColor(const FEColor& colour);
// 0 for 0; else the smallest power of two >= n, never below 2.
u32 next_power_of_2(u32 n);
