// Localisation as start-up and the clocks use it. Until the language tables
// and their formats are read, times are written in one fixed form.
#pragma once

namespace Localize {

// Language memory pool, language textures, current language (none yet).
void InitLocalization();
bool IsLocalizationInitialized();

// Format flags: 0x01 minus sign, 0x02 plus sign (the others shape the
// language's pattern). Writes "h:mm:ss.ff" with the sign first, at most 32
// characters with the end.
void FormatTime(char* buffer, int hours, int minutes, int seconds, int hundredths, bool prefix, int flags);
// Which string sets are resident: (1, 1, 0, 0) the front end's, (1, 0, 1, 0)
// the race's, (1, 0, 0, 0) neither. No language table is read yet.
void LoadLanguageResources(int common, int frontEnd, int inGame, int extra);
void CloseFELanguageMemoryPool();
bool AreFELanguageResourcesLoaded();
bool AreInGameLanguageResourcesLoaded();

// The string table of the current language by label hash (bStringHash of
// the label). No language table is read yet: no string exists, and a missing
// one reads as the empty text.
bool DoesStringExist(unsigned hash);
const char* GetLocalizedString(unsigned hash);

// The current language's number (the build region's, 0 English until set),
// a language's name for file names ("ENGLISH", ...; "UNKNOWN" without a row)
// and its two-letter stream filter code ("EN" without a row).
int GetCurrentLanguage();
const char* GetLanguageName(int language);
const char* GetLanguageStreamFilter(int language);

constexpr int kFormatTimeMinus = 0x01;
constexpr int kFormatTimePlus = 0x02;

} // namespace Localize
