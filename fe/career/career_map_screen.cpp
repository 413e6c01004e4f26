/*
 * Runs the map screen: FEMapSelection decides which hub and tier are selected, and FEMapScreen
 * turns a change into highlights, pan and zoom, popup contents and button messages. The
 * constructor builds the streamer, popup and input queues; HubsLoaded later supplies the tiers,
 * and the stick has no effect until those and the package's ENTER_COMPLETE have both arrived. From
 * then on the tick message drives Update. The selection holds plain pointers to hubs it does not
 * own, so HubsLoaded has to be called whenever they are rebuilt.
 */
#include "fe/career/career_map_screen.h"

#include "fe/career/career_map_flow.h"
#include "fe/career/hub_popup.h"
#include "fe/career/map_hub_objects.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "data/dal_manager.h"
#include "input/action_id.h"
#include "input/action_queue.h"

#include <cmath>
#include <cstdio>

FEMapScreenCalls gFEMapScreenCalls;
FEMapScreen* FEMapScreen::sInstance = nullptr;

namespace {

// Uses the replacement call when one is set. A false result means the hub gives no position to
// steer by, and the direction search passes it over.
bool SelectionCenter(const FEMapHub& hub, bVector2& out) {
    return gFEMapScreenCalls.mSelectionCenter ? gFEMapScreenCalls.mSelectionCenter(hub, out)
                                              : FEMapHubs::GetSelectionCenter(hub, out);
}

float Length(const bVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool NearlyZero(const bVector2& v) { return std::fabs(v.x) <= 0.001f && std::fabs(v.y) <= 0.001f; }

} // namespace

// ---- The selection ------------------------------------------------------------------

float FEMapSelection::Now() {
    // With neither timer set the time stays 0.
    int ticks = 0;
    if (gFEMapScreenCalls.mNow) ticks = gFEMapScreenCalls.mNow();
    else if (gFEManagerCalls.mRealTimer) ticks = gFEManagerCalls.mRealTimer();
    return float(ticks) * kSecondsPerTick;
}

FEMapTier* FEMapSelection::GetSelectedTier() const {
    // The index is -1 while nothing is selected or the selected hub belongs to no tier, so both
    // ends of the range are checked.
    if (mTiers == nullptr || mSelectedTier < 0 || mSelectedTier >= int(mTiers->size())) return nullptr;
    return (*mTiers)[size_t(mSelectedTier)];
}

FEMapTier* FEMapSelection::FindTierOf(const FEMapHub* hub) const {
    if (mTiers == nullptr || hub == nullptr) return nullptr;
    // Compares addresses and never reads through hub, so a pointer that is not in the current
    // tiers simply gives null.
    for (FEMapTier* tier : *mTiers)
        for (const FEMapHub* h : tier->mHubs)
            if (h == hub) return tier;
    return nullptr;
}

FEMapHub* FEMapSelection::FindHub(u32 key) const {
    if (mTiers == nullptr) return nullptr;
    for (FEMapTier* tier : *mTiers)
        for (FEMapHub* h : tier->mHubs)
            if (h->mData.mKey == key) return h;
    return nullptr;
}

// Records the hub even if no tier contains it; the tier index then stays -1 and tier stepping
// finds nothing. Highlight, sound and repeat time are left to the callers.
void FEMapSelection::Select(FEMapHub* hub) {
    mSelected = hub;
    mSelectedTier = -1;
    if (mTiers == nullptr || hub == nullptr) return;
    for (size_t i = 0; i < mTiers->size(); ++i)
        for (const FEMapHub* h : (*mTiers)[i]->mHubs)
            if (h == hub) {
                mSelectedTier = int(i);
                return;
            }
}

// Matches by key, in every tier and not just the hub's own.
bool FEMapSelection::IsKeyHubOfAnyTier(const FEMapHub* hub) const {
    if (mTiers == nullptr || hub == nullptr) return false;
    for (const FEMapTier* tier : *mTiers)
        if (tier->mFeaturedHubKey == hub->mData.mKey) return true;
    return false;
}

bool FEMapSelection::SelectHubGivenDirection(const bVector2& dir) {
    if (mSelected == nullptr || mTiers == nullptr) return false;
    // A stick held over makes one step per repeat interval. A push that comes too early is refused
    // without the no-move sound, as is one that is too weak.
    if (Now() - mLastSelection < kRepeatSeconds) return false;
    const float length = Length(dir);
    if (length < kMinPush) return false;
    const Rules& rules = mCareerMap ? kCareerRules : kRaceDayRules;
    // Starts as the farthest reach allowed, which has its own value for a tier's key hub, and
    // shrinks to the distance of the best hub found so far.
    float limit = IsKeyHubOfAnyTier(mSelected) ? rules.mKeyHubReach : kReach;
    // Scaled to length 1 so that the dot product below is the cosine of the angle, however hard
    // the stick is pushed.
    const bVector2 d(dir.x / length, dir.y / length);
    bVector2 c;
    FEMapHub* best = nullptr;
    if (SelectionCenter(*mSelected, c)) {
        // Starting at 0 rules out hubs behind the push, whose cosine is negative.
        float bestDot = 0.0f;
        for (FEMapTier* tier : *mTiers)
            for (FEMapHub* hub : tier->mHubs) {
                if (hub == mSelected || !hub->IsHubSelectable()) continue;
                bVector2 p;
                if (!SelectionCenter(*hub, p)) continue;
                const bVector2 to(p.x - c.x, p.y - c.y);
                const float distance = Length(to);
                // A hub at the very same spot has no direction, and the division below would be by
                // zero.
                if (distance <= 0.0f) continue;
                const float dot = (d.x * to.x + d.y * to.y) / distance;
                // A later hub replaces the best one only if it is at least as well aligned and
                // also nearer. Given one at cosine 0.95 and distance 100, another at 0.90 and 60
                // does not replace it, but one at 0.97 and 60 does.
                if (dot >= rules.mMinDot && dot >= bestDot && distance < limit &&
                    std::fabs(p.y - c.y) < rules.mMaxVertical) {
                    bestDot = dot;
                    limit = distance;
                    best = hub;
                }
            }
    }
    if (best == nullptr) {
        FESound::Play(kSoundNoMove);
        return false;
    }
    FESound::Play(kSoundMove);
    Select(best);
    MarkSelectionTime();
    return true;
}

// Null if the tier lacks its key hub or that hub cannot be selected; no other hub of the tier is
// offered in its place.
FEMapHub* FEMapSelection::SelectableKeyHub(const FEMapTier* tier) const {
    if (tier == nullptr) return nullptr;
    for (FEMapHub* h : tier->mHubs)
        if (h->mData.mKey == tier->mFeaturedHubKey) return h->IsHubSelectable() ? h : nullptr;
    return nullptr;
}

FEMapTier* FEMapSelection::FindNextTier() const {
    const FEMapTier* current = GetSelectedTier();
    if (current == nullptr) return nullptr;
    // Looks on past tiers whose key hub is not selectable: from tier 1, with tier 2's key hub
    // locked, the step goes to tier 3 if its key hub is open.
    for (size_t i = size_t(mSelectedTier) + 1; i < mTiers->size(); ++i) {
        FEMapTier* t = (*mTiers)[i];
        if (t->mNumber > current->mNumber && SelectableKeyHub(t)) return t;
    }
    return nullptr;
}

FEMapTier* FEMapSelection::FindPrevTier() const {
    const FEMapTier* current = GetSelectedTier();
    if (current == nullptr) return nullptr;
    // Counts in int so that the loop can end below 0; an unsigned index would wrap round.
    for (int i = mSelectedTier - 1; i >= 0; --i) {
        FEMapTier* t = (*mTiers)[size_t(i)];
        if (t->mNumber < current->mNumber && SelectableKeyHub(t)) return t;
    }
    return nullptr;
}

FEMapHub* FEMapSelection::StepTier(bool next) {
    // Finding no tier gives null here as well, since SelectableKeyHub accepts a null tier.
    FEMapHub* hub = SelectableKeyHub(next ? FindNextTier() : FindPrevTier());
    if (hub == nullptr) {
        FESound::Play(next ? kSoundNoNextTier : kSoundNoPrevTier);
        return nullptr;
    }
    Select(hub);
    MarkSelectionTime();
    FESound::Play(next ? kSoundNextTier : kSoundPrevTier);
    return hub;
}

// ---- The screen ---------------------------------------------------------------------

FEMapScreen::FEMapScreen(ScreenConstructorData* data) : MenuScreen(data) {
    // Counts opening the map as a selection, so a stick already held does not move it until the
    // repeat time has passed.
    mSelection.MarkSelectionTime();
    mMainGroup = FE::Object::FindGroup(mPackageName, FEHashUpper("TAG_MAIN_GROUP"));
    // Paired with the pop in the destructor; the popup, created later in Setup, has to be gone
    // before that pop.
    if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(kSoundTemplate);
    sInstance = this;
    Setup();
}

FEMapScreen::~FEMapScreen() {
    // The popup's details template sits above the map's own: it goes first.
    delete mPopup;
    mPopup = nullptr;
    if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
    // The next map's screen may already stand (a switch builds it before this one goes).
    if (sInstance == this) sInstance = nullptr;
    delete mStreamer;
    delete mAnimation;
    for (ActionQueue*& q : mQueues) {
        delete q;
        q = nullptr;
    }
}

bool FEMapScreen::IsCareerMapEntry() const {
    const FEHubMapStateManager* flow = FEHubMapStateManager::sInstance;
    const int entry = flow ? flow->GetEntryPoint() : 0;
    // Entry points 1 and 2 take the race-day map. Any other value, and having no flow, which
    // counts as 0, gives the career map.
    return entry != 1 && entry != 2;
}

void FEMapScreen::BackingIn(void*) {
    if (gFEMapScreenCalls.mHideBlackPoly) gFEMapScreenCalls.mHideBlackPoly();
}

void FEMapScreen::Setup() {
    FEImage* background = FE::Image::FindImage(mPackageName, "MAP_BACKGROUND");
    FEGroup* slide = FE::Object::FindGroup(mPackageName, FEHashUpper("MAP_SLIDE_GROUP"));
    const bool career = IsCareerMapEntry();
    // Preset so that the ordinary backing is used if the data layer supplies no value; the
    // race-day map does not look at it.
    int special = 0;
    gTheDALManager.GetInt(kDalSpecialEdition, special);
    const char* backing = career ? (special ? "CAREERMAP_ORVANE_BACKING" : "CAREERMAP_BACKING") : "RACEDAYMAP_BACKING";
    mStreamer = new FEMapStreamer(slide, background, bStringHash(backing), &BackingIn, this);
    mStreamer->SetZoomRired(kPanSpeed);
    mStreamer->SetPanRired(kPanSpeed);
    bVector2 pan;
    float zoom = 1.0f;
    // The map starts at group 1's place, set directly and not animated, because no hub is selected
    // yet.
    GetDesiredPanZoom(1, career, pan, zoom);
    mStreamer->SetPan(pan);
    mStreamer->SetZoom(bVector2(zoom, zoom));
    mPopup = new FEMapHubPopupWindow(mPackageName);
    const int controlling = FEManager::mInstance ? FEManager::mInstance->GetCurrControllingPlayerJoyPort() : -1;
    // The easter egg's right stick moves the selection too.
    const u32 config = gPhotoModeRightStickInFrontend && gPhotoModeRightStickInFrontend() ? kConfigRightStick : kConfig;
    for (int port = 0; port < 2; ++port) {
        mQueues[port] = new ActionQueue(port, config, "FEMapScreen", false);
        mQueues[port]->Enable(false);
        // A controlling port of 0 or 1 enables just that port's queue. With -1, as when there is
        // no manager, both are enabled.
        if (controlling == port || controlling < 0 || controlling > 3) mQueues[port]->Enable(true);
    }
}

void FEMapScreen::QueueMessage(u32 hash) { cFEng::Get().QueuePackageMessage(hash, mPackageName, nullptr); }
void FEMapScreen::QueueMessage(const char* name) { QueueMessage(FEHashUpper(name)); }

void FEMapScreen::HubHighlighted(const FEMapHub& hub) { FEMapHubs::Highlight(hub); }

int FEMapScreen::GetPopupMode() const { return mPopup ? mPopup->GetMode() : FEMapHubPopupWindow::kModeHidden; }

void FEMapScreen::UpdatedDetailsForSelectedHub() {
    if (mPopup) mPopup->NewHubSelected(SelectedHub());
}

void FEMapScreen::MoveHightLightLeft() {
    if (mPopup) mPopup->MoveHighlight(FEMapHubPopupWindow::kLeft);
}

void FEMapScreen::MoveHightLightRight() {
    if (mPopup) mPopup->MoveHighlight(FEMapHubPopupWindow::kRight);
}

void FEMapScreen::PlacePopup(const bVector2& zoom, const bVector2& pan) {
    if (mPopup) mPopup->SetPosition(zoom, pan);
}

float FEMapScreen::AnimNow() const { return FEMapSelection::Now(); }

// Moves the selection and the map for an unlock sequence but leaves highlight and popup alone; the
// hub's look comes separately through AnimHubLook.
void FEMapScreen::AnimSelect(FEMapHub* hub) {
    mSelection.Select(hub);
    SetMapPanZoom(true, true);
}

void FEMapScreen::AnimHubLook(FEMapHub& hub, HubLook look) {
    switch (look) {
    case HubLook::kReset: FEMapHubs::ResetState(hub); return;
    case HubLook::kWinning: FEMapHubs::SetWinningState(hub); return;
    case HubLook::kDominating: FEMapHubs::SetDominatingState(hub); return;
    case HubLook::kUnlocking: FEMapHubs::SetUnlockingState(hub); return;
    }
}

void FEMapScreen::AnimHandOver() {
    // SelectInitialHub keeps a selection that already exists, so the sequence's last hub is
    // dropped first to have the starting hub chosen afresh.
    mSelection.Select(nullptr);
    mZoomMode = 0;
    SelectInitialHub(true, true);
    ShowNavigation();
}

void FEMapScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    // Opens the gate in Update: before the package has finished entering, ticks move only the
    // streamer and drain the input.
    if (message == FEHashUpper("ENTER_COMPLETE")) mEntered = true;
    else if (message == kMsgTick) Update();
}

void FEMapScreen::UpdateActionQueues(float frameSeconds) {
    // Scales by frame time so that a push counts the same at any frame rate. At 1/60 second s is
    // 2, so an action value of 1 adds 2 to the stick.
    const float s = 4.0f * 30.0f * frameSeconds;
    // Holds this frame's input only; opposite directions in the same frame cancel out.
    mStick = bVector2(0.0f, 0.0f);
    const FEHubMapStateManager* flow = FEHubMapStateManager::sInstance;
    const bool onMap = flow != nullptr && flow->GetCurrentState() == FEHubMapStateManager::kStateMap;
    for (ActionQueue* q : mQueues) {
        if (q == nullptr) continue;
        // The queue is emptied even when the flow is not on the map, so that input given to a
        // dialog does not move the selection afterwards.
        while (ActionData* a = q->GetAction()) {
            if (onMap) {
                switch (a->mID) {
                case FRONTENDACTION_UP: mStick.y -= s * a->mData; break;
                case FRONTENDACTION_DOWN: mStick.y += s * a->mData; break;
                case FRONTENDACTION_LEFT: mStick.x -= s * a->mData; break;
                case FRONTENDACTION_RIGHT: mStick.x += s * a->mData; break;
                default: break;
                }
            }
            q->PopAction();
        }
    }
}

void FEMapScreen::Update() {
    // A map on its way out while the next one stands reads hubs no longer its own.
    if (sInstance != this) return;
    const float frame = gFEMapStreamerCalls.mFrameSeconds ? gFEMapStreamerCalls.mFrameSeconds() : 1.0f / 60.0f;
    UpdateActionQueues(frame);
    bVector2 zoom(1.0f, 1.0f), pan(0.0f, 0.0f);
    if (mStreamer) {
        mStreamer->UpdateAnimation(frame);
        mStreamer->GetZoom(zoom);
        mStreamer->GetPan(pan);
    }
    // Placed before the entry check below, so a pan that ends early still gets its stop sound.
    // mPanning lets it play once per pan.
    if (mPanning && mStreamer && !mStreamer->IsMoving()) {
        FESound::Play("SOUND_MAP_PAN_STOP");
        mPanning = false;
    }
    if (!mEntered || !mHubsLoaded) return;
    if (mAnimation) mAnimation->Update();
    // Follows the streamer each frame, which keeps the popup with the map while it pans.
    PlacePopup(zoom, pan);
    const FEHubMapStateManager* flow = FEHubMapStateManager::sInstance;
    if (flow == nullptr || flow->GetCurrentState() != FEHubMapStateManager::kStateMap) return;
    if (NearlyZero(mStick)) return;
    // Taken before the step, since the selection no longer knows the old hub afterwards and its
    // highlight would stay on.
    FEMapHub* old = SelectedHub();
    if (SelectHubGivenDirection(mStick)) {
        if (old) FEMapHubs::UnHighlight(*old);
        if (FEMapHub* now = SelectedHub()) HubHighlighted(*now);
        SetMapPanZoom(true, true);
    }
}

// Updates popup and tier arrows on success; highlight and pan are up to the caller, as Update
// does.
bool FEMapScreen::SelectHubGivenDirection(const bVector2& dir) {
    if (!mSelection.SelectHubGivenDirection(dir)) return false;
    if (FEStateManager::sTrace && SelectedHub())
        OSReport("fe: map: hub %02u selected\n", unsigned(SelectedHub()->mData.mLocation));
    UpdatedDetailsForSelectedHub();
    UpdateTierButtons();
    return true;
}

FEMapHub* FEMapScreen::SelectedHub() const { return mSelection.GetSelectedHub(); }

bool FEMapScreen::SelectedHas(u32 flags) const {
    const FEMapHub* hub = SelectedHub();
    // One matching flag is enough, but a hub without objects never counts.
    return hub != nullptr && hub->HasObject() && (hub->mState & flags) != 0;
}

int FEMapScreen::GetCustomHubSlotId() const {
    const FEMapHub* hub = SelectedHub();
    if (hub == nullptr || !hub->HasObject() || (hub->mState & FEMapHub::kCustom) == 0) return -1;
    // Custom slots begin at spot 16, so spot 17 is slot 1 and 18 is slot 2. The -1 above means
    // that no custom hub is selected.
    return int(hub->mData.mLocation) - 16;
}

// Looks up a fixed view per pan group. The career has groups 1 to 11 and the race-day map 1 to 5;
// a group outside its range gets row 1. Career group 7 gives pan (-0.5, 0.55) and zoom 0.93, while
// group 12 gives (1.36, 0.5) and 1.0.
void FEMapScreen::GetDesiredPanZoom(int group, bool careerMap, bVector2& pan, float& zoom) {
    struct Row {
        float mX, mY, mZoom;
    };
    static constexpr Row kCareer[12] = {
        {1.36f, 0.5f, 1.0f},   {1.36f, 0.5f, 1.0f},   {0.85f, 0.5f, 1.0f},   {0.7f, 0.5f, 1.0f},
        {0.32f, 0.5f, 0.96f},  {0.0f, 0.5f, 0.96f},   {-0.2f, 0.5f, 0.96f},  {-0.5f, 0.55f, 0.93f},
        {-0.5f, 0.55f, 0.93f}, {-0.6f, 0.55f, 0.93f}, {-0.6f, 0.55f, 0.93f}, {-0.75f, 0.55f, 0.93f}};
    static constexpr Row kRaceDay[6] = {{1.15f, 0.505f, 1.1f}, {1.15f, 0.505f, 1.1f}, {0.89f, 0.505f, 1.1f},
                                        {0.38f, 0.505f, 1.1f}, {0.1f, 0.505f, 1.1f},  {-0.24f, 0.505f, 1.1f}};
    const Row* row;
    if (careerMap) row = &kCareer[group >= 1 && group <= 11 ? group : 1];
    else row = &kRaceDay[group >= 1 && group <= 5 ? group : 1];
    pan = bVector2(row->mX, row->mY);
    zoom = row->mZoom;
}

void FEMapScreen::SetMapPanZoom(bool animatePan, bool animateZoom) {
    if (mStreamer == nullptr) return;
    // Reset first, so that it is positive only while the selected hub has a pan group of its own;
    // SelectInitialHub falls back to group 1 otherwise.
    mPanGroup = -1;
    int group = 0;
    if (const FEMapHub* hub = SelectedHub()) {
        group = gFEMapScreenCalls.mPanGroup ? gFEMapScreenCalls.mPanGroup(*hub) : FEMapHubs::GetPanGroup(*hub);
        if (group > 0) mPanGroup = group;
    }
    bVector2 pan;
    float zoom = 1.0f;
    GetDesiredPanZoom(group, mSelection.IsCareerMap(), pan, zoom);
    if (animatePan) mStreamer->PanTo(pan);
    else mStreamer->SetPan(pan);
    if (animateZoom) mStreamer->ZoomTo(bVector2(zoom, zoom));
    else mStreamer->SetZoom(bVector2(zoom, zoom));
    // A new target during a running pan does not start the sound again; Update clears the mark
    // when the streamer stops.
    if (!mPanning && mStreamer->IsMoving()) {
        FESound::Play("SOUND_MAP_PAN_START");
        mPanning = true;
    }
}

void FEMapScreen::HubsLoaded(std::vector<FEMapTier*>* tiers, bool careerMap) {
    // The flow rebuilt its hubs: the old selection points at freed hubs, and
    // so would an unlock sequence not yet played out (it is dropped).
    mSelection.Select(nullptr);
    // The popup was given the selected hub too, so it has to let go of it for the same reason.
    if (mPopup) mPopup->NewHubSelected(nullptr);
    if (mAnimation && !mAnimation->IsDone() && tiers == nullptr) {
        delete mAnimation;
        mAnimation = nullptr;
    }
    mSelection.SetTiers(tiers, careerMap);
    mHubsLoaded = tiers != nullptr;
    // The sequence is made on the first load with tiers and not again, so rebuilding the hubs
    // later does not replay it. The race-day map passes no tiers to it.
    if (tiers != nullptr && !mAnimationMade) {
        mAnimationMade = true;
        mAnimation = FEHubAnimController::Create(this, careerMap ? tiers : nullptr);
    }
    // While hubs are still to be animated the buttons are held back; AnimHandOver shows them when
    // the sequence is over.
    if (!HubsToAnimate()) ShowNavigation();
}

void FEMapScreen::RestoreHubs() {
    if (std::vector<FEMapTier*>* tiers = mSelection.GetTiers())
        for (FEMapTier* tier : *tiers)
            for (FEMapHub* hub : tier->mHubs) {
                FEMapHubs::SetCompletedState(*hub);
                FEMapHubs::SetUnlockState(*hub);
            }
    // Restarted only if the group has moved on to some other script; a group still at INIT or
    // already fading in is left as it is.
    if (mMainGroup && !FE::Object::IsScriptSet(mMainGroup, FEHashUpper("FADE_IN")) &&
        !FE::Object::IsScriptSet(mMainGroup, FEHashUpper("INIT")))
        FE::Object::SetScript(mMainGroup, FEHashUpper("FADE_IN"), true);
}

void FEMapScreen::RestoreScreen(u32 hubKey) {
    FE::Object::SetScript(mPackageName, FEHashUpper("DIM_PANEL"), FEHashUpper("SHOW"), true);
    mSelection.MarkSelectionTime();
    RestoreHubs();
    // A key of 0, or one not among the loaded hubs, keeps the present selection.
    if (hubKey != 0) {
        if (FEMapHub* hub = mSelection.FindHub(hubKey)) {
            if (FEMapHub* old = SelectedHub()) FEMapHubs::UnHighlight(*old);
            mSelection.Select(hub);
            HubHighlighted(*hub);
            // The hub is already selected, so this call chooses nothing; it places map and popup
            // for it at once, without animation.
            SelectInitialHub(false, false);
        }
    }
    ShowNavigation();
}

void FEMapScreen::SelectInitialHub(bool animatePan, bool animateZoom) {
    if (SelectedHub() == nullptr) {
        const FEHubMapStateManager* flow = FEHubMapStateManager::sInstance;
        FEMapHub* initial = flow ? flow->GetInitialHub() : nullptr;
        // The flow's hub is accepted only if it belongs to the tiers loaded here.
        if (initial && mSelection.FindTierOf(initial)) {
            mSelection.Select(initial);
        } else if (std::vector<FEMapTier*>* tiers = mSelection.GetTiers(); tiers && !tiers->empty()) {
            // Without a key hub the walk ends on the tier's last hub. A hub
            // the package has no objects for is passed over: there is nothing
            // to highlight, and the stick could not leave it.
            const FEMapTier* first = tiers->front();
            for (FEMapHub* hub : first->mHubs) {
                if (hub->mHubObject == nullptr) continue;
                mSelection.Select(hub);
                if (hub->mData.mKey == first->mFeaturedHubKey) break;
            }
        }
    }
    FEMapHub* hub = SelectedHub();
    if (hub == nullptr) return;
    int mode = kPopupDetails;
    // A hub that can only be previewed gets the short popup. If the details were open they are
    // closed first, and the display mode is then set after the popup has its new hub.
    if (hub->mState & FEMapHub::kPreviewOnly) {
        mode = kPopupShort;
        SetDetailsDisplay(false);
    }
    SetMapPanZoom(animatePan, animateZoom);
    HubHighlighted(*hub);
    UpdatedDetailsForSelectedHub();
    if (mPopup) mPopup->SetDisplayMode(u8(mode));
    UpdateTierButtons();
    // Placed where the pan and zoom are going, so it does not trail the first frames.
    if (mStreamer) {
        bVector2 pan;
        float zoom = 1.0f;
        GetDesiredPanZoom(mPanGroup > 0 ? mPanGroup : 1, mSelection.IsCareerMap(), pan, zoom);
        // The popup is given the pan less one half: career group 1, at (1.36, 0.5), is passed as
        // (0.86, 0.0).
        PlacePopup(bVector2(zoom, zoom), bVector2(pan.x - 0.5f, pan.y - 0.5f));
    }
}

// Needs a selected hub and tier, which a successful StepTier guarantees; old may be null.
void FEMapScreen::UpdateForNewTier(FEMapHub* old) {
    FEMapHub* hub = SelectedHub();
    if (old) FEMapHubs::UnHighlight(*old);
    HubHighlighted(*hub);
    UpdatedDetailsForSelectedHub();
    SetMapPanZoom(true, true);
    UpdateTierButtons();
    if (FEStateManager::sTrace)
        OSReport("fe: map: tier %d, hub %02u selected\n", int(mSelection.GetSelectedTier()->mNumber),
                 unsigned(hub->mData.mLocation));
}

bool FEMapScreen::NextTier() {
    // Kept from before the step so that its highlight can be removed. If the step fails StepTier
    // has already played its sound and nothing else changes.
    FEMapHub* old = SelectedHub();
    if (!mSelection.StepTier(true)) return false;
    UpdateForNewTier(old);
    return true;
}

bool FEMapScreen::PrevTier() {
    FEMapHub* old = SelectedHub();
    if (!mSelection.StepTier(false)) return false;
    UpdateForNewTier(old);
    return true;
}

void FEMapScreen::UpdateTierButtons() {
    const bool prev = mSelection.FindPrevTier() != nullptr, next = mSelection.FindNextTier() != nullptr;
    if (FEStateManager::sTrace) OSReport("fe: map: tier arrows %s %s\n", prev ? "L1" : "-", next ? "R1" : "-");
    FE::Object::SetScript(mPackageName, FEHashUpper("L1"), FEHashUpper(prev ? "ENABLE" : "DISABLE"), true);
    FE::Object::SetScript(mPackageName, FEHashUpper("R1"), FEHashUpper(next ? "ENABLE" : "DISABLE"), true);
    // The arrows show only if there is a tier to go to and the details do not cover the map; L1
    // and R1 are still enabled one by one above.
    QueueMessage((prev || next) && !IsDetailsShown() ? kMsgTierArrowsOn : kMsgTierArrowsOff);
}

void FEMapScreen::ChangePopopWindowMode() {
    if (mPopup == nullptr) return;
    // Switches between short and details; a hidden popup goes to short. On that way the mode
    // changes before UpdateTierButtons, which asks whether the details are shown.
    if (mPopup->GetMode() == kPopupShort) {
        QueueMessage(kMsgTierArrowsOff);
        mPopup->SetDisplayMode(kPopupDetails);
    } else {
        mPopup->SetDisplayMode(kPopupShort);
        UpdateTierButtons();
    }
}

void FEMapScreen::SetDetailsDisplay(bool show) {
    if (!show) {
        QueueMessage("HIDE_DETAILS");
        // ChangePopopWindowMode is a toggle, so without this check hiding details that are already
        // closed would open them.
        if (IsDetailsShown()) ChangePopopWindowMode();
        return;
    }
    QueueMessage("SHOW_DETAILS");
    if (const FEMapHub* hub = SelectedHub()) {
        // Select is hidden for a preview-only hub unless accept still does something there: the
        // garage and custom slots are preview-only too, yet they keep the button.
        const bool hide = (hub->mState & FEMapHub::kPreviewOnly) && !(hub->mState & (FEMapHub::kGarage | FEMapHub::kCustom));
        QueueMessage(hide ? "HIDE_SELECT" : "SHOW_SELECT");
    }
}

void FEMapScreen::ShowNavigation() {
    QueueMessage("SHOW_BACK");
    // A preview-only hub gets back alone here; select and details are not sent for it.
    if (!IsPreviewOnlyHubSelected()) {
        QueueMessage("SHOW_SELECT");
        QueueMessage("SHOW_DETAILS");
    }
    if (!IsDetailsShown()) QueueMessage(kMsgTierArrowsOn);
}

void FEMapScreen::HideNavigation() {
    QueueMessage("HIDE_SELECT");
    QueueMessage("HIDE_BACK");
    QueueMessage("HIDE_DETAILS");
    QueueMessage(kMsgTierArrowsOff);
}
