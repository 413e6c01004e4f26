/*
 * Turns each memory-card result into a task queued for the menu flow and, while the input log is
 * capturing, writes many of them to the log as a tag followed by their values. In a replay the
 * tags are read back once per update and the same results are handed to the memory-card manager
 * instead of coming from a card. The log holds no field names, so each reader must take its values
 * in the order and bit widths the writer used; a change on one side needs the same change on the
 * other. Tasks look up the flow through the single instance when they run, not when they are
 * queued.
 */
#include "save/zqf_memcard.h"

#include "data/dal_manager.h"
#include "save/memcard_manager.h"
#include "save/save_startup.h"

#include <strings.h>

#include <algorithm>

#include <cstdio>

namespace Uq::Memcard {

namespace {

constexpr JoylogChannel kMc = ZqfMemcardInterface::kJoylogChannel;
constexpr int kNameChars = 65;     // a recorded name's buffer: 64 characters at most
constexpr int kTextChars = 1024;   // a message's text or label, as the library's texts are formatted
constexpr u32 kMaxChoices = 8;     // labels a message keeps (the library's have three at most)

// Capture: one value, or a name bounded to what its replay's buffer takes.
void Put(u32 value, int bits) { Joylog::AddData(value, bits, kMc); }
// A null name is logged as an empty one. The buffer has the same 65 characters as GetName's, so
// both sides give the log the same bound.
void PutName(const char* name) {
    char text[kNameChars];
    std::snprintf(text, sizeof text, "%s", name ? name : "");
    Joylog::AddOrGetData(text, sizeof text, kMc);
}
void PutText(const char16_t* text) {
    u16 copy[kTextChars];
    int n = 0;
    // The test on n + 1 keeps the last unit for the terminator, so at most 1023 units of a text
    // are logged. A null text becomes an empty one.
    for (; text && text[n] && n + 1 < kTextChars; ++n) copy[n] = u16(text[n]);
    copy[n] = 0;
    Joylog::AddOrGetData(copy, kTextChars, kMc);
}

// Replay: the values in the order Put wrote them; a replay that has ended
// reads 0 and the caller stops.
int GetSigned(int bits) { return Joylog::GetSignedData(bits, kMc); }
u32 GetWord(int bits) { return Joylog::GetData(bits, kMc); }
// The text is emptied first, so it is terminated even if nothing is read. False means the replay
// ended during the read, and the caller must drop the result.
bool GetName(char (&text)[kNameChars]) {
    text[0] = 0;
    return Joylog::AddOrGetData(text, kNameChars, kMc) && Joylog::IsReplaying();
}
bool GetText(char16_t* text) {
    text[0] = 0;
    return Joylog::AddOrGetData(reinterpret_cast<u16*>(text), kTextChars, kMc) && Joylog::IsReplaying();
}

// A loaded buffer as runs of 32-bit words: a count of zero words, a count of
// words kept as they are, then those words, until every word is covered. A
// career's block is mostly zeros, and the log takes only about 2 KB of
// values per 30 ms.
u32 WordAt(const u8* bytes, u32 size, u32 word) {
    // Lowest byte first, whatever the machine's byte order. Bytes past the size count as zero:
    // with 5 bytes, word 1 holds only byte 4.
    u32 v = 0;
    for (u32 i = 0; i < 4 && word * 4 + i < size; ++i) v |= u32(bytes[word * 4 + i]) << (8 * i);
    return v;
}
// A null buffer is logged as size 0 with no runs, which GetBytes expects for a null buffer of its
// own.
void PutBytes(const u8* bytes, u32 size) {
    if (bytes == nullptr) size = 0;
    Put(size, 32);
    const u32 words = (size + 3) / 4;
    for (u32 at = 0; at < words;) {
        u32 zeros = 0;
        while (at + zeros < words && WordAt(bytes, size, at + zeros) == 0) ++zeros;
        // A kept run goes on over gaps of fewer than three zero words.
        u32 kept = 0;
        // A new run costs two count words, so only a gap of three or more zeros is worth a break.
        // Words 0 0 5 0 7 0 0 0 9 give zeros 2, kept 3 (5 0 7), then zeros 3, kept 1 (9).
        for (u32 i = at + zeros; i < words; ++i) {
            u32 gap = 0;
            while (i + gap < words && gap < 3 && WordAt(bytes, size, i + gap) == 0) ++gap;
            // Zeros that reach the end are not kept either; the next pass logs them as a run with
            // kept 0.
            if (gap == 3 || i + gap == words) break;
            i += gap;
            kept = i + 1 - (at + zeros);
        }
        Put(zeros, 32);
        Put(kept, 32);
        for (u32 i = 0; i < kept; ++i) Put(WordAt(bytes, size, at + zeros + i), 32);
        // Each pass moves on by at least one word: the first word is either zero and counted in
        // zeros, or not zero and kept.
        at += zeros + kept;
    }
}
// Fills out (size bytes; null: none) from the log. A recorded size other than
// the buffer's, or a run past its end, ends the replay and writes nothing past it.
bool GetBytes(u8* out, u32 size, const char* what) {
    if (out == nullptr) size = 0;
    const u32 recorded = GetWord(32);
    if (!Joylog::IsReplaying()) return false;
    // The size is compared before anything is written, because the runs only make sense for a
    // buffer of the recorded size.
    if (recorded != size) {
        Joylog::AbandonReplay("input log: a loaded %s of %u bytes was recorded; this replay's buffer holds %u", what,
                              recorded, size);
        return false;
    }
    const u32 words = (size + 3) / 4;
    for (u32 at = 0; at < words;) {
        const u32 zeros = GetWord(32), kept = GetWord(32);
        if (!Joylog::IsReplaying()) return false;
        // The order of the tests matters: zeros is bounded first, so words - at - zeros cannot
        // wrap below zero. A run of 0 and 0 would never advance and would loop for ever.
        if (zeros > words - at || kept > words - at - zeros || zeros + kept == 0) {
            Joylog::AbandonReplay("input log: a loaded %s's run of %u and %u words passes its %u bytes", what, zeros,
                                  kept, size);
            return false;
        }
        for (u32 i = 0; i < zeros; ++i, ++at)
            for (u32 b = 0; b < 4 && at * 4 + b < size; ++b) out[at * 4 + b] = 0;
        for (u32 i = 0; i < kept; ++i, ++at) {
            const u32 v = GetWord(32);
            // Undoes WordAt, lowest byte first. The size test drops the padding bytes of a last
            // partial word.
            for (u32 b = 0; b < 4 && at * 4 + b < size; ++b) out[at * 4 + b] = u8(v >> (8 * b));
        }
        // Reading the log's very last value may end the replay although the value is good, so a
        // replay that ran to its end is accepted here and an abandoned one is not.
        if (!Joylog::IsReplaying() && !Joylog::ReplayRanToEnd()) return false;
    }
    return true;
}

} // namespace

ZqfMemcardInterface* ZqfMemcardInterface::sInstance = nullptr;

// Copies the text and the labels, so the caller's pointers need not outlive the call. A null text
// or label becomes an empty string, and mLabels always has as many entries as choices.
MemcardMessage::MemcardMessage(const char16_t* text, u32 choices, const char16_t* const* labels)
    : mChoices(choices), mText(text ? text : u"") {
    for (u32 i = 0; i < choices; ++i) mLabels.emplace_back(labels && labels[i] ? labels[i] : u"");
    // The pointers are taken in a second loop, once mLabels has stopped growing: growth can move
    // the strings, and a short string's characters move with it.
    for (const std::u16string& l : mLabels) mLabelPointers.push_back(l.c_str());
}

// The flow may have gone between queueing and running. Then nothing would handle the result, so
// the command is ended here; with a flow, ending it is left to Run.
void MemcardTask::Execute() {
    mState = kInProgress;
    IMCStateManager* flow = ZqfMemcardInterface::sInstance ? ZqfMemcardInterface::sInstance->GetMCStateManager() : nullptr;
    if (flow) Run(*flow);
    else ZqfMemcardInterface::TaskDone();
}

ZqfMemcardInterface* ZqfMemcardInterface::CreateInstance() {
    if (sInstance == nullptr) sInstance = new ZqfMemcardInterface;
    return sInstance;
}

// An object built directly, without CreateInstance, also becomes the instance and replaces an
// earlier one.
ZqfMemcardInterface::ZqfMemcardInterface() { sInstance = this; }

ZqfMemcardInterface::~ZqfMemcardInterface() {
    // Clears the pointer only if it is still this object's, so destroying an older object does not
    // drop a newer one.
    if (sInstance == this) sInstance = nullptr;
}

// 0 is the profile, 1 the career, and other types give null. GetSaveTypeFromEntryName uses the
// result unchecked, so a larger kNumSaveTypes needs a file here too.
IMemcardFile* ZqfMemcardInterface::GetIMemcardFile(int type) {
    return type == 0 ? static_cast<IMemcardFile*>(&mProfile) : type == 1 ? &mCareer : nullptr;
}

// Compares only the prefix, ignoring case, and the lowest matching type wins. A null name and a
// name with no known prefix both give -2.
int ZqfMemcardInterface::GetSaveTypeFromEntryName(const char* name) {
    if (name == nullptr) return -2;
    for (int type = 0; type < kNumSaveTypes; ++type) {
        const char* prefix = GetIMemcardFile(type)->GetSaveTypePrefix();
        if (strncasecmp(name, prefix, std::char_traits<char>::length(prefix)) == 0) return type;
    }
    return -2;
}

// The leading :: reaches the global; without it the name would mean this method.
bool ZqfMemcardInterface::IsMemcardEnabled() const { return ::IsMemcardEnabled != 0; }

// Autosave counts as on only when the lookup succeeds and the value is not zero; a failed lookup
// means off.
bool ZqfMemcardInterface::IsAutoSaveEnabled() const {
    int on = 0;
    return gTheDALManager.GetInt(kDalAutosave, on) != 0 && on != 0;
}

bool ZqfMemcardInterface::GetGameVersionValid(int version) {
    int valid = 0;
    return gTheDALManager.GetInt(19011, valid, version) != 0 && valid != 0;
}

// Ends the command under the same id that Queue used, so the two must keep sharing kCommandId.
void ZqfMemcardInterface::TaskDone() { gTheDALManager.CancelCommand(nullptr, kCommandId); }

// Takes over the task: the caller must not touch it afterwards, since it may already be deleted on
// return.
void ZqfMemcardInterface::Queue(DLCommandObject* task) {
    // Without the queue's interface (no data-access manager made yet) the
    // manager would drop the command without deleting it.
    if (gTheDALManager.GetInterface(kCommandId / 1000) == nullptr) {
        delete task;
        return;
    }
    gTheDALManager.HandleCommand(task, kCommandId);
}

// Each result: recorded while capturing (the tag, then its arguments), then
// its task for the flow. While replaying the values arrive through
// EmulateMemoryCardLibrary, which has read them already.
void ZqfMemcardInterface::OnShowMessage(const char16_t* text, u32 choices, const char16_t* const* labels) {
    // Cut before logging, because the replay has room for kMaxChoices labels and abandons a record
    // with more.
    choices = std::min(choices, kMaxChoices);
    if (IsCapturing()) {
        Put(1, 8);
        PutText(text);
        Put(choices, 32);
        // One text is logged per choice even when labels is null, so the reader's loop over
        // choices stays in step.
        for (u32 i = 0; i < choices; ++i) PutText(labels ? labels[i] : nullptr);
    }
    Queue(new OnShowMessageTask(new MemcardMessage(text, choices, labels)));
}
void ZqfMemcardInterface::OnClearMessage() {
    if (IsCapturing()) Put(2, 8);
    Queue(new OnClearMessageTask);
}
// Forgets the flow without deleting it.
void ZqfMemcardInterface::OnExitFlow() { mStateManager = nullptr; }
void ZqfMemcardInterface::OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) {
    if (IsCapturing()) {
        Put(3, 8);
        // Sixteen bits are enough for a negative status because the replay reads it signed: -1 is
        // logged as 0xFFFF and comes back as -1.
        Put(u32(status), 16);
        // The results too, so a replayed check ends as the captured one did.
        Put(u32(results.mCard), 32);
        Put(results.mDataFound ? 1 : 0, 8);
        Put(results.mBlocksNeeded, 32);
    }
    Queue(new OnBootupCheckDoneTask(status, results));
}
void ZqfMemcardInterface::OnSaveCheckDone(int result, int status) { Queue(new OnSaveCheckDoneTask(result, status)); }
void ZqfMemcardInterface::OnSaveDone(const char* name) {
    // The comma operator runs left to right, so the tag is logged before the name. Function
    // arguments would give no such order.
    if (IsCapturing()) Put(5, 8), PutName(name);
    Queue(new OnSaveDoneTask(name));
}
// Only logs; no task is queued. The sizes let the replay make the same LoadReady call before the
// bytes arrive under tag 7.
void ZqfMemcardInterface::OnLoadReady(const char* name, u32 headerSize, u32 dataSize) {
    if (IsCapturing()) Put(6, 8), PutName(name), Put(headerSize, 32), Put(dataSize, 32);
}
// Logs the loaded bytes themselves, header first, so a replay needs no card. A null file is logged
// as two sizes of 0.
void ZqfMemcardInterface::OnCheckLoadedData(const IMemcardFile* file) {
    if (!IsCapturing()) return;
    Put(7, 8);
    PutBytes(file ? file->GetHeaderBuffer() : nullptr, file ? file->GetFileHeaderSize() : 0);
    PutBytes(file ? file->GetDataBuffer() : nullptr, file ? file->GetFileSaveSize() : 0);
}
void ZqfMemcardInterface::OnLoadDone(const char* name) {
    if (IsCapturing()) Put(8, 8), PutName(name);
    Queue(new OnLoadDoneTask(name));
}
void ZqfMemcardInterface::OnDeleteDone(const char* name) {
    if (IsCapturing()) Put(9, 8), PutName(name);
    Queue(new OnDeleteDoneTask(name));
}
void ZqfMemcardInterface::OnClearEntries() {
    if (IsCapturing()) Put(10, 8);
}
void ZqfMemcardInterface::OnFoundEntry(const TovimcIface::EntryInfo& e) {
    if (IsCapturing()) Put(11, 8), PutName(e.mName), Put(e.mFlags, 16), Put(e.mSize, 32), Put(e.mContentSize, 32);
}
void ZqfMemcardInterface::OnFindEntriesDone(int status) {
    if (IsCapturing()) Put(12, 8), Put(u32(status), 16);
    Queue(new OnFindEntriesDoneTask(status));
}
void ZqfMemcardInterface::OnRetry(int status) {
    if (IsCapturing()) Put(13, 8), Put(u32(status), 16);
}
void ZqfMemcardInterface::OnFailed(int result, int status) {
    // Status goes before result here, the reverse of OnCardChanged; cases 14 and 15 of the replay
    // follow each order.
    if (IsCapturing()) Put(14, 8), Put(u32(status), 16), Put(u32(result), 8);
    Queue(new OnFailedTask(result, status));
}
void ZqfMemcardInterface::OnCardChanged(int result, int status) {
    if (IsCapturing()) Put(15, 8), Put(u32(result), 8), Put(u32(status), 16);
    Queue(new OnCardChangedTask(result, status));
}
void ZqfMemcardInterface::OnCardChecked(const TovimcIface::CardInfo& info) {
    if (IsCapturing()) Put(16, 8), Put(u32(info.mCard), 32), Put(u32(info.mStatus), 16), Put(info.mValue1, 32),
        Put(info.mValue2, 32);
    Queue(new OnCardCheckedTask(info));
}
void ZqfMemcardInterface::OnCardRemoved() {
    if (IsCapturing()) Put(17, 8);
    Queue(new OnCardRemovedTask);
}
void ZqfMemcardInterface::OnSetAutosaveDone(int result, int status, int state) {
    if (IsCapturing()) Put(18, 8), Put(u32(result), 8), Put(u32(status), 16), Put(u32(state), 32);
    Queue(new OnSetAutosaveDoneTask(result, status, state));
}
// Reported to the flow as a failure with result 1 and status -1, and not logged.
void ZqfMemcardInterface::OnRefused() { Queue(new OnFailedTask(1, -1)); }
void ZqfMemcardInterface::OnReturnToMenuScreen(int result, int status) {
    if (IsCapturing()) Put(kTagReturnToMenu, 8), Put(u32(result), 8), Put(u32(status), 16);
}

// Tag 0 closes the results of one update. Without it the replay could not tell where to stop and
// would hand over later results too early.
void ZqfMemcardInterface::OnUpdateCapture() {
    if (IsCapturing()) Put(0, 8);
}

// Hands over results until the 0 that closes the update, or until the replay ends, which also
// reads as 0.
void ZqfMemcardInterface::OnUpdateLogReplay() {
    while (IsLogReplaying() && ReplayJoyOp() != 0) {
    }
}

int ZqfMemcardInterface::ReplayJoyOp() {
    if (!IsLogReplaying()) return 0;
    const int tag = int(GetWord(8));
    // Reading the tag can itself end the replay, so the state is checked again before the tag is
    // used.
    if (!IsLogReplaying()) return 0;
    EmulateMemoryCardLibrary(tag);
    return tag;
}

void ZqfMemcardInterface::EmulateMemoryCardLibrary(int tag) {
    MemcardManager* m = MemcardManager::spInstance;
    if (m == nullptr) {
        Joylog::AbandonReplay("input log: a memory-card result (%d) was recorded, and this replay has no memory-card "
                              "manager", tag);
        return;
    }
    // Scratch for the texts: every replayed text stays inside its buffer.
    static char16_t sText[kTextChars];
    // Static, since eight labels of 1024 two-byte units make 16 KB, a lot for the stack. The next
    // replayed message overwrites them, so ShowMessage's texts last only until then.
    static char16_t sLabels[kMaxChoices][kTextChars];
    char name[kNameChars];
    // True while the values just read can be used: the replay is still going, or it ended by using
    // up the log. An abandoned replay gives false.
    auto live = [] { return Joylog::IsReplaying() || Joylog::ReplayRanToEnd(); };
    switch (tag) {
    case 0: return;
    case 1: {
        if (!GetText(sText)) return;
        const u32 choices = GetWord(32);
        // Checked before the loop, since a larger count would run past labels and sLabels.
        if (choices > kMaxChoices) {
            Joylog::AbandonReplay("input log: a memory-card message of %u choices was recorded (at most %u)", choices,
                                  kMaxChoices);
            return;
        }
        const char16_t* labels[kMaxChoices] = {};
        for (u32 i = 0; i < choices; ++i) {
            if (!GetText(sLabels[i])) return;
            labels[i] = sLabels[i];
        }
        m->ShowMessage(sText, int(choices), labels);
        return;
    }
    case 2: m->ClearMessage(); return;
    case 3: {
        const int status = GetSigned(16);
        TovimcIface::BootupCheckResults r;
        r.mCard = GetSigned(32);
        r.mDataFound = GetWord(8) != 0;
        r.mBlocksNeeded = GetWord(32);
        // One check after the last value covers all the reads before it: a replay that has been
        // abandoned does not become live again.
        if (live()) m->BootupCheckDone(status, r);
        return;
    }
    case 5:
        if (GetName(name)) m->SaveDone(name);
        return;
    case 6: {
        if (!GetName(name)) return;
        const u32 header = GetWord(32), data = GetWord(32);
        // LoadReady fills these in, but they are not used here; case 7 asks the current file for
        // its buffers.
        u8* h = nullptr;
        u8* d = nullptr;
        if (live()) m->LoadReady(name, header, data, &h, &d);
        return;
    }
    case 7: {
        IMemcardFile* file = m->GetCurrentFile();
        // The header is read before the data block, as it was logged. If it fails, the || skips
        // the data block and the loaded data is not checked.
        if (!GetBytes(file ? file->GetHeaderBuffer() : nullptr, file ? file->GetFileHeaderSize() : 0, "header") ||
            !GetBytes(file ? file->GetDataBuffer() : nullptr, file ? file->GetFileSaveSize() : 0, "data block"))
            return;
        m->CheckLoadedData("", file ? file->GetDataBuffer() : nullptr);
        return;
    }
    case 8:
        if (GetName(name)) m->LoadDone(name);
        return;
    case 9:
        if (GetName(name)) m->DeleteDone(name);
        return;
    case 10: m->ClearEntries(); return;
    case 11: {
        TovimcIface::EntryInfo e;
        if (!GetName(name)) return;
        // The precision cuts the name to what the entry's field holds, leaving room for the
        // terminator.
        std::snprintf(e.mName, sizeof e.mName, "%.*s", int(sizeof e.mName - 1), name);
        e.mFlags = GetWord(16);
        e.mSize = GetWord(32);
        e.mContentSize = GetWord(32);
        if (live()) m->FoundEntry(e);
        return;
    }
    case 12: {
        const int status = GetSigned(16);
        if (live()) m->FindEntriesDone(status);
        return;
    }
    case 13: {
        const int status = GetSigned(16);
        if (live()) m->Retry(status);
        return;
    }
    case 14: {
        const int status = GetSigned(16);
        const int result = GetSigned(8);
        if (live()) m->Failed(result, status);
        return;
    }
    case 15: {
        const int result = GetSigned(8);
        const int status = GetSigned(16);
        // The one result passed to this object's own method, which queues the task; the others go
        // through the manager.
        if (live()) OnCardChanged(result, status);
        return;
    }
    case 16: {
        TovimcIface::CardInfo info;
        info.mCard = GetSigned(32);
        info.mStatus = GetSigned(16);
        info.mValue1 = GetWord(32);
        info.mValue2 = GetWord(32);
        if (live()) m->CardChecked(info);
        return;
    }
    case 17: m->CardRemoved(); return;
    case 18: {
        const int result = GetSigned(8);
        const int status = GetSigned(16);
        const int state = GetSigned(32);
        if (live()) m->SetAutosaveDone(result, status, state);
        return;
    }
    case kTagReturnToMenu: {
        const int result = GetSigned(8);
        const int status = GetSigned(16);
        if (live()) m->ReturnToMenuScreen(result, status);
        return;
    }
    default:
        // Its arguments are unknown: what follows cannot be read in step.
        Joylog::AbandonReplay("input log: memory-card result %d is not one this build records", tag);
        return;
    }
}
// Queues the task without logging it, as OnSetMonitorDone does.
void ZqfMemcardInterface::OnSetActiveCardDone(int result, int status) {
    Queue(new OnSetActiveCardDoneTask(result, status));
}
void ZqfMemcardInterface::OnSetMonitorDone(int status, int state) { Queue(new OnSetMonitorDoneTask(status, state)); }

} // namespace Uq::Memcard
