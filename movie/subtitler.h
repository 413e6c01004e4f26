// Movie subtitles: timed localised strings over a playing movie. A movie
// screen creates a subtitler, tells it which movie begins in which package
// and forwards every package notification; the subtitler reads the movie's
// subtitle file, runs its own clock from the first frame (paused with the
// movie) and at each due time shows or hides one string in the package.
//
// Subtitle file "SUBTITLES\<movie>_<LANGUAGE>.sub", else "SUBTITLES\<movie>.sub":
// 8-byte records (time in tenths of a second, 2 bytes not read, the label
// hash of the string) in ascending time, ended by a record of time 0xFFFF.
#pragma once
#include "platform/os_types.h"

constexpr u32 kSubtitleTickMessage = 0xC98356BA;   // the front end's tick notification
constexpr u32 kSubtitleLayoutObject = 0xFFD5BCD1;  // gets "WIDESCREEN" or "REGULAR"
constexpr u16 kSubtitleEndTime = 0xFFFF;
constexpr int kSubtitleRecordSize = 8;
constexpr float kSubtitleHiddenTop = 6000.0f;       // the backing's top edge when hidden

// What a subtitler does to its package's objects (the front-end engine's,
// found by FEHashUpper of their names). Filled by the package engine's
// wiring or by tests; empty entries do nothing (and find nothing).
struct SubtitlePackageCalls {
    void (*mStartScript)(const char* package, u32 objectHash, u32 scriptHash) = nullptr;
    void* (*mFindString)(const char* package, u32 objectHash) = nullptr;
    void* (*mFindObject)(const char* package, u32 objectHash) = nullptr;
    void (*mSetText)(void* string, const char* text) = nullptr;
    void (*mSetLanguageHash)(void* string, u32 labelHash) = nullptr;
    void (*mSetVisible)(void* object, bool visible) = nullptr;
    float (*mTop)(void* object) = nullptr;
    void (*mSetTop)(void* object, float top) = nullptr;
    int (*mWidescreenOption)() = nullptr;           // data id 5065; empty: 0
    const char* (*mLocalizedText)(u32 labelHash) = nullptr; // empty: the string tables'
    bool (*mShouldShowSubtitles)() = nullptr;       // empty: the build region's answer
};
extern SubtitlePackageCalls gSubtitlePackage;

class SubTitler {
public:
    virtual ~SubTitler();
    virtual bool CanStartRandomizingStrings() const { return false; }
    virtual bool ShouldShowSubTitles();
    virtual void OnLoad(const char* movieName);
    virtual void OnKeyFrameUpdate(unsigned labelHash) = 0;

    static SubTitler* CreateSubTitler();
    static SubTitler* s_pCurrentSubtitler;

    void BeginningMovie(const char* movieName, const char* packageName);
    void Load(const char* movieName, const char* packageName);
    // A loaded file (a pooled-heap block, now owned) prepared for the package.
    void LoadRecords(u8* file, int size, const char* movieName, const char* packageName);
    void Unload();
    static void NotifyFirstFrame();  // the player's first movie frame: the current subtitler's clock starts
    static void NotifyPaused(bool paused);
    void Start();
    float GetElapsedTime();
    void SetPaused(bool paused);
    void Update(unsigned message);

    bool IsLoaded() const { return mFile != nullptr; }
    int RecordCount() const { return mRecords; }
    int NextRecord() const { return mNextRecord; }
    const char* PackageName() const { return mPackageName; }

protected:
    SubTitler();

    float mElapsed = 0.0f;
    u32 mTickReference = 0; // 0: clock not started
    u8 mPaused = 0;
    s32 mNextRecord = 0;
    u8* mFile = nullptr;    // the loaded file, owned
    s32 mRecords = 0;       // records before the end record, or size / 8 without one
    char mPackageName[64] = {};
};

// The subtitle file name for a movie and language ("SUBTITLES\<movie>_<language>.sub",
// or without the language when it is null); false for a name that is not a
// movie name (letters, digits and "_", under 64 characters) or a language
// name that is not letters.
bool SubtitleFileName(char* out, int size, const char* movieName, const char* languageName);

// Byte-swaps (here: reads) the records in place up to the end record or the
// file's end; the number of records before it.
int PrepareSubtitleRecords(u8* file, int size);
