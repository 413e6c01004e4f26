/*
 * Builds the records that the tasks post to the player. SetMessage and each LC_msg start from a
 * fresh record, so no field of an earlier message shows through, and the text messages take their
 * string and button labels from Locale::GetString. MessageTimer has no clock of its own: it counts
 * what its caller adds and stops when IsExpired finds it past its duration.
 */
#include "save/memcard/rev/rev_message.h"

#include "save/memcard/tovimc_utils.h"

namespace Tovimc {

namespace {

void Begin(REVMessage& m, int textId) {
    m = REVMessage();
    m.mId = kMsgGuidelines;
    m.mTextId = u32(textId);
}

} // namespace

void SetMessage(REVMessage& m, u32 id, u32 result, s32 status) {
    m = REVMessage();
    m.mId = id;
    m.mResult = result;
    m.mStatus = u32(status);
}

void SetMsgOptions(REVMessage& m, int options) {
    m.mOptionCount = 0;
    // 0x2A32 gives button 50 and then 42. Shifting the unsigned value brings in zeros, so the loop
    // also ends when the top byte is 0x80 or more.
    for (u32 o = u32(options); o != 0 && m.mOptionCount < 4; o >>= 8) {
        const int id = int(o & 0xFF);
        m.mOptionIds[m.mOptionCount] = u32(id);
        m.mOptions[m.mOptionCount] = Locale::GetString(id, "");
        ++m.mOptionCount;
    }
}

void LC_msg(REVMessage& m, int textId, int options) {
    Begin(m, textId);
    m.mText = Locale::GetString(textId, "");
    SetMsgOptions(m, options);
}

void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1) {
    Begin(m, textId);
    m.mText = Locale::GetString(textId, "s", s1);
    SetMsgOptions(m, options);
}

void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, int n, int unitWord) {
    Begin(m, textId);
    const char16_t* unit = Locale::GetString(unitWord, "");
    m.mText = Locale::GetString(textId, "sds", s1, n, unit);
    SetMsgOptions(m, options);
}

void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, const char16_t* s2, unsigned n, int unitWord) {
    Begin(m, textId);
    const char16_t* unit = Locale::GetString(unitWord, "");
    m.mText = Locale::GetString(textId, "ssds", s1, s2, int(n), unit);
    SetMsgOptions(m, options);
}

void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, const char16_t* s2) {
    Begin(m, textId);
    m.mText = Locale::GetString(textId, "ss", s1, s2);
    SetMsgOptions(m, options);
}

void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, const char16_t* s2, const char16_t* s3) {
    Begin(m, textId);
    m.mText = Locale::GetString(textId, "sss", s1, s2, s3);
    SetMsgOptions(m, options);
}

void MessageTimer::Set(int seconds) {
    mRunning = 1;
    mElapsed = 0;
    mDuration = u32(seconds != 0 ? seconds : int(mDefault)) * 1000u;
}

bool MessageTimer::IsExpired() {
    if (!mRunning) return true;
    // The comparison is strict: a 3 s timer still runs at 3,000 ms and stops at 3,001.
    if (mElapsed > mDuration) {
        mRunning = 0;
        return true;
    }
    return false;
}

} // namespace Tovimc
