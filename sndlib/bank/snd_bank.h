// Banks of tagged patches: the tag reader, timbre decoding, the check a bank
// passes before it is used in place, the bank table, playing a patch, and
// loading a bank from a file through the asynchronous file system.
#pragma once
#include "platform/os_types.h"
#include "sndlib/bank/bank_format.h"

#include <cstdint>

struct SNDPLAYOPTS;

// One read of the tag stream. The reader never passes mEnd.
struct SNDTAGINFO {
    const u8* mPos;
    const u8* mEnd;
    int mTag;         // -1 when no tag follows
    int mValue;       // the data as a signed big-endian value when 4 bytes or fewer
    const u8* mData;
    u32 mLength;
    const char* mFault; // set when the stream runs past its end
};
// 1 with a tag (or a marker: 253, 254 with no data), 0 at the end (255 or no
// bytes left), -1 when a length or its data runs past the end (mFault says which).
int SNDI_gettag(SNDTAGINFO* t);

struct SNDENVSEGMENT {
    s32 mDuration; // 100 Hz ticks; negative: for ever
    s32 mLevel;    // 0..127
};

constexpr int kMaxUserData = 4;

// One decoded timbre, fields in the tag table's order.
struct SNDIPATCHHEADER {
    s16 mDetuneRange;
    u8 mAttribute;
    u8 mChannels;
    s16 mFineTune;
    s16 mRandomPitch;
    u8 mVelLow, mVelHigh, mKeyLow, mKeyHigh;
    u8 mPriority;
    u8 mRootKey;
    s8 mEnvRelease;
    u8 mEnvSegments;
    u8 mBendRange;
    u8 mPan, mRandomPan;
    u8 mCodec;
    u8 mVolume, mRandomVolume;
    u8 mSampleFlags;
    u8 mNumUserData;
    const u8* mUserData[kMaxUserData];
    u32 mUserDataLength[kMaxUserData];
    u16 mRenderMask;
    u8 mInitialEnvLevel;
    u8 mVolModLength, mVolModRandom, mPitchModLength, mPitchModRandom;
    u8 mByte37;
    const u8* mVolumeCurve;
    const u8* mBendCurve;
    const u8* mEnvelope;     // big-endian SNDENVSEGMENT records, or the built-in one
    const u8* mVolModTable;
    const u8* mPitchModTable;
    s16 mPitchModDepth;
    u16 mSampleRate;
    s32 mSampleCount;
    s32 mLoopStart, mLoopEnd;
    u8* mAddressSlot;
    s32 mChannelOffset[6];   // from the bank's first byte
    s32 mSecondOffset[6];
    const u8* mCodecState[6];
    u16 mCodecStateLength[6];
    u16 mChannelAzimuth[6];  // tag value plus the default azimuth for the channel count
    const u8* mAdpcmCoefs[6];
    const u8* mAdpcmLoop[6];
    const u8* mTimbreStart;
};

// Decodes the next timbre from the cursor (left after it): 1 when another
// timbre follows, 0 after the last, -1 for a stream that runs past its end.
int SNDI_parsetimbre(SNDTAGINFO* cursor, SNDIPATCHHEADER* h);
// A cursor over patch `index` of a checked bank; false for an empty or absent patch.
bool SNDBANKI_patchcursor(const BANKVER5* bank, int index, SNDTAGINFO* cursor);

// The check a bank passes before it is used: sizes, the patch table, every
// tag stream, self-relative pointers and sample data against `size` bytes.
struct SNDBANKFAULT {
    u32 mOffset;
    char mText[96];
};
bool SNDBANK_check(const void* bank, u32 size, SNDBANKFAULT* fault);

// A bank table slot: free while mBank is null; 1 while an asynchronous load holds it.
struct SNDBANKSLOT {
    BANKVER5* mBank;
    u8 mBusy;
};

int SNDbankadd(int* handle, BANKVER5* bank); // 8, or -9 (handle -9) when no slot is free; -14 while stopped
int SNDbankremove(int handle);               // -1: every slot
int SNDBANKI_valid(int handle);              // -8 empty or out of range, -18 busy, else 0
int SNDBANK_play(int handle, int patch, SNDPLAYOPTS* opts);
int SNDbankheadersize(int handle);
int SNDbankheadercopy(void* dst, int handle);
int SNDBANK_asyncloadmem(int* handle, BANKVER5* bank);
int SNDBANK_asyncloadmemdone();

// Loads the bank at `offset` in `file` into memory from `alloc`, in chunks of
// (worksize - 436) / 4 through four buffers in `work`: the reserved handle, or
// a negative code (-18 while another load runs, -9 no slot, -13 no room in
// the client tables, -1 a work buffer too small or a name outside the disc). The bank is checked before it is registered.
int SNDBANK_asyncload(const char* file, int offset, void* work, int worksize, void* (*alloc)(int size));
int SNDBANK_asyncdone(); // 0 while loading; else the last error, or 1 after a success
const SNDBANKFAULT* SNDBANK_asyncfault(); // the refused bank's fault, or null
constexpr int kBankLoadOverhead = 436;
constexpr int kBankLoadPriority = 100;

// Tests: forgets the load and the played-key counter.
void SNDBANKI_resetfortests();

// Sample description records, for streams, the packet player and SNDBANK_patchinfo.
struct SNDSAMPLEFORMAT {
    u16 mSampleRate;
    u8 mChannels;
    u8 mCodec;
};
struct SNDSAMPLEATTR {
    s16 mDetune;
    u8 mPriority;
    u8 mVolume;
    u8 mPan;
    u8 mSampleFlags;
    u8 mBendRange;
    u8 mAttribute;
    u16 mRenderMask;
    u16 mAzimuth[6];
    void* mCodecState[6]; // copies in the library heap, made by SNDI_patchtohdr; freed by SNDI_freeattr
    u16 mCodecStateLength[6];
    const u8* mUserData[kMaxUserData];
    u32 mUserDataLength[kMaxUserData];
};
// In memory only: the offsets may become absolute addresses, so they are native-width.
struct SNDSAMPLEDESC {
    s32 mSampleCount;
    intptr_t mOffset[6];
};
void SND_attrsetdef(SNDSAMPLEATTR* attr);
// Decodes a patch of `size` bytes (PT or GSTR) into the three records: 0, or
// -1 when its tags run past `size`, -6 when a codec state copy finds no room.
// `base` is the bank's (or stream header's) first byte, for channel offsets.
int SNDI_patchtohdr(const void* base, const void* patch, u32 size, SNDSAMPLEFORMAT* fmt, SNDSAMPLEATTR* attr,
                    SNDSAMPLEDESC* desc, u8* isgeneric);
void SNDI_freeattr(SNDSAMPLEATTR* attr); // the codec state copies
// -8 for a bad bank or missing patch; else 0 with the records filled.
int SNDBANK_patchinfo(int handle, int patch, SNDSAMPLEFORMAT* fmt, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc);
