// The registered classes of sound objects, controllers and states. Classes
// whose sound comes later are registered already, as silent shells with their
// ids, names and parents, so the choice of class holds from the start.
#pragma once
#include "audio/system/sound_states.h"

#define KL_SOUND_CLASS(Name, Parent)                                                                                   \
    class Name : public Parent {                                                                                      \
    public:                                                                                                           \
        static const TypeInfo s_TypeInfo;                                                                             \
        const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }

// Bases that are never registered.
KL_SOUND_CLASS(CARSFX, SFX_Base)
};
KL_SOUND_CLASS(SFXObj_Movies, SFX_Base)
};
// The positional controllers' base: a world position (and optionally its
// direction and velocity) as distance, azimuth and Doppler inputs relative to
// one player's listener. The owner keeps the vectors alive and current.
KL_SOUND_CLASS(SFXCTL_3DObjPos, SFXCTL)
    // Inputs of the positional link.
    enum : int { kInCarDistance = 0, kInCamDistance = 1, kInCarAzimuth = 2, kInCamAzimuth = 3, kInListener = 11,
                 kInCarSpeed = 13, kInCamSpeed = 14, kInFlags = 15 };
    static constexpr u32 kFlagActive = 1u, kFlagCamFlip = 1u << 30, kFlagCarFlip = 1u << 31;

    // Chooses the listener (its argument is overwritten by the choice) and writes distances and azimuths.
    virtual void Generate3DParams(int listener);
    virtual void AssignPositionVector(bVector3* position) { mPosition = position; }
    virtual void AssignDirectionVector(const bVector3* direction) { mDirection = direction; }
    virtual void AssignVelocityVector(const bVector3* velocity) { mVelocity = velocity; }
    void UpdateParams(float dt) override;
    void Detach() override {
        mPosition = nullptr;
        mDirection = nullptr;
    }
    void SetPlayerRef(int listener) { mListener = listener; }
    int GetPlayerRef() const { return mListener; }
    float GetCarDistance() const { return mCarDistance; }
    float GetCarSpeed() const { return mCarSpeed; }
    // A 16-bit azimuth of `object` around `from` facing the unit `ahead`: 0 ahead, 32768 behind.
    static int Azimuth(const bVector2& object, const bVector2& from, const bVector2& ahead);

protected:
    bVector3* mPosition = nullptr;
    const bVector3* mDirection = nullptr;
    const bVector3* mVelocity = nullptr;
    float mCarDistance = 0.0f, mPrevCarDistance = 0.0f;
    float mCamDistance = 0.0f, mPrevCamDistance = 0.0f;
    int mListener = 0;
    u8 mFlagBytes[3] = {};
    float mCarSpeed = 0.0f, mPrevCarSpeed = 0.0f;
    float mCamSpeed = 0.0f, mPrevCamSpeed = 0.0f;

private:
    void SetInput(int slot, int value) const;
    void NoPosition() const;
    void SingleListenerMix(int listener, bool split);
    void DopplerStep(float dt);
};

// The main state's two controllers that every main-state sound's mix reads:
// the user's volume options as attenuations (0 full level, 32767 silent),
// pause and the camera's slow-motion flags; and the control states' sound groups.
KL_SOUND_CLASS(SFXCTL_MasterVol, SFXCTL)
    static constexpr int kOptionMaster = 5007;
    // Inputs 0..4 in this order; input 5 repeats input 4.
    static constexpr int kVolumeOptions[5] = {5012, 5014, 5010, 5016, 5020};
    static constexpr int kOptionSplitScreen = 3035;
    // Listens for the post-race music stage (input 9); clears the game flow's sound states.
    SFXCTL_MasterVol();
    ~SFXCTL_MasterVol() override;
    void UpdateParams(float dt) override;
    void MessagePostRace(const class MNotifyMusicFlow& message);
    // A channel's attenuation input (0 full level, 32767 silent) from the
    // master and channel options (0..1): the master through the mixer's rising curve.
    static int Attenuation(float masterOption, float channelOption);

private:
    void* mPostRaceHandler = nullptr; // owned: a Verude::HHANDLER
};
KL_SOUND_CLASS(SFXCTL_GameState, SFXCTL)
    void UpdateMixerOutputs() override;
};

// The car's own position, heading and velocity, from its car audio state.
KL_SOUND_CLASS(SFXCTL_3DCarPos, SFXCTL_3DObjPos)
    // The point the controller places (world space); the positional base reads it.
    const bVector3& GetPoint() const { return mPoint; }
    void UpdateParams(float dt) override;

protected:
    UqX_CarState* CarAudioState() const;
    // Points the base at the placed point and the car's heading and velocity, then runs it.
    void PlaceAndUpdate(float dt);
    bVector3 mPoint{0.0f, 0.0f, 0.0f};
    bVector3 mHeading{0.0f, 0.0f, 0.0f};
};

// A point behind the car: far behind for AI cars, a little behind in the
// chase views, and for the other views at the car unless the camera is
// within a metre of it, when it slides back so the listener is never past it.
KL_SOUND_CLASS(SFXCTL_3DRearPos, SFXCTL_3DCarPos)
    void InitSFX() override;
    void UpdateParams(float dt) override;
};
KL_SOUND_CLASS(SFXCTL_3DFrontPos, SFXCTL_3DCarPos)
    void InitSFX() override;
    void UpdateParams(float dt) override;
};

#undef KL_SOUND_CLASS
