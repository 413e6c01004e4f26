// The subtitle screen: its subtitler starts with the screen and is told the
// first frame shows at once (the movie is already playing), hears every
// notification, and goes with the screen, taking the name with it.
#include "fe/ui/fe_subtitler.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "foundation/base/bstring.h"

#include <cstring>

char FESubtitler::MovieFilename[FESubtitler::kNameBytes] = {};

FESubtitler::FESubtitler(ScreenConstructorData* data) : MenuScreen(data) {
    const FEMovieScreenCalls& c = gFEMovieScreenCalls;
    if (c.mBeginSubtitles) mSubtitler = c.mBeginSubtitles(MovieFilename, mPackageName);
    if (mSubtitler && c.mNotifyFirstFrame) c.mNotifyFirstFrame();
}

FESubtitler::~FESubtitler() {
    Unlist();
    std::memset(MovieFilename, 0, sizeof MovieFilename);
    if (mSubtitler && gFEMovieScreenCalls.mDeleteSubtitler) gFEMovieScreenCalls.mDeleteSubtitler(mSubtitler);
}

void FESubtitler::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (mSubtitler && gFEMovieScreenCalls.mUpdateSubtitles) gFEMovieScreenCalls.mUpdateSubtitles(mSubtitler, message);
    MenuScreen::NotificationMessage(message, object, param1, param2);
}

bool FESubtitler::IsUnplugMessageAllowed() {
    return FEManager::mInstance && FEManager::mInstance->IsGameMode(kGameModePauseMenu);
}

void FESubtitler::SetMovieName(const char* name) {
    if (!name) return;
    std::memset(MovieFilename, 0, sizeof MovieFilename);
    bSafeStrCpy(MovieFilename, name, kNameBytes);
}
