// The input log's entries, its buffered writer and reader, and the calls every
// logged value goes through.
#include "foundation/joylog/joylog.h"

#include "foundation/base/bmutex.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ticker.h"
#include "platform/host_io.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <cstdarg>
#include <cstring>

// Values pass through the Joylog functions, which swap in the next logged entry while a replay
// runs and then append the result while a capture runs, so both can be active at once. Below them
// JoylogBuffer turns values into entries of a tag byte and little-endian value bytes, and holds
// one window of the file. A replay compares the channel of each value it returns and ends at the
// first mismatch, after which later calls keep the live values. A capture is written under a
// temporary name and gets its checksum trailer and final name only when it is finished.
const JoylogChannelInfo ZqfJoylogChannelInfoTable[kJoylogNumChannels] = {
    {JOYLOG_CHANNEL_NONE, "JOYLOG_CHANNEL_NONE", 0},
    {JOYLOG_CHANNEL_CONFIG, "JOYLOG_CHANNEL_CONFIG", 0},
    {JOYLOG_CHANNEL_JOYEVENTS, "JOYLOG_CHANNEL_JOYEVENTS", 0},
    {JOYLOG_CHANNEL_TIMESTEP, "JOYLOG_CHANNEL_TIMESTEP", 0},
    {JOYLOG_CHANNEL_CHECKSUM, "JOYLOG_CHANNEL_CHECKSUM", 0},
    {JOYLOG_CHANNEL_LOOP_COUNTER, "JOYLOG_CHANNEL_LOOP_COUNTER", 0},
    {JOYLOG_CHANNEL_QUEUEDFILE_STATUS, "JOYLOG_CHANNEL_QUEUEDFILE_STATUS", 0},
    {JOYLOG_CHANNEL_QUEUEDFILENAME, "JOYLOG_CHANNEL_QUEUEDFILENAME", 0},
    {JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS, "JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS", 0},
    {JOYLOG_CHANNEL_MEMORY_CARD, "JOYLOG_CHANNEL_MEMORY_CARD", 0},
    {JOYLOG_CHANNEL_RANDOM, "JOYLOG_CHANNEL_RANDOM", 0},
    {JOYLOG_CHANNEL_PRINTF, "JOYLOG_CHANNEL_PRINTF", 1},
    {JOYLOG_CHANNEL_SOUND_LOADING, "JOYLOG_CHANNEL_SOUND_LOADING", 0},
    {JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, "JOYLOG_CHANNEL_PATHFINDER_TIMEOUT", 0},
    {JOYLOG_CHANNEL_STRING, "JOYLOG_CHANNEL_STRING", 0},
};

namespace {

const char* ChannelName(int channel) {
    return channel >= 0 && channel < kJoylogNumChannels ? ZqfJoylogChannelInfoTable[channel].mName : "(no channel)";
}

// Indexes the table by channel number, so the table's order must follow the channel values. There
// is no range check: callers pass channels that JoylogDecodeEntry has accepted.
bool SkipOnReplay(int channel) { return ZqfJoylogChannelInfoTable[channel].mSkipOnReplay != 0; }

const char* FaultText(JoylogEntryFault fault) {
    switch (fault) {
    case JoylogEntryFault::kTruncated: return "entry runs past the end of the file";
    case JoylogEntryFault::kUnknownChannel: return "unknown channel 15 (not an input log)";
    case JoylogEntryFault::kTooWide: return "value wider than 4 bytes (not an input log)";
    case JoylogEntryFault::kNone: break;
    }
    return "";
}

// The write throttle: at most about 2 KB of values per 30 ms, in two windows.
struct ThrottleWindow {
    int mBytes;
    unsigned mStart;
};
constexpr int kThrottleBytes = 2048;
constexpr float kThrottleMs = 30.0f;
ThrottleWindow sThrottle[2];
int sThrottleWindow = 0;

void ThrottleReset() {
    sThrottle[0] = {0, bGetTicker()};
    sThrottle[1] = {0, bGetTicker()};
    sThrottleWindow = 0;
}

// Paces the writes against the host's time only. Under the virtual clock (a
// headless run) the main thread's waits are what move that clock, so a wait
// here would make the captured run's frames, disc reads and sound later than
// the plain run's and its own replay's; and nothing there waits on the host.
void Throttle(int bytes) {
    if (PlatformClockIsVirtual()) return;
    ThrottleWindow& w = sThrottle[sThrottleWindow];
    w.mBytes += bytes;
    // A window that has taken more than 2,048 bytes waits until 30 ms have passed since it began,
    // then the other window starts from 0. The write that crosses the limit is counted before the
    // wait: if it comes 10 ms in, it is held for about 20 ms.
    if (w.mBytes <= kThrottleBytes) return;
    while (bGetTickerDifference(w.mStart) < kThrottleMs) bThreadYield(1);
    sThrottleWindow ^= 1;
    sThrottle[sThrottleWindow] = {0, bGetTicker()};
}

JoylogBuffer sCaptureBuffer;
JoylogBuffer sReplayBuffer;
char sSaveFileName[JoylogBuffer::kNameSize];
// Empty while no reason is known. StopReplaying fills it only when empty, so a message from
// AbandonReplay is kept.
char sReplayEndReason[512];
// Tells a replay that used up its data from one that was abandoned. The text functions need this,
// since IsReplaying is false in both cases, but in the first the value just read is still good.
bool sReplayRanToEnd = false;
int sPrintedCharacters = 0;

} // namespace

JoylogEntryFault JoylogDecodeEntry(const u8* data, int size, int pos, JoylogEntry& entry) {
    entry = JoylogEntry{pos, 0, 0, 0};
    if (pos < 0 || pos >= size) return JoylogEntryFault::kTruncated;
    u8 tag = data[pos];
    // The low four bits are the channel and the high four the number of value bytes: 0x2A is
    // channel 10 with two bytes, and 34 12 after it give 0x1234. Four bits reach 15, one past the
    // last channel in the table, so 15 is the one value refused.
    entry.mChannel = tag & 0x0F;
    entry.mBytes = tag >> 4;
    if (entry.mChannel >= kJoylogNumChannels) return JoylogEntryFault::kUnknownChannel;
    if (entry.mBytes > kJoylogMaxValueBytes) return JoylogEntryFault::kTooWide;
    if (entry.mBytes > size - pos - 1) return JoylogEntryFault::kTruncated;
    unsigned value = 0;
    for (int i = 0; i < entry.mBytes; ++i) value |= static_cast<unsigned>(data[pos + 1 + i]) << (8 * i);
    entry.mValue = value;
    return JoylogEntryFault::kNone;
}

// The checksum can be fed in pieces of any size: a capture adds to it entry by entry and
// OpenReplay a buffer at a time, and both reach the same result.
unsigned JoylogCrcUpdate(unsigned crc, const u8* data, int size) {
    for (int i = 0; i < size; ++i) crc = (crc << 8) ^ bCrcTable[((crc >> 24) ^ data[i]) & 0xFFu];
    return crc;
}

void JoylogEncodeTrailer(u8 out[kJoylogTrailerSize], unsigned crc) {
    int at = JoylogEncodeEntry(out, kJoylogChecksumMark, 4, JOYLOG_CHANNEL_NONE);
    JoylogEncodeEntry(out + at, ~crc, 4, JOYLOG_CHANNEL_NONE);
}

int JoylogEncodeEntry(u8* out, unsigned value, int bytes, int channel) {
    // The output needs room for one byte more than the value. Bits above the width are dropped:
    // 0x12345 in two bytes on channel 14 becomes 2E 45 23.
    out[0] = static_cast<u8>((bytes << 4) | (channel & 0x0F));
    for (int i = 0; i < bytes; ++i) out[1 + i] = static_cast<u8>(value >> (8 * i));
    return 1 + bytes;
}

// ---- JoylogBuffer ----

static bool StoreName(char* dst, const char* name, const char* what) {
    if (!name || !*name || bStrLen(name) >= JoylogBuffer::kNameSize) {
        OSReport("input log: %s file name %s\n", what, name && *name ? "longer than 259 characters" : "missing");
        return false;
    }
    bSafeStrCpy(dst, name, JoylogBuffer::kNameSize);
    return true;
}

bool JoylogBuffer::OpenCapture(const char* fileName) {
    if (!StoreName(mFinalName, fileName, "capture")) return false;
    if (bStrLen(fileName) + bStrLen(kTemporarySuffix) >= kNameSize) {
        OSReport("input log: capture file name longer than 259 characters with its temporary suffix\n");
        return false;
    }
    bSafeStrCpy(mFileName, fileName, kNameSize);
    bStrCat(mFileName, mFileName, kTemporarySuffix);
    mPosition = mBytesBuffered = mValidEnd = mBufferStart = mFileSize = 0;
    mCrc = kJoylogCrcStart;
    return PlatformHostIOTruncate(mFileName);
}

bool JoylogBuffer::OpenReplay(const char* fileName) {
    if (!StoreName(mFileName, fileName, "replay")) return false;
    mPosition = mBytesBuffered = mValidEnd = mBufferStart = mFileSize = 0;
    s64 size = PlatformHostIOSize(mFileName);
    if (size < 0 || !PlatformHostIOIdentify(mFileName, &mIdentity)) {
        OSReport("input log: cannot open %s\n", mFileName);
        return false;
    }
    if (size > 0x7FFFFFFF) {
        OSReport("input log: %s: %lld bytes is more than a log can address\n", mFileName, static_cast<long long>(size));
        return false;
    }
    // The whole file is checked before anything in it is used.
    const int body = static_cast<int>(size) - kJoylogTrailerSize;
    if (body < 0) {
        OSReport("input log: %s: %lld bytes, too short for its checksum (not a complete input log)\n", mFileName,
                 static_cast<long long>(size));
        return false;
    }
    unsigned crc = kJoylogCrcStart;
    for (int at = 0; at < body;) {
        // mData serves as scratch space for the check. The window fields stay 0, so the first read
        // loads the buffer afresh from the start of the file.
        int want = body - at < kDataSize ? body - at : kDataSize;
        s32 got = PlatformHostIORead(mFileName, static_cast<u64>(at), mData, static_cast<u32>(want));
        if (got != want) {
            OSReport("input log: %s @0x%x: cannot be read\n", mFileName, at);
            return false;
        }
        crc = JoylogCrcUpdate(crc, mData, want);
        at += want;
    }
    u8 stored[kJoylogTrailerSize];
    u8 expected[kJoylogTrailerSize];
    JoylogEncodeTrailer(expected, crc);
    if (PlatformHostIORead(mFileName, static_cast<u64>(body), stored, kJoylogTrailerSize) != kJoylogTrailerSize) {
        OSReport("input log: %s @0x%x: cannot be read\n", mFileName, body);
        return false;
    }
    // The mark is compared before the checksum, so a file without a trailer is told apart from one
    // whose contents changed.
    if (memcmp(stored, expected, 5) != 0) {
        OSReport("input log: %s @0x%x: no checksum at its end (not a complete input log)\n", mFileName, body);
        return false;
    }
    if (memcmp(stored + 5, expected + 5, 5) != 0) {
        OSReport("input log: %s: checksum differs (the file was changed or damaged); refused\n", mFileName);
        return false;
    }
    mFileSize = body;
    return true;
}

bool JoylogBuffer::AddData(unsigned value, int bits, int channel) {
    int n = JoylogBytesForBits(bits);
    Throttle(n);
    // No room check is made here. The previous call flushed if fewer than kRefillMargin bytes were
    // free, so the margin must be at least as large as the largest entry, five bytes.
    u8* entry = mData + (mPosition - mBufferStart);
    int length = JoylogEncodeEntry(entry, value, n, channel);
    mCrc = JoylogCrcUpdate(mCrc, entry, length);
    mPosition += length;
    mBytesBuffered = mPosition - mBufferStart;
    // The size includes bytes still in the buffer, so a reader of the file must call Flush first,
    // as Save does.
    mFileSize = mPosition;
    if (kDataSize - mBytesBuffered < kRefillMargin) return Flush();
    return true;
}

bool JoylogBuffer::Flush() {
    // An empty buffer counts as written. The buffer is emptied even when the append fails, so the
    // call cannot be repeated for the same bytes; the Joylog functions end the capture on false.
    bool ok = mBytesBuffered == 0 || PlatformHostIOAppend(mFileName, mData, static_cast<u32>(mBytesBuffered));
    mBufferStart = mPosition;
    mBytesBuffered = 0;
    return ok;
}

bool JoylogBuffer::Finish() {
    // The order matters: the buffered entries, then the trailer that covers them, then the rename.
    // If writing fails, the final name is not touched.
    if (!Flush()) return false;
    u8 trailer[kJoylogTrailerSize];
    JoylogEncodeTrailer(trailer, mCrc);
    if (!PlatformHostIOAppend(mFileName, trailer, kJoylogTrailerSize) || !PlatformHostIORename(mFileName, mFinalName))
        return false;
    bSafeStrCpy(mFileName, mFinalName, kNameSize);
    return true;
}

bool JoylogBuffer::EnsureWindow() {
    // The window covers mBufferStart up to mValidEnd. It is read again from mPosition once fewer
    // than kRefillMargin bytes are left, so an entry cut by the window's end is whole in the next
    // one. A window that reaches the end of the entries is kept.
    bool inWindow = mPosition >= mBufferStart && mPosition < mValidEnd;
    if (inWindow && (mValidEnd - mPosition >= kRefillMargin || mValidEnd >= mFileSize)) return true;
    s32 got = PlatformHostIORead(mFileName, static_cast<u64>(mPosition), mData, kDataSize);
    if (got < 0) {
        Joylog::AbandonReplay("input log: %s @0x%x: cannot be read", mFileName, mPosition);
        return false;
    }
    mBufferStart = mPosition;
    // The read may run into the trailer, so mValidEnd can lie past mFileSize, and the code that
    // decodes from the window takes the smaller of the two.
    mValidEnd = mPosition + got;
    // A file that shrank under the replay ends where its bytes end.
    if (mValidEnd < mFileSize && got < kDataSize) mFileSize = mValidEnd;
    return true;
}

void JoylogBuffer::Refuse(JoylogEntryFault fault, const JoylogEntry& e) {
    Joylog::AbandonReplay("input log: %s @0x%x: %s (file size %d)", mFileName, e.mOffset, FaultText(fault), mFileSize);
    SkipToEnd();
}

bool JoylogBuffer::ReadEntry(JoylogEntry& e) {
    if (!EnsureWindow()) {
        SkipToEnd();
        return false;
    }
    int held = (mValidEnd < mFileSize ? mValidEnd : mFileSize) - mBufferStart;
    JoylogEntryFault fault = JoylogDecodeEntry(mData, held, mPosition - mBufferStart, e);
    // The decoder works on offsets within the window, so the entry's offset is replaced here by
    // its place in the file. mPosition moves on only when the entry decodes.
    e.mOffset = mPosition;
    if (fault != JoylogEntryFault::kNone) {
        Refuse(fault, e);
        return false;
    }
    mPosition += 1 + e.mBytes;
    return true;
}

bool JoylogBuffer::NextEntry(JoylogEntry& entry) {
    if (AtEnd()) return false;
    return ReadEntry(entry);
}

unsigned JoylogBuffer::GetData(int bits, int expected) {
    (void)bits; // the entry's own width rebuilds the value
    JoylogEntry e;
    do {
        if (AtEnd()) {
            // Only reached when a caller reads after the data ran out.
            Joylog::AbandonReplay("input log: %s: no data left for %s", mFileName, ChannelName(expected));
            return 0;
        }
        if (!ReadEntry(e)) return 0;
    } while (SkipOnReplay(e.mChannel));
    // Look ahead past skipped entries so the end is seen as the last value is read.
    while (!AtEnd()) {
        // If only printed text is left after the value, the position reaches the end here and the
        // replay can stop with its last value.
        if (!EnsureWindow()) break;
        JoylogEntry next;
        int held = (mValidEnd < mFileSize ? mValidEnd : mFileSize) - mBufferStart;
        // An entry that does not decode ends the look-ahead without a message; the position stays
        // on it, and the next read reports it.
        if (JoylogDecodeEntry(mData, held, mPosition - mBufferStart, next) != JoylogEntryFault::kNone) break;
        if (!SkipOnReplay(next.mChannel)) break;
        mPosition += 1 + next.mBytes;
    }
    if (e.mChannel != expected) {
        Joylog::AbandonReplay("input log: %s @0x%x: replay lost step: expected %s, found %s", mFileName, e.mOffset,
                              ChannelName(expected), ChannelName(e.mChannel));
        SkipToEnd();
        return 0;
    }
    return e.mValue;
}

// ---- Joylog ----

namespace Joylog {

bool CapturingFlag = false;
bool ReplayingFlag = false;
JoylogBuffer* pCapturingBuffer = nullptr;
JoylogBuffer* pReplayingBuffer = nullptr;
bool SaveJoylog = false;

bool IsCapturing() { return CapturingFlag && pCapturingBuffer; }
// A held capture stays open but records nothing (see HoldCapture).
static bool sCaptureHeld = false;
static bool IsRecording() { return IsCapturing() && !sCaptureHeld; }
void HoldCapture(bool hold) { sCaptureHeld = hold; }
bool IsReplaying() { return ReplayingFlag && pReplayingBuffer; }

bool StartCapturing(const char* captureFile, const char* saveFile) {
    // A running capture is finished first, and that stands even if the new one is then refused.
    // The name checks come before OpenCapture, because it empties the file it opens.
    StopCapturing();
    if (!StoreName(sSaveFileName, saveFile, "save")) return false;
    if (captureFile && !bStrCmp(captureFile, saveFile)) {
        OSReport("input log: %s cannot be both the capture and the saved copy\n", saveFile);
        return false;
    }
    if (IsReplaying() && (!bStrCmp(captureFile, pReplayingBuffer->GetFileName()) ||
                          !bStrCmp(saveFile, pReplayingBuffer->GetFileName()))) {
        OSReport("input log: %s is being replayed; it cannot also be captured into\n", pReplayingBuffer->GetFileName());
        return false;
    }
    // Names are not enough: "./x", a symlink or a hard link reach the replayed file as well.
    if (IsReplaying()) {
        const char* files[] = {captureFile, saveFile};
        for (const char* file : files) {
            // Each name is tried with the suffix too, since writing starts by emptying the
            // temporary file. A name that cannot be identified, such as a file that does not exist
            // yet, does not block the capture.
            for (int temporary = 0; temporary < 2; ++temporary) {
                char name[JoylogBuffer::kNameSize + 8];
                bSafeStrCpy(name, file ? file : "", JoylogBuffer::kNameSize);
                if (temporary) bStrCat(name, name, JoylogBuffer::kTemporarySuffix);
                PlatformHostIOFileId id;
                if (PlatformHostIOIdentify(name, &id) && id == pReplayingBuffer->GetIdentity()) {
                    OSReport("input log: %s is the file being replayed (%s); it cannot also be captured into\n", name,
                             pReplayingBuffer->GetFileName());
                    return false;
                }
            }
        }
    }
    if (!sCaptureBuffer.OpenCapture(captureFile)) return false;
    ThrottleReset();
    sPrintedCharacters = 0;
    pCapturingBuffer = &sCaptureBuffer;
    CapturingFlag = true;
    return true;
}

bool StartReplaying(const char* replayFile) {
    // StopReplaying may write an end reason for the old replay, so the reason is cleared after it.
    StopReplaying();
    sReplayEndReason[0] = 0;
    sReplayRanToEnd = false;
    if (!sReplayBuffer.OpenReplay(replayFile)) return false;
    pReplayingBuffer = &sReplayBuffer;
    ReplayingFlag = true;
    return true;
}

void StopReplaying() {
    if (IsReplaying() && !sReplayEndReason[0]) {
        if (pReplayingBuffer->AtEnd()) {
            sReplayRanToEnd = true;
            bSafeStrCpy(sReplayEndReason, "ran to its end", sizeof(sReplayEndReason));
        } else {
            bSafeStrCpy(sReplayEndReason, "stopped", sizeof(sReplayEndReason));
        }
    }
    ReplayingFlag = false;
    pReplayingBuffer = nullptr;
}

void StopCapturing() {
    if (pCapturingBuffer && !pCapturingBuffer->Finish())
        OSReport("input log: %s: cannot be written; the capture is incomplete\n", pCapturingBuffer->GetFileName());
    CapturingFlag = false;
    pCapturingBuffer = nullptr;
}

const char* GetReplayEndReason() { return sReplayEndReason; }
bool ReplayRanToEnd() { return sReplayRanToEnd; }

void AbandonReplay(const char* format, ...) {
    // A replay that has just used up its data can still be found out of step by its last values.
    if (!IsReplaying() && !sReplayRanToEnd) return;
    va_list args;
    va_start(args, format);
    bVSNPrintf(sReplayEndReason, sizeof(sReplayEndReason), format, args);
    va_end(args);
    OSReport("%s; the replay ends\n", sReplayEndReason);
    // The reason is already set, so StopReplaying keeps it even though the buffer is moved to its
    // end first. Clearing sReplayRanToEnd makes the text functions treat the text as failed.
    sReplayRanToEnd = false;
    if (IsReplaying()) {
        pReplayingBuffer->SkipToEnd();
        StopReplaying();
    }
}

// Capture errors end the capture: a log with a gap would replay out of step.
static void CaptureFailed(const char* why) {
    OSReport("input log: %s: %s; the capture ends\n", pCapturingBuffer ? pCapturingBuffer->GetFileName() : "", why);
    // Finish is not called, so the file gets no trailer, keeps its temporary name and would be
    // refused as a replay.
    CapturingFlag = false;
    pCapturingBuffer = nullptr;
}

void AddData(unsigned value, int bits, JoylogChannel channel) {
    if (!IsRecording()) return;
    if (!pCapturingBuffer->AddData(value, bits, channel)) CaptureFailed("the file cannot be written");
}

unsigned GetData(int bits, JoylogChannel channel) {
    if (!IsReplaying()) return 0;
    unsigned value = pReplayingBuffer->GetData(bits, channel);
    // The read may have abandoned the replay and cleared pReplayingBuffer, so IsReplaying is asked
    // again. Stopping together with the last value lets the next call use live data; the value
    // just read still counts.
    if (IsReplaying() && pReplayingBuffer->AtEnd()) StopReplaying();
    return value;
}

// Entries hold whole bytes, so bits above the wanted width are masked off first. With 4 bits, 0xFE
// becomes 0xE; 0xE ^ 8 is 6, and 6 - 8 gives -2.
static int SignExtend(unsigned value, int bits) {
    if (bits <= 0 || bits >= 32) return static_cast<int>(value);
    unsigned sign = 1u << (bits - 1);
    value &= (sign << 1) - 1;
    return static_cast<int>((value ^ sign) - sign);
}

int GetSignedData(int bits, JoylogChannel channel) { return SignExtend(GetData(bits, channel), bits); }

// The replay comes first, so a capture made during a replay records the replayed value. A read
// that fails gives 0, not the live value; only later calls pass the live value through.
unsigned AddOrGetData(unsigned value, int bits, JoylogChannel channel) {
    if (IsReplaying()) value = GetData(bits, channel);
    if (IsCapturing()) AddData(value, bits, channel);
    return value;
}

int AddOrGetData(int value, int bits, JoylogChannel channel) {
    if (IsReplaying()) value = GetSignedData(bits, channel);
    if (IsCapturing()) AddData(static_cast<unsigned>(value), bits, channel);
    return value;
}

// The float travels as its 32-bit pattern, so the replayed value is exact, with no rounding.
float AddOrGetData(float value, JoylogChannel channel) {
    unsigned bits;
    memcpy(&bits, &value, sizeof bits);
    bits = AddOrGetData(bits, 32, channel);
    memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr int kMaxNarrowText = 255;
constexpr int kMaxWideText = 65535;

// A narrow text is string entries whatever the caller's channel.
bool AddOrGetData(char* text, int bufferSize, JoylogChannel) {
    if (!text || bufferSize <= 0) return true;
    if (IsReplaying()) {
        int length = static_cast<int>(GetData(8, JOYLOG_CHANNEL_STRING));
        if (!IsReplaying() && !ReplayRanToEnd()) return false;
        // Characters are logged four to a word, and the copy is done in whole words. Five
        // characters take two words, so the buffer must hold 9 bytes and not just 6.
        int groups = (length + 3) / 4;
        if (groups * 4 + 1 > bufferSize) {
            AbandonReplay("input log: recorded text of %d characters needs %d bytes; its buffer holds %d", length,
                          groups * 4 + 1, bufferSize);
            return false;
        }
        char replayed[(kMaxNarrowText + 3) / 4 * 4 + 1];
        int read = 0;
        // The text is gathered in a local buffer, so a replay that breaks off leaves the caller's
        // text alone. The last word may itself end the replay, so the test after the loop looks at
        // the number of words read and at how the replay ended.
        for (; read < groups && IsReplaying(); ++read) {
            unsigned word = GetData(32, JOYLOG_CHANNEL_STRING);
            for (int i = 0; i < 4; ++i) replayed[read * 4 + i] = static_cast<char>(word >> (8 * i));
        }
        // A replay that ended inside the text leaves the live text.
        if (read < groups || (!IsReplaying() && !ReplayRanToEnd())) return false;
        replayed[groups * 4] = 0;
        memcpy(text, replayed, static_cast<size_t>(groups * 4 + 1));
    }
    if (IsRecording()) {
        const char* end = static_cast<const char*>(memchr(text, 0, static_cast<size_t>(bufferSize)));
        int length = end ? static_cast<int>(end - text) : bufferSize;
        if (!end || length > kMaxNarrowText) {
            CaptureFailed(end ? "text longer than the 255 characters an entry holds"
                              : "text without an end inside its buffer");
            return false;
        }
        AddData(static_cast<unsigned>(length), 8, JOYLOG_CHANNEL_STRING);
        for (int g = 0; g < (length + 3) / 4; ++g) {
            unsigned word = 0;
            for (int i = 0; i < 4 && g * 4 + i < length; ++i)
                word |= static_cast<unsigned>(static_cast<u8>(text[g * 4 + i])) << (8 * i);
            AddData(word, 32, JOYLOG_CHANNEL_STRING);
        }
    }
    return true;
}

bool AddOrGetData(u16* text, int bufferChars, JoylogChannel channel) {
    if (!text || bufferChars <= 0) return true;
    if (IsReplaying()) {
        // Wide text keeps the caller's channel and takes one 16-bit entry per character, so the
        // buffer needs only the length plus one.
        int length = static_cast<int>(GetData(16, channel));
        if (!IsReplaying() && !ReplayRanToEnd()) return false;
        if (length + 1 > bufferChars) {
            AbandonReplay("input log: recorded text of %d characters does not fit its buffer of %d", length,
                          bufferChars);
            return false;
        }
        // Read in place only once the whole text is known to fit; a replay that
        // ends inside it leaves zeros, never bytes past the buffer.
        for (int i = 0; i < length; ++i) text[i] = static_cast<u16>(GetData(16, channel));
        text[length] = 0;
    }
    if (IsRecording()) {
        int length = 0;
        while (length < bufferChars && text[length]) ++length;
        if (length == bufferChars || length > kMaxWideText) {
            CaptureFailed(length == bufferChars ? "text without an end inside its buffer"
                                                : "text longer than the 65,535 characters an entry holds");
            return false;
        }
        AddData(static_cast<unsigned>(length), 16, channel);
        for (int i = 0; i < length; ++i) AddData(text[i], 16, channel);
    }
    return true;
}

bool Save() {
    if (IsReplaying() || !pCapturingBuffer) return false;
    JoylogBuffer& b = *pCapturingBuffer;
    // The copy is read back from the capture file, so the buffered entries have to be in it first.
    // A failure here ends the capture, while a failure with the copy below only returns false.
    if (!b.Flush()) {
        CaptureFailed("the file cannot be written");
        return false;
    }
    // The copy replaces the last one only once it is whole.
    char temporary[JoylogBuffer::kNameSize + 8];
    bSafeStrCpy(temporary, sSaveFileName, JoylogBuffer::kNameSize);
    bStrCat(temporary, temporary, JoylogBuffer::kTemporarySuffix);
    if (!PlatformHostIOTruncate(temporary)) return false;
    u8 piece[4096];
    const u64 size = static_cast<u64>(b.GetFileSize());
    for (u64 at = 0; at < size;) {
        u32 want = size - at < sizeof piece ? static_cast<u32>(size - at) : static_cast<u32>(sizeof piece);
        s32 n = PlatformHostIORead(b.GetFileName(), at, piece, want);
        if (n <= 0) return false;
        if (!PlatformHostIOAppend(temporary, piece, static_cast<u32>(n))) return false;
        at += static_cast<u64>(n);
    }
    u8 trailer[kJoylogTrailerSize];
    // The trailer goes only into the copy, so the copy is a complete log while the capture goes on
    // appending to its own file.
    JoylogEncodeTrailer(trailer, b.GetCrc());
    return PlatformHostIOAppend(temporary, trailer, kJoylogTrailerSize) && PlatformHostIORename(temporary, sSaveFileName);
}

bool JoylogPutStringFunction(char, const char* text) {
    if (!text || !bIsMainThread() || !IsRecording()) return false;
    int length = bStrLen(text);
    sPrintedCharacters += length;
    // The total counts the text printed since the capture started. A string that reaches the limit
    // is left out whole, and so is what follows.
    if (sPrintedCharacters >= kMaxPrintedCharacters) return false;
    // The terminator is logged too, and each character is its own entry: "ok" gives three entries,
    // six bytes.
    for (int i = 0; i <= length; ++i) AddData(static_cast<u8>(text[i]), 8, JOYLOG_CHANNEL_PRINTF);
    return false;
}

} // namespace Joylog

bool IsQueuedFileJoyloggable(const char* name) {
    // False only for a name that matches the pattern; a null name gives true.
    return !(name && bMatchNameWithWildcard("Sound\\Speech\\paspeech*.big", name));
}
