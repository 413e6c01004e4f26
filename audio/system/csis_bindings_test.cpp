// The module bindings: clamping setters, a binding without its bank, and a
// binding that plays once its class's bank is subscribed.
#include "audio/system/csis_bindings.h"

#include "audio/system/audio_test_support.h"
#include "tools/snd/game_audio_writer.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

using kltest::AudioSystemFixture;

// Runs each test with audio started on top of the base fixture, whose SetUp must come first. The
// tests follow a binding from its clamped record, through creation without a bank, to a live
// instance once the event system is subscribed and the bank added.
class Bindings : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
    }
};

TEST_F(Bindings, SettersClampIntoTheParameterRanges) {
    // Each argument lies outside its range, so every one is moved to the nearest bound. The
    // constructor clamps before it tries to create an instance, so this holds with no bank in.
    Csis::PlayFrontEndSample b(2001, 40000, -5, 70000, 3);
    EXPECT_EQ(b.Get(0), 2000);
    EXPECT_EQ(b.Get(1), 32767);
    EXPECT_EQ(b.Get(2), 0);
    EXPECT_EQ(b.Get(3), 65535);
    EXPECT_EQ(b.Get(4), 1);
    b.SetVolume(-1);
    b.SetPitch(4096);
    EXPECT_EQ(b.Get(1), 0);
    EXPECT_EQ(b.Get(2), 4096);
}

TEST_F(Bindings, WithoutItsBankABindingHasNoInstanceAndEveryCallStillWorks) {
    // Made with new so that the class's own allocation and release functions are exercised as
    // well.
    auto* b = new Csis::PlayCommonSample(1, 32767, 4096, 0, 0);
    EXPECT_FALSE(b->HasInstance());
    EXPECT_EQ(b->GetRefCount(), 0);
    EXPECT_LT(b->CommitMemberData(), 0);
    // The second lookup inside the constructor failed too, leaving the handle's key negative.
    EXPECT_LT(Csis::gPlayCommonSampleHandle.mKey, 0);
    delete b; // releases nothing
}

TEST_F(Bindings, OnceTheBankIsInTheFirstCreationFindsItsClass) {
    std::vector<uint8_t> system = kltools::BuildGameAudioEventSystem(4); // FE_AEMS
    std::vector<uint8_t> bank = kltools::BuildGameAudioBank("FE_AEMS.abk");
    ASSERT_FALSE(system.empty());
    ASSERT_FALSE(bank.empty());
    // Registered in place, where the loader puts them: aligned blocks below 4 GB.
    void* block = gAudioMemoryManager.AllocateMemory(int(system.size()), "FE_AEMS.csi", false);
    std::memcpy(block, system.data(), system.size());
    DataFault fault;
    // An assertion here ends the test before a block that failed the check can be subscribed.
    ASSERT_TRUE(Csis::System::CheckBlock(block, u32(system.size()), &fault)) << fault.mText;
    Csis::System::Lock();
    Csis::System::Subscribe(block);
    Csis::System::Unlock();
    void* image = gAudioMemoryManager.AllocateMemory(int(bank.size()), "FE_AEMS.abk", false);
    std::memcpy(image, bank.data(), bank.size());
    const int handle = SNDAEMS_addmodulebank(static_cast<AemsDef::ModuleBank*>(image), u32(bank.size()), "FE_AEMS.abk",
                                             0, nullptr, &fault);
    ASSERT_GE(handle, 0) << fault.mText << " @" << fault.mOffset;
    {
        // The handle is still empty, so the first creation fails, the class is looked up by its
        // identifier and the second attempt succeeds. The inner scope releases the instance before
        // its bank and event system are taken away.
        Csis::PlayFrontEndSample b(3, 32767, 4096, 0, 0);
        EXPECT_TRUE(b.HasInstance()) << "looked up again after the empty handle";
        EXPECT_GE(Csis::gPlayFrontEndSampleHandle.mKey, 0);
        EXPECT_GE(b.GetRefCount(), 1);
        // The setter changes only the binding's record; the commit hands it to the module.
        b.SetPitch(2048);
        EXPECT_GE(b.CommitMemberData(), 0);
    }
    // Undone in reverse: the bank was added after its event system, so it goes first.
    SNDAEMS_removemodulebank(handle);
    Csis::System::Lock();
    Csis::System::Unsubscribe(block);
    Csis::System::Unlock();
}

} // namespace
