// The main state's common effects: the photo camera and three one-shots of
// FX_UVES, posted as MMiscSound to the port "Snd" by game code and scripts,
// and the common banks a race loads. Takes the registration table's place of
// its name (class 0x00000030).
#pragma once
#include "audio/sfx/sfx_modules.h"
#include "audio/system/sound_classes.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"

class SFX_Common : public SFX_Base {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }

    SFX_Common();
    ~SFX_Common() override;
    void AttachController(SFXCTL*) override {}
    void SetupLoadData() override;
    void InitSFX() override {}
    void Destroy() override {}
    void UpdateParams(float) override {}
    void ProcessUpdate() override;

    void MsgPlayMiscSound(const MMiscSound& message);

    // The instance of sound 1, 3 or 4 (FX_UVES) or the camera's (2); null when not playing.
    const Csis::ModuleBinding<6>* GetEffect(int sound) const;
    const Csis::FX_Camera* GetCamera() const { return mCamera; }
    // The race mode the common banks follow (tests replace it): -1 without one.
    static int (*sRaceMode)();
    // Effect instances created since start-up (tests).
    static int sEffectsMade;

private:
    void RequestCommonBanks();

    Csis::FX_Camera* mCamera = nullptr; // owned
    Csis::FX_UVES* mSound1 = nullptr;   // owned
    Csis::FX_UVES* mSound3 = nullptr;   // owned
    Csis::FX_UVES* mSound4 = nullptr;   // owned
    Verude::HHANDLER mHandler = nullptr;
    bool mLoadHeld = false;
};
