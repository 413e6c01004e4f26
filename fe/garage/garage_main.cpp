// The garage scene and the garage car loader.
#include "fe/garage/garage_main.h"

#include "cars/loading/car_loader.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"

#include <cmath>
#include <cstring>

FeGarageMain* FeGarageMain::spInstance = nullptr;
FeGarageMain::Calls FeGarageMain::sCalls;
GarageCarLoader::Calls GarageCarLoader::sCalls;

namespace {
GarageCarLoader* sGarageCarLoader = nullptr;

void NotifyFrontEndOfCar() {
    if (GarageCarLoader::sCalls.mNotifyLoaded) GarageCarLoader::sCalls.mNotifyLoaded();
    else if (FEManager::mInstance) FEManager::mInstance->OnEvent(0);
}
} // namespace

// ---- The loader ----

GarageCarLoader* GarageCarLoader::GetInstance() {
    if (sGarageCarLoader == nullptr) sGarageCarLoader = new GarageCarLoader();
    return sGarageCarLoader;
}

void GarageCarLoader::Destroy() {
    delete sGarageCarLoader;
    sGarageCarLoader = nullptr;
}

int GarageCarLoader::Load(RideInfo* ride) {
    if (sCalls.mLoad) return sCalls.mLoad(ride);
    return TheCarLoader.Load(ride);
}
bool GarageCarLoader::IsLoaded(int handle) const {
    return sCalls.mIsLoaded ? sCalls.mIsLoaded(handle) : TheCarLoader.IsLoaded(handle);
}
void GarageCarLoader::Unload(int handle) {
    if (sCalls.mUnload) sCalls.mUnload(handle);
    else TheCarLoader.Unload(handle);
}

void GarageCarLoader::Init() {
    mLoadingHandle = mCurrentHandle = 0;
    mCompositing = mRequestPending = mLoading = mHasCurrent = mNewCarReady = false;
    mCurrentHasOpenLayer = false;
    mCurrentSkinHash = 0;
}

void GarageCarLoader::CleanUp() {
    if (mLoading) Unload(mLoadingHandle);
    if (mHasCurrent) Unload(mCurrentHandle);
    Init();
}

void GarageCarLoader::LoadRideInfo(RideInfo* ride) {
    if (ride == nullptr || ride->Type() <= 0) {
        CleanUp();
        return;
    }
    mCompositing = false;
    // A car of another type is of no more use while this one loads.
    if (mHasCurrent && mCurrentRide.Type() != ride->Type()) {
        Unload(mCurrentHandle);
        mHasCurrent = false;
    }
    if (mLoading) {
        // Requests during a load collapse into one: the latest.
        mPendingRide = *ride;
        mRequestPending = true;
        return;
    }
    // A new skin goes into the other composite slot, so the one on show stays whole.
    if (ride->GetRasterizationAllLayersChecksum() != GetCurrentRideInfoVinylCheckSum())
        mCompositeSlot = mCompositeSlot == 1 ? 2 : 1;
    ride->SetCompositeNameHash(mCompositeSlot, true);
    mLoadingHandle = Load(ride);
    if (sCalls.mBeginLoading) sCalls.mBeginLoading();
    else if (!sCalls.mLoad) TheCarLoader.BeginLoading(nullptr, nullptr);
    mLoading = true;
    mLoadingRide = *ride;
    mNewCarReady = false;
}

void GarageCarLoader::Update() {
    if (mLoading && IsLoaded(mLoadingHandle)) {
        if (mHasCurrent) Unload(mCurrentHandle);
        mCurrentHandle = mLoadingHandle;
        mLoadingHandle = 0;
        mCurrentRide = mLoadingRide;
        mHasCurrent = true;
        mLoading = false;
        NotifyFrontEndOfCar();
        mCurrentHasOpenLayer = mCurrentRide.IsVinylLayerOpen() || mCurrentRide.IsDecalLayerOpen();
        mCurrentSkinHash = mCurrentRide.GetCompositeSkinNameHash();
        if (mRequestPending) {
            mRequestPending = false;
            RideInfo pending(mPendingRide);
            LoadRideInfo(&pending);
        } else {
            mNewCarReady = true;
        }
    }
}

// ---- The scene ----

void FeGarageMain::DisableCarRendering() {
    if (sCalls.mSetCarRendering) sCalls.mSetCarRendering(false);
}

void FeGarageMain::SetRideInfo(RideInfo* ride, FECarCustomizationRecord*, BLUEPRINT_NUMBER) {
    GarageCarLoader* loader = GarageCarLoader::GetInstance();
    const RideInfo* current = loader->GetCurrentRideInfo();
    if (current && ride && current->Type() != ride->Type()) {
        DisableCarRendering();
        if (sCalls.mQueuePackageMessage) sCalls.mQueuePackageMessage(0x293B0977u); // the car changes
    }
    loader->LoadRideInfo(ride);
    mCarState = ride && ride->Type() > 0 ? 0 : 1;
}

float FeGarageMain::DeadZone(float value) {
    // Below 0.2 nothing; above, the rest of the travel scaled onto 0..1, the sign kept.
    const float magnitude = std::fabs(value);
    if (magnitude <= 0.2f) return 0.0f;
    const float ramped = magnitude >= 1.0f ? 1.0f : (magnitude - 0.2f) / 0.8f;
    return value < 0.0f ? -ramped : ramped;
}

void FeGarageMain::ZoomCameraView(float value, bool zoomIn) {
    if (!mZoomAllowed) return;
    if (zoomIn) mZoomIn = value;
    else mZoomOut = -value;
    if (mZoomIn == 0.0f && mZoomOut == 0.0f) mZoomSpeed = 0.0f;
    else if (std::fabs(mZoomIn) > std::fabs(mZoomOut)) mZoomSpeed = mZoomIn;
    else if (std::fabs(mZoomOut) > std::fabs(mZoomIn)) mZoomSpeed = mZoomOut;
    if (sCalls.mSetZoom) sCalls.mSetZoom(mZoomSpeed);
}

int FeGarageMain::GetSafehouseType(const char* markerName) {
    if (markerName == nullptr) return 0;
    static constexpr const char* kSafehouses[] = {
        "CarPosition_Muscle",        "CarPosition_Tuner",         "CarPosition_Exotic",
        "CarPosition_CarLot_Muscle", "CarPosition_CarLot_Tuner",  "CarPosition_CarLot_Exotic",
        "CarPosition_CarLot_Sponsor", "CarPosition_Main",         "CarPosition_Generic",
        "CarPosition_CarClass"};
    const u32 hash = bStringHash(markerName);
    for (int i = 0; i < int(sizeof kSafehouses / sizeof kSafehouses[0]); ++i)
        if (bStringHash(kSafehouses[i]) == hash) return i + 1;
    return 0;
}
