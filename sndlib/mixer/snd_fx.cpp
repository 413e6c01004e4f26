/*
 * Checks effect presets stored as big-endian bytes, builds one configuration as a graph of
 * heap-allocated filters, and mixes the graph's outputs into the channels. Set-up bounds the
 * counts, walks the records, checks the graph, then makes and connects the filters; each step
 * relies on the ones before it. Instances on a bus form a linked list and share one accumulator,
 * which comes with the first and goes with the last. The slice function pulls outputs back to the
 * sources, which read that accumulator, and clears it after the whole list has run.
 * MIX_createFxglobals must come first, as it makes the lists.
 */
#include "sndlib/mixer/snd_fx.h"
#include "platform/os_interrupt.h"
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"

#include <cstring>

namespace {

// Reading byte by byte works at any alignment and on any host byte order. Each byte is widened to
// u32 first, so a top byte of 0x80 or more is not shifted into the sign of an int.
u32 FxBe32(const u8* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }
// The cast through s16 brings back the sign: bytes FF 80 give -128, not 65408.
int Be16s(const u8* p) { return static_cast<s16>(static_cast<u16>(p[0] << 8 | p[1])); }

// Configurations count from 1. The six module counts fill header bytes 8 to 31 and the six
// connection counts bytes 32 to 55, which ends the 56-byte header.
u32 ModuleCount(const u8* preset, int config) { return FxBe32(preset + 8 + 4 * (config - 1)); }
u32 ConnectionCount(const u8* preset, int config) { return FxBe32(preset + 32 + 4 * (config - 1)); }

// mapchannel: configuration x channel count x output -> 1-based channel.
constexpr u8 kMap[kFxConfigs][kFxConfigs][kFxConfigs] = {
    {{1}, {1}, {1}, {1}, {1}, {1}},
    {{}, {1, 2}, {1, 3}, {1, 3}, {1, 4}, {1, 4}},
    {{}, {}, {1, 2, 3}, {1, 0, 3}, {2, 1, 4}, {2, 1, 4}},
    {{}, {}, {}, {1, 2, 3, 4}, {1, 3, 4, 5}, {1, 3, 4, 5}},
    {{}, {}, {}, {}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    {{}, {}, {}, {}, {}, {1, 2, 3, 4, 5, 6}},
};

// A configuration's records as found in the preset.
struct View {
    // Both pointers look into the caller's preset and own nothing, so a View must not outlive that
    // memory.
    const u8* mModules = nullptr;
    const u8* mConnections = nullptr;
    u32 mModuleCount = 0, mConnectionCount = 0;
    // Byte offsets from the start of the preset, kept so that CheckGraph can report where a fault
    // lies.
    u64 mModuleOffset = 0, mConnectionOffset = 0;
};

// Has to run before Walk and CheckGraph: the count limits bound Walk's loops and keep CheckGraph's
// fixed arrays and 64-bit masks large enough.
bool CheckCounts(const u8* p, DataFault* f) {
    for (int k = 1; k <= kFxConfigs; ++k) {
        if (ModuleCount(p, k) > kFxMaxModules)
            return SetDataFault(f, 8 + 4 * (k - 1), "effect preset: configuration %d has %u modules", k, ModuleCount(p, k));
        if (ConnectionCount(p, k) > kFxMaxConnections)
            return SetDataFault(f, 32 + 4 * (k - 1), "effect preset: configuration %d has %u connections", k,
                                ConnectionCount(p, k));
    }
    return true;
}

// Walks the records up to configuration `config` (counts checked first).
// `size` bounds every record; the install path passes the largest a preset
// with checked counts can reach.
bool Walk(const u8* p, u64 size, int config, View* v, DataFault* f) {
    // Records have no index. Each configuration's modules are followed by its connections, so
    // finding one means stepping over those before it. The 64-bit offset cannot wrap with the
    // checked counts.
    u64 at = kFxHeaderBytes;
    for (int k = 1; k <= config; ++k) {
        u32 modules = ModuleCount(p, k), connections = ConnectionCount(p, k);
        if (k == config) {
            v->mModules = p + at;
            v->mModuleOffset = at;
            v->mModuleCount = modules;
        }
        for (u32 m = 0; m < modules; ++m) {
            // The type byte decides the record's length, so it must be inside the bounds before it
            // is read; the whole record is tested after that.
            if (at + 1 > size) return SetDataFault(f, at, "effect preset: module record past the end");
            int bytes = SNDFX_modulesize(p[at]);
            // A size of 0 means an unknown type. Its length is unknown too, so nothing after it
            // could be located.
            if (bytes == 0) return SetDataFault(f, at, "effect preset: unknown module type %u", p[at]);
            if (at + static_cast<u64>(bytes) > size) return SetDataFault(f, at, "effect preset: module record past the end");
            at += static_cast<u64>(bytes);
        }
        if (k == config) {
            v->mConnections = p + at;
            v->mConnectionOffset = at;
            v->mConnectionCount = connections;
        }
        u64 bytes = u64{connections} * kFxConnectionBytes;
        if (at + bytes > size) return SetDataFault(f, at, "effect preset: connection records past the end");
        at += bytes;
    }
    return true;
}

// Connections in range and to free inputs, each output read once (a splitter
// has two), output numbers 1..6, and no cycle: the slice pulls the graph
// recursively and reads each source once per pull.
bool CheckGraph(const View& v, DataFault* f) {
    // At most 64 after CheckCounts, so a module index fits the arrays below and names one bit of a
    // u64.
    u32 n = v.mModuleCount;
    u8 inputs[kFxMaxModules] = {}, outputs[kFxMaxModules] = {};
    u64 edges[kFxMaxModules] = {}; // bit j: module j feeds this one
    for (u32 m = 0, at = 0; m < n; ++m) {
        const u8* r = v.mModules + at;
        int out = r[1];
        // A splitter packs two output numbers into one byte, the first in the low four bits: 0x21
        // means outputs 1 and 2. A number of 0 means that the module feeds no channel.
        if (r[0] == kFxSplitter) {
            if ((out & 15) > kFxConfigs || (out >> 4) > kFxConfigs)
                return SetDataFault(f, v.mModuleOffset + at + 1, "effect preset: output number out of range");
        } else if (out > kFxConfigs) {
            return SetDataFault(f, v.mModuleOffset + at + 1, "effect preset: output number %d out of range", out);
        }
        at += static_cast<u32>(SNDFX_modulesize(r[0]));
    }
    for (u32 c = 0; c < v.mConnectionCount; ++c) {
        const u8* r = v.mConnections + c * kFxConnectionBytes;
        u64 off = v.mConnectionOffset + c * kFxConnectionBytes;
        u32 src = FxBe32(r), dst = FxBe32(r + 4);
        int so = r[8], di = r[9];
        if (src >= n || dst >= n) return SetDataFault(f, off, "effect preset: connection %u to module out of range", c);
        // This test must precede the masks below, which use the slot number itself as a bit.
        if (so < 1 || so > 2 || di < 1 || di > 2)
            return SetDataFault(f, off + 8, "effect preset: connection %u slot out of range", c);
        // Slots 1 and 2 are also the bits 01 and 10, so the number serves as its own mask and 3
        // stands for both taken.
        if (inputs[dst] & di) return SetDataFault(f, off, "effect preset: connection %u to a taken input", c);
        if (outputs[src] & so) return SetDataFault(f, off, "effect preset: connection %u from a used output", c);
        inputs[dst] |= static_cast<u8>(di);
        outputs[src] |= static_cast<u8>(so);
        edges[dst] |= u64{1} << src;
    }
    // Kahn's order: whatever cannot be ordered lies on a cycle.
    u64 done = 0;
    // Each pass orders the modules whose feeders are all done, and a pass without progress ends
    // the search. An acyclic graph gains at least one module per pass, so n passes are enough.
    // With module 0 feeding 1 and 1 feeding 0, neither becomes ready and done stays 0.
    for (u32 pass = 0; pass < n; ++pass) {
        bool progress = false;
        for (u32 m = 0; m < n; ++m) {
            if (done >> m & 1) continue;
            if ((edges[m] & ~done) == 0) {
                done |= u64{1} << m;
                progress = true;
            }
        }
        if (!progress) break;
    }
    // Shifting a u64 by 64 is undefined, so a full set of 64 modules gets its mask separately.
    // With n = 3 the mask is 0b111; with n = 0 it is 0, and an empty configuration passes.
    u64 all = n >= 64 ? ~u64{0} : (u64{1} << n) - 1;
    if (done != all) return SetDataFault(f, v.mConnectionOffset, "effect preset: the graph has a cycle");
    return true;
}

// The largest byte extent a preset with checked counts can have.
constexpr u64 kMaxPresetBytes =
    kFxHeaderBytes + u64{kFxConfigs} * (kFxMaxModules * 8 + kFxMaxConnections * kFxConnectionBytes);

BUSNODE_INSTANCE** sLists;
void** sWetRaw;
int sBuses;

// Rounds up to the next multiple of 64, at most 63 bytes on: 0x1008 becomes 0x1040. The result
// must not be freed; the raw pointer is kept for that.
float* Aligned64(void* raw) {
    auto a = reinterpret_cast<uintptr_t>(raw);
    return reinterpret_cast<float*>((a + 63) & ~uintptr_t{63});
}

// Also takes a half-built graph: module slots not yet filled are null and skipped, and either
// array may be missing. The instance itself stays with the caller.
void FreeGraph(BUSNODE_INSTANCE* in) {
    for (int m = 0; in->mModules && m < in->mModuleCount; ++m) {
        SFILTERHDR* s = in->mModules[m];
        if (!s) continue;
        // The filter's own destroy function needs the state intact, so it runs before the state's
        // memory is freed.
        if (s->mDestroy) s->mDestroy(s);
        SNDMEMI_free(s);
    }
    if (in->mModules) SNDMEMI_free(in->mModules);
    if (in->mOutputs) SNDMEMI_free(in->mOutputs);
    // mTypes points into the mModules block, so it is cleared with it and not freed by itself.
    in->mModules = in->mOutputs = nullptr;
    in->mTypes = nullptr;
    in->mModuleCount = 0;
}

void* Zeroed(size_t bytes) {
    void* p = SNDMEMI_allocz(static_cast<int>(bytes));
    if (p) std::memset(p, 0, bytes);
    return p;
}

// Makes the filter of one module record; false when the heap is full.
SFILTERHDR* MakeModule(const u8* r, int rate) {
    size_t size = 0;
    switch (r[0]) {
    case kFxSource: size = sizeof(SRCSTATE); break;
    case kFxLowPassRC: size = sizeof(LPFRCSTATE); break;
    case kFxLowPassFir:
    case kFxHighPassFir:
    case kFxBandPassFir: size = sizeof(LPFSTATE); break;
    case kFxResonator: size = sizeof(RESONSTATE); break;
    case kFxGain: size = sizeof(AMPLFSTATE); break;
    case kFxAllPass: size = sizeof(ECHOSTATE); break;
    case kFxMixer: size = sizeof(MIXERSTATE); break;
    case kFxSplitter: size = sizeof(SPLITSTATE); break;
    default: return nullptr;
    }
    void* s = Zeroed(size);
    if (!s) return nullptr;
    // The 24.8 rate the filters expect: 32000 Hz becomes 8,192,000. Frequencies in the records are
    // whole Hz and get the same shift; gains, the echo amount and its delay go in unshifted.
    int r256 = rate << 8;
    switch (r[0]) {
    case kFxSource: SFILTER_createSOURCE(static_cast<SRCSTATE*>(s)); break;
    case kFxLowPassRC: {
        SFILTER_createLPFRC(static_cast<LPFRCSTATE*>(s));
        // The eight-byte records of this type and of the band-pass keep their values at bytes 4
        // and 6; the four-byte ones have room for a single value at byte 2.
        int p[3] = {Be16s(r + 4) << 8, r256, Be16s(r + 6)};
        SFILTER_modifyLPFRC(static_cast<LPFRCSTATE*>(s), p);
        break;
    }
    case kFxLowPassFir: {
        SFILTER_createLPFFIR8(static_cast<LPFSTATE*>(s));
        int p[2] = {Be16s(r + 2) << 8, r256};
        SFILTER_modifyLPFFIR8(static_cast<LPFSTATE*>(s), p);
        break;
    }
    case kFxHighPassFir: {
        SFILTER_createHPFFIR8(static_cast<HPFSTATE*>(s));
        int p[2] = {Be16s(r + 2) << 8, r256};
        SFILTER_modifyHPFFIR8(static_cast<HPFSTATE*>(s), p);
        break;
    }
    case kFxBandPassFir: {
        SFILTER_createBPFFIR8(static_cast<BPFSTATE*>(s));
        // The rate comes last here, after both band edges, unlike the other designs, which take it
        // second.
        int p[3] = {Be16s(r + 4) << 8, Be16s(r + 6) << 8, r256};
        SFILTER_modifyBPFFIR8(static_cast<BPFSTATE*>(s), p);
        break;
    }
    case kFxResonator: {
        SFILTER_createRESON(static_cast<RESONSTATE*>(s));
        int p[4] = {Be16s(r + 2) << 8, r256, Be16s(r + 4) << 8, Be16s(r + 6)};
        SFILTER_modifyRESON(static_cast<RESONSTATE*>(s), p);
        break;
    }
    case kFxGain: {
        SFILTER_createAMPLF(static_cast<AMPLFSTATE*>(s));
        int p[1] = {Be16s(r + 2)};
        SFILTER_modifyAMPLF(static_cast<AMPLFSTATE*>(s), p);
        break;
    }
    case kFxAllPass: {
        SFILTER_createECHO(static_cast<ECHOSTATE*>(s));
        // The echo's line length is found from the delay in milliseconds.
        int p[3] = {Be16s(r + 2), r256, Be16s(r + 4)};
        SFILTER_modifyECHO(static_cast<ECHOSTATE*>(s), p);
        break;
    }
    case kFxMixer: SFILTER_createMIX(static_cast<MIXERSTATE*>(s)); break;
    case kFxSplitter: SFILTER_createSPLIT(static_cast<SPLITSTATE*>(s)); break;
    default: break;
    }
    return static_cast<SFILTERHDR*>(s);
}

// Needs a view that has passed CheckGraph. On false the instance is partly filled and the caller
// must hand it to FreeGraph.
bool BuildGraph(BUSNODE_INSTANCE* in, const View& v, int rate, int channels) {
    int n = static_cast<int>(v.mModuleCount);
    in->mOutputs = static_cast<SFILTERHDR**>(Zeroed(7 * sizeof(SFILTERHDR*)));
    // One block holds n filter pointers and behind them n type bytes; the extra byte keeps the
    // size above zero. Pointers come first because they need the stricter alignment.
    in->mModules = static_cast<SFILTERHDR**>(Zeroed(n * sizeof(SFILTERHDR*) + n + 1));
    if (!in->mOutputs || !in->mModules) return false;
    in->mTypes = reinterpret_cast<u8*>(in->mModules + n);
    // Set before any filter exists, so that FreeGraph, after a failure in the loop, visits every
    // slot made so far.
    in->mModuleCount = n;
    in->mSource = -1;
    const u8* r = v.mModules;
    for (int m = 0; m < n; ++m) {
        SFILTERHDR* s = MakeModule(r, rate);
        if (!s) return false;
        in->mModules[m] = s;
        in->mTypes[m] = r[0];
        if (r[0] == kFxSource && in->mSource < 0) in->mSource = m;
        // Splits a splitter's byte into its two output numbers; other modules have one, and 0
        // marks no output. If two modules map to the same channel, the later record takes the
        // entry.
        int outs[2] = {r[0] == kFxSplitter ? r[1] & 15 : r[1], r[0] == kFxSplitter ? r[1] >> 4 : 0};
        for (int o : outs)
            if (o) in->mOutputs[SNDFX_mapchannel(in->mConfig, channels, o)] = s;
        r += SNDFX_modulesize(r[0]);
    }
    // Runs after all modules are made, since a connection may name a module further on in the
    // records.
    for (u32 c = 0; c < v.mConnectionCount; ++c) {
        const u8* e = v.mConnections + c * kFxConnectionBytes;
        SFILTER_connect(in->mModules[FxBe32(e)], in->mModules[FxBe32(e + 4)], e[8], e[9]);
    }
    for (int k = 0; k < kFxConfigs; ++k) in->mLevel[k] = in->mTarget[k] = 1.0f;
    in->mRamp = 0;
    return true;
}

} // namespace

int SNDFX_mapchannel(int config, int channels, int output) {
    // An output above the configuration's own count gives 0 here, so the caller files it under
    // entry 0, which the slice does not pull.
    if (config < 1 || config > kFxConfigs || channels < 1 || channels > kFxConfigs || output < 1 || output > config)
        return 0;
    return kMap[config - 1][channels - 1][output - 1];
}

u32 SNDFX_copyto(int config, int channels, int c) {
    // tablecopyto as masks: bit k, channel k receives channel c's signal.
    switch (config) {
    // With four channels the mask is 0b1110: the single output on channel 0 is copied to the other
    // three.
    case 1: return c == 0 && channels > 1 && channels <= kFxConfigs ? ((1u << channels) - 1) & ~1u : 0;
    case 2:
        if (channels == 3) return c == 0 ? 0b10u : 0;
        // Matches the map above: on four channels the two outputs land on channels 0 and 2, and
        // their copies fill 1 and 3.
        if (channels == 4) return c == 0 ? 0b10u : (c == 2 ? 0b1000u : 0);
        if (channels >= 5) return c == 0 ? 0b110u : (c == 3 ? 0b10000u : 0);
        return 0;
    case 3:
        if (channels == 4) return c == 0 ? 0b10u : (c == 2 ? 0b1000u : 0);
        if (channels >= 5) return c == 1 ? 0b100u : (c == 3 ? 0b10000u : 0);
        return 0;
    case 4: return channels >= 5 && c == 0 ? 0b10u : 0;
    default: return 0;
    }
}

int SNDFX_chooseconfig(const void* preset, int channels) {
    const u8* p = static_cast<const u8*>(preset);
    if (channels > kFxConfigs) channels = kFxConfigs;
    // Counts down only, so a preset with modules for 2 and 4 channels gives 4 on a six-channel
    // mixer and 2 on a three-channel one. Zero or fewer channels give 0.
    for (int k = channels; k >= 1; --k)
        if (ModuleCount(p, k) != 0) return k;
    return 0;
}

bool SNDFX_checkpreset(const void* preset, u32 size, DataFault* f) {
    const u8* p = static_cast<const u8*>(preset);
    if (!p || size < kFxHeaderBytes) return SetDataFault(f, size, "effect preset: %u bytes, shorter than its header", size);
    if (!CheckCounts(p, f)) return false;
    bool any = false;
    // Every configuration is checked, not just the one that would be used now, so the verdict does
    // not depend on the mixer's channel count.
    for (int k = 1; k <= kFxConfigs; ++k) {
        View v;
        if (!Walk(p, size, k, &v, f)) return false;
        if (!CheckGraph(v, f)) return false;
        any = any || v.mModuleCount != 0;
    }
    if (!any) return SetDataFault(f, 8, "effect preset: no configuration has modules");
    return true;
}

bool MIX_createFxglobals(int buses) {
    sLists = nullptr;
    sWetRaw = nullptr;
    sBuses = 0;
    if (buses <= 0) return true;
    // One zeroed block carries both per-bus arrays, list heads first, so freeing sLists releases
    // sWetRaw too.
    void* b = Zeroed(static_cast<size_t>(buses) * (sizeof(BUSNODE_INSTANCE*) + sizeof(void*)));
    if (!b) return false;
    sLists = static_cast<BUSNODE_INSTANCE**>(b);
    sWetRaw = reinterpret_cast<void**>(sLists + buses);
    sBuses = buses;
    return true;
}

void MIX_destroyFxglobals() {
    for (int b = 0; b < sBuses; ++b)
        while (sLists[b]) MIX_restorereverb(b, sLists[b]);
    // The loop above takes the head off each list until it is empty, which also frees each
    // accumulator. Only then may the arrays go.
    if (sLists) SNDMEMI_free(sLists);
    sLists = nullptr;
    sWetRaw = nullptr;
    sBuses = 0;
}

BUSNODE_INSTANCE* MIX_initreverb(u32 rate, int bus, const void* preset) {
    const u8* p = static_cast<const u8*>(preset);
    if (!p || bus < 0 || bus >= sBuses || !sndmix.mBusMode || !sndfx.mWet) return nullptr;
    if (!CheckCounts(p, nullptr)) return nullptr;
    int config = SNDFX_chooseconfig(p, sndmix.mChannels);
    View v;
    // No size is known here, so Walk gets the largest one that checked counts allow: 56 + 6 x (64
    // x 8 + 128 x 12) = 12,344 bytes. That limits the walk but does not show that the preset is
    // that long.
    if (config == 0 || !Walk(p, kMaxPresetBytes, config, &v, nullptr) || !CheckGraph(v, nullptr)) return nullptr;

    bool first = sLists[bus] == nullptr;
    void* wetRaw = nullptr;
    if (first) {
        // The 64 spare bytes leave room to align the start and still hold a whole slice.
        wetRaw = Zeroed(kMixSlice * sizeof(float) + 64);
        if (!wetRaw) return nullptr;
    }
    auto* in = static_cast<BUSNODE_INSTANCE*>(Zeroed(sizeof(BUSNODE_INSTANCE)));
    if (!in) {
        if (wetRaw) SNDMEMI_free(wetRaw);
        return nullptr;
    }
    std::memcpy(in->mHeader, p, kFxHeaderBytes);
    in->mConfig = in->mConfig2 = config;
    if (!BuildGraph(in, v, static_cast<int>(rate), sndmix.mChannels)) {
        // Nothing is linked or published yet, so undoing the allocations leaves the bus as it was.
        FreeGraph(in);
        SNDMEMI_free(in);
        if (wetRaw) SNDMEMI_free(wetRaw);
        return nullptr;
    }
    // New instances go to the head of the list. They share the bus input, and their outputs add up
    // in the channels.
    in->mNext = sLists[bus];
    sLists[bus] = in;
    if (first) {
        sWetRaw[bus] = wetRaw;
        float* wet = Aligned64(wetRaw);
        // The audio callback reads the mode and the accumulator with
        // interrupts disabled: publish both together.
        bool on = OSDisableInterrupts();
        sndfx.mWet[bus] = wet;
        sndmix.mBusMode[bus] = 1;
        OSRestoreInterrupts(on);
    }
    bool on = OSDisableInterrupts();
    // Done for later instances as well: whatever the bus has gathered so far is dropped, and the
    // instances already there lose it too.
    std::memset(sndfx.mWet[bus], 0, kMixSlice * sizeof(float));
    OSRestoreInterrupts(on);
    sndmix.mPostVoice = SNDMIXI_modlapifxadd;
    return in;
}

void MIX_restorereverb(int bus, BUSNODE_INSTANCE* in) {
    if (!in || bus < 0 || bus >= sBuses) return;
    // Walks the links rather than the nodes, so that taking out the head and taking out a later
    // instance are the same single store.
    BUSNODE_INSTANCE** at = &sLists[bus];
    while (*at && *at != in) at = &(*at)->mNext;
    if (!*at) return; // not on this bus
    if (sndmix.mBusMode[bus] != 0) {
        FreeGraph(in);
        bool on = OSDisableInterrupts();
        if (sndfx.mWet[bus]) std::memset(sndfx.mWet[bus], 0, kMixSlice * sizeof(float));
        OSRestoreInterrupts(on);
    }
    *at = in->mNext;
    SNDMEMI_free(in);
    // Other instances still read the accumulator, so it is taken down only with the last one.
    if (sLists[bus]) return;
    // The callback's writes and the freeing are ordered by the interrupt
    // lock: once the mode and the pointer are cleared under it, no callback
    // can still be writing into the block.
    bool on = OSDisableInterrupts();
    sndmix.mBusMode[bus] = 0;
    sndfx.mWet[bus] = nullptr;
    OSRestoreInterrupts(on);
    if (sWetRaw[bus]) SNDMEMI_free(sWetRaw[bus]);
    sWetRaw[bus] = nullptr;
}

void SNDMIXI_modlapifxadd(int n) {
    if (n > kMixSlice) n = kMixSlice;
    float* out = sndmix.mScratch2;
    for (int b = 0; b < sBuses; ++b) {
        float* wet = sndfx.mWet[b];
        if (!sLists[b] || !wet) continue;
        for (BUSNODE_INSTANCE* in = sLists[b]; in; in = in->mNext) {
            if (!in->mModules || in->mModuleCount == 0) continue;
            // Bit c is set once channel c has been served by this instance, whether by its own
            // output or as a copy. It starts afresh for each instance.
            u32 written = 0;
            for (int c = 0; c < sndmix.mChannels; ++c) {
                SFILTERHDR* m = in->mOutputs[c + 1];
                if (!m || (written >> c & 1)) continue;
                // Every source reads the bus afresh for each output pulled,
                // so no pull can read past the slice's 96 frames.
                for (int k = 0; k < in->mModuleCount; ++k)
                    if (in->mTypes[k] == kFxSource)
                        SFILTER_initSOURCE(reinterpret_cast<SRCSTATE*>(in->mModules[k]), wet);
                // Pulls the whole chain behind this output: the module asks its inputs, and so on
                // back to the sources.
                int r = m->mProcess(m, n, sndmix.mScratch1, out, c + 1);
                written |= 1u << c;
                u32 copies = SNDFX_copyto(in->mConfig, sndmix.mChannels, c);
                // An output with nothing to deliver still marks its copy targets, so they are left
                // silent for this instance instead of being pulled on their own.
                if (r <= 0) {
                    written |= copies;
                    continue;
                }
                // The copies below reuse the same samples, each with the level of its receiving
                // channel, so the graph runs once for all of them.
                sndmix.mMixc(n, out, sndmix.mChannel[c].mAccum, in->mLevel[c]);
                for (int d = 0; d < sndmix.mChannels; ++d) {
                    if (!(copies >> d & 1)) continue;
                    sndmix.mMixc(n, out, sndmix.mChannel[d].mAccum, in->mLevel[d]);
                    written |= 1u << d;
                }
            }
        }
        // Comes after the last instance on the bus, since they all read the same input. The full
        // slice is cleared even when n is smaller.
        std::memset(wet, 0, kMixSlice * sizeof(float));
    }
}
