// Text command files: a file is a sequence of words, and a word ending with a
// colon is a command whose arguments are the words up to the next command.
// The whole file (and the files it pulls in with "INCLUDESCRIPT:") is parsed
// into a word table at construction and then read forward.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class VezevEdozer {
public:
    static constexpr int kMaxFiles = 4;        // the main file plus included files
    static constexpr int kFileNameSize = 80;   // characters kept of each file's name
    static constexpr int kErrorTextSize = 256;

    // One word of the table. The distance counts entries from this one to the
    // next command (or to the end of the table); it saturates at 0xFFFF, and
    // readers that land on an argument after a saturated jump jump again.
    struct Entry {
        u8 mFile;         // index into the file records
        u8 mIsCommand;
        u16 mDistance;
        u32 mOffset;      // of the word in its file's word buffer
        u16 mLine;        // from 1; saturates at 0xFFFF
        u16 mUnused;
    };
    static_assert(sizeof(Entry) == 12);

    typedef void (*ErrorFunction)(const char* text);

    // With stopOnError every error stops the program (DefaultErrorFunction);
    // without it an error only leaves its text behind. Loads the whole file.
    VezevEdozer(const char* fileName, bool stopOnError);
    // An empty script that reads nothing until Init; errors only leave their text.
    VezevEdozer();
    ~VezevEdozer();
    VezevEdozer(const VezevEdozer&) = delete;
    VezevEdozer& operator=(const VezevEdozer&) = delete;

    void InitFromFile(const char* fileName);
    // Parses length bytes of text (not necessarily terminated; null with 0 is an empty file).
    void Init(const char* name, const char* text, int length);

    // The next command, upper case with its colon, skipping what is left of
    // the current command's arguments; null at the end.
    const char* GetNextCommand();
    const char* GetNextCommand(const char* name); // the next one equal to name, any case; null when none
    // Rewinds, finds the command and returns its first argument (null when it
    // has none). An absent command is an error and gives null.
    const char* GetCommandArgument(const char* command);
    bool IsAnotherArgument() const;
    const char* GetNextArgument(); // null, without advancing, at a command or the end
    const char* GetNextArgumentString(); // as GetNextArgument; a missing argument is an error
    // "yes"/"true" 1, "no"/"false" 0 (any case), "0x..." hexadecimal, a digit
    // or '-' first decimal; anything else an error and 0.
    int GetNextArgumentInt();
    // GetNextArgumentInt cut to 16 bits; outside -32,768..65,535 also an error.
    short GetNextArgumentShort();
    float GetNextArgumentFloat();
    bVector3 GetNextArgumentVector3();

    // "line N in FILE" of the last entry read; before any, the main file's
    // name. One static buffer, overwritten by the next call.
    const char* GetPositionName() const;
    void Error(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void DefaultErrorFunction(const char* text); // stops the program with the text

    const char* GetErrorText() const { return mErrorText; }
    void SetErrorFunction(ErrorFunction fn) { mErrorFunction = fn; }
    int GetNumFiles() const { return mNumFiles; }
    const char* GetFileName(int file) const { return file >= 0 && file < mNumFiles ? mFiles[file].mName : nullptr; }
    int GetNumEntries() const { return mNumEntries; }
    const Entry* GetEntry(int index) const { return index >= 0 && index < mNumEntries ? &mEntries[index] : nullptr; }
    const char* GetWord(int index) const;
    int GetCurrentEntry() const { return mCurrentEntry; }

private:
    struct FileRecord {
        char mName[kFileNameSize];
        char* mWords; // owned: bMalloc'd, length + 1 bytes; null for an empty file
    };

    // budget: the files this script may hold in all (itself included); the
    // rest of the four belong to the scripts that include it.
    struct Nested {
        int mBudget;
    };
    VezevEdozer(const char* fileName, Nested nested);
    void Parse(const char* name, const char* text, int length);
    void AddEntry(int file, bool isCommand, u32 offset, int line);
    void HandleIncludeScript(const char* name);
    void ComputeDistances();
    void FreeAll();
    bool IsCommandAt(int index) const { return mEntries[index].mIsCommand != 0; }

    int mNumFiles = 0;
    FileRecord mFiles[kMaxFiles] = {};
    int mNumEntries = 0;
    int mEntryCapacity = 0;
    Entry* mEntries = nullptr; // owned: bMalloc'd
    int mCurrentEntry = 0;
    char mErrorText[kErrorTextSize] = {};
    ErrorFunction mErrorFunction = nullptr;
    int mFileBudget = kMaxFiles;
    // An include was refused somewhere below this (nested) script because the
    // four files were spent; its includer drops it, and the outermost script reports.
    bool mOverBudget = false;
    bool mNested = false;
};
