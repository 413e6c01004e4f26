// Fuzz target: mix-map validation on any bytes, then, for maps it accepts,
// the build over a spread of live instances, a few frames with every linked
// object's inputs stirred, and the teardown.
#include "audio/mixer/dynamic_mixer.h"
#include "audio/mixer/mix_map.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class MallocAllocator : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override { return std::calloc(1, size ? size : 1); }
    void* Alloc(unsigned long size, const char* name, unsigned flags, unsigned, unsigned) override { return Alloc(size, name, flags); }
    void Free(void* p, unsigned long) override { std::free(p); }
};

class FuzzMixer : public Velmoro::IDynamicMixer {
public:
    bool ConnectDMixIO(Velmoro::DMixIO*) override { return true; }
    int GetStateCount(int state) override { return (state * 5 + 1) % 4; } // 1, 2, 3, 0, 1, ...
    void DMixPrintf(const char*, ...) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the input's size, so a read past the map trips the sanitizer.
    int* image = static_cast<int*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(image, data, size);
    MallocAllocator alloc;
    {
        FuzzMixer mixer;
        Velmoro::IDynamicMixer::MAP_CREATE_PARAMS p;
        p.mNumMapStates = 8;
        p.mAllocator = &alloc;
        mixer.CreateMixer(p);
        if (mixer.InitMap(image, size, "fuzz.mxb")) {
            ZqfMixMap& map = *mixer.GetMaster()->GetMap();
            for (int frame = 0; frame < 4; ++frame) {
                for (int i = 0; i < map.GetLinkCount(); ++i)
                    for (int s = 0; s < Velmoro::DMixIO::kInputs; ++s)
                        // Objects write 16-bit quantities: distances, speeds, gains, flags.
                        map.GetLink(i)->SetDMixInput(s, int(int16_t(uint16_t((uint32_t(frame * 7919 + i * 104729 + s * 31337) * 2654435761u) >> 16))));
                mixer.SetCameraState(frame);
                mixer.ProcessMixMap(frame == 2 ? 0.5f : 1.0f / 60.0f);
            }
            mixer.DestroyMap();
        }
    }
    std::free(image);
    return 0;
}
