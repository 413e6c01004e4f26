// The widget pictures' fixture: a headless GL context, a fresh engine with
// the sample disc's global bundle loaded as start-up loads it (only its
// front-end chunks: textures, font and packages), and the front end drawn
// as its render draws it.
#pragma once
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_gl_test_support.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/screen_factory.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace WidgetGlTest {

class Fixture : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        gl = FEGlTest::Context();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        InstallScreenFactory();
        std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/GLOBAL/GLOBALB.LZC", std::ios::binary);
        ASSERT_TRUE(in) << "the sample disc is built";
        std::vector<u8> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(block.size(), sizeof(LZHeader));
        LZHeader header;
        std::memcpy(&header, block.data(), sizeof header);
        mSize = int(header.mUncompressedSize);
        mBundle = static_cast<u8*>(bMalloc(mSize, bMallocAlignFlags(128)));
        ASSERT_TRUE(LZDecompressChecked(block.data(), unsigned(block.size()), mBundle, unsigned(mSize)).Ok());
        // Only the front end's chunks: this binary links no loader of the others.
        for (int at = 0; at + 8 <= mSize;) {
            u32 id, size;
            std::memcpy(&id, mBundle + at, 4);
            std::memcpy(&size, mBundle + at + 4, 4);
            if (size > u32(mSize - at - 8)) break;
            if (id == ChunkIds::kTexturePack || id == ChunkIds::kFEngFont || id == ChunkIds::kFEngPackage)
                mLoaded.push_back({at, int(size) + 8});
            at += int(size) + 8;
        }
        for (const auto& [at, size] : mLoaded) LoadChunks(reinterpret_cast<bChunk*>(mBundle + at), size, "GLOBAL\\GLOBALB.LZC");
        cFEngRender::mInstance->Clear();
    }
    void TearDown() override {
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        FEPackageManager::Shutdown();
        FERenderObject::Shutdown();
        for (std::vector<u8>& c : mOwnChunks)
            UnloadChunks(reinterpret_cast<bChunk*>(c.data()), int(c.size()), "TEST.BUN");
        if (mBundle) {
            for (const auto& [at, size] : mLoaded)
                UnloadChunks(reinterpret_cast<bChunk*>(mBundle + at), size, "GLOBAL\\GLOBALB.LZC");
            bFree(mBundle);
        }
        FECoreTest::TearDown();
    }
    // Chunks of the test's own (a package from the writer), unloaded with the bundle's.
    void LoadOwnChunks(std::vector<u8> chunks) {
        mOwnChunks.push_back(std::move(chunks));
        LoadChunks(reinterpret_cast<bChunk*>(mOwnChunks.back().data()), int(mOwnChunks.back().size()), "TEST.BUN");
    }
    std::vector<u8> Draw() {
        gl->mExecutor->ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        FEGlTest::FrontEndProjection();
        cFEngRender::mInstance->Clear();
        cFEng::Get().GetEngine()->Render();
        return FEGlTest::Read(gl);
    }
    // Screen pixel of a point of the package's space.
    static int X(float x) { return int(320.0f + x); }
    static int Y(float y) { return int(240.0f + y); }
    FEGlTest::Gl* gl = nullptr;
    u8* mBundle = nullptr;
    int mSize = 0;
    std::vector<std::pair<int, int>> mLoaded; // offset and size of each chunk loaded
    std::vector<std::vector<u8>> mOwnChunks;
};

} // namespace WidgetGlTest

#define KL_NEED_GL()                                                                                                   \
    if (!gl->mExecutor) {                                                                                              \
        if (std::getenv("CI")) FAIL() << "no headless GL context";                                                     \
        GTEST_SKIP() << "SKIPPED: no headless GL context";                                                             \
    }
