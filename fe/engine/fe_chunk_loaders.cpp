// Accepting and releasing the front end's chunks; the four loader pairs fill
// their slots of the walker's fallback table at start-up.
#include "fe/engine/fe_chunk_loaders.h"

#include "fe/engine/fe_font.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localizer.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"

#include <algorithm>
#include <vector>

namespace {

// Each kind's chunks, newest last. Loading happens at start-up and on front-end
// transitions, never per frame.
std::vector<const bChunk*>& Held(FEChunkKind kind) {
    static std::vector<const bChunk*> sHeld[4];
    return sHeld[static_cast<int>(kind)];
}

int Accept(FEChunkKind kind, bChunk* chunk) {
    Held(kind).push_back(chunk);
    return 1;
}

// Returns 1 for a chunk of the kind, held or not: an unload of an id this
// loader owns is always handled here.
int Release(FEChunkKind kind, bChunk* chunk) {
    std::vector<const bChunk*>& held = Held(kind);
    auto it = std::find(held.begin(), held.end(), chunk);
    if (it != held.end()) held.erase(it);
    return 1;
}

bool IsPackage(const bChunk* chunk) {
    return chunk->GetID() == ChunkIds::kFEngPackage || chunk->GetID() == ChunkIds::kFEngPackageB;
}

bChunkFallback sFontSlot(kFallbackFEngFont, LoaderFEngFont, UnloaderFEngFont);
bChunkFallback sLanguageSlot(kFallbackLanguage, Localize::LoaderLanguage, Localize::UnloaderLanguage);
bChunkFallback sHistogramSlot(kFallbackLanguageHistogram, Localize::LoaderLanguageHistogram,
                              Localize::UnloaderLanguageHistogram);
bChunkFallback sPackageSlot(kFallbackFEngPackage, LoaderFEngPackage, UnloaderFEngPackage);

} // namespace

// A refused font is reported by the font loader and stays this loader's chunk.
int LoaderFEngFont(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kFEngFont) return 0;
    return LoadFEngFont(chunk) ? Accept(FEChunkKind::Font, chunk) : 1;
}
int UnloaderFEngFont(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kFEngFont) return 0;
    UnloadFEngFont(chunk);
    return Release(FEChunkKind::Font, chunk);
}
// Package chunks become the resident package manager's records; the held
// list still counts them for the loaders' own checks.
int LoaderFEngPackage(bChunk* chunk) {
    if (!IsPackage(chunk)) return 0;
    FEPackageManager::Loader(chunk, false);
    return Accept(FEChunkKind::Package, chunk);
}
int UnloaderFEngPackage(bChunk* chunk) {
    if (!IsPackage(chunk)) return 0;
    FEPackageManager::UnLoader(chunk, false);
    return Release(FEChunkKind::Package, chunk);
}

namespace Localize {
// A refused table is reported with its file and left unloaded; the chunk is
// still this loader's, so the walker does not report it again.
namespace {
int Report(bChunk* chunk, const char* what) {
    OSReport("%s @0x%X: %s refused: %s\n", bChunkLoadingBundleName(), bChunkLoadingBundleOffset(chunk), what,
             Uq::Localizer::LocalizerManager::LastError().c_str());
    return 1;
}
} // namespace
int LoaderLanguage(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kLanguage) return 0;
    if (!Uq::Localizer::LocalizerManager::LoadLanguage(chunk)) return Report(chunk, "string table");
    return Accept(FEChunkKind::Language, chunk);
}
int UnloaderLanguage(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kLanguage) return 0;
    Uq::Localizer::LocalizerManager::UnloadLanguage(chunk);
    return Release(FEChunkKind::Language, chunk);
}
int LoaderLanguageHistogram(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kLanguageHistogram) return 0;
    if (!Uq::Localizer::LocalizerManager::LoadHistogram(chunk)) return Report(chunk, "character table");
    return Accept(FEChunkKind::LanguageHistogram, chunk);
}
int UnloaderLanguageHistogram(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kLanguageHistogram) return 0;
    Uq::Localizer::LocalizerManager::UnloadHistogram(chunk);
    return Release(FEChunkKind::LanguageHistogram, chunk);
}
} // namespace Localize

int FEChunksHeld(FEChunkKind kind) { return static_cast<int>(Held(kind).size()); }

const bChunk* FEChunkHeld(FEChunkKind kind, int newest) {
    const std::vector<const bChunk*>& held = Held(kind);
    if (newest < 0 || newest >= static_cast<int>(held.size())) return nullptr;
    return held[held.size() - 1 - static_cast<size_t>(newest)];
}
