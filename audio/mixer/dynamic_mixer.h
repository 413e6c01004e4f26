// The dynamic mixer's face: the link each sound object or controller holds
// into the mix (16 inputs it writes, 32 16-bit outputs it reads), the
// interface the audio system derives from, and the master that owns the one
// built map. The map itself is mix_map.h.
#pragma once
#include "foundation/memory/allocator.h"

#include <cstddef>
#include <cstdint>

class ZqfMixMap;

// Every block of the mixer comes from this allocator (set by CreateMixer).
struct MixerMemBase {
    static Uq::Allocator::ICoreAllocator* pAllocator;
    static void* Alloc(size_t size, const char* name);
    static void Free(void* block);
};

namespace Velmoro {

enum DMX_PRESET_TYPE : int { DMX_VOLUME = 0, DMX_PITCH = 1, DMX_CUTOFF = 2, DMX_PLAIN = 3, DMX_VOLUME2 = 4 };

// One game object's link. The blocks belong to the map's pools; either may be absent.
class DMixIO {
public:
    static constexpr int kInputs = 16;      // signed 32-bit values the object writes
    static constexpr int kOutputWords = 16; // 32 16-bit slots; word 15 bit 0 enables the output
    DMixIO() = default;
    explicit DMixIO(uint32_t id) : mID(id) {}
    virtual ~DMixIO() = default;
    virtual void SetDMixInput(int slot, int value) {
        if (mInputs && slot >= 0 && slot < kInputs) mInputs[slot] = value;
    }
    virtual void SetDMixInput(int slot, float value) { SetDMixInput(slot, int(value)); }
    virtual int GetDMixInput(int slot) const { return mInputs && slot >= 0 && slot < kInputs ? mInputs[slot] : 0; }
    virtual int GetDMixOutput(int slot, DMX_PRESET_TYPE kind) const;
    virtual void TurnOffMixOutput() {
        if (mOutputs) mOutputs[15] = 0;
    }
    virtual void TurnOnMixOutput() {
        if (mOutputs) mOutputs[15] = 1;
    }
    virtual void SetDMixInputPtr(int* block) { mInputs = block; }
    virtual void SetDMixOutputPtr(uint32_t* block) { mOutputs = block; }
    uint32_t GetDMixID() const { return mID; }
    void SetDMixID(uint32_t id) { mID = id; }
    int* GetInputBlock() const { return mInputs; }
    uint32_t* GetOutputBlock() const { return mOutputs; }

private:
    uint32_t mID = 0xFFFFFFFFu; // -1 until the link is taken
    int* mInputs = nullptr;
    uint32_t* mOutputs = nullptr;
};

// A positional controller's link: distances and velocities travel in hundredths.
class DMix3DIO : public DMixIO {
public:
    using DMixIO::DMixIO;
    using DMixIO::SetDMixInput;
    void SetDMixInput(int slot, float value) override {
        const bool hundredths = slot == 0 || slot == 1 || slot == 13 || slot == 14;
        DMixIO::SetDMixInput(slot, hundredths ? int(value * 100.0f) : int(value));
    }
};

// Created with the mixer; nothing gives it snapshot data, so it stays idle.
class SnapshotMixer {
public:
    void Construct() { mState = 1; }
    void Update() {}
    void AttachToMixMap(ZqfMixMap*) {}
    void DestroySnapshots() { mState = 1; }
    int GetState() const { return mState; }

private:
    int mState = 1; // 1 idle, 2 loaded
};

class IDynamicMixer;

} // namespace Velmoro

// Owns the one built map.
class ZqfMixMaster {
public:
    static ZqfMixMaster* pInstance;
    explicit ZqfMixMaster(int numMapStates);
    ~ZqfMixMaster();
    // Validation is the caller's; image must stay writable while the map lives.
    // `size`: the image's bytes; nothing outside them is read or written.
    void CreateMainMainMap(int* image, int value, size_t size);
    void AssignSFXCallbacks(Velmoro::IDynamicMixer* callbacks);
    bool InitMixMap(); // false when the map's pools would be too large
    void ProcessMixMap(float dt, int cameraState);
    void DestroyMainMainMap();
    bool IsReady() const { return mReady; }
    ZqfMixMap* GetMap() const { return mMap; }
    int GetNumMapStates() const { return mNumMapStates; }

private:
    ZqfMixMap* mMap = nullptr; // owned, from the mixer allocator
    int* mImage = nullptr;     // not owned
    int mNumMapStates;
    Velmoro::IDynamicMixer* mCallbacks = nullptr;
    bool mReady = false;
};

namespace Velmoro {

class IDynamicMixer {
public:
    struct MAP_CREATE_PARAMS {
        uint32_t mUnused = 0;
        int mNumMapStates = 0;
        Uq::Allocator::ICoreAllocator* mAllocator = nullptr;
    };
    IDynamicMixer() = default;
    virtual ~IDynamicMixer();
    // The game hands the link to the object it names; called once per new link.
    virtual bool ConnectDMixIO(DMixIO* link) = 0;
    // Live instances of state manager `state` (0 when none); asked once per map state per build.
    virtual int GetStateCount(int state) = 0;
    virtual void DMixPrintf(const char* format, ...) = 0;

    void CreateMixer(MAP_CREATE_PARAMS& params);
    // Builds the runtime of a map image that Validate accepted; refuses (and
    // prints "<file> @0xOFF: fault") one it does not, leaving no map: play goes on unmixed.
    bool InitMap(int* image, size_t size, const char* file);
    void SetCameraState(int state) { mCameraState = state; }
    void ProcessMixMap(float dt);
    void DestroyMap();

    bool IsCreated() const { return mMaster != nullptr; }
    bool HasMap() const { return mMaster && mMaster->IsReady(); }
    ZqfMixMaster* GetMaster() const { return mMaster; }
    const MAP_CREATE_PARAMS& GetParams() const { return mParams; }
    const char* GetLastError() const { return mError; }

private:
    int mCameraState = -1;
    ZqfMixMaster* mMaster = nullptr;     // owned
    MAP_CREATE_PARAMS mParams{};
    SnapshotMixer* mSnapshot = nullptr; // owned
    char mError[256] = {};
};

} // namespace Velmoro
