// Slot 5, the options interface: the display, sound, music, jukebox,
// per-player, race-mode, gameplay and map ids over the active profile's
// options records, and the factory default of
// every option the records take when they are reset. It enters the
// data-access manager's slot through a maker this folder installs.
#pragma once
#include "sim/iface/dal_interface.h"
#include "platform/os_types.h"

class UserProfile;
class AudioSettings;

class DALOptions : public DALInterface {
public:
    // Ids of this group that other subsystems name.
    enum Id : int {
        kHighlightCam = 5000, kFEScale = 5001, kScreenOffsetX = 5002, kScreenOffsetY = 5003, kTimeOfDay = 5004,
        kBrightness = 5005, kFFScale = 5006, kMasterVol = 5007, kSpeechVol = 5008, kAudioQuality = 5009,
        kMasteredSpeechVol = 5010, kFEMusicVol = 5011, kMasteredFEMusicVol = 5012, kIGMusicVol = 5013,
        kMasteredIGMusicVol = 5014, kSoundEffectsVol = 5015, kMasteredSoundEffectsVol = 5016, kEngineVol = 5017,
        kMasteredEngineVol = 5018, kCarVol = 5019, kMasteredCarVol = 5020, kAmbientVol = 5021,
        kMasteredAmbientVol = 5022, kRiredVol = 5023, kMasteredRiredVol = 5024, kBestLine = 5045,
        kNamesAboveCars = 5051, kWidescreen = 5065, kAudioMode = 5066, kInteractiveMusicMode = 5067,
        kVibelistMode = 5068, kVibelistClassFilter = 5070, kPlayState = 5071, kVibelistPreview = 5072,
        kVibelistSongPosition = 5073, kVibelistSongPlayability = 5074, kVibelistCurrentSong = 5075,
        kPCBrightness = 5095,
    };
    // The audio modes' localised names.
    static constexpr u32 kAudioModeNames[3] = {0x886E4AAD, 0x6B803EC6, 0x9594B9EE};

    static DALOptions* mInstance; // while one exists
    static u32 mCurrentSongKey;    // the jukebox song playing now; 0 none

    explicit DALOptions(int number);
    ~DALOptions() override;

    // True exactly while the active profile exists.
    int IsInterfaceValid(int id, int a1, int a2, int a3) override;
    int GetFloat(int id, float& out, int a1, int a2, int a3) override;
    int SetFloat(int id, float value, int a1, int a2, int a3) override;
    int IncrementFloat(int id, float step, int a1, int a2, int a3) override;
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int SetInt(int id, int value, int a1, int a2, int a3) override;
    int IncrementInt(int id, int step, int a1, int a2, int a3) override;
    int DecrementInt(int, int, int, int, int) override { return 0; }
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;
    int SetString(int, const char*, int, int, int, int) override { return 0; }
    // Needs no profile.
    int GetDefaultInt(int id, int& out, int a1, int a2, int a3) override;
    int GetDefaultFloat(int id, float& out, int a1, int a2, int a3) override;

private:
    static float* VolumeField(AudioSettings& a, int id);
    static int IncPercent(int id, float step);
    static int VibelistPreview(int index);
    static int IncVibelistSongPosition(int index, int direction);
    // The per-player, race-mode, mute, gameplay and map ids.
    static int GetPlayerOrMapInt(int id, int& out, int a1);
    static int SetPlayerOrMapInt(int id, int value, int a1);
    static int IncPlayerOrMapInt(int id, int step, int a1, int a2);
    static int PlayerOrMapString(int id, char* buffer, int length);
    static int PlayerOrMapDefault(int id, int& out);
};
