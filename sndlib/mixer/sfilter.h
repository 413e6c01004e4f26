// The sample filters the software mixer builds its voices and effects from:
// small states that pull float samples from their inputs. Every state starts
// with SFILTERHDR. Set-up parameters are ints; frequencies and rates are in
// 24.8 fixed point (Hz x 256).
#pragma once
#include "platform/os_types.h"

struct SFILTERHDR;
// Writes `frames` samples to `output` (pulling the inputs into `scratch`):
// the frames written, 0 for nothing, negative at the end of the source.
typedef int (*SFILTERPROC)(SFILTERHDR* state, int frames, float* scratch, float* output, int outputIndex);
typedef void (*SFILTERDESTROY)(SFILTERHDR* state);

struct SFILTERHDR {
    SFILTERPROC mProcess;
    SFILTERDESTROY mDestroy;
    SFILTERHDR* mIn1;
    SFILTERHDR* mIn2;
    SFILTERHDR* mOut1;
    SFILTERHDR* mOut2;
    u16 mKey;     // sorts a voice chain
    u8 mChannel;  // in a graph: which output of mIn1 feeds it; in a chain: the channel index
};

// Chains: ascending order of key from the head (nearest the mixer), each
// stage pulling from its mIn1; a new filter goes in
// front of the first of equal or greater key.
void SFILTER_add(SFILTERHDR** list, SFILTERHDR* filter);
void SFILTER_remove(SFILTERHDR** list, SFILTERHDR* filter); // one not in the chain changes nothing
// Graphs: 0, or -1 for slot numbers other than 1 and 2 or a taken input.
int SFILTER_connect(SFILTERHDR* source, SFILTERHDR* destination, int sourceOutput, int destinationInput);

struct AMPLFSTATE { SFILTERHDR mHdr; float mGain; };
struct LPFRCSTATE { SFILTERHDR mHdr; float mA, mB, mY; };
struct SNDFIRSTATE {
    float mPast[8]; // mPast[0] the latest input before the current one
    float mC[5];    // c4 the centre tap
    float mF1, mF2; // band edges, fractions of the Nyquist frequency
};
struct LPFSTATE { SFILTERHDR mHdr; SNDFIRSTATE mFir; };
using HPFSTATE = LPFSTATE;
using BPFSTATE = LPFSTATE;
struct RESONSTATE {
    SFILTERHDR mHdr;
    float mR, mK, mG, mY1, mY2;
    bool mActive; // centre and bandwidth in range; else the input passes
};
struct ECHOSTATE { SFILTERHDR mHdr; float mG; float* mLine; int mLength, mPos; };
struct MIXERSTATE { SFILTERHDR mHdr; float* mBuffer; int mCapacity; };
struct SPLITSTATE { SFILTERHDR mHdr; float* mBuffer; int mCapacity, mFrames; bool mSecond; int mResult; };
struct SRCSTATE { SFILTERHDR mHdr; const float* mData; };
struct RSFSTATE {
    SFILTERHDR mHdr;
    u32 mPitch;  // 16.16
    u32 mPhase;  // the fraction carried, 0..0xFFFF
    bool mPrimed;
    float mHistory[4];
};
struct FT24_32STATE { SFILTERHDR mHdr; };

void SFILTER_createAMPLF(AMPLFSTATE* s);
void SFILTER_modifyAMPLF(AMPLFSTATE* s, const int* p); // {level}: gain = level / 256
void SFILTER_createLPFRC(LPFRCSTATE* s);
void SFILTER_modifyLPFRC(LPFRCSTATE* s, const int* p); // {cutoff, rate, gain (256 unity)}
void SFILTER_createLPFFIR8(LPFSTATE* s);
void SFILTER_modifyLPFFIR8(LPFSTATE* s, const int* p); // {cutoff, rate}
void SFILTER_createHPFFIR8(HPFSTATE* s);
void SFILTER_modifyHPFFIR8(HPFSTATE* s, const int* p); // {cutoff, rate}
void SFILTER_createBPFFIR8(BPFSTATE* s);
void SFILTER_modifyBPFFIR8(BPFSTATE* s, const int* p); // {low, high, rate}
void SFILTER_createRESON(RESONSTATE* s);
void SFILTER_modifyRESON(RESONSTATE* s, const int* p); // {centre, rate, bandwidth, gain}
void SFILTER_createECHO(ECHOSTATE* s);
void SFILTER_modifyECHO(ECHOSTATE* s, const int* p);   // {amount, rate, delay ms}
void SFILTER_createMIX(MIXERSTATE* s);
void SFILTER_createSPLIT(SPLITSTATE* s);
void SFILTER_createSOURCE(SRCSTATE* s);
void SFILTER_initSOURCE(SRCSTATE* s, const float* data);
void SFILTER_rsfinit(RSFSTATE* s);
void SFILTER_rsfsetpitch(RSFSTATE* s, u32 pitch); // 16.16; the output buffer holds n + 4 floats
void SFILTER_ft24_32init(FT24_32STATE* s);         // writes 32-bit integers, truncated, within +-32,767

void SNDI_fir8init(SNDFIRSTATE* f);
void calcFIRCoeffs(SNDFIRSTATE* f, int kind); // 2 low-pass (f2), 3 high-pass (f1), 4 band-pass
