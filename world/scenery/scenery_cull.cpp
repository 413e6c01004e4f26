// Scenery culling into the frame's shared draw table and its submission per
// pass. Sections are chosen from where the camera is, their trees walked
// against the frustum, and each instance given a detail by its pixel size.
#include "world/scenery/scenery_cull.h"
#include "world/scenery/scenery.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "render/assets/solid.h"
#include "render/effects/wind.h"
#include "render/shading/light_flare.h"
#include "render/shading/render_maths.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_hooks.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "world/track/visible_sections.h"

#include <cmath>
#include <cstring>

// Builds a list of visible scenery instances for each view, then submits that list once per render
// pass. SetupSceneryCullInfo registers the views, DoCulling gives each a consecutive slice of one
// shared draw table, and StuffScenery filters a slice by instance flags for the pass in hand. The
// calls must come in that order: before culling nothing is submitted, and the first setup after a
// cull discards the old views. Entries point at section instances and frame-memory matrices, so a
// list must not outlive either.
GrandSceneryCullInfo TheGrandSceneryCullInfo;
// Counts tree walks given up, through a cycle or a full stack. Nothing here resets it.
int SceneryTreeWalkFaults = 0;
int PrecullerMode = 1;
float EnablePrecullingRired = 0.0f;
int CurrentZoneNumber = -1;
unsigned AllFlareChecksum = 0;
SceneryCullHooks gSceneryCullHooks;

namespace {

SceneryDrawInfo sDrawTable[GrandSceneryCullInfo::kDrawTableSize];
SceneryPassRecord sPassRecords[kMaxSceneryPassRecords];
int sNumPassRecords = 0;

constexpr int kTreeStack = 64;
constexpr int kMaxDrawSections = 128;

bVector3 V3(const bVector3Packed& p) { return bVector3(p.x, p.y, p.z); }

// The mode gives a first answer, which the disable counter and the fix table can then only turn
// off. Reads mPosition, so the caller must have set that already.
bool PrecullerOn(const SceneryCullInfo& info) {
    bool on;
    switch (PrecullerMode) {
    case 0: on = false; break;
    // Alternates over 61 frames: off for the first 15, on for the other 46.
    case 2: on = eFrameCounter % 61 >= 15; break;
    case 3: {
        const Camera* cam = info.mView->GetCamera();
        const bVector3 v = cam ? cam->GetVelocity() : bVector3(0, 0, 0);
        on = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) >= EnablePrecullingRired;
        break;
    }
    default: on = true; break;
    }
    // Mode 2 ignores the disable counter, but the fix table below still applies to it.
    if (PrecullerMode != 2 && DisablePrecullerCounter >= 1) on = false;
    if (gPrecullerBooBooManager.IsSet(&info.mPosition)) on = false;
    return on;
}

} // namespace

// Ids not named here keep just 0x18. View 5, for example, gets 0x1098. DrawAScenery matches the
// low byte against the instance's flags and uses higher bits to choose the detail, mirroring and
// wind.
u32 SceneryViewFlags(int id) {
    u32 f = 0x18;
    if (id == 1 || id == 2) f |= 0x8002;
    else if (id == 3 || id == 15) f |= 0x40;
    else if (id == 5 || id == 6) f |= 0x1080;
    else if (id == 27 || id == 28) f |= 0x8100;
    else if (id >= 41 && id <= 46) f |= 0x2180;
    return f;
}

// Packs a 64 by 64 grid of 32-unit cells into 0 to 4095, x in the low six bits and y in the next
// six. For x = 100, y = 70 this is 3 + 2 * 64 = 131. The grid repeats every 2048 units, and the
// masks keep negative coordinates in range.
int GetPrecullerSectionNumber(float x, float y) {
    return ((bFloatToIntTrunc(x) >> 5) & 0x3F) | ((bFloatToIntTrunc(y) << 1) & 0xFC0);
}

// A sphere wholly behind the camera plane gives 0. Otherwise the size falls with the distance to
// the sphere's surface: scale 480, radius 10 and distance 110 give 480 * 10 / 100 = 48. Within one
// radius of the surface it is held at the full scale, which also avoids dividing by zero or a
// negative distance.
int InlinedViewGetPixelSize(const SceneryCullInfo* info, const bVector3* p, float radius) {
    const bVector3 d(p->x - info->mPosition.x, p->y - info->mPosition.y, p->z - info->mPosition.z);
    if (d.x * info->mDirection.x + d.y * info->mDirection.y + d.z * info->mDirection.z < -radius) return 0;
    const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - radius;
    return bFloatToIntTrunc(r > radius ? info->mPixelScale * radius / r : info->mPixelScale);
}

// The answer is kept in the info's flags, so the marker search runs once for all instances sharing
// the info. A missing model settles it as no.
bool CheckForSceneryFlare(SceneryInfo* info) {
    if (info->mFlags & SceneryInfo::kFlareChecked) return (info->mFlags & SceneryInfo::kHasFlares) != 0;
    eModel* model = info->mModel[2];
    if (!model) {
        info->mFlags |= SceneryInfo::kFlareChecked;
        return false;
    }
    if (!model->GetSolid()) return false; // asked again once the solid loads
    const bool has = model->GetPostionMarker(static_cast<const ePositionMarker*>(nullptr)) != nullptr;
    info->mFlags |= SceneryInfo::kFlareChecked | (has ? SceneryInfo::kHasFlares : 0);
    return has;
}

void AddSceneryFlare(SceneryCullInfo* c, SceneryInfo* info, SceneryInstance* inst) {
    const int id = c->mView->mID;
    if (CheckFriendView(unsigned(id))) return; // its partner view's flares stand for this view's
    if (!(id == 1 || id == 2 || id == 3 || id == 5 || id == 6 || (id >= 41 && id <= 46))) return;
    eModel* model = info->mModel[2];
    eSolid* solid = model ? model->GetSolid() : nullptr;
    if (!solid) return;
    const float range = id == 1 || id == 2 ? 500.0f : 100.0f;
    // Shifting by 32 or more is undefined in C++, so views 41 to 46 get a mask of 0. Views 1 and 2
    // add further bits, among them those views 5 and 6 would use themselves.
    unsigned mask = id < 32 ? 1u << id : 0u;
    if (id == 1) mask |= 0xA0;
    if (id == 2) mask |= 0x140;
    const bVector4* pivot = solid->GetPivotPosition();
    for (const ePositionMarker* m = model->GetPostionMarker(static_cast<const ePositionMarker*>(nullptr)); m;
         m = model->GetPostionMarker(m)) {
        eLightFlare* f = eGetNextLightFlareInPool(mask);
        if (!f) continue;
        // Takes the marker relative to the solid's pivot, then through the instance's rows and
        // position into world space.
        const float lx = m->mMatrix[12] - pivot->x, ly = m->mMatrix[13] - pivot->y, lz = m->mMatrix[14] - pivot->z;
        const bVector3 w(lx * inst->mRow0.x + ly * inst->mRow1.x + lz * inst->mRow2.x + inst->mPosition.x,
                         lx * inst->mRow0.y + ly * inst->mRow1.y + lz * inst->mRow2.y + inst->mPosition.y,
                         lx * inst->mRow0.z + ly * inst->mRow1.z + lz * inst->mRow2.z + inst->mPosition.z);
        const float dx = w.x - c->mPosition.x, dy = w.y - c->mPosition.y, dz = w.z - c->mPosition.z;
        // The pool slot was claimed before the distance was known, so a flare out of range hands
        // it back. This must happen before the next one is claimed, as the call removes the
        // current flare.
        if (dx * dx + dy * dy + dz * dz > range * range) {
            eRemoveCurrentLightFlareInPool();
            continue;
        }
        // A moved flare's reflection is worked out again where the view has rain; no view has a rain record yet.
        f->mPosition[0] = w.x, f->mPosition[1] = w.y, f->mPosition[2] = w.z;
        AllFlareChecksum += bCalculateCrc32(f->mPosition, int(sizeof f->mPosition), 0xFFFFFFFFu);
        const float value = m->mFloatParam;
        const int type = m->mIntParam;
        // A positive float parameter overrides the integer type: 2.5 gives 23. Otherwise type 6
        // becomes 13 and the rest add 14, so 3 gives 17.
        f->mType = s8(value > 0.0f ? 21 + int(value) : type == 6 ? 13 : type + 14);
        // These flares get a level direction pointing from the instance's origin out to the
        // marker. A marker straight above the origin has none, and the length test keeps the
        // division from running on zero.
        if ((type >= 3 && type <= 5) || value == 8.0f) {
            const float ox = w.x - inst->mPosition.x, oy = w.y - inst->mPosition.y;
            const float len = std::sqrt(ox * ox + oy * oy);
            f->mDirection[0] = len > 0.0f ? ox / len : 0.0f;
            f->mDirection[1] = len > 0.0f ? oy / len : 0.0f;
            f->mDirection[2] = 0.0f;
            f->mFlags = 4;
        } else {
            f->mFlags = 2;
        }
    }
}

void ApplyWindTransform(SceneryCullInfo* c, bMatrix4* matrix, unsigned char a, unsigned char b) {
    // The phase depends on the x position alone: 7 gives 420 % 360 = 60, and -7 gives -60.
    const int phase = bFloatToIntTrunc(60.0f * matrix->v3.x) % 360; // the remainder keeps the dividend's sign
    bMatrix4 wind;
    CreateWindRotMatrix(c->mView, &wind, phase, matrix, a, b);
    eMulMatrix(matrix, &wind, matrix);
}

bool GrandSceneryCullInfo::SetupSceneryCullInfo(View* view, int extraFlags) {
    // The first call after a cull starts a new set of views. This comes before the checks below,
    // so even a refused call clears the old set.
    if (mCulled) {
        mNumCullInfos = 0;
        mainP1 = mainP2 = nullptr;
        mCulled = false;
    }
    if (!view || mNumCullInfos == kMaxCullInfos) return false;
    SceneryCullInfo& c = mCullInfos[mNumCullInfos++];
    std::memset(&c, 0, sizeof c);
    c.mView = view;
    c.mFlags = SceneryViewFlags(view->mID) | u32(extraFlags);
    const int mode = ViewMode::GetCurrent();
    if (mode == 3 || mode == 4) c.mFlags |= 0x1;
    if (gSceneryCullHooks.RaceStatusMode && gSceneryCullHooks.RaceStatusMode() == 1) c.mFlags |= 0x4;
    // Cell 0 is a real cell, so the zero from memset would not mean "no preculling"; -1 does.
    c.mPrecullerCell = -1;
    if (view->mID == 1) mainP1 = &c;
    if (view->mID == 2) mainP2 = &c;
    return true;
}

void GrandSceneryCullInfo::DoCulling() {
    mStart = mCursor = sDrawTable;
    mEnd = sDrawTable + kDrawTableSize;
    for (int i = 0; i < mNumCullInfos; ++i) {
        SceneryCullInfo& c = mCullInfos[i];
        const Camera* cam = c.mView->GetCamera();
        c.mPosition = cam ? cam->GetPosition() : bVector3(0, 0, 0);
        c.mDirection = cam ? cam->GetDirection() : bVector3(0, 0, 0);
        c.mPixelScale = c.mView->mH;
        // Comes after the position is stored, because PrecullerOn looks that up in the fix table.
        c.mPrecullerCell = cam && PrecullerOn(c) ? GetPrecullerSectionNumber(c.mPosition.x, c.mPosition.y) : -1;
    }
    for (int i = 0; i < mNumCullInfos; ++i) {
        SceneryCullInfo& c = mCullInfos[i];
        // Each view begins where the last one stopped: after 300 entries the next starts at entry
        // 300. The end is common to all, so an early view that fills the table leaves later ones
        // empty.
        c.mStart = c.mCursor = mCursor;
        c.mEnd = mEnd;
        CullView(&c);
        mCursor = c.mCursor;
    }
    mCulled = true;
}

int GrandSceneryCullInfo::WhatSectionsShouldWeDraw(short* out, int max, SceneryCullInfo* info) {
    const int id = info->mView->mID;
    const Camera* cam = info->mView->GetCamera();
    // Views 27 and 28 choose their sections from the cameras of views 1 and 2, though the boxes
    // are still tested against their own view.
    if (id == 27 || id == 28) cam = View::sViews[id == 27 ? 1 : 2].GetCamera();
    bVector3 pos = cam ? cam->GetPosition() : info->mPosition;
    DrivableScenerySection* drivable = TheVisibleSectionManager.FindDrivableSection(&pos);
    if (id == 1) CurrentZoneNumber = drivable ? drivable->mSectionNumber : -1;
    int n = 0;
    if (!drivable) {
        for (int i = 0; i < GetNumScenerySectionHeaders() && n < max; ++i) {
            const int s = GetScenerySectionHeaderAt(i)->mSectionNumber;
            // Off any drivable section, only loaded sections whose last two digits are 00 to 09
            // are taken: 1203 is, 1215 is not.
            if (s % 100 < 10) out[n++] = short(s);
        }
        return n;
    }
    // Loaded sections 2600 to 2699 go in ahead of the visible set, so when the list fills up it is
    // the visible set that is cut short.
    for (int s = 2600; s < 2700 && n < max; ++s)
        if (GetScenerySectionHeader(s)) out[n++] = short(s);
    const s16* visible = drivable->GetVisibleSections();
    for (int i = 0; i < drivable->mNumVisibleSections && n < max; ++i)
        if (GetScenerySectionHeader(visible[i])) out[n++] = visible[i];
    return n;
}

void GrandSceneryCullInfo::CullView(SceneryCullInfo* info) {
    short sections[kMaxDrawSections];
    const int n = WhatSectionsShouldWeDraw(sections, kMaxDrawSections, info);
    for (int i = 0; i < n; ++i) {
        ScenerySectionHeader* h = GetScenerySectionHeader(sections[i]);
        if (h && h->mTree && h->mNumTreeNodes > 0) TreeCull(h, info);
    }
}

// Walks depth first with its own stack. Visibility 1 means partly inside, so the box must be
// tested; any other nonzero state passes to the children untested. The root starts at 1 to force
// its test. The caller guarantees at least one node.
void TreeCull(ScenerySectionHeader* h, SceneryCullInfo* info) {
    struct Pending {
        int mNode;
        int mVisibility;
    } stack[kTreeStack];
    int top = 0;
    stack[top++] = {0, 1};
    // A tree is walked at most once per node: more pops than nodes is a cycle.
    int pops = 0;
    while (top > 0) {
        const Pending p = stack[--top];
        if (++pops > h->mNumTreeNodes) {
            ++SceneryTreeWalkFaults;
            return;
        }
        const SceneryTreeNode& node = h->mTree[p.mNode];
        int vis = p.mVisibility;
        if (vis == 1) {
            const bVector3 lo = V3(node.mBBoxMin), hi = V3(node.mBBoxMax);
            vis = info->mView->GetVisibleState(&lo, &hi, nullptr);
        }
        if (vis == 0) continue;
        for (int e = 0; e < node.mNumEntries; ++e) {
            // An entry of zero or more is an instance index, a negative one a child node: {5, -3}
            // draws instance 5 and queues node 3. Node 0 cannot be a child, as 0 reads as an
            // instance.
            const int v = node.mEntries[e];
            if (v >= 0) {
                DrawAScenery(h, v, info, vis);
            } else if (top == kTreeStack) {
                ++SceneryTreeWalkFaults;
                return;
            } else {
                stack[top++] = {-v, vis};
            }
        }
    }
}

void DrawAScenery(ScenerySectionHeader* h, int index, SceneryCullInfo* info, int visibility) {
    SceneryInstance& inst = h->mInstances[index];
    if (info->mPrecullerCell >= 0 && inst.mPrecullerIndex != SceneryInstance::kNoBitmap && !(inst.mFlags & SceneryFlags::kNoPrecull)) {
        // Each bitmap has one bit per cell, and a set bit hides the instance from there. Cell 131
        // is bit 3 of byte 16.
        const u8* bits = h->mPrecullerBitmaps.Get() + inst.mPrecullerIndex * kPrecullerBitmapBytes;
        if ((bits[info->mPrecullerCell >> 3] >> (info->mPrecullerCell & 7)) & 1) return;
    }
    // The XOR reverses bits 0x40 and 0x80: a view with one of them needs the instance to have it
    // too, while the lower six bits exclude. For view 5 (low byte 0x98), instance flags 0x80 pass,
    // but 0 or 0x88 are rejected.
    if (((inst.mFlags & 0xFF) ^ 0xC0) & info->mFlags & 0xFF) return;
    ++info->mNumConsidered;
    if (visibility == 1) {
        const bVector3 lo = V3(inst.mBBoxMin), hi = V3(inst.mBBoxMax);
        visibility = info->mView->GetVisibleState(&lo, &hi, nullptr);
        if (visibility == 0) return;
    }
    SceneryInfo& si = h->mInfos[inst.mInfoIndex];
    const bVector3 pos = V3(inst.mPosition);
    int p = InlinedViewGetPixelSize(info, &pos, si.mRadius + SceneryCullingExtraRadius);
    if (p < 2) return;
    // Added after the two-pixel cut, so it favours a finer detail without bringing back an
    // instance already dropped.
    if (inst.mFlags & SceneryFlags::kFarther) p += 10;
    int detail = -1;
    const u32 vf = info->mFlags;
    if (vf & 0x3000) {
        const int threshold = (vf & 0x2000) ? 128 : 32;
        if (p >= threshold) detail = (inst.mFlags & 0x200) ? 2 : (inst.mFlags & (0x100 | 0x1000000)) ? 0 : 3;
    } else if (vf & 0x40) {
        if (p >= 32) detail = 2;
    } else if (ViewMode::GetCurrent() >= 3) {
        if (p >= 23) detail = 2;
    } else if (p >= far_clip_size_MAIN) {
        detail = 0;
    }
    // Sits before the detail check because an instance too small for a model can still show its
    // flares.
    if (CheckForSceneryFlare(&si)) AddSceneryFlare(info, &si, &inst); // whether or not a model is drawn
    if (detail < 0) return;
    eModel* model = si.mModel[detail];
    if (!model) return;
    if (inst.mFlags & SceneryFlags::kNoPrecull) {
        // The visibility travels in the low two bits of the model pointer, which therefore needs
        // at least 4-byte alignment. These instances get no matrix, and StuffScenery draws them
        // with the identity.
        if (info->mCursor < info->mEnd) *info->mCursor++ = {reinterpret_cast<uintptr_t>(model) | uintptr_t(visibility & 3), nullptr, &inst};
        return;
    }
    if (info->mCursor >= info->mEnd) return; // a full list takes no more matrices either
    bMatrix4* m = eFrameMallocMatrix(1);
    if (!m) return;
    inst.GetRotation(m);
    m->v3 = bVector4(inst.mPosition.x, inst.mPosition.y, inst.mPosition.z, 1.0f);
    if ((inst.mFlags & 0x100) && (vf & 0x100)) m->v3.z += 2.0f;
    if (vf & 0x1000) m->v2.z = -m->v2.z;
    *info->mCursor++ = {reinterpret_cast<uintptr_t>(model) | uintptr_t(visibility & 3), m, &inst};
    // The entry stores the matrix's address, so the wind applied after it was written still
    // reaches the draw.
    if ((inst.mFlags & SceneryFlags::kWind) && (vf & 0x8000)) ApplyWindTransform(info, m, inst.mWindA, inst.mWindB);
}

// Turns the model about the vertical to face the camera, keeping its position and row lengths. A
// camera along +x gives rows (0, -l0, 0), (l1, 0, 0) and (0, 0, l2). The lengths are read before
// the rows are overwritten, so doing it again in a later pass adds no scaling.
void MakeSceneryBillboard(bMatrix4* m, const bVector3& camera) {
    float dx = camera.x - m->v3.x, dy = camera.y - m->v3.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.0f) dx /= len, dy /= len;
    auto length = [](const bVector4& r) { return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z); };
    const float l0 = length(m->v0), l1 = length(m->v1), l2 = length(m->v2);
    m->v0 = bVector4(dy * l0, -dx * l0, 0.0f, 0.0f); // d x (0, 0, 1)
    m->v1 = bVector4(dx * l1, dy * l1, 0.0f, 0.0f);
    m->v2 = bVector4(0.0f, 0.0f, l2, 0.0f);
}

SceneryCullInfo* GrandSceneryCullInfo::FindCullInfo(const View* view) {
    for (int i = 0; i < mNumCullInfos; ++i)
        if (mCullInfos[i].mView == view) return &mCullInfos[i];
    return nullptr;
}

namespace {
// Entries without a matrix lie in world space.
const bMatrix4 kSceneryIdentity = [] {
    bMatrix4 m;
    bIdentity(&m);
    return m;
}();
} // namespace

int GrandSceneryCullInfo::StuffScenery(View* view, unsigned pass) {
    SceneryCullInfo* c = FindCullInfo(view);
    if (!c || !mCulled) return 0;
    u32 R = 0, I = 0, X = 0;
    if (pass & 0x1) R |= 0x1000;
    if (pass & 0x400) I = 0x100000;
    if (pass & 0x80) R |= 0x100;
    if (pass & 0x10) I = 0x2000;
    else if (pass & 0x8) X |= 0x2000;
    if (pass & (0x100 | 0x200 | 0x2000)) I = 0x10000;
    if (pass & 0x800) X |= 0x400000;
    if (pass & 0x1000) I = 0x1000000;
    if (pass & 0x4000) R |= 0x20000;
    int n = 0;
    for (const SceneryDrawInfo* e = c->mStart; e < c->mCursor; ++e) {
        const u32 f0 = e->mInstance->mFlags;
        if (view->mID == 27 && (f0 & SceneryFlags::kNoShadow)) continue;
        u32 F = R;
        if (f0 & 0x200) F |= 0x2000;
        if (f0 & 0x1000000) F |= 0x100000;
        if (f0 & 0x100) F |= 0x1020000;
        if (f0 & 0x400000) F |= 0x40000;
        if (f0 & 0x20000) F |= 0x800000;
        if (f0 & 0x80000) F |= 0x400000;
        // Pass 0x200 leaves out instances that also carry 0x4000000, whereas pass 0x100 accepts
        // them.
        if (pass & 0x200) {
            if ((f0 & 0x200000) && !(f0 & 0x4000000)) F |= 0x10000;
            if (f0 & 0x40000000) F |= 0x10000;
        }
        if ((pass & 0x2000) && (f0 & 0x40000000)) F |= 0x10000;
        if (pass & 0x100) {
            if (f0 & 0x200000) F |= 0x10000;
            if (f0 & 0x40000000) F |= 0x10000;
        }
        if (e->GetState() == 2) F |= 0x4;
        const bool draw = (I == 0 && X == 0) || (F & I) || (X && !(F & X));
        if (!draw) continue;
        if ((f0 & SceneryFlags::kBillboard) && e->mMatrix) MakeSceneryBillboard(e->mMatrix, c->mPosition);
        ++n;
        // Lit models take the view's light context; the near ones' own contexts are not built yet.
        eModel* model = e->GetModel();
        eLightContext* light = e->mMatrix && model && model->IsLit() ? view->mWorldLightContext : nullptr;
        eViewPlatInterface::Render(view, model, e->mMatrix ? e->mMatrix : &kSceneryIdentity, light, F);
        // When the records are full, drawing goes on unrecorded. A record points into the draw
        // table, so it must be read before the next cull overwrites the entry.
        if (sNumPassRecords < kMaxSceneryPassRecords) sPassRecords[sNumPassRecords++] = {view->mID, pass, e, F};
    }
    return n;
}

int GetNumSceneryPassRecords() { return sNumPassRecords; }
const SceneryPassRecord* GetSceneryPassRecord(int i) { return i >= 0 && i < sNumPassRecords ? &sPassRecords[i] : nullptr; }
void ClearSceneryPassRecords() { sNumPassRecords = 0; }

int IsInTable(short* table, int count, int value) {
    for (int i = 0; i < count; ++i)
        if (table[i] == value) return i;
    return -1;
}
// Removes the first match and closes the gap, or appends when there is room. Toggling 7 in {5, 7,
// 9} leaves {5, 9} and returns 2. The caller must keep the returned count; a full table comes back
// unchanged.
int ToggleIsInTable(short* table, int count, int capacity, int value) {
    const int at = IsInTable(table, count, value);
    if (at >= 0) {
        std::memmove(&table[at], &table[at + 1], sizeof table[0] * size_t(count - at - 1));
        return count - 1;
    }
    if (count < capacity) table[count++] = short(value);
    return count;
}

namespace {
// The renderer reaches the culling through its hooks; installed once at start-up.
const bool sCullInstalled = [] {
    // The hooks discard the results, so the renderer is not told when a view was refused or how
    // many instances were drawn.
    gRenderHooks.mSetupSceneryCullInfo = [](View* view, int flags) { TheGrandSceneryCullInfo.SetupSceneryCullInfo(view, flags); };
    gRenderHooks.mDoCulling = [] { TheGrandSceneryCullInfo.DoCulling(); };
    gRenderHooks.mStuffScenery = [](View* view, int flags) { TheGrandSceneryCullInfo.StuffScenery(view, unsigned(flags)); };
    return true;
}();
} // namespace
