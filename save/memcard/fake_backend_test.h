// A scripted stand-in for the library's back end: tests post its messages
// themselves, or let it answer as the flash memory would, keeping files in
// memory. Every request, write and reply is recorded.
#pragma once
#include "save/memcard/memcard_interface.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace TovimcTest {

// Answers the memory-card client in place of a real card: requests come in through the Interface
// methods, and messages go back one at a time through GetMessage, from a queue. With mAuto off, a
// test fills that queue itself through Post and its variants. With it on, the save, load, find and
// mount requests queue the message that leads to the next step, and SendMessage does the same for
// the client's replies. Files stay in mFiles under their names, so a load reads back what an
// earlier save wrote. FakeGame, on the other side, catches what the client passes on.
class FakeBackEnd : public Tovimc::Interface {
public:
    static constexpr u32 kSector = 16384;
    static constexpr u32 kDriverHead = 8;

    bool mAuto = false; // answer requests as the flash memory would
    std::deque<Tovimc::REVMessage> mQueue;
    // Runs in step with mQueue: a push or pop on one needs the same on the other, or names end up
    // on the wrong messages. GetMessage joins the two again.
    std::deque<std::string> mQueueNames; // each message's entry name
    std::vector<int> mReplies;
    std::vector<std::vector<u8>> mWrites;
    std::vector<std::string> mCalls;
    std::map<std::string, std::vector<u8>> mFiles; // content padded to whole sectors
    std::map<std::string, u32> mContent;           // bytes written
    Tovimc::FileInfo mLastInfo;
    int mLastSaveType = -1;
    // Lets a test report a length that disagrees with the allocated size in the file's header,
    // which HandleLoad refuses.
    u32 mReportLength = 0; // not 0: the length a find reports, whatever is stored
    u32 mLastBlocks = 0;

    // Result and status default to 0, success. The empty name keeps both queues the same length.
    // Callers fill in the other fields through mQueue.back(), so that must come before the next
    // Post.
    void Post(u32 id, u32 result = 0, u32 status = 0) {
        Tovimc::REVMessage m;
        m.mId = id;
        m.mResult = result;
        m.mStatus = status;
        m.mCard = Tovimc::kCardFlash;
        mQueue.push_back(m);
        mQueueNames.emplace_back();
    }
    void PostGuideline(u32 number, const char16_t* text = u"text") {
        Post(Tovimc::kMsgGuidelines);
        mQueue.back().mTextId = number;
        mQueue.back().mText = text;
    }
    void PostEntry(u32 id, const char* name, u32 length) {
        Post(id);
        mQueueNames.back() = name;
        mQueue.back().mLength = length;
    }

    int AddRef() override { return 1; }
    int Release() override { return 0; }
    void TrcStartGame(const Tovimc::StartGameInfo& info) override {
        mCalls.push_back("start");
        mLastBlocks = info.mBlocksNeeded;
    }
    void TrcCardExists(Tovimc::CardID) override { mCalls.push_back("exists"); }
    void TrcGetCardInfo(Tovimc::CardID) override { mCalls.push_back("cardinfo"); }
    void TrcLoadFile(Tovimc::CardID, const Tovimc::FileInfo& info) override {
        mCalls.push_back("load");
        if (!mAuto) return;
        auto it = mFiles.find(info.mName);
        // A name that is not stored ends the load at once with back-end status 13, which
        // TranslateStatus turns into the public 9.
        if (it == mFiles.end()) return Post(Tovimc::kMsgLoadDone, 1, 13);
        mReading = &it->second;
        mReadAt = 0;
        Post(Tovimc::kMsgReadNow);
        // The handle is only a token: Read, Write and Seek ignore it and work on mReading, mReadAt
        // and mSaved.
        mQueue.back().mHandle = this;
    }
    void TrcSaveFile(Tovimc::CardID, const Tovimc::FileInfo& info, int saveType, u32 blocks, u32) override {
        mCalls.push_back(saveType ? "save" : "savecheck");
        mLastInfo = info;
        mLastSaveType = saveType;
        mLastBlocks = blocks;
        mSaving = info.mName ? info.mName : "";
        mSaved.clear();
        if (!mAuto) return;
        if (saveType == 0) return Post(Tovimc::kMsgSaveCheckDone);
        // Open goes before WriteNow, since the client takes its handle from the first and writes
        // with it on the second.
        Post(Tovimc::kMsgOpen);
        mQueue.back().mHandle = this;
        Post(Tovimc::kMsgWriteNow);
    }
    void TrcDeleteFile(Tovimc::CardID, const Tovimc::FileInfo&) override { mCalls.push_back("delete"); }
    void TrcListFiles(Tovimc::CardID, const Tovimc::FileInfo&, int) override { mCalls.push_back("list"); }
    void Read(Tovimc::OpenFileDescriptor, void* buffer, u32 length) override {
        // Hands out no more than is left: with 16384 bytes stored and mReadAt at 16380, a request
        // for 28 gives 4. The client compares that count with what it asked for and reports the
        // file as cut short.
        const u32 n = mReading ? std::min<u32>(length, u32(mReading->size()) - mReadAt) : 0;
        if (n) std::memcpy(buffer, mReading->data() + mReadAt, n);
        mReadAt += n;
        Post(Tovimc::kMsgRead);
        mQueue.back().mValue1 = n;
    }
    void Write(Tovimc::OpenFileDescriptor, const void* buffer, u32 length) override {
        const u8* p = static_cast<const u8*>(buffer);
        mWrites.emplace_back(p, p + length);
        mSaved.insert(mSaved.end(), p, p + length);
        if (mAuto) {
            Post(Tovimc::kMsgWrite);
            mQueue.back().mValue1 = length;
        }
    }
    void Seek(Tovimc::OpenFileDescriptor, u32 offset, int) override {
        mReadAt = offset;
        Post(Tovimc::kMsgSeek);
    }
    void FindFile(Tovimc::CardID, const char*, const char* pattern) override {
        mCalls.push_back("find");
        if (!mAuto) return;
        auto it = mFiles.find(pattern);
        if (it != mFiles.end()) PostEntry(Tovimc::kMsgEntryFound, it->first.c_str(),
                                          mReportLength ? mReportLength : u32(it->second.size()));
        Post(Tovimc::kMsgFindEnd);
    }
    const Tovimc::REVMessage* GetMessage(int) override {
        if (mQueue.empty()) return nullptr;
        // Copied out before the pop, so the pointer returned holds until the next call even when
        // the client's handler causes more messages to be queued.
        mCurrent = mQueue.front();
        mCurrentName = mQueueNames.front();
        mQueue.pop_front();
        mQueueNames.pop_front();
        mCurrent.mName = mCurrentName.c_str();
        return &mCurrent;
    }
    void SendMessage(Tovimc::UserMessage reply, int) override {
        mReplies.push_back(reply);
        if (!mAuto) return;
        if (reply == Tovimc::kReplyWritesDone) {
            mContent[mSaving] = u32(mSaved.size());
            // Rounds the content plus the 8 driver bytes up to whole sectors: 16376 bytes fill
            // one, 16377 need two, or 32768 bytes. CalcFileBlocks rounds alike, so the allocated
            // size the client writes into a file matches the length a later find reports.
            mSaved.resize((mSaved.size() + kDriverHead + kSector - 1) / kSector * kSector, 0);
            mFiles[mSaving] = mSaved;
            Post(Tovimc::kMsgSaveDone);
        } else if (reply == Tovimc::kReplyReadsDone) {
            Post(Tovimc::kMsgVerify);
        } else if (reply == Tovimc::kReplyDataGood) {
            Post(Tovimc::kMsgLoadDone);
        } else if (reply == Tovimc::kReplyDataBad) {
            Post(Tovimc::kMsgLoadDone, 1, 16);
        }
    }
    u32 GetBlockSize(Tovimc::CardID) override { return kSector; }
    u32 CalcFileBlocks(Tovimc::CardID, const Tovimc::FileInfo& info) override {
        return (info.mSize + kDriverHead + kSector - 1) / kSector;
    }
    void Mount(Tovimc::CardID) override {
        mCalls.push_back("mount");
        if (mAuto) Post(Tovimc::kMsgMount);
    }
    void Unmount(Tovimc::CardID) override {
        mCalls.push_back("unmount");
        if (mAuto) Post(Tovimc::kMsgUnmount);
    }
    bool CheckForAutosaveCardRemoval() override { return false; }
    void ResetAutosaveCardDetection() override {}
    void ClearTask() override {}

    // Runs the library until the back end has nothing more to say.
    template <class Impl> void Drain(Impl& impl, int limit = 100) {
        while (limit-- > 0 && impl.CurrentOperation() != 0) impl.Update(16);
    }

private:
    Tovimc::REVMessage mCurrent;
    std::string mCurrentName;
    std::string mSaving;
    std::vector<u8> mSaved;
    // Points into mFiles. Map nodes stay put when other files are added, so saving under another
    // name does not disturb it.
    std::vector<u8>* mReading = nullptr;
    u32 mReadAt = 0;
};

// The game's side and the task manager's, recording what reaches them.
struct FakeGame : TovimcIface::IGameInterface, TovimcIface::ITaskSteps {
    struct Completion {
        int mResult, mStatus;
        void* mData;
    };
    std::vector<Completion> mCompleted;
    std::vector<TovimcIface::EntryInfo> mEntries;
    std::vector<std::u16string> mShown;
    int mCleared = 0, mEntryClears = 0, mLoadReadies = 0;
    // Left null, LoadReady answers false, and a load without the caller's own buffers is refused.
    bool (*mLoadReady)(const char*, u32, u32, u8**, u8**) = nullptr;
    // True means the data is bad; left null, any data passes.
    bool (*mCheck)(const char*, const u8*) = nullptr;
    u32 mFilter = 0;

    void ShowMessage(const char16_t* text, int, const char16_t* const*) override {
        mShown.emplace_back(text ? text : u"");
    }
    void ClearMessage() override { ++mCleared; }
    bool LoadReady(const char* name, u32 h, u32 d, u8** header, u8** data) override {
        ++mLoadReadies;
        return mLoadReady && mLoadReady(name, h, d, header, data);
    }
    bool CheckLoadedData(const char* name, const u8* data) override { return mCheck && mCheck(name, data); }
    void CardRemoved() override {}
    void CompleteTask(int result, int status, void* data) override { mCompleted.push_back({result, status, data}); }
    void FoundEntry(const TovimcIface::EntryInfo& entry) override { mEntries.push_back(entry); }
    void ClearEntries() override { ++mEntryClears; }
    u32 FilterGuidelinesMessage(u32, int) override { return mFilter; }
};

} // namespace TovimcTest
