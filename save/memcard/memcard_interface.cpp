/*
 * Drives the memory card for the game, one operation at a time. A public call such as Save or Load
 * records its arguments, sets mOperation and sends the back end a request; Update then fetches a
 * message per call and passes it to that operation's handler, which sends the next request or ends
 * the task. Saved files carry a header with sizes and checksums, built by Save and tested in
 * HandleLoad before the data is accepted. Guidelines decides whether a back-end message is shown
 * or answered silently. SetActiveCard comes before a save, since the file's allocated size depends
 * on the card.
 */
#include "save/memcard/memcard_interface.h"

#include "platform/os_report.h"
#include "platform/os_report_error.h"
#include "save/memcard/card_words.h"
#include "save/memcard/tovimc_utils.h"

#include <cstring>

namespace TovimcIface {

namespace {

using CardWords::Put32;
using CardWords::Get32;

// Indexed by the back end's status: 13 becomes 9, 16 becomes 8 and 25 becomes 17. TranslateStatus
// tests against the same 27, so a change of length must be made in both places.
constexpr int kStatusTable[27] = {0, 1, 2, 4, 5, 6, -1, 6, 11, 12, 13, 14, 9, 9,
                                  7, 7, 8, 9, 7, 7, 15, 10, 8, 3, 7, 17, 7};

// The guideline messages the game may hide: their group and the answer
// given in the player's place.
struct Guideline {
    // A message whose number has no row here cannot be hidden. For the others, mGroup is tested
    // against the hidden bits and mSilentReply is sent as the UserMessage.
    u32 mNumber, mGroup, mSilentReply;
};
constexpr Guideline kGuidelines[] = {
    {24, 0x100, 11},   {25, 0x100, 11},   {26, 0x100, 10},  {27, 0x200, 8},   {28, 0x800, 11},
    {29, 0x8000, 11},  {35, 0x8000, 11},  {37, 0x20000, 8}, {38, 0x80000, 11}, {48, 0x10000, 11},
    {49, 0x4, 11},     {61, 0x1000, 10},  {62, 0x2000, 8},
};

constexpr u32 kSaveInProgress = 27;   // guideline number: the console must not be reset
constexpr u32 kDeleteInProgress = 37; // guideline number
constexpr u32 kBackEndLowSpace = 25;  // the card lacks space for the game's files

// Copies at most n characters and always terminates.
void CopyName(char* out, const char* in, unsigned n) {
    // A null name gives an empty string. The buffer needs n + 1 characters, the last for the
    // terminator.
    unsigned i = 0;
    for (; in && in[i] && i < n; ++i) out[i] = in[i];
    out[i] = '\0';
}

} // namespace

// The order fixes each word's place in the file, and Read must list the same one. mSelfSum comes
// last, at byte 24, so that a sum over the first 24 bytes covers all the other fields.
void FileHeader::Write(u8 out[kSize]) const {
    const u32 f[7] = {mMagic, mAllocatedSize, mHeaderSize, mDataSize, mHeaderSum, mDataSum, mSelfSum};
    for (int i = 0; i < 7; ++i) Put32(out + 4 * i, f[i]);
}

void FileHeader::Read(const u8 in[kSize]) {
    u32* f[7] = {&mMagic, &mAllocatedSize, &mHeaderSize, &mDataSize, &mHeaderSum, &mDataSum, &mSelfSum};
    for (int i = 0; i < 7; ++i) *f[i] = Get32(in + 4 * i);
}

int TranslateResult(u32 backEnd) { return backEnd <= 4 ? int(backEnd) : 5; }

int TranslateStatus(u32 backEnd) { return backEnd < 27 ? kStatusTable[backEnd] : -1; }

Tovimc::CardID ToBackEndCard(int publicCard) {
    switch (publicCard) {
    case kCard16: return 0x10000u;
    case kCard256: return 0x20000u;
    case kCardFlash: return 0x30000u;
    default: return Tovimc::kCardNone;
    }
}

int ToPublicCard(Tovimc::CardID card) {
    if (card == Tovimc::kCardNone) return -1;
    // The public value is a bit four places further up for each channel: 0x10000 gives 0x10 and
    // 0x20000 gives 0x100. Channel 3 is answered with its own constant, and from 8 on the shift
    // would pass the end of an int, hence -1.
    const u32 channel = card >> 16;
    if (channel == 3) return kCardFlash;
    return channel < 8 ? 1 << (4 * channel) : -1;
}

MemcardInterfaceImpl::MemcardInterfaceImpl(Tovimc::Interface* backEnd, IGameInterface* game, ITaskSteps* steps,
                                           const GameInfo& info)
    : mBackEnd(backEnd), mGame(game), mSteps(steps), mGameFlag(info.mFlag) {
    std::memcpy(mTitle, info.mTitle, sizeof mTitle);
    mTitle[32] = 0;
}

Tovimc::CardID MemcardInterfaceImpl::Card(int publicCard) const {
    return publicCard == kCardActive ? mActiveCard : ToBackEndCard(publicCard);
}

void MemcardInterfaceImpl::SetName(const char* name) {
    CopyName(mName, name, kNameChars);
    // Wipes what the last operation left, so the size, permission and texts have to be set after
    // this call, not before. The name points to mName, which must stay as it is while the request
    // runs.
    mFileInfo = Tovimc::FileInfo();
    mFileInfo.mName = mName;
    mFileInfo.mTitle = mTitle;
    mFileInfo.mFlag = mGameFlag;
}

u32 MemcardInterfaceImpl::CalcSaveSize(const SaveInfo& info) {
    Tovimc::FileInfo file;
    file.mName = mName;
    file.mSize = FileHeader::kSize + info.mHeaderSize + info.mDataSize;
    file.mPermission = info.mPermission;
    return mBackEnd->CalcFileBlocks(mActiveCard, file);
}

void MemcardInterfaceImpl::BootupCheck(const BootupCheckParams& params) {
    mBlocksNeeded = mFileCount = 0;
    for (int i = 0; i < params.mRequestCount; ++i) {
        const SaveReq* r = params.mRequests[i];
        // Empty slots and files of no size take no space and are not counted. A request for 3
        // files of 2 blocks and one for a single file of 5 give 11 blocks and 4 files.
        if (r == nullptr || r->mInfo == nullptr || r->mInfo->mHeaderSize + r->mInfo->mDataSize == 0) continue;
        mBlocksNeeded += CalcSaveSize(*r->mInfo) * u32(r->mCount);
        mFileCount += u32(r->mCount);
    }
    CopyName(mPattern, params.mName, kNameChars);
    CopyName(mPattern2, "C*", kNameChars);
    SetName("*");
    if (params.mRequestCount > 0 && params.mRequests[0] && params.mRequests[0]->mInfo)
        mFileInfo.mSaveText1 = params.mRequests[0]->mInfo->mTypeName;
    mFileInfo.mSaveText2 = params.mComment;
    mStartInfo = Tovimc::StartGameInfo();
    mStartInfo.mFile = mFileInfo;
    mStartInfo.mBlocksNeeded = mBlocksNeeded;
    mStartInfo.mCard = (params.mCard & kCardFlash) ? Tovimc::kCardFlash : Tovimc::kCardNone;
    mStartInfo.mFlag = mGameFlag;
    mStartInfo.mFileCount = mFileCount;
    mFound = false;
    mOperation = kOpBootupCheck;
    mBackEnd->TrcStartGame(mStartInfo);
}

void MemcardInterfaceImpl::CheckCard(int card) {
    mCardInfo.Clear();
    mOperation = kOpCardCheck;
    mBackEnd->TrcGetCardInfo(Card(card));
}

void MemcardInterfaceImpl::SetActiveCard(int card) {
    mActiveCard = Card(card);
    // Save multiplies by this to get the allocated size, so the card has to be set before the
    // first save and again when it changes.
    mBlockSize = mBackEnd->GetBlockSize(mActiveCard);
}

void MemcardInterfaceImpl::SaveCheck(const char* name, int count, SaveReq** requests) {
    mBlocksNeeded = mFileCount = 0;
    for (int i = 0; i < count; ++i) {
        if (requests[i] == nullptr || requests[i]->mInfo == nullptr) continue;
        mBlocksNeeded += CalcSaveSize(*requests[i]->mInfo) * u32(requests[i]->mCount);
        mFileCount += u32(requests[i]->mCount);
    }
    SetName(name);
    if (count > 0 && requests[0] && requests[0]->mInfo) {
        const SaveInfo& info = *requests[0]->mInfo;
        mFileInfo.mSize = FileHeader::kSize + info.mHeaderSize + info.mDataSize;
        mFileInfo.mPermission = info.mPermission;
        mFileInfo.mSaveText1 = info.mTypeName;
        mFileInfo.mDisplayName = info.mDisplayName;
        mFileInfo.mSaveText2 = info.mComment;
    }
    mFileInfo.mFlag = count > 1 ? 1 : 0;
    mOperation = kOpSaveCheck;
    mBackEnd->TrcSaveFile(mActiveCard, mFileInfo, 0, mBlocksNeeded, mFileCount);
}

void MemcardInterfaceImpl::Save(const char* name, const u8* header, const u8* data, const SaveInfo* info) {
    mOperation = kOpSave;
    if (name == nullptr || std::strlen(name) > kNameChars || info == nullptr) {
        OSReport("memcard: save refused: no file description or a name past %u characters\n", kNameChars);
        // Cleared first, so the operation is already over when CompleteTask runs. No request has
        // gone out, so no message would come to end it later.
        mOperation = kOpNone;
        mSteps->CompleteTask(1, 7, nullptr);
        return;
    }
    SetName(name);
    mFileInfo.mSize = FileHeader::kSize + info->mHeaderSize + info->mDataSize;
    mFileInfo.mPermission = info->mPermission;
    mFileInfo.mSaveText1 = info->mTypeName;
    mFileInfo.mDisplayName = info->mDisplayName;
    mFileInfo.mSaveText2 = info->mComment;
    // A part of size 0 becomes null, and HandleSave passes over null parts. The buffers are not
    // copied: the caller keeps them until the save completes.
    mSaveHeader = info->mHeaderSize ? header : nullptr;
    mSaveData = info->mDataSize ? data : nullptr;
    mFileHeader.Clear();
    mFileHeader.mMagic = FileHeader::kMagic;
    // Whole blocks in bytes, not the file's own size: 2 blocks of 16384 give 32768. HandleLoad
    // compares this with the length the card reports.
    mFileHeader.mAllocatedSize = mBackEnd->CalcFileBlocks(mActiveCard, mFileInfo) * mBlockSize;
    mFileHeader.mHeaderSize = info->mHeaderSize;
    mFileHeader.mDataSize = info->mDataSize;
    mFileHeader.mHeaderSum = mSaveHeader ? TovimcUtils::Crc32(mSaveHeader, info->mHeaderSize) : 0;
    mFileHeader.mDataSum = mSaveData ? TovimcUtils::Crc32(mSaveData, info->mDataSize) : 0;
    // Written twice: the first pass lays out the six words that the checksum covers, the second
    // adds the checksum itself.
    mFileHeader.Write(mRawHeader);
    mFileHeader.mSelfSum = TovimcUtils::Crc32(mRawHeader, 24);
    mFileHeader.Write(mRawHeader);
    mHandle = nullptr;
    mStep = 0;
    mBackEnd->TrcSaveFile(mActiveCard, mFileInfo, 1, 0, 0);
}

void MemcardInterfaceImpl::Load(const char* name, u8* header, u32 headerSize, u8* data, u32 dataSize) {
    SetName(name);
    mGameCheck = false;
    mHeader = header;
    mData = data;
    // A null buffer gets capacity 0 whatever size was passed. With both null, LoadReady is asked
    // for buffers once the file's sizes are known.
    mHeaderCap = header ? headerSize : 0;
    mDataCap = data ? dataSize : 0;
    mFileHeader.Clear();
    mLoadedFileSize = 0;
    mCorrupt = false;
    mStep = 0;
    mOperation = kOpLoad;
    // The file's length is looked up first, on a mounted card: mount, find, unmount, and only then
    // the load request itself, which HandleLoad sends.
    mBackEnd->Mount(mActiveCard);
}

void MemcardInterfaceImpl::Delete(const char* name) {
    SetName(name);
    mOperation = kOpDelete;
    mDeleteMode = 25;
    mBackEnd->TrcDeleteFile(mActiveCard, mFileInfo);
}

void MemcardInterfaceImpl::FindEntries(const char* pattern) {
    CopyName(mPattern, pattern, kNameChars);
    SetName("*");
    mFound = false;
    mEntry.Clear();
    mSteps->ClearEntries();
    mOperation = kOpFindEntries;
    mBackEnd->TrcListFiles(mActiveCard, mFileInfo, 0);
}

void MemcardInterfaceImpl::SetAutosave(int state, int count, SaveReq** requests, const char* name, int card) {
    mAutosaveCard = Card(card);
    // Any state but 1 turns autosave off, and the task ends at once with the state passed back as
    // its data.
    if (state != 1) {
        mAutosaveActive = false;
        mSteps->CompleteTask(0, 0, reinterpret_cast<void*>(static_cast<intptr_t>(state)));
        return;
    }
    mAutosaveActive = true;
    if (count == 0) {
        mOperation = kOpAutosave;
        mBackEnd->TrcCardExists(mAutosaveCard);
        return;
    }
    // SaveCheck works on mActiveCard, so the autosave card takes its place for the call and the
    // old one is put back after.
    const Tovimc::CardID active = mActiveCard;
    mActiveCard = mAutosaveCard;
    SaveCheck(name ? name : "", count, requests);
    mActiveCard = active;
    // SaveCheck has set kOpSaveCheck. This must come after it, or the answer would go to
    // HandleSave and not to HandleAutosave.
    mOperation = kOpAutosave;
}

u32 MemcardInterfaceImpl::Update(int ms) {
    if (mOperation == kOpNone) return 0;
    const Tovimc::REVMessage* m = mBackEnd->GetMessage(ms);
    if (m != nullptr) {
        const Tovimc::REVMessage message = *m; // the back end may reuse its record once answered
        switch (mOperation) {
        case kOpCardCheck: HandleCardCheck(message); break;
        case kOpBootupCheck: HandleBootup(message); break;
        case kOpSaveCheck:
        case kOpSave: HandleSave(message); break;
        case kOpLoad: HandleLoad(message); break;
        case kOpDelete: HandleDelete(message); break;
        case kOpFindEntries: HandleFind(message); break;
        case kOpAutosave: HandleAutosave(message); break;
        default: break;
        }
    }
    return mOperation;
}

void MemcardInterfaceImpl::EndOperation() {
    mResettable = true;
    mOperation = kOpNone;
    if (mMessageShown) ClearShownMessage();
}

void MemcardInterfaceImpl::Complete(const Tovimc::REVMessage& m, void* data) {
    // The operation is closed before the task is told, so that CompleteTask may start the next one
    // without it being wiped here.
    EndOperation();
    mSteps->CompleteTask(TranslateResult(m.mResult), TranslateStatus(m.mStatus), data);
    // Tested on the back end's own numbers, which become the public 1, 2 and 3.
    if (mAutosaveActive && (m.mStatus == 1 || m.mStatus == 2 || m.mStatus == 23)) DisableAutosave();
}

void MemcardInterfaceImpl::DisableAutosave() {
    mAutosaveActive = false;
    mBackEnd->ResetAutosaveCardDetection();
    mHidden &= ~0x100u;
    mForced &= ~0x100u;
    mGame->CardRemoved();
}

void MemcardInterfaceImpl::HandleCardCheck(const Tovimc::REVMessage& m) {
    if (m.mId == Tovimc::kMsgGuidelines) {
        mResettable = true;
        Guidelines(m);
    } else if (m.mId == Tovimc::kMsgCardInfo) {
        mCardInfo.mCard = ToPublicCard(m.mCard);
        mCardInfo.mStatus = TranslateStatus(m.mStatus);
        mCardInfo.mValue1 = m.mValue1;
        mCardInfo.mValue2 = m.mValue2;
        // The task gets a pointer to the member, not a copy: the next CheckCard clears it.
        Complete(m, &mCardInfo);
    }
}

void MemcardInterfaceImpl::HandleBootup(const Tovimc::REVMessage& m) {
    switch (m.mId) {
    case Tovimc::kMsgSpaceCheckEntry:
        if (TovimcUtils::Wildcard(m.mName, mPattern) || TovimcUtils::Wildcard(m.mName, mPattern2)) {
            mFound = true;
            mBackEnd->SendMessage(Tovimc::kReplyOurs, 0);
        } else {
            mBackEnd->SendMessage(Tovimc::kReplyNotOurs, 0);
        }
        break;
    case Tovimc::kMsgStartGame:
        mBootResults.mCard = ToPublicCard(m.mCard);
        mBootResults.mDataFound = mFound;
        mBootResults.mBlocksNeeded = m.mStatus == kBackEndLowSpace ? mBlocksNeeded : 0;
        Complete(m, &mBootResults);
        break;
    case Tovimc::kMsgGuidelines:
        mResettable = true;
        Guidelines(m);
        break;
    default: break;
    }
}

void MemcardInterfaceImpl::HandleSave(const Tovimc::REVMessage& m) {
    switch (m.mId) {
    case Tovimc::kMsgOpen: mHandle = m.mHandle; break;
    case Tovimc::kMsgWriteNow:
        // mStep names the last write sent: 0 the file header, 1 the game header, 2 the data block;
        // 3 means the file is complete. Without a game header it goes 0, 2, 3.
        mStep = 0;
        mBackEnd->Write(mHandle, mRawHeader, FileHeader::kSize);
        break;
    case Tovimc::kMsgWrite:
        // The header, the game header, the data block, each after the last
        // write finished; a part the file does not have is passed over.
        if (mStep == 0 && mSaveHeader) {
            mStep = 1;
            mBackEnd->Write(mHandle, mSaveHeader, mFileHeader.mHeaderSize);
        } else if (mStep <= 1 && mSaveData) {
            mStep = 2;
            mBackEnd->Write(mHandle, mSaveData, mFileHeader.mDataSize);
        } else {
            mStep = 3;
            mBackEnd->SendMessage(Tovimc::kReplyWritesDone, 0);
        }
        break;
    case Tovimc::kMsgSaveCheckDone:
    case Tovimc::kMsgSaveDone:
        mSaveHeader = mSaveData = nullptr;
        Complete(m, nullptr);
        break;
    case Tovimc::kMsgGuidelines:
        if (m.mTextId == kSaveInProgress) {
            mResettable = false;
        } else {
            mResettable = true;
            if (mMessageShown) ClearShownMessage();
        }
        Guidelines(m);
        break;
    default: break;
    }
}

void MemcardInterfaceImpl::FailLoad(unsigned offset, const char* fault) {
    // A fault of the player's saved data: an error, told on stderr.
    OSReportError("memcard: %s @0x%X: %s; the file is not loaded\n", mName, offset, fault);
    // Only noted here. The exchange with the back end must still run its course, so a failed read
    // goes on to send kReplyReadsDone, and kMsgVerify then answers kReplyDataBad.
    mCorrupt = true;
}

void MemcardInterfaceImpl::HandleLoad(const Tovimc::REVMessage& m) {
    switch (m.mId) {
    case Tovimc::kMsgMount:
        if (m.mResult != 0) {
            // A failed mount skips the find but still goes on to the load request, whose
            // kMsgLoadDone is what ends the operation.
            mLoadedFileSize = 0;
            mBackEnd->Unmount(mActiveCard);
        } else {
            mBackEnd->FindFile(mActiveCard, nullptr, mName);
        }
        break;
    case Tovimc::kMsgEntryFound: mLoadedFileSize = m.mLength; break;
    case Tovimc::kMsgFindEnd: mBackEnd->Unmount(mActiveCard); break;
    case Tovimc::kMsgUnmount: mBackEnd->TrcLoadFile(mActiveCard, mFileInfo); break;
    case Tovimc::kMsgReadNow:
        mHandle = m.mHandle;
        mStep = 0;
        mStepBytes = FileHeader::kSize;
        mBackEnd->Read(mHandle, mRawHeader, FileHeader::kSize);
        break;
    case Tovimc::kMsgSeek:
        mStep = 2;
        mStepBytes = mFileHeader.mDataSize;
        mBackEnd->Read(mHandle, mData, mFileHeader.mDataSize);
        break;
    case Tovimc::kMsgRead: {
        if (m.mValue1 != mStepBytes) {
            // The fault is placed at the start of the part being read: 0, after the file header,
            // or after the game header too.
            FailLoad(mStep == 0 ? 0 : mStep == 1 ? FileHeader::kSize : FileHeader::kSize + mFileHeader.mHeaderSize,
                     "cut short");
            mBackEnd->SendMessage(Tovimc::kReplyReadsDone, 0);
            break;
        }
        if (mStep == 0) {
            mFileHeader.Read(mRawHeader);
            const FileHeader& h = mFileHeader;
            // The magic goes first, so a foreign file is named as such. The two sizes are summed
            // in 64 bits, as 0xFFFFFFF0 plus 0x20 would wrap to 0x10 and seem to fit. Neither part
            // is read until all these tests have passed.
            if (h.mMagic != FileHeader::kMagic) FailLoad(0, "not a save file (bad magic)");
            else if (h.mAllocatedSize != mLoadedFileSize) FailLoad(4, "allocated size differs from the file's length");
            else if (TovimcUtils::Crc32(mRawHeader, 24) != h.mSelfSum) FailLoad(24, "file header checksum mismatch");
            else if (u64(FileHeader::kSize) + h.mHeaderSize + h.mDataSize > mLoadedFileSize)
                FailLoad(8, "sizes reach past the file's end");
            else if (mHeader == nullptr && mData == nullptr) {
                // The game sees the sizes and supplies the buffers. It may leave the header null,
                // which skips that part, but not the data.
                if (!mGame->LoadReady(mName, h.mHeaderSize, h.mDataSize, &mHeader, &mData))
                    FailLoad(8, "not this file's sizes");
                else if (mData == nullptr)
                    FailLoad(8, "no buffer for the data block");
            } else if ((mHeader && h.mHeaderSize > mHeaderCap) || mData == nullptr || h.mDataSize > mDataCap) {
                // The caller's buffers: the file must fit them.
                FailLoad(8, "sizes exceed the buffers");
            }
            if (mCorrupt) {
                mBackEnd->SendMessage(Tovimc::kReplyReadsDone, 0);
            } else if (mHeader) {
                mStep = 1;
                mStepBytes = h.mHeaderSize;
                mBackEnd->Read(mHandle, mHeader, h.mHeaderSize);
            } else {
                // The game header has no buffer, so the read position jumps over it; kMsgSeek then
                // starts the data block.
                mBackEnd->Seek(mHandle, FileHeader::kSize + h.mHeaderSize, 0);
            }
        } else if (mStep == 1) {
            mStep = 2;
            mStepBytes = mFileHeader.mDataSize;
            mBackEnd->Read(mHandle, mData, mFileHeader.mDataSize);
        } else {
            mStep = 3;
            mBackEnd->SendMessage(Tovimc::kReplyReadsDone, 0);
        }
        break;
    }
    case Tovimc::kMsgVerify: {
        // A step other than 3 means that some part was not read to its end, so the buffers are not
        // worth testing.
        bool bad = mCorrupt || mStep != 3;
        if (!bad) {
            const FileHeader& h = mFileHeader;
            // Checksums come before the game's own check, so CheckLoadedData, where true means
            // bad, sees only data whose sum holds. A game header that was skipped is not summed.
            if (TovimcUtils::Crc32(mRawHeader, 24) != h.mSelfSum) FailLoad(24, "file header checksum mismatch");
            else if (mHeader && TovimcUtils::Crc32(mHeader, h.mHeaderSize) != h.mHeaderSum)
                FailLoad(16, "game header checksum mismatch");
            else if (TovimcUtils::Crc32(mData, h.mDataSize) != h.mDataSum) FailLoad(20, "data block checksum mismatch");
            else if (mGame->CheckLoadedData(mName, mData))
                FailLoad(FileHeader::kSize + h.mHeaderSize, "data signature or record count mismatch");
            bad = mCorrupt;
        }
        mBackEnd->SendMessage(bad ? Tovimc::kReplyDataBad : Tovimc::kReplyDataGood, 0);
        break;
    }
    case Tovimc::kMsgLoadDone: Complete(m, nullptr); break;
    case Tovimc::kMsgGuidelines:
        mResettable = m.mTextId != kDeleteInProgress;
        Guidelines(m);
        break;
    default: break;
    }
}

void MemcardInterfaceImpl::HandleDelete(const Tovimc::REVMessage& m) {
    if (m.mId == Tovimc::kMsgDeleteDone) {
        Complete(m, nullptr);
    } else if (m.mId == Tovimc::kMsgGuidelines) {
        mResettable = m.mTextId != kDeleteInProgress;
        Guidelines(m);
    }
}

void MemcardInterfaceImpl::HandleFind(const Tovimc::REVMessage& m) {
    switch (m.mId) {
    case Tovimc::kMsgEntryFound:
        if (TovimcUtils::Wildcard(m.mName, mPattern)) {
            mFound = true;
            mEntry.Clear();
            CopyName(mEntry.mName, m.mName, kNameChars);
            mEntry.mSize = m.mLength;
            mEntry.mFlags = m.mLength == 0 ? 8 : 0;
            // Guards the subtraction: a file shorter than its header counts as holding nothing,
            // not as a huge unsigned number.
            mEntry.mContentSize = m.mLength > FileHeader::kSize ? m.mLength - FileHeader::kSize : 0;
            mSteps->FoundEntry(mEntry);
        }
        break;
    case Tovimc::kMsgListDone: {
        // Complete is not used, since a list that worked but matched nothing has a status of its
        // own, 9, with the result still 0.
        EndOperation();
        const int status = m.mResult != 0 ? TranslateStatus(m.mStatus) : mFound ? 0 : 9;
        mSteps->CompleteTask(TranslateResult(m.mResult), status, nullptr);
        break;
    }
    case Tovimc::kMsgGuidelines:
        mResettable = true;
        Guidelines(m);
        break;
    default: break;
    }
}

void MemcardInterfaceImpl::HandleAutosave(const Tovimc::REVMessage& m) {
    if (m.mId == Tovimc::kMsgCardExistsDone || m.mId == Tovimc::kMsgSaveCheckDone) {
        EndOperation();
        if (m.mStatus != 0) {
            // A card that fails the test leaves autosave off, though SetAutosave had already
            // marked it active.
            mAutosaveActive = false;
            mSteps->CompleteTask(TranslateResult(m.mResult), TranslateStatus(m.mStatus), nullptr);
        } else {
            mSteps->CompleteTask(0, 0, reinterpret_cast<void*>(intptr_t(1)));
        }
    } else if (m.mId == Tovimc::kMsgGuidelines) {
        Guidelines(m);
    }
}

void MemcardInterfaceImpl::Guidelines(const Tovimc::REVMessage& m) {
    u32 hidden = mHidden;
    // Group 0x100 is hidden while autosave watches the active card: unless forced, message 24 then
    // gets reply 11 and the player sees nothing.
    if (mAutosaveActive && mAutosaveCard == mActiveCard) hidden |= 0x100;
    hidden |= mSteps->FilterGuidelinesMessage(m.mTextId, TranslateStatus(m.mStatus));
    // Comes last, so a forced group is shown whoever asked to hide it.
    hidden &= ~mForced;
    for (const Guideline& g : kGuidelines) {
        if (g.mNumber != m.mTextId) continue;
        if (hidden & g.mGroup) {
            mBackEnd->SendMessage(Tovimc::UserMessage(g.mSilentReply), 0);
            return;
        }
        break;
    }
    mChoice = 0;
    ClearShownMessage();
    const u32 answers = m.mOptionCount < 4 ? m.mOptionCount : 4;
    mGame->ShowMessage(m.mText, int(answers), m.mOptions);
    mMessageShown = true;
}

void MemcardInterfaceImpl::ClearShownMessage() {
    if (mMessageShown) {
        mGame->ClearMessage();
        mMessageShown = false;
    }
    mBackEnd->SendMessage(Tovimc::kReplyCleared, 0);
}

void MemcardInterfaceImpl::MessageDone(int choice) {
    mChoice = choice;
    // Answer 1 sends kReplyFirstAnswer itself and 4 the reply three above it; any other choice, 0
    // included, only reports the message as cleared.
    mBackEnd->SendMessage(choice >= 1 && choice <= 4 ? Tovimc::UserMessage(Tovimc::kReplyFirstAnswer + choice - 1)
                                                     : Tovimc::kReplyCleared,
                          0);
}

void MemcardInterfaceImpl::SetMessage(MessageState state, u32 mask) {
    // A group is never left both hidden and forced: setting one clears the other. Any other state
    // clears both, which leaves the matter to autosave and FilterGuidelinesMessage.
    if (state == kMessageHide) {
        mHidden |= mask;
        mForced &= ~mask;
    } else if (state == kMessageForce) {
        mForced |= mask;
        mHidden &= ~mask;
    } else {
        mHidden &= ~mask;
        mForced &= ~mask;
    }
}

} // namespace TovimcIface
