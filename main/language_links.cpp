// The languages wired to the game: the game-flow state that decides which
// parts load, the console's language, the language files read as resource
// files (their chunks reach the string-table loaders) and the speedometer
// option in the data layer. Font textures are not streamed yet.
#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "foundation/files/bfile.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/platform/platform_startup.h"
#include "platform/os_report.h"

namespace {

constexpr int kLanguageResourceType = 7;

const bool sInstalled = [] {
    Localize::LanguageHost h;
    h.mGameFlowState = [] { return int(TheGameFlowManager.GetState()); };
    h.mOSLanguage = [] { return GC_GetOSLanguage(); };
    h.mFileExists = [](const char* path) { return bFileExists(path) != 0; };
    h.mLoadFile = [](const char* path, bool, bool wait) -> void* {
        // A missing file is skipped: its strings read as missing.
        if (!bFileExists(path)) return nullptr;
        ResourceFile* file = CreateResourceFile(path, kLanguageResourceType, 0);
        file->BeginLoading(nullptr, nullptr);
        if (wait) WaitForResourceLoadingComplete();
        OSReport("Localize: %s loaded\n", path);
        return file;
    };
    h.mUnloadFile = [](void* file) { UnloadResourceFile(static_cast<ResourceFile*>(file)); };
    h.mSetOption = [](int id, int value) {
        if (gTheDALManager.IsReady()) gTheDALManager.SetInt(id, value);
    };
    Localize::SetLanguageHost(h);
    return true;
}();

} // namespace
