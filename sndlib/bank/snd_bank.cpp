// The bank table and playing a patch: timbre after timbre, those whose key and
// velocity ranges hold the request start as groups sharing one group key.
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/system/snd_util.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"

#include <cstring>

namespace {

// A non-null address that marks a slot as taken. It must never be dereferenced; the busy flag set
// with it makes SNDBANKI_valid turn callers away.
BANKVER5* const kLoadingPlaceholder = reinterpret_cast<BANKVER5*>(1);
u8 sLastGroupKey = 0;
constexpr int kMaxGroups = 32;

// Gives 0 while there is no bank table, so that loops over the slots do nothing and every handle
// is out of range.
int MaxBanks() { return sndgs.mBanks ? sndgs.mOpts.mSet.mMaxBanks : 0; }

bool KeyInUse(u8 key) {
    for (int i = 0; i < sndgs.mNumVoices; ++i)
        if (sndgs.mVoices[i].mState != kVoiceFree && sndgs.mVoices[i].mGroupKey == key) return true;
    return false;
}

u8 SNDBANKI_findfreekey() {
    for (int tries = 0; tries < 255; ++tries) {
        sLastGroupKey = static_cast<u8>(sLastGroupKey + 1);
        // Key 0 means a voice belongs to no group, so the counter goes 254, 255, 1.
        if (sLastGroupKey == 0) sLastGroupKey = 1;
        if (!KeyInUse(sLastGroupKey)) break;
    }
    return sLastGroupKey;
}

// Null when the handle no longer names a voice, which callers must expect because a sound can end
// at any time after its start.
CHANPUB* Master(int handle) {
    int index = SNDVOICEI_get(handle);
    return index < 0 ? nullptr : &sndgs.mVoices[index];
}

int SNDBANKI_playpatch(const BANKVER5* bank, int patch, int bankHandle, SNDPLAYOPTS* opts) {
    SNDTAGINFO cursor;
    if (!SNDBANKI_patchcursor(bank, patch, &cursor)) return kSndErrHandle;
    int key = opts->mKey, velocity = opts->mVelocity;
    u8 groupKey = SNDBANKI_findfreekey();
    int handles[kMaxGroups];
    int started = 0;
    int result = kSndErrNoFree;
    int detune = 0;
    for (int timbre = 0, more = 1; more == 1; ++timbre) {
        SNDIPATCHHEADER h;
        // The last timbre comes back with 0, not 1, and is still played: the loop condition is
        // tested only after the body.
        more = SNDI_parsetimbre(&cursor, &h);
        if (more < 0) break; // registered banks are checked; a damaged one plays what precedes the damage
        // Drawn once, from the first timbre and before its ranges are tested, so all timbres of
        // this play share one random detune.
        if (timbre == 0 && h.mDetuneRange != 0) detune = randrange(h.mDetuneRange);
        // Both ends of each range are included. With timbres for velocities 0..63 and 64..127, a
        // velocity of 64 starts only the second.
        if (velocity < h.mVelLow || velocity > h.mVelHigh || key < h.mKeyLow || key > h.mKeyHigh) continue;
        result = SNDBANKI_playtimbre(bankHandle, patch, bank, opts, key, velocity, detune, &h);
        // A patch sounds whole or not at all: one failed timbre stops those started before it.
        if (result < 0) {
            for (int i = 0; i < started; ++i) SNDstop(handles[i]);
            return kSndErrNoFree;
        }
        if (started < kMaxGroups) handles[started++] = result;
    }
    int live = 0;
    // Drops groups that have ended already, packing the live handles to the front in their
    // starting order.
    for (int i = 0; i < started; ++i)
        if (!SNDover(handles[i])) handles[live++] = handles[i];
    // Either no timbre matched, giving kSndErrNoFree, or all are over, giving the last one's
    // handle.
    if (live == 0) return result;
    if (live == 1) {
        // A single group needs no shared key, which leaves the key free for another play.
        if (CHANPUB* m = Master(handles[0])) m->mGroupKey = m->mLeader = 0;
        return handles[0];
    }
    for (int i = 0; i < live; ++i) {
        if (CHANPUB* m = Master(handles[i])) {
            m->mGroupKey = groupKey;
            // The last live group leads, and its handle is the one returned for the whole patch.
            m->mLeader = i == live - 1 ? 1 : 0;
        }
    }
    return handles[live - 1];
}

} // namespace

int SNDBANKI_valid(int handle) {
    if (handle < 0 || handle >= MaxBanks() || !sndgs.mBanks[handle].mBank) return kSndErrHandle;
    if (sndgs.mBanks[handle].mBusy) return kSndErrBusy;
    return 0;
}

int SNDbankadd(int* handle, BANKVER5* bank) {
    if (!sndgs.mEnabled) {
        *handle = kSndErrNotInit;
        return kSndErrNotInit;
    }
    sndgs.mBankHook = SNDbankremove;
    for (int i = 0; i < MaxBanks(); ++i) {
        if (sndgs.mBanks[i].mBank) continue;
        sndgs.mBanks[i] = {bank, 0};
        *handle = i;
        return 8;
    }
    // A full table is a failure the caller can see, not only in the handle.
    *handle = kSndErrNoFree;
    return kSndErrNoFree;
}

int SNDbankremove(int handle) {
    if (handle == -1) {
        // Busy slots fail the test and are left to the load that holds them.
        for (int i = 0; i < MaxBanks(); ++i)
            if (SNDBANKI_valid(i) == 0) SNDbankremove(i);
        return 0;
    }
    if (SNDBANKI_valid(handle) != 0) return kSndErrHandle;
    SNDSYS_entercritical();
    for (int i = 0; i < sndgs.mNumVoices; ++i) {
        const CHANPUB& v = sndgs.mVoices[i];
        // Voices on this bank are stopped before the slot is cleared, all within one critical
        // section. The bank's memory is not freed here; it stays with the caller.
        if (v.mState != kVoiceFree && v.mHandle >= 0 && v.mBank == handle) SNDstop(v.mHandle);
    }
    sndgs.mBanks[handle] = {nullptr, 0};
    SNDSYS_leavecritical();
    return 0;
}

int SNDBANK_play(int handle, int patch, SNDPLAYOPTS* opts) {
    SNDPLAYOPTS defaults;
    if (!opts) opts = &defaults;
    // Runs on the caller's own structure when one was passed, otherwise on the local defaults.
    SNDI_checkplayopts(opts);
    if (SNDBANKI_valid(handle) != 0) return kSndErrHandle;
    const BANKVER5* bank = sndgs.mBanks[handle].mBank;
    if (patch < 0 || patch >= BankPatchCount(bank)) return kSndErrHandle;
    SNDSYS_entercritical();
    int r = SNDBANKI_playpatch(bank, patch, handle, opts);
    SNDSYS_leavecritical();
    return r;
}

int SNDbankheadersize(int handle) {
    int v = SNDBANKI_valid(handle);
    if (v) return v;
    const BANKVER5* b = sndgs.mBanks[handle].mBank;
    return static_cast<int>(BankHeaderSize(b) + BankAppendedSize(b));
}

int SNDbankheadercopy(void* dst, int handle) {
    int size = SNDbankheadersize(handle);
    if (size < 0) return size;
    Snd::Util::MemCpy(dst, sndgs.mBanks[handle].mBank, static_cast<unsigned long>(size));
    // From here on the slot uses the copy in place, so dst must hold SNDbankheadersize bytes and
    // outlive the registration.
    sndgs.mBanks[handle].mBank = static_cast<BANKVER5*>(dst);
    return 0;
}

// A bank already in memory needs no waiting: it is registered at once, and the done query always
// answers 1.
int SNDBANK_asyncloadmem(int* handle, BANKVER5* bank) { return SNDbankadd(handle, bank); }
int SNDBANK_asyncloadmemdone() { return 1; }

// Used by the file loader: the first free slot held busy with the placeholder, or -9.
int SNDBANKI_reserveslot() {
    for (int i = 0; i < MaxBanks(); ++i) {
        if (sndgs.mBanks[i].mBank) continue;
        sndgs.mBanks[i] = {kLoadingPlaceholder, 1};
        return i;
    }
    return kSndErrNoFree;
}

// Replaces the placeholder and clears busy in one assignment, which makes the handle from
// SNDBANKI_reserveslot playable.
void SNDBANKI_fillslot(int slot, BANKVER5* bank) {
    sndgs.mBankHook = SNDbankremove;
    sndgs.mBanks[slot] = {bank, 0};
}

void SNDBANKI_freeslot(int slot) {
    if (slot >= 0 && slot < MaxBanks()) sndgs.mBanks[slot] = {nullptr, 0};
}

void SNDBANKI_resetkeys() { sLastGroupKey = 0; }
