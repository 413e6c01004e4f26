// Building a mix map: a counting pass sizes every pool, the pools are taken
// in one burst, each map state is made once per live instance with its
// cross-state references expanded, and every id is resolved to a pointer,
// linking the game objects the map reads or drives.
#include "audio/mixer/mix_map.h"
#include "audio/mixer/mix_shape.h"
#include "audio/mixer/mixmap_format.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

using namespace MixMapFormat;
using namespace mixmap_detail;

// The build writes into the image (expanded counts, minimum times), and a
// damaged map's records may share words: what was checked may move, so every
// word is read and written inside the image or not at all.
uint32_t ZqfMixMap::W(size_t off) const { return off <= mImageSize && mImageSize - off >= 4 ? Word(mImage, off) : 0; }
// A write that doesn't fit whole inside the image is dropped without a sign, so a caller that
// needs the new value must read it back through W.
void ZqfMixMap::SetW(size_t off, uint32_t value) {
    if (off <= mImageSize && mImageSize - off >= 4) SetWord(mImage, off, value);
}

// Returns the byte offset of a state's record from the image start, or 0 for none. A negative
// table entry marks a state the map doesn't carry, and a number outside 0 to mN - 1 also gives 0.
size_t ZqfMixMap::StateRecord(int state) const {
    if (state < 0 || state >= mN) return 0;
    const int off = SW(W(kHeaderStateTable) + 4 * size_t(state));
    return off < 0 ? 0 : size_t(off);
}

// Section offsets are stored relative to the state record, and a negative one means the section is
// absent. Callers test the result as a condition, so 0 has to stay reserved for "no section".
size_t ZqfMixMap::Section(int state, int section) const {
    const size_t rec = StateRecord(state);
    if (!rec) return 0; // the header sits at 0, so no record does
    const int off = SW(rec + kStateSectionOffset[section]);
    if (off < 0) return 0;
    return rec + size_t(off);
}


// Tells how many entries Expand will write for the same id, and the two must stay in step because
// pools are sized with this one and filled with the other. A reference inside the state gives 1.
// One to another state gives that state's live instances, so 3 copies give 3 and a state with no
// copies gives 0.
int ZqfMixMap::ExpandCount(uint32_t id, int state) const {
    const int t = IdState(id);
    if (t == state) return 1;
    return t < kStateSlots ? mCopies[t] : 0;
}

// Writes the expanded references to out, which must have room for ExpandCount entries. A reference
// to the own state stays with the same instance, while one to another state fans out to all its
// instances. Each pointer starts at mDummy, so it can be read before ConnectMixMap puts the real
// address in.
int ZqfMixMap::Expand(uint32_t id, int state, int instance, Ref* out) {
    const int t = IdState(id);
    if (t == state) {
        out[0] = {WithInstance(id, instance), &mDummy};
        return 1;
    }
    const int n = t < kStateSlots ? mCopies[t] : 0;
    for (int k = 0; k < n; ++k) out[k] = {WithInstance(id, k), &mDummy};
    return n;
}

// Hands out the next n entries of a pool by moving its used count. The memory comes back raw, so
// callers assign a fresh value to each entry before using it. Single runs are not given back;
// DestroyMainMixMap frees the pool as a whole.
template <class T>
T* ZqfMixMap::Take(Pool p, int n) {
    // The counting pass sized the pool; a build that would overrun it is a fault in that pass.
    if (mUsed[p] + n > mCap[p]) return nullptr;
    T* r = static_cast<T*>(mPool[p]) + mUsed[p];
    mUsed[p] += n;
    return r;
}

// ---- Counting ----------------------------------------------------------------------

void ZqfMixMap::PreProcessMixMap() {
    std::fill(std::begin(mCap), std::end(mCap), 0);
    std::fill(std::begin(mUsed), std::end(mUsed), 0);
    std::fill(std::begin(mCurveCap), std::end(mCurveCap), 0);
    std::fill(std::begin(mCurveUsed), std::end(mCurveUsed), 0);
    std::fill(std::begin(mCopies), std::end(mCopies), 0);
    for (int s = 0; s < mN && s < mNumMapStates; ++s) {
        // A state absent from the map keeps zero copies and the game is not asked about it.
        // References to it then expand to nothing.
        if (SW(W(kHeaderStateTable) + 4 * size_t(s)) < 0) continue;
        int c = mCallbacks ? mCallbacks->GetStateCount(s) : 0;
        // The instance field is five bits: more instances could not be told apart.
        mCopies[s] = std::clamp(c, 0, kMaxInstances);
        mCap[kPoolStates] += mCopies[s];
    }
    // Upper limit on the ids the second walk can collect, used to size the temporary array. A mix
    // control with 3 expanded scale references in a state with 2 instances adds 2 * (1 + 3) = 8.
    int linkBound = 0;
    // This needs its own loop after the one above: ExpandCount reads the copies of other states,
    // including ones with higher numbers, so all of them must be known first.
    for (int s = 0; s < mN && s < mNumMapStates; ++s) {
        const int c = mCopies[s];
        if (!c) continue;
        if (size_t h = Section(s, kMixCtl)) {
            const int n = Count(h);
            mCap[kPoolMixCtls] += c * n;
            size_t r = h + kSectionHeadSize;
            for (int e = 0; e < n; ++e) {
                const uint32_t key = W(r), range = W(r + kMixCtlRange);
                // Only the first control with a given key reserves a curve, since
                // CreateMainMapState lets later ones share it. Keys A, B, A of one kind in a state
                // with 2 instances reserve 4 curves, not 6.
                bool seen = false;
                for (size_t q = h + kSectionHeadSize; q < r; q += MixCtlSize(W(q + kMixCtlRange)))
                    if (W(q) == key) seen = true;
                if (!seen && IdKind(key) < 10) mCurveCap[IdKind(key)] += c;
                int refs = 0;
                for (int k = 0; k < RangeScaleCount(range); ++k) refs += ExpandCount(W(r + kMixCtlScales + 4 * size_t(k)), s);
                mCap[kPoolScaleRefs] += c * refs;
                linkBound += c * (1 + refs);
                // Records vary in length with their scale count, so the next one can be found only
                // by stepping over this one.
                r += MixCtlSize(range);
            }
        }
        if (size_t h = Section(s, k3DCtl)) {
            mCap[kPool3DCtls] += c * Count(h);
            linkBound += c * Count(h);
        }
        if (size_t h = Section(s, kSubCh)) {
            const int n = Count(h);
            mCap[kPoolSubChs] += c * n;
            size_t r = h + kSectionHeadSize;
            for (int e = 0; e < n; ++e) {
                const uint32_t w0 = W(r);
                for (int k = 0; k < ChannelInputs(w0); ++k) mCap[kPoolSubInputs] += c * ExpandCount(W(r + kSubInputs + 4 * size_t(k)), s);
                r += SubChSize(w0);
            }
        }
        if (size_t h = Section(s, kMasterCh)) {
            const int n = Count(h);
            mCap[kPoolMasterChs] += c * n;
            // Exactly the blocks the instances take (the section's distinct output ids each).
            mCap[kPoolOutputBlocks] += n > 0 ? c * SW(h + kSectionBlocks) : 0; // checked against the records when n > 0
            linkBound += c * n;
            size_t r = h + kSectionHeadSize;
            for (int e = 0; e < n; ++e) {
                const uint32_t w0 = W(r);
                for (int k = 0; k < ChannelInputs(w0); ++k) {
                    const uint32_t id = W(r + kMasterInputs + 4 * size_t(k));
                    // A 3D input takes one slot per instance and is not expanded, because
                    // SetupStateProcArrays links it to the control of the same instance number
                    // alone.
                    if (IdClassOf(id) == kClass3DCtl) mCap[kPoolMaster3DInputs] += c;
                    else mCap[kPoolMasterInputs] += c * ExpandCount(id, s);
                }
                r += MasterChSize(w0);
            }
        }
        if (size_t h = Section(s, kEvtCtl)) {
            const int n = Count(h);
            mCap[kPoolEvtCtls] += c * n;
            size_t r = h + kSectionHeadSize;
            for (int e = 0; e < n; ++e) {
                const uint32_t range = W(r + kEvtRange);
                int refs = 0;
                for (int k = 0; k < RangeScaleCount(range); ++k) refs += ExpandCount(W(r + kEvtScales + 4 * size_t(k)), s);
                mCap[kPoolScaleRefs] += c * refs;
                linkBound += c * (1 + refs);
                r += EvtCtlSize(range);
            }
        }
    }
    // Splits the curve pool into one window per kind, laid end to end. Capacities of 4, 0 and 3
    // give bases 0, 4 and 4 and a total of 7. ProcessMixMap relies on this to evaluate the curves
    // kind by kind.
    for (int k = 0; k < 10; ++k) {
        mCurveBase[k] = mCap[kPoolCurves];
        mCap[kPoolCurves] += mCurveCap[k];
    }

    // Links: the distinct game-object identities of the output ids, curve keys,
    // scale references, 3D controls and triggers, one per instance.
    if (!linkBound) return;
    auto* ids = static_cast<uint32_t*>(MixerMemBase::Alloc(sizeof(uint32_t) * size_t(linkBound), "Temp MIXMAP ALLOC"));
    // Without the temporary array the link and input block capacities stay 0. The build still goes
    // on, and ids of game objects resolve to mDummy.
    if (!ids) return;
    int nIds = 0;
    // Masking to the identity makes references to different slots of one object count as one link.
    // Ids of other classes are ignored, and the bound check keeps the array from overrunning if
    // the walk meets more than was counted.
    auto add = [&](uint32_t id) {
        const uint32_t cls = IdClassOf(id);
        if ((cls == kClassSfxObj || cls == kClassSfxCtl || cls == kClass3DCtl) && nIds < linkBound) ids[nIds++] = id & kIdentityMask;
    };
    // Large enough for one expansion: the copies were clamped to kMaxInstances, and a reference
    // within the state yields a single entry.
    Ref refs[kMaxInstances];
    auto addExpanded = [&](uint32_t id, int s, int j) {
        const int n = Expand(id, s, j, refs);
        for (int k = 0; k < n; ++k) add(refs[k].id);
    };
    // Walks the sections again, this time instance by instance, because the instance is part of
    // the id: the same record in two instances can name two different objects.
    for (int s = 0; s < mN && s < mNumMapStates; ++s) {
        for (int j = 0; j < mCopies[s]; ++j) {
            if (size_t h = Section(s, kMixCtl)) {
                size_t r = h + kSectionHeadSize;
                for (int e = 0; e < Count(h); ++e) {
                    const uint32_t range = W(r + kMixCtlRange);
                    add(WithInstance(W(r), j));
                    for (int k = 0; k < RangeScaleCount(range); ++k) addExpanded(W(r + kMixCtlScales + 4 * size_t(k)), s, j);
                    r += MixCtlSize(range);
                }
            }
            if (size_t h = Section(s, k3DCtl)) {
                size_t r = h + kSectionHeadSize;
                for (int e = 0; e < Count(h); ++e) {
                    add(WithInstance(W(r), j));
                    r += Ctl3DSize(W(r));
                }
            }
            if (size_t h = Section(s, kMasterCh)) {
                size_t r = h + kSectionHeadSize;
                for (int e = 0; e < Count(h); ++e) {
                    // Puts the instance in from bit 11, so instance 3 adds 0x1800. CreateChannels
                    // builds the output id in the same way; if the two differed, the link count
                    // would no longer match what ConnectMixMap asks for.
                    add(W(r + kMasterOutput) | (uint32_t(j) << 11));
                    r += MasterChSize(W(r));
                }
            }
            if (size_t h = Section(s, kEvtCtl)) {
                size_t r = h + kSectionHeadSize;
                for (int e = 0; e < Count(h); ++e) {
                    const uint32_t range = W(r + kEvtRange);
                    add(W(r + kEvtTrigger) | (uint32_t(j) << 11));
                    for (int k = 0; k < RangeScaleCount(range); ++k) addExpanded(W(r + kEvtScales + 4 * size_t(k)), s, j);
                    r += EvtCtlSize(range);
                }
            }
        }
    }
    // Sorting brings equal identities together, which std::unique needs because it drops only
    // neighbouring duplicates. Ids 7, 3, 7 become 3, 7, 7 and count as 2 links.
    std::sort(ids, ids + nIds);
    mCap[kPoolLinks] = int(std::unique(ids, ids + nIds) - ids);
    // Reserves an input block for each link, the most that can be needed. GetObjectPtr takes one
    // only when something reads from the object.
    mCap[kPoolInputBlocks] = mCap[kPoolLinks] * Velmoro::DMixIO::kInputs;
    MixerMemBase::Free(ids);
}

// ---- Allocation ------------------------------------------------------------------------

bool ZqfMixMap::AllocateMixerMemory() {
    // Entry sizes stand in pool index order, so a new or moved pool must change this table as
    // well. An output block is 16 words, and its capacity counts blocks, not words.
    const size_t sizes[kPoolCount] = {sizeof(StateInst), sizeof(CurveRec), sizeof(MixCtl), sizeof(Ref), sizeof(Ctl3D),
                                      sizeof(EvtCtl), sizeof(SubCh), sizeof(Ref), sizeof(MasterCh), sizeof(Ref),
                                      sizeof(Ctl3D*), 16 * sizeof(uint32_t), sizeof(int), sizeof(Velmoro::DMixIO)};
    // Records may share bytes and references multiply by instances: a small
    // damaged map can count far more than any real one needs.
    size_t total = 0;
    for (int p = 0; p < kPoolCount; ++p) total += sizes[p] * size_t(mCap[p]);
    mPoolBytes = total;
    if (total > kMaxPoolBytes) {
        // The caller answers a refusal with DestroyMainMixMap, which runs the destructor on as
        // many links as the capacity says. None has been constructed here, so the capacities must
        // be 0.
        std::fill(std::begin(mCap), std::end(mCap), 0);
        return false;
    }
    for (int p = 0; p < kPoolCount; ++p) {
        mPool[p] = mCap[p] ? MixerMemBase::Alloc(sizes[p] * size_t(mCap[p]), kPoolNames[p]) : nullptr;
        // With the capacity at 0, Take refuses requests for entries and the loops that fill this
        // pool find nothing to do.
        if (mCap[p] && !mPool[p]) mCap[p] = 0; // an exhausted allocator leaves that pool empty
    }
    mStates = static_cast<StateInst*>(mPool[kPoolStates]);
    mCurves = static_cast<CurveRec*>(mPool[kPoolCurves]);
    mMixes = static_cast<MixCtl*>(mPool[kPoolMixCtls]);
    m3D = static_cast<Ctl3D*>(mPool[kPool3DCtls]);
    mEvts = static_cast<EvtCtl*>(mPool[kPoolEvtCtls]);
    mSubs = static_cast<SubCh*>(mPool[kPoolSubChs]);
    mMasters = static_cast<MasterCh*>(mPool[kPoolMasterChs]);
    mLinks = static_cast<Velmoro::DMixIO*>(mPool[kPoolLinks]);
    // The pool is raw memory, so the links are constructed in place, and for the full capacity
    // rather than as they are used. DestroyMainMixMap destroys the same number, so this capacity
    // must not change in between.
    for (int i = 0; i < mCap[kPoolLinks]; ++i) new (&mLinks[i]) Velmoro::DMixIO();
    return true;
}

// ---- State instances ---------------------------------------------------------------------

namespace {
// Splits a range R in hundredths of a dB into a fixed offset and a Q15 depth. For R = -600 the
// offset is 0 and the depth about half of full scale, so the level runs from about -600 up to 0.
// For R = 600 the depth is the same but the offset is 600, and the level runs from about 0 up to
// 600.
void RangeToOffsetDepth(int R, int& offset, int& depth) {
    offset = R < 0 ? 0 : R;
    depth = 32767 - ZqfMixShape::GetQ15FromHundredthsdB(R < 0 ? R : -R);
}
constexpr float kEnvelopeUnitMs = 16.666670f; // one 1/60 s unit of the stored times
} // namespace

// Counts the expanded references first so that they can be taken as one contiguous run, then fills
// it. With no references, or when the pool refuses, it returns null with count 0, and the control
// is processed unscaled.
Ref* ZqfMixMap::AddScaleIDs(size_t rangeOff, size_t scalesOff, int s, int j, int& count) {
    const uint32_t range = W(rangeOff);
    int refs = 0;
    for (int k = 0; k < RangeScaleCount(range); ++k) refs += ExpandCount(W(scalesOff + 4 * size_t(k)), s);
    Ref* out = refs ? Take<Ref>(kPoolScaleRefs, refs) : nullptr;
    count = 0;
    for (int k = 0; out && k < RangeScaleCount(range); ++k) count += Expand(W(scalesOff + 4 * size_t(k)), s, j, out + count);
    // The image keeps the expanded count, as the format asks.
    SetW(rangeOff, WithExpandedCount(range, count));
    return out;
}

// Makes one instance with its mix controls, 3D controls and event controls; channels follow in
// later passes. InitMixMap must call it with j rising from 0 within a state, because GetMixMapProc
// finds instance j at mFirst[s] + j.
void ZqfMixMap::CreateMainMapState(int s, int j) {
    StateInst* si = Take<StateInst>(kPoolStates, 1);
    if (!si) return;
    *si = StateInst{};
    si->state = s;
    si->instance = j;
    if (j == 0) mFirst[s] = int(si - mStates);

    if (size_t h = Section(s, kMixCtl)) {
        const int n = Count(h);
        si->mix = Take<MixCtl>(kPoolMixCtls, n);
        // The count is set only when the pool gave the run, so the loop below does nothing on a
        // refusal. The other sections of this build follow the same pattern.
        if (si->mix) si->nMix = n;
        size_t r = h + kSectionHeadSize;
        for (int e = 0; e < si->nMix; ++e) {
            MixCtl& m = si->mix[e];
            const uint32_t key = WithInstance(W(r), j);
            const uint32_t range = W(r + kMixCtlRange);
            m = MixCtl{};
            m.rec = r;
            RangeToOffsetDepth(RangeR(range), m.offset, m.depth);
            // Controls reading the same key in one instance share its curve: evaluated once a frame.
            const int kind = int(IdKind(key));
            // A kind of 10 or more has no curve window, so m.curve stays null and ProcessMixMap
            // takes the gain as 0.
            if (kind < 10) {
                CurveRec* base = mCurves + mCurveBase[kind];
                for (int q = 0; q < mCurveUsed[kind] && !m.curve; ++q)
                    if (base[q].key == key) m.curve = &base[q];
                if (!m.curve && mCurveUsed[kind] < mCurveCap[kind]) {
                    m.curve = &base[mCurveUsed[kind]++];
                    // Curves come out of the window of their kind and not through Take, so the use
                    // count of the whole pool is kept by hand.
                    ++mUsed[kPoolCurves];
                    *m.curve = CurveRec{key, &mDummy, 32767};
                }
            }
            m.scales = AddScaleIDs(r + kMixCtlRange, r + kMixCtlScales, s, j, m.nScales);
            // Steps by the range word read before AddScaleIDs rewrote it in the image, so the
            // record's length follows the stored count and not the expanded one.
            r += MixCtlSize(range);
        }
    }
    if (size_t h = Section(s, k3DCtl)) {
        const int n = Count(h);
        si->c3d = Take<Ctl3D>(kPool3DCtls, n);
        if (si->c3d) si->n3D = n;
        size_t r = h + kSectionHeadSize;
        for (int e = 0; e < si->n3D; ++e) {
            Ctl3D& c = si->c3d[e];
            c = Ctl3D{};
            c.rec = r;
            // The first variant is active from the start, and ProcessMixMap picks again only in a
            // frame where the camera state changes.
            c.active = r + k3DVariants;
            c.variants = VariantCount(W(r));
            c.identity = WithInstance(W(r), j);
            // The same identity under another class names the game object that supplies this
            // control's distance and azimuth. ConnectMixMap uses it to find the input block.
            c.controller = WithClass(c.identity, kClassSfxCtl);
            c.gain = 32767;
            r += Ctl3DSize(W(r));
        }
    }
    if (size_t h = Section(s, kEvtCtl)) {
        const int n = Count(h);
        si->evt = Take<EvtCtl>(kPoolEvtCtls, n);
        if (si->evt) si->nEvt = n;
        size_t r = h + kSectionHeadSize;
        for (int e = 0; e < si->nEvt; ++e) {
            EvtCtl& v = si->evt[e];
            v = EvtCtl{};
            const uint32_t w0 = W(r);
            v.rec = r;
            v.w0 = w0;
            v.kind = int(IdKind(w0));
            // Stored zero times become one unit, so no phase has zero length.
            auto minTime = [&](size_t off) {
                if (!TimeField(W(r + off))) SetW(r + off, W(r + off) | 1);
            };
            if (v.kind == kEnvAR || v.kind == kEnvNone) {
                minTime(kEvtAttack);
                minTime(kEvtRelease);
            } else if (v.kind == kEnvASR) {
                minTime(kEvtAttack);
                minTime(kEvtDecay);
                minTime(kEvtRelease);
            }
            const uint32_t range = W(r + kEvtRange);
            v.R = RangeR(range);
            RangeToOffsetDepth(v.R, v.offset, v.depth);
            // Read only after minTime has run, so a raised minimum shows up here. ADSR times are
            // not raised and may be 0, which ProcessEvent handles with its own checks on TA, TD
            // and TR.
            const uint32_t a = W(r + kEvtAttack), d = W(r + kEvtDecay), rl = W(r + kEvtRelease);
            // Stored units become milliseconds: 30 units make 500 ms.
            v.TA = float(TimeField(a)) * kEnvelopeUnitMs;
            v.kindA = TimeKind(a);
            v.TR = float(TimeField(rl)) * kEnvelopeUnitMs;
            v.kindR = TimeKind(rl);
            // ADSR packs two more values into the same words: the sustain time sits in bits 16 to
            // 27 of the decay word and the signed sustain level in the upper half of the release
            // word. The other kinds have no decay, so their decay word is the sustain time itself.
            if (v.kind == kEnvADSR) {
                v.TD = float(TimeField(d)) * kEnvelopeUnitMs;
                v.kindD = TimeKind(d);
                v.TS = float((d >> 16) & 0xFFF) * kEnvelopeUnitMs;
                v.sustainLevel = int16_t(rl >> 16);
            } else {
                v.TS = float(TimeField(d)) * kEnvelopeUnitMs;
            }
            v.trigId = W(r + kEvtTrigger) | (uint32_t(j) << 11);
            v.trig = &mDummy;
            v.scales = AddScaleIDs(r + kEvtRange, r + kEvtScales, s, j, v.nScales);
            r += EvtCtlSize(range);
        }
    }
}

// Makes the channels of one instance but leaves their input lists empty for SetupStateProcArrays.
// The identities hold no instance number, so the same channel in two instances has the same
// identity.
void ZqfMixMap::CreateChannels(StateInst& si) {
    const int s = si.state, j = si.instance;
    if (size_t h = Section(s, kSubCh)) {
        const int n = Count(h);
        si.sub = Take<SubCh>(kPoolSubChs, n);
        if (si.sub) si.nSub = n;
        size_t r = h + kSectionHeadSize;
        for (int e = 0; e < si.nSub; ++e) {
            const uint32_t w0 = W(r), w4 = W(r + 4);
            SubCh& c = si.sub[e];
            c = SubCh{};
            c.identity = (w0 & 0x10000000u) | (uint32_t(ChannelState(w0)) << 16) | 0x20000000u | uint32_t(e);
            c.upper = SubUpper(w4);
            c.lower = SubLower(w4);
            r += SubChSize(w0);
        }
    }
    if (size_t h = Section(s, kMasterCh)) {
        const int n = Count(h);
        si.master = Take<MasterCh>(kPoolMasterChs, n);
        if (si.master) si.nMaster = n;
        const int blocks = SW(h + kSectionBlocks);
        auto* out = static_cast<uint32_t*>(mPool[kPoolOutputBlocks]);
        uint32_t* mine = nullptr;
        // The instance takes its output blocks as one run, all or none. If they don't fit, mine
        // stays null, the channels get no block, and ProcessMixMap keeps them silent.
        if (out && blocks > 0 && mUsed[kPoolOutputBlocks] + blocks <= mCap[kPoolOutputBlocks]) {
            mine = out + 16 * size_t(mUsed[kPoolOutputBlocks]);
            mUsed[kPoolOutputBlocks] += blocks;
        }
        size_t r = h + kSectionHeadSize;
        uint32_t prev = 0;
        int taken = 0;
        // The test for e == 0 is needed because prev starts at 0, which could equal a stored id.
        // Outputs A, A, B use two blocks, the first shared by both A channels. Only neighbours are
        // compared, so equal outputs have to lie next to each other in the section.
        for (int e = 0; e < si.nMaster; ++e) {
            const uint32_t w0 = W(r), outId = W(r + kMasterOutput);
            MasterCh& c = si.master[e];
            c = MasterCh{};
            c.identity = (uint32_t(ChannelState(w0)) << 16) | 0x20000000u | uint32_t(e);
            c.output = outId | (uint32_t(j) << 11);
            c.base = MasterBase(W(r + 4));
            c.level = ZqfMixShape::kSilence;
            // Consecutive channels driving one object share its block.
            if (e == 0 || outId != prev) {
                if (mine && taken < blocks) c.block = mine + 16 * size_t(taken++);
            } else {
                c.block = si.master[e - 1].block;
            }
            prev = outId;
            r += MasterChSize(w0);
        }
    }
}

// Builds the input lists of the channels. Their counts grow from the 0 set in CreateChannels, so
// this runs once per instance after it. The 3D inputs point straight at controls, so
// CreateMainMapState must already have made all states.
void ZqfMixMap::SetupStateProcArrays(StateInst& si) {
    const int s = si.state, j = si.instance;
    if (size_t h = Section(s, kSubCh)) {
        size_t r = h + kSectionHeadSize;
        for (int e = 0; e < si.nSub; ++e) {
            const uint32_t w0 = W(r);
            SubCh& c = si.sub[e];
            int total = 0;
            for (int k = 0; k < ChannelInputs(w0); ++k) total += ExpandCount(W(r + kSubInputs + 4 * size_t(k)), s);
            c.inputs = total ? Take<Ref>(kPoolSubInputs, total) : nullptr;
            if (c.inputs)
                for (int k = 0; k < ChannelInputs(w0); ++k) c.n += Expand(W(r + kSubInputs + 4 * size_t(k)), s, j, c.inputs + c.n);
            r += SubChSize(w0);
        }
    }
    if (size_t h = Section(s, kMasterCh)) {
        size_t r = h + kSectionHeadSize;
        size_t routing = Section(s, kRouting);
        for (int e = 0; e < si.nMaster; ++e) {
            const uint32_t w0 = W(r);
            MasterCh& c = si.master[e];
            c.routing = routing;
            // Routing records run parallel to the master channels, one each in the same order: a
            // header word, then its routing words. With 3 routing words the next record is 16
            // bytes on. A state with no routing section leaves 0 here, and ProcessOutputs then
            // writes nothing.
            if (routing) routing += 4 + 4 * size_t(RoutingWords(W(routing)));
            // Inputs go into two lists: plain levels, which ProcessMixMap sums, and 3D controls,
            // which ProcessOutputs applies route by route.
            int k3 = 0, total = 0;
            for (int k = 0; k < ChannelInputs(w0); ++k) {
                const uint32_t id = W(r + kMasterInputs + 4 * size_t(k));
                if (IdClassOf(id) == kClass3DCtl) ++k3;
                else total += ExpandCount(id, s);
            }
            c.inputs = total ? Take<Ref>(kPoolMasterInputs, total) : nullptr;
            c.in3D = k3 ? Take<Ctl3D*>(kPoolMaster3DInputs, k3) : nullptr;
            for (int k = 0; k < ChannelInputs(w0); ++k) {
                const uint32_t id = W(r + kMasterInputs + 4 * size_t(k));
                if (IdClassOf(id) == kClass3DCtl) {
                    if (c.in3D) {
                        // A 3D input that names no control stays null and routes as a plain level.
                        const StateInst* t = GetMixMapProc(IdState(id), j);
                        // An input that can't be found still uses up its place. Routes pick a 3D
                        // input by its position in this list, so leaving it out would shift the
                        // ones after it.
                        c.in3D[c.n3D++] = t && IdElement(id) < t->n3D ? &t->c3d[IdElement(id)] : nullptr;
                    }
                } else if (c.inputs) {
                    c.n += Expand(id, s, j, c.inputs + c.n);
                }
            }
            r += MasterChSize(w0);
        }
    }
}

// ---- Links and resolution ---------------------------------------------------------------

const StateInst* ZqfMixMap::GetMixMapProc(int state, int instance) const {
    // Gives null for a state or instance that isn't live. The last check covers a state pool that
    // ended up with fewer entries than the copies promise.
    if (state < 0 || state >= kStateSlots || instance < 0 || instance >= mCopies[state] || !mStates) return nullptr;
    const int i = mFirst[state] + instance;
    return i < mUsed[kPoolStates] ? &mStates[i] : nullptr;
}

// Searches the links in use by identity, ignoring the slot the id names. It returns null when the
// object has no link yet.
Velmoro::DMixIO* ZqfMixMap::FindLink(uint32_t id) {
    const uint32_t identity = id & kIdentityMask;
    for (int i = 0; i < mUsed[kPoolLinks]; ++i)
        if (mLinks[i].GetDMixID() == identity) return &mLinks[i];
    return nullptr;
}

Velmoro::DMixIO* ZqfMixMap::NewLink(uint32_t id) {
    // The table holds exactly what the counting found: past it, the object goes unlinked.
    Velmoro::DMixIO* link = Take<Velmoro::DMixIO>(kPoolLinks, 1);
    if (!link) return nullptr;
    link->SetDMixID(id & kIdentityMask);
    return link;
}

// Turns an id into the address the frame code reads. With levelForm set, mix, 3D and event
// controls give their level in hundredths of a dB, otherwise their Q15 value. Whatever can't be
// resolved gives the address of mDummy, so the result is never null and is read without a test.
// The addresses point into the pools and end with DestroyMainMixMap.
const int* ZqfMixMap::GetObjectPtr(uint32_t id, bool levelForm, bool) {
    const int cls = int(IdClassOf(id));
    const StateInst* si = GetMixMapProc(IdState(id), IdInstance(id));
    const int e = IdElement(id);
    switch (cls) {
    case kClassMixCtl:
        if (!si || e >= si->nMix) return &mDummy;
        if (levelForm) return &si->mix[e].level;
        return si->mix[e].curve ? &si->mix[e].curve->gain : &mDummy;
    case kClassChannel:
        if (IdIsSubChannel(id)) return si && e < si->nSub ? &si->sub[e].value : &mDummy;
        return si && e < si->nMaster ? &si->master[e].level : &mDummy;
    case kClassSfxObj:
    case kClassSfxCtl: {
        Velmoro::DMixIO* link = FindLink(id);
        bool fresh = false;
        if (!link) {
            link = NewLink(id);
            fresh = link != nullptr;
        }
        if (!link) return &mDummy;
        // A link first made for an output has no input block, so it gets one here when something
        // first reads from the object. The block is cleared because the pool memory is raw.
        if (!link->GetInputBlock()) {
            int* block = Take<int>(kPoolInputBlocks, Velmoro::DMixIO::kInputs);
            if (block) {
                std::fill(block, block + Velmoro::DMixIO::kInputs, 0);
                link->SetDMixInputPtr(block);
            }
        }
        // The game hears of a link once, when it is new, and after the input block has been
        // attached where the pool had one.
        if (fresh && mCallbacks) mCallbacks->ConnectDMixIO(link);
        return link->GetInputBlock() ? &link->GetInputBlock()[IdSlot(id)] : &mDummy;
    }
    case kClass3DCtl:
        if (!si || e >= si->n3D) return &mDummy;
        return levelForm ? &si->c3d[e].level : &si->c3d[e].gain;
    case kClassEvtCtl:
        if (!si || e >= si->nEvt) return &mDummy;
        return levelForm ? &si->evt[e].level : &si->evt[e].value;
    default: return &mDummy;
    }
}

// Replaces the mDummy pointers left by the earlier passes. Output links come first, so the game is
// told of an object the map drives when its output block is already attached; the later steps find
// that link and add an input block to it.
void ZqfMixMap::ConnectMixMap() {
    const int nStates = mUsed[kPoolStates];
    for (int i = 0; i < nStates; ++i) {
        StateInst& si = mStates[i];
        for (int e = 0; e < si.nMaster; ++e) {
            MasterCh& m = si.master[e];
            if (!m.block) continue;
            Velmoro::DMixIO* link = FindLink(m.output);
            if (link) {
                // An object keeps the first output block it was given, even if another channel
                // names it with a different one.
                if (!link->GetOutputBlock()) link->SetDMixOutputPtr(m.block);
            } else if ((link = NewLink(m.output))) {
                link->SetDMixOutputPtr(m.block);
                if (mCallbacks) mCallbacks->ConnectDMixIO(link);
            }
            std::fill(m.block, m.block + 15, 0u);
            // Bit 0 of word 15 marks the object as active. ProcessMixMap silences a master channel
            // whose block has lost it.
            m.block[15] = 1;
        }
    }
    for (int kind = 0; kind < 10; ++kind)
        for (int q = 0; q < mCurveUsed[kind]; ++q) {
            CurveRec& c = mCurves[mCurveBase[kind] + q];
            c.input = GetObjectPtr(c.key, false, false);
        }
    for (int i = 0; i < nStates; ++i) {
        StateInst& si = mStates[i];
        // Scale references take the Q15 form because ScaleProduct multiplies them. The channel
        // inputs further down take the level form because they are added up.
        for (int e = 0; e < si.nMix; ++e)
            for (int k = 0; k < si.mix[e].nScales; ++k) si.mix[e].scales[k].p = GetObjectPtr(si.mix[e].scales[k].id, false, false);
        for (int e = 0; e < si.nEvt; ++e)
            for (int k = 0; k < si.evt[e].nScales; ++k) si.evt[e].scales[k].p = GetObjectPtr(si.evt[e].scales[k].id, false, false);
    }
    for (int i = 0; i < nStates; ++i) {
        StateInst& si = mStates[i];
        for (int e = 0; e < si.n3D; ++e) {
            Ctl3D& c = si.c3d[e];
            // Called for its side effect of making the link and its input block. The address it
            // returns is that of a single slot, so the start of the block is fetched from the link
            // afterwards.
            GetObjectPtr(c.controller, false, false);
            Velmoro::DMixIO* link = FindLink(c.controller);
            c.block = link ? link->GetInputBlock() : nullptr;
        }
    }
    for (int i = 0; i < nStates; ++i) {
        StateInst& si = mStates[i];
        for (int e = 0; e < si.nEvt; ++e) si.evt[e].trig = GetObjectPtr(si.evt[e].trigId, false, false);
    }
    for (int i = 0; i < nStates; ++i) {
        StateInst& si = mStates[i];
        for (int e = 0; e < si.nSub; ++e)
            for (int k = 0; k < si.sub[e].n; ++k) si.sub[e].inputs[k].p = GetObjectPtr(si.sub[e].inputs[k].id, true, false);
    }
    for (int i = 0; i < nStates; ++i) {
        StateInst& si = mStates[i];
        for (int e = 0; e < si.nMaster; ++e)
            for (int k = 0; k < si.master[e].n; ++k) si.master[e].inputs[k].p = GetObjectPtr(si.master[e].inputs[k].id, true, true);
    }
}

// ---- The whole build --------------------------------------------------------------------

bool ZqfMixMap::InitMixMap(int* image, ZqfMixMap*) {
    // Clears any earlier build first, so the same object can be set up again. W checks against
    // mImageSize, which must already fit this image. The image has to stay in place and writable,
    // since the build changes it and ProcessMixMap reads records from it in each frame.
    DestroyMainMixMap();
    mFrames = 0;
    mImage = image;
    mMapNumber = W(kHeaderMapNumber);
    mN = std::clamp(SW(kHeaderStateCount), 0, kMaxStates);
    PreProcessMixMap();
    if (!AllocateMixerMemory()) {
        DestroyMainMixMap();
        return false;
    }
    // Three separate passes, because channel inputs may refer to states with higher numbers: all
    // instances must exist before inputs are linked, and all channels before ConnectMixMap takes
    // their addresses.
    for (int s = 0; s < mN && s < mNumMapStates; ++s)
        for (int j = 0; j < mCopies[s]; ++j) CreateMainMapState(s, j);
    for (int i = 0; i < mUsed[kPoolStates]; ++i) CreateChannels(mStates[i]);
    for (int i = 0; i < mUsed[kPoolStates]; ++i) SetupStateProcArrays(mStates[i]);
    ConnectMixMap();
    return true;
}

void ZqfMixMap::DestroyMainMixMap() {
    for (int p = 0; p < kPoolCount; ++p) {
        // The destructors must run before the pool is freed and before its capacity is cleared,
        // since that capacity is the number of links constructed.
        if (p == kPoolLinks)
            for (int i = 0; i < mCap[kPoolLinks]; ++i) mLinks[i].~DMixIO();
        MixerMemBase::Free(mPool[p]);
        mPool[p] = nullptr;
        mCap[p] = mUsed[p] = 0;
    }
    mStates = nullptr;
    mCurves = nullptr;
    mMixes = nullptr;
    m3D = nullptr;
    mEvts = nullptr;
    mSubs = nullptr;
    mMasters = nullptr;
    mLinks = nullptr;
    // With no copies left, GetMixMapProc returns null for any state.
    std::fill(std::begin(mCopies), std::end(mCopies), 0);
}
