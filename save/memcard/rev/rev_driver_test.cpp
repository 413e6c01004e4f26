// The NAND driver over the in-memory store: slots, sector arithmetic, the
// driver header, classes' permissions, seeking, the banner that goes with
// the last save, the space check, and the results platform failures become.
#include "platform/nand/nand.h"
#include "platform/nand/nand_memory.h"
#include "save/memcard/rev/rev_driver.h"
#include "save/memcard/rev/test_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tovimc;

namespace {

// Gives a check its own store, allocator and driver. The store and allocator are declared before
// the driver because it uses both until it is destroyed.
struct Rig {
    NandMemory mStore;
    TovimcTest::HeapAllocator mAllocator;
    SystemInterface mSystem;
    std::unique_ptr<REVDriver> mDriver;
    Rig() {
        // The store has to be in place before the driver is built, since its constructor already
        // makes NAND calls.
        NANDUseStore(&mStore);
        mSystem.mAllocator = &mAllocator;
        mDriver = std::make_unique<REVDriver>(mSystem);
    }
    ~Rig() {
        // The driver goes first: its destructor may still close files in the store.
        mDriver.reset();
        NANDUseStore(nullptr);
    }
    // Keeps the name pointer, not a copy, so the string has to outlive the FileInfo.
    static FileInfo Info(const char* name, u32 size, u32 permission = 0) {
        FileInfo f;
        f.mName = name;
        f.mSize = size;
        f.mPermission = permission;
        return f;
    }
    // Writes size bytes of a pattern as name's content.
    DriverResult Save(const char* name, u32 size, u32 permission = 0) {
        const FileInfo f = Info(name, size, permission);
        OpenFileDescriptor h = nullptr;
        if (const DriverResult r = mDriver->OpenFile(kCardFlash, &f, kOpenWrite, &h); r != kDriverReady) return r;
        std::vector<u8> data(size);
        // The content starts 1, 4, 7, 10 and wraps at 256, so a byte read back shows which offset
        // it came from.
        for (u32 i = 0; i < size; ++i) data[i] = u8(i * 3 + 1);
        int written = 0;
        if (const DriverResult r = mDriver->WriteFile(h, data.data(), size, &written); r != kDriverReady) return r;
        // The close is part of saving: it flushes the part-filled last sector and commits the
        // file.
        return mDriver->CloseFile(h);
    }
    // Copies the names while the enumeration runs, because the driver frees its directory buffer
    // when the listing ends.
    std::vector<std::string> Found() {
        std::vector<std::string> names;
        FindInfoStruct find;
        for (DriverResult r = mDriver->FindFirst(kCardFlash, &find); r == kDriverReady; r = mDriver->FindNext())
            names.push_back(find.mName);
        return names;
    }
};

// Runs a table of named rules, with a new Rig for each so that no files, planted failures or open
// slots carry over. An ASSERT that fails inside a lambda leaves only that lambda, and the
// remaining cases still run.
TEST(REVDriver, TheDriversRules) {
    const struct {
        const char* mName;
        std::function<void(Rig&)> mCheck;
    } cases[] = {
        {"a fourth open fails with 15 and changes nothing",
         [](Rig& r) {
             const FileInfo f[4] = {Rig::Info("A", 10), Rig::Info("B", 10), Rig::Info("C", 10), Rig::Info("D", 10)};
             OpenFileDescriptor h[4] = {};
             for (int i = 0; i < 3; ++i) ASSERT_EQ(r.mDriver->OpenFile(kCardFlash, &f[i], kOpenWrite, &h[i]), 0);
             // The slot search comes before any NAND call, which is why the refused file is not
             // created in the store either.
             EXPECT_EQ(r.mDriver->OpenFile(kCardFlash, &f[3], kOpenWrite, &h[3]), kDriverFatal);
             EXPECT_EQ(h[3], nullptr);
             EXPECT_EQ(r.mStore.mFiles.count("D"), 0u);
             EXPECT_EQ(r.mDriver->CloseFile(h[1]), 0);
             EXPECT_EQ(r.mDriver->OpenFile(kCardFlash, &f[3], kOpenWrite, &h[3]), 0) << "a closed slot is free again";
         }},
        {"16,376 content bytes take one sector, 16,377 two; 8 sectors are one block, 9 two",
         [](Rig& r) {
             // With the 8-byte header, 16,376 bytes fill one sector of 16,384 exactly; one byte
             // more needs a second.
             FileInfo f = Rig::Info("A", 16376);
             EXPECT_EQ(r.mDriver->GetFileBlocks(kCardFlash, &f, nullptr), 1u);
             f.mSize = 16377;
             EXPECT_EQ(r.mDriver->GetFileBlocks(kCardFlash, &f, nullptr), 2u);
             for (u32 n = 1; n <= 8; ++n) EXPECT_EQ(REVDriver::ConvertToExternalBlockSize(n), 1u) << n;
             EXPECT_EQ(REVDriver::ConvertToExternalBlockSize(9), 2u);
             ASSERT_EQ(r.Save("A", 16376), 0);
             ASSERT_EQ(r.Save("B", 16377), 0);
             EXPECT_EQ(r.mStore.mFiles.at("A").size(), 16384u);
             EXPECT_EQ(r.mStore.mFiles.at("B").size(), 32768u) << "whole sectors only";
             const std::vector<u8>& b = r.mStore.mFiles.at("B");
             // 16,377 plus 8 is 16,385, or 0x4001; 16,377 itself is 0x3FF9.
             EXPECT_EQ(std::vector<u8>(b.begin(), b.begin() + 8), (std::vector<u8>{0, 0, 0x40, 1, 0, 0, 0x3F, 0xF9}))
                 << "the header: total and content length, big-endian";
         }},
        {"a missing file opens for reading with 4 and for writing is made with its class's bits",
         [](Rig& r) {
             const FileInfo f = Rig::Info("P1", 4);
             OpenFileDescriptor h = nullptr;
             // Has to run before the loop below, which creates P1.
             EXPECT_EQ(r.mDriver->OpenFile(kCardFlash, &f, kOpenRead, &h), kDriverNoFile);
             const char* names[3] = {"P0", "P1", "P2"};
             // Owner, group and others have two bits apiece, so the classes build up from 0x30
             // over 0x3C to 0x3F.
             const u8 bits[3] = {0x30, 0x3C, 0x3F};
             for (u32 p = 0; p < 3; ++p) {
                 ASSERT_EQ(r.Save(names[p], 4, p), 0);
                 NANDStatus s;
                 ASSERT_EQ(NANDGetStatus(names[p], &s), kNandOk);
                 EXPECT_EQ(s.mPermission, bits[p]) << p;
             }
             EXPECT_EQ(REVDriver::ConvertNANDPermission(3), 0);
         }},
        {"seek 0 lands after the header; to the length gives 11",
         [](Rig& r) {
             // 40,000 bytes and the header make 40,008, stored as three sectors or 49,152 bytes.
             ASSERT_EQ(r.Save("A", 40000), 0);
             const FileInfo f = Rig::Info("A", 40000);
             OpenFileDescriptor h = nullptr;
             ASSERT_EQ(r.mDriver->OpenFile(kCardFlash, &f, kOpenRead, &h), 0);
             u8 b[4];
             int n = 0;
             // File position 20008 lies in the second sector, so the driver has to leave the one
             // loaded by the open.
             ASSERT_EQ(r.mDriver->Seek(h, 20000, kSeekStart), 0);
             ASSERT_EQ(r.mDriver->ReadFile(h, b, 1, &n), 0);
             // 20000 * 3 + 1 is 60001, which is 97 in a byte.
             EXPECT_EQ(b[0], u8(20000 * 3 + 1));
             // Going back makes the driver load the first sector again in place of the second.
             ASSERT_EQ(r.mDriver->Seek(h, 0, kSeekStart), 0);
             ASSERT_EQ(r.mDriver->ReadFile(h, b, 4, &n), 0);
             EXPECT_EQ(n, 4);
             EXPECT_EQ(b[0], 1);
             EXPECT_EQ(b[3], 10);
             // With the header added the target is 49152, the stored length itself and one past
             // the last byte.
             EXPECT_EQ(r.mDriver->Seek(h, 49152 - 8, kSeekStart), kDriverLimit);
             // -9 plus the header's 8 is -1, before the start of the file; -8 would still reach
             // the header's first byte.
             EXPECT_EQ(r.mDriver->Seek(h, -9, kSeekStart), kDriverLimit);
             EXPECT_EQ(r.mDriver->CloseFile(h), 0);
         }},
        {"deleting the last save deletes banner.bin, which no listing returns",
         [](Rig& r) {
             // The banner is saved like any other file; only its name sets it apart.
             ASSERT_EQ(r.Save("banner.bin", 100), 0);
             ASSERT_EQ(r.Save("C01", 100), 0);
             ASSERT_EQ(r.Save("PKim", 100), 0);
             EXPECT_EQ(r.Found(), (std::vector<std::string>{"C01", "PKim"}));
             FileInfo f = Rig::Info("C01", 0);
             EXPECT_EQ(r.mDriver->DeleteFile(kCardFlash, &f), 0);
             // PKim and the banner are left, and with two entries the driver keeps the banner.
             EXPECT_EQ(r.mStore.mFiles.count("banner.bin"), 1u);
             f.mName = "PKim";
             EXPECT_EQ(r.mDriver->DeleteFile(kCardFlash, &f), 0);
             // Deleting PKim left one entry, so the banner went with it.
             EXPECT_TRUE(r.mStore.mFiles.empty());
             EXPECT_EQ(r.mDriver->DeleteFile(kCardFlash, &f), kDriverNoFile);
             FindInfoStruct find;
             EXPECT_EQ(r.mDriver->FindFirst(kCardFlash, &find), kDriverNoFile) << "an empty directory ends at once";
         }},
        {"IsSufficientSpace(0, 0) is true without asking; answer bits clear their flags",
         [](Rig& r) {
             // Makes a NANDCheck call fail. The 0, 0 request still returns true, which shows that
             // it never asks.
             r.mStore.Plant(NandCall::kCheck, kNandFatal);
             bool f[4] = {false, false, false, false};
             EXPECT_TRUE(r.mDriver->IsSufficientSpace(0, 0, &f[0], &f[1], &f[2], &f[3]));
             // This call meets the planted failure and uses it up; the checks after it get the
             // store's own answer.
             EXPECT_FALSE(r.mDriver->IsSufficientSpace(1, 1, &f[0], &f[1], &f[2], &f[3])) << "the planted failure";
             // Bits 1 and 2. The flags are passed with the system's first, so bit 1 clears f[3]
             // and bit 2 clears f[0].
             r.mStore.mCheckAnswer = 0x6;
             EXPECT_FALSE(r.mDriver->IsSufficientSpace(1, 1, &f[0], &f[1], &f[2], &f[3]));
             // The flags: system blocks, system files, title blocks, title files.
             EXPECT_TRUE(f[1] && f[2]);
             EXPECT_FALSE(f[0] || f[3]) << "0x4 clears the system's blocks, 0x2 the title's files";
             r.mStore.mCheckAnswer = 0;
             EXPECT_TRUE(r.mDriver->IsSufficientSpace(1, 1, &f[0], &f[1], &f[2], &f[3]));
         }},
        {"a file whose driver header disagrees with its length reads as damaged",
         [](Rig& r) {
             ASSERT_EQ(r.Save("A", 100), 0);
             const FileInfo f = Rig::Info("A", 100);
             OpenFileDescriptor h = nullptr;
             std::vector<u8>& bytes = r.mStore.mFiles.at("A");
             // 109 differs from the content size of 100 plus 8. 16385 also lies beyond the 16,384
             // bytes stored, the case of a file cut short.
             for (const u32 total : {109u, 16385u}) {
                 bytes[0] = u8(total >> 24), bytes[1] = u8(total >> 16), bytes[2] = u8(total >> 8), bytes[3] = u8(total);
                 EXPECT_EQ(r.mDriver->OpenFile(kCardFlash, &f, kOpenRead, &h), kDriverBroken) << total;
                 EXPECT_EQ(h, nullptr);
             }
             // This fails before the header is looked at: the read of the first sector returns
             // 5000 bytes instead of 16,384.
             bytes.resize(5000); // cut inside its only sector
             EXPECT_EQ(r.mDriver->OpenFile(kCardFlash, &f, kOpenRead, &h), kDriverBroken);
             // No slot stays taken by the refusals.
             ASSERT_EQ(r.Save("B", 1), 0);
             ASSERT_EQ(r.Save("C", 1), 0);
             ASSERT_EQ(r.Save("D", 1), 0);
         }},
        {"platform failures become driver results",
         [](Rig& r) {
             const FileInfo f = Rig::Info("A", 100);
             OpenFileDescriptor h = nullptr;
             // The calls fail at different depths of OpenFile: the status query and the creation
             // before a slot is open, the safe open itself, and the header's read, after which the
             // slot has to be released again.
             const struct {
                 NandCall mCall;
                 s32 mPlatform;
                 FileOpenMode mMode;
                 DriverResult mResult;
             } faults[] = {{NandCall::kSafeOpen, kNandIoError, kOpenRead, kDriverIoError},
                           {NandCall::kSafeOpen, kNandEccCrash, kOpenRead, kDriverBroken},
                           {NandCall::kSafeOpen, kNandAuthentication, kOpenRead, kDriverBroken},
                           {NandCall::kSafeOpen, kNandMaxFd, kOpenRead, kDriverFatal},
                           {NandCall::kCreate, kNandIoError, kOpenWrite, kDriverIoError},
                           {NandCall::kGetStatus, kNandFatal, kOpenWrite, kDriverFatal},
                           {NandCall::kRead, kNandEccCrash, kOpenRead, kDriverBroken},
                           {NandCall::kRead, kNandIoError, kOpenRead, kDriverIoError}};
             for (const auto& c : faults) {
                 // Reading needs a file to open, while the creation is reached only if the file is
                 // missing.
                 if (c.mMode == kOpenRead) ASSERT_EQ(r.Save("A", 100), 0);
                 else r.mStore.mFiles.clear();
                 // Planted after the save, which would otherwise run into the failure itself.
                 r.mStore.Plant(c.mCall, c.mPlatform);
                 EXPECT_EQ(r.mDriver->OpenFile(kCardFlash, &f, c.mMode, &h), c.mResult) << int(c.mCall) << " " << c.mPlatform;
                 EXPECT_EQ(h, nullptr);
             }
             EXPECT_EQ(REVDriver::ConvertCardResult(-5), 5);
             EXPECT_EQ(REVDriver::ConvertCardResult(-128), 15);
             EXPECT_EQ(REVDriver::ConvertCardResult(-20), 16);
             // The channel is the card number's upper half: 0x10000 is channel 1, and only channel
             // 3 is the flash.
             EXPECT_EQ(r.mDriver->CardExists(0x10000), kDriverWrongDevice) << "card slots are not built";
             EXPECT_EQ(r.mDriver->OpenFile(0x00000, &f, kOpenRead, &h), kDriverWrongDevice);
         }},
        {"a write whose sector fails is never committed",
         [](Rig& r) {
             ASSERT_EQ(r.Save("A", 40000), 0);
             const std::vector<u8> before = r.mStore.mFiles.at("A");
             const FileInfo f = Rig::Info("A", 40000);
             OpenFileDescriptor h = nullptr;
             ASSERT_EQ(r.mDriver->OpenFile(kCardFlash, &f, kOpenWrite, &h), 0);
             std::vector<u8> data(40000, 0xEE);
             int written = 0;
             // Makes the next sector write come up short, returning a count and not an error code,
             // which the driver turns into kDriverFatal.
             r.mStore.mNextWriteLimit = 10;
             EXPECT_EQ(r.mDriver->WriteFile(h, data.data(), 40000, &written), kDriverFatal);
             // The first chunk of 16,376 bytes fills the sector that fails, so none of the call's
             // bytes count as written.
             EXPECT_EQ(written, 0);
             EXPECT_EQ(r.mDriver->CloseFile(h), kDriverFatal) << "the close reports the write's failure";
             EXPECT_EQ(r.mStore.mFiles.at("A"), before) << "the committed file is the writer's whole file or the old one";
             ASSERT_EQ(r.mDriver->OpenFile(kCardFlash, &f, kOpenWrite, &h), 0);
             // Of the 40,008 bytes two full sectors go out here; the other 7,240 wait in the
             // buffer for the close.
             ASSERT_EQ(r.mDriver->WriteFile(h, data.data(), 40000, &written), 0);
             // Planted only now, so that it strikes the flush in CloseFile and not a write made by
             // WriteFile.
             r.mStore.Plant(NandCall::kWrite, kNandIoError);
             EXPECT_EQ(r.mDriver->CloseFile(h), kDriverIoError) << "the last sector's flush fails";
             EXPECT_EQ(r.mStore.mFiles.at("A"), before);
         }},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since the checks share one test.
        SCOPED_TRACE(c.mName);
        Rig rig;
        c.mCheck(rig);
    }
}

// The inner scope destroys the driver before the allocator is examined, and the store stays
// attached until after that because the driver may still use it.
TEST(REVDriver, TheBuffersGoBackToTheAllocator) {
    TovimcTest::HeapAllocator allocator;
    NandMemory store;
    NANDUseStore(&store);
    {
        SystemInterface system;
        system.mAllocator = &allocator;
        REVDriver driver(system);
        // The sector buffer and the safe-copy area.
        EXPECT_EQ(allocator.mBlocks.size(), 2u);
        FindInfoStruct find;
        // Runs the listing path too; the store is empty, so the enumeration ends within this call
        // and must leave no directory buffer behind.
        driver.FindFirst(kCardFlash, &find);
    }
    EXPECT_TRUE(allocator.mBlocks.empty());
    NANDUseStore(nullptr);
}

} // namespace
