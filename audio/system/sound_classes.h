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
KL_SOUND_CLASS(SFXCTL_3DObjPos, SFXCTL)
};
KL_SOUND_CLASS(SFXCTL_AIPhysics, SFXCTL)
};

// The main state's two controllers that every main-state sound's mix reads:
// the user's volume options as attenuations (0 full level, 32767 silent),
// pause and the camera's slow-motion flags; and the control states' sound groups.
KL_SOUND_CLASS(SFXCTL_MasterVol, SFXCTL)
    static constexpr int kOptionMaster = 5007;
    // Inputs 0..4 in this order; input 5 repeats input 4.
    static constexpr int kVolumeOptions[5] = {5012, 5014, 5010, 5016, 5020};
    static constexpr int kOptionSplitScreen = 3035;
    void UpdateParams(float dt) override;
};
KL_SOUND_CLASS(SFXCTL_GameState, SFXCTL)
    void UpdateMixerOutputs() override;
};

KL_SOUND_CLASS(SFXCTL_3DCarPos, SFXCTL_3DObjPos)
    // The point the controller places (world space); the positional base reads it.
    const bVector3& GetPoint() const { return mPoint; }

protected:
    UqX_CarState* CarAudioState() const;
    bVector3 mPoint{0.0f, 0.0f, 0.0f};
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
