// The anim player: one load at a time of a scene's files into one block, the
// live scenes by handle and the global race-start scene.
#include "anim/anim_player.h"

#include "data/dal_manager.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "sim/iface/anim_calls.h"
#include "sim/iface/animated_driver.h"
#include "sim/iface/vehicle.h"

// Loads a scene's files one after another into a single block and keeps the live scenes in a list
// searched by handle. Load reserves the block and starts a chain in which each file's callback
// starts the next; instances can be made once the chain has ended. Unload finds the block again
// through the file proxies, and scenes still using data about to go are removed by DataUnloading.
// One scene may also be the global one, which UpdateTime advances and tears down. The loader's
// state is shared by the whole file, which is why a second load is refused while one runs.
bool Tweak_EnableNISMomements = true;
bool AnimCfg_DisableAnimations = false;
int gAnimCfg_Small_NIS_Size = 20000;
AnimLoaderHooks gAnimLoaderHooks;

namespace {

constexpr int kOnlineEventId = 3036; // the data access layer's "event is online"

// One file started by a load.
class CAnimResourceFileProxy : public bTNode<CAnimResourceFileProxy> {
public:
    void* mFile = nullptr;  // the file layer's record
    u8* mBuffer = nullptr;  // the file's place in the block
    // Tells FreeBlock which allocator the block must go back to.
    int mPool = CAnimPlayer::kPoolMain;
    u32 mSceneHash = 0;     // the load's first file only: the block starts here
};

// Newest last; the list does not own the scenes (the player deletes those it made).
struct LiveScenes : bList {
    ~LiveScenes() { InitList(); }
} sLiveScenes;
CAnimScene::Link* Head() { return static_cast<CAnimScene::Link*>(sLiveScenes.GetHead()); }
// The list is a ring closed by the list object itself, so a walk ends there and not at null.
bool AtEnd(const bNode* n) { return n == &sLiveScenes; }
CAnimScene* sGlobalAnim = nullptr;

// The comma expression makes the assignment run during static initialisation; the constant exists
// only to carry it.
const bool sSceneEffectsInstalled = (Sim::gAnimCalls.mRenderSceneEffects = &RenderAnimSceneEffects, true);
bool sFlagGirlLoop = false;

bool sInProgress = false;       // gAnimLoader_InProgress
AnimSceneLoadInfo sInfo;        // gAnimLoader_Info
int sSharedPosition = 0, sScenePosition = 0;
u8* sMemPointer = nullptr;      // gAnimLoader_MemPointer
// Where the next file goes within the block.
u8* sMovingPointer = nullptr;
int sPool = CAnimPlayer::kPoolMain;
bTList<CAnimResourceFileProxy> sProxies;

// Adds 15 and clears the low four bits: 20 becomes 32, while 32 stays 32.
int AlignUp16(int n) { return (n + 15) & ~15; }
int FileSize(const char* name) { return gAnimLoaderHooks.mFileSize ? gAnimLoaderHooks.mFileSize(name) : bFileSize(name); }
void* Malloc(int size, int flags) { return gAnimLoaderHooks.mMalloc ? gAnimLoaderHooks.mMalloc(size, flags) : bMalloc(size, flags); }
void Free(void* p) {
    if (gAnimLoaderHooks.mFree) gAnimLoaderHooks.mFree(p);
    else bFree(p);
}

void NextStep(u32 sceneHash);
// Passing 0 leaves later proxies without a hash, so a nonzero hash in the proxy list marks the
// first file of a block.
void Callback(void*) { NextStep(0); }

void LoadResourceFile(u32 sceneHash, const char* name) {
    const int size = FileSize(name);
    auto* proxy = new CAnimResourceFileProxy;
    proxy->mBuffer = sMovingPointer;
    proxy->mPool = sPool;
    proxy->mSceneHash = sceneHash;
    // The proxy is listed and the pointer moved on before the load starts, because a loader that
    // calls back at once starts the next file from inside this call.
    sProxies.AddTail(proxy);
    sMovingPointer += AlignUp16(size);
    sInProgress = true;
    proxy->mFile = gAnimLoaderHooks.mLoadFile ? gAnimLoaderHooks.mLoadFile(name, proxy->mBuffer, size, Callback, nullptr) : nullptr;
    // A file that cannot start goes on to the next, so the chain always ends.
    if (!proxy->mFile) NextStep(0);
}

void NextStep(u32 sceneHash) {
    if (!sInProgress || !TheAnimDirectory) {
        sInProgress = false;
        return;
    }
    const char* name = nullptr;
    // Shared files come first, then the scene's own, under one running index: with 2 shared files,
    // scene position 1 is index 3.
    if (sSharedPosition < sInfo.mSharedFileCount) name = TheAnimDirectory->GetSceneFileName(sInfo, sSharedPosition++);
    else if (sScenePosition < sInfo.mSceneFileCount)
        name = TheAnimDirectory->GetSceneFileName(sInfo, sInfo.mSharedFileCount + sScenePosition++);
    else {
        // The last file's callback ends up here. Clearing the flag is what lets IsLoaded answer
        // true and a new load begin.
        sInProgress = false;
        return;
    }
    LoadResourceFile(sceneHash, name);
}

void FreeBlock(u8* block, int pool) {
    if (pool == CAnimPlayer::kPoolTrackStreaming) {
        if (block && gAnimLoaderHooks.mFreeStreaming) gAnimLoaderHooks.mFreeStreaming(block);
    } else if (block) {
        // Main heap and car loader blocks both came from Malloc, so both go back through Free.
        Free(block);
    }
}

// Scenes made from data about to go: stopped and destroyed first.
void DataUnloading(CAnimSceneData* data) {
    for (bNode* n = sLiveScenes.GetHead(); !AtEnd(n);) {
        CAnimScene* s = static_cast<CAnimScene::Link*>(n)->mScene;
        // The next node is read first, because this scene may be unlinked and deleted below.
        n = n->GetNext();
        if (s->mData == data) {
            if (s == sGlobalAnim) sGlobalAnim = nullptr, sFlagGirlLoop = false;
            s->Stop();
            s->Purge();
            // A scene the player does not own outlives this call, so it must not keep a pointer to
            // data being freed.
            s->mData = nullptr;
            s->mLink.Unlink();
            if (s->mOwnedByPlayer) delete s;
        }
    }
}

const bool sPlayerInstalled = [] {
    gAnimSceneDataUnloading = DataUnloading;
    return true;
}();

} // namespace

bool CAnimPlayer::Init() { return true; }

// Gives -1 for an unknown scene or a file that is missing or too large. The sum is rounded up
// after each file just as the loader moves its pointer: files of 100 and 50 bytes need 112, then
// 176.
int CAnimPlayer::SizeNeeded(u32 sceneHash) {
    const AnimSceneLoadInfo* info = TheAnimDirectory ? TheAnimDirectory->GetSceneLoadInfoByHash(sceneHash) : nullptr;
    if (!info) return -1;
    int total = 0;
    for (int i = 0; i < TheAnimDirectory->GetSceneFileCount(*info); ++i) {
        const char* name = TheAnimDirectory->GetSceneFileName(*info, i);
        const int size = name ? FileSize(name) : -1;
        // A missing file would make the block too small for those after it.
        if (size < 0 || size > kMaxSceneBytes) return -1;
        total = AlignUp16(total + size);
        // Stopping here keeps the sum from growing without bound. The value returned is over the
        // limit, not -1, so a caller has to test for both, as Load does.
        if (total > kMaxSceneBytes) return total;
    }
    return total;
}

// True means the data is already there or its load was started, not that it is finished; poll
// IsLoaderBusy or IsLoaded for that. False means that nothing was started.
bool CAnimPlayer::Load(u32 sceneHash, int, int memType, bool) {
    if (sInProgress || !TheAnimDirectory) return false;
    if (CAnimSceneData::FindAnimSceneData(sceneHash)) return true;
    const AnimSceneLoadInfo* info = TheAnimDirectory->GetSceneLoadInfoByHash(sceneHash);
    if (!info) return false;
    const int size = SizeNeeded(sceneHash);
    if (size < 0 || size > kMaxSceneBytes) return false;

    u8* block = nullptr;
    int pool = kPoolMain;
    // Only scenes above the small size use streaming memory: at the default setting 20000 bytes
    // still go to the main heap and 20001 do not.
    if (memType == kMemTrackStreaming && size > gAnimCfg_Small_NIS_Size) {
        if (gAnimLoaderHooks.mWaitForStreaming) gAnimLoaderHooks.mWaitForStreaming();
        if (gAnimLoaderHooks.mAllocStreaming) block = static_cast<u8*>(gAnimLoaderHooks.mAllocStreaming(size));
        pool = kPoolTrackStreaming;
        // With no streaming memory to be had, the car loader's pool is tried. The pool value
        // changes with it, so that the block is later freed the right way.
        if (!block) {
            const int carPool = gAnimLoaderHooks.mCarLoaderPool ? gAnimLoaderHooks.mCarLoaderPool(size) : -1;
            if (carPool >= 0) block = static_cast<u8*>(Malloc(size, (carPool & 0x1F) | 0x2000));
            pool = kPoolCarLoader;
        }
    } else {
        block = static_cast<u8*>(Malloc(size, kMainHeapFlags));
    }
    if (!block) return false;
    // A copy is kept because the later steps run from callbacks, after this call has returned.
    sInfo = *info;
    sSharedPosition = sScenePosition = 0;
    // Must be set before NextStep, which takes a false flag as the end of the load.
    sInProgress = true;
    sMemPointer = sMovingPointer = block;
    sPool = pool;
    NextStep(sceneHash);
    return true;
}

// The scene's data may be found while other files of its block are still loading, so the loader
// must be idle too. As a result every scene reads as not loaded while any load runs.
bool CAnimPlayer::IsLoaded(u32 sceneHash) { return !sInProgress && CAnimSceneData::FindAnimSceneData(sceneHash); }
bool CAnimPlayer::IsLoaderBusy() { return sInProgress; }
bool CAnimPlayer::DoesSceneExist(u32 sceneHash) { return TheAnimDirectory && TheAnimDirectory->GetSceneLoadInfoByHash(sceneHash); }

bool CAnimPlayer::Unload(u32 sceneHash) {
    if (sInProgress) return false;
    if (gAnimLoaderHooks.mEnableZoneSwitching) gAnimLoaderHooks.mEnableZoneSwitching();
    if (!CAnimSceneData::FindAnimSceneData(sceneHash)) return false;
    CAnimResourceFileProxy* first = nullptr;
    for (CAnimResourceFileProxy* p = sProxies.GetHead(); p != sProxies.EndOfList(); p = p->GetNext())
        if (p->mSceneHash == sceneHash) {
            first = p;
            break;
        }
    // Data that no proxy here stands for did not come through Load, so there is no block to free
    // and it is left in place.
    if (!first) return false;
    // The block's files are those from the first up to the next load's first: their chunks go in reverse order, then the block.
    CAnimResourceFileProxy* end = first->GetNext();
    while (end != sProxies.EndOfList() && end->mSceneHash == 0) end = end->GetNext();
    // With proxies A, 0, 0, B, 0, unloading A covers the first three and end stands at B. The walk
    // goes from the one before end back to first.
    for (CAnimResourceFileProxy* p = end->GetPrev();; p = p->GetPrev()) {
        // A file that could not be started has no record and is passed over.
        if (p->mFile && gAnimLoaderHooks.mUnloadFile) gAnimLoaderHooks.mUnloadFile(p->mFile);
        p->mFile = nullptr;
        if (p == first) break;
    }
    // The block's address and pool are read from the first proxy, so this has to come before the
    // proxies are deleted.
    FreeBlock(first->mBuffer, first->mPool);
    for (CAnimResourceFileProxy* p = first; p != end;) {
        CAnimResourceFileProxy* next = p->GetNext();
        sProxies.Remove(p);
        delete p;
        p = next;
    }
    return true;
}

int CAnimPlayer::CreateAnimInstance(u32 sceneHash, int cameraTrack) {
    CAnimSceneData* data = IsLoaded(sceneHash) ? CAnimSceneData::FindAnimSceneData(sceneHash) : nullptr;
    return data ? CreateAnimScene(data, cameraTrack) : 0;
}

int CAnimPlayer::CreateAnimScene(CAnimSceneData* data, int cameraTrack) {
    auto* scene = new CAnimScene(data, cameraTrack);
    // Marks the scene as one that the player must delete when it leaves the list.
    scene->mOwnedByPlayer = true;
    if (!scene->Init()) {
        // The scene is not in the live list yet, so deleting it is all the undoing needed.
        delete scene;
        return 0;
    }
    sLiveScenes.AddTail(&scene->mLink);
    return scene->mID;
}

int CAnimPlayer::CreateAndPlayAnim(u32 sceneHash, int cameraTrack) {
    const int handle = CreateAnimInstance(sceneHash, cameraTrack);
    return handle && Play(handle) ? handle : 0;
}

CAnimScene* CAnimPlayer::FindAnimScene(int handle) {
    // Zero is the handle for no scene, as the create calls return on failure.
    if (handle == 0) return nullptr;
    for (bNode* n = sLiveScenes.GetHead(); !AtEnd(n); n = n->GetNext())
        if (static_cast<CAnimScene::Link*>(n)->mScene->mID == handle) return static_cast<CAnimScene::Link*>(n)->mScene;
    return nullptr;
}

bool CAnimPlayer::Play(int handle) {
    CAnimScene* s = FindAnimScene(handle);
    return s && s->Play();
}

bool CAnimPlayer::Stop(int handle, bool destroy) {
    CAnimScene* s = FindAnimScene(handle);
    if (!s) return false;
    // The scene is destroyed only if it agreed to stop. The result says just that the handle was
    // found, so true does not prove that the scene is gone.
    if (s->Stop() && destroy) DestroyAnimScene(handle);
    return true;
}

void CAnimPlayer::DestroyAnimScene(int handle) {
    CAnimScene* s = FindAnimScene(handle);
    // A scene that refuses to purge stays live and keeps its handle.
    if (!s || !s->Purge()) return;
    if (s == sGlobalAnim) sGlobalAnim = nullptr;
    s->mLink.Unlink();
    if (s->mOwnedByPlayer) delete s;
}

int CAnimPlayer::CountLiveScenes() { return sLiveScenes.CountElements(); }

bool CAnimPlayer::AddAnimScene(CAnimScene* scene) {
    if (!scene) return false;
    // Ownership is not taken: unless the scene is already marked as the player's, it is unlinked
    // at the end but not deleted. Its one link allows it in the list only once.
    sLiveScenes.AddTail(&scene->mLink);
    return true;
}

void CAnimPlayer::ResetGlobalAnims() {
    if (CAnimScene* g = sGlobalAnim) {
        // Handle and hash are read first, since Stop may delete the scene. The data is unloaded
        // after the scene built on it.
        const int handle = g->mID;
        const u32 hash = g->GetSceneHash();
        if (handle) Stop(handle, true);
        if (hash) Unload(hash);
    }
    sGlobalAnim = nullptr;
    sFlagGirlLoop = false;
}

// Only the pointer is set. The scene must also be in the live list for ResetGlobalAnims to stop it
// by handle.
void CAnimPlayer::SetGlobalAnim(CAnimScene* scene) { sGlobalAnim = scene; }
CAnimScene* CAnimPlayer::GetGlobalAnim() { return sGlobalAnim; }

void CAnimPlayer::SetFlagGirlLoop() {
    if (!sGlobalAnim) return;
    sGlobalAnim->SetFlagGirlLoop();
    sFlagGirlLoop = true;
}

void CAnimPlayer::BreakFlagGirlLoop() {
    // Without a loop begun by SetFlagGirlLoop this does nothing, so a repeated break does not
    // reach the scene.
    if (!sGlobalAnim || !sFlagGirlLoop) return;
    sGlobalAnim->BreakFlagGirlLoop();
    sFlagGirlLoop = false;
}

void RenderAnimSceneEffects(void* view, int flags) {
    // Draws the effects of all live scenes, oldest first, not just those of the global one.
    for (bNode* n = sLiveScenes.GetHead(); !AtEnd(n); n = n->GetNext()) static_cast<CAnimScene::Link*>(n)->mScene->RenderEffects(view, flags);
}

bool CAnimPlayer::IsFlagGirlLooping() { return sFlagGirlLoop; }

void CAnimPlayer::UpdateTime(float dt) {
    // The drivers are serviced even when there is no global scene.
    if (gAnimLoaderHooks.mServiceDrivers) gAnimLoaderHooks.mServiceDrivers(dt);
    if (!sGlobalAnim) return;
    // Starts at 0 so that a failed lookup counts as offline.
    int online = 0;
    if (gTheDALManager.GetInt(kOnlineEventId, online) && online != 0) {
        ResetGlobalAnims();
        return;
    }
    // Both are needed: a finished flag girl does not cut the scene short of its full length.
    if (sGlobalAnim->IsFlagGirlFinished() && sGlobalAnim->GetTimeElapsed() >= sGlobalAnim->GetTimeTotalLength()) {
        ResetGlobalAnims();
        return;
    }
    // A racer touching the flag girl ends the scene.
    if (Sim::gAnimatedDriverCalls.mGetCarRenderBox && sGlobalAnim->FlagGirlExists()) {
        for (IVehicle* car : IVehicle::GetList(VEHICLE_RACERS)) {
            if (car->IsStaging()) continue;
            bVector3 position, boxMin, boxMax;
            if (!Sim::gAnimatedDriverCalls.mGetCarRenderBox(car, position, boxMin, boxMax)) continue;
            if (sGlobalAnim->FlagGirlCollisionExists(boxMin, boxMax, position)) {
                // The return is required, because the reset has cleared sGlobalAnim and the next
                // car's test would go through a null pointer.
                ResetGlobalAnims();
                return;
            }
        }
    }
    // Reached only if nothing above ended the scene. Other live scenes are not advanced here.
    sGlobalAnim->UpdateTime(dt);
}

void CAnimPlayer::ForgetScene(CAnimScene* scene) {
    // Drops the player's references without stopping or deleting the scene, which stays the
    // caller's to deal with.
    scene->mLink.Unlink();
    if (scene == sGlobalAnim) {
        sGlobalAnim = nullptr;
        sFlagGirlLoop = false;
    }
}

void CAnimPlayer::Clear() {
    while (!sLiveScenes.IsEmpty()) {
        CAnimScene* s = Head()->mScene;
        // Unlinking each scene is what brings the loop to its end, and it comes before the delete
        // because the link is part of the scene. Loaded blocks and their proxies are not touched.
        s->mLink.Unlink();
        if (s->mOwnedByPlayer) delete s;
    }
    sGlobalAnim = nullptr;
    sFlagGirlLoop = false;
}
