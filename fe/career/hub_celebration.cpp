// The celebration's three fillings: localised texts (used as formats, so a
// text that asks for an argument it is not given prints it empty), then the
// animation's script, then the music.
#include "fe/career/hub_celebration.h"

#include "fe/career/hub_internal.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_state_manager.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"

FeFESdominate* FeFESdominate::mInstance = nullptr;

namespace {

constexpr u32 kCelebrateRecordText = 0x9CC0EBCE, kCelebrateWonTitle = 0xC79C30CF, kCelebrateCashText = 0xBD60322E;
constexpr u32 kCelebrateRecordObjects[2] = {0x7CF2326A, 0x25E5E34E};
constexpr u32 kCelebrateWonTitleObject = 0x96792F81;
constexpr u32 kCelebrateCashObjects[2] = {0xD51E0499, 0x94B19B49};
constexpr u32 kCelebrateRecordAnim = 0x87E1B5F2, kCelebrateWonAnim = 0xD19C3C5F, kCelebrateDominatedAnim = 0x555823E0;

void CelebrateText(const char* package, u32 object, u32 text) {
    const char* format = Localize::GetLocalizedString(text);
    if (FEObject* o = HubFE::Find(package, object)) FE::String::Printf(o, format ? format : "");
}

// The cash line: the localised label and the amount, on both objects of the pair.
void CelebrateCash(const char* package, int cash) {
    const char* label = Localize::GetLocalizedString(kCelebrateCashText);
    for (u32 object : kCelebrateCashObjects)
        if (FEObject* o = HubFE::Find(package, object))
            FE::String::Printf(o, "{0:s} {1:d}", {FE::String::LocArg::Text(label ? label : ""), FE::String::LocArg::Int(cash)});
}

// The trace names the celebration with its music, so a run can tell the won
// one from the dominated one in the same package.
void CelebrateMusic(const char* kind, int value) {
    if (FEStateManager::sTrace) OSReport("fe: celebration: %s, music %d\n", kind, value);
    MControlWayscore(true, 0, u32(value), 0).Enqueue(Verude::kPortFrontendScreen, 0);
}

} // namespace

void FeFESdominate::StartTrackRecordBrokenFES() {
    for (u32 object : kCelebrateRecordObjects) CelebrateText(mPackageName, object, kCelebrateRecordText);
    HubFE::Script(mPackageName, kCelebrateRecordAnim, "ANIMATE");
    CelebrateMusic("record broken", kMusicRecord);
}

void FeFESdominate::StartWonFES(int cash) {
    CelebrateText(mPackageName, kCelebrateWonTitleObject, kCelebrateWonTitle);
    CelebrateCash(mPackageName, cash);
    HubFE::Script(mPackageName, kCelebrateWonAnim, "SHOW");
    CelebrateMusic("won", kMusicWon);
}

void FeFESdominate::StartDominatedFES(int cash) {
    CelebrateCash(mPackageName, cash);
    HubFE::Script(mPackageName, kCelebrateDominatedAnim, "SHOW");
    CelebrateMusic("dominated", kMusicDominated);
}

void FeFESdominate::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (message == FE::String::HashString("ANIMATION_DONE")) {
        if (FEManager* root = FEManager::mInstance) root->OnEvent(kAnimationDoneEvent);
        return;
    }
    MenuScreen::NotificationMessage(message, object, param1, param2);
}
