// The memory-card manager's part of a load, for tests and fuzz targets that
// run a save file through the library: the file's own buffers when the sizes
// are its kind's, and its check of the loaded block.
#pragma once
#include "save/memcard/fake_backend_test.h"
#include "save/memcard_file.h"

namespace TovimcTest {

struct FileGame : FakeGame {
    Uq::Memcard::IMemcardFile* mFile = nullptr;
    bool LoadReady(const char*, u32 h, u32 d, u8** header, u8** data) override {
        if (!mFile->GetDataOk(int(h), int(d)) || !mFile->CreateDataBuffers()) return false;
        *header = mFile->GetHeaderBuffer();
        *data = mFile->GetDataBuffer();
        return true;
    }
    bool CheckLoadedData(const char*, const u8* data) override {
        return mFile->CheckLoadedData(reinterpret_cast<const char*>(data));
    }
};

} // namespace TovimcTest
