// Decoding a whole patch into the sample format, attributes and description
// that streams, the packet player and patch queries use.
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"

#include <cstring>

namespace {

// channels picks the row and must be 1 to 6, so both decoders correct the channel count before
// calling this.
int DefaultAzimuth(int channels, int c) { return sndgs.mOpts.mSet.mAzimuths[channels - 1][c]; }

// Decodes the tags of a generic patch over preset defaults. No base address is needed, because
// channel offsets stay 0. The caller has checked that size reaches the first tag.
int Generic(const u8* p, u32 size, SNDSAMPLEFORMAT* fmt, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc) {
    fmt->mChannels = 1;
    fmt->mSampleRate = 48000;
    fmt->mCodec = kCodecXaAdpcm;
    SNDTAGINFO t{};
    t.mPos = p + kGenericTagStart;
    t.mEnd = p + size;
    int r;
    while ((r = SNDI_gettag(&t)) == 1) {
        if (t.mTag == kTagUserData) {
            // Takes the first empty slot; once all kMaxUserData are used, further user data is
            // dropped. The pointer refers into the patch, so the patch memory must outlive attr.
            for (int i = 0; i < kMaxUserData; ++i) {
                if (attr->mUserData[i]) continue;
                attr->mUserData[i] = t.mData;
                attr->mUserDataLength[i] = t.mLength;
                break;
            }
        } else if (t.mTag == kTagChannels) {
            fmt->mChannels = static_cast<u8>(t.mValue);
        } else if (t.mTag == kTagSampleRate) {
            fmt->mSampleRate = static_cast<u16>(t.mValue);
        } else if (t.mTag == kTagCodec) {
            fmt->mCodec = static_cast<u8>(t.mValue);
        } else if (t.mTag == kTagSampleCount) {
            desc->mSampleCount = t.mValue;
        }
    }
    if (r < 0) return kSndErrArg;
    // Must come before the azimuth lookup, which a count of 0 would send to row -1.
    if (fmt->mChannels < 1 || fmt->mChannels > 6) fmt->mChannels = 1;
    attr->mRenderMask = 0x4;
    attr->mAttribute = 3;
    for (int c = 0; c < 6; ++c) attr->mAzimuth[c] = static_cast<u16>(DefaultAzimuth(fmt->mChannels, c));
    return 0;
}

// Turns a per-channel tag into its channel number, or -1 if the tag isn't in that set.
int IndexOf(const u8 (&tags)[6], int tag) {
    for (int i = 0; i < 6; ++i)
        if (tags[i] == tag) return i;
    return -1;
}

} // namespace

void SND_attrsetdef(SNDSAMPLEATTR* attr) {
    // Overwrites codec state pointers without freeing them, so an attr that still owns blocks must
    // go through SNDI_freeattr first.
    std::memset(attr, 0, sizeof(*attr));
    attr->mVolume = 127;
    attr->mPan = 64;
    attr->mAttribute = 2;
    attr->mRenderMask = 0x200;
}

// Clears each pointer, so a second call does nothing. User data isn't freed, as it belongs to the
// patch.
void SNDI_freeattr(SNDSAMPLEATTR* attr) {
    for (int c = 0; c < 6; ++c) {
        if (attr->mCodecState[c]) SNDMEMI_free(attr->mCodecState[c]);
        attr->mCodecState[c] = nullptr;
        attr->mCodecStateLength[c] = 0;
    }
}

// On success the caller owns the codec state copies and returns them with SNDI_freeattr; on
// failure none are left allocated.
int SNDI_patchtohdr(const void* base, const void* patch, u32 size, SNDSAMPLEFORMAT* fmt, SNDSAMPLEATTR* attr,
                    SNDSAMPLEDESC* desc, u8* isgeneric) {
    std::memset(fmt, 0, sizeof(*fmt));
    std::memset(desc, 0, sizeof(*desc));
    SND_attrsetdef(attr);
    const u8* p = static_cast<const u8*>(patch);
    if (size >= 4 && std::memcmp(p, kGenericPatchMagic, 4) == 0) {
        if (isgeneric) *isgeneric = 1;
        return size >= kGenericTagStart ? Generic(p, size, fmt, attr, desc) : kSndErrArg;
    }
    if (isgeneric) *isgeneric = 0;
    if (size < kPatchTagStart) return kSndErrArg;
    fmt->mSampleRate = 24000;
    fmt->mChannels = 1;
    fmt->mCodec = kCodecPcm16;
    s16 ownAzimuth[6] = {};
    const u8* slot = nullptr;
    SNDTAGINFO t{};
    t.mPos = p + kPatchTagStart;
    t.mEnd = p + size;
    int r;
    while ((r = SNDI_gettag(&t)) == 1) {
        int tag = t.mTag, c;
        // SNDI_gettag keeps the previous tag's value when data is empty or longer than four bytes,
        // so 0 is used rather than a stale number.
        int v = t.mLength >= 1 && t.mLength <= 4 ? t.mValue : 0;
        // r is still 1 here, so leaving early doesn't count as an error.
        if (tag == kTagNextTimbre) break; // the first timbre describes the sample
        if ((c = IndexOf(kTagChannelAzimuth, tag)) >= 0) ownAzimuth[c] = static_cast<s16>(v);
        else if ((c = IndexOf(kTagChannelOffset, tag)) >= 0) desc->mOffset[c] = v;
        else if ((c = IndexOf(kTagCodecState, tag)) >= 0) {
            // The first state for a channel wins; replacing it would lose the block already held.
            if (attr->mCodecState[c]) continue;
            // SNDBANK_patchinfo already holds the critical section when it gets here, so these
            // calls rely on nesting.
            SNDSYS_entercritical();
            void* copy = SNDMEMI_allocz(static_cast<int>(t.mLength));
            SNDSYS_leavecritical();
            // A null copy is only an error if there were bytes to store.
            if (!copy && t.mLength) {
                SNDI_freeattr(attr);
                return kSndErrMemory;
            }
            if (copy) std::memcpy(copy, t.mData, t.mLength);
            attr->mCodecState[c] = copy;
            attr->mCodecStateLength[c] = static_cast<u16>(t.mLength);
        } else if (tag == kTagUserData) {
            for (int i = 0; i < kMaxUserData; ++i) {
                if (attr->mUserData[i]) continue;
                attr->mUserData[i] = t.mData;
                attr->mUserDataLength[i] = t.mLength;
                break;
            }
        }
        else if (tag == kTagCodec) fmt->mCodec = static_cast<u8>(v);
        else if (tag == kTagAttribute) attr->mAttribute = static_cast<u8>(v);
        else if (tag == kTagChannels) fmt->mChannels = static_cast<u8>(v);
        else if (tag == kTagSampleRate) fmt->mSampleRate = static_cast<u16>(v);
        else if (tag == kTagSampleCount) desc->mSampleCount = v;
        else if (tag == kTagAddressSlot && t.mLength >= 4) slot = t.mData;
        else if (tag == kTagSampleFlags) attr->mSampleFlags = static_cast<u8>(v);
        else if (tag == kTagBendRange) attr->mBendRange = static_cast<u8>(v);
        else if (tag == kTagPriority) attr->mPriority = static_cast<u8>(v);
        else if (tag == kTagRenderMask) attr->mRenderMask = static_cast<u16>(v);
    }
    if (r < 0) {
        SNDI_freeattr(attr);
        return kSndErrArg;
    }
    if (fmt->mChannels < 1 || fmt->mChannels > 6) fmt->mChannels = 1;
    // A stereo sample on two outputs ignores its own azimuths and uses just the defaults.
    bool fold = gTotalOutputChannels == 2 && fmt->mChannels == 2;
    u16 mask = attr->mRenderMask;
    for (int c = 0; c < 6; ++c) {
        attr->mAzimuth[c] = static_cast<u16>((fold ? 0 : ownAzimuth[c]) + DefaultAzimuth(fmt->mChannels, c));
        // Software voices, or no mask at all, get absolute addresses. Every channel is shifted, so
        // unused ones end up at base itself.
        if ((mask & 0x4) || mask == 0) desc->mOffset[c] += reinterpret_cast<intptr_t>(base);
    }
    if ((mask & 0x308) && slot) {
        // Moves the channels to the address in the slot, keeping their distances: offsets 0x100
        // and 0x500 with address 0x8000 become 0x8000 and 0x8400. Only differences count, so an
        // added base cancels out. first is saved because the loop overwrites channel 0 straight
        // away.
        intptr_t address = static_cast<u32>(BankBe(slot, 4));
        intptr_t first = desc->mOffset[0];
        for (int c = 0; c < 6; ++c) desc->mOffset[c] = address + (desc->mOffset[c] - first);
    }
    return 0;
}

int SNDBANK_patchinfo(int handle, int patch, SNDSAMPLEFORMAT* fmt, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc) {
    if (SNDBANKI_valid(handle) != 0) return kSndErrHandle;
    const BANKVER5* bank = sndgs.mBanks[handle].mBank;
    // A table offset of 0 marks an empty patch, refused like an index out of range.
    if (patch < 0 || patch >= BankPatchCount(bank) || BankPatchOffset(bank, patch) == 0) return kSndErrHandle;
    const u8* start = BankPatchEntry(bank, patch) + BankPatchOffset(bank, patch);
    const u8* end = reinterpret_cast<const u8*>(bank) + BankHeaderSize(bank) + BankAppendedSize(bank);
    SNDSYS_entercritical();
    int r = SNDI_patchtohdr(bank, start, static_cast<u32>(end - start), fmt, attr, desc, nullptr);
    // Only a query, so the codec state copies are released at once and the caller has nothing to
    // free. User data pointers still refer into the bank.
    SNDI_freeattr(attr);
    SNDSYS_leavecritical();
    return r < 0 ? r : 0;
}
