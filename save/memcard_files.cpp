// The two save files' file side: names, game headers, buffers, save
// information, and the load sequence with its version check.
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "save/memcard/card_words.h"
#include "save/memcard_file.h"
#include "save/memcard_manager.h"
#include "save/memcard_savable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Uq::Memcard {

namespace {

constexpr u32 kGameVersion = 1; // the game's version: the only one it accepts
constexpr unsigned kCommentChars = 50;

using CardWords::Put32;
using CardWords::Get32;
// The bits are copied with memcpy because reading a float through a u32 pointer would break the
// aliasing rule; 50.0f comes out as 0x42480000.
u32 FloatBits(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}
float BitsFloat(u32 b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

const char* ProfileName() {
    const char* name = gMemcardFileCalls.mGetProfileName ? gMemcardFileCalls.mGetProfileName() : nullptr;
    return name ? name : "";
}
const char* CareerName() {
    const char* name = gMemcardFileCalls.mGetCareerName ? gMemcardFileCalls.mGetCareerName() : nullptr;
    return name ? name : "";
}

bool SafeChars(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    for (const char* c = name; *c; ++c)
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_'))
            return false;
    return true;
}

} // namespace

bool IsSafeProfileName(const char* name) {
    return SafeChars(name) && std::strlen(name) <= kMaxProfileName;
}

// Zeroes Size() bytes before storing five words at offsets 0 to 19, which is why the derived
// writers call this first and add their own fields afterwards.
void IMemcardHeader::Write(u8* out) const {
    std::memset(out, 0, Size());
    Put32(out, mUnused);
    Put32(out + 4, mSavableSize);
    Put32(out + 8, mLibraryVersion);
    Put32(out + 12, mGameVersion);
    Put32(out + 16, mZero);
}

void IMemcardHeader::Read(const u8* in) {
    mSavableSize = Get32(in + 4);
    mLibraryVersion = Get32(in + 8);
    mGameVersion = Get32(in + 12);
    mZero = Get32(in + 16);
}

// The two floats are stored as bit patterns at 56 and 60. Write and Read must keep the same
// offsets, or saved headers no longer read back.
void MemcardProfileHeader::Write(u8* out) const {
    IMemcardHeader::Write(out);
    std::memcpy(out + kCommon, mName, kNameBytes);
    out[kCommon + kNameBytes - 1] = 0;
    Put32(out + 56, FloatBits(mFigure1));
    Put32(out + 60, FloatBits(mFigure2));
}

void MemcardProfileHeader::Read(const u8* in) {
    IMemcardHeader::Read(in);
    std::memcpy(mName, in + kCommon, kNameBytes);
    // The bytes come from a stored header and may hold no zero, so the last one is forced to end
    // the string.
    mName[kNameBytes - 1] = '\0';
    mFigure1 = BitsFloat(Get32(in + 56));
    mFigure2 = BitsFloat(Get32(in + 60));
}

void MemcardCareerHeader::Write(u8* out) const {
    IMemcardHeader::Write(out);
    Put32(out + 20, mCompletion);
    Put32(out + 24, mLocation);
}

void MemcardCareerHeader::Read(const u8* in) {
    IMemcardHeader::Read(in);
    mCompletion = Get32(in + 20);
    mLocation = Get32(in + 24);
}

// Which allocator owns the raw block is kept in a flag of this base class, so the block can still
// be released here, after the derived part has been destroyed.
IMemcardFile::~IMemcardFile() {
    DeleteDataBuffers();
    DeleteSaveInfo();
    DeleteHeader();
}

void IMemcardFile::OnSaveDone(const char*) {
    DeleteDataBuffers();
    DeleteSaveInfo();
    DeleteHeader();
    mSavedThisFlow = true;
    mValid = true;
}

// The abort flag is static and so shared by both files. LoadCommon does not clear it, so it is
// reset here before another flow begins.
void IMemcardFile::OnExitFlow() {
    DeleteDataBuffers();
    DeleteSaveInfo();
    DeleteHeader();
    mSavedThisFlow = false;
    IMemcardSavable::sAbortLoad = false;
}

void IMemcardFile::OnFailed() {
    DeleteDataBuffers();
    DeleteSaveInfo();
    DeleteHeader();
}

// Old buffers go first, so a false return leaves no buffer held. The 15 extra bytes leave room to
// move the start up to a 16-byte boundary: a 10240-byte profile asks for 10255.
bool IMemcardFile::CreateDataBuffers() {
    DeleteDataBuffers();
    const int size = int(GetFileSaveSize() + 15);
    if (gMemcardFileCalls.mMakeSpaceInPool && !gMemcardFileCalls.mMakeSpaceInPool(size)) return false;
    mRaw = AllocateRaw(size);
    if (mRaw == nullptr) return false;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mRaw);
    // An address 4 past a boundary moves up by 12; for one already aligned the outer modulo turns
    // 16 into 0. mRaw keeps the allocator's own address, which is the one to free.
    mData = static_cast<u8*>(mRaw) + (16 - at % 16) % 16;
    mHeaderBuffer = new u8[GetFileHeaderSize()]();
    return true;
}

void* IMemcardFile::AllocateRaw(int size) {
    mRawFromStreamer = false;
    return bMalloc(size, BMALLOC_LOW_END);
}

// Falls back to the heap version when the game gives no allocator. The flag is set even if the
// hook returns null, but DeleteDataBuffers looks at it only when mRaw is non-null.
void* MemcardCareer::AllocateRaw(int size) {
    if (gMemcardFileCalls.mAllocateUserMemory == nullptr) return IMemcardFile::AllocateRaw(size);
    mRawFromStreamer = true;
    return gMemcardFileCalls.mAllocateUserMemory(size, kBufferName);
}

// The raw block goes back to the allocator it came from. mData points inside it, so it is cleared
// and not freed. Clearing all three pointers lets a second call do nothing.
void IMemcardFile::DeleteDataBuffers() {
    delete[] mHeaderBuffer;
    mHeaderBuffer = nullptr;
    if (mRaw) {
        if (mRawFromStreamer && gMemcardFileCalls.mFreeUserMemory) gMemcardFileCalls.mFreeUserMemory(mRaw);
        else if (!mRawFromStreamer) bFree(mRaw);
    }
    mRaw = nullptr;
    mData = nullptr;
}

void IMemcardFile::DeleteSaveInfo() {
    if (mSaveInfo) delete[] mSaveInfo->mComment;
    delete mSaveInfo;
    mSaveInfo = nullptr;
}

void IMemcardFile::DeleteHeader() {
    delete mHeader;
    mHeader = nullptr;
}

void IMemcardFile::InitWSaveTypeName() {
    std::memset(mWSaveTypeName, 0, sizeof mWSaveTypeName);
    const char* name = gMemcardManagerCalls.mLocalized ? gMemcardManagerCalls.mLocalized(GetSaveTypeName()) : nullptr;
    if (name == nullptr) return;
    // Stops one short of the array, so the zero from memset ends the text. The u8 step keeps a
    // byte such as 0xE9 at 0x00E9, where a signed char would extend to 0xFFE9.
    for (unsigned i = 0; i + 1 < kTypeNameChars && name[i]; ++i) mWSaveTypeName[i] = char16_t(u8(name[i]));
}

// The display name is filled by InitFilename, which both SaveData methods call first. The struct
// holds pointers to this object's arrays, so it must not be used after the file object is gone.
void IMemcardFile::InitSaveInfo() {
    DeleteSaveInfo();
    mSaveInfo = new TovimcIface::SaveInfo;
    mSaveInfo->mPermission = 1; // owner and group
    mSaveInfo->mComment = new char16_t[kCommentChars]();
    // The comment is the language's text, taken with the type name for the
    // same reason; without it the comment stays empty.
    const char* comment = gMemcardManagerCalls.mLocalized ? gMemcardManagerCalls.mLocalized(kSaveComment) : nullptr;
    for (unsigned i = 0; comment && i + 1 < kCommentChars && comment[i]; ++i)
        mSaveInfo->mComment[i] = char16_t(u8(comment[i]));
    mSaveInfo->mHeaderSize = GetFileHeaderSize();
    mSaveInfo->mDataSize = GetFileSaveSize();
    // Taken again here: the messages load with the front end, before its
    // language's texts are read.
    InitWSaveTypeName();
    mSaveInfo->mTypeName = mWSaveTypeName;
    mSaveInfo->mDisplayName = mWFileName;
}

// A null name keeps mFileName and only rebuilds the wide display name. A refusal returns before
// either array is touched, so the previous name stays in place.
bool IMemcardFile::InitFilename(const char* name) {
    if (name != nullptr) {
        const char* prefix = GetSaveTypePrefix();
        // A name leaves the title's directory only through characters a
        // safe name does not hold; one that would not fit is refused whole.
        const bool safe = GetFileSaveType() == 0 ? IsSafeProfileName(name) : SafeChars(name);
        if (!safe || std::strlen(prefix) + std::strlen(name) + 1 > kFileNameChars) {
            OSReport("memcard: \"%.40s\" cannot name a %s file\n", name, GetFileSaveType() == 0 ? "profile" : "career");
            return false;
        }
        std::memset(mFileName, 0, sizeof mFileName);
        std::snprintf(mFileName, sizeof mFileName, "%s%s", prefix, name);
    }
    std::memset(mWFileName, 0, sizeof mWFileName);
    const char* plain = GetNonPrefixFilename();
    for (unsigned i = 0; plain[i] && i + 1 < kFileNameChars; ++i) mWFileName[i] = char16_t(u8(plain[i]));
    return true;
}

bool IMemcardFile::IsLoaded() const {
    if (gMemcardFileCalls.mIsMemcardEnabled && !gMemcardFileCalls.mIsMemcardEnabled()) return true;
    return mLoaded;
}

void IMemcardFile::PopulateBaseHeader(IMemcardHeader& header, u32 savableSize) const {
    header.mSavableSize = savableSize;
    header.mLibraryVersion = IMemcardHeader::kLibraryVersion;
    header.mGameVersion = kGameVersion;
    header.mZero = 0;
}

// Publishes the file's game version before any check, then tests library version, game version and
// AbortLoad() in that order. A version mismatch also raises the shared abort flag.
bool IMemcardFile::IsValidVersion(const IMemcardHeader& header) {
    IMemcardSavable::sGameVersion = int(header.mGameVersion);
    if (header.mLibraryVersion != IMemcardHeader::kLibraryVersion) {
        OSReport("WARNING MemcardCareer: Memcard Lib version has changed. file is out of date and is not being "
                 "loaded!\n");
        IMemcardSavable::sAbortLoad = true;
        return false;
    }
    if (header.mGameVersion != kGameVersion) {
        OSReport("WARNING MemcardCareer: The Game version changed so the memcard file is not being loaded!\n");
        IMemcardSavable::sAbortLoad = true;
        return false;
    }
    if (IMemcardSavable::AbortLoad()) {
        OSReport("WARNING MemcardCareer: Aborting load as the data has changed so the memcard file is not being "
                 "loaded!\n");
        return false;
    }
    return true;
}

// Needs filled buffers: with no data it returns before touching anything. With mLoadSkip set, the
// header is still read and its version published, but the loaded flags and the records are left
// alone.
void IMemcardFile::LoadCommon(const char* logName) {
    if (mData == nullptr) return;
    DeleteHeader();
    mHeader = MakeHeader();
    if (mHeaderBuffer) mHeader->Read(mHeaderBuffer);
    IMemcardSavable::sGameVersion = int(mHeader->mGameVersion);
    if (mLoadSkip) return;
    // Cleared before the checks, so each early return below leaves the file marked as not loaded;
    // both turn true only after LoadSavables ends without an abort.
    mLoaded = mValid = false;
    if (!IsValidVersion(*mHeader)) return;
    if (IMemcardSavable::AbortLoad()) return;
    LoadSavables(mData);
    if (IMemcardSavable::AbortLoad()) {
        OSReport("WARNING %s: Aborting memcard load!\n", logName);
        return;
    }
    mLoaded = mValid = true;
}

bool MemcardProfile::SaveData() {
    if (!CreateDataBuffers()) return false;
    // A name over 15 characters is cut here, yet what remains is still too long for InitFilename,
    // so a cut name never becomes a file name.
    char name[16] = {};
    std::strncpy(name, ProfileName(), sizeof name - 1);
    if (!InitFilename(name)) {
        DeleteDataBuffers();
        return false;
    }
    const u32 root = GenerateSavableData(reinterpret_cast<char*>(mData));
    if (IMemcardSavable::sSaveFailed) {
        DeleteDataBuffers();
        return false;
    }
    DeleteHeader();
    MemcardProfileHeader* header = new MemcardProfileHeader;
    mHeader = header;
    PopulateBaseHeader(*header, root);
    std::strncpy(header->mName, ProfileName(), MemcardProfileHeader::kNameBytes - 1);
    header->Write(mHeaderBuffer);
    InitSaveInfo();
    return true;
}

bool MemcardCareer::SaveData() {
    if (!InitFilename(CareerName())) return false;
    if (!CreateDataBuffers()) return false;
    const u32 root = GenerateSavableData(reinterpret_cast<char*>(mData));
    if (IMemcardSavable::sSaveFailed) {
        DeleteDataBuffers();
        return false;
    }
    DeleteHeader();
    MemcardCareerHeader* header = new MemcardCareerHeader;
    mHeader = header;
    PopulateBaseHeader(*header, root);
    header->mCompletion = gMemcardFileCalls.mCareerProgression ? u32(gMemcardFileCalls.mCareerProgression()) : 0;
    const u32 location = gMemcardFileCalls.mLocationHash ? gMemcardFileCalls.mLocationHash() : 0;
    // A missing hook and a zero hash are treated alike: both store kLocationFrontEnd.
    header->mLocation = location ? location : MemcardCareerHeader::kLocationFrontEnd;
    header->Write(mHeaderBuffer);
    InitSaveInfo();
    return true;
}

void MemcardProfile::LoadData() { LoadCommon("MemcardProfile"); }
void MemcardCareer::LoadData() { LoadCommon("MemcardCareer"); }

// The name arrives with its type prefix, so "PABC" is compared from "ABC" on. Only a match with
// the current name resets the records; the length check keeps the offset inside the string.
void IMemcardFile::OnDeleteDone(const char* name) {
    if (name == nullptr || std::strlen(name) < GetFilenamePrefixLength()) return;
    if (std::strcmp(name + GetFilenamePrefixLength(), CurrentName()) != 0) return;
    ResetToDefault();
    mLoaded = mValid = false;
}

const char* MemcardProfile::CurrentName() const { return ProfileName(); }
const char* MemcardCareer::CurrentName() const { return CareerName(); }

// Slots take two digits, 3 giving "03", because InitCareerFileName reads the number back from a
// name's last two characters.
bool MemcardCareer::InitFileNameWithSlot(int slot) {
    char text[16];
    if (slot < 10) std::snprintf(text, sizeof text, "0%d", slot);
    else std::snprintf(text, sizeof text, "%2d", slot);
    return InitFilename(text);
}

bool MemcardCareer::InitCareerFileName(const std::vector<const char*>& entryNames) {
    for (int slot = 1; slot <= kSlots; ++slot) {
        bool taken = false;
        for (const char* name : entryNames) {
            const size_t n = name ? std::strlen(name) : 0;
            // "C03" yields 3, while "PABC" yields atoi("BC"), which is 0 and matches no slot, as
            // they start at 1. Null and one-character names are passed over.
            if (n >= 2 && std::atoi(name + n - 2) == slot) taken = true;
        }
        if (!taken) return InitFileNameWithSlot(slot);
    }
    return false;
}

} // namespace Uq::Memcard
