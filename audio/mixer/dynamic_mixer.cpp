// The mixer's face: the allocator hook, the links' readings of their output
// slots, the master that owns the built map and the interface the audio
// system drives once a frame.
#include "audio/mixer/dynamic_mixer.h"
#include "audio/mixer/mix_map.h"
#include "audio/mixer/mix_shape.h"
#include "audio/mixer/mixmap_format.h"

#include <cstdio>
#include <new>

// Connects the audio system to the one built mix map, from checking the map image to reading mixed
// values back. CreateMixer sets the shared allocator and builds the master, InitMap validates an
// image and has the master build its map, and ProcessMixMap then evaluates that map each frame.
// Links read the results through GetDMixOutput. The mixer's objects are placed in allocator
// blocks, so teardown calls destructors by hand before freeing.
Uq::Allocator::ICoreAllocator* MixerMemBase::pAllocator = nullptr;

void* MixerMemBase::Alloc(size_t size, const char* name) {
    return pAllocator ? pAllocator->Alloc(static_cast<unsigned long>(size), name, 0) : nullptr;
}

// Blocks go back to the allocator set at this moment, so the one that supplied them must stay set,
// and alive, until the mixer is destroyed.
void MixerMemBase::Free(void* block) {
    if (block && pAllocator) pAllocator->Free(block, 0);
}

namespace Velmoro {

// Two 16-bit slots share each word, the even slot in the low half: slot 5 is the high half of word
// 2. A link without an output block, or a slot outside 0 to 31, reads 0.
int DMixIO::GetDMixOutput(int slot, DMX_PRESET_TYPE kind) const {
    if (!mOutputs || slot < 0 || slot >= 2 * kOutputWords) return 0;
    const uint32_t w = mOutputs[slot / 2];
    const uint32_t v = (slot & 1) ? w >> 16 : w & 0xFFFF;
    switch (kind) {
    case DMX_VOLUME:
    case DMX_CUTOFF:
    // Bit 15 is dropped, so these kinds stay within 0 to 32767.
    case DMX_VOLUME2: return int(v & 0x7FFF);
    case DMX_PITCH: return ZqfMixShape::GetIntPitchMultFromCents(int(v));
    case DMX_PLAIN: return int(v);
    default: return 0;
    }
}

} // namespace Velmoro

// ---- The master -----------------------------------------------------------------------

ZqfMixMaster* ZqfMixMaster::pInstance = nullptr;

ZqfMixMaster::ZqfMixMaster(int numMapStates) : mNumMapStates(numMapStates) { pInstance = this; }

ZqfMixMaster::~ZqfMixMaster() {
    DestroyMainMainMap();
    // A newer master may have taken over pInstance, and its pointer must survive this one's end.
    if (pInstance == this) pInstance = nullptr;
}

// The old map goes first, so two never exist together. The image is kept by pointer, not copied.
// If the allocation fails, mMap stays null and InitMixMap returns false.
void ZqfMixMaster::CreateMainMainMap(int* image, int, size_t size) {
    DestroyMainMainMap();
    void* block = MixerMemBase::Alloc(sizeof(ZqfMixMap), "ZqfMixMap");
    if (!block) return;
    mMap = new (block) ZqfMixMap(this, mNumMapStates);
    mMap->SetImageSize(size);
    mImage = image;
}

void ZqfMixMaster::AssignSFXCallbacks(Velmoro::IDynamicMixer* callbacks) {
    mCallbacks = callbacks;
    // A new map starts without callbacks, so this has to run between CreateMainMainMap and
    // InitMixMap.
    if (mMap) mMap->AssignSFXCallbacks(callbacks);
}

bool ZqfMixMaster::InitMixMap() {
    if (!mMap || !mImage) return false;
    mReady = mMap->InitMixMap(mImage, mMap);
    return mReady;
}

void ZqfMixMaster::ProcessMixMap(float dt, int cameraState) {
    if (mReady && mMap) mMap->ProcessMixMap(dt, cameraState);
}

// Can be repeated, or called with no map built; the image is only forgotten, as its memory belongs
// to the caller.
void ZqfMixMaster::DestroyMainMainMap() {
    mReady = false;
    if (mMap) {
        mMap->~ZqfMixMap();
        MixerMemBase::Free(mMap);
        mMap = nullptr;
    }
    mImage = nullptr;
}

// ---- The interface -----------------------------------------------------------------------

namespace Velmoro {

// The derived class is already gone here, so nothing in this teardown may call the pure virtual
// ConnectDMixIO, GetStateCount or DMixPrintf.
IDynamicMixer::~IDynamicMixer() {
    if (mMaster) {
        mMaster->~ZqfMixMaster();
        MixerMemBase::Free(mMaster);
        mMaster = nullptr;
    }
    if (mSnapshot) {
        mSnapshot->~SnapshotMixer();
        MixerMemBase::Free(mSnapshot);
        mSnapshot = nullptr;
    }
}

void IDynamicMixer::CreateMixer(MAP_CREATE_PARAMS& params) {
    mParams = params;
    // Must come before the allocations below, which return null without an allocator.
    MixerMemBase::pAllocator = params.mAllocator;
    if (!mMaster) {
        if (void* b = MixerMemBase::Alloc(sizeof(ZqfMixMaster), "ZqfMixMaster")) mMaster = new (b) ZqfMixMaster(params.mNumMapStates);
    }
    if (!mSnapshot) {
        if (void* b = MixerMemBase::Alloc(sizeof(SnapshotMixer), "SnapshotMixer")) {
            mSnapshot = new (b) SnapshotMixer();
            mSnapshot->Construct();
        }
    }
}

bool IDynamicMixer::InitMap(int* image, size_t size, const char* file) {
    mError[0] = 0;
    if (!mMaster || !image) return false;
    // The format trusts its data; a map read from disc is checked before any offset is followed.
    if (!MixMapFormat::Validate(image, size, file, mError, sizeof(mError))) {
        DMixPrintf("%s\n", mError);
        std::fprintf(stderr, "%s\n", mError);
        return false;
    }
    mMaster->CreateMainMainMap(image, 0, size);
    mMaster->AssignSFXCallbacks(this);
    if (!mMaster->InitMixMap()) {
        // Read before the map is destroyed below; it is 0 when the map object itself could not be
        // allocated.
        const size_t bytes = mMaster->GetMap() ? mMaster->GetMap()->GetPoolBytes() : 0;
        std::snprintf(mError, sizeof mError, "%s @0x0: the map's elements need %zu bytes over its live instances (at most %zu)",
                      file ? file : "mix map", bytes, ZqfMixMap::kMaxPoolBytes);
        DMixPrintf("%s\n", mError);
        std::fprintf(stderr, "%s\n", mError);
        mMaster->DestroyMainMainMap();
        return false;
    }
    if (mSnapshot) mSnapshot->AttachToMixMap(mMaster->GetMap());
    return mMaster->IsReady();
}

void IDynamicMixer::ProcessMixMap(float dt) {
    if (mSnapshot) mSnapshot->Update();
    if (mMaster) mMaster->ProcessMixMap(dt, mCameraState);
}

// The master and snapshot mixer stay, so InitMap can build another map without a new CreateMixer.
void IDynamicMixer::DestroyMap() {
    if (mMaster) mMaster->DestroyMainMainMap();
    if (mSnapshot) mSnapshot->DestroySnapshots();
}

} // namespace Velmoro
