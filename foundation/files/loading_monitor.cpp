// The loading monitor's mask.
#include "foundation/files/loading_monitor.h"

// Keeps one bit per request in a single static monitor, reached through a pointer that Initialize
// sets; before that, setting and clearing do nothing and IsLoading gives 0.
LoadingMonitor* LoadingMonitor::mInstance = nullptr;

namespace {
LoadingMonitor sMonitor;
bool InRange(int request) { return request >= 0 && request < LoadingMonitor::NUM_LOADING_REQUESTS; }
} // namespace

void LoadingMonitor::Initialize() {
    sMonitor.mMask = 0;
    mInstance = &sMonitor;
}

void LoadingMonitor::SetLoadingFlag(int request) {
    if (mInstance && InRange(request)) mInstance->mMask |= 1u << request;
}

void LoadingMonitor::UnsetLoadingFlag(int request) {
    if (!mInstance) return;
    // Tested first because 10 is also in range and would otherwise clear only bit 10.
    if (request == LOADING_REQUEST_CLEAR_ALL) mInstance->mMask = 0;
    else if (InRange(request)) mInstance->mMask &= ~(1u << request);
}

int LoadingMonitor::IsLoading() { return mInstance && mInstance->mMask != 0 ? 1 : 0; }
