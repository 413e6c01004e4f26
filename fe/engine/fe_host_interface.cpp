// The game interface of the front-end engine.
#include "fe/engine/fe_host_interface.h"

#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_resources.h"
#include "fe/engine/fe_services.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"

#include <cstring>

namespace {
// Answers the engine's host callbacks through one static object: data and message calls go on to
// the package manager, drawing calls to cFEngRender. A loaded package is initialised and updated
// before its objects are walked, and an unloading one loses its cached drawing before the manager
// is told. Between BeginPackageRendering and EndPackageRendering the flag mRenderThisPackage
// decides whether RenderObject passes objects to the renderer. Without a package manager the calls
// meant for it are skipped and no package is drawn, but the renderer must exist before drawing
// starts.
cFEngGameInterface sInterface;

constexpr u32 kMovieFinished = 0xC3960EB9; // "FEMSG_MOVIE_FINISHED"
const u32 kDiscErrorPackageHash = FEHashUpper("DiscError.fng");

// A hook that isn't set answers false, so with no hooks there is no race and no disc error.
template <class F> bool Ask(F* f) { return f && f(); }
} // namespace

cFEngGameInterface* cFEngGameInterface::pInstance = &sInterface;
FEColor cFEngGameInterface::gNormal(cFEngGameInterface::kNormalColour);
FEColor cFEngGameInterface::gTint(cFEngGameInterface::kTintColour);
FEColor cFEngGameInterface::gRapsheet(cFEngGameInterface::kRapsheetColour);

u8* cFEngGameInterface::GetPackageData(const char* name, u8*&, bool& owned) {
    owned = false;
    return FEPackageManager::mInstance ? FEPackageManager::mInstance->GetPackageData(name) : nullptr;
}

// The result is true for any request list, so this hook never refuses a package.
bool cFEngGameInterface::LoadResources(FEPackage*, u32 count, FEResourceRequest* requests) {
    FEResources::Load(count, requests);
    return true;
}

void cFEngGameInterface::UnloadResources(FEPackage*, u32 count, FEResourceRequest* requests) {
    FEResources::Unload(count, requests);
}

void cFEngGameInterface::PackageWasLoaded(FEPackage* package) {
    package->InitializePackage();
    // Nothing asks a package not to be updated on load: every one takes one update of 0.
    package->Update(package->mEngine, 0);
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->PackageWasLoaded(package);
    FEngMovieStarter starter(package);
    package->ForAllObjects(&starter);
    FEngHidePCObjects hide;
    package->ForAllObjects(&hide);
    // Sampled at each load and kept in one field for all packages, so a race that begins later
    // changes no colours until another package loads.
    mColourMode = Ask(gFEngSystems.mRaceExists) ? 1 : 0;
}

bool cFEngGameInterface::PackageWillUnload(FEPackage* package) {
    FEngMovieStopper stopper;
    package->ForAllObjects(&stopper);
    // This walk needs the package's objects, so it runs here, while they can still be visited.
    RenderObjectDisconnect disconnect(cFEngRender::mInstance);
    package->ForAllObjects(&disconnect);
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->PackageWillBeUnloaded(package);
    return true;
}

void cFEngGameInterface::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // These two hashes stop here whatever their object and parameters are.
    if (message == kDroppedMessageA || message == kDroppedMessageB) return;
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->NotificationMessage(message, object, param1, param2);
}

void cFEngGameInterface::NotifySoundMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->NotifySoundMessage(message, object, param1, param2);
}

void cFEngGameInterface::BeginPackageRendering(FEPackage* package) {
    // The flag starts true and the tests below can only clear it, so a package must pass both.
    // During a disc error DiscError.fng passes the first but still needs its visibility.
    mRenderThisPackage = true;
    if (Ask(gFEngSystems.mDiscErrorOccurred) && package->GetNameHash() != kDiscErrorPackageHash)
        mRenderThisPackage = false;
    if (!FEPackageManager::mInstance || !FEPackageManager::mInstance->GetVisibility(package->GetName()))
        mRenderThisPackage = false;
    // Runs for a skipped package too, so the PackageFinished call in EndPackageRendering has its
    // partner either way.
    cFEngRender::mInstance->PrepForPackage(package);
}

void cFEngGameInterface::EndPackageRendering(FEPackage* package) { cFEngRender::mInstance->PackageFinished(package); }

void cFEngGameInterface::GenerateRenderContext(u16 context, FEObject* group) {
    cFEngRender::mInstance->GenerateRenderContext(context, group);
}

bool cFEngGameInterface::GetContextTransform(u16 context, FEMatrix4& matrix) {
    // Identity is the answer for context 0 and for a context with no matrix of its own.
    matrix.Identify();
    if (context != 0)
        if (const FEMatrix4* m = cFEngRender::mInstance->GetContextMatrix(context)) matrix = *m;
    return true;
}

void cFEngGameInterface::RenderObject(FEObject* object) {
    // The colour is written into the object's own data before the flag is looked at, so objects of
    // a skipped package are recoloured too. Mode 1 takes gTint, mode 0 gNormal.
    if ((object->mFlags & kFollowsColourMode) && object->mData) object->mData->Col = mColourMode == 1 ? gTint : gNormal;
    if (mRenderThisPackage) cFEngRender::mInstance->AddToRenderList(object);
}

void cFEngGameInterface::GetViewTransformation(FEMatrix4* matrix) { matrix->Identify(); }

u32 cFEngGameInterface::GetJoyPadMask(u8 pad) {
    cFEngJoyInput* pads = cFEngJoyInput::mInstance;
    if (!pads) return 0;
    const u32 mask = pads->GetJoyPadMask(pad);
    // The pads are told the same value the engine is given, on every read.
    pads->NoteMaskRead(pad, mask);
    return mask;
}

void cFEngGameInterface::GetMouseInfo(FEMouseInfo&) {}

bool cFEngGameInterface::IsFEObjectVisible(FEObject* object) { return object && !(object->mFlags & kHidden); }

void cFEngGameInterface::OutputWarning(const char*, FEng_WarningLevel) {}

bool FEngHidePCObjects::Callback(FEObject* object) {
    // Flags of 0x10000008 become 0x00400009: hidden and rebuild are set, the cleared bit goes, and
    // the PC mark itself stays.
    if (object->mFlags & cFEngGameInterface::kPCObject) {
        object->mFlags |= cFEngGameInterface::kHidden; // FE::Object::SetVisibility(object, false)
        object->mFlags &= ~cFEngGameInterface::kPCObjectCleared;
        object->mFlags |= cFEngGameInterface::kRebuild;
    }
    return true;
}

bool RenderObjectDisconnect::Callback(FEObject* object) {
    mRenderer->RemoveCachedRender(object);
    return true;
}

bool FEngMovieStarter::Callback(FEObject* object) {
    if (object->mType != FE_Movie) return true;
    // A movie object's handle is its name block (FE::Movie::SetMovieName).
    Ptr32<char> block;
    block.SetRaw(object->mHandle);
    const char* movie = block.Get();
    if (movie && gFEngSystems.mStartPackageMovie && gFEngSystems.mStartPackageMovie(mPackage->GetName(), movie))
        return true;
    // Reached when the movie has no name, no start hook is set, or the hook returns false. The
    // finished message is queued in the movie's place, so its end is still announced; a package
    // without an engine queues nothing.
    if (FEngine* engine = mPackage->mEngine) engine->QueueMessage(kMovieFinished, nullptr, mPackage, FETarget_Game, 0xFF);
    return true;
}

bool FEngMovieStopper::Callback(FEObject*) { return true; }

// Does the same disconnect walk as an unload, but the package stays loaded and the package manager
// isn't told.
void HackClearCache(FEPackage* package) {
    RenderObjectDisconnect disconnect(cFEngRender::mInstance);
    package->ForAllObjects(&disconnect);
}
