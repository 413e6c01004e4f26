// The HUD container: construction and loading, the element slots, the
// per-frame masks and visibility, the shake, the HUD's own actions and the
// show/hide messages.
#include "fe/ingame/hud/fe_hud.h"

#include "data/dal_frontend_source.h"
#include "data/dal_hud_source.h"
#include "data/dal_race_source.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/hud/car_gauges.h"
#include "fe/ingame/hud/drag_staging_meter.h"
#include "fe/ingame/hud/drag_stats.h"
#include "fe/ingame/hud/drift_scores.h"
#include "fe/ingame/hud/gameplay_debug.h"
#include "fe/ingame/hud/leaderboards.h"
#include "fe/ingame/hud/minimap.h"
#include "fe/ingame/hud/race_elements.h"
#include "fe/ingame/hud/tachometer.h"
#include "fe/ingame/hud/sector_display.h"
#include "fe/ingame/hud/time_extension.h"
#include "fe/ingame/hud/turn_indicator.h"
#include "fe/ingame/hud/wrong_way.h"
#include "fe/ingame/nis_flasher.h"
#include "fe/ui/fe_bundle_flow.h"
#include "foundation/base/name_hash.h"
#include "input/action_queue.h"
#include "messages/message_kinds.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/menu_zone_trigger.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"

#include <cstdio>
#include <cstring>

namespace {

// Data-access ids the masks read (per settings index where the player's).
constexpr int kDalRiredMps = 2001, kDalHasNos = 2013, kDalHasBoost = 2014, kDalNosEnabled = 2030,
              kDalWheelVisible = 2032, kDalDragStaging = 2035, kDalCameraAttached = 1108, kDalRacersInClass = 3010,
              kDalEventType = 3013, kDalSplitScreen = 3035, kDalOnline = 3036, kDalPractice = 3050,
              kDalEventMode = 3057, kDalGauges = 5025, kDalScore = 5029, kDalLeaderboard = 5031,
              kDalSectorDisplay = 5032, kDalSplitTime = 5039, kDalInGameLeaderboard = 5043, kDalBestLine = 5045,
              kDalArrows = 5046, kDalMiniMapMode = 5054, kDalWidescreen = 5065;
// The event interface's ids, whose selector is a race hash (-1: the current race).
constexpr int kFirstEventId = 3000, kLastEventId = 3999, kCurrentEvent = -1;
constexpr int kEventModeNone = 0, kEventModeGrip = 1, kEventModeDrift = 2, kEventModeDrag = 3, kEventModeRired = 4;
constexpr int kFlowLoadingRegion = 4, kFlowLoadingTrack = 5;
constexpr int kDrivingCamera = 1;
constexpr float kShakeScale = 0.2f, kNoiseScale = 0.05f, kNoiseRired = 45.0f;

// Filled by the IHud constructor and cleared by its destructor; the pointers are not owned. Slots
// can fall empty in the middle, so loops over it test for null.
IHud* sHudRegistry[IHud::kMaxHuds] = {};
// The load callback does not use its argument, so the position here is the sole link between a
// finished load and its HUD. That relies on loads finishing in the order they were asked for.
FEngHud* sPendingBundles[IHud::kMaxHuds] = {}; // loading, oldest first

// The upper 32 bits stay set in kBaseMask, so the list of removed elements can act on slots below
// 32 alone.
constexpr u64 kLowWord = 0xFFFFFFFFull, kHighWord = ~kLowWord;
// The race-mode mask before the mode adds its elements.
constexpr u64 kBaseMask =
    kHighWord | (kLowWord & ~(FEngHud::Bit(FEngHud::kLeaderBoard) | FEngHud::Bit(FEngHud::kLeaderBoard4Up) | FEngHud::Bit(FEngHud::kSplitTime) |
                              FEngHud::Bit(FEngHud::kSectorDisplay) | FEngHud::Bit(FEngHud::kTimeExtension) | FEngHud::Bit(FEngHud::kDriftScores) |
                              FEngHud::Bit(FEngHud::kDragStats) | FEngHud::Bit(FEngHud::kStaging)));

// The mask the game flow allows for the player (first rule that applies).
u64 GetGameflowHudSettings(IPlayer* player, int settingsIndex) {
    // Tested before the player or camera, so a running cinematic settles the mask by itself and
    // leaves the countdown at most.
    if (Sim::CallOr(false, gHudCalls.mCinematicExists))
        return Sim::CallOr(false, gHudCalls.mCinematicDrawHud) ? 0 : FEngHud::Bit(FEngHud::kCountdown);
    if (!player || player->GetRenderPort() == -1) return 0;
    int mover = -1;
    DALFrontEndSource* source = DALFrontEnd::GetSource();
    // mover starts at -1, and an unreadable camera type counts like any camera other than the
    // driving one: nothing is shown.
    if (!source || !source->GameCameraMoverType(player, mover) || mover != kDrivingCamera) return 0;
    // Looking back hides the gauges but keeps the fade element, so a fade to black under way is
    // still drawn.
    if (Sim::CallOr(false, gHudCalls.mLookingBack, static_cast<const IPlayer*>(player))) return FEngHud::Bit(FEngHud::kFadeToBlack);
    // Starts at 1 so that a read which leaves it alone counts as an attached camera and does not
    // hide the HUD.
    int attached = 1;
    gTheDALManager.GetInt(kDalCameraAttached, attached, settingsIndex);
    if (attached == 0) return 0;
    if (DALPauseStates::ShouldPause()) return 0;
    // A package that holds control, such as a menu, takes the screen from the HUD.
    if (cFEng::mInstance && cFEng::Get().FindPackageWithControl()) return 0;
    // The fallback 6 is neither of the two loading states, so a missing answer does not block the
    // HUD.
    const int flow = Sim::CallOr(6, gHudCalls.mGameFlowState);
    if (flow == kFlowLoadingRegion || flow == kFlowLoadingTrack) return 0;
    return FEngHud::kAll;
}

void QueueHudPackageMessage(const char* message, const char* package) {
    if (cFEng::mInstance) cFEng::Get().QueuePackageMessage(FEHashUpper(message), package, nullptr);
}

} // namespace

bool FEngHud::sShouldCreateHUD = true;
bool FEngHud::mIsPreStaging = false;
bool FEngHud::mIsPostStaging = false;

// Takes the first free slot. With all kMaxHuds slots in use the HUD goes unregistered, and
// GetCount, Get and HideEverySingleHud do not see it.
IHud::IHud(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {
    for (IHud*& h : sHudRegistry)
        if (!h) {
            h = this;
            return;
        }
}
IHud::~IHud() {
    for (IHud*& h : sHudRegistry)
        if (h == this) h = nullptr;
}
int IHud::GetCount() {
    int n = 0;
    for (IHud* h : sHudRegistry) n += h != nullptr;
    return n;
}
// The index is a registry slot, not a rank among the live HUDs. With slot 0 freed and slot 1 in
// use, GetCount gives 1 while Get(0) is null and Get(1) is the HUD, so callers should walk up to
// kMaxHuds and test for null.
IHud* IHud::Get(int i) { return i >= 0 && i < kMaxHuds ? sHudRegistry[i] : nullptr; }

void HideEverySingleHud() {
    for (IHud* h : sHudRegistry)
        if (h) h->HideAll();
}

// Construction and loading ----------------------------------------------------

FEngHud::FEngHud(ePlayerHudType type, const char* package, IPlayer* player, int settingsIndex)
    : UCOM::Object(20), IHud(this), ICountdown(this), mType(type), mPlayer(player), mSettingsIndex(settingsIndex),
      mPackage(package) {
    mQueue = new ActionQueue(-1, 0, "FEngHud", false);
    mShowHandler = Verude::Handler::Create<MShowHUD>(this, &FEngHud::OnShowHUD, Verude::kPortFrontend, 0);
    mHideHandler = Verude::Handler::Create<MHideHUD>(this, &FEngHud::OnHideHUD, Verude::kPortFrontend, 0);
    // The destructor repeats this type test so that loads and unloads balance; change both
    // together.
    if (type != 4 && type != 6) TheHudResourceManager.LoadRequiredResources(type, package);
    // A HUD made during a race starts with the race mask. One made earlier keeps the pre-race mask
    // until ShowGO or the player's running race timer clears the flag.
    mPreRace = !Sim::CallOr(false, gHudCalls.mActivelyRacing);
    // Comes after the queue and mPreRace are set, because Init, run from the load callback, uses
    // both.
    LoadBundleFile();
    int bestLine = 0;
    if (gTheDALManager.GetInt(kDalBestLine, bestLine, mSettingsIndex)) gTheDALManager.SetInt(kDalBestLine, bestLine, mSettingsIndex);
}

FEngHud::~FEngHud() {
    mInitialised = false;
    // The handlers are bound to this object, so they go before anything they could reach is torn
    // down.
    Verude::Handler::Destroy(mShowHandler);
    Verude::Handler::Destroy(mHideHandler);
    // The elements are deleted after this wait, so that a frame still being drawn does not use
    // them.
    Sim::Call(gHudCalls.mWaitUntilRenderingDone);
    for (HudElement*& e : mSlots) {
        delete e;
        e = nullptr;
    }
    // A HUD destroyed before its bundle arrived has not pushed its package, hence the test. The
    // pop comes before UnloadBundleFile, which gives back the data behind the package.
    if (cFEng::mInstance && mPackage && cFEng::Get().IsPackagePushed(mPackage)) cFEng::Get().PopNoControlPackage(mPackage);
    if (mType != 4 && mType != 6) TheHudResourceManager.UnloadRequiredResources(mType);
    // Out of the waiting list first: the unload services the loads, and a
    // load still waiting would otherwise call back into this HUD and build it
    // again as it goes.
    for (FEngHud*& h : sPendingBundles)
        if (h == this) h = nullptr;
    UnloadBundleFile();
    delete mQueue;
}

void FEngHud::LoadBundleFile() {
    // Gives back a bundle from an earlier call first, as mBundle can hold one handle only.
    UnloadBundleFile();
    for (FEngHud*& h : sPendingBundles)
        if (!h) {
            // Entered before the load is requested, because the callback finds the HUD through
            // this list alone.
            h = this;
            break;
        }
    // Without a loader (a test's player) the bundle never arrives: the HUD
    // stays uninitialised and shows nothing, its flashers only recorded.
    const char* bundle = HudResourceManager::GetHudBundleName(mType);
    if (gFEBundleLoader.mLoad)
        mBundle = gFEBundleLoader.mLoad(bundle, FEBundleStateManager::kPlainFileType, &LoadBundleFileCallback);
}

void FEngHud::UnloadBundleFile() {
    // Can be called with nothing loaded. Clearing mBundleLoaded also makes Update and StartNewMode
    // return early until the next load completes.
    if (mBundle && gFEBundleLoader.mUnload) gFEBundleLoader.mUnload(mBundle);
    mBundle = nullptr;
    mBundleLoaded = false;
}

void FEngHud::LoadBundleFileCallback(void*) {
    // Takes the oldest waiting HUD and moves the rest up one: with A and B waiting, this call
    // serves A and leaves B in front for the next.
    FEngHud* hud = sPendingBundles[0];
    for (int i = 0; i + 1 < kMaxHuds; ++i) sPendingBundles[i] = sPendingBundles[i + 1];
    sPendingBundles[kMaxHuds - 1] = nullptr;
    // The front entry is empty if its HUD was destroyed while waiting; the shift above has still
    // used up its turn.
    if (!hud) return;
    // Has to be set before Init, whose call to StartNewMode returns at once without it.
    hud->mBundleLoaded = true;
    hud->Init();
    FENISFlasher::PackagesArrived();
}

void FEngHud::Init() {
    mInitialised = true;
    // Pushed ahead of the object lookups below and of the elements, which are given the same
    // package name to find their own objects in.
    if (cFEng::mInstance) cFEng::Get().PushNoControlPackage(mPackage, kPackagePriority);
    mMainGroup = FE::Object::FindObject(mPackage, bStringHash("MAIN_GROUP"));
    mMirrorFader = FE::Object::FindObject(mPackage, bStringHash("MIRROR_FADER"));
    for (HudElement*& e : mSlots) e = nullptr;
    // In creation order.
    mSlots[kCountdown] = new Countdown(mPackage);
    mSlots[kSplitTime] = new HudSplitTime(this, mPackage);
    mSlots[kNitrous] = new NitrousGauge(this, mPackage);
    mSlots[kBoost] = new BoostGauge(mPackage);
    mSlots[kGenericMessage] = new GenericMessage(this, mPackage, mSettingsIndex);
    mSlots[kRaceInformation] = new HudRaceInformation(this, mPackage);
    mSlots[kDriftScores] = new DriftScores(this, this, mPackage);
    mSlots[kLeaderBoard] = new LeaderBoard(this, mPackage, mSettingsIndex);
    mSlots[kLeaderBoard4Up] = new LeaderBoard4Up(this, mPackage);
    mSlots[kFadeToBlack] = new FeFadeToBlack(this, mPackage, mSettingsIndex);
    mSlots[kRaceOver] = new RaceOverMessage(this, mPackage, mSettingsIndex);
    mSlots[kWrongWay] = new WrongWIndi(mPackage);
    mSlots[kTimeExtension] = new TimeExtension(this, mPackage);
    mSlots[kRevolutionWheel] = new RevolutionWheel(mPackage);
    mSlots[kSectorDisplay] = new SectorDisplay(this, mPackage);
    mSlots[kGameplayDebug] = new GameplayDebug(mPackage);
    mSlots[kPositionIndicator] = new HudPosition(this, mPackage);
    mSlots[kDragStats] = new DragStats(this, mPackage);
    mSlots[kTurnIndicator] = new TurnIndicator(this, mPackage);
    mSlots[kStaging] = new DragStagingMeter(this, mPackage);
    mSlots[kTach] = new DigitalTachometer(this, mPackage);
    mSlots[kLapTime] = new HudLapTime(this, mPackage);
    // For types 4 and 6 this slot stays null, one reason why the loops over mSlots test each
    // pointer.
    if (mType != 4 && mType != 6) mSlots[kMinimap] = new Minimap(mPackage, mSettingsIndex);
    EnableAllHudElement();
    DisableAllHudElement();
    // Comes after all elements exist, since it passes the event type to each of them and then
    // works out the masks.
    StartNewMode(mPlayer);
    JoyEnable();
    MNotifyHudLoaded().Enqueue(Verude::kPortGameplay, 0);
    // If this holds when the HUD loads, the HUD is hidden by a message to itself. The message is
    // queued, so the hiding happens in OnHideHUD, which matches it by settings index.
    if (Sim::CallOr(false, gHudCalls.mRacerFinishReason, static_cast<const IPlayer*>(mPlayer), 2))
        MHideHUD(true, mSettingsIndex).Enqueue(Verude::kPortFrontend, 0);
}

// Operations ------------------------------------------------------------------

int FEngHud::ReadInt(int id, int fallback) const {
    // The fallback stands when the id cannot be read. For example, kDalEventType (3013) lies in
    // the event range and is read for the current race, while kDalGauges (5025) is read for this
    // HUD's settings index.
    int value = fallback;
    // Mend: the event ids take a race hash, not a settings index: -1 asks for the current race.
    gTheDALManager.GetInt(id, value, id >= kFirstEventId && id <= kLastEventId ? kCurrentEvent : mSettingsIndex);
    return value;
}

bool FEngHud::AreResourcesLoaded() const { return TheHudResourceManager.AreResourcesLoaded(mType); }

void FEngHud::FadeAll(bool fadeIn) {
    // An object already in the wanted script is skipped, so repeated calls do not restart the
    // fade. Before Init both objects are null and nothing happens.
    const u32 script = FEHashUpper(fadeIn ? "FadeIn" : "FadeOut");
    for (FEObject* o : {mMainGroup, mMirrorFader})
        if (o && !FE::Object::IsScriptSet(o, script)) FE::Object::SetScript(o, script, true);
}

void FEngHud::FadeAllForRiredBreaker(bool on) {
    QueueHudPackageMessage(on ? "FADE IN" : "FADE OUT", mPackage);
    QueueHudPackageMessage(on ? "DEACTIVATE" : "ACTIVATE", mPackage);
}

float FEngHud::GetRearViewMirrorAlpha() const {
    // Turns the colour's alpha of 0 to 255 into 0 to 1: 51 gives 0.2. Without the fader object the
    // mirror counts as fully transparent.
    return mMirrorFader ? float(FE::Object::GetObjectColor(mMirrorFader).a) / 255.0f : 0.0f;
}

bool FEngHud::ShouldRearViewMirrorBeVisible(int) {
    // The argument is ignored: the first local player's HUD answers for all callers, and without a
    // player or HUD the mirror is not visible.
    const IPlayer* first = IPlayer::First(PLAYER_LOCAL);
    const FEngHud* hud = first ? first->GetHud() : nullptr;
    return hud && hud->IsRvmVisible();
}

void FEngHud::JoyEnable() {
    // Returns when the queue is already on, so a second call does not throw away waiting actions.
    if (!mQueue || mQueue->IsEnabled()) return;
    mQueue->SetPort(mPlayer ? mPlayer->GetControllerPort() : -1);
    mQueue->Enable(true);
    // Drops what was queued before the HUD took over input, so an old press does not act on it.
    mQueue->Flush();
}

void FEngHud::JoyDisable() {
    if (!mQueue || !mQueue->IsEnabled()) return;
    mQueue->Enable(false);
    mQueue->Flush();
}

void FEngHud::StartNewMode(IPlayer* player) {
    if (!mBundleLoaded || !mInitialised) return;
    const int eventType = ReadInt(kDalEventType, 0);
    // The elements are told of the new mode before the masks are worked out. The masks are only
    // stored here; elements appear or vanish when the next Update applies them.
    for (HudElement* e : mSlots)
        if (e) e->StartNewMode(player, eventType);
    UpdateRaceModeHudFeatures();
    UpdateOptionsHudFeatures();
    MNotifyHudLoaded().Enqueue(Verude::kPortGameplay, 0);
}

void FEngHud::ShowGO() {
    const int variant = Sim::CallOr(0, gHudCalls.mRaceVariant);
    Sim::Call(Sim::gPresentationCalls.mPlayUISound, variant == 6 || variant == 7 ? 93 : 83);
    FE::Object::SetScript(mPackage, FEHashUpper("GO_GROUP"), FEHashUpper("SHOW"), true);
    OSReport("hud: GO\n");
    // Cleared before the recalculation, which would otherwise choose the pre-race mask again.
    mPreRace = false;
    UpdateRaceModeHudFeatures();
}

void FEngHud::BeginCountdown(int silent) {
    // The count runs under the driving camera: the race-start shot ends first.
    Sim::Call(gHudCalls.mCountdownBegins);
    if (Countdown* c = static_cast<Countdown*>(mSlots[kCountdown])) c->BeginCountdown(silent);
}
bool FEngHud::IsActive() const {
    // The slot is null until the bundle has arrived; until then the countdown reads as inactive
    // with 0 seconds left. The cast holds because Init puts nothing but a Countdown there.
    const Countdown* c = static_cast<const Countdown*>(mSlots[kCountdown]);
    return c && c->IsActive();
}
float FEngHud::GetSecondsBeforeRaceStart() const {
    const Countdown* c = static_cast<const Countdown*>(mSlots[kCountdown]);
    return c ? c->GetSecondsBeforeRaceStart() : 0.0f;
}

// Masks -----------------------------------------------------------------------

void FEngHud::UpdateRaceModeHudFeatures() {
    // Builds the race mask in three stages: the mode chooses the elements, single conditions then
    // add or remove some, and last the hidden and pre-race states replace the whole mask. A rule
    // that must hold even while hidden belongs after that last stage.
    const int racers = ReadInt(kDalRacersInClass, 0);
    const bool staging = ReadInt(kDalDragStaging, 0) != 0;
    int mode = kEventModeNone;
    u64 mask;
    if (staging) {
        // Staging starts from these three elements instead of kBaseMask and does not read the
        // event mode, so mode stays kEventModeNone below.
        mask = FEngHud::Bit(kGenericMessage) | FEngHud::Bit(kRaceInformation) | FEngHud::Bit(kStaging);
    } else if (!gTheDALManager.GetInt(kDalEventMode, mode, kCurrentEvent)) {
        mask = Sim::CallOr(false, gHudCalls.mSkipFE) ? kBaseMask : 0; // no race parameters
    } else {
        mask = kBaseMask;
        // Five racers or more get the long board; up to four get the four-row one. The base mask
        // has neither, so a mode must add it.
        const u64 board = racers > 4 ? FEngHud::Bit(kLeaderBoard) : FEngHud::Bit(kLeaderBoard4Up);
        if (mode == kEventModeDrift) {
            mask |= FEngHud::Bit(kDriftScores);
        } else if (mode == kEventModeGrip) {
            // Types 20 to 22 show the sector display in place of the split time, so the two are
            // not enabled together here.
            const int type = ReadInt(kDalEventType, 0);
            mask |= board | (type >= 20 && type <= 22 ? FEngHud::Bit(kSectorDisplay) : FEngHud::Bit(kSplitTime));
        } else if (mode == kEventModeDrag) {
            mask = (mask | FEngHud::Bit(kDragStats)) & ~FEngHud::Bit(kMinimap);
        } else if (mode == kEventModeNone || mode == kEventModeRired) {
            // Here kEventModeNone is a mode that was read as 0. A failed read has already been
            // dealt with in the branch above.
            mask |= board | FEngHud::Bit(kSplitTime);
        }
    }
    // Mend: no mode adds the time extension, whose updates alone raise the
    // hurry message; a race against a time limit has it.
    if (DALRaceSource* race = DALHud::Race(); race && race->HasRaceParameters() && race->TimeLimit() > 0.0f)
        mask |= FEngHud::Bit(kTimeExtension);
    if (ReadInt(kDalPractice, 0)) mask &= ~(FEngHud::Bit(kLeaderBoard) | FEngHud::Bit(kLeaderBoard4Up) | FEngHud::Bit(kPositionIndicator));
    // With the fallback of 1, an unreadable setting leaves the gauge in.
    if (!ReadInt(kDalNosEnabled, 1)) mask &= ~FEngHud::Bit(kNitrous);
    if (Sim::CallOr(false, gHudCalls.mSkipFE) && Sim::CallOr(false, gHudCalls.mSkipFERaceIDEmpty)) mask &= ~FEngHud::Bit(kMinimap);
    if (ReadInt(kDalSplitScreen, 0)) mask &= ~FEngHud::Bit(kMinimap);
    // Being hidden outranks the pre-race state. The pre-race mask spares staging, whose elements
    // are needed before the start, and adds the drag statistics in a drag race.
    if (mHidden)
        mask = mKeepMessages ? FEngHud::Bit(kGenericMessage) : 0;
    else if (mPreRace && !staging)
        mask = kPreRace | (mode == kEventModeDrag ? FEngHud::Bit(kDragStats) : 0);
    mRaceModeFeatures = mask;
}

void FEngHud::UpdateOptionsHudFeatures() {
    // Starts with everything allowed and removes what the player has switched off. The fallback of
    // 1 makes an unreadable option count as on.
    u64 mask = kAll;
    if (!ReadInt(kDalWheelVisible, 1)) mask &= ~FEngHud::Bit(kRevolutionWheel);
    if (!ReadInt(kDalGauges, 1)) mask &= ~(FEngHud::Bit(kTach) | FEngHud::Bit(kNitrous) | FEngHud::Bit(kBoost));
    if (!ReadInt(kDalLeaderboard, 1)) mask &= ~FEngHud::Bit(kLeaderBoard);
    if (!ReadInt(kDalScore, 1)) mask &= ~(FEngHud::Bit(kRaceInformation) | FEngHud::Bit(kDriftScores));
    if (!ReadInt(kDalSectorDisplay, 1)) mask &= ~FEngHud::Bit(kSectorDisplay);
    if (!ReadInt(kDalSplitTime, 1)) mask &= ~FEngHud::Bit(kSplitTime);
    mOptionFeatures = mask;
}

u64 FEngHud::DetermineHudFeatures(IPlayer* player) {
    if (!TheHudResourceManager.AreResourcesLoaded(mType)) return 0;
    // While the screen setting differs from the layout in use, nothing is shown. Update then calls
    // SetWideScreenMode, which brings the two into line, so the HUD returns on the next frame.
    if ((ReadInt(kDalWidescreen, 0) != 0) != mWidescreen) return 0;
    u64 device = kAll;
    if (!Sim::CallOr(false, gHudCalls.mShowDebugHudElement)) device &= ~FEngHud::Bit(kGameplayDebug);
    if (!ReadInt(kDalHasNos, 1)) device &= ~FEngHud::Bit(kNitrous);
    if (!ReadInt(kDalHasBoost, 1)) device &= ~FEngHud::Bit(kBoost);
    // An element must be allowed by all four masks: the game flow, the race mode, the player's
    // options and the car's equipment.
    return GetGameflowHudSettings(player, mSettingsIndex) & mRaceModeFeatures & mOptionFeatures & device;
}

void FEngHud::SetHudFeatures(u64 mask) {
    // On most frames the mask is unchanged and this return also spares the queue from the flush
    // below, which would lose the player's presses.
    if (mask == mCurrentFeatures) return;
    // The exclusive or picks the slots that differ: going from binary 0110 to 0011 toggles slots 0
    // and 2. Toggle flips an element instead of setting it, so mCurrentFeatures has to agree with
    // what the elements really show.
    for (int slot = 0; slot < kNumSlots; ++slot)
        if (mSlots[slot] && ((mask ^ mCurrentFeatures) & FEngHud::Bit(slot))) {
            mSlots[slot]->Toggle();
            ++mVisibilityChanges;
        }
    mCurrentFeatures = mask;
    // No action queued before the change is handled after it.
    if (mQueue) mQueue->Flush();
}

void FEngHud::SetWideScreenMode() {
    const bool wide = ReadInt(kDalWidescreen, 0) != 0;
    if (wide == mWidescreen) return;
    mWidescreen = wide;
    QueueHudPackageMessage(wide ? "WIDESCREEN_MODE" : "NORMAL_MODE", mPackage);
}

// The frame -------------------------------------------------------------------

void FEngHud::Update(IPlayer* player, float dt) {
    mFrameSeconds = dt;
    if (!mBundleLoaded || !mInitialised) return;
    // A race started without a countdown never shows GO: once the player's
    // race timer runs the race mask comes, and the elements set up again for
    // the racers the race now has.
    int racer = -1;
    DALRacerView record;
    if (mPreRace && DALHud::PlayerRacer(player, racer, record) && record.mRaceTimer > 0.0f) {
        // Cleared first, so this block runs once per start and the recalculation below yields the
        // race mask.
        mPreRace = false;
        const int eventType = ReadInt(kDalEventType, 0);
        for (HudElement* e : mSlots)
            if (e) e->StartNewMode(player, eventType);
        UpdateRaceModeHudFeatures();
    }
    // Has to run before SetWideScreenMode: the mask is 0 while the layout is out of date, so the
    // elements are hidden when the layout changes.
    SetHudFeatures(DetermineHudFeatures(player));
    SetWideScreenMode();
    // With nothing shown, input is not handled either. Actions queued meanwhile are dropped by the
    // flush when the mask next changes.
    if (mCurrentFeatures == 0) return;
    UpdateShake(player);
    for (HudElement* e : mSlots)
        if (e && e->IsVisible()) e->Update(player);
    // Kept last in the frame, because a pause requested in it can take this HUD away.
    JoyHandle(player);
}

float FEngHud::UpdateShake(IPlayer* player) {
    if (!mMainGroup) return 1.0f;
    const int port = player ? player->GetRenderPort() : -1;
    // A shake of 0.5 gives 0.1, which makes the group 1.1 times its normal size.
    float value = Sim::CallOr(0.0f, gHudCalls.mHudShake, port) * kShakeScale;
    // Camera noise stands in only when there is no shake, and from kNoiseRired upwards. A noise of
    // 0.4 gives 0.02 and a size of 1.02.
    if (value == 0.0f && port != -1) {
        float mps = 0.0f;
        gTheDALManager.GetFloat(kDalRiredMps, mps, mSettingsIndex);
        if (mps >= kNoiseRired) value = Sim::CallOr(0.0f, gHudCalls.mCameraNoise, port) * kNoiseScale;
    }
    const float scale = 1.0f + value;
    if (scale != mScale) { // an unchanged size is not set again: the group would be rebuilt every frame
        mScale = scale;
        FE::Object::SetSize(mMainGroup, scale, scale);
    }
    return scale;
}

void FEngHud::JoyHandle(IPlayer* player) {
    if (!mQueue) return;
    if (!player || !player->GetSettings()) {
        mQueue->SetPort(-1);
        // The configuration is set on a change alone; the assignment inside the call remembers it
        // for the next comparison.
        if (mQueueConfig != 0) mQueue->SetConfig(mQueueConfig = 0, "FEngHud");
    } else {
        mQueue->SetPort(player->GetControllerPort());
        const unsigned config = Sim::CallOr(0u, gHudCalls.mControllerConfig, false);
        if (config != mQueueConfig) mQueue->SetConfig(mQueueConfig = config, "FEngHud");
    }
    bool pause = false;
    // Only the oldest action of the frame is acted on.
    if (!mQueue->IsEmpty() && mCurrentFeatures != 0) {
        const ActionData* action = mQueue->GetAction();
        // Turns 0 into 1 and anything else into 0. The ids passed to it lie outside the event
        // range, so ReadInt and SetInt use the same settings index.
        auto invert = [this](int id) { gTheDALManager.SetInt(id, ReadInt(id, 0) == 0 ? 1 : 0, mSettingsIndex); };
        switch (action->mID) {
        case HUDACTION_PAUSEREQUEST:
            // Refused only when all three hold: a race exists, its hurry-up is running and the
            // game is online. The pause itself waits until the queue has been emptied.
            pause = !(Sim::CallOr(false, gHudCalls.mRaceExists) && Sim::CallOr(false, gHudCalls.mHurryUpRunning) &&
                      ReadInt(kDalOnline, 0));
            break;
        case HUDACTION_ENGAGE_EVENT: Sim::Call(gHudCalls.mEngageEvent); break;
        case HUDACTION_VOIPACTIVATION: Sim::Call(gHudCalls.mVoip, mSettingsIndex, true); break;
        case HUDACTION_VOIPDEACTIVATION: Sim::Call(gHudCalls.mVoip, mSettingsIndex, false); break;
        case HUDACTION_TOGGLE_LEADERBOARD: invert(kDalInGameLeaderboard); break;
        case HUDACTION_TOGGLE_MINIMAP: invert(kDalMiniMapMode); break; // the minimap follows at its next update
        case HUDACTION_TOGGLE_BESTLINE: invert(kDalBestLine); break;
        case HUDACTION_TOGGLE_ARROWS: invert(kDalArrows); break;
        default: break;
        }
    }
    // Every other action of the frame is dropped unhandled. Only the actions
    // go: a flush would forget the buttons' last states too, so that a press
    // is seen only when two input updates come between two HUD updates.
    while (!mQueue->IsEmpty()) mQueue->PopAction();
    // Last: the pause menu takes the local players' HUDs away, this one too.
    if (pause) Sim::Call(Sim::gPresentationCalls.mPause, mSettingsIndex, false);
}

void FEngHud::OnShowHUD(const MShowHUD&) {
    // Unlike hiding, showing is not matched by settings index, so one message brings back every
    // HUD that handles it.
    mHidden = false;
    UpdateRaceModeHudFeatures();
}

void FEngHud::OnHideHUD(const MHideHUD& m) {
    // The message names one player's settings index; in split screen the other HUD stays up.
    if (m.fSettingsIndex != mSettingsIndex) return;
    mHidden = true;
    // When set, the generic message element is the one thing left on the hidden HUD.
    mKeepMessages = m.fShowFlashers;
    UpdateRaceModeHudFeatures();
}

// Flashers from gameplay -----------------------------------------------------

void FEngHud::ShowGenericMessage(const char* text, unsigned icon, unsigned script, int mode, int placement,
                                 int priority) {
    // Null text becomes an empty message and long text is cut to the buffer. The record is kept
    // even without an element to draw it, and the looping-message methods below work from it.
    std::snprintf(mMessage, sizeof mMessage, "%s", text ? text : "");
    mStyle = script;
    mLastMode = mode;
    mLastPlacement = placement;
    mLastPriority = priority;
    // A one-shot message clears the flag, so the record follows the latest message whatever its
    // placement.
    mLoopingUp = mode == MESSAGE_MODE_LOOPING;
    ++mMessages;
    OSReport("hud: %s\n", mMessage);
    if (GenericMessage* g = static_cast<GenericMessage*>(mSlots[kGenericMessage]))
        g->RequestGenericMessage(mMessage, icon, script, MESSAGE_MODE(mode), MESSAGE_PLACEMENT(placement), priority);
}

void FEngHud::ShowFlasher(const char* text, unsigned script, int priority, const IPlayer* player, bool looping) {
    if (!player || !player->IsLocal()) return; // a remote player's HUD is not on this machine
    ShowGenericMessage(text, 0u, script, looping ? MESSAGE_MODE_LOOPING : MESSAGE_MODE_ONESHOT, MESSAGE_PLACEMENT_PRIMARY,
                       priority);
}

void FEngHud::ShowGenericMessageExtended(const char* text, const char* second, unsigned icon, unsigned script, int mode,
                                         int placement, int priority) {
    // Without a second part the text goes through as it is. Otherwise "A" and "B" become "A B",
    // cut to kMaxMessage - 1 characters.
    if (!second || !*second) {
        ShowGenericMessage(text, icon, script, mode, placement, priority);
        return;
    }
    char both[kMaxMessage];
    std::snprintf(both, sizeof both, "%s %s", text ? text : "", second);
    ShowGenericMessage(both, icon, script, mode, placement, priority);
}

void FEngHud::HideLoopingMessage() {
    mLoopingUp = false;
    OSReport("hud: looping message hidden\n");
    // Aims at the placement and priority of the latest message; to hide an earlier one, use the
    // overload that takes both.
    if (GenericMessage* g = static_cast<GenericMessage*>(mSlots[kGenericMessage]))
        g->HideLoopingGenericMessage(MESSAGE_PLACEMENT(mLastPlacement), mLastPriority);
}

void FEngHud::HideLoopingMessage(int placement, int priority) {
    // The record changes only if the latest message is the one named, but the element is asked to
    // hide in either case.
    if (mLastPlacement == placement && mLastPriority == priority) mLoopingUp = false;
    OSReport("hud: looping message hidden\n");
    if (GenericMessage* g = static_cast<GenericMessage*>(mSlots[kGenericMessage]))
        g->HideLoopingGenericMessage(MESSAGE_PLACEMENT(placement), priority);
}

bool FEngHud::IsGenericMessageVisible(int placement, const char* text) const {
    // The element's answer counts when there is one; the record below serves a HUD whose elements
    // were not built.
    if (const GenericMessage* g = static_cast<const GenericMessage*>(mSlots[kGenericMessage]))
        return g->IsGenericMessageVisible(MESSAGE_PLACEMENT(placement), text);
    if (!mLoopingUp || mLastPlacement != placement || text == nullptr) return false;
    // The text may be a string's label or the finished wording. A label known to the string table
    // is compared by its localized text, anything else as it stands.
    const unsigned hash = bStringHash(text);
    const char* shown = Localize::DoesStringExist(hash) ? Localize::GetLocalizedString(hash) : text;
    return std::strncmp(mMessage, shown, kMaxMessage - 1) == 0;
}

void FEngHud::ShowTimeExtension(float seconds) {
    OSReport("hud: time extension %.2f s\n", double(seconds));
    if (TimeExtension* t = static_cast<TimeExtension*>(mSlots[kTimeExtension])) t->RequestTimeExtensionMessage(mPlayer, seconds);
}

void FEngHud::SetDebugText(int line, const char* text) {
    if (GameplayDebug* d = static_cast<GameplayDebug*>(mSlots[kGameplayDebug])) d->SetString(line, text);
}

// ---- The HUD's share of the HUD events ----------------------------------------------------

namespace {
// Gives null for no player as well as for a player without a HUD, so the entries below need a
// single test for both.
FEngHud* HudOfPlayer(IPlayer* player) { return player != nullptr ? player->GetHud() : nullptr; }

// The flag exists for its initialiser, which fills the event table during static initialisation.
// The simulation can then reach the HUD through the table without including its classes.
const bool sHudEventEntriesInstalled = [] {
    Sim::HudEventCalls& c = Sim::gHudEventCalls;
    c.mLocalizedString = [](u32 hash) -> const char* {
        // An unknown hash gives null instead of a placeholder text, so the caller can tell that
        // there is no such string.
        return Localize::DoesStringExist(hash) ? Localize::GetLocalizedString(hash) : nullptr;
    };
    c.mRequestGenericMessage = [](IPlayer* p, const char* text, u32 icon, u32 script, int mode, int placement,
                                  int priority) {
        // The result tells the caller whether there was a HUD to take the message, not whether it
        // is on screen.
        FEngHud* hud = HudOfPlayer(p);
        if (hud == nullptr) return false;
        hud->ShowGenericMessage(text, icon, script, mode, placement, priority);
        return true;
    };
    c.mHideLoopingGenericMessage = [](IPlayer* p, int placement, int priority) {
        if (FEngHud* hud = HudOfPlayer(p)) hud->HideLoopingMessage(placement, priority);
    };
    c.mSetShouldCreateHud = [] { FEngHud::sShouldCreateHUD = true; };
    c.mStartNewMode = [](IPlayer* p) {
        if (FEngHud* hud = HudOfPlayer(p)) hud->StartNewMode(p);
    };
    c.mFadeToBlack = [](IPlayer* p, bool begin) {
        FEngHud* hud = HudOfPlayer(p);
        IFadeToBlack* fade = hud != nullptr ? hud->QueryFadeToBlack() : nullptr;
        if (fade == nullptr) return;
        if (begin) fade->BeginFadeToBlack();
        else fade->EndFadeToBlack();
    };
    c.mFadeAll = [](IPlayer* p, bool fadeIn) {
        if (FEngHud* hud = HudOfPlayer(p)) hud->FadeAll(fadeIn);
    };
    c.mFadeAllForBreaker = [](IPlayer* p, bool on) {
        if (FEngHud* hud = HudOfPlayer(p)) hud->FadeAllForRiredBreaker(on);
    };
    c.mBeginCountdown = [](IPlayer* p, u32 value) {
        FEngHud* hud = HudOfPlayer(p);
        if (ICountdown* countdown = hud != nullptr ? hud->QueryCountdown() : nullptr) countdown->BeginCountdown(int(value));
    };
    c.mTimeExtension = [](IPlayer* p, float seconds) {
        if (FEngHud* hud = HudOfPlayer(p)) hud->ShowTimeExtension(seconds);
    };
    c.mShowTurnIndicator = [](IPlayer* p, int indicator, bool left) {
        FEngHud* hud = HudOfPlayer(p);
        // The element is null until the bundle has arrived, and the request is then dropped. The
        // cast relies on Init placing a TurnIndicator in this slot.
        if (auto* arrow = hud != nullptr ? static_cast<TurnIndicator*>(hud->GetElement(FEngHud::kTurnIndicator)) : nullptr)
            arrow->ShowIndicator(eTURN_INDICATORS(indicator), left);
    };
    c.mHideTurnIndicator = [](IPlayer* p) {
        FEngHud* hud = HudOfPlayer(p);
        if (auto* arrow = hud != nullptr ? static_cast<TurnIndicator*>(hud->GetElement(FEngHud::kTurnIndicator)) : nullptr)
            arrow->HideIndicator();
    };
    c.mRearViewMirrorVisible = &FEngHud::ShouldRearViewMirrorBeVisible;
    // The menu zones of a HUD that offers them (none does yet).
    c.mMenuZone = [](IPlayer* p) -> IMenuZoneTrigger* { return dynamic_cast<IMenuZoneTrigger*>(HudOfPlayer(p)); };
    return true;
}();
} // namespace
