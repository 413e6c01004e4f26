// The least form of the voice calls: play options, and handles checked
// against the voice table (handle = generation * 256 + index).
#include "sndlib/voice/snd_voice.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"

namespace {
SNDPLAYTIMBREFN sPlayTimbre = nullptr;
} // namespace

int SNDplaysetdef(SNDPLAYOPTS* opts) {
    *opts = SNDPLAYOPTS();
    return 0;
}

void SNDI_checkplayopts(SNDPLAYOPTS* opts) {
    if (opts->mTimeMult < 2048) opts->mTimeMult = 2048;
    if (opts->mTimeMult > 8192) opts->mTimeMult = 8192;
}

int SNDBANKI_playtimbre(int bank, int patch, const BANKVER5* base, const SNDPLAYOPTS* opts, int key, int velocity,
                        int detune, SNDIPATCHHEADER* timbre) {
    if (sPlayTimbre) return sPlayTimbre(bank, patch, base, opts, key, velocity, detune, timbre);
    return kSndErrNoFree;
}

void SNDBANKI_setplaytimbre(SNDPLAYTIMBREFN fn) { sPlayTimbre = fn; }

int SNDVOICEI_get(int handle) {
    if (handle < 0 || !sndgs.mVoices) return kSndErrHandle;
    int index = handle & 0xFF;
    if (index >= sndgs.mNumVoices) return kSndErrHandle;
    const CHANPUB& v = sndgs.mVoices[index];
    if (v.mState == kVoiceFree || v.mHandle != handle) return kSndErrHandle;
    return index;
}

int SNDover(int handle) { return SNDVOICEI_get(handle) < 0 ? 1 : 0; }

int SNDstop(int handle) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    CHANPUB& master = sndgs.mVoices[index];
    int channels = master.mChannels ? master.mChannels : 1;
    for (int c = 0; c < channels && c < 6; ++c) {
        int i = c == 0 ? index : master.mVoices[c];
        if (i >= 0 && i < sndgs.mNumVoices) sndgs.mVoices[i].mState = kVoiceFree;
    }
    return index;
}
