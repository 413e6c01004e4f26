// The game speech module: loads the speech data files the language settings
// name, builds the library's bank table from the speech index, streams each
// chosen phrase on stream channel 0 and follows the stream frame by frame:
// the speech object's mixer inputs, the stream's volume and pan, the history,
// the hold time of a finished event and the next event to play.
#pragma once
#include "speech/manager/speech_manager.h"

#include <cstddef>

struct SNDSTREAMSTATUS;
struct SNDSTREAMREQSTATUS;
class UqXS_StreamChannel;

namespace Speech {

// A bank of the module's table: its header (in the index while loading,
// then in the module's header block), its size and then its library handle,
// and its byte offset in the speech stream file.
struct BankRecord {
    char* mHeader = nullptr;
    int mSizeOrHandle = -1;
    int mStreamOffset = 0;
};

// What the module asks of its stream. The game's is stream channel 0; tests
// give their own.
class SpeechStream {
public:
    virtual ~SpeechStream() = default;
    virtual int GetStatus(SNDSTREAMSTATUS* out) = 0;
    virtual int GetRequestStatus(int request, SNDSTREAMREQSTATUS* out) = 0;
    virtual int Queue(const char* file, long position) = 0; // the request id
    virtual void SetVolPercent(int percent) = 0;           // ramped
    virtual void SetAz(int azimuth) = 0;
    virtual void Stop() = 0;
    virtual bool AlmostDone() = 0;
};

class GameSpeech : public Module {
public:
    // Flags.
    static constexpr int kDataLoaded = 0x001, kModuleOff = 0x002, kHolding = 0x004, kStreamBusy = 0x008,
                         kRecorded = 0x010, kPanned = 0x020, kCsisLoaded = 0x040, kEventsLoaded = 0x080,
                         kIndexLoaded = 0x100, kMutedUnlessPanned = 0x200, kRadioChirp = 0x400;
    static constexpr unsigned kRecordAfterMs = 3000; // a playback this long is recorded while it plays
    static constexpr int kSpeechChannel = 0;
    static constexpr int kMaxSamplesInUse = 16;
    static constexpr int kNameSize = 128;

    GameSpeech();
    ~GameSpeech() override;

    // Queues the three data files of the language settings.
    void Init(int channel) override;
    // A data file in: 0 the event database, 1 the index, 2 the sound command data.
    static void LoadingCallback(int file);
    // Takes a file image as the loader would hand it (the module owns it
    // from then on); false when the file is refused. `name` is for reports.
    bool TakeFile(int file, char* image, int size, const char* name);
    void ReadFailed(int file); // reported, naming the file

    void LoadBanks() override;
    void Update() override;
    void IssueSampleRequests() override;
    void ReleaseResource() override;
    void AttachSFXOBJ(SndBase* object, int type) override;

    bool IsDataLoaded() const override { return (mFlags & kDataLoaded) != 0; }
    int GetNumBanks() const override { return mBankCount; }
    char* GetEventDat(unsigned* size) override;
    void* GetCSIptr() override { return mCsisData; }
    int GetBankOffset(int handle) const override;
    bool HasStream() const override { return mStream != nullptr; }
    bool IsStreamPlaying() const override { return (mFlags & kStreamBusy) != 0; }
    bool DonePlaying() const override { return mStream == nullptr || mStream->AlmostDone(); }
    bool IsStreamSounding() const override { return mSounding; }
    int GetLastBusyTime() const override { return mLastBusy; }
    ScheduledSpeechEvent* GetCurrentEvent() const override { return mCurrent; }
    int GetFlags() const override { return mFlags; }
    const char* GetFilename() const { return mStreamFile; }
    void PurgeSpeech();

    int GetVolForSpeaker(short speaker) const;
    SndBase* GetSpeechObject() const { return mObjects[0]; }
    int GetSamplesInUse() const { return mNumInUse; }
    unsigned GetPlayTime() const { return mPlayTime; }
    int GetRadioLevel() const { return mRadioLevel; }
    const BankRecord* GetBankRecords() const { return mBanks; }
    const char* GetBankHeaderMemory() const { return mHeaderMemory; }

    // The module's stream: channel 0 of the stream manager unless a test sets one (not owned).
    void SetStream(SpeechStream* stream) { mStream = stream; }
    void SetStreamFile(const char* name);
    // A bank table of the audio pool (taken over) in place of the index's.
    void SetBanksForTests(BankRecord* records, int count) {
        mBanks = records;
        mBankCount = count;
    }
    // The module made by Init, for the loading callback; null without one.
    static GameSpeech* Current() { return sCurrent; }

private:
    void CheckNextEvent();
    void IssuePlayback(ScheduledSpeechEvent* e);
    void ClearCompletedRequests();
    void DropUnlockedSamples();
    void ForgetSamples();
    void ForgetSamplesOf(const ScheduledSpeechEvent* e);
    void ReleaseCurrent();
    void SetInput(int slot, int value) const;
    void QueueFile(int file, const char* name, bool audioMemory);

    bool mAttached = false;
    BankRecord* mBanks = nullptr;   // audio pool
    char* mHeaderMemory = nullptr;  // audio pool
    int mBankCount = 0;
    int mFlags = 0;
    SpeechStream* mStream = nullptr;
    bool mSounding = false;
    char mStreamFile[kNameSize] = {};
    int mLastBusy = 0;
    SndBase* mObjects[4] = {};      // attachment types 0, 5, 4, 7
    SpeechSampleData* mInUse[kMaxSamplesInUse] = {};
    int mNumInUse = 0;
    ScheduledSpeechEvent* mCurrent = nullptr; // owned
    unsigned mPlayTime = 0;         // ms
    int mRadioLevel = 0;
    short mSpeaker = 0;
    int mPrevRequests = -1;         // the previous frame's requests in queue; -1 before the first
    int mLastRequestTime = 0;       // ms played of the request below when last seen playing
    int mLastRequest = -1;

    // The files in memory.
    char* mEventDat = nullptr;  // audio pool
    int mEventDatSize = 0;
    char* mIndex = nullptr;     // main heap, while the banks are set up
    int mIndexSize = 0;
    char* mCsisData = nullptr;  // audio pool
    bool mCsisSubscribed = false;
    char mNames[3][kNameSize] = {};
    SpeechStream* mOwnStream = nullptr; // over channel 0, owned

    static GameSpeech* sCurrent;
};

// Bank set-up over the index file: the record of bank `number` of `type`.
// 0 when found, -1 (record {null, -1, 0}) when missing or empty.
int LoadSpeechBank(const char* index, const unsigned* type, const unsigned* number, BankRecord* out);
// Copies every found header back to back into one block of the audio pool and
// registers each with the library, its handle replacing its size.
int AddHeaders(void** memory, BankRecord* records, int count);

} // namespace Speech
