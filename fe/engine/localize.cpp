// Languages and their files. The current language's files are loaded through
// the game's host; without one only the wanted parts are remembered.
#include "fe/engine/localize.h"

#include "fe/engine/fe_engine.h"
#include "foundation/base/bprintf.h"
#include "platform/os_report.h"
#include "sim/iface/build_region.h"

#include <cstring>
#include <string>

namespace Localize {

using Uq::Localizer::LocalizerManager;

namespace {

// Rows are found by mNumber and not by position, so their order is free: POLISH is number 17 but
// sits at index 7.
constexpr LanguageInfo kLanguages[] = {
    {0, "ENGLISH", "EN", "ENGLISH", '.', ',', 3},      {1, "FRENCH", "FR", "FRENCH", ',', ' ', 3},
    {2, "GERMAN", "GE", "GERMAN", ',', '.', 3},        {3, "ITALIAN", "IT", "ITALIAN", ',', '.', 3},
    {4, "SPANISH", "SP", "SPANISH", ',', '.', 3},      {5, "DUTCH", "EN", "DUTCH", ',', '.', 3},
    {6, "SWEDISH", "EN", "SWEDISH", ',', ' ', 3},      {17, "POLISH", "EN", "POLISH", ',', ' ', 3},
    {18, "FINNISH", "EN", "FINNISH", ',', ' ', 3},     {7, "DANISH", "EN", "DANISH", ',', '.', 3},
    {8, "HUNGARIAN", "EN", "HUNGARIAN", ',', '.', 3},  {9, "CZECH", "EN", "CZECH", ',', ' ', 3},
    {10, "MEXICAN", "EN", "MEXICAN", '.', ',', 3},     {15, "RUSSIAN", "RU", "RUSSIAN", '.', ',', 3},
    {19, "NORWEGIAN", "EN", "NORWEGIAN", '.', ',', 3}, {14, "JAPANESE", "JA", "ENGLISH", '.', ',', 3},
};

const auto& kFontTextures = LocFormat::kFontTextures;

// A copy of the game's callbacks; each one is tested for null before it is called.
LanguageHost sHost;
bool sInitialized = false;
// -1 means no language; callers outside see English instead, through CurrentOrEnglish.
int sCurrent = -1;
// The host's handles. Null means not resident, which is what lets LoadLanguageResources load a
// part once and skip it on later calls.
void* sGlobal = nullptr;
void* sLocal = nullptr;
void* sExtra = nullptr; // only ever unloaded
std::string sGlobalName, sLocalName;
// Tells which file sLocal holds, front end (true) or in game (false). It has a meaning only while
// sLocal is set.
bool sFrontEndRecordsLoaded = false;
// Indexed like kFontTextures: 0 global, 1 in game, 2 front end.
bool sTexturesLoaded[3] = {};
bool sFrontEndWanted = false, sInGameWanted = false;

// For example, the French row with "_GLOBAL.BIN" gives LANGUAGES\FRENCH_GLOBAL.BIN.
std::string FileOf(const LanguageInfo& row, const char* part) {
    return std::string("LANGUAGES\\") + row.mFileName + part;
}

// Clears the caller's handle and name through the references, so a second call does nothing. The
// handle is dropped even when the host has no unload callback.
void Unload(void*& file, std::string& name) {
    if (file && sHost.mUnloadFile) sHost.mUnloadFile(file);
    file = nullptr;
    name.clear();
}

void* Load(const std::string& path, bool frontEnd, bool wait) {
    if (!sHost.mLoadFile) return nullptr;
    void* file = sHost.mLoadFile(path.c_str(), frontEnd, wait);
    if (!file) OSReport("%s: language file not loaded\n", path.c_str());
    return file;
}

// A missing part is skipped: its strings read as missing.
bool Exists(const std::string& path) {
    // Without this callback a part counts as missing, so nothing is loaded even if mLoadFile is
    // set.
    if (!sHost.mFileExists) return false;
    if (sHost.mFileExists(path.c_str())) return true;
    OSReport("%s: language file not on the disc; its strings read as missing\n", path.c_str());
    return false;
}

// Asks without the default string, so a placeholder text can't be taken for the flag. A missing
// string empties the buffer, which compares unequal to "true" and turns the leading zero off.
void ReadLeadingZeroFlag() {
    char flag[10] = "false";
    LocalizerManager::GetPackedString(flag, sizeof(flag), kLeadingZeroHash, false);
    LocalizerManager::sDetails.mLeadingZero = std::strcmp(flag, "true") == 0;
}

int CurrentOrEnglish() { return sCurrent >= 0 ? sCurrent : kEnglish; }

// The build region asks localisation for the language.
const bool sInstalled = (BuildRegion::gCurrentLanguage = &CurrentOrEnglish, true);

} // namespace

const LanguageInfo* GetLanguageInfo(int language) {
    // The numbers have gaps, so 11 gives null, just as -1 does.
    for (const LanguageInfo& r : kLanguages)
        if (r.mNumber == language) return &r;
    return nullptr;
}

const unsigned* FontTextures(int part) { return part >= 0 && part < 3 ? kFontTextures[part] : nullptr; }

void SetLanguageHost(const LanguageHost& host) { sHost = host; }

void ResetForTests() {
    // Unload first: the host may need the string-table slots to release its files, and Initialize
    // below wipes them.
    LoadLanguageResources(0, 0, 0, 0);
    sCurrent = -1;
    sInitialized = false;
    LocalizerManager::Initialize(5);
    LocalizerManager::SetCurrentLanguage(-1);
}

void InitLocalization() {
    (void)sInstalled;
    LocalizerManager::Initialize(5);
    // The special hashes are set before a language is loaded, because each string table that loads
    // calls SetupFormats.
    LocalizerManager::sDefaultStringHash = LocalizerManager::StringHash("DEBUG_UNLOCALIZED");
    LocalizerManager::sDateHash = LocalizerManager::StringHash(BuildRegion::IsEurope() ? "ID_COMMON_DATE_FORMAT_EUROPE"
                                                                                      : "ID_COMMON_DATE_FORMAT");
    LocalizerManager::sTimeHash = LocalizerManager::StringHash("ID_COMMON_TIME_FORMAT");
    LocalizerManager::sNumberHash = LocalizerManager::StringHash("ID_COMMON_NUMBER");
    LocalizerManager::sCurrencyHash = LocalizerManager::StringHash("ID_COMMON_CURRENCY");
    sInitialized = true;
    LoadCurrentLanguage();
    // Read here as well because SetCurrentLanguage returns early, without reading it, when the
    // language is unchanged or refused.
    ReadLeadingZeroFlag();
}
bool IsLocalizationInitialized() { return sInitialized; }

void LoadCurrentLanguage() { SetCurrentLanguage(sHost.mOSLanguage ? sHost.mOSLanguage() : kEnglish); }

// Swaps the language in a fixed order: release the old files, switch the number, load the new
// files, then tell the rest of the game. Passing -1 is allowed and leaves no language with nothing
// loaded.
void SetCurrentLanguage(int language) {
    if (language == sCurrent) return;
    const LanguageInfo* row = GetLanguageInfo(language);
    if (!row && language != -1) {
        // No files exist for it (a Korean build asks for one such): keep the current language.
        OSReport("Localize: language %d has no files; staying with %s\n", language, GetLanguageName(sCurrent));
        return;
    }
    // LoadLanguageResources skips a file whose handle is set, so without this release the old
    // language's files would stay in place under the new number.
    if (sCurrent != -1) LoadLanguageResources(0, 0, 0, 0);
    LocalizerManager::SetCurrentLanguage(language);
    // Must come before the load below, which takes its row, and so its file names, from sCurrent.
    sCurrent = language;
    if (row) {
        const int state = sHost.mGameFlowState ? sHost.mGameFlowState() : 0;
        // The global part is loaded in any state; state 3 adds the front-end part and state 6 the
        // in-game part. Without a state callback the state is 0 and the global part is loaded
        // alone.
        LoadLanguageResources(1, state == kGameFlowInFrontEnd, state == kGameFlowRacing, 1);
        bPrintfSetLocaleInfo(row->mDecimal, row->mThousands, row->mGroup);
        LanguageHasChanged(language);
    }
    // Follows the load, since the flag is itself a string of the new language.
    ReadLeadingZeroFlag();
    if (sHost.mLoadMemcardLanguage) sHost.mLoadMemcardLanguage(language);
}

void LanguageHasChanged(int) {
    // Takes the language from the localizer and not from the parameter, so SetCurrentLanguage
    // updates the localizer before calling this. English sets the option to 0, the others to 1.
    if (sHost.mSetOption) sHost.mSetOption(kSpeedometerUnitsOption, LocalizerManager::GetCurrentLanguage() != 0 ? 1 : 0);
    if (cFEng::mInstance) cFEng::mInstance->MakeLoadedPackagesDirty();
}

void UnloadLanguageGlobalResourceFile() {
    // sExtra has no recorded name, so Unload gets a throwaway one to clear.
    std::string none;
    Unload(sExtra, none);
    Unload(sGlobal, sGlobalName);
}
void UnloadLanguageLocalResourceFile() { Unload(sLocal, sLocalName); }

// Works in two passes: parts no longer wanted are released, then wanted parts that are not
// resident are loaded. Repeating a call therefore keeps what is already there.
void LoadLanguageResources(int global, int frontEnd, int inGame, int wait) {
    sFrontEndWanted = frontEnd != 0;
    sInGameWanted = inGame != 0;
    if (!global) UnloadLanguageGlobalResourceFile();
    // The front-end and in-game files share the one handle sLocal. Going from the front end to a
    // race, (1, 0, 1, w), finds the front-end file resident but unwanted, releases it here, and so
    // leaves room for the in-game file below.
    if (sLocal && ((sFrontEndRecordsLoaded && !frontEnd) || (!sFrontEndRecordsLoaded && !inGame)))
        UnloadLanguageLocalResourceFile();
    const bool wanted[3] = {global != 0, inGame != 0, frontEnd != 0};
    for (int part = 0; part < 3; ++part)
        if (!wanted[part] && sTexturesLoaded[part]) {
            if (sHost.mUnloadTextures) sHost.mUnloadTextures(kFontTextures[part], 8);
            sTexturesLoaded[part] = false;
        }
    // Releasing is done by now, so a call with no current language still frees parts but loads
    // none.
    const LanguageInfo* row = GetLanguageInfo(sCurrent);
    if (!row) return;
    if (global && !sGlobal && Exists(FileOf(*row, "_GLOBAL.BIN"))) {
        sGlobalName = FileOf(*row, "_GLOBAL.BIN");
        sGlobal = Load(sGlobalName, false, wait != 0);
        if (!sGlobal) sGlobalName.clear();
    }
    // Tried before the in-game file, so when both are wanted and the slot is empty the front end
    // takes it; the in-game file is then tried if that load fails.
    if (frontEnd && !sLocal && Exists(FileOf(*row, "_FRONTEND.BIN"))) {
        sLocalName = FileOf(*row, "_FRONTEND.BIN");
        sLocal = Load(sLocalName, true, wait != 0);
        sFrontEndRecordsLoaded = true;
    }
    if (inGame && !sLocal && Exists(FileOf(*row, "_INGAME.BIN"))) {
        sLocalName = FileOf(*row, "_INGAME.BIN");
        sLocal = Load(sLocalName, false, wait != 0);
        sFrontEndRecordsLoaded = false;
    }
    // A name set above for a load that failed is taken back, so LoadedLocalFile names a resident
    // file or nothing.
    if (!sLocal) sLocalName.clear();
    for (int part = 0; part < 3; ++part)
        if (wanted[part] && !sTexturesLoaded[part]) {
            if (sHost.mLoadTextures) sHost.mLoadTextures(kFontTextures[part], 8);
            sTexturesLoaded[part] = true;
        }
    if (wait && sHost.mWaitForTextures) sHost.mWaitForTextures();
}

// The front-end file lives in the track streamer's pool: there is no pool of its own to close.
void CloseFELanguageMemoryPool() {}
// Reports what the last LoadLanguageResources call asked for, not whether the file was found.
bool AreFELanguageResourcesLoaded() { return sFrontEndWanted; }
bool AreInGameLanguageResourcesLoaded() { return sInGameWanted; }
// The pointer goes into the stored name and holds until the next load or unload changes it.
const char* LoadedGlobalFile() { return sGlobalName.c_str(); }
const char* LoadedLocalFile() { return sLocalName.c_str(); }

bool DoesStringExist(unsigned hash) { return LocalizerManager::DoesStringExist(hash); }
// The text lies inside the loaded chunk, so the pointer must not be kept across an unload or a
// language change.
const char* GetLocalizedString(unsigned hash) {
    const char* s = LocalizerManager::GetPackedString(hash, true);
    return s ? s : "";
}
// True also when the default string was copied in place of a missing one.
bool GetLocalizedString(char* buffer, int size, unsigned hash) {
    return LocalizerManager::GetPackedString(buffer, size, hash, true);
}
bool GetLocalizedWideString(char16_t* buffer, int size, unsigned hash) {
    const char* s = LocalizerManager::GetPackedString(hash, true);
    if (!s) {
        if (size > 0) buffer[0] = 0;
        return false;
    }
    // The result is ignored: a text with unconvertible characters is still delivered, with
    // underscores in their place.
    LocalizerManager::PackedToUCS2(buffer, size, s);
    return true;
}

void FormatTime(char* buffer, int hours, int minutes, int seconds, int hundredths, bool, int flags) {
    // The format prefix is always empty here.
    LocalizerManager::FormatTime(buffer, 32, hours, minutes, seconds, hundredths, flags);
}

// Through the build region, whose hook this installs (tests may stand in their own).
int GetCurrentLanguage() { return BuildRegion::CurrentLanguage(); }
const char* GetLanguageName(int language) {
    const LanguageInfo* r = GetLanguageInfo(language);
    return r ? r->mName : "UNKNOWN";
}
const char* GetLanguageStreamFilter(int language) {
    const LanguageInfo* r = GetLanguageInfo(language);
    return r ? r->mFilter : "EN";
}

} // namespace Localize
