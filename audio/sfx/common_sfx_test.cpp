// The common effects: sound 1 posted while it plays makes no second
// instance, sound 3 replaces its own, the posting frame's mixer pulse, and
// ids outside the effects starting nothing.
#include "audio/sfx/common_sfx.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/audio_test_support.h"
#include "messages/message.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

namespace {

class CommonEffects : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        // The message system, as its own tests start it: MMiscSound is sent to "Snd".
        if (!Verude::System::mObj) {
            EventSys::InitParameters p;
            p.mAllocator = &MessagesTest::Allocator();
            p.mBufferSizes[0] = p.mBufferSizes[1] = 16384;
            p.mStartMessages = true;
            EventSys::Init(&p);
        }
        ASSERT_NE(Verude::System::mObj, nullptr);
        mIO.SetDMixInputPtr(mInputs);
        mIO.SetDMixOutputPtr(mOutputs);
    }
    Velmoro::DMixIO mIO;
    int mInputs[Velmoro::DMixIO::kInputs] = {};
    u32 mOutputs[16] = {};
};

TEST_F(CommonEffects, SoundOneStaysSingleSoundThreeRestartsAndThePulseLastsItsFrame) {
    SFX_Common common;
    common.SetDMixIOPtr(&mIO);
    const int made = SFX_Common::sEffectsMade;
    MMiscSound(1).Send(Verude::kPortSnd);
    const auto* first = common.GetEffect(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mInputs[1], 32767) << "the posting frame's pulse";
    MMiscSound(1).Send(Verude::kPortSnd);
    EXPECT_EQ(common.GetEffect(1), first);
    EXPECT_EQ(SFX_Common::sEffectsMade, made + 1) << "one instance while it plays";

    MMiscSound(3).Send(Verude::kPortSnd);
    MMiscSound(3).Send(Verude::kPortSnd);
    EXPECT_EQ(SFX_Common::sEffectsMade, made + 3) << "sound 3 restarts";
    EXPECT_NE(common.GetEffect(3), nullptr);
    EXPECT_EQ(common.GetEffect(3)->Get(0), 2) << "FX_UVES with ID 2";

    common.ProcessUpdate();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mInputs[i], 0) << "input " << i << " after the frame";
}

TEST_F(CommonEffects, OtherIdsStartNothingAndOnlyTheInputBlockIsPulsed) {
    SFX_Common common;
    common.SetDMixIOPtr(&mIO);
    const int made = SFX_Common::sEffectsMade;
    for (int id : {0, 5, 15, 16, -1, 1000}) MMiscSound(id).Send(Verude::kPortSnd);
    EXPECT_EQ(SFX_Common::sEffectsMade, made);
    for (int i : {0, 5, 15}) EXPECT_EQ(mInputs[i], 32767) << i;
    EXPECT_EQ(common.GetEffect(1), nullptr);
    EXPECT_EQ(common.GetCamera(), nullptr);
    // Without a mixer link the effect still starts.
    SFX_Common unlinked;
    MMiscSound(4).Send(Verude::kPortSnd);
    EXPECT_NE(unlinked.GetEffect(4), nullptr);
}

} // namespace
