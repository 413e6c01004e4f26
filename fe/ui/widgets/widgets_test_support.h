// The widget and dialog tests' fixture: a fresh engine heap and engine, a
// package from a text description (and optionally a font) loaded and pushed,
// the wall clock and the front-end sounds asked for recorded.
#pragma once
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_chunk_loaders.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_services.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/screen_factory.h"
#include "foundation/files/chunk_walk.h"
#include "input/input_calls.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"
#include "tools/font/font_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WidgetTest {

inline std::vector<int> sSounds;
inline int sNow = 0; // wall clock, 1/4000 s

// A script of that name with no tracks (its object then "has" it).
inline std::string Scripts(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names) s += std::string("script \"") + n + "\"\n  Sh hash:\"" + n + "\" 10 0 0\n";
    return s;
}

class Fixture : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        StartFrontEnd();
    }
    // The engine and the manager on a fresh pool, the wall clock at 4000 and
    // the sounds recorded: what every front-end test starts from (a flow
    // test after its own event queues).
    void StartFrontEnd() {
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        gFEngSystems = cFEngSystems{};
        sSounds.clear();
        sNow = 4000;
        Input::gCalls.mRealTime = [] { return sNow; };
        FESound::sRequestedId = [](int id) { sSounds.push_back(id); };
        InstallScreenFactory();
    }
    void TearDown() override {
        FESound::sRequestedId = nullptr;
        Input::gCalls.mRealTime = nullptr;
        if (FEKeyboardInput::GetInterface()->IsCapturing()) FEKeyboardInput::GetInterface()->CancelInput();
        if (!mBundle.empty()) UnloadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        FEPackageManager::Shutdown();
        FECoreTest::TearDown();
    }
    // Loads the package (and a font "FONT_W" whose glyphs are `advance` wide)
    // and pushes it; the screen factory makes its screen when a row names it.
    // push false: loaded only (the code under test pushes it).
    void Load(const std::string& description, const char* name, int advance = 0, const char* fontName = "FONT_W",
              bool push = true) {
        kltools::ChunkWriter w;
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(kltools::WriteFngFromText(description, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
        w.Chunk(FEPackageChunk::kPlain, bytes);
        if (advance > 0) {
            kltools::FontDesc font;
            font.mName = font.mTextureName = fontName;
            for (char16_t c = 32; c < 127; ++c) {
                kltools::FontGlyphDesc g;
                g.mCode = c;
                g.mWidth = 8;
                g.mHeight = 12;
                g.mAdvance = advance;
                font.mGlyphs.push_back(g);
            }
            kltools::WriteFontChunk(w, font);
        }
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        mPackage = name;
        if (!push) return;
        cFEng::Get().QueuePackagePush(name);
        cFEng::Get().Service(0);
    }
    FEObject* Find(const char* name) const { return FE::Object::FindObject(mPackage, FEHashUpper(name)); }
    int QueuedMessages() const { return int(cFEng::Get().GetEngine()->mMessageQueue.GetNumElements()); }
    // Whether a message with that id waits in the engine's queue.
    bool IsQueued(u32 message) const {
        for (FEMinNode* n = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); n; n = n->mNext)
            if (static_cast<FEMessageNode*>(n)->mMsgID == message) return true;
        return false;
    }

    std::vector<u8> mBundle;
    const char* mPackage = nullptr;
};

} // namespace WidgetTest
