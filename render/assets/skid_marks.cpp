// Skid sets, their makers and clans: laying points, the pools recycled least
// recently used first, and drawing the clans of a view with distance fade.
#include "render/assets/skid_marks.h"

#include "foundation/base/name_hash.h"
#include "foundation/memory/slot_pool.h"
#include "render/assets/texture_pack.h"
#include "sim/iface/camera.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/world_effects.h"

#include <algorithm>
#include <cmath>

bList SkidSet::m_SkidSetList;
SlotPool* SkidSet::SkidSetSlotPool = nullptr;
TextureInfo* SkidSet::SkidTextureInfo[NUM_DECAL_TYPES] = {};
u32 (*SkidSet::sBasePaintColour)(const VehicleRenderConn*) = nullptr;
int SkidSet::sQuadsDrawn = 0;
bList Clan::ClanList;
SlotPool* Clan::ClanSlotPool = nullptr;

namespace {

constexpr const char* kDecalTextureNames[NUM_DECAL_TYPES] = {"SKID_COMBINED", "SCRAPE_COMBINED"};
constexpr float kSkidFarClip = 4.0f;
constexpr float kSkidFullIntensityFarClip = 10.0f;
constexpr float kRaise = 0.05f;
constexpr float kScrapeJitter = 0.02f;
int sNumSkidSets = 0;
u32 (*sClockForTests)() = nullptr;
// Scrape heights jitter by the renderer's own generator, never the simulation's.
u32 sScrapeSeed = 0x5C4A7E11u;

float ScrapeRandom() { // uniform in [0, 2)
    sScrapeSeed = sScrapeSeed * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly, so the largest
    // result stays just below 2.
    return float(sScrapeSeed >> 8) * (2.0f / 16777216.0f);
}

// Packs a component in steps of 1/64, which GetPoints undoes: 0.51 becomes 32 and reads back as
// 0.5. Beyond about 1.98 either way the value saturates instead of wrapping.
s8 AcrossByte(float v) {
    const float scaled = std::clamp(v * 64.0f, -127.0f, 127.0f);
    return s8(int(scaled)); // truncated toward zero
}

void Grow(bVector3& lo, bVector3& hi, const bVector3& a, const bVector3& b) {
    lo = bVector3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
    hi = bVector3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
}

// The cast goes through bTNode because the global list hands out plain bNode pointers. It is valid
// only for nodes of m_SkidSetList; a clan's mSets has separate nodes that point to the sets.
SkidSet* SetOf(bNode* n) { return static_cast<SkidSet*>(static_cast<bTNode<SkidSet>*>(n)); }
Clan* ClanOf(bNode* n) { return static_cast<Clan*>(static_cast<bTNode<Clan>*>(n)); }

} // namespace

u32 SkidWorldFrames() {
    // Widening to 64 bits before multiplying by 60 keeps the product from overflowing. 4000 ticks
    // give 60 frames, and without a timer the clock stands at 0.
    if (sClockForTests) return sClockForTests();
    // The world timer counts 1/4000 s.
    return gRenderHooks.mWorldTimer ? u32(u64(gRenderHooks.mWorldTimer()) * 60u / 4000u) : 0u;
}
void SetSkidClockForTests(u32 (*clock)()) { sClockForTests = clock; }

// ---- SkidSegment --------------------------------------------------------------

void SkidSegment::SetPoints(const bVector3* centre, const bVector3* across) {
    mCentre[0] = centre->x, mCentre[1] = centre->y, mCentre[2] = centre->z;
    mAcross[0] = AcrossByte(across->x), mAcross[1] = AcrossByte(across->y), mAcross[2] = AcrossByte(across->z);
}

void SkidSegment::GetPoints(bVector3* centre, bVector3* across) const {
    *centre = bVector3(mCentre[0], mCentre[1], mCentre[2]);
    if (across) *across = bVector3(mAcross[0] / 64.0f, mAcross[1] / 64.0f, mAcross[2] / 64.0f);
}

void SkidSegment::GetEndPoints(bVector3* left, bVector3* right) const {
    bVector3 c, a;
    GetPoints(&c, &a);
    *left = bAdd(c, a);
    *right = bSub(c, a);
}

// ---- SkidSet ------------------------------------------------------------------

void* SkidSet::operator new(size_t size) noexcept {
    // Null here makes the new expression yield null without running the constructor, so
    // CreateNewSkidSet tests its result.
    if (!SkidSetSlotPool || size > size_t(SkidSetSlotPool->GetSlotSize())) return nullptr;
    return SkidSetSlotPool->FastMalloc();
}
void SkidSet::operator delete(void* p) {
    if (p && SkidSetSlotPool) SkidSetSlotPool->Free(p);
}

SkidSet::SkidSet(SkidMaker* maker, bVector3* centre, bVector3* across, eDecalEffectType type, eSkidTextureSegment band,
                 float intensity)
    : mMaker(maker), mType(type), mBoxMax(*centre), mBoxMin(*centre), mSegments{}, mBand(band), mCentre(*centre) {
    // The clan is joined before the first point is added because AddSegment also grows the clan's
    // box. Without a clan pool the set has no clan, and RenderClans never reaches it.
    mClan = Clan::GetClan(centre);
    if (mClan) mClanNode = mClan->mSets.AddTail(this);
    AddSegment(centre, across, false, intensity);
    SetTextureCoord(kLayoutColumns[type], kLayoutRows[type]);
    mColour = kDefaultColour;
}

// Releases the maker and the clan node but not the link in m_SkidSetList, so whoever deletes a set
// must take it off that list first.
SkidSet::~SkidSet() {
    if (mMaker) mMaker->MakeNoSkid();
    if (mClan && mClanNode) mClan->mSets.Remove(mClanNode);
    mClanNode = nullptr;
}

// Picks one tile of the texture: with 2 columns, 4 rows and band 1, u runs from 0 to 0.5 and v
// from 0.25 to 0.5. The corner order matches the quads in Render, so u follows the track and v
// crosses it.
void SkidSet::SetTextureCoord(int columns, int rows) {
    const float b = float(mBand), u = 1.0f / float(columns);
    const float v0 = b / float(rows), v1 = (b + 1.0f) / float(rows);
    const float uv[4][2] = {{0.0f, v0}, {u, v0}, {u, v1}, {0.0f, v1}};
    for (int c = 0; c < 4; ++c) mUV[c][0] = uv[c][0], mUV[c][1] = uv[c][1];
}

// Returns 0 when the point has been dealt with and 1 when the set is full and the caller must
// continue in another. Each stored entry is a point of the track, so the first one has no length
// or direction yet.
int SkidSet::AddSegment(bVector3* centre, bVector3* across, bool, float intensity) {
    const int n = mNumSegments;
    float d = 0.0f;
    bVector3 dir(0.0f, 0.0f, 0.0f);
    if (n >= 1) {
        bVector3 last;
        mSegments[n - 1].GetPoints(&last, nullptr);
        const bVector3 step = bSub(*centre, last);
        d = bLength(&step);
        if (d > 0.0f) dir = bScale(step, 1.0f / d);
    }
    bool merge = false;
    if (n >= 2) {
        // Bend is one minus the cosine of the angle to the direction in which the current stretch
        // began. Above 0.2, roughly 37 degrees, the set is closed and the point is not stored. The
        // 0 returned makes MakeSkid stop there, and its next call starts a new set.
        const float bend = 1.0f - bDot(&dir, &mDirection);
        if (bend > 0.2f) {
            FinishedAddingSkids();
            return 0;
        }
        const float length = mSegmentLength + d;
        // A stretch that is still short, or that bends less than about 3.6 degrees, is lengthened
        // by moving its last point. The maximum length overrides both, so long straights still get
        // intermediate points.
        merge = length < kMinLength[mType] || bend < 0.002f;
        if (length > kMaxLength[mType]) merge = false;
    }
    // A full set can still lengthen its last stretch; only a point that needs an entry of its own
    // is refused.
    if (!merge && n == kMaxSegments) return 1;
    int at;
    if (merge) {
        mSegmentLength += d;
        at = n - 1;
    } else {
        at = n;
        mNumSegments = n + 1;
        // The direction is stored only when a stretch begins, not when it is lengthened, so a slow
        // curve adds up against it and in time forces a new point.
        if (mNumSegments >= 2) mDirection = dir;
        mSegmentLength = d;
    }
    // Shifts the height by -0.02 up to just under 0.02, in the caller's own vector, before the
    // point is packed and the boxes are grown.
    if (mType == DECAL_SCRAPE) centre->z += kScrapeJitter * (ScrapeRandom() - 1.0f);
    mSegments[at].SetPoints(centre, across);
    mSegments[at].mIntensity = u8(int(255.0f * std::clamp(intensity, 0.0f, 1.0f)));
    const bVector3 grow(d, d, d);
    // The margin is the distance from the previous point, so it is zero for the first one. The
    // boxes only ever grow, even when a merge moves the last point.
    Grow(mBoxMin, mBoxMax, bSub(*centre, grow), bAdd(*centre, grow));
    if (mClan) Grow(mClan->mBoxMin, mClan->mBoxMax, mBoxMin, mBoxMax);
    mCentre = bScale(bAdd(mBoxMin, mBoxMax), 0.5f);
    return 0;
}

// Cuts the link from both ends, so the maker can't reach a set that may later be recycled. The set
// itself stays in its lists and goes on being drawn.
void SkidSet::FinishedAddingSkids() {
    if (!mMaker) return;
    mMaker->mCurrentSkidSet = nullptr;
    mMaker = nullptr;
}

float SkidSet::GetLastIntensity() const {
    return mNumSegments > 0 ? float(mSegments[mNumSegments - 1].mIntensity) / 255.0f : 0.0f;
}

void SkidSet::Render(eView* view, u8 fade) {
    if (mNumSegments < 2) return;
    bMatrix4 identity;
    bIdentity(&identity);
    const u32 rgb = mColour & 0xFFFFFF00u;
    // Each pair of neighbouring points gives one quad, so n points give n - 1 and a single point
    // draws nothing.
    for (int i = 0; i + 1 < mNumSegments; ++i) {
        bVector3 l0, r0, l1, r1;
        mSegments[i].GetEndPoints(&l0, &r0);
        mSegments[i + 1].GetEndPoints(&l1, &r1);
        ePoly quad;
        const bVector3* corners[4] = {&l0, &l1, &r1, &r0};
        for (int c = 0; c < 4; ++c) {
            quad.mCorners[c][0] = corners[c]->x;
            quad.mCorners[c][1] = corners[c]->y;
            quad.mCorners[c][2] = corners[c]->z + kRaise;
            quad.mCorners[c][3] = 0.0f;
            quad.mUV[c][0] = mUV[c][0];
            quad.mUV[c][1] = mUV[c][1];
        }
        // Subtracts as signed ints and stops at 0; an unsigned difference would wrap and turn
        // faint marks opaque. Intensity 200 with fade 128 leaves 72.
        const u32 a0 = u32(std::max(int(mSegments[i].mIntensity) - int(fade), 0));
        const u32 a1 = u32(std::max(int(mSegments[i + 1].mIntensity) - int(fade), 0));
        // Corners 0 and 3 lie at the earlier point, 1 and 2 at the later one, so the alpha blends
        // along the track and meets the next quad at the same value.
        quad.mColours[0] = quad.mColours[3] = rgb | a0;
        quad.mColours[1] = quad.mColours[2] = rgb | a1;
        ++sQuadsDrawn;
        eViewPlatInterface::Render(static_cast<View*>(view), &quad, SkidTextureInfo[mType], &identity, 0, 0.0f);
    }
}

void SkidSet::InitSkids(int count) {
    if (!SkidSetSlotPool && count > 0) {
        SkidSetSlotPool = bNewSlotPool(int(sizeof(SkidSet)), count, "SkidSetSlotPool", 0);
        if (SkidSetSlotPool) {
            // The pool must not grow: it has to become full for CreateNewSkidSet to start
            // recycling old sets.
            SkidSetSlotPool->ClearFlag(SLOTPOOL_EXPANDABLE);
            sNumSkidSets = count;
        }
    }
    for (int t = 0; t < NUM_DECAL_TYPES; ++t) SkidTextureInfo[t] = GetTextureInfo(bStringHash(kDecalTextureNames[t]), true, false);
}

void SkidSet::DeleteAllSkids() {
    while (!m_SkidSetList.IsEmpty()) delete SetOf(m_SkidSetList.RemoveTail());
}

void SkidSet::CloseSkids() {
    // The sets go first, since their destructors and operator delete still need the pool.
    DeleteAllSkids();
    if (SkidSetSlotPool) bDeleteSlotPool(SkidSetSlotPool);
    SkidSetSlotPool = nullptr;
    sNumSkidSets = 0;
    for (TextureInfo*& t : SkidTextureInfo) t = nullptr;
}

// This is the capacity given to InitSkids; GetNumLiveSets counts the sets in use.
int SkidSet::GetNumSkidSets() { return SkidSetSlotPool ? sNumSkidSets : 0; }
int SkidSet::GetNumLiveSets() { return m_SkidSetList.CountElements(); }

// ---- SkidMaker ----------------------------------------------------------------

SkidSet* SkidMaker::CreateNewSkidSet(bVector3* centre, bVector3* across, eDecalEffectType type,
                                     eSkidTextureSegment band, float intensity) {
    if (!SkidSet::SkidSetSlotPool) return nullptr;
    if (SkidSet::SkidSetSlotPool->IsFull() && !SkidSet::m_SkidSetList.IsEmpty())
        delete SetOf(SkidSet::m_SkidSetList.RemoveTail());
    // The constructor may evict a clan along with its sets to make room, so any older set can be
    // gone after this line.
    SkidSet* set = new SkidSet(this, centre, across, type, band, intensity);
    if (set) SkidSet::m_SkidSetList.AddHead(set);
    return set;
}

void SkidMaker::MakeSkid(const VehicleRenderConn* car, bVector3* centre, bVector3* across, eDecalEffectType type,
                         eSkidTextureSegment band, float intensity) {
    auto colour = [car](SkidSet* set) {
        if (set && car && SkidSet::sBasePaintColour) set->mColour = SkidSet::sBasePaintColour(car);
    };
    SkidSet* current = mCurrentSkidSet;
    if (!current) {
        mCurrentSkidSet = CreateNewSkidSet(centre, across, type, band, intensity);
        colour(mCurrentSkidSet);
        return;
    }
    // Type and band are tested first so that a point of another kind is never added to this set.
    if (current->mType == type && current->mBand == band && current->AddSegment(centre, across, false, intensity) == 0)
        return;
    bVector3 lastCentre, lastAcross;
    // The last point and its intensity are copied out because CreateNewSkidSet may recycle the
    // very set they come from. The new set starts at that point, so the track continues without a
    // gap. Index -1 can't occur, as the constructor stores a point.
    current->mSegments[current->mNumSegments - 1].GetPoints(&lastCentre, &lastAcross);
    const float lastIntensity = current->GetLastIntensity();
    current->FinishedAddingSkids();
    SkidSet* next = CreateNewSkidSet(&lastCentre, &lastAcross, type, band, lastIntensity);
    if (next) next->AddSegment(centre, across, false, intensity);
    mCurrentSkidSet = next;
    colour(next);
}

// Also reached from the set's destructor, which is how a maker loses its pointer to a set that is
// being recycled.
void SkidMaker::MakeNoSkid() {
    if (mCurrentSkidSet) mCurrentSkidSet->FinishedAddingSkids();
    mCurrentSkidSet = nullptr;
}

// ---- Clan ---------------------------------------------------------------------

void* Clan::operator new(size_t size) noexcept {
    if (!ClanSlotPool || size > size_t(ClanSlotPool->GetSlotSize())) return nullptr;
    return ClanSlotPool->FastMalloc();
}
void Clan::operator delete(void* p) {
    if (p && ClanSlotPool) ClanSlotPool->Free(p);
}

Clan::Clan(const bVector3* p, u32 key) : mKey(key), mPoint(*p), mBoxMin(*p), mBoxMax(*p) {}

Clan::~Clan() {
    while (SkidSet* set = mSets.RemoveHead()) {
        // Clearing both fields stops the set's destructor from removing a clan node that
        // RemoveHead has already taken off.
        set->mClanNode = nullptr;
        set->mClan = nullptr;
        SkidSet::m_SkidSetList.Remove(set);
        delete set;
    }
}

// Floor rather than truncation keeps the cells on both sides of zero apart: 10 falls in cell 0 and
// -10 in cell -1.
int Clan::CellOf(float v) {
    // floor(v / 64), clamped so that far coordinates (and NaN, as 0) never overflow an int.
    const double cell = std::floor(double(v) / 64.0);
    if (!(cell == cell)) return 0;
    return int(std::clamp(cell, -2147483648.0, 2147483647.0));
}

u32 Clan::GetKey(const bVector3* p) {
    const u32 cx = u32(CellOf(p->x)), cy = u32(CellOf(p->y));
    // Keeps the low 16 bits of each cell number: x cell -1 and y cell 2 give 0x2FFFF. Cells 65536
    // apart on an axis therefore share a key.
    return (cy << 16) + (cx & 0xFFFFu);
}

Clan* Clan::GetClan(const bVector3* p) {
    if (!ClanSlotPool) return nullptr;
    const u32 key = GetKey(p);
    for (bNode* n = ClanList.GetHead(); n != ClanList.EndOfList(); n = n->GetNext()) {
        Clan* c = ClanOf(n);
        if (c->mKey != key) continue;
        c->mLastUsed = SkidWorldFrames();
        // A clan that is asked for moves to the head, which leaves the least recently used at the
        // tail for eviction below. Evicting a clan deletes its marks too.
        n->Remove();
        ClanList.AddHead(n);
        return c;
    }
    if (ClanSlotPool->IsFull() && !ClanList.IsEmpty()) delete ClanOf(ClanList.RemoveTail());
    Clan* c = new Clan(p, key);
    if (c) ClanList.AddHead(c);
    return c;
}

int Clan::GetNumClans() { return ClanList.CountElements(); }

void Clan::Render(View* view) {
    const Camera* camera = view->GetCamera();
    for (bPNode* n = mSets.GetHead(); n != mSets.EndOfList(); n = n->GetNext()) {
        SkidSet* set = bPList<SkidSet>::GetObject(n);
        if (view->GetVisibleState(&set->mBoxMin, &set->mBoxMax, nullptr) == EVISIBLESTATE_NOT_VISIBLE) continue;
        // The pixel size of a unit object at the set's distance fades the far marks.
        const bVector3 eye = camera ? camera->GetPosition() : bVector3(0.0f, 0.0f, 0.0f);
        const float distance = bDistBetween(&eye, &set->mCentre);
        const float p = float(view->GetPixelSize(1.0f, distance));
        // At 4 pixels or fewer the set is skipped, and above 10 it is drawn at full strength. In
        // between the fade falls linearly: 7 pixels give 128.
        if (p <= kSkidFarClip) continue;
        u8 fade = 0;
        if (!(p > kSkidFullIntensityFarClip))
            fade = u8(int(256.0f - 256.0f * (p - kSkidFarClip) / (kSkidFullIntensityFarClip - kSkidFarClip)));
        set->Render(view, fade);
        // Drawn sets move to the front of the global list and are recycled last. The loop walks
        // the clan's own nodes, so relinking here does not disturb it.
        set->bNode::Remove();
        SkidSet::m_SkidSetList.AddHead(set);
    }
}

// ---- Start-up and drawing entries -----------------------------------------------

void InitClans() {
    if (!Clan::ClanSlotPool) {
        Clan::ClanSlotPool = bNewSlotPool(int(sizeof(Clan)), Clan::kNumClans, "ClanSlotPool", 0);
        if (Clan::ClanSlotPool) Clan::ClanSlotPool->ClearFlag(SLOTPOOL_EXPANDABLE);
    }
}

void CloseClans() {
    while (!Clan::ClanList.IsEmpty()) delete ClanOf(Clan::ClanList.RemoveHead());
    // The clans must be gone by now, because deleting one returns its slot to this pool.
    if (Clan::ClanSlotPool) bDeleteSlotPool(Clan::ClanSlotPool);
    Clan::ClanSlotPool = nullptr;
}

bool AreClansOpen() { return Clan::ClanSlotPool != nullptr; }

void RenderClans(View* view) {
    if (!view) return;
    const u32 now = SkidWorldFrames();
    for (bNode* n = Clan::ClanList.GetHead(); n != Clan::ClanList.EndOfList();) {
        Clan* c = ClanOf(n);
        // The successor is read before drawing because the clan may move to the head, from where
        // the walk would start over.
        bNode* next = n->GetNext();
        if (view->GetPixelSize(&c->GetBoxMin(), &c->GetBoxMax()) > 10 &&
            view->GetVisibleState(&c->GetBoxMin(), &c->GetBoxMax(), nullptr) != EVISIBLESTATE_NOT_VISIBLE) {
            // A visible clan is moved to the front only once its last use is more than
            // kRefreshFrames old, which spares relinking it on every draw.
            if (now - c->mLastUsed > Clan::kRefreshFrames) {
                c->mLastUsed = now;
                n->Remove();
                Clan::ClanList.AddHead(n);
            }
            c->Render(view);
        }
        n = next;
    }
}
