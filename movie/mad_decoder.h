// The MAD decoder: an integer-only (16.16) block decoder. Key frames code
// every 8x8 block with an inverse DCT; predicted frames move each 16x16
// macroblock of the reference picture by a whole-pixel vector and copy its
// blocks with a brightness offset, or code them afresh. One decode at a time
// (module-wide state); decodes straight into the frame's planes.
#pragma once
#include "platform/os_types.h"

// The three planes of a picture: Y (width x height), then U and V (half each way).
struct MadPlanes {
    u8* mY;
    u8* mU;
    u8* mV;
    int mWidth;  // multiple of 16
    int mHeight; // multiple of 16
};

// What the decoder found wrong, with its bit position in the bitstream (0: none).
enum class MadFault { kNone, kPastEnd, kBadCode, kPastBlockEnd };
const char* MadFaultText(MadFault f);

// Starts a chunk's bitstream [bits, end): builds the tables once and the
// quantiser multipliers for q.
void MAD_initdecode(const u8* bits, const u8* end, bool predicted, int q);
// Decodes the macroblock at (x, y) (multiples of 16) of dst; ref is the
// reference picture (null: none; copies then read mid-grey). Reference reads
// are clamped to the picture. False once the stream is damaged (MAD_fault).
bool MAD_decodemacroblock(const MadPlanes* ref, const MadPlanes& dst, int x, int y);
MadFault MAD_fault();
u32 MAD_faultbyte(); // offset in the bitstream of the bit that failed
// Where no picture is ever shown (a run with no display), the bitstream is
// still read whole and its damage found where it lies, but no block is
// transformed, copied or written: the planes keep what they held.
void MAD_setpicturesunread(bool unread);

// Test and encoder support: the tables as the decoder builds them.
namespace MadTables {
int ClipBias(int value16);       // clipbiastbl of a 16.16 value, as the write-out applies it
s32 Quant(int k);                // the current chunk's multiplier of coefficient k
int IdctPrescale(int k);
// The 8x8 inverse transform of 64 coefficients (decoder order) into 16.16 values.
void Idct(const s32 in[64], s32 out[64]);
} // namespace MadTables
