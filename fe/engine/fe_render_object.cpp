// Cached render objects and their quads, from the front end's slot pools.
#include "fe/engine/fe_render_object.h"

#include "fe/engine/core/fe_memory.h"
#include "foundation/memory/slot_pool.h"
#include "render/engine/display.h"

#include <new>

namespace {

// Builds an object's quads once, keeps them in a linked list and draws them on each Render until
// Clear gives them back. Objects and quads come from two shared pools made on first use. When
// those are full, objects fall back to the heap and quads to an overflow pool that lasts until its
// last quad is returned. Freeing works out the origin from the pool's slot number, so the pools
// must outlive what was taken from them.
SlotPool* sObjects = nullptr;
SlotPool* sPolys = nullptr;
SlotPool* sOverflow = nullptr;
int sHeapObjects = 0;

} // namespace

SlotPool* FERenderPools::Objects() { return sObjects; }
SlotPool* FERenderPools::Polys() { return sPolys; }
SlotPool* FERenderPools::Overflow() { return sOverflow; }
int FERenderPools::HeapObjects() { return sHeapObjects; }

void FERenderObject::Initialize() {
    if (!sObjects) sObjects = bNewSlotPool(int(sizeof(FERenderObject)), kObjectSlots, "FERenderObjectSlotPool", 0);
    if (!sPolys) sPolys = bNewSlotPool(int(sizeof(FERenderPoly)), kPolySlots, "FERenderPolySlotPool", 0);
}

bool FERenderObject::IsInitialized() { return sObjects != nullptr; }

void FERenderObject::Shutdown() {
    bDeleteSlotPool(sOverflow);
    bDeleteSlotPool(sPolys);
    bDeleteSlotPool(sObjects);
    sOverflow = sPolys = sObjects = nullptr;
    sHeapObjects = 0;
}

// Drops the pointers without freeing the pools, so the next allocation makes new ones. Objects
// still alive would afterwards be taken for heap blocks.
void FERenderObject::ForgetPoolsForTests() {
    sOverflow = sPolys = sObjects = nullptr;
    sHeapObjects = 0;
}

void (*FERenderObject::sSubmit)(const ePoly&, TextureInfo*, TextureInfo*) = nullptr;

// True when nobody would look at the quads: no submit hook is set and no frame was seen. The quads
// are then still allocated and counted, but carry no corners, texture coordinates or colours.
bool FERenderObject::QuadsUnread() { return !sSubmit && eNoFrameSeen(); }

void* FERenderObject::operator new(size_t size) {
    if (!sObjects) Initialize();
    if (void* slot = bMalloc(sObjects)) return slot;
    // The pool is full. The count covers live heap objects, and operator delete takes it down
    // again.
    ++sHeapObjects;
    return FEngMallocAligned(int(size), int(alignof(FERenderObject)));
}

void FERenderObject::operator delete(void* p) {
    if (!p) return;
    // A slot number below zero means the pointer is not from the pool, so it goes back to the
    // heap.
    if (sObjects && sObjects->GetSlotNumber(p) >= 0) {
        bFree(sObjects, p);
        return;
    }
    --sHeapObjects;
    FEngFree(p);
}

FERenderObject::FERenderObject(FEObject* object, TextureInfo* texture) : mObject(object) {
    bIdentity(&mMatrix);
    mTexture = texture;
}

// Appends at the tail, so Render draws quads in the order they were added and later ones lie on
// top.
FERenderPoly* FERenderObject::NewPoly() {
    if (!sPolys) Initialize();
    void* slot = bMalloc(sPolys); // the main pool never grows
    if (!slot) {
        if (!sOverflow) {
            sOverflow = bNewSlotPool(int(sizeof(FERenderPoly)), kOverflowPolySlots, "FERenderPolySlotPoolOverflow", 0);
            sOverflow->ClearFlag(SLOTPOOL_FLAG_4);
        }
        slot = bOMalloc(sOverflow);
    }
    FERenderPoly* poly = new (slot) FERenderPoly();
    if (mTail)
        mTail->mNext = poly;
    else
        mHead = poly;
    mTail = poly;
    ++mNumPolys;
    return poly;
}

// The corners go through mMatrix now, not at draw time, so the matrix must be set first; changing
// it later leaves existing quads where they are.
void FERenderObject::AddPoly(const u32 colours[4], float x0, float y0, float x1, float y1, float z, float u0, float v0,
                             float u1, float v1) {
    FERenderPoly* poly = NewPoly();
    poly->mBlend = FERenderPoly::kBlendPlain;
    poly->mPoly.mFlags = 1;
    if (QuadsUnread()) return;
    poly->SetVertices(x0, y0, x1, y1, z, mMatrix);
    poly->SetUVs(u0, v0, u1, v1);
    for (int i = 0; i < 4; ++i) poly->mPoly.mColours[i] = colours[i];
}

// The quad carries its own texture, which Render prefers to the object's. The mask has a free
// coordinate pair for each corner, so it can turn while the quad and its picture stay put.
void FERenderObject::AddPolyWithRotatedMask(const u32 colours[4], TextureInfo* texture, TextureInfo* mask, float x0,
                                            float y0, float x1, float y1, float z, float u0, float v0, float u1,
                                            float v1, const float maskUVs[8]) {
    FERenderPoly* poly = NewPoly();
    poly->mTexture = texture;
    poly->mMask = mask;
    poly->mBlend = FERenderPoly::kBlendMasked;
    poly->mPoly.mFlags = 1;
    if (QuadsUnread()) return;
    poly->SetVertices(x0, y0, x1, y1, z, mMatrix);
    poly->SetUVs(u0, v0, u1, v1);
    poly->SetUVsMask(maskUVs);
    for (int i = 0; i < 4; ++i) poly->mPoly.mColours[i] = colours[i];
}

void FERenderObject::Render() {
    // With no display the quads would go only to the graphics calls: the
    // object is still built and counted, as what the game reads of it.
    if (QuadsUnread()) {
        mFlags |= kBuilt;
        ++mRenderCount;
        return;
    }
    // The front end draws in screen space: the quads ignore the view.
    eViewPlatInterface::FEBeginBatchRender(0);
    for (FERenderPoly* p = mHead; p; p = p->mNext) {
        TextureInfo* texture = p->mTexture.GetTextureInfo() ? p->mTexture.GetTextureInfo() : mTexture.GetTextureInfo();
        // The hook, when set, receives the quads in place of the graphics calls, with a null mask
        // for plain ones.
        if (sSubmit)
            sSubmit(p->mPoly, texture, p->mMask.GetTextureInfo());
        else if (TextureInfo* mask = p->mMask.GetTextureInfo())
            eViewPlatInterface::FERender(nullptr, &p->mPoly, texture, mask, 0);
        else
            eViewPlatInterface::FERender(nullptr, &p->mPoly, texture, 0);
    }
    eViewPlatInterface::FEEndBatchRender();
    mFlags |= kBuilt;
    ++mRenderCount;
}

void FERenderObject::Clear() {
    while (FERenderPoly* p = mHead) {
        // The next link is read before the quad is destroyed.
        mHead = p->mNext;
        p->~FERenderPoly();
        if (sPolys && sPolys->GetSlotNumber(p) >= 0) {
            bFree(sPolys, p);
        } else if (sOverflow) {
            bFree(sOverflow, p);
            // The overflow pool is shared by all objects. If two of them hold 3 quads each in it,
            // the first Clear leaves 3 and the second removes the pool.
            if (sOverflow->CountAllocatedSlots() == 0) {
                bDeleteSlotPool(sOverflow);
                sOverflow = nullptr;
            }
        }
    }
    mTail = nullptr;
    mNumPolys = 0;
    mFlags &= ~kBuilt;
    mRenderCount = 0;
}

void FERenderPoly::SetVertices(float x0, float y0, float x1, float y1, float z, const bMatrix4& matrix) {
    // Corners run round the rectangle, and SetUVs and SetUVsMask use the same order, so corner i
    // matches in all three.
    const bVector3 corners[4] = {bVector3(x0, y0, z), bVector3(x1, y0, z), bVector3(x1, y1, z), bVector3(x0, y1, z)};
    for (int i = 0; i < 4; ++i) {
        bVector3 out;
        bMulMatrix(&out, &matrix, &corners[i]);
        mPoly.mCorners[i][0] = out.x;
        mPoly.mCorners[i][1] = out.y;
        mPoly.mCorners[i][2] = out.z;
        mPoly.mCorners[i][3] = 0.0f;
    }
}

void FERenderPoly::SetUVs(float u0, float v0, float u1, float v1) {
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
        mPoly.mUV[i][0] = uv[i][0];
        mPoly.mUV[i][1] = uv[i][1];
    }
}

void FERenderPoly::SetUVsMask(const float uvs[8]) {
    for (int i = 0; i < 4; ++i) {
        // Corner 2, for example, takes uvs[4] and uvs[5].
        mPoly.mUV1[i][0] = uvs[2 * i];
        mPoly.mUV1[i][1] = uvs[2 * i + 1];
    }
}

// Moves alpha from the top byte to the bottom and halves each channel, rounding down: 0x80FFFFFF
// becomes 0x7F7F7F40.
u32 FEngColorToEpolyColor(const FEColor& colour) {
    const FEColor c{u32(colour)}; // clamped to 0..255 per channel first
    return (u32(c.r / 2) << 24) | (u32(c.g / 2) << 16) | (u32(c.b / 2) << 8) | u32(c.a / 2);
}

// Gives the smallest power of two not below n, but at least 2: 1 gives 2, 5 gives 8, 64 stays 64,
// and 0 stays 0. Above 0x80000000 it stops at that value, since one more shift would make p zero
// and the loop endless.
u32 next_power_of_2(u32 n) {
    if (n == 0) return 0;
    u32 p = 2;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}
