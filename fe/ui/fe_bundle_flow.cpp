// The bundle flow's load, wait and hand-over.
#include "fe/ui/fe_bundle_flow.h"

#include "fe/engine/fe_engine.h"
#include "platform/os_report.h"

#include <cstring>

// Control runs from Start through the loading state, where HandleStateChange calls the loader, to
// BundleLoaderCallback, which pushes the wrapped flow as the child. The callback is static and
// ignores its argument, so it finds its flow through spInstance. If error screens are up it parks
// the flow in a waiting state, and HandleEvent calls it again when one of them goes.
FEBundleStateManager* FEBundleStateManager::spInstance = nullptr;

FEBundleStateManager::FEBundleStateManager(FEStateManager* parent, const char* bundleName, int poolSpace)
    : FEStateManager(parent), mPoolSpace(poolSpace) {
    if (bundleName) {
        const size_t n = std::strlen(bundleName) + 1;
        mBundleName = new char[n];
        std::memcpy(mBundleName, bundleName, n);
    }
    spInstance = this;
}

FEBundleStateManager::~FEBundleStateManager() {
    // A newer bundle flow may have taken the pointer over, and clearing it then would leave that
    // flow's load without a receiver.
    if (spInstance == this) spInstance = nullptr;
    delete mWrappedFlow; // only before the load completed: then it became the child
    mWrappedFlow = nullptr;
    delete[] mBundleName;
    if (mResourceFile) {
        if (gFEBundleLoader.mUnload) gFEBundleLoader.mUnload(mResourceFile);
        mResourceFile = nullptr;
        cFEng::Get().MakeLoadedPackagesDirty();
    }
}

void FEBundleStateManager::SetWrappedFlow(FEStateManager* flow) {
    // Setting the same flow twice must not delete it, as the pointer is kept.
    if (mWrappedFlow != flow) delete mWrappedFlow;
    mWrappedFlow = flow;
}

void FEBundleStateManager::Start() { ChangeState(kStateLoading); }

void FEBundleStateManager::HandleStateChange() {
    if (mCurrentState != kStateLoading) return;
    const char* name = mBundleName ? mBundleName : "";
    if (sTrace) OSReport("fe: load %s\n", name);
    if (mPoolSpace != 0) {
        if (gFEBundleLoader.mMakeSpaceInPool) gFEBundleLoader.mMakeSpaceInPool(mPoolSpace);
        if (gFEBundleLoader.mLoad) mResourceFile = gFEBundleLoader.mLoad(name, kPoolFileType, &BundleLoaderCallback);
    } else if (gFEBundleLoader.mLoad) {
        mResourceFile = gFEBundleLoader.mLoad(name, kPlainFileType, &BundleLoaderCallback);
    }
    delete[] mBundleName;
    mBundleName = nullptr;
    if (!gFEBundleLoader.mLoad) BundleLoaderCallback(nullptr); // nothing to wait for
}

void FEBundleStateManager::BundleLoaderCallback(void*) {
    FEBundleStateManager* flow = spInstance;
    if (flow == nullptr) return;
    if (cFEng::Get().GetNumErrorScreenPackages() > 0) {
        // The test keeps a repeated callback from entering the waiting state again while error
        // screens remain.
        if (flow->mCurrentState != kStateWaitingForErrorScreens) flow->ChangeState(kStateWaitingForErrorScreens);
        return;
    }
    FEStateManager* wrapped = flow->mWrappedFlow;
    // Cleared so the destructor cannot delete a flow that is now held as a child.
    flow->mWrappedFlow = nullptr; // the child now, owned as children are
    flow->PushChildManager(wrapped, kStateRunning);
}

void FEBundleStateManager::HandleEvent(int event) {
    // The callback counts the error screens again, so if another is still up the flow goes on
    // waiting.
    if (mCurrentState == kStateWaitingForErrorScreens && (event == kEventUnplugClosed || event == kEventErrorScreenGone))
        BundleLoaderCallback(nullptr);
}

void FEBundleStateManager::HandleChildFlowDone(int exitCode) {
    if (mCurrentState == kStateRunning) Exit(exitCode, false);
}
