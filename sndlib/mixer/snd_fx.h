// Effect presets on the FX buses: a preset holds one filter graph per
// output-channel configuration; installing it builds the variant for the
// mixer's channel count on a bus, and after the voices of every slice each
// graph output is pulled from the bus accumulator into the mixer channels.
// Install and removal run under the library lock, as does the slice.
#pragma once
#include "foundation/base/data_fault.h"
#include "platform/os_types.h"
#include "sndlib/mixer/sfilter.h"

constexpr int kFxConfigs = 6;
constexpr int kFxHeaderBytes = 56;
constexpr int kFxConnectionBytes = 12;
// Bounds our presets stay far inside; larger counts are corrupt data.
constexpr int kFxMaxModules = 64;
constexpr int kFxMaxConnections = 128;

enum SndFxModule : u8 {
    kFxSource = 0,
    kFxLowPassRC = 1,
    kFxLowPassFir = 2,
    kFxHighPassFir = 3,
    kFxBandPassFir = 4,
    kFxResonator = 5,
    kFxGain = 6,
    kFxAllPass = 7,
    kFxMixer = 8,
    kFxSplitter = 9,
};

// Record bytes of a module type (0 for an unknown type); inline so the
// preset writer shares it.
constexpr int SNDFX_modulesize(int type) {
    constexpr int kSize[10] = {4, 8, 4, 4, 8, 8, 4, 8, 4, 4};
    return type >= 0 && type < 10 ? kSize[type] : 0;
}

// One installed preset.
struct BUSNODE_INSTANCE {
    BUSNODE_INSTANCE* mNext;
    u8 mHeader[kFxHeaderBytes];
    SFILTERHDR** mModules;
    u8* mTypes;
    int mModuleCount;
    SFILTERHDR** mOutputs; // 7: entry 0 collects dropped outputs, c the module feeding channel c - 1
    int mConfig, mConfig2;
    int mSource; // index of the first source module, -1 for none
    float mLevel[kFxConfigs], mTarget[kFxConfigs];
    int mRamp;
};

// The whole preset checked against its byte size: counts, record types and
// sizes, connection indices and slots, output numbers, and cycles. False with
// the fault's offset and text (callers add the file's name).
bool SNDFX_checkpreset(const void* preset, u32 size, DataFault* fault);

// The configuration a preset uses on `channels` mixer channels: that count
// when it has modules, else the highest below with modules; 0 for none.
int SNDFX_chooseconfig(const void* preset, int channels);

// 1-based mixer channel of preset output `output` (1..6) of configuration
// `config` on `channels` channels; 0 when dropped.
int SNDFX_mapchannel(int config, int channels, int output);
// Bit k set: mixer channel k (0-based) receives a copy of what channel c gets.
u32 SNDFX_copyto(int config, int channels, int c);

// The new instance, or null (nothing changed) when it cannot be allocated
// or the preset is refused: no configuration up to the channel count, counts
// out of bounds, a connection out of range, to a taken input or from a used
// output, or a cycle. The preset has no size here: one read from a file is
// checked with SNDFX_checkpreset before it is handed in.
BUSNODE_INSTANCE* MIX_initreverb(u32 rate, int bus, const void* preset);
void MIX_restorereverb(int bus, BUSNODE_INSTANCE* instance);
void SNDMIXI_modlapifxadd(int frames);

// The FX globals' instance lists; MIX_create and MIX_destroy call these.
bool MIX_createFxglobals(int buses);
void MIX_destroyFxglobals();
