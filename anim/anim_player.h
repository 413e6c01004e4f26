// The animation runtime as the cinematic activity's set-up reaches it: the
// scene directory, the markers scenes are placed at, the anim player's scenes
// and global animations, the scene origin and the switches. No anim bank is read yet: the directory and the markers hold what
// is registered with them, and the player plays no scene on its own. The car
// replay is anim/car_replay.h's.
#pragma once
#include "anim/cinematics/anim_directory.h"
#include "anim/skeleton/anim_cmd.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

extern bool Tweak_EnableNISMomements;   // world-moment cinematics may play
extern bool AnimCfg_DisableAnimations;  // every cinematic is refused

// A scene the anim player plays.
class CAnimScene {
public:
    CAnimScene() = default;
    ~CAnimScene() { delete mCmdManager; }
    CAnimScene(const CAnimScene&) = delete;
    CAnimScene& operator=(const CAnimScene&) = delete;
    bool FlagGirlExists() const { return mFlagGirl; }
    void UnBindToGame() { mBound = false; }
    bool IsBound() const { return mBound; }

    int mID = 0;
    bool mFlagGirl = false; // the race-start scene has a flag girl
    bool mBound = true;
    bool mControllingCamera = true;
    int mCameraTrack = 0;
    CAnimCmdManager* mCmdManager = nullptr; // owned; nothing sets it yet
};

namespace CAnimPlayer {
inline constexpr int kMaxScenes = 4;
void ResetGlobalAnims();
void SetGlobalAnim(CAnimScene* scene);
CAnimScene* GetGlobalAnim();
void SetFlagGirlLoop();
bool IsFlagGirlLooping();
// Null for id 0 or an unknown id.
CAnimScene* FindAnimScene(int id);
// The scene is not owned; false when the table is full.
bool AddAnimScene(CAnimScene* scene);
void Stop(int id, bool immediately);
// No scene data is loaded by this player yet: nothing is loaded, the loader is
// idle and no instance is made (handle 0).
inline bool IsLoaded(u32) { return false; }
inline bool IsLoaderBusy() { return false; }
inline int CreateAnimInstance(u32, int) { return 0; }
void Unload(u32 sceneHash);
void Clear();
} // namespace CAnimPlayer

