// Replacement-texture tables over a solid's texture table: which entry wins,
// what is ignored, restoring, the default for a missing texture, and
// following textures through a move.
#include "render/assets/replacement_textures.h"

#include "render/assets/defrag_fixer.h"
#include "render/assets/texture_pack.h"

#include <gtest/gtest.h>

namespace replacement_textures_test {

TEST(ReplacementTextures, TheFirstEntryInUseWinsAndTheTableIsRestored) {
    // Pointer slots hold 32-bit addresses: static storage, not the stack.
    static TextureInfo a{}, b{};
    static eSolidTextureEntry solid[2];
    solid[0] = {0xA, {}};
    solid[0].mInfo.Set(&a);
    solid[1] = {0xB, {}};
    solid[1].mInfo.Set(&b);
    static Ptr32<eSolidTextureEntry> field;
    field.Set(solid);

    eReplacementTextureTable<3> table;
    table[0].SetOldNameHash(0xA); // replacement hash 0: ignored though it matches
    table.SetOldNameHash(1, 0xA);
    table.SetNewNameHash(1, 0xC);
    table.SetOldNameHash(2, 0xA);
    table.SetNewNameHash(2, 0xD);
    table.Update();
    EXPECT_NE(table.GetTexture(1), nullptr); // not loaded: the default stands in
    table.InvalidateTexture(table.GetTexture(1));
    EXPECT_EQ(table.GetTexture(1), nullptr);
    table.Update();
    TextureInfo* fallback = table.GetTexture(1);
    table.SetNewNameHash(1, 0xC); // unchanged: keeps its texture
    EXPECT_EQ(table.GetTexture(1), fallback);

    ASSERT_TRUE(table.Apply(&field, 2));
    eSolidTextureEntry* applied = field.Get();
    EXPECT_EQ(applied, eReplacementTextures::msReplacementTable);
    EXPECT_EQ(applied[0].mNameHash, 0xAu);
    EXPECT_EQ(applied[0].mInfo.Get(), fallback); // entry 1, not entry 2
    EXPECT_EQ(applied[1].mInfo.Get(), &b);       // not replaced
    eReplacementTextureTable<1> other;
    EXPECT_FALSE(other.Apply(&field, 2)); // one substitute table at a time
    table.Restore(&field);
    EXPECT_EQ(field.Get(), solid);
    EXPECT_TRUE(other.Apply(&field, 2));
    other.Restore(&field);
}

// A solid without a texture table (a model with no textures) is passed
// over: it must not hold the one substitute table, or no car part drawn
// after it would take its replacements again.
TEST(ReplacementTextures, ASolidWithoutTexturesLeavesTheTableFree) {
    static TextureInfo a{};
    static eSolidTextureEntry solid[1];
    solid[0] = {0xA, {}};
    solid[0].mInfo.Set(&a);
    static Ptr32<eSolidTextureEntry> none, field;
    none.Set(nullptr);
    field.Set(solid);
    eReplacementTextureTable<1> table;
    table.SetOldNameHash(0, 0xA);
    table.SetNewNameHash(0, 0xC);
    table.Update();
    EXPECT_FALSE(table.Apply(&none, 0));
    table.Restore(&none);
    ASSERT_TRUE(table.Apply(&field, 1));
    EXPECT_EQ(field.Get()[0].mInfo.Get(), table.GetTexture(0));
    table.Restore(&field);
    EXPECT_EQ(field.Get(), solid);
}

TEST(ReplacementTextures, EntriesFollowTheirTextureThroughAMove) {
    eReplacementTextureTable<1> table;
    table.SetNewNameHash(0, 0x1234);
    table.Update();
    gDefragFixer.Init();
    TextureInfo* found = table.GetTexture(0);
    // As if the found texture's block had moved by one record.
    gDefragFixer.Add(found, sizeof(TextureInfo), intptr_t(sizeof(TextureInfo)));
    eFixupReplacementTextureTables();
    EXPECT_EQ(table.GetTexture(0), found + 1);
    gDefragFixer.Init();
}

} // namespace replacement_textures_test
