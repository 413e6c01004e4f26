// Particle clouds: ageing and moving the particles of one cloud, texture
// animation, the billboard and trail drawing, and the wheel-well field.
#include "render/effects/particle_cloud.h"

#include "foundation/math/bmath.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/effects/emitter_system.h"
#include "render/engine/frame_memory.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/light_context.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"

#include <algorithm>

namespace {

// The empty box is inside out, minimum above maximum, so the first GrowBox pulls both corners onto
// its point and Overlap finds it touching nothing.
void EmptyBox(bBoundBox3D& b) {
    b.mMin = bVector3(1e30f, 1e30f, 1e30f);
    b.mMax = bVector3(-1e30f, -1e30f, -1e30f);
}

void GrowBox(bBoundBox3D& b, const float p[3]) {
    b.mMin.x = bMin(b.mMin.x, p[0]), b.mMin.y = bMin(b.mMin.y, p[1]), b.mMin.z = bMin(b.mMin.z, p[2]);
    b.mMax.x = bMax(b.mMax.x, p[0]), b.mMax.y = bMax(b.mMax.y, p[1]), b.mMax.z = bMax(b.mMax.z, p[2]);
}

// Boxes that only share a face count as overlapping. An EmptyBox result fails at the first test,
// since its minimum of 1e30 lies above any ordinary maximum.
bool Overlap(const bBoundBox3D& a, const bBoundBox3D& b) {
    return a.mMin.x <= b.mMax.x && b.mMin.x <= a.mMax.x && a.mMin.y <= b.mMax.y && b.mMin.y <= a.mMax.y &&
           a.mMin.z <= b.mMax.z && b.mMin.z <= a.mMax.z;
}

// Divides as integers after scaling: 90 gives 5898240 / 360 = 16384. Negative angles wrap, so -90
// becomes 49152, the same as 270. The product must fit an int, which holds for magnitudes below
// 32768 degrees.
u16 DegreesToAngle(float degrees) { return u16(unsigned(int(65536.0f * degrees) / 360)); }

float AngleToDegrees(u16 a) { return float(a) * (360.0f / 65536.0f); }

} // namespace

// Unit vectors, exactly eight of them because RenderGeometry indexes with three bits. A shorter
// table would be read past its end.
const bVector3 ROTATIONAL_AXIS[8] = {
    {-0.150451f, 0.843678f, 0.515337f},    {-0.868783f, 0.280418f, -0.408144f},
    {0.990398f, 0.116988f, 0.0736539f},    {-0.0498141f, 0.969392f, -0.240413f},
    {-0.493831f, 0.858213f, -0.140006f},   {0.0102103f, -0.00776249f, -0.999918f},
    {-0.0723008f, 0.119382f, 0.990212f},   {-0.737889f, 0.454359f, -0.499076f},
};

// RenderGeometry hands an eParticleTint to the draw as an eLightContext, so the colour must lie at
// the same offset in both.
static_assert(offsetof(eLightContext, mColours) == offsetof(eParticleTint, mColour));

bVector4 GetFloatColor(u32 c) {
    return bVector4(float(c >> 24) / 255.0f, float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                    float(c & 0xFF) / 255.0f);
}

// Takes x as the top byte, the same order GetFloatColor unpacks. Fractions are cut, not rounded:
// 0.5 gives 127. The clamp comes before the conversion so that an overbright component cannot
// spill into its neighbour's byte.
u32 PackColour(const bVector4& c) {
    auto b = [](float v) { return u32(bClamp(v * 255.0f, 0.0f, 255.0f)); };
    return b(c.x) << 24 | b(c.y) << 16 | b(c.z) << 8 | b(c.w);
}

// Turns the four Bezier keys of colour and size into polynomial coefficients, row 0 for t cubed
// down to row 3 for the constant. At t = 0 the curve is key 0 and at t = 1 it is key 3; the middle
// keys only bend it. ColourAt and SizeAt read nothing but these coefficients, so this must run
// again after a key changes.
void EmitterDataAttribWrapper::CalculateBases() {
    static constexpr float kBasis[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
    bVector4 keys[4];
    for (int k = 0; k < 4; ++k) keys[k] = GetFloatColor(mData.mColour[3 - k]); // key 0 is stored last
    for (int r = 0; r < 4; ++r) {
        float acc[4] = {0, 0, 0, 0};
        float size = 0.0f;
        for (int k = 0; k < 4; ++k) {
            acc[0] += kBasis[r][k] * keys[k].x;
            acc[1] += kBasis[r][k] * keys[k].y;
            acc[2] += kBasis[r][k] * keys[k].z;
            acc[3] += kBasis[r][k] * keys[k].w;
            // The halving makes SizeAt return a half-size. Size keys are taken in stored order,
            // unlike the colours. Four equal keys of 0.6 leave only the constant term, 0.3.
            size += kBasis[r][k] * mData.mSizeKeys[k] * 0.5f;
        }
        for (int c = 0; c < 4; ++c) mColourCoeffs[r][c] = acc[c];
        mSizeCoeffs[r] = size;
    }
}

// For t within 0..1 the result stays between the key colours. t is not clamped: a particle with
// more life left than the emitter's life gives a negative t and is extrapolated.
bVector4 EmitterDataAttribWrapper::ColourAt(float t) const {
    const float w[4] = {t * t * t, t * t, t, 1.0f};
    float c[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) c[k] += w[r] * mColourCoeffs[r][k];
    return bVector4(c[0], c[1], c[2], c[3]);
}

float EmitterDataAttribWrapper::SizeAt(float t) const {
    return ((mSizeCoeffs[0] * t + mSizeCoeffs[1]) * t + mSizeCoeffs[2]) * t + mSizeCoeffs[3];
}

unsigned GetAnimatedTextureFrameIndex(unsigned n, unsigned short phase, float fps, float dt, unsigned* newPhase) {
    const unsigned frames = n * n;
    if (frames == 0) {
        *newPhase = phase;
        return 0;
    }
    // One full cycle of the grid is 65535 phase units. With 4 frames, 8 frames a second and dt
    // 0.125 s the step is int(16383.75) = 16383.
    const int step = int(65535.0f * dt * fps / float(frames));
    int next = int(phase) + step;
    // The wrap looks one step ahead. From phase 49149 with step 16383, next is 65532, but 49149 +
    // 32766 passes 65535, so next becomes -3 and the mask below turns it into 65533, still in the
    // last frame.
    if (int(phase) + 2 * step > 65535) next -= 65535;
    *newPhase = unsigned(next) & 0xFFFF;
    // Dividing by 65536 and not 65535 keeps the index below the frame count: phase 65535 with 4
    // frames gives 3.99 and so 3.
    return unsigned(float(*newPhase) / 65536.0f * float(frames));
}

void GET_UVS(unsigned uv0, unsigned uv1, float& uMin, float& vMin, float& uMax, float& vMax) {
    uMin = float(uv0 >> 16) / 65535.0f, vMin = float(uv0 & 0xFFFF) / 65535.0f;
    uMax = float(uv1 >> 16) / 65535.0f, vMax = float(uv1 & 0xFFFF) / 65535.0f;
}

// Narrows the rectangle passed in to one cell, counting frames along u first and then v. The input
// is overwritten, so a caller must put the full rectangle back before each call or the cells
// shrink call by call.
void GetAnimatedUVs(unsigned n, int frame, unsigned* uv0, unsigned* uv1) {
    if (n == 0) return;
    float uMin, vMin, uMax, vMax;
    GET_UVS(*uv0, *uv1, uMin, vMin, uMax, vMax);
    // The width in u serves as cell size for the rows too, so the rectangle has to be square in
    // uv.
    const float cell = (uMax - uMin) / float(n);
    const int row = frame / int(n), column = frame - row * int(n);
    auto pack = [](float u, float v) { return unsigned(int(65535.0f * u)) << 16 | (unsigned(int(65535.0f * v)) & 0xFFFF); };
    *uv0 = pack(uMin + float(column) * cell, vMin + float(row) * cell);
    *uv1 = pack(uMin + float(column + 1) * cell, vMin + float(row + 1) * cell);
}

// Cases 3, 5 and 6 give axes in the yz, xz and xy planes, turned by angle. With case 6 and a
// quarter turn (16384), x is about (0, 1, 0) and y about (-1, 0, 0). On false, x and y are left
// unwritten, so the caller has to look at the result before using them.
bool GetConstraintBasis(u32 constraint, bVector4& x, bVector4& y, unsigned short angle, const bMatrix4* view) {
    float c = 1.0f, s = 0.0f;
    if (angle != 0) bSinCos(&s, &c, angle);
    switch (constraint) {
    case 3: x = bVector4(0, c, s, 0), y = bVector4(0, -s, c, 0); return true;
    case 5: x = bVector4(c, 0, -s, 0), y = bVector4(s, 0, c, 0); return true;
    case 6: x = bVector4(c, s, 0, 0), y = bVector4(-s, c, 0, 0); return true;
    // Uses the first two columns of the view's rotation part, both turned about the z axis by the
    // angle. Without a view there is nothing to build them from.
    case 8: {
        if (!view) return false;
        const float(*r)[4] = view->Rows();
        const bVector4 a(r[0][0], r[1][0], r[2][0], 0.0f), b(r[0][1], r[1][1], r[2][1], 0.0f);
        x = bVector4(a.x * c - a.y * s, a.x * s + a.y * c, a.z, 0.0f);
        y = bVector4(b.x * c - b.y * s, b.x * s + b.y * c, b.z, 0.0f);
        return true;
    }
    default: return false;
    }
}

ZorbParticleCloud::ZorbParticleCloud() { EmptyBox(mBox); }

// The old particles stay in the array; mCount alone decides which entries are live. mUsers is not
// touched.
void ZorbParticleCloud::Reset(EmitterDataAttribWrapper* data) {
    mData = data;
    mCount = 0;
    EmptyBox(mBox);
}

// A particle beyond the fiftieth is dropped silently, so callers that care ask IsFull first.
// Growing the box here lets the next Update test fields against particles that have never been
// moved.
void ZorbParticleCloud::AddParticle(const EmitterParticle& p, const EmitterDataAttribWrapper*) {
    if (mCount >= kMaxParticles) return;
    mParticles[mCount++] = p;
    GrowBox(mBox, p.mPosition);
}

// Stable, because particles with the same remaining tick count are common and swapping them
// between frames would make a trail fold back on itself.
void ZorbParticleCloud::Sort() {
    std::stable_sort(mParticles, mParticles + mCount,
                     [](const EmitterParticle& a, const EmitterParticle& b) { return a.mLife < b.mLife; });
}

// Ages, animates and moves each particle, closing gaps in place: kept never runs ahead of i, so no
// unread entry is overwritten and the survivors keep their order.
void ZorbParticleCloud::Update(float dt, const ForceFieldList* fields) {
    if (mCount == 0 || !mData) return;
    IZorbForceField* touching[ForceFieldList::kMax];
    int numTouching = 0;
    if (fields)
        for (int i = 0; i < fields->mCount; ++i)
            if (fields->mFields[i]->IsWithInField(mBox)) touching[numTouching++] = fields->mFields[i];
    // Emptied only after the field tests above, which need the box of the positions before this
    // step. It is then rebuilt from the survivors' centres, without their sizes.
    EmptyBox(mBox);

    const EmitterData& d = mData->mData;
    // Life counts in whole ticks, so 1/60 s takes off 17, not 17.07. With dt below 1/1024 s
    // particles move but do not age.
    const int ticks = int(1024.0f * dt);
    const float span = 1024.0f * d.mLife;
    u32 kept = 0;
    for (u32 i = 0; i < mCount; ++i) {
        EmitterParticle p = mParticles[i];
        // A particle with just as many ticks left as the step takes also dies: 17 goes, 18
        // survives with 1. The dead ones never reach the force fields.
        if (int(p.mLife) <= ticks) continue;
        if (d.mAnimGrid > 1) {
            unsigned phase;
            const unsigned frame = GetAnimatedTextureFrameIndex(d.mAnimGrid, p.mAnimPhase, float(d.mAnimFps), dt, &phase);
            p.mAnimPhase = u16(phase);
            // Back to the whole texture first, since GetAnimatedUVs cuts its cell out of whatever
            // rectangle it is given.
            p.mUV0 = 0, p.mUV1 = 0xFFFFFFFF;
            GetAnimatedUVs(d.mAnimGrid, int(frame), &p.mUV0, &p.mUV1);
        }
        // Already aged when the fields see it. A field that holds the particle adds the same
        // number of ticks back, which leaves its age unchanged.
        float remaining = float(int(p.mLife) - ticks);
        bVector3 pos(p.mPosition[0], p.mPosition[1], p.mPosition[2]);
        short state = p.mForceFieldState;
        for (int f = 0; f < numTouching; ++f)
            touching[f]->Apply(mData, pos, p.mVelocity, p.mAcceleration, remaining, state, dt);
        // Taken after the fields but before drag and gravity, so a field's push moves the particle
        // at once, while drag and gravity first show in the position one frame later.
        const bVector3 vStart = p.mVelocity;
        if (d.mDrag > 0.0f) {
            // Drag grows with speed. With dt 1/60 and drag 3, a speed of 10 loses half of itself;
            // a speed of 40 would give 2, and the limit of 1 stops the particle instead of
            // reversing it.
            const float k = bMin(dt * d.mDrag * bLength(&p.mVelocity), 1.0f);
            p.mVelocity = bScale(p.mVelocity, 1.0f - k);
        }
        p.mVelocity.z -= d.mGravity * dt;
        pos.x += dt * (vStart.x + dt * p.mAcceleration.x);
        pos.y += dt * (vStart.y + dt * p.mAcceleration.y);
        pos.z += dt * (vStart.z + dt * p.mAcceleration.z);
        const float t = span > 0.0f ? 1.0f - remaining / span : 1.0f;
        // An end speed of 0 means a constant start speed, not a slowing down to rest.
        const float speed = d.mRotSpeedEnd != 0.0f ? d.mRotSpeedStart + (d.mRotSpeedEnd - d.mRotSpeedStart) * t
                                                   : d.mRotSpeedStart;
        float turn = speed * dt * p.SpinFactor();
        if (p.mPacked & 0x80000000u) turn = -turn;
        p.mRotation = DegreesToAngle(AngleToDegrees(p.mRotation) + turn); // wraps in 16 bits
        p.mPosition[0] = pos.x, p.mPosition[1] = pos.y, p.mPosition[2] = pos.z;
        // Sixteen bits hold a little under 64 s of life.
        p.mLife = u16(int(remaining));
        p.mForceFieldState = state;
        GrowBox(mBox, p.mPosition);
        mParticles[kept++] = p;
    }
    mCount = kept;
}

// Needs mData set. Age runs from 0 at the emitter's full life to 1 at death: 256 ticks left of a 1
// s life is 0.75. The brightness factor reaches 4 and scales alpha as well, so the colour may
// exceed 1 and whoever uses it has to clamp.
void ZorbParticleCloud::Appearance(const EmitterParticle& p, bVector4& colour, float& size) const {
    const float span = 1024.0f * mData->mData.mLife;
    const float t = span > 0.0f ? 1.0f - float(p.mLife) / span : 1.0f;
    const bVector4 c = mData->ColourAt(t);
    const float b = p.BrightnessFactor();
    colour = bVector4(c.x * b, c.y * b, c.z * b, c.w * b);
    size = mData->SizeAt(t) * p.SizeFactor();
}

int ZorbParticleCloud::Render(eView* view) {
    if (mCount == 0 || !mData) return 0;
    // The texture is looked up before the batch is opened, so a missing one returns without
    // leaving a start unmatched by an end.
    TextureInfo* texture = GetTextureInfo(mData->mData.mTextureHash, false, false);
    if (!texture) return 0;
    View* v = static_cast<View*>(view);
    PlatStartParticleRender(v, texture, mCount);
    bVector3 right, up, forward;
    PlatGetViewVectors(v, &right, &up, &forward);
    for (u32 i = 0; i < mCount; ++i) {
        const EmitterParticle& p = mParticles[i];
        bVector4 c;
        float size;
        Appearance(p, c, size);
        ePlatParticle q{bVector3(p.mPosition[0], p.mPosition[1], p.mPosition[2]), p.mRotation, p.mUV0, p.mUV1};
        bVector4 bx, by;
        // bx and by hold axes only when this returns true; the flag passed to PlatAddParticle
        // tells the two cases apart.
        const bool constrained = GetConstraintBasis(mData->mData.mConstraint, bx, by, p.mRotation,
                                                    v ? &v->mPlatInfo->mViewMatrix : nullptr);
        PlatAddParticle(&q, &right, &up, constrained ? 2u : 0u, &bx, &by, size, PackColour(c));
    }
    PlatEndParticleRender();
    return int(mCount);
}

// Perpendicular to both the trail and the line of sight, so the ribbon turns its face to the
// camera. With the camera at (0, 0, -10), a particle at the origin and a trail running towards -x,
// the result is (0, 1, 0). Neighbours are taken by index, so the particles must be sorted, and
// there must be at least two.
void ZorbParticleCloud::GetLinkedParticleUpVector(bVector3* out, const bVector3& camera, unsigned i) const {
    auto at = [this](unsigned k) {
        return bVector3(mParticles[k].mPosition[0], mParticles[k].mPosition[1], mParticles[k].mPosition[2]);
    };
    const bVector3 pi = at(i);
    const bVector3 viewDir = bNormalize(bSub(pi, camera));
    // The last particle has no successor and reuses the direction from the one before it.
    const bVector3 along = i + 1 < mCount ? bNormalize(bSub(at(i + 1), pi)) : bNormalize(bSub(pi, at(i - 1)));
    *out = bNormalize(bCross(along, viewDir));
}

// Reorders the cloud, because BuildLinkedStrips sorts it first. The texture is tested inside the
// callback, so the strip count comes back even when nothing could be drawn.
int ZorbParticleCloud::RenderLinked(eView* view) {
    if (mCount < 2 || !mData) return 0;
    TextureInfo* texture = GetTextureInfo(mData->mData.mTextureHash, false, false);
    View* v = static_cast<View*>(view);
    const bVector3 camera = v && v->GetCamera() ? v->GetCamera()->GetPosition() : bVector3(0, 0, 0);
    return BuildLinkedStrips(camera, [&](const TrailVertex* verts, int n) {
        if (!texture) return;
        exBeginStrip(texture, nullptr);
        for (int k = 0; k < n; ++k) {
            exAddVertex(verts[k].mPosition);
            exAddUV(verts[k].mU, verts[k].mV);
            exAddColour(verts[k].mColour);
        }
        exEndStrip(v);
    });
}

int ZorbParticleCloud::RenderGeometry(eView* view) {
    if (mCount == 0 || !mData || mData->mModelHash == 0) return 0;
    eModel* model = gEmitterSystem.GetGeometry(mData->mModelSlot, mData->mModelHash);
    if (!model) return 0;
    View* v = static_cast<View*>(view);
    int drawn = 0;
    for (u32 i = 0; i < mCount; ++i) {
        const EmitterParticle& p = mParticles[i];
        // The draw reads both at the flush: they come from the frame's memory,
        // which counts a failure itself; the rest of the cloud waits for the next frame.
        auto* m = static_cast<bMatrix4*>(eFrameMalloc(sizeof(bMatrix4)));
        auto* tint = m ? static_cast<eParticleTint*>(eFrameMalloc(sizeof(eParticleTint))) : nullptr;
        if (!tint) break;
        bVector4 c;
        float size;
        Appearance(p, c, size);
        tint->mType = 2;
        tint->mPad[0] = tint->mPad[1] = tint->mPad[2] = 0;
        // Clamped here because this path does not go through PackColour, and brightness can lift a
        // component above 1.
        tint->mColour = bVector4(bClamp(c.x, 0.0f, 1.0f), bClamp(c.y, 0.0f, 1.0f), bClamp(c.z, 0.0f, 1.0f),
                                 bClamp(c.w, 0.0f, 1.0f));
        eCreateAxisRotationMatrix(m, ROTATIONAL_AXIS[(p.mPacked >> 28) & 7], p.mRotation);
        // Only the three rotation rows are scaled; the position goes in afterwards and stays
        // unscaled.
        for (int r = 0; r < 3; ++r) {
            bVector4& row = (*m)[r];
            row = bVector4(row.x * size, row.y * size, row.z * size, row.w);
        }
        m->v3 = bVector4(p.mPosition[0], p.mPosition[1], p.mPosition[2], 1.0f);
        eViewPlatInterface::Render(v, model, m, reinterpret_cast<eLightContext*>(tint), 0);
        ++drawn;
    }
    return drawn;
}

// The clamp keeps every later loop inside mPoints. The box stays empty until SetPoint is called.
WheelWellForceField::WheelWellForceField(int numPoints, float radius)
    : mNumPoints(bClamp(numPoints, 0, kMaxPoints)), mRadius(radius) {
    EmptyBox(mBox);
}

// The box only grows. When the points move, ResetBox has to come first, or the box keeps covering
// the old places too.
void WheelWellForceField::SetPoint(int i, const bVector3* point) {
    if (i < 0 || i >= mNumPoints || !point) return;
    mPoints[i] = *point;
    const float lo[3] = {point->x - mRadius, point->y - mRadius, point->z - mRadius};
    const float hi[3] = {point->x + mRadius, point->y + mRadius, point->z + mRadius};
    GrowBox(mBox, lo);
    GrowBox(mBox, hi);
}

// A strength of zero or less switches the field off here, before Apply is reached from Update.
bool WheelWellForceField::IsWithInField(const bBoundBox3D& box) { return mStrength > 0.0f && Overlap(mBox, box); }

// Clamping t makes the ends count as the nearest point for anything beyond them. A segment of zero
// length gives t = 0, the distance to a.
float WheelWellForceField::DistToLineSeg(const bVector3* p, const bVector3* a, const bVector3* b) {
    const bVector3 ab = bSub(*b, *a), ap = bSub(*p, *a);
    const float len2 = bDot(ab, ab);
    float t = len2 > 0.0f ? bDot(ap, ab) / len2 : 0.0f;
    t = bClamp(t, 0.0f, 1.0f);
    const bVector3 q = bAdd(*a, bScale(ab, t));
    return bDistBetween(p, &q);
}

// Takes a free particle to the first point, moves it from point to point, and lets it go at the
// last one. Anything outside the box, too large or already released is left alone.
void WheelWellForceField::Apply(const EmitterDataAttribWrapper* data, bVector3& position, bVector3& velocity,
                                bVector3&, float& life, short& state, float dt) {
    if (mNumPoints == 0 || state == -2) return;
    // IsWithInField passed the cloud's box as a whole, so each particle still needs its own test.
    const float inside[3] = {position.x, position.y, position.z};
    if (inside[0] < mBox.mMin.x || inside[0] > mBox.mMax.x || inside[1] < mBox.mMin.y || inside[1] > mBox.mMax.y ||
        inside[2] < mBox.mMin.z || inside[2] > mBox.mMax.z)
        return;
    const float span = 1024.0f * data->mData.mLife;
    const float t = span > 0.0f ? 1.0f - life / span : 1.0f;
    if (data->SizeAt(t) > 0.2f) return;
    int nearest = 0;
    float best = 1e30f;
    for (int i = 0; i < mNumPoints; ++i) {
        const bVector3 d = bSub(position, mPoints[i]);
        if (bDot(d, d) < best) best = bDot(d, d), nearest = i;
    }
    float dist = 1e30f;
    // Only the two segments that meet at the nearest point are measured. A path of one point has
    // none, and uses the point distance below.
    if (nearest + 1 < mNumPoints) dist = DistToLineSeg(&position, &mPoints[nearest], &mPoints[nearest + 1]);
    if (nearest > 0) dist = bMin(dist, DistToLineSeg(&position, &mPoints[nearest - 1], &mPoints[nearest]));
    if (mNumPoints == 1) dist = bSqrt(best);
    const float hold = float(int(1024.0f * dt)); // the frame does not age a held particle
    // A young free particle is caught from as far as two radii and put straight on the first
    // point. An older one has to be within one radius and is then carried on from where it is.
    if (state == -1 && t < 0.2f && dist < 2.0f * mRadius) {
        position = mPoints[0];
        life += hold;
        state = 0;
        return;
    }
    if (dist > mRadius) return;
    // The goal is the point after the nearest one, so a particle turns towards the next leg once
    // it is past the middle of the current one, and cuts the corner.
    if (nearest + 1 < mNumPoints) {
        position = bAdd(position, bScale(bNormalize(bSub(mPoints[nearest + 1], position)), dt * mStrength));
        life += hold;
        state = short(nearest);
        return;
    }
    // Released at the last point: pushed out along the path's start, never caught again.
    const bVector3 last = mPoints[mNumPoints - 1];
    bVector3 out = bSub(mPoints[0], last);
    out.z = 0.0f;
    position = bSub(mPoints[0], bScale(bNormalize(out), 2.0f * mRadius));
    // A single point has no first leg, so the push goes along +x.
    bVector3 along = mNumPoints > 1 ? bSub(mPoints[1], mPoints[0]) : bVector3(1, 0, 0);
    along.z = 0.0f;
    const bVector3 v = bScale(bNormalize(along), 0.1f * mStrength);
    velocity = bAdd(velocity, v);
    position = bAdd(position, bScale(v, dt));
    // From here the test at the top returns at once. This frame adds no life back, so ageing
    // resumes with the release.
    state = -2;
}
