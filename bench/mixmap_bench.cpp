// One frame of the mix on a map shaped like the two-player one: eight states,
// two player cars, three AI cars, ten collisions, six drive-bys and five
// fountains, every car state with curves, positional controls, envelopes and
// channels. Wall time of whole frames, against the 16.7 ms frame.
#include "audio/mixer/dynamic_mixer.h"
#include "audio/mixer/mix_map.h"
#include "audio/mixer/mixmap_format.h"
#include "tools/snd/mixmap_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace MixMapFormat;
using kltools::MixMapDesc;

// Every block comes from calloc, so memory starts zeroed, and Free ignores the size it is given.
class MallocAllocator : public Uq::Allocator::ICoreAllocator {
public:
    // A request for 0 bytes becomes 1, because calloc may return null for an empty block and that
    // would look like a failure.
    void* Alloc(unsigned long size, const char*, unsigned) override { return std::calloc(1, size ? size : 1); }
    void* Alloc(unsigned long size, const char* name, unsigned flags, unsigned, unsigned) override { return Alloc(size, name, flags); }
    void Free(void* p, unsigned long) override { std::free(p); }
};

// Indexed by state. The 0 at index 4 goes with states[4], which ProcessMixMap marks as not
// present.
constexpr int kInstances[8] = {1, 1, 2, 3, 0, 5, 10, 6};

// Stands in for the game side of the mixer: it accepts every link without keeping it, and a state
// number outside 0 to 7 has no instances. ProcessMixMap writes the links' inputs itself.
class BenchMixer : public Velmoro::IDynamicMixer {
public:
    bool ConnectDMixIO(Velmoro::DMixIO*) override { return true; }
    int GetStateCount(int state) override { return state >= 0 && state < 8 ? kInstances[state] : 0; }
    void DMixPrintf(const char*, ...) override {}
};

// A state with `objects` sound objects, each on a curve of its controller's
// input, summed into a sub channel and driven with volume, pitch and cutoff.
void FillState(MixMapDesc::State& st, int state, int objects, bool positional) {
    for (int o = 0; o < objects; ++o) {
        const uint32_t input = MakeObjectId(kClassSfxCtl, state, o, 1);
        // Bits 24 and up take o % 10, so in a state of 12 objects the last two reuse the values 0
        // and 1. Every entry also names mix control 0 of state 0, which ProcessMixMap adds by
        // hand.
        st.mix.push_back({input | (uint32_t(o % 10) << 24), -1200, {MakeId(kClassMixCtl, 0, 0)}});
        MixMapDesc::EvtCtl e;
        e.kind = o % 2 ? kEnvASR : kEnvADSR;
        e.hold = true;
        e.trigger = MakeObjectId(kClassSfxCtl, state, o, 2);
        e.attack = 3;
        e.decay = 4;
        e.sustain = 10;
        e.release = 6;
        e.sustainLevel = 20000;
        st.evt.push_back(e);
        // The ids name the mix and envelope entries by position. They match because each pass
        // pushes exactly one of both, so st must come in with these lists empty.
        st.sub.push_back({0, -6000, {MakeId(kClassMixCtl, state, o), MakeId(kClassEvtCtl, state, o)}});
    }
    // One 3D control, number 0, serves all objects of the state.
    if (positional) {
        MixMapDesc::Variant v;
        for (int k = 0; k < 4; ++k) v.farD[k] = 200;
        v.soundSpeed = 340;
        st.ctl3D.push_back({0, {v}});
    }
    for (int o = 0; o < objects; ++o) {
        const uint32_t out = MakeObjectId(kClassSfxObj, state, o, 0);
        std::vector<uint32_t> in;
        if (positional) in.push_back(MakeId(kClass3DCtl, state, 0));
        in.push_back(MakeId(kClassChannel, state, o) | 0x10000000u);
        // Each object gets three masters on the same output, holding routes 0 and 1, route 2 and
        // route 3. Only this first one takes the 3D control, so 12 objects make 36 masters.
        st.master.push_back({-100, out, in, 0, {MakeRoute(0, 0), MakeRoute(1, -300)}});
        st.master.push_back({0, out, {MakeId(kClassChannel, state, o) | 0x10000000u}, 1, {MakeRoute(2, 0)}});
        st.master.push_back({0, out, {MakeId(kClassChannel, state, o) | 0x10000000u}, 2, {MakeRoute(3, 0)}});
    }
}

void ProcessMixMap(benchmark::State& state) {
    MixMapDesc d;
    d.states.resize(8);
    d.states[0].mix.push_back({MakeObjectId(kClassSfxCtl, 0, 0, 0) | (9u << 24), -10000, {}});
    d.states[0].master.push_back({0, MakeObjectId(kClassSfxObj, 0, 3, 0), {MakeId(kClassMixCtl, 0, 0)}, 0, {MakeRoute(0, 0)}});
    FillState(d.states[1], 1, 2, false);
    FillState(d.states[2], 2, 12, true);
    FillState(d.states[3], 3, 8, true);
    // The empty state keeps its place in the list, so the ids built for states 5 to 7 still agree
    // with their indices.
    d.states[4].present = false;
    FillState(d.states[5], 5, 2, true);
    FillState(d.states[6], 6, 3, true);
    FillState(d.states[7], 7, 2, true);
    const std::vector<uint8_t> bytes = kltools::WriteMixMap(d);
    // Rounds up to whole ints, which also aligns the image: 10 bytes take (10 + 3) / 4 = 3 ints.
    // InitMap still gets the exact byte count.
    std::vector<int> image((bytes.size() + 3) / 4);
    std::memcpy(image.data(), bytes.data(), bytes.size());
    // Declared before the mixer, so it is destroyed after it and the pointer in p.mAllocator stays
    // valid for the mixer's whole life.
    MallocAllocator alloc;
    BenchMixer mixer;
    Velmoro::IDynamicMixer::MAP_CREATE_PARAMS p;
    p.mNumMapStates = 8;
    p.mAllocator = &alloc;
    mixer.CreateMixer(p);
    if (!mixer.InitMap(image.data(), bytes.size(), "bench.mxb")) {
        state.SkipWithError(mixer.GetLastError());
        return;
    }
    ZqfMixMap& map = *mixer.GetMaster()->GetMap();
    int frame = 0;
    for (auto _ : state) {
        // The objects' writes of a frame: triggers come and go, cars move.
        for (int i = 0; i < map.GetLinkCount(); ++i) {
            Velmoro::DMixIO* link = map.GetLink(i);
            link->SetDMixInput(0, (frame * 37 + i * 101) % 20000);
            link->SetDMixInput(1, (frame * 53 + i * 17) % 30000);
            // Flips every 30 frames, with neighbouring links opposite: link 0 has 0 in frames 0 to
            // 29 and 1 in frames 30 to 59. The envelopes' trigger ids carry the same number 2.
            link->SetDMixInput(2, (frame / 30 + i) % 2);
            // Wraps at 16 bits: for link 0, frame 219 gives 65700 & 0xFFFF = 164.
            link->SetDMixInput(3, (frame * 300 + i * 4000) & 0xFFFF);
            link->SetDMixInput(15, 1);
        }
        // The step is fixed however long the frame really took. The input writes above are inside
        // the timed loop too.
        mixer.ProcessMixMap(1.0f / 60.0f);
        ++frame;
    }
    state.counters["links"] = map.GetLinkCount();
    state.counters["masters"] = map.GetCapacity(ZqfMixMap::kPoolMasterChs);
    state.counters["frame_budget_ms"] = 16.7;
}
BENCHMARK(ProcessMixMap)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
