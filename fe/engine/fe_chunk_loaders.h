// The front-end engine's chunk loaders: fonts, packages, language string
// tables and the language histogram arrive in bundles and are handed here by
// the walker's fallback table. Until the engine proper builds its objects from
// them, each loader keeps the chunks it accepted so that they can be released
// (and found) again.
#pragma once
#include "foundation/files/chunk_format.h"

int LoaderFEngFont(bChunk* chunk);
int UnloaderFEngFont(bChunk* chunk);
int LoaderFEngPackage(bChunk* chunk); // both package chunk ids
int UnloaderFEngPackage(bChunk* chunk);

namespace Localize {
int LoaderLanguage(bChunk* chunk);
int UnloaderLanguage(bChunk* chunk);
int LoaderLanguageHistogram(bChunk* chunk);
int UnloaderLanguageHistogram(bChunk* chunk);
} // namespace Localize

enum class FEChunkKind { Font, Package, Language, LanguageHistogram };
// Chunks of a kind currently held; the i-th newest, or null.
int FEChunksHeld(FEChunkKind kind);
const bChunk* FEChunkHeld(FEChunkKind kind, int newest);
