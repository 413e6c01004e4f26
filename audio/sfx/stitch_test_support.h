// The stitch tests' fixture: the audio system started with the stitch
// module classes' event system and bank registered (so stitch samples get
// module instances), and stitch banks placed in the audio pool as a bundle
// would hold them.
#pragma once
#include "audio/system/stitch_playback.h"
#include "audio/system/audio_memory.h"
#include "audio/system/audio_test_support.h"
#include "audio/system/csis_bindings.h"
#include "foundation/files/chunk_format.h"
#include "sndlib/aems/module_bank.h"
#include "tools/snd/game_audio_writer.h"
#include "tools/snd/stitch_bank_writer.h"

#include <cstring>
#include <vector>

namespace kltest {

// Brings up the audio system, registers the stitch modules and removes it all again around each
// test. Load and LoadBytes place a bank in the audio pool, and Stitch builds the records to put in
// it. Tests that need the scrape module call LoadScrapeModule themselves.
class StitchFixture : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        ASSERT_NE(cSTICH_PlayBack::Get(), nullptr) << "the audio system makes the stitch player";
        // The stitch modules' event system (STITCH.csi) and bank.
        const std::vector<uint8_t> system = kltools::BuildGameAudioEventSystem(7);
        const std::vector<uint8_t> bank = kltools::BuildGameAudioBank("STITCH.abk");
        ASSERT_FALSE(system.empty());
        ASSERT_FALSE(bank.empty());
        mSystem = gAudioMemoryManager.AllocateMemory(int(system.size()), "STITCH.csi", false);
        std::memcpy(mSystem, system.data(), system.size());
        DataFault fault;
        // The block is checked before it is subscribed. A failed ASSERT leaves SetUp at once, but
        // TearDown still runs, so it has to cope with a half-finished start.
        ASSERT_TRUE(Csis::System::CheckBlock(mSystem, u32(system.size()), &fault)) << fault.mText;
        Csis::System::Lock();
        Csis::System::Subscribe(mSystem);
        Csis::System::Unlock();
        void* image = gAudioMemoryManager.AllocateMemory(int(bank.size()), "STITCH.abk", false);
        std::memcpy(image, bank.data(), bank.size());
        mBank = SNDAEMS_addmodulebank(static_cast<AemsDef::ModuleBank*>(image), u32(bank.size()), "STITCH.abk", 0, nullptr, &fault);
        ASSERT_GE(mBank, 0) << fault.mText;
        // Done last, once the event system is subscribed and the bank is in.
        Csis::CacheHandleAEMS_StichCollision();
        Csis::CacheHandleAEMS_StichWoosh();
    }
    void TearDown() override {
        // The stitches go first, while the modules their samples play on are still registered.
        // Banks, event systems and the base fixture follow, in the reverse order of SetUp. The
        // player can be null if the audio system did not start.
        if (cSTICH_PlayBack* p = cSTICH_PlayBack::Get()) p->DestroyAllStichs();
        if (mBank >= 0) SNDAEMS_removemodulebank(mBank);
        if (mScrapeBank >= 0) SNDAEMS_removemodulebank(mScrapeBank);
        for (void* system : {mSystem, mScrapeSystem})
            if (system) {
                Csis::System::Lock();
                Csis::System::Unsubscribe(system);
                Csis::System::Unlock();
            }
        AudioSystemFixture::TearDown();
    }
    // FX_SCRAPE's event system (DAMAGE.csi) and bank, for the scrapes.
    void LoadScrapeModule() {
        const std::vector<uint8_t> system = kltools::BuildGameAudioEventSystem(6);
        const std::vector<uint8_t> bank = kltools::BuildGameAudioBank("FX_SCRAPE.abk");
        mScrapeSystem = gAudioMemoryManager.AllocateMemory(int(system.size()), "DAMAGE.csi", false);
        std::memcpy(mScrapeSystem, system.data(), system.size());
        DataFault fault;
        // A failed ASSERT here returns from this function only; the test that called it carries
        // on.
        ASSERT_TRUE(Csis::System::CheckBlock(mScrapeSystem, u32(system.size()), &fault)) << fault.mText;
        Csis::System::Lock();
        Csis::System::Subscribe(mScrapeSystem);
        Csis::System::Unlock();
        void* image = gAudioMemoryManager.AllocateMemory(int(bank.size()), "FX_SCRAPE.abk", false);
        std::memcpy(image, bank.data(), bank.size());
        mScrapeBank = SNDAEMS_addmodulebank(static_cast<AemsDef::ModuleBank*>(image), u32(bank.size()), "FX_SCRAPE.abk", 0,
                                            nullptr, &fault);
        ASSERT_GE(mScrapeBank, 0) << fault.mText;
    }
    // A bank placed 4-byte aligned in the audio pool and handed to the loader.
    bChunk* Load(const std::vector<kltools::StitchSpec>& stitches) { return LoadBytes(kltools::WriteStitchBank(stitches)); }
    // The bytes are copied because the loaded stitches point into the bank, while the caller's
    // vector may be a temporary. The result is the pointer UnloaderSoundStichs takes. EXPECT is
    // used since gtest's ASSERT needs a function returning void.
    bChunk* LoadBytes(const std::vector<uint8_t>& bytes) {
        void* at = gAudioMemoryManager.AllocateMemory(int(bytes.size()), "stitch bank", false);
        std::memcpy(at, bytes.data(), bytes.size());
        auto* chunk = static_cast<bChunk*>(at);
        EXPECT_EQ(LoaderSoundStichs(chunk), 1);
        return chunk;
    }
    // Makes one sample for each priority, all of the stitch's own type: Stitch(0, {0, 5, 5}) has
    // three. Other fields keep the writer's defaults, and tests that want a bad record change the
    // result afterwards.
    static kltools::StitchSpec Stitch(int type, std::vector<int> priorities) {
        kltools::StitchSpec s;
        s.mType = int8_t(type);
        for (int p : priorities) {
            kltools::StitchSampleSpec r;
            r.mType = int16_t(type);
            r.mPriority = uint8_t(p);
            s.mSamples.push_back(r);
        }
        return s;
    }
    void* mSystem = nullptr;
    void* mScrapeSystem = nullptr;
    // Minus one stands for no bank, because 0 is a valid handle.
    int mBank = -1, mScrapeBank = -1;
};

} // namespace kltest
