// The profile's options: the display, force-feedback, gameplay and audio
// records and one PlayerSettings per local player, each a saved record of
// the profile file. None keeps defaults of its own: Default asks the options
// interface for each field's option id, and an id it does not answer leaves
// the field as it is. A loaded value outside its option's range takes the
// option's default instead.
#pragma once
#include "save/player_settings.h"
#include "save/save_game_calls.h"

// The options interface's defaults, through the data-access manager.
namespace OptionDefaults {
void Int(int id, s32& field);
void Byte(int id, u8& field);
void Float(int id, float& field);
// A start-up setting of the layer above by name, read through its
// registration: 0 when no one registered it (as in tests).
int DevSetting(const char* name);
} // namespace OptionDefaults

class VideoSettings : public Uq::Memcard::IMemcardSavable {
public:
    VideoSettings() : IMemcardSavable("VideoSettings", 0) { Default(); }
    void Default();
    void SaveData(int) override;
    bool LoadData(int) override;
    void DefaultData(int) override { Default(); }

    float mFEScale = 0.0f;
    float mScreenOffsetX = 0.0f;
    float mScreenOffsetY = 0.0f;
    u8 mWidescreen = 0;
};

class ForceFeedbackSettings : public Uq::Memcard::IMemcardSavable {
public:
    ForceFeedbackSettings() : IMemcardSavable("ForceFeedbackSettings", 0) { Default(); }
    void Default() { OptionDefaults::Float(5006, mScale); }
    void SaveData(int) override;
    // Also applies the loaded scale through the options interface.
    bool LoadData(int) override;
    void DefaultData(int) override { Default(); }

    float mScale = 0.0f;
};

class GameplaySettings : public Uq::Memcard::IMemcardSavable {
public:
    GameplaySettings() : IMemcardSavable("GameplaySettings", 0) { Default(); }
    void Default();
    void SaveData(int) override;
    bool LoadData(int) override;
    void DefaultData(int) override { Default(); }
    // Sets or clears those bits of the map-item mask.
    void SetMapItem(u32 bits, bool on) { mMapItems = on ? mMapItems | bits : mMapItems & ~bits; }

    u8 mAutosave = 0, mRearView = 0, mPictureInPicture = 0, mDamage = 0;
    u8 mUnits = 0; // 1 metric, 0 imperial
    u8 mRacingMinimap = 0, mExploringMinimap = 0;
    u8 mReplay = 0, mCrashPlayback = 0, mNamesAbove = 0;
    u32 mMapItems = 0;
    u8 mMapZoom = 0, mPursuitMapZoom = 0, mMapView = 0;
    u8 mMapHelpShown = 0, mRandomEncounterHelpShown = 0, mJumpCamera = 0;
    float mHighlightCam = 0.0f;
};

class AudioSettings : public Uq::Memcard::IMemcardSavable {
public:
    AudioSettings() : IMemcardSavable("AudioSettings", 0) { Default(); }
    void Default();
    void SaveData(int) override;
    // The loaded audio mode goes to the sound system, and the mode it
    // accepts is the one kept.
    bool LoadData(int) override;
    void DefaultData(int) override { Default(); }

    float mMasterVol = 0.0f, mSpeechVol = 0.0f, mFEMusicVol = 0.0f, mIGMusicVol = 0.0f, mSoundEffectsVol = 0.0f,
          mEngineVol = 0.0f, mCarVol = 0.0f, mAmbientVol = 0.0f, mRiredVol = 0.0f;
    s32 mAudioMode = 0;
    s32 mInteractiveMusicMode = 0;
    s32 mVibelistMode = 0;
    s32 mVibelistClassFilter = 0;
    s32 mAudioQuality = 0;
    s32 mPlayState = 0;
};

// Not itself a saved record: it holds them, in this order.
class OptionsSettings {
public:
    static constexpr int kNumPlayers = 4;
    // The first four register and default themselves; then the players'
    // records get their indices and register as "PlayerSettings%d".
    OptionsSettings();
    void Default();

    VideoSettings mVideo;
    ForceFeedbackSettings mForceFeedback;
    GameplaySettings mGameplay;
    AudioSettings mAudio;
    PlayerSettings mPlayers[kNumPlayers];
};
