// The vinyl layer list: its rows, the layer moves and deletes it records as
// commands, and the cash and layer price it shows.
#include "fe/garage/vinyl_layer_list.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/customize_flow.h"
#include "fe/garage/vinyl_commands.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"

#include <cstdio>

// Set by the constructor and cleared by the destructor; the flow tests it for null because it can
// run while no list is up.
FeLayerManagement* FeLayerManagement::sInstance = nullptr;

namespace {

u32 LayerListHash(const char* name) { return FEHashUpper(name); }

} // namespace

// ---- Rows ----

VinylArraySlot::VinylArraySlot(const char* package, int row) : ArraySlot(nullptr), mPackage(package) {
    // Rows are numbered from 1 in the package, so row 1 looks for LIST_MASTER_1, LIST_HEADER_1 and
    // LIST_DATA_1.
    char name[32];
    std::snprintf(name, sizeof name, "LIST_MASTER_%d", row);
    mObject = FE::Object::FindObject(package, LayerListHash(name));
    std::snprintf(name, sizeof name, "LIST_HEADER_%d", row);
    mHeader = LayerListHash(name);
    std::snprintf(name, sizeof name, "LIST_DATA_%d", row);
    mData = LayerListHash(name);
}

void VinylArraySlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    // A row without a vinyl datum, null included, gets the base update and keeps its texts.
    auto* row = dynamic_cast<VinylArrayDatum*>(datum);
    if (row == nullptr) return;
    if (row->mLayer < 0) {
        FE::String::Printf(mPackage, mHeader, "");
        VinylScreens::SetText(mPackage, mData, FeLayerManagement::kNewLayerText);
        if (selected) VinylScreens::Queue(mPackage, LayerListHash("SHOW_SOME_PROMPTS"));
        return;
    }
    const char* format = Localize::GetLocalizedString(FeLayerManagement::kLayerHeaderFormat);
    // Layers count from 0 but are shown from 1, so layer 0 reads as 1. A plain number is printed
    // if the localized format is missing.
    FE::String::Printf(mPackage, mHeader, format ? format : "{0:d}", {FE::String::LocArg::Int(row->mLayer + 1)});
    const FECustomizeStateManager* flow = FECustomizeStateManager::sInstance;
    const bool decal = flow && flow->IsDecalMode();
    // A decal is listed by its own name, a vinyl by the group it belongs to.
    VinylScreens::SetText(mPackage, mData,
                          decal ? gCarCustomizeManager.GetVinylLayerNameHash(row->mLayer, true)
                                : gCarCustomizeManager.GetVinylLayerGroupHash(row->mLayer, false));
    if (selected) VinylScreens::Queue(mPackage, LayerListHash("SHOW_ALL_PROMPTS"));
}

// ---- The screen ----

FeLayerManagement::FeLayerManagement(ScreenConstructorData* data) : ArrayScrollerMenu(data, 1, kRows, true, false) {
    for (int row = 1; row <= kRows; ++row) AddSlot(new VinylArraySlot(mPackageName, row));
    sInstance = this;
    FE::Object::SetScript(mPackageName, 0x3A2AABBAu, LayerListHash("HIDE"), true);
    FE::Object::SetScript(mPackageName, 0x3F8644CAu, LayerListHash("HIDE"), true);
}

FeLayerManagement::~FeLayerManagement() {
    // A newer list may have registered itself before this one is destroyed; its pointer must
    // survive.
    if (sInstance == this) sInstance = nullptr;
}

// Rebuilds the rows from the current layers, newest first below the new-layer row. With three
// layers, row 1 holds layer 2 and row 3 holds layer 0. Old rows are cleared first, so it can be
// called again after an edit.
void FeLayerManagement::Setup(bool decal, int row) {
    ClearData();
    mDecal = decal;
    mLayerCount = gCarCustomizeManager.GetNumVinylLayers(decal);
    int position = 0;
    AddDatum(new VinylArrayDatum(-1));
    if (mLayerCount > 0) {
        for (int layer = mLayerCount - 1; layer >= 0; --layer) AddDatum(new VinylArrayDatum(layer));
        VinylScreens::Queue(mPackageName, LayerListHash("SHOW_ALL_PROMPTS"));
        char name[16];
        // The set number includes the new-layer row: three layers ask for SET_4.
        std::snprintf(name, sizeof name, "SET_%d", mLayerCount + 1);
        VinylScreens::Queue(mPackageName, LayerListHash(name));
        position = row == -1 ? 0 : (row >= mLayerCount ? row - 1 : row);
    } else {
        VinylScreens::Queue(mPackageName, LayerListHash("SHOW_SOME_PROMPTS"));
        VinylScreens::Queue(mPackageName, kNoLayersMessage);
    }
    SetInitialPosition(position, -1);
    int cash = 0;
    gTheDALManager.GetInt(DALCareer::kCash, cash);
    VinylScreens::SetNumber(mPackageName, LayerListHash("CASH_DATA"), cash);
    // The price shown is that of the commands still waiting for this kind, so it changes as edits
    // are added.
    VinylScreens::SetNumber(mPackageName, kCostString, gCarCustomizeManager.GetVinylCommands().GetCost(decal));
    RefreshHeader();
}

// Gives -3 for a row that does not exist, which keeps it apart from the -1 of the new-layer row.
int FeLayerManagement::GetRowLayer(int row) {
    const auto* d = dynamic_cast<const VinylArrayDatum*>(GetDatumAt(row));
    return d ? d->mLayer : -3;
}

int FeLayerManagement::GetCurrentLayer() const {
    const auto* d = dynamic_cast<const VinylArrayDatum*>(GetCurrentDatum());
    return d ? d->mLayer : -1;
}

bool FeLayerManagement::GetHasNoLayers() {
    // Before Setup has run there is no count, and mDecal is not set either, so the mode is taken
    // from the flow.
    if (mLayerCount == kNotCounted) {
        const FECustomizeStateManager* flow = FECustomizeStateManager::sInstance;
        mLayerCount = gCarCustomizeManager.GetNumVinylLayers(flow && flow->IsDecalMode());
    }
    return mLayerCount == 0;
}

// The caller must make sure a layer is highlighted, since the index is not checked here. The
// command goes in before the preview reset and the rebuild, so both work from the shortened list.
void FeLayerManagement::DeleteCurrentLayer() {
    const int layer = GetCurrentLayer();
    gCarCustomizeManager.GetVinylCommands().Add(new DeleteLayerCommand(layer, mDecal));
    gCarCustomizeManager.ResetPreview(true);
    Setup(mDecal, layer);
}

void FeLayerManagement::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
    // Moving needs at least one layer; this also stops a list that has not been counted yet.
    if (mLayerCount <= 0) return;
    const FEStateManager::ePadButton b = FEStateManager::TranslateFEButtonHash(message);
    // Releases are ignored so that one pull of a trigger moves a layer once.
    if (FEStateManager::IsReleaseHash(message)) return;
    const int r = GetCurrentIndex();
    if (b == FEStateManager::kLTrigger) {
        // Row 1 already holds the highest layer and row 0 holds none, so neither can go up.
        if (r <= 1) {
            FESound::Play(kSoundTop);
            return;
        }
        FESound::Play(kSoundUp);
        gCarCustomizeManager.GetVinylCommands().Add(new MoveLayerCommand(GetCurrentLayer(), true, mDecal));
        gCarCustomizeManager.ResetPreview(true);
        // The cursor follows the layer: with three layers, layer 0 on row 3 becomes layer 1 on row
        // 2.
        Setup(mDecal, r - 1);
    } else if (b == FEStateManager::kRTrigger) {
        // The new-layer row holds no layer: nothing moves and no command is kept.
        if (r < 1) return;
        // The last row is layer 0, the lowest. With three layers there are four rows, so the limit
        // is row 3.
        if (r >= CountData() - 1) {
            FESound::Play(kSoundBottom);
            return;
        }
        FESound::Play(kSoundDown);
        gCarCustomizeManager.GetVinylCommands().Add(new MoveLayerCommand(GetCurrentLayer(), false, mDecal));
        gCarCustomizeManager.ResetPreview(true);
        Setup(mDecal, r + 1);
    }
}
