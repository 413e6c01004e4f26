// The HUD element base (registration, toggling) and the HUD texture packs.
#include "fe/ingame/hud/hud_element.h"

#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_bundle_flow.h"
#include "sim/iface/presentation_calls.h"

// Gives HUD elements a flat list of package objects to show and hide as one, and tracks the one
// texture pack the HUD type needs. An element registers its groups after the base is built, and
// Toggle then acts on whatever is listed. The resource manager goes from idle to loading and to
// loaded when the completion callback runs, and back to idle on unload. That callback is static
// and reaches the manager through this global.
HudResourceManager TheHudResourceManager;

// The list is still empty here, so the toggle changes the flag alone; objects registered later
// keep the package's own visibility until the next Toggle.
HudElement::HudElement(const char* package) : mPackage(package), mVisible(true) { Toggle(); }

void HudElement::RegisterGroup(u32 groupHash) { RegisterGroup(FE::Object::FindGroup(mPackage, groupHash)); }

void HudElement::RegisterGroup(FEGroup* group) {
    if (!group) return;
    // Nested groups are walked where they stand, so the list follows the package's child order,
    // which GetObject indexes.
    for (FEMinNode* n = group->mChildren.GetHead(); n; n = n->GetNext()) {
        FEObject* child = static_cast<FEObject*>(n);
        if (child->mType == FE_Group)
            RegisterGroup(static_cast<FEGroup*>(child));
        else
            mObjects.AddTail(child);
    }
}

void HudElement::Toggle() {
    mVisible = !mVisible;
    for (bPNode* n = mObjects.GetHead(); n != mObjects.EndOfList(); n = n->GetNext())
        FE::Object::SetVisibility(bPList<FEObject>::GetObject(n), mVisible);
}

void HudElement::ReleaseObjects() {
    // Empties the list one node at a time; the objects belong to the package and stay.
    while (mObjects.RemoveHead()) {
    }
}

int HudElement::CountObjects() const {
    int count = 0;
    for (bPNode* n = mObjects.GetHead(); n != const_cast<bPList<FEObject>&>(mObjects).EndOfList(); n = n->GetNext())
        ++count;
    return count;
}

FEObject* HudElement::GetObject(int i) const {
    bPList<FEObject>& list = const_cast<bPList<FEObject>&>(mObjects);
    // A negative index never meets zero on its way down, so it ends in null like one past the end.
    for (bPNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext())
        if (i-- == 0) return bPList<FEObject>::GetObject(n);
    return nullptr;
}

// Resources -------------------------------------------------------------------

const char* HudResourceManager::GetHudTexPackFilename(ePlayerHudType type) {
    if (type == 1 || type == 2) return "GLOBAL\\HUDTEXRACE.BIN";
    if (type >= 3 && type <= 6) return "GLOBAL\\HUDTEXSPLIT.BIN";
    return nullptr;
}

const char* HudResourceManager::GetHudFengName(ePlayerHudType type) {
    switch (type) {
    case 1: return "HUD_SingleRace.fng";
    case 2: return "HUD_SingleRaceDrag.fng";
    case 3:
    case 5: return "HUD_Player1.fng";
    case 4:
    case 6: return "HUD_Player2.fng";
    default: return nullptr;
    }
}

const char* HudResourceManager::GetHudBundleName(ePlayerHudType type) {
    switch (type) {
    case 2: return "Global\\HUD_InGameSingleRaceDrag.bun";
    case 3:
    case 5: return "Global\\InGameSplitScreen.bun";
    case 4:
    case 6: return "Global\\InGameSplitScreenPlayer2.bun";
    default: return "Global\\HUD_InGameSingleRace.bun";
    }
}

void HudResourceManager::LoadRequiredResources(ePlayerHudType type, const char*) {
    // Type 6 shares the pack loaded for type 5, so the state must stay as that load left it.
    if (type == 6) return;
    const char* pack = GetHudTexPackFilename(type);
    mLoadedType = type;
    // Has to be set before the callback can run, since the callback ignores a completion in any
    // other state.
    mState = kLoading;
    if (!pack) {
        LoadingCompleteCallback(nullptr); // a type without a pack has nothing to wait for
        return;
    }
    // Without a loader the pack never arrives (as the HUD's bundle).
    if (gFEBundleLoader.mLoad)
        mTexturePack = gFEBundleLoader.mLoad(pack, FEBundleStateManager::kPlainFileType, &LoadingCompleteCallback);
}

void HudResourceManager::LoadingCompleteCallback(void*) {
    HudResourceManager& m = TheHudResourceManager;
    // A completion arriving after an unload finds the state idle and must not mark the resources
    // loaded.
    if (m.mState != kLoading) return;
    m.mState = kLoaded;
    if (cFEng::mInstance) cFEng::Get().MakeLoadedPackagesDirty();
    Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, false, 12, "HUDLoaded");
}

void HudResourceManager::UnloadRequiredResources(ePlayerHudType) {
    mState = kUnloading;
    // The packages are marked dirty on both load and unload, here before the textures go away.
    if (cFEng::mInstance) cFEng::Get().MakeLoadedPackagesDirty();
    if (mTexturePack && gFEBundleLoader.mUnload) gFEBundleLoader.mUnload(mTexturePack);
    mTexturePack = nullptr;
    mState = kIdle;
}

bool HudResourceManager::AreResourcesLoaded(ePlayerHudType type) const {
    if (mState != kLoaded) return false;
    // The second player's type is never the loaded one: 4 is ready when 3 was loaded, and 6 when 5
    // was.
    if (type == 4) return mLoadedType == 3;
    if (type == 6) return mLoadedType == 5;
    return type == mLoadedType;
}
