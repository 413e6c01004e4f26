// The main state's objects and the menu players they feed: the HUD object
// registers with both players and hands on the game-flow states, each menu
// play takes its loudness from the HUD object's mix, and the speech object
// registers with game speech.
#include "audio/sfx/main_map_sfx.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/audio_test_support.h"
#include "audio/system/csis_bindings.h"
#include "sim/iface/camera.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

SFX_Base* gSpeechAttached = nullptr;
int gSpeechAttaches = 0;

class MainMapObjects : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        gSpeechAttached = nullptr;
        gSpeechAttaches = 0;
        mSavedEntries = Speech::gManagerEntries;
        Speech::gManagerEntries.mAttachSFXOBJ = [](SFX_Base* o, int type) {
            if (type == 0) gSpeechAttached = o, ++gSpeechAttaches;
        };
        StartAudio();
        LoadAemsFrontEnd(nullptr, nullptr);
        mIO.SetDMixInputPtr(mInputs);
        mIO.SetDMixOutputPtr(mOutputs);
    }
    void TearDown() override {
        Speech::gManagerEntries = mSavedEntries;
        AudioSystemFixture::TearDown();
    }
    static UqXSound& Sound() { return *g_pUqXSound; }
    // 16-bit output slot `slot` of the HUD object's link.
    void Output(int slot, int value) {
        u32& w = mOutputs[slot / 2];
        w = (slot & 1) ? (w & 0xFFFFu) | u32(value) << 16 : (w & 0xFFFF0000u) | u32(value);
    }
    Velmoro::DMixIO mIO{0x40000060u};
    int mInputs[Velmoro::DMixIO::kInputs] = {};
    u32 mOutputs[16] = {};
    Speech::ManagerEntries mSavedEntries;
};

TEST_F(MainMapObjects, TheHUDObjectRegistersWithBothPlayersAndTheSpeechObjectWithSpeech) {
    SFX_Base* hud = Sound().GetSFXBase_Object(int(SndID::kFEHUDObject));
    ASSERT_NE(hud, nullptr);
    EXPECT_STREQ(hud->GetTypeName(), "SFXObj_FEHUD");
    EXPECT_EQ(Sound().GetFrontEndPlayer()->GetHUDObject(), hud);
    EXPECT_EQ(Sound().GetCommonPlayer()->GetHUDObject(), hud);
    SFX_Base* speech = Sound().GetSFXBase_Object(int(SndID::kSpeechObject));
    ASSERT_NE(speech, nullptr);
    EXPECT_STREQ(speech->GetTypeName(), "SFXObj_Speech");
    EXPECT_EQ(gSpeechAttached, speech);
    auto* s = static_cast<SFXObj_Speech*>(speech);
    ASSERT_NE(s->GetVoiceController(), nullptr) << "the voice-actor position controller";
    PROTOTYPE_CROWD_EMITTER = 1;
    s->UpdateParams(0.0f);
    EXPECT_EQ(s->GetVoicePosition().y, 28.0f);
    PROTOTYPE_CROWD_EMITTER = 0;
}

TEST_F(MainMapObjects, TheHUDObjectHandsOnTheGameFlowStatesAndLeavesInput15) {
    SFX_Base* hud = Sound().GetSFXBase_Object(int(SndID::kFEHUDObject));
    hud->SetDMixIOPtr(&mIO);
    mInputs[15] = 77;
    for (int i = 0; i < 15; ++i) GameFlowSndState[i] = i % 2 ? 32767 : 0;
    hud->UpdateMixerOutputs();
    for (int i = 0; i < 15; ++i) EXPECT_EQ(mInputs[i], i % 2 ? 32767 : 0) << i;
    EXPECT_EQ(mInputs[15], 77);
    for (int& v : GameFlowSndState) v = 0;
}

TEST_F(MainMapObjects, MenuPlaysTakeTheirLoudnessFromTheHUDMix) {
    SFX_Base* hud = Sound().GetSFXBase_Object(int(SndID::kFEHUDObject));
    hud->SetDMixIOPtr(&mIO);
    UqXFrontEnd& fe = *Sound().GetFrontEndPlayer();
    UqXCommon& common = *Sound().GetCommonPlayer();
    const struct {
        UqXOneShotPlayer* player;
        int output, level; // the mix output the player reads
        int trigger;
        int id, volume;
    } cases[] = {
        {&fe, 2, 0, 250, 250, 0},          // silent in the mix: an instance still, at volume 0
        {&fe, 2, 20000, 300, 300, 20000},
        {&common, 1, 32767, 5, 5, 32767},
        {&common, 1, 1000, 2500, 2000, 1000}, // past the samples: the last one
    };
    for (const auto& c : cases) {
        Output(c.output, c.level);
        const int made = c.player->GetInstancesMade();
        EXPECT_EQ(c.player->Play(c.trigger), 0) << c.trigger;
        EXPECT_EQ(c.player->GetInstancesMade(), made + 1);
        EXPECT_EQ(c.player->GetLastPlayed().mId, c.id);
        EXPECT_EQ(c.player->GetLastPlayed().mVolume, c.volume);
        EXPECT_EQ(c.player->GetLastPlayed().mPitch, 4096);
    }
    // A described sample: its volume scaled by the mix; 0 when it plays.
    Output(2, 16384);
    const UqXOneShotPlayer::Request r{0, 12, 32767, 4096, 0};
    EXPECT_EQ(fe.Play(&r), 0);
    EXPECT_EQ(fe.GetLastPlayed().mVolume, 16383);
    EXPECT_EQ(fe.Play(static_cast<const void*>(nullptr)), -1);
    // Without the HUD object the front-end player plays nothing, the common one refuses.
    fe.AttachSFXOBJ(nullptr, 6);
    common.AttachSFXOBJ(nullptr, 6);
    EXPECT_EQ(fe.Play(250), 0);
    EXPECT_EQ(common.Play(5), -1);
    EXPECT_EQ(fe.Play(&r), -1);
}

TEST_F(MainMapObjects, Trigger24PulsesInput5ForOneFrame) {
    SFX_Base* hud = Sound().GetSFXBase_Object(int(SndID::kFEHUDObject));
    hud->SetDMixIOPtr(&mIO);
    UqXCommon& common = *Sound().GetCommonPlayer();
    common.Play(5);
    EXPECT_EQ(mInputs[5], 0) << "other triggers leave it";
    common.Play(24);
    EXPECT_EQ(mInputs[5], 32767);
    common.Update(nullptr);
    EXPECT_EQ(mInputs[5], 0) << "one frame";
    Sound().PlayUISoundFX(24); // routed to the common player
    EXPECT_EQ(mInputs[5], 32767);
}

// ---- fountains ----

Camera gFountainListener;

// The environment state a car comes near carries the fountain's place into
// its controller at each attach, so a state reused for another fountain is
// heard from the new one, and a detached state's controller is left without
// a place (its distance reads "none").
TEST_F(MainMapObjects, AFountainsStateIsHeardFromTheFountainItIsAttachedTo) {
    CSTATEMGR_Enviro enviro;
    enviro.Initialize(5);
    enviro.EnterWorld(eSND_GAMEMODE_INGAME);
    SndCamera::Reset();
    SndCamera::NumPlayers = 1;
    SndCamera::m_pCams[0] = &gFountainListener;
    SndCamera::m_NormCarDir[0] = SndCamera::m_AvergeCamDir[0] = bVector2(0.0f, 1.0f);
    const bVector3 fountains[2] = {{100.0f, 0.0f, 2.0f}, {100.0f, 500.0f, 5.0f}};
    CSTATEMGR_Enviro::SetFountainPositions(fountains, 2);
    int in[Velmoro::DMixIO::kInputs] = {};
    Velmoro::DMix3DIO io(0x60050000u);
    io.SetDMixInputPtr(in);
    auto place = [&](float x, float y) {
        SndCamera::m_WorldCarPos[0] = SndCamera::m_WorldCamPos[0] = bVector2(x, y);
        SndCamera::m_v3WorldCarPos[0] = bVector3(x, y, 0.0f);
    };
    const struct {
        float x, y;
        const bVector3* fountain; // the one a state holds; null: none
        int distance;              // the controller's car distance (cm)
    } steps[] = {
        {130.0f, 0.0f, &fountains[0], 3000},
        {100.0f, 460.0f, &fountains[1], 4000}, // away from the first, near the second
        {100.0f, 250.0f, nullptr, -1},
    };
    SFXCTL* controller = nullptr;
    for (const auto& s : steps) {
        place(s.x, s.y);
        enviro.UpdateParams(0.02f);
        CSTATE_Base* held = nullptr;
        for (int i = 0; i < enviro.GetStateCount(); ++i)
            if (enviro.GetStateObj(i)->IsAttached()) held = enviro.GetStateObj(i);
        if (s.fountain == nullptr) {
            EXPECT_EQ(held, nullptr);
            ASSERT_NE(controller, nullptr);
            controller->UpdateParams(0.02f); // as a state would run it
            EXPECT_EQ(in[0], -1) << "the detached controller has no place";
            continue;
        }
        ASSERT_NE(held, nullptr) << s.y;
        EXPECT_EQ(enviro.GetStateObjFor(s.fountain), held);
        auto* object = dynamic_cast<SFXObj_WorldObject*>(held->GetSFXObject(0));
        ASSERT_NE(object, nullptr) << "the world object is the environment state's object";
        ASSERT_NE(object->GetFountainController(), nullptr);
        EXPECT_STREQ(object->GetFountainController()->GetTypeName(), "SFXCTL_3DFountainPos");
        controller = object->GetFountainController();
        controller->SetDMixIOPtr(&io);
        enviro.UpdateParams(0.02f);
        EXPECT_EQ(in[0], s.distance) << s.y;
    }
    CSTATEMGR_Enviro::SetFountainPositions(nullptr, 0);
    enviro.ExitWorld();
    SndCamera::Reset();
}

} // namespace
