// The pack-file device over a disc directory holding packs made by the pack
// writer: search order, the choice among copies, name forms, slots, seeks
// and reads that stay short.
#include "foundation/syslib/pack_device.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/file_system_test_support.h"
#include "tools/pack/pack_writer.h"

#include <gtest/gtest.h>

using namespace kltest;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class PackDevice : public FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        if (gSharedStringPool.IsInitialized()) gSharedStringPool.Close();
        gSharedStringPool.Init(kSharedStringPoolSize);
    }
    void TearDown() override {
        EnableReleasePrintf = false;
        FlushCachedFiles();
        if (mDevice >= 0) ToviFile::RemoveDevice(static_cast<unsigned>(mDevice));
        GiantFileDriver::Destroy();
        bFileSystemResetForTests();
        gSharedStringPool.Close();
        FileSystemFixture::TearDown();
    }
    // Writes the packs and installs the device as the start-up does.
    void Install(const kltools::PackWriter& writer) {
        ASSERT_TRUE(writer.Write(mDisc));
        ASSERT_EQ(bInitGiantFileDriver(kPackDirectoryFile, kPackFolder), 1);
        mDevice = DeviceIndexOf(GiantFileDriver::Get());
        ASSERT_GE(mDevice, 0);
        ToviFile::GetDevice(mDevice)->Start();
    }
    static int DeviceIndexOf(const ToviFile::DeviceDriver* driver) {
        for (int i = 0; ToviFile::GetDevice(i); ++i)
            if (ToviFile::GetDevice(i)->mDriver == driver) return i;
        return -1;
    }
    // The whole file through the file layer, as game code reads it.
    std::string Load(const char* name) {
        int size = 0;
        void* p = bGetFile(name, &size, 0);
        if (!p) return "<missing>";
        std::string s(static_cast<const char*>(p), static_cast<size_t>(size));
        bFree(p);
        return s;
    }
    GiantFileDriver* Driver() { return GiantFileDriver::Get(); }
    // The file layer keeps the last files read open; closing them is asynchronous.
    void FlushCachedFiles() {
        bFileFlushCachedFiles();
        for (int i = 0; i < 2000 && Driver() && Driver()->CountOpenFiles() > 0; ++i) {
            bServiceFileSystem();
            THREAD_yield(1);
        }
    }

    int mDevice = -1;
};

TEST_F(PackDevice, AbsentDirectoryLeavesTheDiscAlone) {
    DiscFile("ZQF/NAMES.HOO", "Outfile: PACK0.BIN");
    EXPECT_EQ(bInitGiantFileDriver(kPackDirectoryFile, kPackFolder), 0);
    EXPECT_EQ(GiantFileDriver::Get(), nullptr);
    ASSERT_EQ(ToviFile::GetNumSearchPaths(), 1);
    EXPECT_STREQ(ToviFile::GetSearchPath(0), "dvd:");
}

// Packed files are found before loose ones; names the directory does not
// know fall through to the disc.
TEST_F(PackDevice, PackedFilesComeBeforeLooseOnes) {
    kltools::PackWriter w;
    int pack = w.AddPack("PACK0.BIN");
    w.AddFile(pack, "TRACKS\\ROUTE.BUN", Bytes("packed route"));
    w.AddFile(pack, "GLOBAL\\BIG.BIN", Bytes(Pattern(100000)));
    DiscFile("TRACKS/ROUTE.BUN", "loose route");
    DiscFile("TRACKS/LOOSE.BUN", "only loose");
    Install(w);

    ASSERT_EQ(ToviFile::GetNumSearchPaths(), 2);
    EXPECT_STREQ(ToviFile::GetSearchPath(0), "gfil:");
    EXPECT_STREQ(ToviFile::GetSearchPath(1), "dvd:");
    EXPECT_EQ(Driver()->GetNumEntries(), 2);
    EXPECT_EQ(Load("TRACKS\\ROUTE.BUN"), "packed route");
    EXPECT_EQ(Load("tracks/route.bun"), "packed route");
    EXPECT_EQ(Load("TRACKS\\LOOSE.BUN"), "only loose");
    EXPECT_EQ(Load("TRACKS\\NONE.BUN"), "<missing>");
    // Read in large-read pieces at offsets inside the pack (the file starts at sector 1).
    EXPECT_EQ(Load("GLOBAL\\BIG.BIN"), Pattern(100000));
    FlushCachedFiles();
    EXPECT_EQ(Driver()->CountOpenFiles(), 0); // every open was closed again
}

// Two copies at disc sectors 1,000 and 50,000: after a read that ended at
// sector 48,000 the copy at 50,000 is opened.
TEST_F(PackDevice, TheNearerCopyWins) {
    kltools::PackWriter w;
    int pack = w.AddPack("PACK0.BIN");
    w.AddFile(pack, "CARS\\TWO.BIN", Bytes("copy near the start"), 1000);
    w.AddFile(pack, "SOUND\\STEP.BIN", Bytes(Pattern(10 * kPackSectorSize)), 47990);
    w.AddFile(pack, "CARS\\TWO.BIN", Bytes("copy far out"), 50000);
    Install(w);

    EXPECT_EQ(Load("CARS\\TWO.BIN"), "copy near the start"); // the disc was last read at sector 0
    EXPECT_EQ(Load("SOUND\\STEP.BIN"), Pattern(10 * kPackSectorSize));
    EXPECT_EQ(Driver()->GetLastDiscSector(), 48000u);
    FlushCachedFiles(); // else the open handle of the first copy is reused
    EXPECT_EQ(Load("CARS\\TWO.BIN"), "copy far out");

    struct Case {
        u32 mLast;
        u32 mChosen;
    };
    const Case cases[] = {{0, 1000}, {25499, 1000}, {25500, 1000}, {25501, 50000}, {90000, 50000}};
    for (const Case& c : cases) {
        Driver()->SetLastDiscSector(c.mLast);
        const bFileDirectoryEntry* e = Driver()->FindDirectoryEntry("CARS\\TWO.BIN");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->mDiscSector, c.mChosen) << c.mLast; // a tie goes to the earlier copy
    }
}

// Lookups bisect the sorted records; every name among many is found, and the
// first copy of a run of equal hashes is where the choice starts.
TEST_F(PackDevice, FindsEveryNameAmongMany) {
    kltools::PackWriter w;
    int pack = w.AddPack("PACK0.BIN");
    for (int i = 0; i < 200; ++i) {
        std::string name = "FILES\\F" + std::to_string(i) + ".BIN";
        for (int copy = 0; copy < 1 + i % 3; ++copy)
            w.AddFile(pack, name, Bytes(std::to_string(i)), static_cast<u32>(copy * 1000 + i));
    }
    Install(w);
    for (int i = 0; i < 200; ++i) {
        std::string name = "files/f" + std::to_string(i) + ".bin";
        Driver()->SetLastDiscSector(0);
        const bFileDirectoryEntry* e = Driver()->FindDirectoryEntry(name.c_str());
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->mDiscSector, static_cast<u32>(i)) << name;
        Driver()->SetLastDiscSector(5000);
        EXPECT_EQ(Driver()->FindDirectoryEntry(name.c_str())->mDiscSector, static_cast<u32>((i % 3) * 1000 + i));
    }
    EXPECT_EQ(Driver()->FindDirectoryEntry("FILES\\F200.BIN"), nullptr);
}

TEST_F(PackDevice, NameFormsSelectTheSameRecord) {
    kltools::PackWriter w;
    int pack = w.AddPack("PACK0.BIN");
    w.AddFile(pack, "FE\\LANG\\ENGLISH.BIN", Bytes("en"));
    Install(w);
    const char* forms[] = {"gfil:\\FE\\LANG\\ENGLISH.BIN", "GFIL:/fe/lang/english.bin", "fe/lang/english.bin",
                           "\\\\FE\\LANG\\ENGLISH.BIN", "gfil:/FE\\LANG/ENGLISH.BIN"};
    for (const char* name : forms) {
        long location = 0;
        long h = Driver()->Open(name, 1, &location);
        ASSERT_NE(h, -1) << name;
        EXPECT_EQ(location, reinterpret_cast<long>(Driver()->GetPackHandle(pack))) << name;
        EXPECT_EQ(Driver()->Getsize(h), 2) << name;
        Driver()->Close(h);
    }
    long location = 0;
    EXPECT_EQ(Driver()->Open("gfil:FE\\LANG\\FRENCH.BIN", 1, &location), -1);
}

// The first 30 commands of the pack list give slots 0 to 29; a slot whose
// command is another one, whose pack is missing, or beyond the 30, is empty;
// so is any pack index of 30 or more in the directory. Files in empty slots
// are looked for on the disc.
TEST_F(PackDevice, PackSlots) {
    kltools::PackWriter w;
    int p0 = w.AddPack("PACK0.BIN");
    int empty = w.AddEmptySlot("Skip:");
    int p2 = w.AddPack("PACK2.BIN");
    w.AddFile(p0, "A.BIN", Bytes("a packed"));
    w.AddFile(p2, "C.BIN", Bytes("c packed"));
    for (int i = 3; i < kNumPackSlots; ++i) w.AddEmptySlot();
    int beyond = w.AddPack("PACK30.BIN");
    w.AddFile(beyond, "D.BIN", Bytes("d packed"));
    bFileDirectoryEntry far{};
    far.mHash = bFileGetFilenameHash("E.BIN");
    far.mPackIndex = kNumPackSlots;
    far.mSize = 4;
    w.AddRecord(far);
    far.mHash = bFileGetFilenameHash("F.BIN");
    far.mPackIndex = 0xFFFFFFFF;
    w.AddRecord(far);
    ASSERT_EQ(empty, 1);
    ASSERT_TRUE(w.Write(mDisc));
    fs::remove(mDisc / "ZQF" / "PACK2.BIN"); // listed but missing
    for (const char* loose : {"A.BIN", "C.BIN", "D.BIN", "E.BIN", "F.BIN"}) DiscFile(loose, std::string("loose ") + loose);
    ASSERT_EQ(bInitGiantFileDriver(kPackDirectoryFile, kPackFolder), 1);
    mDevice = DeviceIndexOf(Driver());

    EXPECT_STREQ(Driver()->GetPackPath(0), "ZQF\\PACK0.BIN");
    EXPECT_NE(Driver()->GetPackHandle(0), nullptr);
    EXPECT_EQ(Driver()->GetPackHandle(1), nullptr);
    EXPECT_STREQ(Driver()->GetPackPath(2), "ZQF\\PACK2.BIN");
    EXPECT_EQ(Driver()->GetPackHandle(2), nullptr);
    EXPECT_EQ(Driver()->GetPackHandle(kNumPackSlots), nullptr);
    EXPECT_EQ(Load("A.BIN"), "a packed");
    EXPECT_EQ(Load("C.BIN"), "loose C.BIN");
    EXPECT_EQ(Load("D.BIN"), "loose D.BIN");
    EXPECT_EQ(Load("E.BIN"), "loose E.BIN");
    EXPECT_EQ(Load("F.BIN"), "loose F.BIN");
}

TEST_F(PackDevice, PackListCommandsInAnyCaseWithoutListAllEmpty) {
    kltools::PackWriter w;
    int p0 = w.AddPack("PACK0.BIN");
    w.AddFile(p0, "A.BIN", Bytes("a packed"));
    ASSERT_TRUE(w.Write(mDisc));
    DiscFile("ZQF/NAMES.HOO", "// packs\r\noutFILE: \"PACK0.BIN\"\r\n");
    DiscFile("A.BIN", "loose");
    ASSERT_EQ(bInitGiantFileDriver(kPackDirectoryFile, kPackFolder), 1);
    mDevice = DeviceIndexOf(Driver());
    EXPECT_EQ(Load("A.BIN"), "a packed");
    // A second driver is refused while one exists.
    EXPECT_EQ(GiantFileDriver::Create(kPackDirectoryFile, kPackFolder), nullptr);

    FlushCachedFiles();
    ToviFile::RemoveDevice(static_cast<unsigned>(mDevice));
    mDevice = -1;
    GiantFileDriver::Destroy();
    ToviFile::SetSearchPath("dvd:");
    fs::remove(mDisc / "ZQF" / "NAMES.HOO");
    ASSERT_EQ(bInitGiantFileDriver(kPackDirectoryFile, kPackFolder), 1);
    mDevice = DeviceIndexOf(Driver());
    EXPECT_EQ(Driver()->GetPackHandle(0), nullptr);
    EXPECT_EQ(Load("A.BIN"), "loose");
}

TEST_F(PackDevice, SeeksStayInsideTheFile) {
    kltools::PackWriter w;
    int pack = w.AddPack("PACK0.BIN");
    w.AddFile(pack, "S.BIN", Bytes("0123456789"));
    Install(w);
    long location = 0;
    long h = Driver()->Open("S.BIN", 1, &location);
    ASSERT_NE(h, -1);
    struct Case {
        s64 mTo;
        s64 mAt;
    };
    const Case cases[] = {{4, 4}, {11, 4}, {10, 10}, {-1, 10}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Driver()->Seek(h, c.mTo, 0, nullptr, 0), c.mAt) << c.mTo;
        EXPECT_EQ(Driver()->QueryLocation(h), c.mAt);
    }
    Driver()->Close(h);
}

// Opens beyond the 68 open-file records fail until one is closed.
TEST_F(PackDevice, OpenFileRecordsRunOut) {
    kltools::PackWriter w;
    int pack = w.AddPack("PACK0.BIN");
    w.AddFile(pack, "S.BIN", Bytes("s"));
    Install(w);
    std::vector<long> handles;
    long location = 0;
    for (int i = 0; i < GiantFileDriver::kNumOpenFiles; ++i) {
        handles.push_back(Driver()->Open("S.BIN", 1, &location));
        ASSERT_NE(handles.back(), -1) << i;
    }
    EXPECT_EQ(Driver()->Open("S.BIN", 1, &location), -1);
    Driver()->Close(handles.back());
    handles.back() = Driver()->Open("S.BIN", 1, &location);
    EXPECT_NE(handles.back(), -1);
    for (long h : handles) Driver()->Close(h);
    EXPECT_EQ(Driver()->CountOpenFiles(), 0);
}

// A record that runs past the end of its pack is read a bounded number of
// times, then handed on short; the file ends where the pack does.
TEST_F(PackDevice, ShortPackReadsAreRetriedThenFail) {
    kltools::PackWriter w;
    int pack = w.AddPack("PACK0.BIN");
    w.AddFile(pack, "OK.BIN", Bytes("fine"));
    bFileDirectoryEntry broken{};
    broken.mHash = bFileGetFilenameHash("BROKEN.BIN");
    broken.mPackIndex = static_cast<u32>(pack);
    broken.mPackSector = 0;
    broken.mSize = 5000; // the pack holds 2,048 bytes
    w.AddRecord(broken);
    Install(w);

    EnableReleasePrintf = true;
    ReportCapture report;
    long location = 0;
    long h = Driver()->Open("BROKEN.BIN", 1, &location);
    ASSERT_NE(h, -1);
    FILESYSHANDLE* packHandle = reinterpret_cast<FILESYSHANDLE*>(location);
    std::vector<char> buffer(5000, 'x');
    unsigned long got = Driver()->Read(h, buffer.data(), 5000, packHandle->mDriver, packHandle->mDriverHandle);
    EXPECT_EQ(got, 2048u);
    EXPECT_EQ(std::string(buffer.data(), 4), "fine");
    EXPECT_EQ(Driver()->QueryLocation(h), 2048);
    std::string text = report.Get();
    size_t warnings = 0;
    for (size_t at = text.find("File read was incomplete.  Read 2048/5000 from BROKEN.BIN"); at != std::string::npos;
         at = text.find("File read was incomplete", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, static_cast<size_t>(GiantFileDriver::kReadAttempts));
    EXPECT_NE(text.find("BROKEN.BIN: pack read at 0x0 stayed incomplete after 4 attempts: 2048 of 5000 bytes"),
              std::string::npos)
        << text;
    Driver()->Close(h);

    // Through the file system the short piece ends the read.
    FILESYSHANDLE* f = FILESYS_opensync("BROKEN.BIN", kFileModeRead, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FILESYS_readsync(f, 0, buffer.data(), 5000, 100), 2048);
    FILESYS_closesync(f, 100);
}

} // namespace
