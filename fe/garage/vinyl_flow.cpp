// The vinyl and decal states of the garage flow: the layer list, the vinyl
// choice, its colours, its placement and the commit that turns the edited
// layer into one edit command waiting for checkout.
#include "fe/garage/customize_flow.h"

#include "cars/data/ride_info.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/vinyl_colour_chooser.h"
#include "fe/garage/vinyl_commands.h"
#include "fe/garage/vinyl_layer_list.h"
#include "fe/garage/vinyl_select.h"
#include "fe/garage/vinyl_transform.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"

namespace {

constexpr int kVinylSoundAccept = 1, kVinylSoundBack = 2, kVinylSoundButton5 = 12;
constexpr int kVinylSoundNoLayers = 5, kVinylSoundLayerPick = 317, kVinylSoundVinylPick = 311;
constexpr u32 kVinylButtonPressed = 0x0C407210u, kVinylPickMessage = 0x7B6B89D7u;
constexpr u32 kVinylCarChanging = 0x293B0977u, kVinylCarShown = 0xF27CC04Bu;
constexpr u32 kVinylNoLayerText = 0x21F8BC91u;
// The accept button and a pointer press pick a row; other ways of selecting do not.
constexpr int kVinylPickAccept = 12, kVinylPickPointer = 14;

// The cast gives null both for an empty stack and for a top part that is no vinyl, so the accept
// path tests the result before asking what the vinyl allows.
VinylSelectablePart* TopVinyl() { return dynamic_cast<VinylSelectablePart*>(gCarCustomizeManager.GetTopPart(0)); }

// The chooser holds the flow's top part, which the flow is about to replace or delete.
void ReleaseVinylColours() {
    // Does nothing when the colour screen is not up, so the commit can call it from states that
    // have no chooser.
    if (FeVinylColourChooser* colours = FeVinylColourChooser::sInstance) colours->ReleasePart();
}

// Vinyls and decals are counted separately, so an index names a layer only together with the decal
// flag and the two are set as a pair. An index of -1 means no layer is open.
void OpenLayer(int layer, bool decal) {
    gCarCustomizeManager.mOpenLayer = layer;
    gCarCustomizeManager.mOpenLayerIsDecal = decal;
}

} // namespace

// The decal mode is stored first because the later vinyl states and the layer list read it.
// Without layers the list is skipped and the choice opens for index 0, the one the first layer
// will get.
void FECustomizeStateManager::EnterVinyls(bool decal) {
    mDecalMode = decal;
    if (gCarCustomizeManager.GetNumVinylLayers(decal) == 0) {
        mVinylLayer = 0;
        SwitchForward(kVinylSelectPackage, kStateVinylSelect, 1);
        return;
    }
    SwitchForward(kVinylListPackage, kStateVinyls, 1);
}

// Hands a newly built screen the layer or part it works on, according to the state the flow is
// already in. False means the state is not a vinyl one and nothing was touched; a vinyl state with
// no screen to prepare still gives true.
bool FECustomizeStateManager::VinylScreenConstructed(MenuScreen* screen) {
    const int s = mCurrentState;
    if (!IsVinylState(s)) return false;
    switch (s) {
    case kStateVinyls:
        // Back on the list no layer is being edited, so the open layer is cleared before the
        // preview is reset. The -1 given to Setup puts the cursor on the first row.
        OpenLayer(-1, false);
        gCarCustomizeManager.ResetPreview(false);
        if (FeLayerManagement* list = FeLayerManagement::sInstance) list->Setup(mDecalMode, -1);
        break;
    case kStateVinylSelect:
        OpenLayer(mVinylLayer, mDecalMode);
        if (FeVinylSelection* select = FeVinylSelection::sInstance) select->Setup(mVinylLayer, mDecalMode);
        break;
    case kStateVinylColourLayer:
    case kStateVinylColourNew:
        OpenLayer(mVinylLayer, mDecalMode);
        // A hook, when set, replaces the chooser's own setup. Either way the part passed is the
        // one on top of the stack, so colour changes land on the vinyl the flow will commit.
        if (gVinylScreenCalls.mColourChooserSetup) gVinylScreenCalls.mColourChooserSetup(screen, TopVinyl(), mDecalMode);
        else if (FeVinylColourChooser* colours = FeVinylColourChooser::sInstance) colours->SetupForLayer(TopVinyl(), mDecalMode);
        break;
    case kStateVinylMoveColouredLayer:
    case kStateVinylMoveColouredNew:
    case kStateVinylMoveLayer:
    case kStateVinylMoveNew:
        if (FeVinylTransform* move = FeVinylTransform::sInstance) move->SetupForLayer(TopVinyl(), mDecalMode);
        break;
    default: break;
    }
    return true;
}

// Tells the list and choice screens when the preview car starts or stops loading. The last notice
// is remembered, so a message is queued on a change and not on each tick; car state 0 counts as
// loading.
void FECustomizeStateManager::VinylScreenTick() {
    if (mCurrentState != kStateVinyls && mCurrentState != kStateVinylSelect) return;
    const FeGarageMain* garage = FeGarageMain::spInstance;
    if (garage == nullptr) return;
    const bool loading = garage->GetCarState() == 0;
    if (loading == mLoadingNoticeShown) return;
    mLoadingNoticeShown = loading;
    VinylScreens::Queue(mPackageName, loading ? kVinylCarChanging : kVinylCarShown);
}

// True means the selection was consumed. In the other vinyl states it is swallowed without effect,
// because those screens go on through the accept button.
bool FECustomizeStateManager::VinylOptionSelected(int button) {
    if (mCurrentState != kStateVinyls) return IsVinylState(mCurrentState);
    if (button != kVinylPickAccept && button != kVinylPickPointer) return true;
    Sound(kVinylSoundAccept);
    FeLayerManagement* list = FeLayerManagement::sInstance;
    const int layer = list ? list->GetCurrentLayer() : -1;
    // A negative layer is the new-layer row, or no list at all. The layer count doubles as the
    // index of the next layer: with layers 0 to 2 present, n is 3 and the choice opens for layer
    // 3. At the maximum a dialog comes up and mVinylLayer keeps its value.
    if (layer < 0) {
        const int n = gCarCustomizeManager.GetNumVinylLayers(mDecalMode);
        if (n < RideInfo::GetMaxVinylLayers()) {
            mVinylLayer = n;
            SwitchForward(kVinylSelectPackage, kStateVinylSelect, 1);
        } else {
            ShowDialog(kStateVinylNoLayer);
        }
        return true;
    }
    mVinylLayer = layer;
    // The part returned belongs to this method until ReplaceTopPart takes it over, so the refusal
    // branch has to delete it.
    VinylSelectablePart* part = gCarCustomizeManager.GetPreviewCarVinylPart(layer, mDecalMode);
    if (part == nullptr) return true;
    if (!part->IsVinylEditable()) {
        delete part;
        ShowDialog(kStateVinylNotEditable);
        return true;
    }
    const bool colourable = part->IsVinylColourable();
    gCarCustomizeManager.ReplaceTopPart(part, 0);
    // An existing layer skips the vinyl choice. The Layer states entered here send the player back
    // to the list, where the New states go back to the choice.
    if (colourable) SwitchForward(kVinylColourPackage, kStateVinylColourLayer, 1);
    else SwitchForward(kVinylModifyPackage, kStateVinylMoveLayer, 1);
    return true;
}

// Turns the top part into an edit command and returns to the list. The command copies the part, so
// the popped one is deleted here. The command is added before the preview is reset, so that the
// reset car can show it; clones left under the top part go with the stack. Without a vinyl on top
// no command is added, but the flow still returns to the list.
void FECustomizeStateManager::CommitVinyl() {
    ReleaseVinylColours();
    if (ISelectablePart* top = gCarCustomizeManager.PopTopPart(0)) {
        if (auto* vinyl = dynamic_cast<VinylSelectablePart*>(top))
            gCarCustomizeManager.GetVinylCommands().Add(new EditLayerCommand(*vinyl));
        delete top;
    }
    gCarCustomizeManager.ClearPreviewPartStack(0);
    gCarCustomizeManager.ResetPreview(false);
    SwitchForward(kVinylListPackage, kStateVinyls, 1);
}

// The placement screen points at the top part, so this has to run before that part is popped or
// deleted.
void FECustomizeStateManager::LeaveVinylTransform() {
    if (FeVinylTransform* move = FeVinylTransform::sInstance) move->ReleasePart();
}

// Going forward pushes a clone, so the next screen edits a copy and the part beneath keeps what
// the earlier screen left. A new colourable, placeable vinyl goes from choice to colours to
// placement; the commit then takes the top clone and clears the rest.
bool FECustomizeStateManager::VinylPadAccept() {
    const int s = mCurrentState;
    if (!IsVinylState(s)) return false;
    VinylSelectablePart* top = TopVinyl();
    switch (s) {
    case kStateVinylSelect:
        if (top && top->IsVinylColourable()) {
            gCarCustomizeManager.PushClonePart(0);
            SwitchForward(kVinylColourPackage, kStateVinylColourNew, 1);
        } else if (top && top->IsTransformable()) {
            gCarCustomizeManager.PushClonePart(0);
            SwitchForward(kVinylModifyPackage, kStateVinylMoveNew, 1);
        } else {
            // Reached by a vinyl with neither colours nor placement to change, and also when no
            // vinyl is on top.
            CommitVinyl();
        }
        Sound(kVinylSoundAccept);
        break;
    case kStateVinylColourLayer:
    case kStateVinylColourNew:
        ReleaseVinylColours();
        if (top && top->IsTransformable()) {
            gCarCustomizeManager.PushClonePart(0);
            SwitchForward(kVinylModifyPackage,
                          s == kStateVinylColourLayer ? kStateVinylMoveColouredLayer : kStateVinylMoveColouredNew, 1);
        } else {
            CommitVinyl();
        }
        FESound::Play("SOUND_CUST_PAINT_INSTALL");
        break;
    case kStateVinylMoveColouredLayer:
    case kStateVinylMoveColouredNew:
    case kStateVinylMoveLayer:
    case kStateVinylMoveNew:
        LeaveVinylTransform();
        CommitVinyl();
        FESound::Play("SOUND_CUST_VINYL_INSTALL");
        break;
    default: break;
    }
    return true;
}

// Undoes one step of the accept path. Where a clone was pushed on the way in, one part is popped
// and the one beneath is shown again; where an existing layer was opened straight from the list,
// the whole stack is cleared.
bool FECustomizeStateManager::VinylPadBack() {
    const int s = mCurrentState;
    if (!IsVinylState(s)) return false;
    CarCustomizeManager& m = gCarCustomizeManager;
    switch (s) {
    case kStateVinyls:
        OpenLayer(-1, false);
        m.ClearPreviewPartStack(0);
        m.ResetPreview(false);
        SwitchBack(kMenuPackage, kStateMenu, 1);
        break;
    case kStateVinylSelect:
        m.ClearPreviewPartStack(0);
        m.ResetPreview(false);
        OpenLayer(-1, false);
        // With no layers the list was skipped on the way in, so it is skipped on the way out too.
        if (m.GetNumVinylLayers(mDecalMode) == 0) SwitchBack(kMenuPackage, kStateMenu, 1);
        else SwitchBack(kVinylListPackage, kStateVinyls, 1);
        break;
    case kStateVinylColourLayer:
        ReleaseVinylColours();
        m.ClearPreviewPartStack(0);
        m.ResetPreview(false);
        SwitchBack(kVinylListPackage, kStateVinyls, 1);
        break;
    case kStateVinylColourNew:
        ReleaseVinylColours();
        LeaveVinylTransform();
        m.PopPart(0);
        m.ResetPreview(false);
        SwitchBack(kVinylSelectPackage, kStateVinylSelect, 1);
        break;
    case kStateVinylMoveColouredLayer:
    case kStateVinylMoveColouredNew:
        // Released before the pop, since the popped part is the one the screen holds. The part
        // beneath still has its colours but not the move.
        LeaveVinylTransform();
        m.PopPart(0);
        m.ResetPreview(false);
        SwitchBack(kVinylColourPackage, s == kStateVinylMoveColouredLayer ? kStateVinylColourLayer : kStateVinylColourNew,
                   1);
        break;
    case kStateVinylMoveLayer:
        LeaveVinylTransform();
        m.ClearPreviewPartStack(0);
        m.ResetPreview(false);
        SwitchBack(kVinylListPackage, kStateVinyls, 1);
        break;
    case kStateVinylMoveNew:
        LeaveVinylTransform();
        m.PopPart(0);
        m.ResetPreview(false);
        SwitchBack(kVinylSelectPackage, kStateVinylSelect, 1);
        break;
    case kStateVinylNotEditable: PopBack(kStateVinyls); break;
    // The refusal at the layer limit returns to the state that raised it; neither dialog touches
    // the part stack.
    case kStateVinylNoLayer: PopBack(mPreviousState); break;
    default: return true;
    }
    Sound(kVinylSoundBack);
    return true;
}

bool FECustomizeStateManager::VinylPadButton(int button) {
    const int s = mCurrentState;
    if (!IsVinylState(s) || button != 5) return false;
    if (s == kStateVinyls) {
        FeLayerManagement* list = FeLayerManagement::sInstance;
        // The new-layer row reports -1, so the button does nothing there and makes no sound.
        if (list && list->GetCurrentLayer() >= 0) {
            list->DeleteCurrentLayer();
            Sound(kVinylSoundButton5);
        }
    } else if (s >= kStateVinylMoveColouredLayer && s <= kStateVinylMoveNew) {
        // The range test above takes in whatever is numbered between its two ends, so the
        // placement states must stay consecutive in the enumeration.
        if (FeVinylTransform* move = FeVinylTransform::sInstance) move->ToggleMirror();
        Sound(kVinylSoundButton5);
    }
    return true;
}

bool FECustomizeStateManager::VinylShowDialog() {
    if (mCurrentState == kStateVinylNotEditable) {
        FEDialogScreen::ShowOk(Localize::GetLocalizedString(bStringHash("CUST_VINYL_NOT_EDITABLE")));
        return true;
    }
    if (mCurrentState == kStateVinylNoLayer) {
        FEDialogScreen::ShowOk(Localize::GetLocalizedString(kVinylNoLayerText));
        return true;
    }
    return false;
}

// The button's hash is ignored because both dialogs offer a single OK; the state alone decides
// where to go.
bool FECustomizeStateManager::VinylButtonPressed(u32) {
    if (mCurrentState == kStateVinylNotEditable) {
        PopForward(kStateVinyls);
        return true;
    }
    if (mCurrentState == kStateVinylNoLayer) {
        PopForward(mPreviousState);
        return true;
    }
    return false;
}

// Replaces the sound of a press or pick on the vinyl screens. The trigger is written only when the
// result is true, so on false the caller's value stands.
bool FECustomizeStateManager::VinylNotifySound(u32 message, int& trigger) {
    if (message != kVinylButtonPressed && message != kVinylPickMessage) return false;
    const int s = mCurrentState;
    if (s == kStateVinyls) {
        FeLayerManagement* list = FeLayerManagement::sInstance;
        trigger = list && list->GetHasNoLayers() ? kVinylSoundNoLayers : kVinylSoundLayerPick;
        return true;
    }
    if (s == kStateVinylSelect || s == kStateVinylColourLayer || s == kStateVinylColourNew) {
        trigger = kVinylSoundVinylPick;
        return true;
    }
    return false;
}
