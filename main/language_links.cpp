// The languages wired to the game: the game-flow state that decides which
// parts load, the console's language, the language files read as resource
// files (their chunks reach the string-table loaders) and the speedometer
// option in the data layer. Font textures stream from the language texture
// pack, opened the first time a part asks for them.
#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "foundation/files/bfile.h"
#include "main/flow/game_flow.h"
#include "main/flow/resource_file.h"
#include "main/platform/platform_startup.h"
#include "platform/os_report.h"
#include "render/assets/stream_pack.h"

namespace {

constexpr int kLanguageResourceType = 7;
const char* const kFontPack = "LANGUAGES\\LANGUAGETEXTURES.BIN";

// The part's list is zero-ended within its count.
int ListedTextures(const unsigned* hashes, int count) {
    int n = 0;
    while (n < count && hashes[n]) ++n;
    return n;
}

const bool sLanguageLinksInstalled = [] {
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
    h.mLoadTextures = [](const unsigned* hashes, int count) {
        static bool sOpened = false;
        if (!sOpened) {
            if (!bFileExists(kFontPack)) {
                // No fonts' pages: strings draw nothing. Said once.
                static bool sSaid = false;
                if (!sSaid) OSReport("Localize: %s is missing: text is not drawn\n", kFontPack);
                sSaid = true;
                return;
            }
            sOpened = eLoadStreamingTexturePack(kFontPack, nullptr, nullptr, 0);
            eWaitForStreamingTexturePackLoading(kFontPack);
        }
        if (sOpened) eLoadStreamingTexture(hashes, ListedTextures(hashes, count), nullptr, nullptr, 0, -1);
    };
    h.mUnloadTextures = [](const unsigned* hashes, int count) { eUnloadStreamingTexture(hashes, ListedTextures(hashes, count)); };
    h.mWaitForTextures = [] { eWaitForStreamingTexturePackLoading(kFontPack); };
    h.mSetOption = [](int id, int value) {
        if (gTheDALManager.IsReady()) gTheDALManager.SetInt(id, value);
    };
    Localize::SetLanguageHost(h);
    return true;
}();

} // namespace
