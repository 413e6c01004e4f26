// The garage scene and the garage car loader.
#include "fe/garage/garage_main.h"

#include "cars/loading/car_loader.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/sculpt_flow.h"
#include "fe/garage/sculpt_screen.h"
#include "fe/garage/vinyl_select.h"
#include "fe/ui/fe_state_manager.h"
#include "platform/os_report.h"
#include "sim/iface/photo_camera.h"
#include "cars/rendering/front_end_car.h"
#include "render/shading/render_maths.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/menu_screen.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/bprintf.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "cars/data/preset_ride_format.h"
#include "foundation/math/bmath.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "fe/ingame/photo_mode.h"
#include "save/cardb/easter_eggs.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "world/track/track_data.h"
#include "world/track/track_data_format.h"

#include <cmath>
#include <memory>
#include <cstring>

// Runs the garage scene: it turns requests for a car into loads, poses the loaded car on a track
// marker and steers the camera around it. SetRideInfo hands a ride to the loader, which holds at
// most one shown car, one loading car and one waiting request. Each Update first advances the
// loader, then HandleTick puts a finished car on the rendering car, applies the camera set-up of
// the package in control and places the car, and HandleICE fires the timed events of a camera
// take. mCarState ties the two halves together: 0 while a load is awaited, 1 once there is nothing
// to wait for. The marker must be set before the safehouse camera, which is looked up by the
// marker's name.
FeGarageMain* FeGarageMain::spInstance = nullptr;
// Entries may be empty: some then fall back to the engine's own object, others are simply skipped,
// so each call site tests its entry first.
FeGarageMain::Calls FeGarageMain::sCalls;
GarageCarLoader::Calls GarageCarLoader::sCalls;

namespace {
// Created on first use by GetInstance and kept apart from the scene, whose destructor leaves it
// alone; only Destroy deletes it.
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

// Clearing the pointer lets the next GetInstance build a fresh loader; calling this with none
// built is harmless, since deleting null does nothing.
void GarageCarLoader::Destroy() {
    delete sGarageCarLoader;
    sGarageCarLoader = nullptr;
}

// Load, IsLoaded and Unload share handles, so replacements for them have to be installed together:
// a handle from one loader means nothing to the other.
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

// Forgets both handles without unloading them. CleanUp therefore unloads first and calls this
// last.
void GarageCarLoader::Init() {
    mLoadingHandle = mCurrentHandle = 0;
    mCompositing = mRequestPending = mLoading = mHasCurrent = mNewCarReady = false;
    mCurrentHasOpenLayer = false;
    mCurrentSkinHash = 0;
}

// Also drops a waiting request, through Init, so nothing starts loading after a clean-up.
void GarageCarLoader::CleanUp() {
    if (mLoading) Unload(mLoadingHandle);
    if (mHasCurrent) Unload(mCurrentHandle);
    Init();
}

// Starts a load, or stores the request if one is running. The ride is copied, so the caller may
// free it on return, but its composite name is changed when the load starts at once. A null ride
// or a type of 0 or less empties the garage instead.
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
    // Only the newest request survives: with A loading, asking for B and then C overwrites B, and
    // Update starts C once A is in.
    if (mLoading) {
        // Requests during a load collapse into one: the latest.
        mPendingRide = *ride;
        mRequestPending = true;
        return;
    }
    // A new skin goes into the other composite slot, so the one on show stays whole.
    if (ride->GetRasterizationAllLayersChecksum() != GetCurrentRideInfoVinylCheckSum())
        mCompositeSlot = mCompositeSlot == 1 ? 2 : 1;
    // Must come before Load and before the copy into mLoadingRide, so that the ride being loaded
    // and the one remembered carry the same composite name. With the slot at 1, a changed skin
    // gives 2, the next change gives 1 again, and an unchanged skin keeps its slot.
    ride->SetCompositeNameHash(mCompositeSlot, true);
    mLoadingHandle = Load(ride);
    // The real car loader is started only if it also took the Load above; with a replaced mLoad
    // and no mBeginLoading, nothing more is called.
    if (sCalls.mBeginLoading) sCalls.mBeginLoading();
    else if (!sCalls.mLoad) TheCarLoader.BeginLoading(nullptr, nullptr);
    mLoading = true;
    mLoadingRide = *ride;
    mNewCarReady = false;
}

// Swaps the finished load in as the current car. The old car is unloaded only now, so a car of the
// same type stays available throughout the load.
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
        // With a request waiting, the car just loaded is not reported as ready, so the scene goes
        // on waiting and shows only the last one asked for. mLoading is already false here,
        // otherwise LoadRideInfo would merely queue the request again.
        if (mRequestPending) {
            mRequestPending = false;
            // LoadRideInfo writes the composite name into the ride it is given, so it gets a copy
            // and mPendingRide stays as it was requested.
            RideInfo pending(mPendingRide);
            LoadRideInfo(&pending);
        } else {
            mNewCarReady = true;
        }
    }
}

// ---- The scene ----

FeGarageMain::FeGarageMain(ScreenConstructorData* data) : MenuScreen(data) {
    spInstance = this;
    mMarkerName[0] = '\0';
    if (data != nullptr && data->mPackage != nullptr) {
        const Attrib::Key config = gPhotoModeRightStickInFrontend && gPhotoModeRightStickInFrontend()
                                       ? Attrib::Key(EasterEggs::kRightStickInputMap)
                                       : Attrib::Key(stringhash32("fe"));
        for (int port = 0; port < 2; ++port) {
            mActionQueues[port] = new ActionQueue(port, config, "FeGarageMain", false);
            mActionQueues[port]->Enable(true);
        }
        // Starts with no ride; HandleTick gives it one through ReInit when the first load is
        // ready.
        mRenderingCar = new FrontEndRenderingCar(nullptr, 0);
        mOwnsRenderingCar = true;
        if (Sim::gPhotoModeCameraCalls.mCreateSelectCarMover) {
            mCameraMover = Sim::gPhotoModeCameraCalls.mCreateSelectCarMover(kView);
            mOwnsMover = mCameraMover != nullptr;
        }
    }
    GarageCarLoader::GetInstance()->Init();
    // The mover exists by now, so it can be told the position, and the name stored here is what
    // SetUpSafehouseCamera looks up next.
    SetTrackPositionMarker("CarPosition_Main");
    SetUpSafehouseCamera();
    mLastTick = gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0;
    // A first tick of zero seconds picks the camera set-up and places the car without turning the
    // turntable.
    if (data != nullptr && data->mPackage != nullptr) HandleTick(GetPackageName(), 0.0f);
    mReady = 1;
}

FeGarageMain::~FeGarageMain() {
    // Another scene may have registered itself since; its pointer must not be cleared by the older
    // one going away.
    if (spInstance == this) spInstance = nullptr;
    for (ActionQueue*& q : mActionQueues) {
        delete q;
        q = nullptr;
    }
    if (mOwnsRenderingCar) delete mRenderingCar;
    mRenderingCar = nullptr;
    if (mOwnsMover) delete mCameraMover;
    mCameraMover = nullptr;
}

// The timer runs at 4000 ticks a second, so 6000 ticks give 1.5 seconds. Without a timer the step
// is 0, and a timer that went backwards is also taken as 0.
void FeGarageMain::Update() {
    const int now = gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : mLastTick;
    const float seconds = float(now - mLastTick) / 4000.0f;
    mLastTick = now;
    // Goes before HandleTick so that a car finishing now is shown in this same update.
    GarageCarLoader::GetInstance()->Update();
    const FEPackage* control = cFEng::mInstance ? cFEng::Get().FindPackageWithControl() : nullptr;
    HandleTick(control ? control->GetName() : nullptr, seconds > 0.0f ? seconds : 0.0f);
    HandleICE();
}

// Actions are taken off the queue even when the camera is not free, so that old stick movements do
// not act later when it becomes free. A disconnected pad counts as a centred stick, which also
// stops a rotation still under way.
void FeGarageMain::HandleJoyEvents() {
    for (ActionQueue* queue : mActionQueues) {
        if (queue == nullptr) continue;
        while (ActionData* action = queue->GetAction()) {
            if (mFreeCamera || CarGuysCamera)
                HandleCameraAction(action->mID, DeadZone(queue->IsConnected() ? action->mData : 0.0f));
            queue->PopAction();
        }
    }
}

void FeGarageMain::ShowBlackPoly() {
    // The flag records the wish even if the package has no such object.
    mBlackCoverShown = true;
    if (FEObject* cover = FE::Object::FindObject(GetPackageName(), FEHashUpper("BLACK_POLY_FRAME")))
        FE::Object::SetScript(cover, FEHashUpper("SHOW"), true);
}

void FeGarageMain::HideBlackPoly() {
    mBlackCoverShown = false;
    if (FEObject* cover = FE::Object::FindObject(GetPackageName(), FEHashUpper("BLACK_POLY_FRAME")))
        FE::Object::SetScript(cover, FEHashUpper("HIDE"), true);
}

void FeGarageMain::DisableCarRendering() {
    if (sCalls.mSetCarRendering) sCalls.mSetCarRendering(false);
    if (mRenderingCar) mRenderingCar->DisableCarRendering();
}

void FeGarageMain::EnableCarRendering() {
    if (sCalls.mSetCarRendering) sCalls.mSetCarRendering(true);
    if (mRenderingCar) mRenderingCar->EnableCarRendering();
}

bool FeGarageMain::IsCarRendering() const { return mRenderingCar != nullptr && mRenderingCar->mRendering != 0; }

// Leaves the output untouched when it returns false.
bool FeGarageMain::GetTrackPosition(bVector3& out) const {
    if (mMarker == nullptr) return false;
    out = mMarker->mPosition;
    return true;
}

AutoSculpt* FeGarageMain::GetAutosculpt() const { return mRenderingCar ? mRenderingCar->GetAutoSculpt() : nullptr; }

// Replaces the mover and returns the new one, or null without a creator. The scene keeps
// ownership, so callers must not delete the result, and pointers to an earlier owned mover are
// dead after this call.
IPhotoModeCamera* FeGarageMain::CreateNewCameraMover() {
    if (mOwnsMover) delete mCameraMover;
    mCameraMover = nullptr;
    mOwnsMover = false;
    if (Sim::gPhotoModeCameraCalls.mCreateSelectCarMover) {
        mCameraMover = Sim::gPhotoModeCameraCalls.mCreateSelectCarMover(kView);
        mOwnsMover = mCameraMover != nullptr;
    }
    if (mCameraMover && mMarker) mCameraMover->SetCarPosition(mMarker->mPosition);
    // Has to be cleared first: ICECamFinished returns at once while a take is active.
    mTakeActive = false;
    ICECamFinished();
    return mCameraMover;
}

// Shows the given ride. The ride is altered on the way (sculpting flag, brake parts, composite
// name) but not kept: the loader copies it. The record may be null, in which case only the ride
// receives the matching brake parts.
void FeGarageMain::SetRideInfo(RideInfo* ride, FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    GarageCarLoader* loader = GarageCarLoader::GetInstance();
    const RideInfo* current = loader->GetCurrentRideInfo();
    // For a different type, drawing stops before the loader unloads the current car further down;
    // the car comes back on screen when the new one is ready.
    if (current && ride && current->Type() != ride->Type()) {
        DisableCarRendering();
        if (sCalls.mQueuePackageMessage) sCalls.mQueuePackageMessage(0x293B0977u); // the car changes
    }
    // A car built while the sculpting flow runs keeps its shapes once posed:
    // the sliders pose it again on screen, with no reload per step.
    if (ride) ride->SetBeingSculpted(FEAutosculptStateManager::sInstance != nullptr);
    // While sculpting, only the sculpt moves onto the car on show: no reload per slider step.
    if (AutoSculpt::mFastSculptEnabled && mCarState != 0 && ride && mRenderingCar) {
        AutoSculpt::AutoSculptStateRecord state;
        ride->GetAutoSculpt().Save(&state);
        mRenderingCar->mRideInfo.GetAutoSculpt().Load(&state);
        AutosculptSelectablePart* part = FE_Autosculpt::sInstance ? FE_Autosculpt::sInstance->GetPart() : nullptr;
        // On a reset, the regions of the selected part are cleared after the copy, since the
        // copied state would otherwise bring their old values back.
        if (mSculptReset && part)
            for (int r = 0; r < part->GetNumRegionsForThisPart(); ++r)
                AutoSculpt::ResetAutosculptChanges(&mRenderingCar->mRideInfo, part->MapSelectableRegionToRegion(r));
        mCarState = 1;
        return;
    }
    // Goes before the load, so the car is loaded with the matching brake parts already in place.
    HandleSpecialCustomization(ride, record, blueprint);
    // Only a sculpted front bumper, hood or roof scoop is told: every other car on show stays out of the trace.
    const float bumper = ride ? ride->GetAutoSculpt().GetSculptZoneAmount(AutoSculpt::REGION_BUMPER_FRONT, 0) : 0.0f;
    if (FEStateManager::sTrace && bumper != 0.0f) OSReport("fe: garage car: front bumper zone 1 sculpted to %.2f\n", double(bumper));
    static constexpr struct {
        int mRegion;
        const char* mName;
    } kTracedParts[] = {{AutoSculpt::REGION_HOOD, "hood"}, {AutoSculpt::REGION_ROOFSCOOP, "roof scoop"}};
    for (const auto& p : kTracedParts)
        for (int z = 0; ride && FEStateManager::sTrace && z < AutoSculpt::kNumZones; ++z)
            if (const float v = ride->GetAutoSculpt().GetSculptZoneAmount(p.mRegion, z); v != 0.0f) {
                OSReport("fe: garage car: %s zone %d sculpted to %.2f\n", p.mName, z + 1, double(v)); // its first sculpted zone
                break;
            }
    if (FEStateManager::sTrace) VinylScreens::TraceRide(ride);
    loader->LoadRideInfo(ride);
    // 0 makes HandleTick wait for the loader. An empty ride only cleared the garage, so there is
    // nothing to wait for.
    mCarState = ride && ride->Type() > 0 ? 0 : 1;
}

// Makes the rear caliper and both rotors follow the front caliper's kit. Kit 3, for instance,
// looks for BRAKE_KIT03_BRAKE_REAR, BRAKEROTOR_KIT03_BRAKEROTOR_FRONT and
// BRAKEROTOR_KIT03_BRAKEROTOR_REAR. Kit 0 or no front caliper changes nothing.
void FeGarageMain::HandleSpecialCustomization(RideInfo* ride, FECarCustomizationRecord* record,
                                              BLUEPRINT_NUMBER blueprint) {
    if (ride == nullptr) return;
    const DBCarPart* caliper = ride->GetPart(CARSLOTID_BRAKE_CALIPER_FRONT);
    if (caliper == nullptr || caliper->mKit == 0) return;
    static constexpr struct {
        int mSlot;
        const char* mFormat;
    } kBrakeKitParts[] = {{CARSLOTID_BRAKE_CALIPER_REAR, "BRAKE_KIT%02d_BRAKE_REAR"},
                          {CARSLOTID_BRAKE_ROTOR_FRONT, "BRAKEROTOR_KIT%02d_BRAKEROTOR_FRONT"},
                          {CARSLOTID_BRAKE_ROTOR_REAR, "BRAKEROTOR_KIT%02d_BRAKEROTOR_REAR"}};
    const int index = caliper->mKit;
    for (const auto& k : kBrakeKitParts) {
        char name[64];
        bSNPrintf(name, int(sizeof name), k.mFormat, index);
        DBCarPart* part = CarPartDB.GetCarPart("SpecialCaseCustPart", ride->Type(), k.mSlot, bStringHash(name), nullptr, -1);
        // A kit without this part leaves the slot as it was; the other slots are still tried.
        if (part == nullptr) continue;
        ride->SetPart(k.mSlot, part, true);
        // The blueprint is changed along with the ride, so a ride built from it later has the same
        // brakes.
        if (VehicleCustomizations* bp = record ? record->GetBlueprint(blueprint) : nullptr)
            bp->SetInstalledPart(record->GetCarType(), k.mSlot, part);
    }
}

// Builds the ride of a car in the active database and shows it. Requests are dropped during a
// movie or without a profile, and mShownHandle then keeps its earlier value. With no profile check
// installed, a profile is assumed.
void FeGarageMain::SetRideInfo(u32 handle, BLUEPRINT_NUMBER blueprint) {
    const bool movie = sCalls.mMoviePlaying && sCalls.mMoviePlaying();
    const bool profile = sCalls.mProfileExists ? sCalls.mProfileExists() : true;
    if (movie || !profile) return;
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    // A ride is large: built on the heap, once per request.
    auto ride = std::make_unique<RideInfo>();
    db.BuildRideForPlayer(handle, 0, ride.get(), blueprint);
    FECarRecord* car = db.GetCarRecordByHandle(handle);
    FECarCustomizationRecord* record = car ? db.GetCustomizationRec(*car) : nullptr;
    SetRideInfo(ride.get(), record, blueprint);
    mShownHandle = handle;
}

// Picks among the presets whose parent collection is kFrontEndPresets, in two passes: the first
// counts them, the second walks to the chosen one. Nothing changes if there are none.
void FeGarageMain::ShowRandomCar() {
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* presets = db ? db->GetClass(Attrib::Gen::kPresetRideClass) : nullptr;
    if (presets == nullptr) return;
    constexpr u32 kFrontEndPresets = 0x064FDAB6u;
    auto frontEnd = [&](Attrib::Key k) {
        const Attrib::Collection* c = presets->GetCollection(k);
        const Attrib::Collection* parent = c ? Attrib::GetCollectionParent(c) : nullptr;
        return parent != nullptr && Attrib::GetCollectionKey(parent) == kFrontEndPresets;
    };
    int count = 0;
    for (Attrib::Key k = presets->GetFirstCollection(); k != 0; k = presets->GetNextCollection(k)) count += frontEnd(k);
    if (count == 0) return;
    int pick = bRandom(count);
    // The pick is counted down only on matching presets, because the test before it
    // short-circuits. A pick of 2 passes over two matches and shows the third. Both passes need
    // the same filter, or the count would not fit the walk.
    for (Attrib::Key k = presets->GetFirstCollection(); k != 0; k = presets->GetNextCollection(k))
        if (frontEnd(k) && pick-- == 0) {
            SetRideInfo(u32(k), BLUEPRINT_0);
            return;
        }
}

float FeGarageMain::DeadZone(float value) {
    // Below 0.2 nothing; above, the rest of the travel scaled onto 0..1, the sign kept.
    const float magnitude = std::fabs(value);
    if (magnitude <= 0.2f) return 0.0f;
    // 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5. Subtracting the dead part first
    // makes the speed start from 0 at the edge instead of jumping to 0.2.
    const float ramped = magnitude >= 1.0f ? 1.0f : (magnitude - 0.2f) / 0.8f;
    return value < 0.0f ? -ramped : ramped;
}

// Each trigger's value is kept apart, zooming out as a negative number, and the stronger one sets
// the speed. With in at 0.8 and out at -0.5 the speed is 0.8; once in is released it becomes -0.5.
void FeGarageMain::ZoomCameraView(float value, bool zoomIn) {
    if (!mZoomAllowed) return;
    if (zoomIn) mZoomIn = value;
    else mZoomOut = -value;
    // Two equal, non-zero pulls match none of the branches, so the previous speed stays.
    if (mZoomIn == 0.0f && mZoomOut == 0.0f) mZoomSpeed = 0.0f;
    else if (std::fabs(mZoomIn) > std::fabs(mZoomOut)) mZoomSpeed = mZoomIn;
    else if (std::fabs(mZoomOut) > std::fabs(mZoomIn)) mZoomSpeed = mZoomOut;
    if (sCalls.mSetZoom) sCalls.mSetZoom(mZoomSpeed);
    else if (mCameraMover) mCameraMover->SetZoomRired(mZoomSpeed, true);
}

// Returns the marker's place in the table counted from 1, so CarPosition_Main is 8, and 0 for null
// or an unlisted name. Reordering the table changes the numbers callers get.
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

// ---- Camera set-ups ----

namespace {

// Screen, safehouse and camera set-ups are all collections of this one class, told apart only by
// key; null means there is none.
const Attrib::Collection* GarageFeCamera(u32 key) { return Attrib::FindCollection(FeGarageMain::kFeCamerasClass, key); }

// The camera set-up a screen set-up references (its layout's first words).
u32 GarageCameraKeyOf(u32 screenKey) {
    const Attrib::Collection* screen = GarageFeCamera(screenKey);
    const Attrib::Class* cls = screen ? Attrib::GetCollectionClass(screen) : nullptr;
    // Three 32-bit words must be present before the layout is read; the second is the camera's
    // key. A missing collection, a short layout or a zero key all end at the fallback camera.
    if (cls == nullptr || cls->GetLayoutSize() < 12) return FeGarageMain::kCameraFallback;
    const Attrib::Instance in(screen);
    const auto* ref = static_cast<const u32*>(in.GetLayoutPointer());
    return ref != nullptr && ref[1] != 0 ? ref[1] : FeGarageMain::kCameraFallback;
}

// The first mode that holds wins, so the table's order decides if several do.
const char* GarageScreenPrefix(const FeGarageMain& scene, bool (*isMode)(const FeGarageMain&, int)) {
    static constexpr struct {
        int mMode;
        const char* mPrefix;
    } kPrefixes[] = {{5, "customize"}, {0, "career"},  {4, "quickrace"},   {9, "online"},
                     {10, "options"},  {6, "carlot"}, {11, "statistics"}, {2, "crew"}};
    for (const auto& p : kPrefixes)
        if (isMode(scene, p.mMode)) return p.mPrefix;
    return "main";
}

// Hands out the names of the lowest package and the one above it. Either may be null, and the
// strings still belong to the packages, so they should be used at once and not stored.
void GarageBasePackagesDefault(const char** base, const char** above) {
    *base = *above = nullptr;
    const FEPackage* at = cFEng::mInstance ? cFEng::Get().FindPackageAtBase() : nullptr;
    if (at == nullptr) return;
    *base = at->GetName();
    const auto* next = static_cast<const FEPackage*>(at->GetNext());
    // The list's sentinel is no package: a package's name is never null.
    if (next != nullptr && next != at && next->GetName() != nullptr) *above = next->GetName();
}

} // namespace

// With neither a replacement nor a manager no mode holds, and screen names then get the "main"
// prefix.
bool FeGarageMain::IsGameMode(int mode) const {
    if (sCalls.mIsGameMode) return sCalls.mIsGameMode(mode);
    return FEManager::mInstance != nullptr && FEManager::mInstance->IsGameMode(mode);
}

bool FeGarageMain::Widescreen() const {
    if (sCalls.mWidescreen) return sCalls.mWidescreen();
    // Stays 0, meaning not widescreen, if the option is not written.
    int on = 0;
    gTheDALManager.GetInt(MenuScreen::kWidescreenOption, on);
    return on != 0;
}

void FeGarageMain::Queue(u32 message, const char* package) const {
    if (sCalls.mQueueMessage) sCalls.mQueueMessage(message, package);
    else if (cFEng::mInstance) cFEng::Get().QueueMessage(message, package, 0xFFFFFFFFu, 0xFFu);
}

// Finds the key of the set-up for a package, 0 if there is none. The name is built from mode
// prefix, a 0 and the package name without its last four characters: in mode 5, "Parts.fng" gives
// "customize_0_Parts", with "_WS" added for the wide form. Keys are made from the lower-cased
// name.
u32 FeGarageMain::FindScreenInfo(const char* packageName) const {
    if (packageName == nullptr) return 0;
    // The sculpt and vinyl screens frame the zone or region being worked on,
    // whatever package has control above them.
    if (IsGameMode(5) && (FE_Autosculpt::sInstance || FeVinylSelection::sInstance)) {
        const u32 held = FE_Autosculpt::sInstance ? FE_Autosculpt::sInstance->GetCameraKey()
                                                  : FeVinylSelection::sInstance->GetCameraKey();
        // A held key without a collection gives 0 rather than trying the package name.
        return GarageFeCamera(held) != nullptr ? held : 0;
    }
    const size_t length = std::strlen(packageName);
    // The lengths are unsigned: without this test, length - 4 would wrap to a huge number for a
    // shorter name.
    if (length < 4) return 0;
    char bare[64];
    bSNPrintf(bare, int(sizeof bare), "%.*s", int(length - 4 < 63 ? length - 4 : 63), packageName);
    const char* prefix = GarageScreenPrefix(*this, [](const FeGarageMain& s, int mode) { return s.IsGameMode(mode); });
    char plain[128], wide[132];
    bSNPrintf(plain, int(sizeof plain), "%s_%d_%s", prefix, 0, bare);
    bSNPrintf(wide, int(sizeof wide), "%s_WS", plain);
    const u32 wideKey = Attrib::StringToLowerCaseKey(wide), plainKey = Attrib::StringToLowerCaseKey(plain);
    // A widescreen display still takes the plain set-up when no wide one exists.
    if (Widescreen() && GarageFeCamera(wideKey) != nullptr) return wideKey;
    if (GarageFeCamera(plainKey) != nullptr) return plainKey;
    const char *base = nullptr, *above = nullptr;
    if (sCalls.mBasePackages) sCalls.mBasePackages(&base, &above);
    else GarageBasePackagesDefault(&base, &above);
    // The gradient package is passed over in favour of the one above it, which may be null.
    const char* fallback = base != nullptr && std::strcmp(base, kGradientPackage) == 0 ? above : base;
    // The base answers for a package without its own set-up, never for itself.
    if (fallback == nullptr || std::strcmp(fallback, packageName) == 0) return 0;
    // With the base packages unchanged this goes one level deep: the second call finds its own
    // name as the fallback and returns 0.
    return FindScreenInfo(fallback);
}

// Reads mScreenKey, so that has to be set first, as ApplyScreenSetUp does.
u32 FeGarageMain::FindScreenCameraInfo() const { return GarageCameraKeyOf(mScreenKey); }

u32 FeGarageMain::FindSafehouseInfo() const {
    const u32 key = Attrib::StringToLowerCaseKey(mMarkerName);
    // An empty marker name is rejected here, so the key made from it above is not used.
    return mMarkerName[0] != '\0' && GarageFeCamera(key) != nullptr ? key : kSafehouseFallback;
}

// ---- Where the car stands ----

void FeGarageMain::SetTrackPositionMarker(const char* name) {
    bSNPrintf(mMarkerName, int(sizeof mMarkerName), "%s", name ? name : "");
    TrackPositionMarker* marker = GetTrackPositionMarker(mMarkerName, 0);
    if (marker == nullptr) {
        bSNPrintf(mMarkerName, int(sizeof mMarkerName), "%s", "CarPosition_Main");
        marker = GetTrackPositionMarker(mMarkerName, 0);
    }
    mMarker = marker;
    if (marker != nullptr && sCalls.mSetCarPosition) {
        const float xyz[3] = {marker->mPosition.x, marker->mPosition.y, marker->mPosition.z};
        sCalls.mSetCarPosition(xyz);
    } else if (marker != nullptr && mCameraMover) {
        mCameraMover->SetCarPosition(marker->mPosition);
    }
}

// ---- Camera takes ----

bool FeGarageMain::PlayICECam(const char* name) {
    if (name == nullptr) return false;
    char upper[128];
    bSNPrintf(upper, int(sizeof upper), "%s", name);
    for (char* c = upper; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    // The wide variant's hash comes first and remains 0 when not in widescreen, which the loop
    // skips. All takes are searched for it before the plain name gets its turn.
    u32 wanted[2] = {0, bStringHash(upper)};
    if (Widescreen()) wanted[0] = FE::String::HashString("%s_WS", upper);
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* takes = db != nullptr ? db->GetClass(kFeIceCamerasClass) : nullptr;
    // The layout read below is a 32-bit name pointer, a float at byte 4 and one byte at 8, hence
    // at least 9 bytes.
    if (takes == nullptr || takes->GetLayoutSize() < 9) return false;
    for (u32 hash : wanted) {
        if (hash == 0) continue;
        for (Attrib::Key k = takes->GetFirstCollection(); k != 0; k = takes->GetNextCollection(k)) {
            const Attrib::Collection* take = takes->GetCollection(k);
            if (take == nullptr) continue;
            const Attrib::Instance in(take);
            const auto* layout = static_cast<const u8*>(in.GetLayoutPointer());
            if (layout == nullptr) continue;
            const char* takeName = reinterpret_cast<const Ptr32<const char>*>(layout)->Get();
            char full[128];
            bSNPrintf(full, int(sizeof full), "FEICECAM_%s", takeName ? takeName : "");
            for (char* c = full; *c; ++c)
                if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
            if (bStringHash(full) != hash) continue;
            mScreenKey = 0;
            // While this is set, ApplyScreenSetUp does not move the camera to a screen's set-up.
            mTakeActive = true;
            std::memcpy(&mTakeSwitchTime, layout + 4, 4);
            mTakePosition = layout[8];
            // This attribute is optional; 0 means the take has no enter time, and HandleICE then
            // sends nothing for it.
            const auto* enter = static_cast<const float*>(in.GetAttributePointer(kIceEnterTimeAttrib, 0));
            mTakeEnterTime = enter ? *enter : 0.0f;
            if (sCalls.mCinematicMoment) sCalls.mCinematicMoment(full);
            Queue(hash, kGradientPackage);
            if (sCalls.mPlaySound) sCalls.mPlaySound(name);
            else FESound::Play(name);
            return true;
        }
    }
    return false;
}

// Fires the take's two timed events. Each time is reset to 0 as it fires, so each happens once per
// take. A take with switch time 2.5 and position 3 moves the car to CarPosition_3 on the first
// update at or after 2.5. Without a take clock the time reads as -1 and nothing fires.
void FeGarageMain::HandleICE() {
    const float t = sCalls.mTakeTime ? sCalls.mTakeTime() : -1.0f;
    if (t < 0.0f) return;
    if (mTakeSwitchTime != 0.0f && t >= mTakeSwitchTime) {
        mTakeSwitchTime = 0.0f;
        char marker[32];
        bSNPrintf(marker, int(sizeof marker), "CarPosition_%d", int(mTakePosition));
        SetTrackPositionMarker(marker);
    }
    if (mTakeEnterTime != 0.0f && t >= mTakeEnterTime) {
        mTakeEnterTime = 0.0f;
        Queue(FEHashUpper("START_ENTER"), nullptr);
    }
}

void FeGarageMain::ICECamFinished() {
    if (mTakeActive) return;
    const char* control = sCalls.mPackageWithControl ? sCalls.mPackageWithControl() : nullptr;
    Queue(FEHashUpper("ICE_CAMERA_DONE"), control);
    // A take that ended before its enter time has not sent START_ENTER yet. It goes out now, and
    // the zeroed time keeps HandleICE from sending it again.
    if (mTakeEnterTime != 0.0f) {
        mTakeEnterTime = 0.0f;
        Queue(FEHashUpper("START_ENTER"), control);
    }
    if (sCalls.mLoadingScreenOff) sCalls.mLoadingScreenOff(10);
}

// ---- The remote ----

bool FeGarageMain::HandleCameraAction(int action, float value) {
    if (value == 0.0f && !mCameraMoved && mVerticalSpeed == 0.0f && mHorizontalSpeed == 0.0f && mZoomSpeed == 0.0f)
        return false;
    switch (action) {
    case FRONTENDACTION_RUP:
        // Up and down share one signed speed, as do left and right, so the latest action on an
        // axis replaces the one before it.
        mVerticalSpeed = value;
        if (sCalls.mSetVRotate) sCalls.mSetVRotate(value);
        else if (mCameraMover) mCameraMover->SetVRotateRired(value, true);
        break;
    case FRONTENDACTION_RDOWN:
        mVerticalSpeed = -value;
        if (sCalls.mSetVRotate) sCalls.mSetVRotate(-value);
        else if (mCameraMover) mCameraMover->SetVRotateRired(-value, true);
        break;
    case FRONTENDACTION_RLEFT:
        mHorizontalSpeed = value;
        if (sCalls.mSetHRotate) sCalls.mSetHRotate(value);
        else if (mCameraMover) mCameraMover->SetHRotateRired(value, true);
        break;
    case FRONTENDACTION_RRIGHT:
        mHorizontalSpeed = -value;
        if (sCalls.mSetHRotate) sCalls.mSetHRotate(-value);
        else if (mCameraMover) mCameraMover->SetHRotateRired(-value, true);
        break;
    case FRONTENDACTION_LTRIGGER: ZoomCameraView(value, true); break;
    case FRONTENDACTION_RTRIGGER: ZoomCameraView(value, false); break;
    default: break;
    }
    // Stays set until ApplyScreenSetUp applies another set-up.
    if (mVerticalSpeed != 0.0f || mHorizontalSpeed != 0.0f || mZoomSpeed != 0.0f) mCameraMoved = true;
    return true;
}

// ---- Placing the car ----

void FeGarageMain::NotificationMessage(u32 message, FEObject*, u32, u32) {
    if (message == kTickMessages[0] || message == kTickMessages[1]) {
        HandleJoyEvents();
    } else if (message == 0x0AD4BBDCu && !mHiddenByMessage) {
        mHiddenByMessage = 1;
        DisableCarRendering();
    } else if (message == 0x18883F75u && mHiddenByMessage) {
        mHiddenByMessage = 0;
    }
}

// The heading is 16 bits for a full circle. At 0.1 turns a second, half a second adds int(65535 *
// 0.05) = 3276, about 18 degrees. The cast back to u16 wraps it: 65000 + 3276 becomes 2740. The
// marker itself is changed, so the heading outlasts the tick.
void FeGarageMain::TurnTable(float turnsPerSecond, float seconds) {
    if (mMarker == nullptr || turnsPerSecond == 0.0f) return;
    mMarker->mHeading = u16(mMarker->mHeading + int(65535.0f * turnsPerSecond * seconds));
}

// Places the car and its wheels for this tick, or hides it when there is no current car or a
// message has hidden it. It runs each tick because the turntable may have turned the marker.
void FeGarageMain::UpdateRenderingCarParameters(FrontEndRenderingCar* car) {
    if (car == nullptr) return;
    GarageCarLoader* loader = GarageCarLoader::GetInstance();
    const RideInfo* ride = loader->GetCurrentRideInfo();
    if (ride == nullptr || ride->Type() <= 0 || mHiddenByMessage || !loader->HasCurrent()) {
        car->DisableCarRendering();
        return;
    }
    car->EnableCarRendering();
    bVector4 wheels[4];
    float radius = 0.0f, height = 0.0f;
    for (unsigned w = 0; w < 4; ++w) {
        // A wheel without a known position counts as sitting at the car's origin, and one without
        // a radius as 1.5, so the averages below always divide by four.
        if (!car->LookupWheelPosition(w, &wheels[w])) wheels[w] = bVector4{0.0f, 0.0f, 0.0f, 1.0f};
        float r = 0.0f;
        radius += car->LookupWheelRadius(w, r) ? r : 1.5f;
        height += wheels[w].z;
    }
    // Mean wheel radius minus mean wheel height is how far the car's origin must stand above the
    // floor for the tyres to touch it. Radii of 0.35 and wheel centres at -0.1 give 0.35 + 0.1 =
    // 0.45.
    const float rideHeight = radius / 4.0f - height / 4.0f;
    const float offset = rideHeight - kRideHeightBias;
    bMatrix4 orientation;
    eCreateRotationZ(&orientation, mMarker ? mMarker->mHeading : 0);
    // The lift follows the third axis of the orientation. A rotation about Z leaves that axis
    // upright, so the car moves straight up from the marker.
    const bVector3 up = bNormalize(bVector3{orientation.v2.x, orientation.v2.y, orientation.v2.z});
    const bVector3 at = mMarker ? mMarker->mPosition : bVector3{0.0f, 0.0f, 0.0f};
    car->mPosition = bVector3{at.x + up.x * offset, at.y + up.y * offset, at.z + up.z * offset};
    car->mFloorOffset = rideHeight;
    bCopy(&car->mBodyMatrix, &orientation, &car->mPosition);
    bMatrix4 tyres[4];
    // Degrees become 16-bit angle units: 25 gives 4551, and -25 gives -4551, which wraps to 60985.
    // The step through int matters, since converting a negative float directly to an unsigned type
    // is undefined.
    const auto steer = static_cast<unsigned short>(int(CarSelectTireSteerAngle * 65536.0f / 360.0f));
    for (unsigned w = 0; w < 4; ++w) {
        bMatrix4 turned;
        // Only wheels 0 and 1 are steered; the other two keep an identity rotation.
        if (w < 2) eCreateRotationZ(&turned, steer);
        else bIdentity(&turned);
        const bVector3 p{wheels[w].x, wheels[w].y, wheels[w].z};
        bCopy(&tyres[w], &turned, &p);
    }
    car->SetTireMatrices(tyres);
    car->SetBrakeMatrices(tyres);
    // Comes last, once the position, body matrix and wheel matrices of this tick are all set.
    car->UpdateRenderMatrix();
}

// ---- The screen's camera ----

namespace {

// A camera set-up's orientation as the mover takes it; false without one.
struct GarageCameraSetUp {
    bVector3 mAngles, mFocus;
    float mDutch, mFieldOfView, mDuration, mDamping;
    int mOscillations;
};
bool ReadGarageCameraSetUp(u32 key, GarageCameraSetUp& out) {
    const Attrib::Collection* camera = GarageFeCamera(key);
    const Attrib::Class* cls = camera ? Attrib::GetCollectionClass(camera) : nullptr;
    // The furthest value read is the float at byte 56, which ends at 60. On false the output is
    // left unfilled and must not be used.
    if (cls == nullptr || cls->GetLayoutSize() < 60) return false;
    const Attrib::Instance in(camera);
    const auto* b = static_cast<const u8*>(in.GetLayoutPointer());
    if (b == nullptr) return false;
    // Copies bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
    auto f = [b](int at) {
        float v;
        std::memcpy(&v, b + at, 4);
        return v;
    };
    // The layout's order differs from the vector's: y and z are swapped for the angles, and the
    // focus is stored as z, y, x.
    out.mAngles = bVector3{f(20), f(28), f(24)};
    out.mFocus = bVector3{f(40), f(36), f(32)};
    out.mDutch = f(12), out.mFieldOfView = f(44), out.mDuration = f(56), out.mDamping = f(48);
    std::memcpy(&out.mOscillations, b + 16, 4);
    return true;
}

template <class T>
T GarageAttrib(u32 collectionKey, u32 attribute, T fallback) {
    const Attrib::Collection* c = GarageFeCamera(collectionKey);
    if (c == nullptr) return fallback;
    const Attrib::Instance in(c);
    const void* p = in.GetAttributePointer(attribute, 0);
    if (p == nullptr) return fallback;
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

void FeGarageMain::SetUpSafehouseCamera() {
    const u32 safehouse = FindSafehouseInfo();
    const u32 cameraKey = GarageFeCamera(safehouse) ? GarageCameraKeyOf(safehouse) : kCameraFallback;
    GarageCameraSetUp c;
    if (mCameraMover == nullptr || !ReadGarageCameraSetUp(cameraKey, c)) return;
    // Current and desired orientation are set to the same values, so the camera starts in place
    // instead of travelling there.
    mCameraMover->SetCurrentOrientation(c.mAngles, c.mDutch, c.mFieldOfView, c.mFocus);
    mCameraMover->SetDesiredOrientation(c.mAngles, c.mDutch, c.mFieldOfView, c.mFocus, 0.0f, 0.0f, 1);
}

// Applies a screen's set-up once, when the screen changes. Doing it on each tick would keep
// pulling the camera back from where the player has turned it.
void FeGarageMain::ApplyScreenSetUp(const char* packageWithControl) {
    mScreenKey = FindScreenInfo(packageWithControl);
    if (mScreenKey == 0) {
        // Forgetting the applied key makes the same screen apply its set-up again when it returns.
        // The turntable speed is left as it was.
        mAppliedScreenKey = 0;
        mOrbitSpeed = 0.0f;
        return;
    }
    mCameraKey = FindScreenCameraInfo();
    GarageCameraSetUp c;
    // During a take, or when the camera cannot be read, the applied key is not updated, so later
    // ticks try again.
    if (mScreenKey == mAppliedScreenKey || mTakeActive || !ReadGarageCameraSetUp(mCameraKey, c)) return;
    mAppliedScreenKey = mScreenKey;
    mFreeCamera = GarageAttrib<u8>(mScreenKey, kFreeCameraAttrib, 0) != 0;
    mCameraMoved = false;
    mOrbitSpeed = GarageAttrib<float>(mScreenKey, kOrbitSpeedAttrib, 0.0f);
    mTurntableSpeed = GarageAttrib<float>(mScreenKey, kTurntableSpeedAttrib, 0.0f);
    if (mCameraMover)
        mCameraMover->SetDesiredOrientation(c.mAngles, c.mDutch, c.mFieldOfView, c.mFocus, c.mDuration, c.mDamping,
                                            c.mOscillations);
}

// One step of the scene, used by both the constructor and Update. A null package is allowed and
// simply has no screen set-up.
void FeGarageMain::HandleTick(const char* packageWithControl, float seconds) {
    gCarCustomizeManager.UpdateGarageRideInfo(false);
    GarageCarLoader* loader = GarageCarLoader::GetInstance();
    // The loader reports ready only when no newer request waits, so an outdated car does not get
    // through to the rendering car.
    if (mCarState == 0 && loader->IsNewCarReady()) {
        loader->Switch();
        mCarState = 1;
        RideInfo* ride = loader->GetCurrentRideInfo();
        if (ride && ride->Type() > 0) {
            if (mRenderingCar) {
                mRenderingCar->ReInit(ride);
                mRenderingCar->EnableCarRendering();
            }
            if (sCalls.mQueuePackageMessage) sCalls.mQueuePackageMessage(0xF27CC04Bu); // the car is shown
        }
    }
    ApplyScreenSetUp(packageWithControl);
    // The automatic orbit gives way whenever the player may steer the camera, otherwise it would
    // overwrite the stick's horizontal speed on each tick.
    if (mOrbitSpeed != 0.0f && !mFreeCamera && !CarGuysCamera) {
        if (sCalls.mSetHRotate) sCalls.mSetHRotate(mOrbitSpeed);
        else if (mCameraMover) mCameraMover->SetHRotateRired(mOrbitSpeed, false);
    }
    TurnTable(mTurntableSpeed, seconds);
    // Comes after TurnTable so the car is drawn with this tick's heading.
    UpdateRenderingCarParameters(mRenderingCar);
}
