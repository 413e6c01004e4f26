// Localisation start-up and the fixed time form.
#include "fe/engine/localize.h"

#include "foundation/base/bprintf.h"
#include "sim/iface/build_region.h"

namespace Localize {

namespace {
bool sInitialized = false;
bool sFrontEnd = false;
bool sInGame = false;
}

void LoadLanguageResources(int, int frontEnd, int inGame, int) {
    sFrontEnd = frontEnd != 0;
    sInGame = inGame != 0;
}
void CloseFELanguageMemoryPool() {}
bool AreFELanguageResourcesLoaded() { return sFrontEnd; }
bool AreInGameLanguageResourcesLoaded() { return sInGame; }

bool DoesStringExist(unsigned) { return false; }
const char* GetLocalizedString(unsigned) { return ""; }

void InitLocalization() { sInitialized = true; }
bool IsLocalizationInitialized() { return sInitialized; }

void FormatTime(char* buffer, int hours, int minutes, int seconds, int hundredths, bool, int flags) {
    const char* sign = (flags & kFormatTimeMinus) ? "-" : ((flags & kFormatTimePlus) ? "+" : "");
    bSNPrintf(buffer, 32, "%s%d:%02d:%02d.%02d", sign, hours, minutes, seconds, hundredths);
}

} // namespace Localize

namespace Localize {

namespace {
struct LanguageRow {
    int mNumber;
    const char* mName;
    const char* mFilter;
};
constexpr LanguageRow kLanguages[] = {
    {0, "ENGLISH", "EN"},  {1, "FRENCH", "FR"},    {2, "GERMAN", "GE"},  {3, "ITALIAN", "IT"},
    {4, "SPANISH", "SP"},  {5, "DUTCH", "EN"},     {6, "SWEDISH", "EN"}, {17, "POLISH", "EN"},
    {18, "FINNISH", "EN"}, {7, "DANISH", "EN"},    {8, "HUNGARIAN", "EN"}, {9, "CZECH", "EN"},
    {10, "MEXICAN", "EN"}, {15, "RUSSIAN", "RU"},  {19, "NORWEGIAN", "EN"}, {14, "JAPANESE", "JA"},
};
const LanguageRow* RowOf(int language) {
    for (const LanguageRow& r : kLanguages)
        if (r.mNumber == language) return &r;
    return nullptr;
}
} // namespace

int GetCurrentLanguage() { return BuildRegion::CurrentLanguage(); }
const char* GetLanguageName(int language) {
    const LanguageRow* r = RowOf(language);
    return r ? r->mName : "UNKNOWN";
}
const char* GetLanguageStreamFilter(int language) {
    const LanguageRow* r = RowOf(language);
    return r ? r->mFilter : "EN";
}

} // namespace Localize
