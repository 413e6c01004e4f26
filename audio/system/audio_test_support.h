// The audio system's test fixture: a fresh heap over arenas as large as the
// console's (the audio pool is 7 MB of MEM2), a file system over a temporary
// disc directory, the sound library reset, and the audio system dropped after
// each test so the next one starts it afresh.
#pragma once
#include "audio/system/uqx_sound.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/file_system_test_support.h"
#include "platform/os_arena.h"
#include "sndlib/aems/module_bank.h"
#include "sndlib/csis/csis.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_system.h"

namespace kltest {

class AudioSystemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSound();
        bMemoryResetForTests();
        PlatformArenaConfig config = TestArenaConfig();
        config.mMem1Size = 16u << 20;
        config.mMem2Size = 16u << 20;
        ASSERT_TRUE(PlatformArenaInit(config));
        THREAD_init();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mDisc = fs::temp_directory_path() / (std::string("kl_audio_") + info->test_suite_name() + "_" + info->name() + "_" +
                                             std::to_string(std::random_device()()));
        fs::remove_all(mDisc);
        fs::create_directories(mDisc);
        char err[256];
        ASSERT_TRUE(StartHostDiscFileSystem(mDisc, err, sizeof(err), 32, 64)) << err;
        if (gSharedStringPool.IsInitialized()) gSharedStringPool.Close();
        gSharedStringPool.Init(kSharedStringPoolSize);
        mSavedSound = IsSoundEnabled;
        mSavedNIS = IsNISAudioEnabled;
    }
    void TearDown() override {
        // A module bank the test left loaded keeps its running instances on
        // the module timer's list, in the pool the reset below clears: the next
        // test's first bank would restart the timer over them.
        SNDAEMSI_restore();
        UqXSoundResetForTests();
        ResetSound();
        IsSoundEnabled = mSavedSound;
        IsNISAudioEnabled = mSavedNIS;
        QueuedFileResetForTests();
        bFileSystemResetForTests();
        gSharedStringPool.Close();
        StopHostDiscFileSystem();
        bMemoryResetForTests();
        fs::remove_all(mDisc);
    }
    static void ResetSound() {
        SNDSYSI_resetfortests();
        SNDPKTPLAYI_resetfortests();
        Csis::System::ResetForTests();
        pCsisSlotPools = nullptr; // its memory goes with the heap
    }
    // The start-up's audio steps, in the program's order.
    static void StartAudio() {
        InitAEMSMgr();
        InitializeSoundDriver();
        // The boot load's registration of the classes, without its settings.
        CSTATEMGR_Base::ClearClassLists();
        CSTATEMGR_Base::RegisterStates();
        CSTATEMGR_Base::RegisterSFX();
    }
    void DiscFile(const std::string& name, const std::string& bytes) { WriteHostFile(mDisc / name, bytes); }

    fs::path mDisc;
    int mSavedSound = 1, mSavedNIS = 1;
};

} // namespace kltest
