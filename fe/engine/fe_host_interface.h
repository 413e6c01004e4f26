// The game's side of the engine's host interface: resource names become
// handles, package data comes from the resident package manager, loaded
// packages get their screens, notification and sound messages reach the
// screens, and each package drawn is either handed to the object renderer or
// skipped (during a disc error, or when its record hides it).
#pragma once
#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_types.h"
#include "fe/engine/fe_object_render.h"

class FEPackage;

class cFEngGameInterface : public FEGameInterface {
public:
    static cFEngGameInterface* pInstance; // always there

    // Messages the screens never hear.
    static constexpr u32 kDroppedMessageA = 0x7E4D1288;
    static constexpr u32 kDroppedMessageB = 0x05922615;
    static constexpr u32 kNormalColour = 0xFFE6E6C8; // gNormal
    static constexpr u32 kTintColour = 0xFFFFAF41;   // gTint
    static constexpr u32 kRapsheetColour = 0xFFAAE646; // gRapsheet
    static constexpr u32 kHidden = 0x00000001;
    static constexpr u32 kPCObject = 0x00000008;
    static constexpr u32 kFollowsColourMode = 0x00000010;
    static constexpr u32 kPCObjectCleared = 0x10000000;
    static constexpr u32 kRebuild = 0x00400000;

    u8* GetPackageData(const char* name, u8*& buffer, bool& owned) override;
    bool LoadResources(FEPackage* package, u32 count, FEResourceRequest* requests) override;
    void UnloadResources(FEPackage* package, u32 count, FEResourceRequest* requests) override;
    void PackageWasLoaded(FEPackage* package) override;
    bool PackageWillUnload(FEPackage* package) override;
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void NotifySoundMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void BeginPackageRendering(FEPackage* package) override;
    void EndPackageRendering(FEPackage* package) override;
    void GenerateRenderContext(u16 context, FEObject* group) override;
    bool GetContextTransform(u16 context, FEMatrix4& matrix) override;
    void RenderObject(FEObject* object) override;
    void GetViewTransformation(FEMatrix4* matrix) override;
    u32 GetJoyPadMask(u8 pad) override;
    void GetMouseInfo(FEMouseInfo& info) override;
    bool IsFEObjectVisible(FEObject* object) override;
    void OutputWarning(const char* text, FEng_WarningLevel level) override;

    int GetColourMode() const { return mColourMode; }
    bool IsRenderingPackage() const { return mRenderThisPackage; }
    static FEColor gNormal, gTint, gRapsheet; // the front end's text colours

private:
    bool mRenderThisPackage = true;
    int mColourMode = 0;
};

// Object walks the game runs when packages load and unload.
class FEngHidePCObjects : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override;
};
class RenderObjectDisconnect : public FEObjectCallback {
public:
    explicit RenderObjectDisconnect(cFEngRender* renderer) : mRenderer(renderer) {}
    bool Callback(FEObject* object) override;

private:
    cFEngRender* mRenderer;
};
class FEngMovieStarter : public FEObjectCallback {
public:
    explicit FEngMovieStarter(FEPackage* package) : mPackage(package) {}
    bool Callback(FEObject* object) override;

private:
    FEPackage* mPackage;
};
class FEngMovieStopper : public FEObjectCallback {
public:
    bool Callback(FEObject* object) override;
};

// Drops the cached drawing of every object of the package.
void HackClearCache(FEPackage* package);
