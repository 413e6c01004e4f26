// The container side of the two save files: the records registered with
// each, the sizes of its game header and data block, and the building,
// checking and reading of the data block from its records.
#pragma once
#include "platform/os_types.h"

#include "save/memcard/memcard_interface.h"

#include <string>
#include <vector>

// The main loop's reduced frame, run before a data block is built or read
// so the screen keeps updating. Installed from above; empty: skipped (the
// game saves only at exit and loads inside a session's start, where no frame
// is due, so nothing installs it yet).
struct GSaveFileCalls {
    void (*mMiniMainLoop)() = nullptr;
};
inline constinit GSaveFileCalls gSaveFileCalls;

namespace Uq::Memcard {

class IMemcardSavable;

// A save file's records and sizes. The data block: signature (16 bytes at
// 0), record count (16), the root chunk's head (64), the records' chunks
// from 76 in registration order.
class MemcardSavableImpl {
public:
    static constexpr unsigned kLibraryHeader = 28; // the library's file header
    static constexpr unsigned kDriverHeader = 8;   // the flash driver's own head, before the content
    static constexpr unsigned kSector = 16384;
    static constexpr unsigned kCountAt = 16;
    static constexpr unsigned kRootChunk = 64;
    static constexpr unsigned kFirstRecord = 76;
    static constexpr u32 kRootKey = 0x59F2D89Bu; // bStringHash("MEMCARD_ROOT")

    explicit MemcardSavableImpl(std::vector<IMemcardSavable*>& savables) : mSavables(&savables) {}
    virtual ~MemcardSavableImpl() = default;
    virtual unsigned GetHeaderSize() const = 0; // H
    virtual unsigned GetSaveSize() const = 0;   // D
    virtual int GetSaveType() const = 0;        // 0 profile, 1 career

    // The library header, the game header and the data block.
    unsigned GetContentSize() const { return kLibraryHeader + GetHeaderSize() + GetSaveSize(); }
    // The content after the driver's head, in whole sectors.
    unsigned GetAllocatedSize() const {
        return (GetContentSize() + kDriverHeader + kSector - 1) / kSector * kSector;
    }

    // Builds the whole data block in data (D bytes, 16-aligned); returns the
    // root chunk's size. IMemcardSavable::sSaveFailed tells whether every
    // record fitted.
    u32 GenerateSavableData(char* data);
    // Reads every record back from a loaded data block (size is not used:
    // the block is D bytes).
    void LoadSavableData(char* data, int size);
    // True when the block is bad: its signature does not match, or its record
    // count is not the number registered now.
    bool CheckSavableLoadedData(const char* data) const;
    void ResetSavablesToDefault();
    void SortSavables() {} // the order stays the registration order
    const std::vector<IMemcardSavable*>& Savables() const { return *mSavables; }

private:
    std::vector<IMemcardSavable*>* mSavables; // the file's static list
};

// A save file's sizes and its static list of records, filled in
// construction order.
template <unsigned HeaderSize, unsigned SaveSize, int SaveType>
class MemcardSavableFile : public MemcardSavableImpl {
public:
    static constexpr unsigned kHeaderSize = HeaderSize;
    static constexpr unsigned kSaveSize = SaveSize;
    MemcardSavableFile() : MemcardSavableImpl(List()) {}
    unsigned GetHeaderSize() const override { return kHeaderSize; }
    unsigned GetSaveSize() const override { return kSaveSize; }
    int GetSaveType() const override { return SaveType; }

    static void AddSavable(IMemcardSavable* savable) { List().push_back(savable); }
    // A record that goes leaves its file's list (a test's, or a profile made again).
    static void RemoveSavable(IMemcardSavable* savable) { std::erase(List(), savable); }
    static const std::vector<IMemcardSavable*>& GetSavables() { return List(); }

private:
    // Never destroyed: a static record leaves it in its own destructor at exit,
    // whichever of the two went first.
    static std::vector<IMemcardSavable*>& List() {
        static std::vector<IMemcardSavable*>* list = new std::vector<IMemcardSavable*>;
        return *list;
    }
};

// What the files take from the game above the save layer, installed at
// start-up; an empty entry answers as stated.
struct GMemcardFileCalls {
    const char* (*mGetProfileName)() = nullptr; // the first user profile's name; empty: ""
    const char* (*mGetCareerName)() = nullptr;  // the career record's file name; empty: ""
    int (*mCareerProgression)() = nullptr;      // percent complete; empty: 0
    // The career header's location key outside the front end in a hub that
    // is not a custom one; empty, or 0 from it: the front end's key.
    u32 (*mLocationHash)() = nullptr;
    // The track streamer's room and user memory for the career's buffer;
    // empty: the heap.
    bool (*mMakeSpaceInPool)(int size) = nullptr;
    void* (*mAllocateUserMemory)(int size, const char* name) = nullptr;
    void (*mFreeUserMemory)(void* p) = nullptr;
    bool (*mIsMemcardEnabled)() = nullptr; // empty: enabled
};
inline constinit GMemcardFileCalls gMemcardFileCalls;

// A profile name the file name may carry: 1 to kMaxProfileName letters,
// digits and "_", so "P" + name stays a plain name inside the title's
// directory and fits the 12-character file name with its terminator.
constexpr unsigned kMaxProfileName = 10;
bool IsSafeProfileName(const char* name);

// The game header (big-endian in the file): five words, then the kind's own.
struct IMemcardHeader {
    static constexpr unsigned kCommon = 20;
    static constexpr u32 kLibraryVersion = 1;
    u32 mUnused = 0;
    u32 mSavableSize = 0;
    u32 mLibraryVersion = 0;
    u32 mGameVersion = 0;
    u32 mZero = 0;
    virtual ~IMemcardHeader() = default;
    virtual unsigned Size() const = 0;
    virtual void Write(u8* out) const; // Size() bytes
    virtual void Read(const u8* in);   // all but the first word
};
struct MemcardProfileHeader : IMemcardHeader {
    static constexpr unsigned kNameBytes = 36;
    char mName[kNameBytes] = {};
    float mFigure1 = 50.0f, mFigure2 = 25.0f;
    unsigned Size() const override { return 64; }
    void Write(u8* out) const override;
    void Read(const u8* in) override;
};
struct MemcardCareerHeader : IMemcardHeader {
    static constexpr u32 kLocationFrontEnd = 0xF5B386C6u;
    u32 mCompletion = 0;
    u32 mLocation = 0;
    unsigned Size() const override { return 28; }
    void Write(u8* out) const override;
    void Read(const u8* in) override;
};

// The file side of a save file: its name, buffers, save information, game
// header and the handlers the memory-card manager calls when the library
// answers.
class IMemcardFile {
public:
    static constexpr unsigned kFileNameChars = 12; // the terminator included
    static constexpr unsigned kTypeNameChars = 15;

    IMemcardFile() = default;
    IMemcardFile(const IMemcardFile&) = delete;
    IMemcardFile& operator=(const IMemcardFile&) = delete;
    virtual ~IMemcardFile();

    // Makes the buffers, builds the data block and game header in them and
    // the save information. False, with nothing made, when the buffer or
    // the file name cannot be made.
    virtual bool SaveData() = 0;
    virtual void OnSaveDone(const char* name);
    // Reads the loaded buffers into the records after the version check.
    virtual void LoadData() = 0;
    virtual void OnLoadDone(const char*) { DeleteDataBuffers(); }
    // Resets the records when name (with its prefix) is the current
    // profile's or career's file; another file's deletion changes nothing.
    virtual void OnDeleteDone(const char* name);
    virtual void OnExitFlow();
    virtual void OnFailed();
    virtual const char* GetSaveTypePrefix() const = 0;
    virtual int GetFileSaveType() const = 0;
    virtual unsigned GetFileHeaderSize() const = 0;
    virtual unsigned GetFileSaveSize() const = 0;
    virtual u32 GetSaveTypeName() const = 0; // localised string key
    // The saved data's comment, the same for every file: the library's
    // messages print it after the type name ("has Profile <comment> saved").
    static constexpr u32 kSaveComment = 0x04D5F9E0u;
    // The type name in the language's text, as the library's messages print it
    // (at most kTypeNameChars - 1 characters, terminated; empty without the text).
    void InitWSaveTypeName();
    const char16_t* GetWSaveTypeName() const { return mWSaveTypeName; }
    virtual bool CheckLoadedData(const char* data) = 0; // true: bad
    virtual void ResetToDefault() = 0;
    // The buffers: the data block 16-aligned in an allocation of D + 15
    // bytes, the H-byte header. False, with none made, when there is no room.
    virtual bool CreateDataBuffers();
    void DeleteDataBuffers();

    bool GetDataOk(int headerSize, int saveSize) const {
        return headerSize == int(GetFileHeaderSize()) && saveSize == int(GetFileSaveSize());
    }
    // file name = prefix + name; false (the name unchanged) when it would not
    // fit or, for a profile, is not a safe profile name.
    bool InitFilename(const char* name);
    const char* GetFilename() const { return mFileName; }
    const char* GetNonPrefixFilename() const { return mFileName + GetFilenamePrefixLength(); }
    const char16_t* GetUnicodeNonPrefixFilename() const { return mWFileName; }
    unsigned GetFilenamePrefixLength() const { return unsigned(std::char_traits<char>::length(GetSaveTypePrefix())); }
    bool IsLoaded() const;
    bool IsValid() const { return mValid; }
    void SetLoaded(bool loaded) { mLoaded = mValid = loaded; }
    void SetValid(bool valid) { mValid = valid; }
    void SetLoadSkip(bool skip) { mLoadSkip = skip; }
    bool IsValidVersion(const IMemcardHeader& header);
    void ResetAutosaveTrackingVars() { mAutosaveTrack1 = mAutosaveTrack2 = false; }
    bool GetLoadSkip() const { return mLoadSkip; }
    bool IsSavedThisFlow() const { return mSavedThisFlow; }
    bool GetFirstAutosaveFlag() const { return mAutosaveTrack1; }
    bool GetSecondAutosaveFlag() const { return mAutosaveTrack2; }
    void SetFirstAutosaveFlag(bool on) { mAutosaveTrack1 = on; }
    void SetSecondAutosaveFlag(bool on) { mAutosaveTrack2 = on; }

    u8* GetDataBuffer() const { return mData; }
    u8* GetHeaderBuffer() const { return mHeaderBuffer; }
    const TovimcIface::SaveInfo* GetSaveInfo() const { return mSaveInfo; }
    const IMemcardHeader* GetHeader() const { return mHeader; }
    int mFoundCount = 0; // entries of this kind the last search reported

protected:
    void DeleteSaveInfo();
    void InitSaveInfo();
    void DeleteHeader();
    // The raw buffer's allocation (the heap; the career's: the streamer's).
    virtual void* AllocateRaw(int size);
    // The name after the prefix that is this kind's current file.
    virtual const char* CurrentName() const = 0;
    // Builds a fresh header of the kind from the header buffer.
    virtual IMemcardHeader* MakeHeader() const = 0;
    void PopulateBaseHeader(IMemcardHeader& header, u32 savableSize) const;
    // The load sequence shared by both kinds; logName names the kind in the log.
    void LoadCommon(const char* logName);
    virtual void LoadSavables(u8* data) = 0;

    u8* mData = nullptr;         // 16-aligned inside mRaw
    u8* mHeaderBuffer = nullptr; // owned
    bool mSavedThisFlow = false;
    void* mRaw = nullptr;        // owned; from the heap or the streamer's user memory
    bool mRawFromStreamer = false;
    char mFileName[kFileNameChars] = {};
    char16_t mWFileName[kFileNameChars] = {};
    TovimcIface::SaveInfo* mSaveInfo = nullptr; // owned, with its comment
    char16_t mWSaveTypeName[kTypeNameChars] = {};
    bool mLoadSkip = false;
    bool mAutosaveTrack1 = false, mAutosaveTrack2 = false;
    bool mLoaded = false;
    bool mValid = false;
    IMemcardHeader* mHeader = nullptr; // owned
};

// The profile file "P" + the profile name: 64-byte game header, 10,240-byte
// data block, its buffer from the heap.
class MemcardProfile : public IMemcardFile, public MemcardSavableFile<64, 10240, 0> {
public:
    static constexpr u32 kTypeName = 0xAE07B73Fu;
    bool SaveData() override;
    void LoadData() override;
    const char* GetSaveTypePrefix() const override { return "P"; }
    int GetFileSaveType() const override { return 0; }
    unsigned GetFileHeaderSize() const override { return kHeaderSize; }
    unsigned GetFileSaveSize() const override { return kSaveSize; }
    u32 GetSaveTypeName() const override { return kTypeName; }
    bool CheckLoadedData(const char* data) override { return CheckSavableLoadedData(data); }
    void ResetToDefault() override { ResetSavablesToDefault(); }

protected:
    IMemcardHeader* MakeHeader() const override { return new MemcardProfileHeader; }
    const char* CurrentName() const override;
    void LoadSavables(u8* data) override { LoadSavableData(reinterpret_cast<char*>(data), int(kSaveSize)); }
};

// A career file "C01" .. "C03": 28-byte game header, 460,800-byte data
// block, its buffer from the track streamer's user memory.
class MemcardCareer : public IMemcardFile, public MemcardSavableFile<28, 460800, 1> {
public:
    static constexpr u32 kTypeName = 0x9C9DB116u;
    static constexpr int kSlots = 3;
    static constexpr char kBufferName[] = "Memcard SaveBuffer";
    bool SaveData() override;
    void LoadData() override;
    const char* GetSaveTypePrefix() const override { return "C"; }
    int GetFileSaveType() const override { return 1; }
    unsigned GetFileHeaderSize() const override { return kHeaderSize; }
    unsigned GetFileSaveSize() const override { return kSaveSize; }
    u32 GetSaveTypeName() const override { return kTypeName; }
    bool CheckLoadedData(const char* data) override { return CheckSavableLoadedData(data); }
    void ResetToDefault() override { ResetSavablesToDefault(); }

    // "C" + the slot, two digits below 10.
    bool InitFileNameWithSlot(int slot);
    // The lowest slot no entry name ends in (its last two characters read as
    // a number); false, the name unchanged, when all three are taken.
    bool InitCareerFileName(const std::vector<const char*>& entryNames);

protected:
    IMemcardHeader* MakeHeader() const override { return new MemcardCareerHeader; }
    void* AllocateRaw(int size) override;
    const char* CurrentName() const override;
    void LoadSavables(u8* data) override { LoadSavableData(reinterpret_cast<char*>(data), int(kSaveSize)); }
};

} // namespace Uq::Memcard
