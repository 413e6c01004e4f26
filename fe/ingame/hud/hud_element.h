// The base of every HUD element (the package objects it owns, shown and
// hidden together) and the HUD resource manager, which loads the texture pack
// of the HUD type before any element is shown.
#pragma once
#include "foundation/base/plist.h"
#include "platform/os_types.h"

class FEObject;
class FEGroup;
class IPlayer;

class HudElement {
public:
    enum eHudEvent { kHudEventNone = 0 };

    // Starts hidden: the flag is set, then toggled once.
    explicit HudElement(const char* package);
    virtual ~HudElement() = default;
    HudElement(const HudElement&) = delete;
    HudElement& operator=(const HudElement&) = delete;

    virtual void Update(IPlayer*) {}
    virtual void StartNewMode(IPlayer*, int /*eventType*/) {}
    virtual void Refresh() {}
    virtual void OnEvent(eHudEvent) {}
    virtual const char* GetDebugName() const { return "HUD element"; }

    // The group by upper-case name hash in the package; none registers nothing.
    void RegisterGroup(u32 groupHash);
    // Every leaf of the group, nested groups walked in turn (groups are never listed); null does nothing.
    void RegisterGroup(FEGroup* group);
    // Inverts the visible flag and gives every listed object the new visibility.
    void Toggle();
    void ReleaseObjects();

    bool IsVisible() const { return mVisible; }
    const char* GetPackageName() const { return mPackage; }
    int CountObjects() const;
    FEObject* GetObject(int i) const; // registration order; null past the end

protected:
    bPList<FEObject> mObjects; // the nodes are owned, the objects the package's
    const char* mPackage;      // not owned
    bool mVisible = false;
};

// HUD types (ePlayerHudType): 0 none, 1 single race, 2 single drag race,
// 3/4 split screen players 1 and 2, 5/6 split-screen drag races.
using ePlayerHudType = int;

class HudResourceManager {
public:
    enum { kIdle = 0, kLoading = 1, kLoaded = 2, kUnloading = 3 };

    static const char* GetHudTexPackFilename(ePlayerHudType type);
    static const char* GetHudFengName(ePlayerHudType type);
    // The bundle the HUD of a type loads ("Global\HUD_InGameSingleRace.bun" for unknown types).
    static const char* GetHudBundleName(ePlayerHudType type);

    void LoadRequiredResources(ePlayerHudType type, const char* package);
    void UnloadRequiredResources(ePlayerHudType type);
    bool AreResourcesLoaded(ePlayerHudType type) const;
    void LoadMinimapResources() {}
    int GetState() const { return mState; }
    // The loader's completion (also run at once without a loader installed).
    static void LoadingCompleteCallback(void*);

private:
    int mState = kIdle;
    void* mTexturePack = nullptr; // owned while loaded (the loader's resource file)
    ePlayerHudType mLoadedType = 0;
};

extern HudResourceManager TheHudResourceManager;
