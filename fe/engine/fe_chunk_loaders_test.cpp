// The front end's chunks load and unload through the walker's fallback table
// with no registered loader, and other ids pass them by.
#include "fe/engine/fe_chunk_loaders.h"
#include "foundation/files/chunk_walk.h"
#include "tools/chunks/chunk_writer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FEChunkLoaders, AcceptAndReleaseTheirChunks) {
    kltools::ChunkWriter w;
    const uint8_t payload[4] = {1, 2, 3, 4};
    w.Chunk(ChunkIds::kFEngFont, payload, 4);
    w.Chunk(ChunkIds::kFEngPackage, payload, 4);
    w.Chunk(ChunkIds::kFEngPackageB, payload, 4);
    // A string table of one entry and an empty character table.
    const uint32_t table[9] = {1, 28, 36, 'T', 0, 0, 0, 1, 0};
    uint8_t language[38] = {};
    std::memcpy(language, table, sizeof(table));
    language[36] = 'a';
    const uint32_t noCharacters = 0;
    w.Chunk(ChunkIds::kLanguage, language, sizeof(language));
    w.Chunk(ChunkIds::kLanguageHistogram, &noCharacters, 4);
    std::vector<uint8_t> bundle = w.Take();
    // Loaded data sits low: string tables hold 32-bit addresses.
    alignas(16) static uint8_t low[256];
    ASSERT_LE(bundle.size(), sizeof(low));
    std::memcpy(low, bundle.data(), bundle.size());
    bChunk* chunks = reinterpret_cast<bChunk*>(low);
    LoadChunks(chunks, static_cast<int>(bundle.size()), "FRONTEND\\TEST.BUN");
    EXPECT_EQ(FEChunksHeld(FEChunkKind::Font), 0) << "a 4-byte font chunk is refused";
    EXPECT_EQ(FEChunksHeld(FEChunkKind::Package), 2);
    EXPECT_EQ(FEChunkHeld(FEChunkKind::Package, 0)->GetID(), ChunkIds::kFEngPackageB);
    EXPECT_EQ(FEChunksHeld(FEChunkKind::Language), 1);
    EXPECT_EQ(FEChunkHeld(FEChunkKind::LanguageHistogram, 0), chunks->GetNext()->GetNext()->GetNext()->GetNext());
    UnloadChunks(chunks, static_cast<int>(bundle.size()), "FRONTEND\\TEST.BUN");
    for (FEChunkKind k : {FEChunkKind::Font, FEChunkKind::Package, FEChunkKind::Language, FEChunkKind::LanguageHistogram})
        EXPECT_EQ(FEChunksHeld(k), 0);
    bChunk other{0x00030202, 0};
    EXPECT_EQ(LoaderFEngFont(&other), 0);
    EXPECT_EQ(LoaderFEngPackage(&other), 0);
    EXPECT_EQ(Localize::LoaderLanguage(&other), 0);
    EXPECT_EQ(Localize::UnloaderLanguageHistogram(&other), 0);
}
