// Languages: the sixteen supported languages, the current one, its three
// string-table files (global, front end, in game) and its font textures,
// and the string lookups the game uses. The files, the game-flow state and
// the data layer belong to the game: it installs them as a LanguageHost.
#pragma once
#include "fe/engine/localizer.h"

namespace Localize {

enum eLanguages : int {
    kEnglish = 0, kFrench = 1, kGerman = 2, kItalian = 3, kSpanish = 4, kDutch = 5, kSwedish = 6, kDanish = 7,
    kHungarian = 8, kCzech = 9, kMexican = 10, kJapanese = 14, kRussian = 15, kPolish = 17, kFinnish = 18,
    kNorwegian = 19,
};

struct LanguageInfo {
    int mNumber;
    const char* mName;
    const char* mFilter; // chooses localised movie and speech streams
    const char* mFileName; // the files' name part (Japanese reads the English files)
    char mDecimal, mThousands, mGroup;
};
const LanguageInfo* GetLanguageInfo(int language);

// What the languages need of the game. Every member may be null.
struct LanguageHost {
    int (*mGameFlowState)() = nullptr;  // 3 in the front end, 6 in a race
    int (*mOSLanguage)() = nullptr;     // the console's language as a game language
    bool (*mFileExists)(const char* path) = nullptr;
    // Loads a language file (its chunks reach the chunk loaders); a handle, or null.
    void* (*mLoadFile)(const char* path, bool frontEnd, bool wait) = nullptr;
    void (*mUnloadFile)(void* file) = nullptr;
    void (*mLoadTextures)(const unsigned* hashes, int count) = nullptr;
    void (*mUnloadTextures)(const unsigned* hashes, int count) = nullptr;
    void (*mWaitForTextures)() = nullptr;
    void (*mSetOption)(int dataId, int value) = nullptr;
    void (*mLoadMemcardLanguage)(int language) = nullptr;
};
void SetLanguageHost(const LanguageHost& host);
void ResetForTests(); // no language, nothing loaded, the localizer cleared

constexpr int kGameFlowInFrontEnd = 3, kGameFlowRacing = 6;
constexpr int kSpeedometerUnitsOption = 5052;
constexpr unsigned kLeadingZeroHash = 0xBE88E9C6; // "true" gives times a leading zero
// The font textures of a part (LocFormat::kFontTextures): 0 global, 1 in game, 2 front end.
const unsigned* FontTextures(int part);

// Start-up: the localizer, its special strings, the console's language.
void InitLocalization();
bool IsLocalizationInitialized();
void LoadCurrentLanguage();
// Nothing when the language is current; a language without a row is refused.
void SetCurrentLanguage(int language);
void LanguageHasChanged(int language);

// Format flags: 0x01 minus sign, 0x02 plus sign, 0x04, 0x08, 0x10, 0x20 as
// the localizer's. Writes the language's time pattern, at most 32
// characters with the end.
void FormatTime(char* buffer, int hours, int minutes, int seconds, int hundredths, bool prefix, int flags);
// Which parts are resident: (1, 1, 0, w) the front end's, (1, 0, 1, w) the
// race's, (1, 0, 0, w) the global part only; w waits for the textures.
void LoadLanguageResources(int global, int frontEnd, int inGame, int wait);
void UnloadLanguageGlobalResourceFile();
void UnloadLanguageLocalResourceFile();
void CloseFELanguageMemoryPool();
bool AreFELanguageResourcesLoaded();
bool AreInGameLanguageResourcesLoaded();
// The files the current language has loaded, for traces: "" when none.
const char* LoadedGlobalFile();
const char* LoadedLocalFile();

// The string tables by label hash (case-sensitive bStringHash of the label).
// A missing string reads as the default string, else as the empty text.
bool DoesStringExist(unsigned hash);
const char* GetLocalizedString(unsigned hash);
bool GetLocalizedString(char* buffer, int size, unsigned hash);
bool GetLocalizedWideString(char16_t* buffer, int size, unsigned hash);

// The current language's number (English until set), a language's name for
// file names ("UNKNOWN" without a row) and its stream filter ("EN" without).
int GetCurrentLanguage();
const char* GetLanguageName(int language);
const char* GetLanguageStreamFilter(int language);

constexpr int kFormatTimeMinus = 0x01;
constexpr int kFormatTimePlus = 0x02;

} // namespace Localize
