// The whole-file loader: pieces of the large-read size, buffers handed over
// by request id, missing files, ids and request exhaustion.
#include "foundation/syslib/async_file.h"

#include "foundation/syslib/file_system_test_support.h"

#include <gtest/gtest.h>

using namespace kltest;

namespace {

// Registers one in-memory "test:" driver and sixteen load requests for each test, then drives
// loads from request to release. Each load hands back an id, and Release turns that id into the
// file's contents or a marker string, so one string comparison covers content, size and failure.
// The driver's read log shows how a load was cut into pieces. Every id must be released before
// TearDown frees the requests.
class AsyncFile : public FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        // Device number 2 is expected, so the fixture must have two devices in place already.
        ASSERT_EQ(ToviFile::AddDevice(&mDriver, 0), 2);
        ASYNCFILE_init(16, 0);
    }
    void TearDown() override {
        ASYNCFILE_restore();
        FileSystemFixture::TearDown();
    }
    // Buffer and size start at values no finished load gives, so a release that reports 1 without
    // filling them in cannot pass for a missing file.
    std::string Release(int id, int* result = nullptr) {
        void* buffer = reinterpret_cast<void*>(1);
        int size = -1;
        int r = ASYNCFILE_release(id, &buffer, &size);
        if (result) *result = r;
        if (r != 1) return "<no request>";
        if (!buffer) return size == 0 ? "<missing>" : "<null with a size>";
        std::string s(static_cast<const char*>(buffer), static_cast<size_t>(size));
        ASYNCFILE_freebuffer(buffer, size);
        return s;
    }

    TestDriver mDriver{"test:"};
};

TEST_F(AsyncFile, LoadsInPiecesOfTheLargeReadSize) {
    struct Case {
        int mSize;
        std::vector<unsigned long> mPieces;
    };
    const Case cases[] = {
        {100000, {32768, 32768, 32768, 1696}},
        {65536, {32768, 32768, 0}}, // a full last piece: one more, empty, read finds the end
        {10, {10}},
        {0, {0}},
    };
    for (const Case& c : cases) {
        const std::string name = "F" + std::to_string(c.mSize) + ".BIN";
        mDriver.AddFile(name, Pattern(static_cast<size_t>(c.mSize)));
        // The driver's log keeps growing across the cases, so only reads past this index belong to
        // the current load.
        size_t before = mDriver.Reads().size();
        int id = ASYNCFILE_load(("test:" + name).c_str(), 0);
        ASSERT_GE(id, 256);
        EXPECT_EQ(Release(id), Pattern(static_cast<size_t>(c.mSize))) << c.mSize;
        std::vector<unsigned long> pieces;
        auto reads = mDriver.Reads();
        for (size_t i = before; i < reads.size(); ++i) pieces.push_back(reads[i].mSize);
        EXPECT_EQ(pieces, c.mPieces) << c.mSize;
    }
}

TEST_F(AsyncFile, AlignedBuffersAndMissingFiles) {
    mDriver.AddFile("A.BIN", Pattern(5000));
    int id = ASYNCFILE_load("test:A.BIN", ASYNCFILE_ALIGN);
    void* buffer = nullptr;
    int size = 0;
    ASSERT_EQ(ASYNCFILE_release(id, &buffer, &size), 1);
    EXPECT_EQ(size, 5000);
    // The options word behind the flag decides the alignment; this asks only for a multiple of
    // 128.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 128, 0u);
    ASYNCFILE_freebuffer(buffer, size);

    int missing = ASYNCFILE_load("test:NONE.BIN", 0);
    ASSERT_NE(missing, 0);
    EXPECT_EQ(Release(missing), "<missing>");
}

TEST_F(AsyncFile, IdsAndRequests) {
    mDriver.AddFile("A.BIN", "abc");
    int result = 0;
    EXPECT_EQ(Release(0, &result), "<no request>");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Release(0x12345, &result), "<no request>");
    EXPECT_EQ(result, -1);

    // Sixteen requests in flight; the seventeenth finds none free.
    std::vector<int> ids;
    for (int i = 0; i < 16; ++i) {
        ids.push_back(ASYNCFILE_load("test:A.BIN", 0));
        ASSERT_GE(ids.back(), 256);
        for (size_t j = 0; j + 1 < ids.size(); ++j) EXPECT_NE(ids[j], ids.back());
    }
    EXPECT_EQ(ASYNCFILE_load("test:A.BIN", 0), 0);
    for (int id : ids) EXPECT_EQ(Release(id), "abc");
    EXPECT_EQ(Release(ids[0], &result), "<no request>"); // released already
    EXPECT_EQ(result, -1);
    // A request used again gets a new id.
    int again = ASYNCFILE_load("test:A.BIN", 0);
    EXPECT_NE(again, ids[0]);
    // The low byte stays with the request while the rest of the id changes, which is how a stale
    // id is told from the new one.
    EXPECT_EQ(again & 0xFF, ids[0] & 0xFF);
    EXPECT_EQ(Release(again), "abc");

    ASYNCFILE_init(4, 0); // later calls change nothing
    // Sixteen loads still succeed, so the count of 4 was ignored; a load that returned 0 would
    // come back as "<no request>".
    for (int i = 0; i < 16; ++i) ids[static_cast<size_t>(i)] = ASYNCFILE_load("test:A.BIN", 0);
    for (int id : ids) EXPECT_EQ(Release(id), "abc");
}

} // namespace
