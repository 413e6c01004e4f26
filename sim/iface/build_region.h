// The sales region this executable is built for, fixed at build time: the
// European build for French and German. The front end, movies, localisation,
// saves and the platform layer branch on these answers. The game's current
// language comes from localisation through a hook (0, English, until set).
#pragma once

namespace BuildRegion {

// Game language numbers the region code uses (localisation owns the full list).
enum Language : int {
    kEnglish = 0, kFrench = 1, kGerman = 2, kItalian = 3, kSpanish = 4, kDutch = 5, kSwedish = 6, kDanish = 7,
    kJapanese = 14, kRussian = 15, kPolish = 17, kFinnish = 18,
};

constexpr const char* GetAbbreviation() { return "EU"; }
constexpr bool IsAmerica() { return false; }
constexpr bool IsEurope() { return true; }
constexpr bool IsEuropeFr() { return false; }
constexpr bool IsEuropeGer() { return false; }
constexpr bool IsEuropeSpan() { return false; }
constexpr bool IsEuropeItal() { return false; }
constexpr bool IsEuropeItalSpan() { return false; }
constexpr bool IsEuropeFrGer() { return true; }
constexpr bool IsEuropeEngDu() { return false; }
constexpr bool IsJapan() { return false; }
constexpr bool IsKorea() { return false; }
constexpr bool IsPal() { return true; }
constexpr bool ShowLanguageSelect() { return false; } // the language follows the console

// Installed by localisation; null reads as English.
using LanguageSource = int (*)();
inline constinit LanguageSource gCurrentLanguage = nullptr;
inline int CurrentLanguage() { return gCurrentLanguage ? gCurrentLanguage() : kEnglish; }

// The languages this build offers: French and German.
constexpr bool IsLanguageValid(int language) { return language == kFrench || language == kGerman; }
constexpr bool ShouldShowSubtitlesFor(int language) { return language != kFrench && language != kGerman; }
inline bool ShouldShowSubtitles() { return ShouldShowSubtitlesFor(CurrentLanguage()); }

// ISO 639-1 language and ISO 3166 country codes; null for a language without them.
constexpr const char* LanguageISOCodeOf(int language) {
    switch (language) {
    case kEnglish: return "en";
    case kFrench: return "fr";
    case kGerman: return "de";
    case kItalian: return "it";
    case kSpanish: return "es";
    case kDutch: return "nl";
    case kSwedish: return "sv";
    case kDanish: return "da";
    case kRussian: return "ru";
    case kPolish: return "pl";
    case kFinnish: return "fi";
    default: return nullptr;
    }
}
constexpr const char* CountryISOCodeOf(int language) {
    switch (language) {
    case kEnglish: return "GB";
    case kFrench: return "FR";
    case kGerman: return "DE";
    case kItalian: return "IT";
    case kSpanish: return "ES";
    case kDutch: return "NL";
    case kSwedish: return "SE";
    case kDanish: return "DK";
    case kRussian: return "RU";
    case kPolish: return "PL";
    case kFinnish: return "FI";
    default: return nullptr;
    }
}
inline const char* GetLanguageISOCode() { return LanguageISOCodeOf(CurrentLanguage()); }
inline const char* GetCountryISOCode() { return CountryISOCodeOf(CurrentLanguage()); }

// Console language numbers (SCGetLanguage) the choice below reads.
constexpr int kConsoleFrench = 3, kConsoleItalian = 5, kConsoleDutch = 6;

// The game language for a console language: the first rule of the region that applies.
constexpr int GameLanguageFor(int consoleLanguage) {
    if (IsAmerica()) return kEnglish;
    if (IsEuropeFrGer()) return consoleLanguage == kConsoleFrench ? kFrench : kGerman;
    if (IsEuropeItalSpan()) return consoleLanguage == kConsoleItalian ? kItalian : kSpanish;
    if (IsEuropeFr()) return kFrench;
    if (IsEuropeGer()) return kGerman;
    if (IsJapan()) return kJapanese;
    if (IsEuropeItal()) return kItalian;
    if (IsEuropeSpan()) return kSpanish;
    if (IsEuropeEngDu()) return consoleLanguage == kConsoleDutch ? kDutch : kEnglish;
    return kEnglish;
}

} // namespace BuildRegion
