// The credits roll: a flow over "Credits.fng" and its screen, which reads the
// current language's credits text, breaks it into roll lines and lets them
// rise up the screen one clone of the package's template line at a time.
// Entry 0 loops until the player backs out (the options' roll); entry 1 is
// the end-of-game roll, which ends after its last line or on accept.
#pragma once
#include "fe/engine/unicode_file.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/menu_screen.h"
#include "foundation/base/list.h"

#include <array>
#include <vector>

class FEObject;

// The roll lines a credits text breaks into: "^" splits a text into pieces,
// a piece of 80 characters or more is cut near every 80th character at the
// last space before it, and a "$" line names a localised string.
class CreditsRollLines {
public:
    static constexpr int kLineBytes = 128;  // 127 characters and the terminator
    static constexpr int kCutEvery = 80;
    static constexpr int kReserved = 128;
    static constexpr int kLocalisedChars = 1024;
    using Line = std::array<char, kLineBytes>;

    CreditsRollLines() { mLines.reserve(kReserved); }
    // One file line, already 8-bit.
    void AddStringToBuffer(const char* text);
    void Clear() { mLines.clear(); }
    int Count() const { return int(mLines.size()); }
    const char* Get(int i) const { return i >= 0 && i < Count() ? mLines[size_t(i)].data() : nullptr; }

private:
    void AddSingle(const char* piece, int length);
    void AddMultiple(const char* piece, int length);
    void AddLineToBuffer(const char* text, int length);
    std::vector<Line> mLines;
};

class FeCreditsScreen : public MenuScreen {
public:
    static constexpr int kMaxLiveLines = 30;
    static constexpr float kSpawnGapMs = 250.0f;
    static constexpr int kWrapWidth = 45;
    static constexpr u32 kTemplateLine = 0xE6093486;
    static constexpr u32 kMsgCanSpawn = 0xE6E946B8, kMsgLineFinished = 0x29161540;
    static constexpr u32 kMsgStartLooping = 0x8766253A, kMsgStartEndGame = 0xF653F1E9;

    explicit FeCreditsScreen(ScreenConstructorData* data);
    ~FeCreditsScreen() override;
    static FeCreditsScreen* sInstance;

    // "CREDITS\<prefix><language>.TXT" of the current language.
    static void GetCreditsFileName(char* out, int size);
    // The file read again and broken into roll lines; the next line is the first.
    void InitBuffer();
    void Setup(bool endOfGame);
    float GetElapsedTime();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    const CreditsRollLines& GetRollLines() const { return mRollLines; }
    int GetLiveLineCount() const { return mLiveLines; }
    unsigned GetNextLineIndex() const { return mNextLine; }
    FEObject* GetLastSpawnedLine() const { return mLastSpawned; }
    bool IsEndOfGame() const { return mEndOfGame; }

    // Where the credits text comes from; the default reads the disc file.
    // Tests put a text of their own here.
    static inline bool (*sLoadCreditsFile)(UnicodeFile& file, const char* path) = nullptr;

private:
    struct FinishedLine : public bTNode<FinishedLine> {
        explicit FinishedLine(FEObject* line) : mLine(line) {}
        FEObject* mLine;
    };
    bool LoadCreditsFile();
    void CleanupOldLines();
    void SpawnNextLine();

    CreditsRollLines mRollLines;
    bool mEndOfGame = false;
    UnicodeFile mCreditsText;
    bool mCanSpawn = false;
    int mLiveLines = 0;
    float mElapsedMs = 0.0f;
    unsigned mLastTicker = 0; // the front end's wall clock
    unsigned mNextLine = 0;
    FEObject* mTemplateLine = nullptr;
    FEObject* mLastSpawned = nullptr;
    bTList<FinishedLine> mFinished;
};

class FECreditsStateManager : public FEStateManager {
public:
    static constexpr int kEntryLooping = 0, kEntryEndOfGame = 1;
    static constexpr const char* kPackage = "Credits.fng";

    FECreditsStateManager(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {}
    const char* GetFlowName() const override { return "FECreditsStateManager"; }
    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandleRefresh() override;
};
