// Module banks loaded from files: the sample engine module read from inside a
// file and added under the handle the load gave out, and the refusals of
// missing, cut and damaged files, each naming the file's offset.
#include "sndlib/aems/module_bank.h"

#include "foundation/syslib/file_system_test_support.h"
#include "platform/os_thread.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/csis/csis.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_system.h"
#include "tools/snd/engine_module_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

alignas(64) u8 sBankLoadHeap[256 * 1024];
alignas(64) u8 sPlace[96 * 1024];
alignas(8) u8 sBankLoadSystem[256];
// Exactly the smallest work area the load accepts. The loader builds its ModuleLoad inside it, so
// it must stay untouched until the load is done.
alignas(16) u8 sWork[kModuleLoadWorkSize];
int sAsked = 0;

// Records the size before judging it, so sAsked holds the request even when the answer is null.
void* PlaceBankLoad(int size) {
    sAsked = size;
    return size <= int(sizeof sPlace) ? sPlace : nullptr;
}
void* NoPlace(int) { return nullptr; }

// Bump allocator: Free does nothing and SetUp rewinds mUsed. Sizes round up to 16, so a request of
// 20 bytes moves mUsed by 32 and the next block stays 16-aligned.
class BankLoadArena final : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override {
        if (mUsed + size > sizeof mArena) return nullptr;
        void* p = mArena + mUsed;
        mUsed += (size + 15) & ~15ul;
        return p;
    }
    void* Alloc(unsigned long size, const char* n, unsigned f, unsigned, unsigned) override { return Alloc(size, n, f); }
    void Free(void*, unsigned long) override {}
    alignas(16) u8 mArena[4096];
    unsigned long mUsed = 0;
};
BankLoadArena sBankLoadCore;

} // namespace

// Named, not anonymous: the tests' classes derive from the fixture.
namespace module_bank_load_test {

class ModuleBankLoad : public kltest::FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        SNDSYSI_resetfortests();
        SNDBANKI_resetfortests();
        // Drops a load that an aborted test left in sLoad; otherwise the next one would get
        // kSndErrBusy.
        SNDAEMSI_resetloadfortests();
        Csis::System::ResetForTests();
        // Rewound only after Csis was reset, because new blocks now overwrite what the previous
        // test allocated.
        sBankLoadCore.mUsed = 0;
        Csis::System::SetAllocator(&sBankLoadCore);
        ASSERT_EQ(Csis::System::Init(), 0);
        Snd::System::VectorToCsisMutex();
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sBankLoadHeap, sizeof(sBankLoadHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        // The vector ends with SetUp, so the image to subscribe is copied to static storage.
        std::vector<u8> sys = kltools::BuildEngineModuleSystem();
        std::memcpy(sBankLoadSystem, sys.data(), sys.size());
        Csis::System::Lock();
        Csis::System::Subscribe(sBankLoadSystem);
        Csis::System::Unlock();
        mBank = kltools::BuildEngineModuleBank();
        ASSERT_LE(mBank.size(), sizeof sPlace);
    }
    void TearDown() override {
        SNDAEMSI_restore();
        SNDSYSI_resetfortests();
        SNDBANKI_resetfortests();
        Csis::System::ResetForTests();
        FileSystemFixture::TearDown();
    }
    // Serves the load as the game does: the main-thread service and the driver's clock.
    int Run() {
        // The round limit turns a load that never ends into a result of 0, which fails the
        // caller's check instead of hanging.
        for (int i = 0; i < 20000 && SNDAEMS_asyncloadmodulebankdone() == 0; ++i) {
            SNDSYS_service();
            SNDPLATFORM_advanceclock(3 * kSndFrameSamples);
            if (SNDAEMS_asyncloadmodulebankdone() == 0) OSYieldThread();
        }
        return SNDAEMS_asyncloadmodulebankdone();
    }
    std::string InFile(const std::vector<u8>& bank) {
        std::string file(100, 'x'); // the bank lies at an offset inside the file
        file.append(bank.begin(), bank.end());
        return file;
    }
    std::vector<u8> mBank;
};

} // namespace module_bank_load_test
using module_bank_load_test::ModuleBankLoad;

TEST_F(ModuleBankLoad, TheEngineModuleLoadsFromInsideAFileUnderTheHandleGivenOut) {
    DiscFile("SOUND/FX_ENGINE.ABK", InFile(mBank));
    int h = SNDAEMS_asyncloadmodulebank("SOUND\\FX_ENGINE.ABK", 100, sWork, sizeof sWork, PlaceBankLoad, "FX_ENGINE", 3);
    ASSERT_GT(h, 0);
    // The busy check comes before the loader looks at its arguments or rebuilds the work area, so
    // passing sWork again leaves the running load intact.
    EXPECT_EQ(SNDAEMS_asyncloadmodulebank("SOUND\\FX_ENGINE.ABK", 100, sWork, sizeof sWork, PlaceBankLoad, "X", 0),
              kSndErrBusy) << "one load at a time";
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(sAsked, int(mBank.size())) << "one place for the whole bank";
    EXPECT_EQ(SNDAEMS_asyncloadfault(), nullptr);
    const auto* bank = reinterpret_cast<const AemsDef::ModuleBank*>(sPlace);
    EXPECT_EQ(s32(CsisBe(bank->mHandle, 4)), h);
    EXPECT_GE(s32(CsisBe(bank->mPatchHandle, 4)), 0) << "the embedded bank is registered";
    EXPECT_EQ(s32(CsisBe(bank->mSecondHandle, 4)), -1) << "no second bank: none";

    Csis::InterfaceId id{kltools::kEngineModuleClassName, kltools::kEngineModuleSystem, kltools::kEngineModuleClass};
    Csis::ClassHandle cls;
    ASSERT_EQ(cls.Set(&id), 0);
    Csis::Class* engine = nullptr;
    s32 rpm = 3000;
    ASSERT_EQ(Csis::Class::CreateInstance(&cls, reinterpret_cast<Csis::Parameter*>(&rpm), &engine), 0);
    EXPECT_EQ(SNDAEMSI_liveinstances(h, 0), 1);
    EXPECT_EQ(SNDAEMS_removemodulebank(h), 0);
    // Removing the bank ends the module instance only; the game's Csis instance still needs its
    // own release.
    engine->Release();
}

TEST_F(ModuleBankLoad, RefusalsNameTheFileAndTheOffsetInIt) {
    std::vector<u8> damaged = mBank;
    // Byte 28 is the top byte of the big-endian mFirstClass, so the offset becomes at least
    // 0x7F000000. The sizes stay right, so the whole file is read and the refusal comes from
    // adding the bank.
    damaged[28] = 0x7F; // the first class record far past the module part
    // Offsets are the 100 filler bytes plus the place in the bank. The header cut leaves 50 of 92
    // bytes and is reported at the bank's start, 100. The body cut leaves 4000 bank bytes: the
    // first chunk starts at 92 and gets 3908, so the fault lies at 92 + 3908 + 100 = 4100.
    struct Case {
        const char* mWhat;
        std::string mBytes;
        int mError;
        u64 mOffset; // in the file; 0: no fault text expected
        const char* mFault;
    } cases[] = {
        {"header cut", InFile(mBank).substr(0, 150), kSndErrArg, 100, "header"},
        {"body cut", InFile(mBank).substr(0, 100 + 4000), kSndErrArg, 100 + 4000, "file ends inside"},
        {"damaged class offset", InFile(damaged), kSndErrArg, 100 + 28, "classes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        DiscFile("SOUND/BAD.ABK", c.mBytes);
        ASSERT_GT(SNDAEMS_asyncloadmodulebank("SOUND\\BAD.ABK", 100, sWork, sizeof sWork, PlaceBankLoad, "BAD", 0), 0);
        EXPECT_EQ(Run(), c.mError);
        const DataFault* f = SNDAEMS_asyncloadfault();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->mOffset, c.mOffset);
        EXPECT_NE(std::string(f->mText).find(c.mFault), std::string::npos) << f->mText;
    }
    // The open is asynchronous, so even a missing file yields a handle first; the error shows only
    // once the load is over.
    ASSERT_GT(SNDAEMS_asyncloadmodulebank("SOUND\\NONE.ABK", 0, sWork, sizeof sWork, PlaceBankLoad, "NONE", 0), 0);
    EXPECT_EQ(Run(), kSndErrAsyncFailed) << "a failed open";
    DiscFile("SOUND/FX_ENGINE.ABK", InFile(mBank));
    ASSERT_GT(SNDAEMS_asyncloadmodulebank("SOUND\\FX_ENGINE.ABK", 100, sWork, sizeof sWork, NoPlace, "X", 0), 0);
    EXPECT_EQ(Run(), kSndErrMemory);
    // The name is checked before anything is opened, so this refusal is the call's own result and
    // needs no Run.
    EXPECT_EQ(SNDAEMS_asyncloadmodulebank("..\\OUTSIDE.ABK", 0, sWork, sizeof sWork, PlaceBankLoad, "X", 0), kSndErrArg)
        << "paths stay inside the disc";
}

TEST_F(ModuleBankLoad, FromMemoryTheModulePartMovesToItsPlaceAndTheSamplesStay) {
    // Static because the samples are registered where they lie in the image, which therefore has
    // to outlive the bank.
    alignas(64) static u8 image[96 * 1024];
    std::memcpy(image, mBank.data(), mBank.size());
    sAsked = 0;
    DataFault fault;
    int h = SNDAEMS_asyncloadmodulebankmem(reinterpret_cast<AemsDef::ModuleBank*>(image), u32(mBank.size()), PlaceBankLoad,
                                           "FX_ENGINE", 0, &fault);
    ASSERT_GT(h, 0) << fault.mText;
    EXPECT_EQ(SNDAEMS_asyncloadmodulebankmemdone(), 1);
    const auto* placed = reinterpret_cast<const AemsDef::ModuleBank*>(sPlace);
    u32 module = CsisBe(placed->mModuleSize, 4);
    EXPECT_GT(sAsked, int(module)) << "the module part and the embedded bank's header";
    EXPECT_LT(sAsked, int(mBank.size())) << "but not its samples";
    EXPECT_EQ(s32(CsisBe(placed->mHandle, 4)), h);
    // 40 bytes cannot hold the 92-byte header. The removal below then shows that this refusal left
    // the first bank loaded.
    EXPECT_EQ(SNDAEMS_asyncloadmodulebankmem(reinterpret_cast<AemsDef::ModuleBank*>(image), 40, PlaceBankLoad, "X", 0, &fault),
              kSndErrArg) << "a cut image is refused";
    EXPECT_EQ(SNDAEMS_removemodulebank(h), 0);
}
