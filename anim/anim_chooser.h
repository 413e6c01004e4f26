// The cinematic scene chooser: a script's request for a kind of cinematic
// ("Intro", "FinishCam", "HUB", ...) with the placeholder "(Automatic)" or a
// scene name becomes the scene to play and its camera track. Candidates are
// the nis_data_* attribute collections whose conditions fit the race, the hub
// and the pursuit; one is picked at random, else the class's "_default".
#pragma once
#include "platform/os_types.h"
#include "sim/iface/nis.h"

extern bool Tweak_CareerSafeMode;     // every intro is "INTRODEFAULT"
extern float ForcePursuitHeatLevel;   // replaces the player's heat when not 0

// The current hub as the chooser reads it (the gameplay hub data).
struct AnimChooserHub {
    int mOrgBody = 0;
    bool mCustom = false;
    int mTrackType = 0;   // the hub's own TrackType
    u32 mTrack = 0;       // the key of its Track collection; 0 when none
    int mTrackTrackType = 0; // that track's TrackType
    int mTrackID = 0;        // that track's numeric id
};

// What the chooser asks of the game around animation. Installed by the
// program; tests install their own. An empty entry gives the stated fallback.
struct AnimChooserHooks {
    bool (*mGameModeRoot)() = nullptr;                 // empty: false
    bool (*mCurrentHub)(AnimChooserHub& out) = nullptr; // false without a current hub; empty: false
    int (*mHeatIndex)() = nullptr;                      // the current event's heat index; empty: 0
    float (*mPlayerHeat)(bool& has) = nullptr;          // the first pursued car's heat; empty: none
    // The camera tracks of a scene (its camera-track context), and whether one breaks the world's topology.
    int (*mCameraCount)(u32 sceneHash) = nullptr;       // empty: 0
    bool (*mCameraViolatesTopology)(u32 sceneHash, int index) = nullptr; // empty: false
    float (*mRandom)() = nullptr; // in [0, 0.99); empty: the simulation's generator
};
extern AnimChooserHooks gAnimChooserHooks;

class CAnimChooser {
public:
    static constexpr int kNameSize = 64;
    static constexpr const char* kAutomatic = "(Automatic)";

    CAnimChooser();
    virtual ~CAnimChooser() {}

    // sceneName: kNameSize characters; "(Automatic)" or a scene on entry, the
    // scene to play on return. cameraTrack: the track to use, -1 when the
    // scene is not listed. True when the final scene is in the directory.
    bool ChooseAnim(const char* kindName, char* sceneName, int& cameraTrack);
    static int eTypeStringToEnum(const char* kindName);

    static bool PlayerWon();
    static int GetCurrentPlat() { return 1; }
    static int GetCurrentBossID() { return 0; }
    static int GetCustomHubOrgBody();
    static void GetCustomHubNIS(char* name);
    int GetLinkedCountdown() const { return mLinkedCountdown; }
    const char* GetLinkedIntroName() const { return mLinkedIntro; }
    void SetDebugOverride(const char* name);

    // The validators and compares, by collection key of their class.
    static bool ValidateSceneName(const char* name);
    static bool ValidateRaceType(int type);
    static bool ValidateOrgBody(int org);
    static bool ValidateTrackType(int type);
    static bool ValidateCarNumber(int code);
    static bool ValidateOnline(bool) { return true; }
    static bool CompareIntroNIS(u32 key);
    static bool CompareFinishCamNIS(u32 key);
    static bool CompareArrestNIS(u32 key);
    static bool CompareHubNIS(u32 key);
    static bool CompareHubChallengeNIS(u32 key);
    static bool CompareHubPinkslipNIS(u32 key);
    static int GetHeatLevel();

    // The collection key chosen, 0 when none passed.
    static u32 ChooseRandomScene(u32 classKey, int spread, bool (*compare)(u32));
    static u32 GetScene(u32 classKey, const char* name, bool (*compare)(u32));
    static int ChooseCameraTrack(u32 sceneHash);
    static int ChooseSafeCameraTrack(u32 sceneHash);
    // Appends "SD" when the player lacks the scene; false (and "(Automatic)") when nothing fits.
    static bool DeterminePlatformScene(char* name);
    bool ApplyDebugOverride(char* name) const;
    static bool VoveToAbbreviateIntro();
    static void SwitchToAbbreviatedVersion(char* name);
    void DetermineLinkedCountdown(const char* name);

private:
    int mLinkedCountdown = 0;
    char mLinkedIntro[kNameSize] = {};
    char mDebugOverride[kNameSize] = {};
    [[maybe_unused]] const char* mAutomatic = kAutomatic;
};

extern CAnimChooser TheAnimChooser;

// The racer on the player's right at the start, and a front-wheel-drive player car.
bool AnimChooser_IsPlayerOnRightSide();
bool AnimChooser_IsPlayerFrontWheelDrive();
