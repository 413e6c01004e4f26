// Localisation start-up and the fixed time form.
#include "fe/engine/localize.h"

#include "foundation/base/bprintf.h"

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
