// Resource handles: the bare upper-cased name's key, and movie names in
// blocks of their own that unloading frees.
#include "fe/engine/fe_resources.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "foundation/memory/heap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the handle as a pointer, so it fits only movie requests between Load and Unload.
const char* MovieName(const FEResourceRequest& r) {
    Ptr32<const char> p;
    p.SetRaw(r.Handle);
    return p.Get();
}

TEST(FEResources, PathsGiveTheKeyOfTheirUpperCasedBaseName) {
    // The cases cover both separators, a dot in a directory, several dots in a name and names that
    // come out empty; a null path must hash like the empty string.
    struct Case {
        const char* mPath;
        const char* mBase;
    } cases[] = {
        {"Textures\\Fe\\logo.tga", "LOGO"}, {"a/b\\c/Logo.TGA", "LOGO"}, {"logo", "LOGO"},
        {"dir.v2\\name", "NAME"},            {"x\\my.file.tga", "MY.FILE"}, {"folder\\", ""},
        {".tga", ""},                         {nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FEResources::BaseName(c.mPath), c.mBase) << (c.mPath ? c.mPath : "(null)");
        FEResourceRequest r;
        r.Name = c.mPath;
        r.Type = 1;
        // A non-zero start value shows that Load itself clears the field.
        r.UserParam = 7;
        FEResources::Load(1, &r);
        EXPECT_EQ(r.Handle, bStringHash(c.mBase)) << (c.mPath ? c.mPath : "(null)");
        EXPECT_EQ(r.UserParam, 0u);
    }
}

TEST(FEResources, MovieRequestsGetTheirNameInABlockFreedAtUnload) {
    // Without directory and extension 300 characters remain, more than the 255 that fit beside the
    // terminator in a 256-byte block.
    const std::string longName = "movies\\" + std::string(300, 'm') + ".vp6";
    FEResourceRequest r[3];
    r[0].Name = "Movies\\intro.vp6";
    r[0].Type = FEResources::kMovieRequest;
    r[1].Name = longName.c_str();
    r[1].Type = FEResources::kMovieRequest;
    // Same name as the first request under another type, so the type alone decides between block
    // and key.
    r[2].Name = "Movies\\intro.vp6";
    r[2].Type = 2;
    bFree(bMalloc(16, 0)); // the first allocation sets the pools up
    // Taken before Load, so an equal count at the end shows that both movie blocks were given
    // back.
    const int freeBefore = bCountFreeMemory(0);
    FEResources::Load(3, r);
    ASSERT_NE(r[0].Handle, 0u);
    EXPECT_STREQ(MovieName(r[0]), "INTRO");
    EXPECT_EQ(bGetMallocSize(MovieName(r[0])), FEResources::kMovieNameBlock);
    EXPECT_EQ(std::string(MovieName(r[1])), std::string(255, 'M')) << "cut to 255 characters and terminated";
    EXPECT_EQ(r[2].Handle, bStringHash("INTRO"));
    FEResources::Unload(3, r);
    EXPECT_EQ(r[0].Handle, 0u);
    EXPECT_EQ(r[1].Handle, 0u);
    EXPECT_EQ(r[2].Handle, bStringHash("INTRO")) << "a key is not a block";
    EXPECT_EQ(bCountFreeMemory(0), freeBefore);
}

} // namespace
