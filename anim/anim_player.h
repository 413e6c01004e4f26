// The anim player: the one owner of the live cinematic scenes. It loads a
// scene's disc files (shared ones, then its own, as the anim directory lists
// them) one after another into one block, makes scene instances from loaded
// scene data under integer handles, plays, stops and destroys them, and
// advances the one global scene (the race start with the flag girl).
#pragma once
#include "anim/anim_scene.h"
#include "anim/cinematics/anim_directory.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

extern bool Tweak_EnableNISMomements;   // world-moment cinematics may play
extern bool AnimCfg_DisableAnimations;  // every cinematic is refused
extern int gAnimCfg_Small_NIS_Size;     // bytes: scenes up to this stay in the main heap during a race (20,000)

// What the player needs of the file layer and the pools above it. Installed
// by the program (main/anim_links.cpp); tests install their own. The memory
// entries fall back to the main heap when empty; the file entries to nothing.
struct AnimLoaderHooks {
    int (*mFileSize)(const char* name) = nullptr; // bytes, -1 for a missing file; empty: bFileSize
    void* (*mMalloc)(int size, int flags) = nullptr; // empty: bMalloc
    void (*mFree)(void* p) = nullptr;                // empty: bFree
    // A resource file read into buffer (its size bytes), its chunks handed to
    // their loaders, then done(param) from the file service. Null when it cannot start.
    void* (*mLoadFile)(const char* name, void* buffer, int size, void (*done)(void*), void* param) = nullptr;
    // Waits until the file has loaded, unloads its chunks and forgets it; the buffer stays.
    void (*mUnloadFile)(void* file) = nullptr;
    // The track streaming pool: wait for its loading to go idle (running reduced frames), then room and a block.
    void (*mWaitForStreaming)() = nullptr;
    void* (*mAllocStreaming)(int size) = nullptr;
    void (*mFreeStreaming)(void* p) = nullptr;
    // The car loader's pool: makes room and gives its pool number, -1 for none.
    int (*mCarLoaderPool)(int size) = nullptr;
    void (*mEnableZoneSwitching)() = nullptr;
    // The anim drivers' and cop doors' per-frame service (from the render connections' update).
    void (*mServiceDrivers)(float dt) = nullptr;
};
extern AnimLoaderHooks gAnimLoaderHooks;

namespace CAnimPlayer {
enum eMemType : int { kMemMainHeap = 0, kMemTrackStreaming = 1 };
enum MemoryPool : int { kPoolMain = 0, kPoolTrackStreaming = 1, kPoolCarLoader = 2 };
constexpr int kMaxSceneBytes = 3000000;
constexpr int kMainHeapFlags = 0x40000;

bool Init();
bool Load(u32 sceneHash, int unused = 0, int memType = kMemMainHeap, bool unused2 = false);
bool IsLoaded(u32 sceneHash);
bool IsLoaderBusy(); // a load is in progress
bool DoesSceneExist(u32 sceneHash);
bool Unload(u32 sceneHash);
// Bytes a scene's files take in one block (each at a 16-byte boundary); -1 when a file is missing or unnamed.
int SizeNeeded(u32 sceneHash);

int CreateAnimInstance(u32 sceneHash, int cameraTrack);
int CreateAnimScene(CAnimSceneData* data, int cameraTrack);
int CreateAndPlayAnim(u32 sceneHash, int cameraTrack);
// Null for 0 or a handle of no live scene.
CAnimScene* FindAnimScene(int handle);
bool Play(int handle);
bool Stop(int handle, bool destroy);
void DestroyAnimScene(int handle);
int CountLiveScenes();
// A scene the player lists but does not own (users' tests); false for null.
bool AddAnimScene(CAnimScene* scene);

void ResetGlobalAnims();
void SetGlobalAnim(CAnimScene* scene);
CAnimScene* GetGlobalAnim();
void SetFlagGirlLoop();
void BreakFlagGirlLoop();
bool IsFlagGirlLooping();
void UpdateTime(float dt);

// A scene going away leaves the list and the global slot (its destructor calls this).
void ForgetScene(CAnimScene* scene);
// Destroys every owned scene and forgets the rest and the global scene (tests, shutdown).
void Clear();
} // namespace CAnimPlayer
