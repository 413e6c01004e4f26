// The driver cinematic: at most one scene instance whose characters are the
// drivers in the cars, played during normal play. Every request for it ends
// with one MDriverNISComplete on "Gameplay". No load step asks for driver
// scene data yet, so the status stays 0 and each trigger completes at once.
#pragma once
#include "platform/os_types.h"

class CAnimScene;

class CAnimDriverManager {
public:
    enum Status : int { kNoData = 0, kLoading = 1, kLoaded = 2, kMade = 3 };

    static void Service(float dt);
    static void Load() {} // requests no driver scene
    static void ProcessLoadedDriverAnimations();
    static void DestroyDriverAnimations();
    static void Enable() { mEnable = true; }
    static void Disable();
    static void Remove() { Disable(); }
    static CAnimScene* GetInGameScene();
    static void TriggerAnim(const char* sceneName, int cameraTrack, unsigned long unused);
    static void EndCameraCut();
    static void FireEventTag(unsigned) {}

    static inline bool mEnable = false;
    static inline bool mEnableCameraCut = false;
    static inline int mAnimDriverDataStatus = kNoData;
    static inline u32 mSceneHash = 0;
    static inline int mAnimHandle = 0;
    static inline int mDriverCount = 0; // drivers made for the instance's characters
};
