// Pooled particle clouds: 50 particles of one emitter collection, aged and
// moved once per frame and drawn as billboards, as a linked trail or as
// models; and the force fields that may take hold of particles meanwhile.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "render/effects/emitter_data.h"

#include <cstddef>

class eView;
class View;

struct EmitterParticle {
    bVector3 mVelocity;     // m/s, render coordinates
    bVector3 mAcceleration;
    float mPosition[3];
    u32 mUV0, mUV1;         // u in the high 16 bits, v in the low, each / 65535
    u16 mLife;              // remaining, 1/1024 s
    u16 mRotation;          // 65536 per turn
    u16 mAnimPhase;         // 65536 per animation cycle
    s16 mForceFieldState;   // -1 free, 0..7 held at that path point, -2 released
    u32 mPacked;            // bit 31 spin negative, 28-30 random, 20-27 size, 12-19 brightness, 4-11 spin (f x 4/255)

    float SizeFactor() const { return float((mPacked >> 20) & 0xFF) * (4.0f / 255.0f); }
    float BrightnessFactor() const { return float((mPacked >> 12) & 0xFF) * (4.0f / 255.0f); }
    float SpinFactor() const { return float((mPacked >> 4) & 0xFF) * (4.0f / 255.0f); }
};
static_assert(sizeof(EmitterParticle) == 64 && offsetof(EmitterParticle, mPosition) == 32 &&
              offsetof(EmitterParticle, mLife) == 52 && offsetof(EmitterParticle, mPacked) == 60);

class IZorbForceField {
public:
    virtual ~IZorbForceField() = default;
    virtual bool IsWithInField(const bBoundBox3D& box) = 0;
    // life: remaining, 1/1024 s; state: the particle's force-field state.
    virtual void Apply(const EmitterDataAttribWrapper* data, bVector3& position, bVector3& velocity,
                       bVector3& acceleration, float& life, short& state, float dt) = 0;
    virtual void Render(View* view) = 0;
};

// Carries small young smoke particles around a wheel well; owned and moved by the tyre code.
class WheelWellForceField : public IZorbForceField {
public:
    static constexpr int kMaxPoints = 8;
    WheelWellForceField(int numPoints, float radius);
    void SetPoint(int i, const bVector3* point); // i outside [0, points) is ignored
    void SetStrength(float s) { mStrength = s; } // the owner sets it every frame
    void ResetBox() { bInitializeBoundingBox(&mBox.mMin, &mBox.mMax); } // before the points are set again
    bool IsWithInField(const bBoundBox3D& box) override;
    void Apply(const EmitterDataAttribWrapper* data, bVector3& position, bVector3& velocity, bVector3& acceleration,
               float& life, short& state, float dt) override;
    void Render(View*) override {}
    static float DistToLineSeg(const bVector3* p, const bVector3* a, const bVector3* b);

private:
    bVector3 mPoints[kMaxPoints]{};
    int mNumPoints;
    float mStrength = 0.0f;
    float mRadius;
    bBoundBox3D mBox;
};

// The force-field list of the manager: a fixed table, in the order added.
struct ForceFieldList {
    static constexpr int kMax = 32;
    IZorbForceField* mFields[kMax]{};
    int mCount = 0;
};

// One vertex pair of a linked trail: the strip builder's input.
struct TrailVertex {
    bVector3 mPosition;
    float mU, mV;
    u32 mColour; // 0xAABBGGRR as the strip builder takes it
};

class ZorbParticleCloud : public bNode {
public:
    static constexpr u32 kMaxParticles = 50;
    static constexpr u32 kStripParticles = 32;

    ZorbParticleCloud();
    void Reset(EmitterDataAttribWrapper* data);
    void AddParticle(const EmitterParticle& p, const EmitterDataAttribWrapper* data);
    void GetParticle(unsigned i, EmitterParticle* out) const { *out = mParticles[i]; }
    void SetParticle(unsigned i, const EmitterParticle& p) { mParticles[i] = p; }
    EmitterParticle& Particle(unsigned i) { return mParticles[i]; }
    void Sort(); // by remaining life, shortest first
    void Update(float dt, const ForceFieldList* fields);
    // Billboards through the platform batch; returns the number queued.
    int Render(eView* view);
    // Strips of at most 32 particles; each strip is handed to emit(first vertex, count).
    // Returns the number of strips.
    template <class Emit>
    int BuildLinkedStrips(const bVector3& cameraPos, Emit emit);
    int RenderLinked(eView* view);
    // One model per particle, placed and tinted from frame memory; returns the number queued.
    int RenderGeometry(eView* view);
    void GetLinkedParticleUpVector(bVector3* out, const bVector3& cameraPos, unsigned i) const;

    u32 GetCount() const { return mCount; }
    bool IsFull() const { return mCount >= kMaxParticles; }
    EmitterDataAttribWrapper* GetData() const { return mData; }
    u32 mUsers = 0;
    const bBoundBox3D& GetBox() const { return mBox; }

    // Colour packed 0xRRGGBBAA and half-size of a particle at its current age.
    void Appearance(const EmitterParticle& p, bVector4& colour, float& size) const;

private:
    EmitterParticle mParticles[kMaxParticles];
    bBoundBox3D mBox;
    u32 mCount = 0;
    EmitterDataAttribWrapper* mData = nullptr;
};

// The axes geometry particles spin about; bits 28-30 of the packed word choose one.
extern const bVector3 ROTATIONAL_AXIS[8];

// What a model particle is tinted with, read by the model draw as the leading
// part of a light context: the nonzero first word keeps the lighting modes off
// it, and the smoke set-up takes the first colour row (0..1, scaled to bytes there).
struct eParticleTint {
    u32 mType; // 2
    u32 mPad[3];
    bVector4 mColour;
};
static_assert(sizeof(eParticleTint) == 32);

// Texture animation over an n x n grid.
unsigned GetAnimatedTextureFrameIndex(unsigned gridSide, unsigned short phase, float framesPerSecond, float dt,
                                      unsigned* newPhase);
void GetAnimatedUVs(unsigned gridSide, int frame, unsigned* uv0, unsigned* uv1);
void GET_UVS(unsigned uv0, unsigned uv1, float& uMin, float& vMin, float& uMax, float& vMax);
bool GetConstraintBasis(u32 constraint, bVector4& x, bVector4& y, unsigned short angle, const bMatrix4* viewMatrix);
// Packs 0..1 components as 0xRRGGBBAA after scaling by 255 and clamping.
u32 PackColour(const bVector4& c);

template <class Emit>
int ZorbParticleCloud::BuildLinkedStrips(const bVector3& cameraPos, Emit emit) {
    if (mCount < 2) return 0;
    Sort();
    // Oldest first: the shortest remaining life leads the trail.
    TrailVertex verts[kStripParticles * 2];
    int strips = 0;
    u32 first = 0;
    while (first + 1 < mCount) {
        const u32 end = first + kStripParticles < mCount ? first + kStripParticles : mCount;
        int n = 0;
        for (u32 i = first; i < end; ++i) {
            const EmitterParticle& p = mParticles[i];
            bVector4 c;
            float size;
            Appearance(p, c, size);
            if (i == 0 || i == mCount - 1) c.w = 0.0f;
            const u32 rgba = PackColour(c);
            const u32 abgr = (rgba & 0xFF) << 24 | ((rgba >> 8) & 0xFF) << 16 | ((rgba >> 16) & 0xFF) << 8 | rgba >> 24;
            bVector3 up;
            GetLinkedParticleUpVector(&up, cameraPos, i);
            up = bScale(up, size);
            const bVector3 pos(p.mPosition[0], p.mPosition[1], p.mPosition[2]);
            const float u = float((i - first) & 1);
            verts[n++] = {bAdd(pos, up), u, 0.0f, abgr};
            verts[n++] = {bSub(pos, up), u, 1.0f, abgr};
        }
        emit(verts, n);
        ++strips;
        if (end == mCount) break;
        first = end - 1; // the next strip starts again at this one's last particle
    }
    return strips;
}
