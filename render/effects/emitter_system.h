// The particle-effect manager: owns every live effect, the fixed pools of
// effects, emitters and clouds under the particle budget, the force fields,
// and the index of the track's emitter libraries with their trigger spheres;
// updates and draws all particles once per frame. Render-side: its random
// draws use its own generators, never the simulation's.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/ptr32.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "render/effects/emitter_data.h"
#include "render/effects/emitter_library_format.h"
#include "render/effects/particle_cloud.h"
#include "render/effects/zorb_effect.h"

#include <unordered_map>
#include <vector>

struct bChunk;
struct DataFault;
class SlotPool;
class eModel;
struct XenonEffectWrapper;
class View;

// Checks a library chunk's payload before anything is swapped or linked: the
// header and every library with its triggers lie inside size bytes from header.
bool CheckEmitterLibraries(const u8* header, u32 size, DataFault* fault);

// A car's trigger test point: 0.15 s ahead, from simulation to render axes.
bVector3 PredictTriggerPoint(const bVector3& position, const bVector3& velocity);

// What the manager asks of the game above it; filled by the program's wiring or tests.
struct EmitterSystemHooks {
    // Points to test the triggers with (render coordinates), the count written, at most max; empty:
    // each local player's rigid body 0.15 s ahead.
    int (*mTriggerPoints)(bVector3* out, int max) = nullptr;
    void (*mRefreshGameplayEffects)() = nullptr;  // GManager::RefreshWorldParticleEffects
};
inline constinit EmitterSystemHooks gEmitterSystemHooks;

extern bool EnableParticleSystem;
extern bool IsInNIS;

class EmitterSystem {
public:
    static constexpr int kMaxEffects = 200;
    static constexpr int kMaxEmitters = 500;
    static constexpr int kNumClouds = 25;
    static constexpr int kMaxParticles = 1024;
    static constexpr int kMaxCollected = 64;
    static constexpr int kNumModels = 13;

    struct LibEntry {
        u32 mKey;
        EmitterLibrary* mLibrary;
    };
    enum CloudList { PLAIN, LINKED, GEOMETRY, FREE, NUM_LISTS };

    EmitterSystem() = default;
    // The cached wrappers go with the system at exit: they are plain data, and
    // a wrapper no live effect points at (one whose effect the budget refused)
    // would otherwise be lost when the caches are.
    ~EmitterSystem();
    EmitterSystem(const EmitterSystem&) = delete;
    EmitterSystem& operator=(const EmitterSystem&) = delete;

    // The start-up entry: makes the pools and the clouds of gEmitterSystem once.
    static void Init();
    void InitPools();
    // Drops every effect and library and the pools (tests start over with it).
    void Shutdown();

    void Update(float dt);
    void Render(View* view, EmitterPostProcessingEffect pass);
    void RenderGeometryEffect(View* view, EmitterPostProcessingEffect pass);

    ZorbEffect* CreateZorbEffect(ZorbEffectAttribWrapper* group, u32 flags);
    ZorbEffect* CreateZorbEffect(const Attrib::Collection* group, u32 flags);
    ZorbEffect* CreateZorbEffect(u32 key, u32 flags);
    void DeleteZorbEffect(ZorbEffect* effect); // destroys it and returns its slot
    void AddZorbEffect(ZorbEffect* effect);
    void RemoveZorbEffect(ZorbEffect* effect);
    void KillEverything();

    void RefreshWorldEffects();
    void ServiceWorldEffects();
    void HandleFXTriggers();
    void UpdateTriggers();
    int GetZorbEffectsToTrigger(const bVector3& point, EmitterLibrary** out);
    void UpdateInterestPoints();
    void SortZorbEffectsByDistanceToCamera();

    EmitterLibrary* FindLibrary(u32 key) const;
    void AddLibrary(EmitterLibrary* library);
    void RemoveLibrary(EmitterLibrary* library);

    // The cached wrappers; null when no collection of that key exists.
    EmitterDataAttribWrapper* GetEmitterData(u32 key);
    ZorbEffectAttribWrapper* GetZorbEffect(u32 key);
    // A fuelcell_effect collection's emitters, cached by its key; null for a null collection.
    const XenonEffectWrapper* GetXenonEffect(const Attrib::Collection* effect);
    // Places a wrapper in the cache ahead of the attribute system (tools and tests build effects so).
    EmitterDataAttribWrapper* DefineEmitterData(u32 key, const EmitterDataAttribWrapper& data);
    ZorbEffectAttribWrapper* DefineZorbEffect(u32 key, const std::vector<u32>& emitterKeys, float radius,
                                              const std::vector<float>& windows = {});

    void AddZorbForceField(IZorbForceField* field);
    void RemoveZorbForceField(IZorbForceField* field);

    ZorbParticleCloud* RequestUnusedParticleCloud(EmitterDataAttribWrapper* data);
    ZorbParticleCloud* RequestUnusedLinkedParticleCloud(EmitterDataAttribWrapper* data);
    ZorbParticleCloud* RequestUnusedGeometryCloud(EmitterDataAttribWrapper* data);
    void ReleaseParticleCloud(ZorbParticleCloud* cloud);
    int GetNumParticles() const;
    int GetNumParticles(CloudList list) const;
    // Entry index of the particle model table, made from nameHash when it has no
    // model yet (a slot keeps the first model it was given); null past the table.
    eModel* GetGeometry(unsigned index, unsigned nameHash);

    bool IsCloseEnough(const bVector3* point, float radius, int useCone, float cosLimit) const;
    bool IsCloseEnough(ZorbEffect* effect, int useCone, float cosLimit) const;

    static int Loader(bChunk* chunk);
    static int Unloader(bChunk* chunk);
    int LoadLibraries(u8* header, u32 size, const char* file, u32 fileOffset);
    void UnloadLibraries(u8* header);

    // Cinematics.
    void OnStartNIS();
    void OnEndNIS();

    int GetEffectCount() const { return mEffectCount; }
    int GetEmitterCount() const { return mEmitterCount; }
    int GetTriggerCount() const { return mTriggerCount; }
    bList& Effects() { return mEffects; }
    SlotPool* EffectPool() const { return mEffectPool; }
    SlotPool* EmitterPool() const { return mEmitterPool; }
    int NumLibraries() const { return int(mLibraries.size()); }
    bList& Clouds(CloudList list) { return mClouds[list]; }

    // Interest points of player 1's and player 2's views (render coordinates).
    bVector3 mCameraPos[2]{};
    bVector3 mCameraDir[2]{};
    bool mHasCamera[2] = {false, false};
    int mNumViews = 1; // 2 in split screen (set from the view mode each update)
    unsigned mTriggerSeed = 0x69247365;
    int mDrawnParticles = 0; // billboards queued by the last Render
    // The library whose trigger fired in this frame's update: the next draw
    // reports it with the billboards it drew, once.
    u32 mFiredLibraryKey = 0;

private:
    friend class ZorbEffect;
    friend class ZorbEmitter;
    ZorbParticleCloud* TakeFreeCloud(EmitterDataAttribWrapper* data, CloudList list);
    void UpdateCloudList(CloudList list, float dt, const ForceFieldList* fields);
    bool OverBudget(int n) const;
    void Evict(int n);
    ZorbEffect* PlaceLibraryEffect(EmitterLibrary* library, u32 flags, bool moveTo);
    void LinkTrigger(EmitterLibraryTrigger* t);
    void UnlinkTrigger(EmitterLibraryTrigger* t);

    bool mInitialised = false;
    SlotPool* mEffectPool = nullptr;
    SlotPool* mEmitterPool = nullptr;
    SlotPool* mCloudPool = nullptr;
    bList mEffects;
    bList mClouds[NUM_LISTS];
    EmitterLibraryTrigger* mTriggerHead = nullptr;
    EmitterLibraryTrigger* mTriggerTail = nullptr;
    int mTriggerCount = 0;
    int mEffectCount = 0;
    int mEmitterCount = 0;
    std::vector<LibEntry> mLibraries;
    ForceFieldList mForceFields;
    std::unordered_map<u32, EmitterDataAttribWrapper*> mEmitterData;
    std::unordered_map<u32, ZorbEffectAttribWrapper*> mGroups;
    std::unordered_map<u32, XenonEffectWrapper*> mXenonEffects;
};

extern EmitterSystem gEmitterSystem;

void EmitterSystem_OnStartNIS();
void EmitterSystem_OnEndNis();
void ExpandFXSlotPools();
void CollapseFXSlotPools();
void NotifyLibOfDeletion(void* library, ZorbEffect* effect);
void CleanParticlesOnRaceRestart();
