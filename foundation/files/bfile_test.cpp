// The file layer: opens, cached handles, reads through callback entries
// serviced on the main thread, memory files, seeks, names, writes.
#include "foundation/files/bfile_internal.h"
#include "foundation/files/memory_file_format.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"

#include <gtest/gtest.h>

using namespace kltest;

namespace {

// The fixture base supplies what the tests share: mDriver, which counts opens and closes for the
// tests that set the "test:" search path, and the mDisc and mWritten directories behind the tests
// that use DiscFile or write.
class BFile : public FileLayerFixture {};

// A count rather than a bool, so a callback delivered twice fails an "== 1" check instead of
// passing unnoticed.
struct Flag {
    int mCalls = 0;
};
void Count(void* p) { ++static_cast<Flag*>(p)->mCalls; }

// A lambda can become a plain function pointer only if it captures nothing, so fn reaches it
// through the static sFn. sFn points at this call's parameter and dangles once the function
// returns, so the callback must have run by then.
template <class Fn>
void WithDeviceHeld(FILEDEVICE* d, Fn fn) {
    static Fn* sFn;
    sFn = &fn;
    FILESYS_atomic([](int, void*) -> int {
        (*sFn)();
        return 1;
    }, d, -1, nullptr);
}

// A memory-file image of the given entries, in a pooled-heap block.
struct ImageFile {
    const char* mName;
    std::string mBytes; // the bytes the image holds
    // May exceed mBytes.size(): MakeImage writes this as the file's full size and mBytes.size() as
    // the present count, which describes a file whose front part alone is in the image.
    u32 mFileSize;
};
// Lays out the header, then the entries, then each file's bytes back to back. "at" starts at the
// first data byte and moves on by each file's length, so bytes of 600 and 5 put the second file
// 600 past the first. The caller owns the block and frees it with bFree, after RemoveMemoryFile if
// the image was added.
u8* MakeImage(const std::vector<ImageFile>& files, int* size) {
    u32 at = sizeof(MemoryFileHeader) + sizeof(MemoryFileEntry) * static_cast<u32>(files.size());
    u32 total = at;
    for (const ImageFile& f : files) total += static_cast<u32>(f.mBytes.size());
    u8* image = static_cast<u8*>(bMalloc(static_cast<int>(total), 0));
    // Clears the header and entry fields that the loop below does not set.
    std::memset(image, 0, total);
    auto* header = reinterpret_cast<MemoryFileHeader*>(image);
    header->mNumEntries = static_cast<u32>(files.size());
    auto* entries = reinterpret_cast<MemoryFileEntry*>(header + 1);
    for (size_t i = 0; i < files.size(); ++i) {
        entries[i].mNameHash = bFileGetFilenameHash(files[i].mName);
        entries[i].mDataOffset = at;
        entries[i].mFileSize = files[i].mFileSize;
        entries[i].mPresent = static_cast<u32>(files[i].mBytes.size());
        std::memcpy(image + at, files[i].mBytes.data(), files[i].mBytes.size());
        at += static_cast<u32>(files[i].mBytes.size());
    }
    *size = static_cast<int>(total);
    return image;
}

// A missing file gives an empty string, the same as an empty file, so compare against text that is
// not empty.
std::string ReadHostFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BFile, ReopeningAFileWhoseHandleIsCachedCostsNoFurtherOpen) {
    ToviFile::SetSearchPath("test:");
    std::string data = Pattern(3000);
    mDriver.AddFile("TRACKS\\ROUTE.BUN", data);
    std::vector<char> buffer(3000);
    for (int round = 0; round < 2; ++round) {
        bFile* f = bOpen("TRACKS\\ROUTE.BUN", BFILE_OPEN_READ);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(bFileSize(f), 3000);
        // The position belongs to the bFile and not to the cached handle, so the second round
        // seeks to 1000 itself and must get bytes 1000 to 1999.
        bSeek(f, 1000 * round, 0);
        EXPECT_EQ(bRead(f, buffer.data(), 1000), 1);
        EXPECT_EQ(std::memcmp(buffer.data(), data.data() + 1000 * round, 1000), 0);
        bClose(f);
    }
    // The second round needs neither an open nor a size lookup, because the cached record keeps
    // both the handle and the size from the first.
    EXPECT_EQ(mDriver.CountOpens(kFileModeRead), 1);                      // one file-system open
    EXPECT_EQ(mDriver.CountOpens(kFileModeRead | kFileModeQuickInfo), 1); // and the first size lookup
    EXPECT_EQ(CachedToviFileHandle::NumInstances, 1);
    EXPECT_EQ(mDriver.mCloses, 1); // only the size lookup's
}

TEST_F(BFile, AtMostFourUnusedHandlesStayCachedOldestClosedFirst) {
    ToviFile::SetSearchPath("test:");
    const char* names[] = {"F0", "F1", "F2", "F3", "F4"};
    for (const char* n : names) mDriver.AddFile(n, "data");
    char buffer[4];
    for (const char* n : names) {
        bFile* f = bOpen(n, BFILE_OPEN_READ);
        ASSERT_NE(f, nullptr);
        bRead(f, buffer, 4);
        bClose(f);
    }
    EXPECT_EQ(CachedToviFileHandle::NumInstances, 4);
    // FindByName moves the handle it finds within HandleList, so the lookups run under bFileMutex.
    bFileMutex.Lock();
    EXPECT_EQ(CachedToviFileHandle::FindByName("F0"), nullptr);
    EXPECT_NE(CachedToviFileHandle::FindByName("F4"), nullptr);
    EXPECT_EQ(CachedToviFileHandle::FindByName("f4"), nullptr); // the comparison keeps case
    bFileMutex.Unlock();
    // Five quick lookups are closed at once, and the oldest cached handle asynchronously.
    EXPECT_TRUE(ServiceUntil([&] { return mDriver.mCloses == 6; }));
    // Closes the four handles still cached, taking the count from 6 to 10. These closes are
    // asynchronous too, hence the wait, while NumInstances drops at once.
    bFileFlushCachedFiles();
    EXPECT_EQ(CachedToviFileHandle::NumInstances, 0);
    EXPECT_TRUE(ServiceUntil([&] { return mDriver.mCloses == 10; }));
}

TEST_F(BFile, TwoReadsBeforeTheOpenCompletesOpenTwiceAndCloseTheSecond) {
    ToviFile::SetSearchPath("test:");
    std::string data = Pattern(200);
    mDriver.AddFile("TWICE", data);
    bFile* f = bOpen("TWICE", BFILE_OPEN_READ);
    ASSERT_NE(f, nullptr);
    char a[100], b[100];
    Flag fa, fb;
    WithDeviceHeld(ToviFile::GetDevice(0), [&] { // the opens wait on device 0
        bReadAsync(f, a, 100, Count, &fa);
        // While the device is held the first open cannot finish, so mHandle is still null and this
        // read has to open the file for itself. The position advances when a read is issued, not
        // when it completes, so this one covers bytes 100 to 199.
        bReadAsync(f, b, 100, Count, &fb);
    });
    EXPECT_TRUE(ServiceUntil([&] { return fa.mCalls == 1 && fb.mCalls == 1; }));
    EXPECT_EQ(std::memcmp(a, data.data(), 100), 0);
    EXPECT_EQ(std::memcmp(b, data.data() + 100, 100), 0);
    EXPECT_EQ(mDriver.CountOpens(kFileModeRead), 2);
    EXPECT_TRUE(ServiceUntil([&] { return mDriver.mCloses == 2; })); // the size lookup and the second open
    bClose(f);
    EXPECT_EQ(CachedToviFileHandle::NumInstances, 1); // the first handle is cached
}

TEST_F(BFile, CloseDuringAReadDeletesTheFileAfterItsCallback) {
    ToviFile::SetSearchPath("test:");
    mDriver.AddFile("LATE", Pattern(64));
    bFile* f = bOpen("LATE", BFILE_OPEN_READ);
    ASSERT_NE(f, nullptr);
    char buffer[64];
    Flag flag;
    // The gate keeps the operation inside the driver until Release, so the read is certain to be
    // pending when bClose is called.
    mDriver.Gate(1);
    bReadAsync(f, buffer, 64, Count, &flag);
    bClose(f); // returns at once
    EXPECT_EQ(bFileNumInstances, 1);
    // f is still valid here because the pending read keeps it alive. Servicing the callback below
    // deletes it, so nothing may touch f after that.
    EXPECT_TRUE(f->mCloseRequested);
    mDriver.WaitEntered();
    mDriver.Release();
    EXPECT_TRUE(ServiceUntil([&] { return flag.mCalls == 1; }));
    EXPECT_EQ(bFileNumInstances, 0);
}

TEST_F(BFile, AnOpenThatFailsStillDeliversTheCallbackWithTheBufferUntouched) {
    ToviFile::SetSearchPath("test:");
    mDriver.AddFile("GONE", "abcdef");
    bFile* f = bOpen("GONE", BFILE_OPEN_READ);
    ASSERT_NE(f, nullptr);
    // bOpen has only looked up the size; the real open waits for the first read, so the failure
    // shows up there and not as a null from bOpen.
    mDriver.mFiles.clear(); // the file disappears before its first read opens it
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    Flag flag;
    bReadAsync(f, buffer, 6, Count, &flag);
    EXPECT_TRUE(ServiceUntil([&] { return flag.mCalls == 1; }));
    // The callback alone does not mean that data arrived. A caller that needs to know asks
    // bAsyncReadTransferred inside it.
    EXPECT_EQ(std::string(buffer, 6), "xxxxxx");
    bClose(f);
}

TEST_F(BFile, MemoryFilesAreServedFromMemoryUpToTheirPresentBytes) {
    std::string full = Pattern(1000, 11);
    DiscFile("GLOBAL/SMALL.BIN", full);
    int size;
    // The first entry holds 600 of its file's 1000 bytes, and the second holds all 5. The names
    // differ in case and separators from the ones looked up below, which the name hash evens out.
    u8* image = MakeImage({{"GLOBAL\\SMALL.BIN", full.substr(0, 600), 1000}, {"Global/Other.bin", "other", 5}}, &size);
    ASSERT_TRUE(AddMemoryFile(image, size, "Global\\GlobalMemoryFile.bin"));
    int opens = PlatformDvdOpenCount();
    bFile* f = bOpen("global/small.bin", BFILE_OPEN_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bFileSize(f), 1000);
    EXPECT_EQ(PlatformDvdOpenCount(), opens); // no disc access
    char buffer[100];
    Flag flag;
    bSeek(f, 550, 0);
    bReadAsync(f, buffer, 100, Count, &flag);
    EXPECT_EQ(flag.mCalls, 1); // at once, on this thread
    EXPECT_EQ(std::memcmp(buffer, full.data() + 550, 50), 0);
    // The buffer was never initialised, so these values come from the read itself: it copies the
    // 50 bytes from 550 up to 600 and fills the rest of the request with 0x21.
    for (int i = 50; i < 100; ++i) EXPECT_EQ(buffer[i], 0x21) << i;
    // Advanced by the 50 bytes served and not the 100 asked for, so the next read starts exactly
    // where the image ends.
    EXPECT_EQ(f->mPosition, 600);
    // From the present count on, the disc serves the file.
    EXPECT_EQ(bRead(f, buffer, 100), 1);
    EXPECT_EQ(std::memcmp(buffer, full.data() + 600, 100), 0);
    EXPECT_GT(PlatformDvdOpenCount(), opens);
    bClose(f);
    EXPECT_EQ(bFileSize("GLOBAL\\OTHER.BIN"), 5); // an entry with no disc file
    EXPECT_EQ(bFileExists("GLOBAL\\OTHER.BIN"), 6);
    // Must come before bFree, since the registered entries lie inside the image block.
    RemoveMemoryFile(image);
    EXPECT_EQ(FindMemoryFileEntry("GLOBAL\\OTHER.BIN"), nullptr);
    EXPECT_EQ(bFileSize("GLOBAL\\OTHER.BIN"), -1);
    bFree(image);
}

TEST_F(BFile, MemoryFileImagesAreCheckedBeforeUse) {
    int size;
    u8* first = MakeImage({{"A.BIN", "first", 5}}, &size);
    ASSERT_TRUE(AddMemoryFile(first, size));
    int size2;
    u8* second = MakeImage({{"a.bin", "SECOND", 6}}, &size2);
    ASSERT_TRUE(AddMemoryFile(second, size2));
    MemoryFileEntry* e = FindMemoryFileEntry("A.BIN");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mFileSize, 5u); // the image added first wins
    // With a single entry the data ends the image, so its 5 bytes start at size - 5.
    EXPECT_EQ(e->mData.Get(), first + size - 5);

    struct Case {
        const char* mWhat;
        // The size passed to AddMemoryFile, not that of the block, which is 64 bytes in each case.
        int mSize;
        u32 mCount;
        // In the last case 0xFFFFFFF0 + 32 wraps to 16 in 32 bits, which would seem to fit in 60
        // bytes. The bounds check must therefore not rely on a 32-bit sum.
        u32 mOffset;
        u32 mPresent;
        // The number after "@" is the image offset of the faulty item: the entry count at 0xC,
        // entry 0 at 0x10. For the count case, the 44 bytes after the 16-byte header have room for
        // two entries, not three.
        const char* mReport;
    } cases[] = {
        {"shorter than the header", 10, 1, 36, 4, "@0x0: image of 10 bytes"},
        {"more entries than bytes", 60, 3, 36, 4, "@0xC: entry count 3 exceeds the 2 entries"},
        {"data past the end", 60, 1, 36, 40, "@0x10: entry 0's 40 bytes at offset 36 run past"},
        {"offset past the end", 60, 1, 0xFFFFFFF0u, 32, "@0x10: entry 0's 32 bytes at offset 4294967280"},
    };
    for (const Case& c : cases) {
        u8* image = static_cast<u8*>(bMalloc(64, 0));
        std::memset(image, 0, 64);
        reinterpret_cast<MemoryFileHeader*>(image)->mNumEntries = c.mCount;
        auto* entry = reinterpret_cast<MemoryFileEntry*>(image + 16);
        entry->mNameHash = bFileGetFilenameHash("BAD.BIN");
        entry->mDataOffset = c.mOffset;
        entry->mPresent = c.mPresent;
        ReportCapture capture;
        EXPECT_FALSE(AddMemoryFile(image, c.mSize, "Global\\Bad.bin")) << c.mWhat;
        EXPECT_NE(capture.Get().find(std::string("Global\\Bad.bin ") + c.mReport), std::string::npos)
            << c.mWhat << ": " << capture.Get();
        // A refused image leaves nothing registered, so it can be freed without RemoveMemoryFile.
        EXPECT_EQ(FindMemoryFileEntry("BAD.BIN"), nullptr);
        bFree(image);
    }
    RemoveMemoryFile(first);
    RemoveMemoryFile(second);
    bFree(first);
    bFree(second);
}

TEST_F(BFile, SeeksStayWithinTheFileSoReadSizesNeverGoNegative) {
    DiscFile("HUNDRED.BIN", Pattern(100));
    bFile* f = bOpen("HUNDRED.BIN", BFILE_OPEN_READ);
    ASSERT_NE(f, nullptr);
    // Origin 1 counts back from the end: offset 10 gives 100 - 10 = 90, while -10 would give 110
    // and is held at 100. An unknown origin, 3 here, leaves the position at 40.
    struct Case {
        int mFrom, mOffset, mOrigin, mPosition;
    } cases[] = {
        {0, 10, 1, 90},   {0, 0, 0, 0},     {0, 150, 0, 100}, {50, -5, 0, 0},   {0, 200, 1, 0},
        {0, -10, 1, 100}, {90, 20, 2, 100}, {90, -500, 2, 0}, {40, 15, 2, 55},  {40, 7, 3, 40},
    };
    for (const Case& c : cases) {
        f->mPosition = c.mFrom;
        bSeek(f, c.mOffset, c.mOrigin);
        EXPECT_EQ(f->mPosition, c.mPosition) << c.mFrom << " " << c.mOffset << " " << c.mOrigin;
    }
    // At the end, and with a negative size, a read delivers nothing but still calls back.
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    Flag flag;
    bSeek(f, 0, 1);
    bReadAsync(f, buffer, 16, Count, &flag);
    f->mPosition = 10;
    // The negative size is clipped to nothing, so the position stays at 10 rather than moving
    // back.
    bReadAsync(f, buffer, -16, Count, &flag);
    EXPECT_TRUE(ServiceUntil([&] { return flag.mCalls == 2; }));
    EXPECT_EQ(std::string(buffer, 16), std::string(16, 'x'));
    EXPECT_EQ(f->mPosition, 10);
    bSeek(nullptr, 1, 0); // ignored
    bClose(f);
}

TEST_F(BFile, SizesExistenceAndWholeFiles) {
    std::string data = Pattern(5000);
    DiscFile("DATA/WHOLE.BIN", data);
    DiscFile("DATA/EMPTY.BIN", "");
    // The size plus 1, so an empty file still differs from a missing one, which gives 0.
    EXPECT_EQ(bFileExists("DATA\\EMPTY.BIN"), 1);
    EXPECT_EQ(bFileExists("DATA\\WHOLE.BIN"), 5001);
    EXPECT_EQ(bFileExists("DATA\\MISSING.BIN"), 0);
    EXPECT_EQ(bFileSize("DATA\\WHOLE.BIN"), 5000);
    EXPECT_EQ(bFileSize("DATA\\MISSING.BIN"), -1);
    // The cast picks the bFile overload; a bare nullptr would fit the name overload equally well.
    EXPECT_EQ(bFileSize(static_cast<bFile*>(nullptr)), 0);
    EXPECT_EQ(bOpen("DATA\\MISSING.BIN", BFILE_OPEN_READ), nullptr);
    int size = -1;
    void* whole = bGetFile("data/whole.bin", &size, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(size, 5000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(whole) % 128, 0u);
    EXPECT_EQ(std::memcmp(whole, data.data(), 5000), 0);
    bFree(whole);
    void* aligned = bGetFile("DATA\\WHOLE.BIN", &size, bMallocAlignFlags(32));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 32, 0u);
    bFree(aligned);
    // Preset to a value other than 0, so the check below proves that the failing call writes the
    // size.
    size = 7;
    EXPECT_EQ(bGetFile("DATA\\MISSING.BIN", &size, 0), nullptr);
    EXPECT_EQ(size, 0);
    // bGetFile closes the file it opens, on success and when the name is missing.
    EXPECT_EQ(bFileNumInstances, 0);
}

TEST_F(BFile, NamesThatWouldLeaveTheDiscAreRefusedWithAMessage) {
    DiscFile("GLOBAL/X.BIN", "x");
    // A ".." part is refused wherever it stands, without being resolved: "GLOBAL/../GLOBAL/X.BIN"
    // fails although it would end up inside the disc root.
    struct Case {
        const char* mName;
        const char* mFault;
    } cases[] = {
        {"..\\outside.bin", "\"..\""},          {"GLOBAL\\..\\..\\outside.bin", "\"..\""},
        {"GLOBAL/../GLOBAL/X.BIN", "\"..\""},   {"\\GLOBAL\\X.BIN", "absolute"},
        {"/etc/passwd", "absolute"},            {"dvd:GLOBAL\\X.BIN", "device prefix"},
        {"C:\\autoexec.bat", "device prefix"},  {"", "no name"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(bOpen(c.mName, BFILE_OPEN_READ), nullptr) << c.mName;
        EXPECT_EQ(bFileExists(c.mName), 0) << c.mName;
        EXPECT_FALSE(bAppendToFile(c.mName, const_cast<char*>("x"), 1)) << c.mName;
        EXPECT_NE(capture.Get().find("refused"), std::string::npos) << c.mName;
        EXPECT_NE(capture.Get().find(c.mFault), std::string::npos) << c.mName << ": " << capture.Get();
    }
    EXPECT_EQ(bFileExists("GLOBAL\\X.BIN"), 2);
    EXPECT_EQ(bFileExists("GLOBAL\\.\\X.BIN"), 2); // "." stays inside
}

TEST_F(BFile, FileNameHashesFoldCaseAndSeparatorsWithoutALengthLimit) {
    EXPECT_EQ(bFileGetFilenameHash("global/attributes.bin"), bStringHash("GLOBAL\\ATTRIBUTES.BIN"));
    EXPECT_EQ(bFileGetFilenameHash("Global\\Attributes.BIN"), bStringHash("GLOBAL\\ATTRIBUTES.BIN"));
    std::string longName(400, 'a');
    longName[200] = '/';
    std::string folded(400, 'A');
    folded[200] = '\\';
    EXPECT_EQ(bFileGetFilenameHash(longName.c_str()), bStringHash(folded.c_str()));
}

TEST_F(BFile, WritesGoToTheWrittenFilesDirectoryBufferedAndAppended) {
    DiscFile("LOGS/RUN.TXT", "disc copy");
    // Created as "Logs" while the appends say "LOGS" and "logs": existing host names are matched
    // without regard to case, and RUN.TXT keeps the spelling of the append that created it.
    fs::create_directories(mWritten / "Logs");
    EXPECT_TRUE(bAppendToFile("LOGS\\RUN.TXT", const_cast<char*>("one,"), 4));
    EXPECT_TRUE(bAppendToFile("logs/run.txt", const_cast<char*>("two"), 3));
    EXPECT_EQ(ReadHostFile(mWritten / "Logs" / "RUN.TXT"), "one,two");
    EXPECT_EQ(ReadHostFile(mDisc / "LOGS" / "RUN.TXT"), "disc copy"); // the disc is never written

    bFile* f = bOpen("Logs\\dump.bin", BFILE_OPEN_WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mSize, 0);
    bWrite(f, "head", 4);
    std::string big = Pattern(10000);
    // "head" is still in the 8192-byte buffer at this point and has to reach the file first, or
    // the order of the bytes would be lost.
    bWrite(f, big.data(), static_cast<int>(big.size())); // larger than the buffer: straight to the file
    EXPECT_EQ(bFPrintf(f, "[%d]", 42), 4);
    bSeek(f, 1, 0);
    bWrite(f, "EA", 2); // the buffered bytes do not end here: flushed first
    // 4 + 10000 + 4 bytes. "EA" overwrites bytes 1 and 2, so the size does not grow.
    EXPECT_EQ(f->mSize, 10008);
    char back[4];
    Flag flag;
    bReadAsync(f, back, 4, Count, &flag); // written files are not read back
    EXPECT_EQ(flag.mCalls, 1);
    // The last buffered bytes reach the host file on close, so the contents are compared only
    // after it.
    bClose(f);
    EXPECT_EQ(ReadHostFile(mWritten / "Logs" / "dump.bin"), "hEAd" + big + "[42]");

    // Append mode finds an existing file (mode 0) or creates it (mode 2).
    struct Case {
        int mMode;
        bool mExists;
        int mFileSystemMode;
    } modes[] = {{BFILE_OPEN_READ, true, 1}, {BFILE_OPEN_WRITE, false, 6}, {BFILE_OPEN_APPEND, true, 0},
                 {BFILE_OPEN_APPEND, false, 2}, {3, true, 1}};
    // Mode 3 is none of the defined modes and falls back to 1, a read.
    for (const Case& c : modes) EXPECT_EQ(bFileSystemOpenMode(c.mMode, c.mExists), c.mFileSystemMode) << c.mMode;
    bFile* appended = bOpen("LOGS\\RUN.TXT", BFILE_OPEN_APPEND);
    ASSERT_NE(appended, nullptr);
    // The end of "one,two", the 7 bytes that the two appends left.
    EXPECT_EQ(appended->mPosition, 7);
    bClose(appended);
}

TEST_F(BFile, FormattedTextIsCutToTheBufferAndNullPrintsToTheConsole) {
    ReportCapture capture;
    EXPECT_EQ(bFPrintf(nullptr, "lap %d of %d\n", 2, 3), 11);
    EXPECT_NE(capture.Get().find("lap 2 of 3"), std::string::npos);
    fs::create_directories(mWritten / "Logs");
    bFile* f = bOpen("Logs\\long.txt", BFILE_OPEN_WRITE);
    ASSERT_NE(f, nullptr);
    std::string longText(9000, 'z');
    // Returns the length after the cut, not the 9000 that printf would report.
    EXPECT_EQ(bFPrintf(f, "%s", longText.c_str()), 8191);
    bClose(f);
    EXPECT_EQ(fs::file_size(mWritten / "Logs" / "long.txt"), 8191u);
}

} // namespace
