// A player's settings record in the user profile, one per local player
// (saved as "PlayerSettings0" to "PlayerSettings3"): the HUD switches,
// rumble, the driving aids, transmission and camera of each race mode, the
// controller set-up and the player's assist level. Its defaults come from the
// options interface; an option it does not answer leaves the field as it is
// (a record made here rumbles and drives an automatic).
#pragma once
#include "platform/os_types.h"
#include "save/memcard_savable.h"

// The race-mode camera settings (0 to 4). The driving camera's views (0 to
// 8, the camera layer's POVTypes) are plain ints here.
enum ePlayerSettingsCameras : int { PSC_BUMPER = 0, PSC_HOOD = 1, PSC_CLOSE = 2, PSC_FAR = 3, PSC_DRIFT = 4 };
inline constexpr int kPOVHood = 1, kPOVDrift = 4;

// Cameras 0 to 4 are the views of the same number; any other camera is view 2.
inline int GetPOVTypeFromPlayerCamera(int camera) { return camera >= 0 && camera <= 4 ? camera : 2; }
// Whether the player may scroll to the view now (the current event's type
// and split screen through the data-access layer, the car's camera
// collections through an installed hook).
bool IsPlayerCameraSelectable(int view);

// What the camera layer answers for a view's camera collection; empty: every
// view is selectable (the camera collections are the camera layer's).
struct PlayerCameraCalls {
    bool (*mIsViewSelectable)(int view) = nullptr;
};
inline constinit PlayerCameraCalls gPlayerCameraCalls;

struct PlayerSettings : public Uq::Memcard::IMemcardSavable {
    // The race-mode bytes, in field order.
    enum RaceModeOption : int {
        kGripTransmission = 0, kGripCamera, kGripABS, kGripTraction, kGripStability,
        kDriftTransmission, kDriftCamera, kDriftTraction, kDriftStability,
        kDragTransmission0, kDragCamera,
        kSpeedTransmission, kSpeedCamera, kSpeedTraction, kSpeedStability,
        kNumRaceModeOptions
    };
    // The option id of each race-mode byte.
    static constexpr int kRaceModeOptionIds[kNumRaceModeOptions] = {5102, 5103, 5104, 5105, 5106, 5107, 5108, 5109,
                                                                     5110, 5113, 5112, 5116, 5117, 5118, 5119};

    // Collection keys of the controller sets (attribute class `controller`).
    static constexpr u32 kControllerHud = 0x26190AC6;     // "hud"
    static constexpr u32 kControllerDriving = 0xFB4FDD40; // "config1"
    static constexpr u32 kControllerDrag = 0x5AFEB130;    // "config2"
    static constexpr int kControllerKindHud = 0, kControllerKindDriving = 1;

    PlayerSettings() = default;
    explicit PlayerSettings(int playerIndex) : mPlayerIndex(u8(playerIndex)) {}

    // Every field from its option id; the player index stays.
    void Default();

    void SaveData(int fileType) override;
    bool LoadData(int fileType) override;
    void DefaultData(int) override { Default(); }

    bool IsRumbleOn() const { return mRumble != 0; }
    void SetRumbleOn(bool on) { mRumble = on ? 1 : 0; }
    u8 GetTransmission() const { return mTransmission; }
    void SetTransmission(u8 setting) { mTransmission = setting; }
    int GetPlayerIndex() const { return mPlayerIndex; }
    void SetPlayerIndex(int index) { mPlayerIndex = u8(index); }

    // The camera byte of the current race's mode; 2 outside the four modes
    // (no race, the two mode-less types 15 and 22).
    ePlayerSettingsCameras GetCurrentCamera() const;
    // Into the byte GetCurrentCamera reads; nothing outside the four modes.
    void SetCurrentCamera(ePlayerSettingsCameras camera);
    // Step 1 or -1 to the next selectable camera (each of the five tried at
    // most once); any other step keeps it. Either way the player has now
    // changed the camera after a script's default (the shared flag is raised).
    void ScrollDriveCam(int step);

    // The controller set for a kind of queue: the HUD's, or the driving set,
    // the drag set during a drag race (types 16 to 22); 0 for other kinds.
    // The race type is the caller's (-1 without a race).
    static u32 GetControllerAttribs(int kind, int raceType) {
        if (kind == kControllerKindHud) return kControllerHud;
        if (kind != kControllerKindDriving) return 0;
        return raceType >= 16 && raceType <= 22 ? kControllerDrag : kControllerDriving;
    }
    // As above for the current race.
    u32 GetControllerAttribs(int kind, bool) const;

    u8 mGauges = 0, mPosition = 0, mLapInfo = 0, mRaceInfo = 0, mScore = 0;
    u8 mRumble = 1;
    u8 mLeaderboard = 0, mSectorDisplay = 0, mCrewInfo = 0, mGearChangePrompt = 0;
    u8 mDriveWithAnalog = 0;
    u8 mRaceModeOptions[kNumRaceModeOptions] = {};
    s32 mSteeringSensitivity = 0;
    s32 mControllerConfig = 0;
    s32 mCurrentCamera = 0;
    s32 mAssistLevel = 0;
    u8 mSplitTimeType = 0;
    u8 mTransmission = 0;
    u8 mHandling = 0;
    u8 mPlayerIndex = 0; // set once by the options; neither saved nor defaulted
    u8 mHudTextPopups = 0;
    u8 mHudBestLine = 0;
    u8 mHudArrows = 0;
    u8 mHudInGameLeaderboard = 0;

private:
    u8* CameraByte(int raceType);
};

// A development setting: in a run that skips the front end, player 1 sees the
// best line only with --set HUDBestLineOn=1 (the option itself defaults on).
extern int HUDBestLineOn;
// Likewise --set HUDInGameLeaderboardOn=1 starts player 1 with the in-race leaderboard on.
extern int HUDInGameLeaderboardOn;
