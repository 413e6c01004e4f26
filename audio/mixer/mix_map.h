// The runtime of one built mix map: counted once, allocated in one burst of
// named pools, its ids resolved to pointers and its game objects linked, then
// evaluated once a frame without allocating. Elements keep their record's
// fields decoded beside their runtime values (one record per element and
// instance rather than a shared part per state: the pools stay fixed-size).
#pragma once
#include "audio/mixer/dynamic_mixer.h"

#include <cstddef>
#include <cstdint>

namespace mixmap_detail {

// An id still to resolve, then the value it names (gain or level form).
struct Ref {
    uint32_t id;
    const int* p;
};
struct CurveRec {
    uint32_t key; // with the instance
    const int* input;
    int gain; // Q15, initially 32767
};
struct MixCtl {
    size_t rec; // byte offset of the record in the image
    int offset, depth;
    CurveRec* curve;
    Ref* scales;
    int nScales;
    int level;
};
struct Ctl3D {
    size_t rec, active; // the record and its camera variant in force
    int variants;
    uint32_t identity, controller;
    int* block; // the supplying controller's inputs (doppler resets are cleared there)
    int azimuth, level, gain, pitch;
};
struct EvtCtl {
    size_t rec;
    uint32_t w0;
    int kind, R, offset, depth;
    float TA, TD, TS, TR;
    int kindA, kindD, kindR, sustainLevel;
    uint32_t trigId;
    const int* trig;
    Ref* scales;
    int nScales;
    // envelope
    int phase;
    float t, t0; // ms
    int s0, value, level;
};
struct SubCh {
    uint32_t identity;
    Ref* inputs;
    int n, upper, lower, value;
};
struct MasterCh {
    uint32_t identity, output;
    Ref* inputs;
    int n;
    Ctl3D** in3D;
    int n3D;
    int base, level;
    size_t routing; // byte offset of the routing list
    uint32_t* block;
};
struct StateInst {
    int state, instance;
    MixCtl* mix;
    int nMix;
    Ctl3D* c3d;
    int n3D;
    EvtCtl* evt;
    int nEvt;
    SubCh* sub;
    int nSub;
    MasterCh* master;
    int nMaster;
};

} // namespace mixmap_detail

class ZqfMixMap {
public:
    // Pools in allocation order; each one block from the mixer allocator.
    enum Pool : int {
        kPoolStates, kPoolCurves, kPoolMixCtls, kPoolScaleRefs, kPool3DCtls, kPoolEvtCtls, kPoolSubChs, kPoolSubInputs, kPoolMasterChs, kPoolMasterInputs,
        kPoolMaster3DInputs, kPoolOutputBlocks, kPoolInputBlocks, kPoolLinks, kPoolCount
    };
    static constexpr const char* kPoolNames[kPoolCount] = {
        "ZqfMixMapState Object Memory", "Curve Proc Data Array", "ZqfMixCtl Unique Data Array",
        "Scale Input Ptr Array Block", "3DMixCtl Unique Data Block", "EvtMixCtl Unique Data Block",
        "SubMix Unique Data Block", "Sub Channel Input Array Block", "MasterMix Unique Data Block",
        "Master Channel Input Array Block", "Master Channel 3D Input Array Block",
        "Master Channel Output Array Block", "DMIX SFXOBJ, SFXCTL Input Block", "DMixIO Object Memory"};

    ZqfMixMap(ZqfMixMaster* owner, int numMapStates) : mOwner(owner), mNumMapStates(numMapStates) {}
    virtual ~ZqfMixMap() { DestroyMainMixMap(); }
    void AssignSFXCallbacks(Velmoro::IDynamicMixer* callbacks) { mCallbacks = callbacks; }
    // The whole build: count, allocate, create, link, connect. The image must be validated.
    // False (and nothing built) when the pools would pass kMaxPoolBytes.
    virtual bool InitMixMap(int* image, ZqfMixMap* self);
    void SetImageSize(size_t bytes) { mImageSize = bytes; }
    virtual void ProcessMixMap(float dt, int cameraState);
    void DestroyMainMixMap();

    // Resolves an id to the value it names; the dummy (0) when it names nothing.
    const int* GetObjectPtr(uint32_t id, bool levelForm, bool linkForm);
    const mixmap_detail::StateInst* GetMixMapProc(int state, int instance) const;
    int GetStateCopies(int state) const { return state >= 0 && state < kStateSlots ? mCopies[state] : 0; }
    int GetCapacity(Pool p) const { return mCap[p]; }
    int GetUsed(Pool p) const { return mUsed[p]; }
    int GetCurveCapacity(int kind) const { return mCurveCap[kind]; }
    int GetLinkCount() const { return mUsed[kPoolLinks]; }
    long GetFrames() const { return mFrames; } // evaluations since the build
    Velmoro::DMixIO* GetLink(int i) const { return i >= 0 && i < mUsed[kPoolLinks] ? &mLinks[i] : nullptr; }
    const mixmap_detail::MasterCh* GetMasterChannels() const { return mMasters; }
    mixmap_detail::Ctl3D* Get3DControls() const { return m3D; }
    mixmap_detail::EvtCtl* GetEventControls() const { return mEvts; }
    mixmap_detail::SubCh* GetSubChannels() const { return mSubs; }
    mixmap_detail::MixCtl* GetMixControls() const { return mMixes; }
    mixmap_detail::CurveRec* GetCurves() const { return mCurves; }

    static constexpr int kStateSlots = 25;
    static constexpr size_t kMaxPoolBytes = 4u << 20; // real maps need a few tens of KB; the audio pool is 7 MB
    size_t GetPoolBytes() const { return mPoolBytes; }

private:
    template <class T>
    T* Take(Pool p, int n);
    void PreProcessMixMap();
    bool AllocateMixerMemory();
    void CreateMainMapState(int state, int instance);
    void CreateChannels(mixmap_detail::StateInst& si);
    void SetupStateProcArrays(mixmap_detail::StateInst& si);
    void ConnectMixMap();
    Velmoro::DMixIO* FindLink(uint32_t id);
    Velmoro::DMixIO* NewLink(uint32_t id);
    int Expand(uint32_t id, int state, int instance, mixmap_detail::Ref* out);
    int ExpandCount(uint32_t id, int state) const;
    // The scale ids at scalesOff (count in the range word at rangeOff), expanded for instance j.
    mixmap_detail::Ref* AddScaleIDs(size_t rangeOff, size_t scalesOff, int state, int instance, int& count);
    size_t StateRecord(int state) const;
    size_t Section(int state, int section) const; // byte offset of the section head, 0 when absent
    uint32_t W(size_t off) const;
    int32_t SW(size_t off) const { return int32_t(W(off)); }
    void SetW(size_t off, uint32_t value);
    int Count(size_t head) const { return head ? SW(head) : 0; }
    void ProcessEvent(mixmap_detail::EvtCtl& e);
    void ProcessOutputs(mixmap_detail::MasterCh& m);

    [[maybe_unused]] ZqfMixMaster* mOwner;
    Velmoro::IDynamicMixer* mCallbacks = nullptr;
    int* mImage = nullptr;
    size_t mImageSize = 0; // bytes
    uint32_t mMapNumber = 0;
    int mN = 0, mNumMapStates;
    int mCopies[kStateSlots] = {};
    int mFirst[kStateSlots] = {}; // index of instance 0 in the state pool
    int mCameraState = 0, mPrevCameraState = 0;
    float mDt = 0.0f, mDtMs = 0.0f;
    int mCap[kPoolCount] = {}, mUsed[kPoolCount] = {};
    int mCurveCap[10] = {}, mCurveUsed[10] = {}, mCurveBase[10] = {};
    void* mPool[kPoolCount] = {};
    mixmap_detail::StateInst* mStates = nullptr;
    mixmap_detail::CurveRec* mCurves = nullptr;
    mixmap_detail::MixCtl* mMixes = nullptr;
    mixmap_detail::Ctl3D* m3D = nullptr;
    mixmap_detail::EvtCtl* mEvts = nullptr;
    mixmap_detail::SubCh* mSubs = nullptr;
    mixmap_detail::MasterCh* mMasters = nullptr;
    Velmoro::DMixIO* mLinks = nullptr;
    long mFrames = 0;
    size_t mPoolBytes = 0;
    int mDummy = 0; // what an id naming nothing reads; never written
};
