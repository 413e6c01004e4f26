// Tests only: camera-track set payloads loaded from the tools writer into a
// heap block, and fakes of the game-side interfaces that record what the
// engine asks of them.
#pragma once
#include "camera/ice/ice_camera_mover.h"
#include "camera/ice/ice_context.h"
#include "camera/ice/ice_manager.h"
#include "camera/ice/ice_math.h"
#include "foundation/memory/heap.h"
#include "sim/iface/ice_scene.h"
#include "tools/ice/ice_writer.h"

#include <cstring>
#include <vector>

namespace IceTest {

// Empties each context but keeps walking through it, so the contexts themselves stay in the
// manager's list for the next test.
inline void ClearContexts() {
    for (ICEContext* c = TheICEContextManager.mHead; c; c = c->mNext) c->RemoveAll();
}

// A loaded payload; the contexts are emptied when it goes.
class LoadedSets {
public:
    explicit LoadedSets(const std::vector<kltools::IceSetSpec>& sets) {
        std::vector<uint8_t> bytes = kltools::WriteIceSetPayload(sets);
        mSize = static_cast<uint32_t>(bytes.size());
        // The writer's bytes die with this constructor, while the loaded records are used in
        // place; the block gives them storage that lasts as long as this object.
        mBlock = static_cast<unsigned char*>(bMalloc(static_cast<int>(mSize), bMallocAlignFlags(16)));
        std::memcpy(mBlock, bytes.data(), mSize);
        mLoaded = TheICEManager.LoadICECameras(Root(), mSize, "test.bun");
    }
    ~LoadedSets() {
        // Unloading goes through Root() and so needs the block's contents; freeing it has to come
        // last.
        Unload();
        bFree(mBlock);
    }
    // A test may call this before the destructor does: the cleared flag keeps the manager from
    // unloading twice. The contexts are emptied even after a failed load, and all of them, so a
    // second LoadedSets alive at the time loses its groups too.
    void Unload() {
        if (mBlock && mLoaded) TheICEManager.UnloadICECameras(Root(), mSize);
        mLoaded = false;
        ClearContexts();
    }
    ICEChunk* Root() { return reinterpret_cast<ICEChunk*>(mBlock); }
    bool Loaded() const { return mLoaded; }

private:
    unsigned char* mBlock = nullptr;
    uint32_t mSize = 0;
    bool mLoaded = false;
};

// The first three vectors become rows 0 to 2 with a fourth component of 0, and the last becomes
// row 3 with 1. FakeCamera reads its direction back from row 0 and its position from row 3.
inline ICE::Matrix4 Frame(ICE::Vector3 f, ICE::Vector3 l, ICE::Vector3 u, ICE::Vector3 p) {
    ICE::Matrix4 m;
    m.v[0] = {f.x, f.y, f.z, 0.0f};
    m.v[1] = {l.x, l.y, l.z, 0.0f};
    m.v[2] = {u.x, u.y, u.z, 0.0f};
    m.v[3] = {p.x, p.y, p.z, 1.0f};
    return m;
}

// Kept apart from the camera so that a test can still read it once the camera is gone. mMatrices
// and mResets count calls; the other fields hold just the latest value, so an overwritten one
// can't be seen.
struct CameraLog {
    ICE::Matrix4 mMatrix{};
    float mDt = 0.0f;
    int mMatrices = 0;
    unsigned short mFov = 0;
    float mMultiplier = 0.0f;
    float mTargetDistance = 0.0f;
    int mResets = 0;
};

class FakeCamera : public ICECamera {
public:
    explicit FakeCamera(CameraLog* log) : mLog(log) {}
    void Reset() override { ++mLog->mResets; }
    void SetSimTimeMultiplier(float m) override { mLog->mMultiplier = m; }
    void SetFieldOfView(unsigned short fov) override { mLog->mFov = fov; }
    unsigned short GetFieldOfView() const override { return mLog->mFov; }
    void SetCameraMatrix(const ICE::Matrix4& m, float dt) override {
        mLog->mMatrix = m;
        mLog->mDt = dt;
        ++mLog->mMatrices;
    }
    // The interface wants a pointer, so the vector is copied into a mutable member on each call. A
    // pointer kept from an earlier call shows a new matrix only after the next call.
    const ICE::Vector3* GetPosition() const override {
        mPosition = {mLog->mMatrix.v[3].x, mLog->mMatrix.v[3].y, mLog->mMatrix.v[3].z};
        return &mPosition;
    }
    const ICE::Vector3* GetDirection() const override {
        mDirection = {mLog->mMatrix.v[0].x, mLog->mMatrix.v[0].y, mLog->mMatrix.v[0].z};
        return &mDirection;
    }
    void SetTargetDistance(float d) override { mLog->mTargetDistance = d; }

    CameraLog* mLog; // the test's
    mutable ICE::Vector3 mPosition, mDirection;
};

// mPosition and row 3 of mOrientation are separate and nothing here keeps them in step; a test
// that moves the anchor sets whichever its code reads, or both.
struct AnchorState {
    ICE::Matrix4 mOrientation = Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    ICE::Vector3 mPosition, mVelocity, mAcceleration;
};

class FakeAnchor : public ICECameraAnchor {
public:
    // The getters hand out pointers into the test's state, so a change to it shows at once without
    // a new anchor, and the state must outlive the anchor.
    explicit FakeAnchor(const AnchorState* s) : mState(s) {}
    const ICE::Matrix4* GetOrientation() const override { return &mState->mOrientation; }
    const ICE::Vector3* GetPosition() const override { return &mState->mPosition; }
    const ICE::Vector3* GetVelocity() const override { return &mState->mVelocity; }
    const ICE::Vector3* GetAcceleration() const override { return &mState->mAcceleration; }

    const AnchorState* mState; // the test's
};

class FakeScene : public ICEScene {
public:
    u32 GetSceneHash() const override { return mHash; }
    int GetCameraTrackNumber() const override { return mTrack; }
    void HandleCameraFinished() override { ++mFinished; }
    bool IsControllingCamera() const override { return true; }
    bool IsCameraFixingElevation() const override { return mFixElevation; }
    float GetTimeTotalLength() const override { return 0.0f; }
    float GetTimeElapsed() const override { return mTime; }
    // Time moves through this call or a test's direct write to mTime, and just the call counts as
    // a seek. Pausing doesn't stop anything here: IsPlaying stays true.
    void SetTime(float t) override {
        mTime = t;
        ++mSeeks;
    }
    bool Pause() override { return true; }
    bool UnPause() override { return true; }
    bool IsPlaying() const override { return true; }
    bool IsPaused() const override { return false; }
    bool IsQueueing() const override { return mQueueing; }
    const bMatrix4& GetOrientation() const override { return mOrientation; }
    const bVector4& GetPosition() const override { return mOrientation.v3; }

    u32 mHash = 0;
    int mTrack = 0;
    int mFinished = 0;
    int mSeeks = 0;
    float mTime = 0.0f;
    bool mFixElevation = false;
    bool mQueueing = false;
    bMatrix4 mOrientation;
};

class FakeSceneManager : public ICESceneManager {
public:
    int GetMaxSceneNameLength() override { return 32; }
    int GetAvatarCount() override { return 1; }
    const char* GetAvatarName(int) override { return "avatar"; }
    const ICE::Matrix4* GetAvatarOrientation(int, bool) override { return &mAvatar; }
    // Unlike the anchor's, this position is taken from the matrix, so moving mAvatar is enough.
    // The index and the flag are ignored.
    const ICE::Vector3* GetAvatarPosition(int, bool) override {
        mAvatarPosition = {mAvatar.v[3].x, mAvatar.v[3].y, mAvatar.v[3].z};
        return &mAvatarPosition;
    }
    int GetSceneMarkerSlot(unsigned) override { return 0; }
    const char* GetNameOfMarker(int) override { return ""; }
    int GetMarkerSlotCount(int) override { return 0; }
    unsigned GetSceneCount() override { return static_cast<unsigned>(mHashes.size()); }
    // An index past the list gives 0 rather than reading beyond the vector.
    unsigned GetSceneHash(unsigned i) override { return i < mHashes.size() ? mHashes[i] : 0; }
    void GetNameOfSceneHash(unsigned, char* name) override { name[0] = 0; }
    ICEScene* GetActiveScene() override { return mActive; }
    bool LoadScene(unsigned, int) override { return false; }
    void ReleaseScene() override {}
    int GetSceneContext(unsigned) override { return mContext; }
    void PeekCameraAnchorMatrix(ICE::Matrix4* m, unsigned, int) override { *m = mAnchorMatrix; }

    ICEScene* mActive = nullptr; // the test's
    int mContext = 0;
    std::vector<unsigned> mHashes;
    ICE::Vector3 mAvatarPosition;
    ICE::Matrix4 mAvatar = Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    ICE::Matrix4 mAnchorMatrix = Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
};

// mCollide is the test's input, the answer to each segment query; the other fields are what the
// fake records.
struct WorldLog {
    int mResetEffects = 0;
    int mSegments = 0;
    bool mCollide = false;
    ICE::Vector3 mLastA, mLastB;
};

class FakeWorld : public ICEWorldManager {
public:
    explicit FakeWorld(WorldLog* log) : mLog(log) {}
    void Reset() override {}
    void ResetEffects() override { ++mLog->mResetEffects; }
    bool SegmentCollideWithWorld(const ICE::Vector3* a, const ICE::Vector3* b) override {
        ++mLog->mSegments;
        mLog->mLastA = *a;
        mLog->mLastB = *b;
        return mLog->mCollide;
    }
    void ResolveAgainstStaticObjects(ICE::Matrix4*, const ICE::Vector3*) override {}
    void ResolveAgainstDynamicObjects(ICE::Matrix4*, const ICE::Vector3*, const ICE::Vector3*) override {}
    // Hands back the height it was asked about, so the ground lies at whatever height the caller
    // passes in.
    float GetGroundElevation(float height, const ICE::Vector3*) override { return height; }

    WorldLog* mLog; // the test's
};

// Key values as the take records hold them.
inline ICEValue F(float f) {
    ICEValue v;
    v.f = f;
    return v;
}
inline ICEValue I(int i) {
    ICEValue v;
    v.i = i;
    return v;
}

constexpr uint32_t kProtoChunk = 0x80000003u; // the chunk of context 0's sets
constexpr int kGeneric = 13;                  // the context the generic cameras play in

// Registers nothing by itself; clears every slot the tests fill.
inline void ResetManager() {
    TheICEManager.Init();
    // The take is released while the old mover is still registered, before that mover is deleted.
    TheICEManager.ReleaseCameraTake();
    // Deletes whatever mover is registered, so a test creates it with new and doesn't delete it
    // itself. Registering null next keeps the manager from holding the dead pointer.
    if (ICECameraMover* m = TheICEManager.GetCameraMover()) delete m;
    // The casts pick the Register overload; a bare nullptr would fit each of these pointer types
    // and be ambiguous.
    TheICEManager.Register(static_cast<ICECameraMover*>(nullptr));
    TheICEManager.Register(static_cast<ICESceneManager*>(nullptr));
    TheICEManager.Register(static_cast<ICEWorldManager*>(nullptr));
    TheICEManager.Register(static_cast<ICETimer*>(nullptr));
    TheICEManager.Register(static_cast<ICEGenericManager*>(nullptr));
    TheICEManager.SetGenericCameraPlaying(false);
    ClearContexts();
}

} // namespace IceTest
