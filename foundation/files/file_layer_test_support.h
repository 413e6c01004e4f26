// Test fixture of the file layer and the queued files: a running file system
// over a temporary disc (kltest::FileSystemFixture), the shared string pool, a
// scriptable "test:" device and a directory for written files.
#pragma once
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/syslib/file_system_test_support.h"
#include "platform/host_files.h"

namespace kltest {

class FileLayerFixture : public FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        if (gSharedStringPool.IsInitialized()) gSharedStringPool.Close();
        gSharedStringPool.Init(kSharedStringPoolSize);
        ASSERT_EQ(ToviFile::AddDevice(&mDriver, 0), 2);
        mWritten = mDisc.parent_path() / (mDisc.filename().string() + "_written");
        fs::remove_all(mWritten);
        fs::create_directories(mWritten);
        char err[256];
        ASSERT_TRUE(PlatformHostFilesSetRoot(mWritten.c_str(), err, sizeof(err))) << err;
    }
    void TearDown() override {
        QueuedFileResetForTests();
        bFileSystemResetForTests();
        gSharedStringPool.Close();
        FileSystemFixture::TearDown();
        fs::remove_all(mWritten);
    }
    // Services the file layer until pred holds (or a few seconds have passed).
    template <class Pred>
    bool ServiceUntil(Pred pred) {
        for (int i = 0; i < 3000 && !pred(); ++i) {
            bServiceFileSystem();
            if (!pred()) THREAD_yield(1);
        }
        return pred();
    }

    TestDriver mDriver{"test:"};
    fs::path mWritten;
};

} // namespace kltest
