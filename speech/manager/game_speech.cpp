// The game speech module: its data files, its bank table and the playback
// of chosen phrases on the speech stream.
#include "speech/manager/game_speech.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/aems_manager.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/stream_channels.h"
#include "audio/system/uqx_sound.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/joylog/joylog.h"
#include "foundation/memory/heap.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/hook_call.h"
#include "sndlib/csis/csis.h"
#include "sndlib/stream/snd_stream.h"
#include "speech/manager/speech_format.h"
#include "speech/library/spch_event_format.h"
#include "speech/manager/speech_index_format.h"
#include "foundation/base/data_fault.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Speech {

// Loads the three speech data files, registers the bank headers with the speech library and plays
// chosen events on a stream. Init queues the reads; ReadDone hands each finished block to
// TakeFile, which checks it and reports it to LoadingCallback, and the third arrival starts the
// manager through Init2. From then on IssueSampleRequests fills events with sample records, and
// Update follows the stream, picks the next event and retires the finished one. The current event,
// the list of records in use and the flag word are shared by these steps, so the order in which
// they are released matters.
GameSpeech* GameSpeech::sCurrent = nullptr;

namespace {

constexpr int kIndexHeapFlags = 0x1040;
// The file number 0, 1 or 2 indexes this table, kFileKeys, sPending and mNames alike, and is also
// the case number in TakeFile and LoadingCallback, so the order must stay the same in all of them.
constexpr const char* kFileLabels[3] = {"AUD: Game speech events", "AUD: Game speech index", "AUD: Game speech CSIS data"};
constexpr u32 kFileKeys[3] = {AudioSystemKeys::kSpeechEventFile, AudioSystemKeys::kSpeechIndexFile,
                              AudioSystemKeys::kSpeechCsisFile};

// Stream channel 0 as the module's stream.
class ChannelStream final : public SpeechStream {
public:
    explicit ChannelStream(UqXS_StreamChannel* c) : mChannel(c) {}
    int GetStatus(SNDSTREAMSTATUS* out) override { return mChannel->GetStatus(out); }
    int GetRequestStatus(int request, SNDSTREAMREQSTATUS* out) override { return mChannel->GetRequestStatus(request, out); }
    // The number returned here is kept as the sample's mStreamRequest, which Update compares with
    // the request the stream reports first.
    int Queue(const char* file, long position) override { return mChannel->AddToStrmReq(file, position, 0); }
    void SetVolPercent(int percent) override { mChannel->SetVol(percent, true); }
    void SetAz(int azimuth) override { mChannel->SetAz(azimuth); }
    void Stop() override { mChannel->Stop(); }
    bool AlmostDone() override { return mChannel->AlmostDone(); }

private:
    // Borrowed: the adapter does not delete the channel. The module's destructor asks the stream
    // manager to remove it.
    UqXS_StreamChannel* mChannel;
};

// A read in flight: the block it fills and whose it is. A module that goes
// before its read completes leaves the block to the completion, which frees it.
struct PendingRead {
    char* mBlock = nullptr;
    // Tells which allocator the block came from, so that it can still be freed correctly when its
    // module is gone.
    bool mAudioPool = false;
    GameSpeech* mOwner = nullptr;
    int mSize = 0;
};
PendingRead sPending[3];

void FreeBlock(char* block, bool audioPool) {
    if (block == nullptr) return;
    if (audioPool) gAudioMemoryManager.FreeMemory(block);
    else bFree(block);
}

// Completion of a queued read, with the file number carried in the pointer argument. Ownership of
// the block ends here: it goes to TakeFile on success and is freed on a failed read or when no
// module waits for it.
void ReadDone(void* param, int status, void*) {
    const int file = int(intptr_t(param));
    if (file < 0 || file > 2) return;
    PendingRead p = sPending[file];
    // The slot is emptied before anything is called, so the block has one owner from here on and a
    // later QueueFile will not free it a second time.
    sPending[file] = {};
    if (p.mOwner == nullptr) {
        FreeBlock(p.mBlock, p.mAudioPool);
        return;
    }
    if (status != 0) {
        p.mOwner->ReadFailed(file);
        FreeBlock(p.mBlock, p.mAudioPool);
        return;
    }
    p.mOwner->TakeFile(file, p.mBlock, p.mSize, nullptr);
}

const Attrib::Instance* LanguageSettings() { return g_pUqXSound ? g_pUqXSound->GetLanguageSettings() : nullptr; }

// A file name of the language settings: empty when it has none.
const char* SettingName(u32 key) {
    const Attrib::Instance* s = LanguageSettings();
    const auto* k = s ? static_cast<const Attrib::StringKey*>(s->GetAttributePointer(key, 0)) : nullptr;
    return k && !k->IsEmpty() ? k->GetString() : "";
}

} // namespace

// ---- set-up ----

GameSpeech::GameSpeech() = default;

// The stream is stopped and the event released before any memory goes. The header copies, event
// data and bank table follow, and the stream adapter goes last because the earlier steps still
// call it.
GameSpeech::~GameSpeech() {
    ClearCompletedRequests();
    if (mStream) mStream->Stop();
    gAudioMemoryManager.FreeMemory(mHeaderMemory);
    gAudioMemoryManager.FreeMemory(mEventDat);
    gAudioMemoryManager.FreeMemory(mBanks);
    mHeaderMemory = mEventDat = nullptr;
    mBanks = nullptr;
    mBankCount = 0;
    if (mCsisData) {
        // The command data has to be unsubscribed, under the Csis lock, before its memory is
        // freed; otherwise the system would keep a pointer into a freed block.
        Csis::System::Lock();
        Csis::System::Unsubscribe(mCsisData);
        Csis::System::Unlock();
        gAudioMemoryManager.FreeMemory(mCsisData);
        mCsisData = nullptr;
    }
    if (mIndex) bFree(mIndex);
    mIndex = nullptr;
    // Reads still in flight are only orphaned here, as the file system may yet write into their
    // blocks. ReadDone sees the null owner and frees them.
    for (PendingRead& p : sPending)
        if (p.mOwner == this) p.mOwner = nullptr;
    mObjects[0] = nullptr;
    if (mOwnStream && gpUqXS_StrmMgr) gpUqXS_StrmMgr->RemoveStreamChannel(eSTRM_SPEECH);
    delete mOwnStream;
    if (sCurrent == this) sCurrent = nullptr;
}

void GameSpeech::SetStreamFile(const char* name) {
    // Cleared first, so that a null or empty name leaves no stream file; IssuePlayback then gives
    // its samples request -1 in place of queueing them.
    mStreamFile[0] = '\0';
    const char* why = nullptr;
    if (name == nullptr || *name == '\0') return;
    if (!UqXAemsManager::BuildPath(eSNDPATH_SPEECH, name, mStreamFile, &why))
        OSReport("speech: stream file \"%s\": %s; speech stays silent\n", name, why);
}

void GameSpeech::Init(int channel) {
    Module::Init(channel);
    sCurrent = this;
    const UqXS_StreamManager* manager = g_pUqXSound ? g_pUqXSound->GetStreamManager() : gpUqXS_StrmMgr;
    if (UqXS_StreamChannel* c = manager ? manager->GetStreamChannel(eSTRM_SPEECH) : nullptr) {
        // A second Init replaces the adapter of the first. Without a channel the stream pointer is
        // left as it was.
        delete mOwnStream;
        mOwnStream = new ChannelStream(c);
        mStream = mOwnStream;
    }
    SetStreamFile(SettingName(AudioSystemKeys::kSpeechStreamFile));
    QueueFile(0, SettingName(kFileKeys[0]), true);
    // The index alone comes from the general heap, because it is temporary: LoadBanks copies the
    // headers out and frees it with bFree. TakeFile relies on the same split when it frees a
    // refused file.
    QueueFile(1, SettingName(kFileKeys[1]), false);
    QueueFile(2, SettingName(kFileKeys[2]), true);
}

// Starts the read of one data file into a block of exactly its size. An early return leaves the
// file's loaded flag unset, and since Init2 waits for all three flags, one absent file keeps
// speech from starting.
void GameSpeech::QueueFile(int file, const char* name, bool audioMemory) {
    char* path = mNames[file];
    const char* why = nullptr;
    if (*name == '\0') return;
    if (!UqXAemsManager::BuildPath(eSNDPATH_SPEECH, name, path, &why)) {
        OSReport("speech: data file \"%s\": %s; speech stays silent\n", name, why);
        return;
    }
    const int size = bFileSize(path);
    if (size <= 0) {
        // Its loaded flag never comes.
        OSReport("speech: %s: missing or empty; speech stays silent\n", path);
        return;
    }
    char* block = audioMemory ? static_cast<char*>(gAudioMemoryManager.AllocateMemory(size, kFileLabels[file], false))
                              : static_cast<char*>(bMalloc(size, kIndexHeapFlags));
    if (block == nullptr) return;
    FreeBlock(sPending[file].mBlock, sPending[file].mAudioPool); // a read of a module gone
    // The slot is filled before the read is queued, since ReadDone finds the block and its owner
    // there.
    sPending[file] = {block, audioMemory, this, size};
    AddQueuedFile(block, path, 0, size, &ReadDone, reinterpret_cast<void*>(intptr_t(file)), nullptr);
}

// Takes ownership of the image in the three known cases: an accepted one is kept in a member, a
// refused one is freed here with the allocator that QueueFile used for that file. The caller must
// not touch the block after a refusal. A name, when given, replaces the stored path in the
// reports.
bool GameSpeech::TakeFile(int file, char* image, int size, const char* name) {
    const char* label = name ? name : mNames[file];
    switch (file) {
    case 0: {
        DataFault fault;
        // The checker works in memory supplied by the caller, sized from the file. A negative size
        // is taken as 0 so that the cast to unsigned cannot turn it into a huge one.
        std::vector<u8> scratch(SpchFormat::EventDbScratchBytes(u32(size > 0 ? size : 0)));
        if (size <= 0 || !SpchFormat::CheckEventDb(reinterpret_cast<const u8*>(image), u32(size), scratch.data(), &fault)) {
            OSReport("speech: %s @0x%X: %s; speech stays silent\n", label, unsigned(fault.mOffset),
                     fault.mText[0] ? fault.mText : "not an event database");
            gAudioMemoryManager.FreeMemory(image);
            return false;
        }
        mEventDat = image;
        mEventDatSize = size;
        break;
    }
    case 1: {
        size_t at = 0;
        if (const char* fault = SpeechIndex::Check(reinterpret_cast<const u8*>(image), size_t(size > 0 ? size : 0), &at)) {
            OSReport("speech: %s: bad speech index at offset %zu: %s; speech stays silent\n", label, at, fault);
            bFree(image);
            return false;
        }
        // A well-formed index may still have groups with no banks in them, which is refused here
        // as there would be nothing to play.
        u32 banks = 0;
        const u8* index = reinterpret_cast<const u8*>(image);
        for (u32 g = 0; g < SpeechIndex::GroupCount(index); ++g) banks += SpeechIndex::BanksInGroup(index, g);
        if (banks == 0) {
            OSReport("speech: %s: the speech index holds no bank; speech stays silent\n", label);
            bFree(image);
            return false;
        }
        mIndex = image;
        mIndexSize = size;
        break;
    }
    case 2: {
        // A zero-filled block reads as one that declares nothing: the speech
        // functions would stay unbound.
        DataFault fault;
        // Two different refusals share the report below: a damaged block gives the checker's text,
        // while a sound one that declares nothing gives the fixed message.
        const bool whole = Csis::System::CheckBlock(image, u32(size), &fault);
        if (!whole || Csis::System::IsEmptyBlock(image)) {
            OSReport("speech: %s @0x%X: %s; speech stays silent\n", label, unsigned(fault.mOffset),
                     whole ? "the command data declares no functions" : fault.mText);
            gAudioMemoryManager.FreeMemory(image);
            return false;
        }
        mCsisData = image;
        break;
    }
    default: return false;
    }
    LoadingCallback(file);
    return true;
}

// Records one arrival and starts the manager once all three are in. The files may arrive in any
// order, as only the combined flags are tested.
void GameSpeech::LoadingCallback(int file) {
    GameSpeech* m = sCurrent;
    if (m == nullptr) return;
    switch (file) {
    case 0: m->mFlags |= kEventsLoaded; break;
    case 1: {
        const u8* index = reinterpret_cast<const u8*>(m->mIndex);
        // The banks are only counted here. LoadBanks uses the total to size its table and to
        // number its lookups.
        for (u32 g = 0, n = SpeechIndex::GroupCount(index); g < n; ++g) m->mBankCount += int(SpeechIndex::BanksInGroup(index, g));
        m->mFlags |= kIndexLoaded;
        break;
    }
    case 2: m->mFlags |= kCsisLoaded; break;
    default: return;
    }
    constexpr int kAll = kCsisLoaded | kIndexLoaded | kEventsLoaded;
    if ((m->mFlags & kAll) == kAll && !(m->mFlags & kDataLoaded)) {
        // Set before Init2 runs, so that the start happens once even if another arrival is
        // reported later.
        m->mFlags |= kDataLoaded;
        Manager::Init2();
        if (Manager::m_gameSpeechInitted == 0)
            OSReport("speech: %s: the speech library refused the event database; speech stays silent\n", m->mNames[0]);
    }
}

void GameSpeech::ReadFailed(int file) {
    if (file >= 0 && file < 3) OSReport("speech: %s could not be read; speech stays silent\n", mNames[file]);
}

// The block stays the module's own and is freed in its destructor; the size pointer may be null.
char* GameSpeech::GetEventDat(unsigned* size) {
    if (size) *size = unsigned(mEventDatSize);
    return mEventDat;
}

// Turns the index into a table of bank records and then drops it. The records first point into the
// index; AddHeaders moves them to a copy, which is why the index can be freed at the end. Without
// an index, as after an earlier call, nothing happens.
void GameSpeech::LoadBanks() {
    if (mIndex == nullptr) return;
    if (mBankCount > 0) {
        mBanks = static_cast<BankRecord*>(
            gAudioMemoryManager.AllocateMemory(int(sizeof(BankRecord)) * mBankCount, "AUD: Game speech banks", false));
        // With the count at 0 the loop below and AddHeaders have nothing to do, and GetBankOffset
        // answers -1 for any handle.
        if (mBanks == nullptr) mBankCount = 0;
        const unsigned type = SpeechIndex::kBankHeaderType;
        for (int b = 0; b < mBankCount; ++b) {
            // Banks are looked up by consecutive number from 0. One that is not found keeps its
            // place in the table with a null header.
            const unsigned number = unsigned(b);
            LoadSpeechBank(mIndex, &type, &number, &mBanks[b]);
        }
        void* memory = nullptr;
        AddHeaders(&memory, mBanks, mBankCount);
        mHeaderMemory = static_cast<char*>(memory);
    }
    bFree(mIndex);
    mIndex = nullptr;
}

// Meant for use after AddHeaders, when the shared field holds the library's handle; before that it
// holds the header's size. Returns -1 for an unknown handle.
int GameSpeech::GetBankOffset(int handle) const {
    for (int b = 0; b < mBankCount; ++b)
        if (mBanks[b].mHeader != nullptr && mBanks[b].mSizeOrHandle == handle) return mBanks[b].mStreamOffset;
    return -1;
}

// Finds one bank by a binary search, which needs the entries in ascending key order. The result
// starts as null, -1 and 0 and stays so on failure. On success the header points into the index
// itself, so it lives only as long as the index does.
int LoadSpeechBank(const char* index, const unsigned* type, const unsigned* number, BankRecord* out) {
    const u8* file = reinterpret_cast<const u8*>(index);
    const u32 key = SpeechIndex::BankKey(*type, *number);
    const int n = int(SpeechIndex::EntryCount(file));
    *out = {nullptr, -1, 0};
    // An index with no entry answers at once.
    if (n <= 0) return -1;
    auto keyAt = [&](int i) { return SpeechIndex::EntryAt(file, u32(i)).mKey; };
    int lo = 0, hi = n - 1, mid = (n - 1) >> 1;
    // The range keeps both ends and is not narrowed past mid, so the loop stops when mid meets an
    // end. With four entries and the key in the last, mid goes 1, 2, 2 and stops at lo.
    while (keyAt(mid) != key && mid != lo && mid != hi) {
        if (keyAt(mid) < key) lo = mid;
        else hi = mid;
        mid = (lo + hi) >> 1;
    }
    // The loop can stop beside the key, so both ends are tried as well; in the four-entry example
    // the match is found at hi = 3.
    if (keyAt(mid) != key) mid = keyAt(lo) == key ? lo : keyAt(hi) == key ? hi : -1;
    if (mid < 0) return -1;
    const SpeechIndex::Entry e = SpeechIndex::EntryAt(file, u32(mid));
    // An entry of no size counts as missing, so a caller never gets a header with no bytes.
    if (e.mSize == 0) return -1;
    *out = {const_cast<char*>(index) + e.mOffset, int(e.mSize), int(e.mExtra)};
    return 0;
}

// Copies the headers found into one block, one after another, and registers each with the speech
// library. Afterwards the size field of a registered record holds its handle. The block must
// outlive the registrations, and the caller frees it; it is null when there was nothing to copy or
// no memory.
int AddHeaders(void** memory, BankRecord* records, int count) {
    int total = 0;
    for (int i = 0; i < count; ++i)
        if (records[i].mHeader != nullptr) total += records[i].mSizeOrHandle;
    *memory = nullptr;
    if (total <= 0) return 0;
    char* block = static_cast<char*>(gAudioMemoryManager.AllocateMemory(total, "AUD: Speech bank headers", false));
    *memory = block;
    char* next = block;
    for (int i = 0; i < count; ++i) {
        BankRecord& r = records[i];
        if (r.mHeader == nullptr) continue;
        if (block == nullptr) {
            // Without a block the record is cleared, since its header points into an index that
            // LoadBanks is about to free.
            r = {nullptr, -1, 0};
            continue;
        }
        std::memcpy(next, r.mHeader, size_t(r.mSizeOrHandle));
        r.mHeader = next;
        // The step has to use the size before the handle overwrites it below. It also makes next -
        // r.mHeader the length of this header in the call that follows.
        next += r.mSizeOrHandle;
        const int handle = SPCH_AddBank(r.mHeader, unsigned(next - r.mHeader));
        if (handle < 0) OSReport("speech: bank header %d refused by the speech library\n", i);
        r.mSizeOrHandle = handle;
    }
    return 0;
}

// ---- attachment ----

void GameSpeech::AttachSFXOBJ(SndBase* object, int type) {
    const int slot = type == 0 ? 0 : type == 5 ? 1 : type == 4 ? 2 : type == 7 ? 3 : -1;
    if (slot < 0) return;
    mAttached = object != nullptr;
    mObjects[slot] = object;
}

void GameSpeech::SetInput(int slot, int value) const {
    if (mObjects[0] == nullptr) return;
    if (Velmoro::DMixIO* io = mObjects[0]->GetDMixIOPtr()) io->SetDMixInput(slot, value);
}

int GameSpeech::GetVolForSpeaker(short speaker) const {
    const SndBase* o = mObjects[0];
    if (o == nullptr) return 0;
    // Speakers 1 to 4 read mixer output 1, and any other number, including 0 for no speaker, reads
    // output 14.
    const int v = o->GetDMixOutput(speaker >= 1 && speaker <= 4 ? 1 : 14, SndBase::kDMixVolume);
    if ((mFlags & kMutedUnlessPanned) && !(mFlags & kPanned)) return 0;
    return v;
}

// ---- samples ----

void GameSpeech::ForgetSamples() {
    for (int i = 0; i < mNumInUse; ++i) mInUse[i]->mInUse = 0;
    mNumInUse = 0;
}

void GameSpeech::ForgetSamplesOf(const ScheduledSpeechEvent* e) {
    for (int i = 0; i < mNumInUse;) {
        if (std::find(std::begin(e->mSamples), std::end(e->mSamples), mInUse[i]) != std::end(e->mSamples)) {
            // The entries after it move down by one, so the index stays where it is to look at the
            // one that slid in.
            std::copy(mInUse + i + 1, mInUse + mNumInUse, mInUse + i);
            --mNumInUse;
        } else ++i;
    }
}

// A record leaves the list once no event holds it: the last event to let it
// go has dropped it from the sample index already. The records the current
// event holds stay until it is released.
void GameSpeech::DropUnlockedSamples() {
    for (int i = 0; i < mNumInUse;) {
        SpeechSampleData* s = mInUse[i];
        // Both conditions count: a record with no references may still be streaming, and one that
        // has finished may still belong to an event.
        if (s->mRefs == 0 && !s->mInUse) {
            if (!s->mResident) Manager::DropSample(s);
            std::copy(mInUse + i + 1, mInUse + mNumInUse, mInUse + i);
            --mNumInUse;
        } else ++i;
    }
}

void GameSpeech::ReleaseCurrent() {
    ScheduledSpeechEvent* e = mCurrent;
    mCurrent = nullptr;
    // The list lets go of the event's records before the event does: the
    // release may drop them.
    if (e) ForgetSamplesOf(e);
    delete e;
}

// The order matters. The stream stops before its records go, DropUnlockedSamples needs the list
// that ForgetSamples empties, and the event is released last. Clearing the busy flag then lets an
// ordinary event start.
void GameSpeech::ClearCompletedRequests() {
    if (mStream && !DonePlaying()) mStream->Stop();
    DropUnlockedSamples();
    ForgetSamples();
    ReleaseCurrent();
    mFlags &= ~(kHolding | kStreamBusy | kRecorded);
}

void GameSpeech::ReleaseResource() {
    if (mStream) mStream->Stop();
    ClearCompletedRequests();
}

// Stops the sound but keeps the event, the records and the flags. Once the stream reports no
// requests, Update finishes the event in the usual way.
void GameSpeech::PurgeSpeech() {
    if (mStream) mStream->Stop();
}

// Gives waiting requests their sample records. A request without an event stays in the list; the
// others are erased even when no sample was found, and a phrase whose slot is still null makes
// IssuePlayback fail the event.
void GameSpeech::IssueSampleRequests() {
    if (!SpeechEnabled()) return;
    SampleReqList& requests = Manager::mSampleRequests;
    // In the order they were raised: phrase order within each event.
    for (int i = 0; i < requests.size();) {
        SPCHSampleRequest& r = requests[i];
        if (r.mEvent == nullptr) {
            ++i;
            continue;
        }
        if (SpeechSampleData* s = Manager::GetUncachedSample(this, &r.mRequest)) r.mEvent->AddSample(s, r.mSlot);
        // The next request moves into this place, so the index is not advanced.
        requests.erase(i);
    }
}

// ---- playback ----

void GameSpeech::CheckNextEvent() {
    ScheduledSpeechEvent* e = Manager::GetNextEvent();
    if (e == nullptr) return;
    if (e->mPriority <= 100) {
        if (mFlags & kStreamBusy) return;
        IssuePlayback(e);
        return;
    }
    // An interrupting event stops whatever plays.
    ReleaseResource();
    IssuePlayback(e);
}

// Queues an event's phrases on the stream and makes it the current one. If a phrase has no usable
// sample the others are still queued, but the event is deleted and there is no current event, a
// state Update has a branch for.
void GameSpeech::IssuePlayback(ScheduledSpeechEvent* e) {
    const Attrib::Gen::speech c(Manager::mHashMap.GetHash(e->mEventID), 0);
    // Scales a level of 0 to 10 to the mixer's range: 5 gives 16383 and 10 gives 32767.
    if (mObjects[0]) mRadioLevel = int(32767.0f * (c.RadioLevel() / 10.0f));
    MNotifySpeechStatus(e).Send(Verude::kPortPlayStart);
    mFlags = c.Pan() ? mFlags | kPanned : mFlags & ~kPanned;
    mFlags = c.RadioChirp() ? mFlags | kRadioChirp : mFlags & ~kRadioChirp;
    bool failed = false;
    for (int i = 0; i < e->mPhraseCount && i < kMaxSamples; ++i) {
        SpeechSampleData* s = e->mSamples[i];
        if (s == nullptr) {
            failed = true;
            continue;
        }
        // Resident samples (data held after the record) are never made: one
        // would be refused here rather than read from past its record.
        if (s->mResident) {
            failed = true;
            continue;
        }
        s->mLastQueued = Manager::Now();
        s->mInUse = 1;
        // A record already listed is not added twice, since the functions that clear the list take
        // out one entry for a record.
        if (mNumInUse < kMaxSamplesInUse && std::find(mInUse, mInUse + mNumInUse, s) == mInUse + mNumInUse)
            mInUse[mNumInUse++] = s;
        s->mStreamRequest = mStream && *mStreamFile ? mStream->Queue(mStreamFile, s->mFilePos) : -1;
        mFlags |= kStreamBusy;
    }
    mPlayTime = 0;
    mFlags &= ~kRecorded;
    Manager::Expire(e);
    if (failed) {
        MNotifySpeechStatus(e).Send(Verude::kPortGameplay);
        // The list must let go of the records first, because deleting the event may drop them.
        ForgetSamplesOf(e);
        delete e; // the samples already queued still play
        if (mCurrent == e) mCurrent = nullptr;
    } else {
        mCurrent = e;
    }
    mSpeaker = mCurrent && mCurrent->mSpeaker ? short(mCurrent->mSpeaker->GetSpeakerID()) : short(0);
}

// Runs once a frame in one of three states, told apart by the stream's request count. Requests
// pending: follow the first one. None now but some before: finish the current event. None in
// either: look for a new event. The count kept in mPrevRequests is what separates the last two.
void GameSpeech::Update() {
    mSounding = false;
    if (mFlags & kModuleOff) return;
    if (mStream == nullptr || !SpeechEnabled() || mObjects[0] == nullptr) return;
    SNDSTREAMSTATUS status{};
    // A status call that leaves this field alone then reads as no first request, and the block
    // below is skipped.
    status.mFirstRequest = -1;
    if (mStream->GetStatus(&status) < 0) return; // ignored for the frame
    const int requests = status.mRequests;
    if (mPrevRequests < 0) mPrevRequests = requests;
    // The slot is lowered every frame and raised again only while a phrase is sounding, so it
    // falls by itself when speech ends.
    SetInput(0, 0);
    if (requests < 0) return;
    if (requests > 0) {
        mFlags |= kStreamBusy;
        mPrevRequests = requests;
        SNDSTREAMREQSTATUS r{};
        if (status.mFirstRequest >= 0 && mStream->GetRequestStatus(status.mFirstRequest, &r) >= 0) {
            SpeechSampleData* s = nullptr;
            for (int i = 0; i < mNumInUse && s == nullptr; ++i)
                if (mInUse[i]->mStreamRequest == status.mFirstRequest) s = mInUse[i];
            switch (r.mState) {
            case 0:
            case 1: SetInput(2, (mFlags & kPanned) ? 32767 : 0); break;
            case 2: {
                mSounding = true;
                SetInput(0, 32767);
                // The next phrase of the event counts from its own start: the
                // stream may never show the one before as finished.
                if (status.mFirstRequest != mLastRequest) mLastRequestTime = 0;
                mLastRequest = status.mFirstRequest;
                // Adds only the progress since the last frame. Readings of 300 and 700 ms, then 50
                // ms from the next phrase, add 300, 400 and 50, or 750 ms for the event. A reading
                // that goes back adds nothing.
                mPlayTime += unsigned(std::max(0, r.mPlayedMs - mLastRequestTime));
                mLastRequestTime = r.mPlayedMs;
                // The event is reported as heard once enough of it has played, and the flag keeps
                // this to a single report. One too short to get there is reported when it
                // finishes.
                if (mPlayTime > kRecordAfterMs && !(mFlags & kRecorded)) {
                    Manager::NotifyEventCompletion(mCurrent, false);
                    mFlags |= kRecorded;
                }
                if (mFlags & kPanned) {
                    SetInput(2, 32767);
                    mStream->SetAz(mObjects[0]->GetDMixOutput(0, SndBase::kDMixAzimuth));
                } else {
                    SetInput(2, 0);
                    mStream->SetAz(0);
                }
                const int v = GetVolForSpeaker(mSpeaker);
                SetInput(3, mRadioLevel);
                // The mixer's volume becomes a percentage: 16384 gives 50, and the full 32767
                // gives 99, as the fraction is cut off. With no object attached the stream is
                // silent.
                mStream->SetVolPercent(mAttached ? int(float(v) / 32768.0f * 100.0f) : 0);
                CheckNextEvent();
                break;
            }
            case 3:
                if (s) {
                    // The request is done, so the record loses its in-use mark and
                    // DropUnlockedSamples can drop it this same frame if no event holds it.
                    s->mReleased = Manager::Now();
                    s->mInUse = 0;
                }
                mLastRequestTime = 0;
                break;
            default: break;
            }
        }
        DropUnlockedSamples();
        mLastBusy = Manager::Now();
        return;
    }
    if (mPrevRequests > 0) {
        // The samples belonged to an event that IssuePlayback deleted for a missing phrase. There
        // is nothing to report or hold, so the stream is simply marked free.
        if (mCurrent == nullptr) {
            mPrevRequests = 0;
            mFlags &= ~(kHolding | kStreamBusy);
            return;
        }
        // A finish time of 0 means the end has not been handled yet, so the completion reports go
        // out once however many frames the event is then held.
        if (mCurrent->mFinishTime == 0) {
            mCurrent->mFinishTime = Manager::Now();
            if (!(mFlags & kRecorded)) {
                Manager::NotifyEventCompletion(mCurrent, false);
                mFlags |= kRecorded;
            }
            Manager::NotifyEventCompletion(mCurrent, true);
        }
        // While the result is zero or more the finished event is held. The busy flag stays set, so
        // ordinary events wait and only an interrupting one can take its place.
        if (Manager::IsEventDead(mCurrent) >= 0.0f) {
            mFlags |= kHolding | kStreamBusy;
            CheckNextEvent();
            return;
        }
        // With the previous count at 0 the next idle frame goes straight to CheckNextEvent, so a
        // new event starts no earlier than the frame after this one.
        mPrevRequests = 0;
        mLastBusy = Manager::Now();
        // The list is emptied before the event is deleted, since the release may drop records that
        // it still points to.
        ForgetSamples();
        ReleaseCurrent();
        mFlags &= ~(kHolding | kStreamBusy);
        return;
    }
    CheckNextEvent();
}

} // namespace Speech
