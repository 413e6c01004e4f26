// The main state's objects of the game as a whole: the speech object (a mixer
// link with a voice position that game speech drives and reads), the
// front-end HUD object (the game-flow sound states into its mix; its outputs
// set the menu players' loudness), the ambience placeholder and the world
// object of the environment states (a fountain). Each takes
// the registration table's place of its name.
#pragma once
#include "audio/system/sound_classes.h"

class SFXObj_Speech : public SFX_Base {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr int kVoiceActorController = 3;

    ~SFXObj_Speech() override;
    int GetController(int i) override { return i == 0 ? kVoiceActorController : -1; }
    void AttachController(SFXCTL* c) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    const bVector3& GetVoicePosition() const { return mVoicePosition; }
    SFXCTL_3DObjPos* GetVoiceController() const { return mVoiceController; }

private:
    SFXCTL_3DObjPos* mVoiceController = nullptr; // the state's
    bVector3 mVoicePosition{0.0f, 0.0f, 0.0f};
};

class SFXObj_FEHUD : public SFX_Base {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr int kFlowInputs = 15;

    ~SFXObj_FEHUD() override;
    void InitSFX() override;
    void UpdateMixerOutputs() override;
};

class SFXObj_Ambience : public SFX_Base {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    void InitSFX() override;
};

// A world sound source (a fountain): the environment state's mixer link
// placed at the world position the state is attached to. It plays nothing
// itself; its controller's distance and azimuth go to the mix map.
class SFXObj_WorldObject : public SFX_Base {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr int kFountainController = 0;

    int GetController(int i) override { return i == 0 ? kFountainController : -1; }
    void AttachController(SFXCTL* c) override;
    void InitSFX() override;
    void Detach() override;
    SFXCTL_3DObjPos* GetFountainController() const { return mFountainController; }

private:
    SFXCTL_3DObjPos* mFountainController = nullptr; // the state's
};

// The crowd-emitter prototype switch (0) and the position it gives the voice.
extern int PROTOTYPE_CROWD_EMITTER;
