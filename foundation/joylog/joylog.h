// The input log (joylog): every value that can differ between two runs of the
// same build passes through one call. While capturing, the live value is
// written to a log file and returned; while replaying, the recorded value is
// returned instead. Values carry one of 15 channels, so a replay that reads
// out of step is caught at once. With neither running, values pass through.
#pragma once
#include "platform/host_io.h"
#include "platform/os_types.h"

enum JoylogChannel {
    JOYLOG_CHANNEL_NONE = 0,
    JOYLOG_CHANNEL_CONFIG = 1,
    JOYLOG_CHANNEL_JOYEVENTS = 2,
    JOYLOG_CHANNEL_TIMESTEP = 3,
    JOYLOG_CHANNEL_CHECKSUM = 4,
    JOYLOG_CHANNEL_LOOP_COUNTER = 5,
    JOYLOG_CHANNEL_QUEUEDFILE_STATUS = 6,
    JOYLOG_CHANNEL_QUEUEDFILENAME = 7,
    JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS = 8,
    JOYLOG_CHANNEL_MEMORY_CARD = 9, // the memory-card library's results and the files it loaded
    JOYLOG_CHANNEL_RANDOM = 10,
    JOYLOG_CHANNEL_PRINTF = 11,     // printed text; skipped on replay
    JOYLOG_CHANNEL_SOUND_LOADING = 12,
    JOYLOG_CHANNEL_PATHFINDER_TIMEOUT = 13,
    JOYLOG_CHANNEL_STRING = 14,
};
constexpr int kJoylogNumChannels = 15;

struct JoylogChannelInfo {
    int mChannel;
    const char* mName;
    u8 mSkipOnReplay;
};
extern const JoylogChannelInfo ZqfJoylogChannelInfoTable[kJoylogNumChannels];

// One entry of a log file: tag byte (bytes << 4 | channel), then the value's
// low bytes, least significant first.
struct JoylogEntry {
    int mOffset;    // of the tag byte in the file
    int mChannel;   // 0..14
    int mBytes;     // value bytes, 0..4
    unsigned mValue;
};
constexpr int kJoylogMaxValueBytes = 4; // values are at most 32 bits

enum class JoylogEntryFault { kNone, kTruncated, kUnknownChannel, kTooWide };
// Decodes the entry at data[pos] of a window holding `size` bytes. A fault
// leaves `entry` with its offset and tag fields and reads nothing past size.
JoylogEntryFault JoylogDecodeEntry(const u8* data, int size, int pos, JoylogEntry& entry);
// Writes an entry of `bytes` value bytes (0..4) at out; returns its length.
int JoylogEncodeEntry(u8* out, unsigned value, int bytes, int channel);
constexpr int JoylogBytesForBits(int bits) { return bits <= 0 ? 0 : (bits > 32 ? 4 : (bits + 7) / 8); }

// A finished log ends in a checksum: two 4-byte entries on channel 0 (never
// used for values), the mark, then a CRC-32 of every byte before them. A
// replay refuses a log whose checksum is missing or differs before it reads
// anything, so a changed byte anywhere (the build string too) is caught.
constexpr unsigned kJoylogChecksumMark = 0x4B43534Au; // "JSCK" in file order
constexpr int kJoylogTrailerSize = 10;
// Running CRC-32 (polynomial 0x04C11DB7, from 0xFFFFFFFF) over log bytes.
unsigned JoylogCrcUpdate(unsigned crc, const u8* data, int size);
constexpr unsigned kJoylogCrcStart = 0xFFFFFFFFu;
// The trailer of a log whose bytes so far have the running CRC crc.
void JoylogEncodeTrailer(u8 out[kJoylogTrailerSize], unsigned crc);

// A buffered window of one log file: appended to while capturing, read in
// 16 KB windows while replaying. Offsets are absolute file offsets.
class JoylogBuffer {
public:
    static constexpr int kDataSize = 16384;
    static constexpr int kNameSize = 260;
    static constexpr int kRefillMargin = 256; // capture flushes, replay reloads, below this many bytes

    // Capture: records into fileName + kTemporarySuffix (emptied first), which
    // Finish renames to fileName once the log is complete, so a run that ends
    // early never replaces a complete log. False, after a report, when the
    // name does not fit or the file cannot be created.
    bool OpenCapture(const char* fileName);
    static constexpr const char* kTemporarySuffix = ".new";
    // Replay: names the file, checks its checksum and takes its size without
    // the checksum. False, after a report naming the file, when it cannot be
    // opened, is too large for the log's 32-bit offsets, or its checksum is
    // missing or differs.
    bool OpenReplay(const char* fileName);

    // Capture: records one entry (only the low bytes of value are kept).
    // False when the file could not be appended to (reported).
    bool AddData(unsigned value, int bits, int channel);
    // Capture: appends the buffered bytes to the file.
    bool Flush();
    // Capture: the running CRC of every byte recorded so far.
    unsigned GetCrc() const { return mCrc; }
    // Capture: flushes, appends the checksum trailer and renames the complete
    // log to its own name.
    bool Finish();

    // Replay: the next value-carrying entry, skipping skip-on-replay entries.
    // A channel other than `expected`, or a truncated or foreign entry, is
    // reported, gives 0 and moves the position to the end, which ends the replay.
    unsigned GetData(int bits, int expected);
    // Replay: the next entry of any channel (no skipping, no channel check).
    // False at the end; a bad entry is reported and moves the position to the end.
    bool NextEntry(JoylogEntry& entry);

    bool AtEnd() const { return mPosition >= mFileSize; }
    void SkipToEnd() { mPosition = mFileSize; }
    int GetPosition() const { return mPosition; }
    int GetFileSize() const { return mFileSize; }
    // The file read or written (while capturing, the temporary one).
    const char* GetFileName() const { return mFileName; }
    // Replay: the identity of the file opened, against which a capture's files are checked.
    const PlatformHostIOFileId& GetIdentity() const { return mIdentity; }

private:
    bool EnsureWindow();             // replay: reload when fewer than kRefillMargin bytes remain
    bool ReadEntry(JoylogEntry& e);  // replay: decode at the position and step over it
    void Refuse(JoylogEntryFault fault, const JoylogEntry& e);

    int mPosition = 0;      // next entry to write or read
    int mBytesBuffered = 0; // capture: bytes between the buffer start and the position
    int mValidEnd = 0;      // replay: offset after the last byte held
    int mBufferStart = 0;   // offset of mData[0]
    int mFileSize = 0;      // replay: the file's size less its trailer; capture: bytes written so far
    unsigned mCrc = kJoylogCrcStart; // capture: of the bytes recorded so far
    char mFileName[kNameSize] = {};
    char mFinalName[kNameSize] = {}; // capture: the name the complete log takes
    PlatformHostIOFileId mIdentity;
    u8 mData[kDataSize];
};

namespace Joylog {

// Development switches; nothing in the game sets them. StartCapturing and
// StartReplaying (development tooling: the command line) set them up.
extern bool CapturingFlag;
extern bool ReplayingFlag;
extern JoylogBuffer* pCapturingBuffer; // null unless capturing
extern JoylogBuffer* pReplayingBuffer; // null unless replaying
extern bool SaveJoylog;                // request: save the capture at the next full frame

constexpr const char* kCaptureFileName = "CaptureJoylog.jlg";
constexpr const char* kReplayFileName = "ReplayJoylog.jlg";

bool IsCapturing();
bool IsReplaying();

// Capture into captureFile (emptied first); Save copies it to saveFile. False,
// after a report, when a file cannot be used or is the file being replayed.
bool StartCapturing(const char* captureFile = kCaptureFileName, const char* saveFile = kReplayFileName);
// Replay replayFile. False, after a report, when it cannot be opened.
bool StartReplaying(const char* replayFile = kReplayFileName);
void StopReplaying();                  // clears the flag and forgets the buffer
void StopCapturing();                  // writes out what is buffered and the checksum, then stops
// While held, an open capture records nothing: work after the last frame (the
// exit's unloading) is no part of the run, and a replay ends with the frames.
void HoldCapture(bool hold);
// Why the last replay ended: "" while one runs or none ran, else the report
// ("ran to its end" for a complete replay).
const char* GetReplayEndReason();
bool ReplayRanToEnd();                 // the replay ended because its data was used up, in step
// Ends the replay with a report of why (a lost step or refused input); also
// marks a replay that has just run out of data as out of step.
void AbandonReplay(const char* format, ...) __attribute__((format(printf, 1, 2)));

void AddData(unsigned value, int bits, JoylogChannel channel);
unsigned GetData(int bits, JoylogChannel channel);              // 0 with no replay
int GetSignedData(int bits, JoylogChannel channel);             // sign-extended from bits
unsigned AddOrGetData(unsigned value, int bits, JoylogChannel channel);
int AddOrGetData(int value, int bits, JoylogChannel channel);   // the recorded value sign-extended
float AddOrGetData(float value, JoylogChannel channel);         // 32-bit pattern
// Texts, in place. The buffer sizes bound what a replay may write: a recorded
// text that needs more room than the buffer (narrow: the length rounded up to
// 4, plus 1; wide: the length plus 1, in characters) ends the replay and
// leaves the text as it was. A text too long for its entry (255 narrow
// characters, 65,535 wide) or not terminated inside its buffer is not
// recorded and ends the capture. False when the text was refused.
bool AddOrGetData(char* text, int bufferSize, JoylogChannel channel);
bool AddOrGetData(u16* text, int bufferChars, JoylogChannel channel);

// While not replaying: writes out the capture buffer and copies the capture
// file to the save file in 4,096-byte pieces (created or replaced), ending
// the copy with its checksum.
bool Save();

// Print hook for the base library: records printed text on channel 11 while
// the total stays below 262,144 characters (main thread only). Returns false.
bool JoylogPutStringFunction(char level, const char* text);
constexpr int kMaxPrintedCharacters = 262144;

} // namespace Joylog

// False for files read outside the log (the speech banks), else true.
bool IsQueuedFileJoyloggable(const char* name);
