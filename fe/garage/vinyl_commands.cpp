// The vinyl-layer commands, the invoker's count and price of their layers,
// and the "customization" figures the vinyl screens read.
#include "fe/garage/vinyl_commands.h"

#include "cars/data/ride_info.h"
#include "fe/garage/part_camera_format.h"
#include "save/cardb/car_customization_record.h"
#include "sim/attrib/attrib.h"

#include <memory>

namespace {

// Applies layer deletions, moves and edits either to a RideInfo or to one blueprint of a
// customization record, with mDecal choosing between decal and vinyl layers for deletes and moves.
// The invoker runs its commands on a temporary ride to count the resulting layers, and multiplies
// that count by the layer price. The price, hold time, angles and camera keys are read from one
// attribute collection, looked up again on each call.
VehicleCustomizations* VinylBlueprint(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    // Both ends are checked because the number indexes the record's blueprints; callers treat the
    // null result as nothing to do.
    if (record == nullptr || int(blueprint) < 0 || int(blueprint) >= FECarCustomizationRecord::kNumBlueprints)
        return nullptr;
    return record->GetBlueprint(int(blueprint));
}

const Attrib::Collection* VinylCustomizationCollection() {
    return Attrib::FindCollection(PartCameraKeys::kFrontEndClass, PartCameraKeys::kCustomization);
}

} // namespace

void DeleteLayerCommand::Execute(RideInfo* ride) {
    if (ride == nullptr) return;
    if (mDecal) ride->DeleteDecalLayer(mLayer);
    else ride->DeleteVinylLayer(mLayer);
}

void DeleteLayerCommand::Execute(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    VehicleCustomizations* bp = VinylBlueprint(record, blueprint);
    if (bp == nullptr) return;
    if (mDecal) bp->DeleteDecalLayer(mLayer);
    else bp->DeleteVinylLayer(mLayer);
}

void MoveLayerCommand::Execute(RideInfo* ride) {
    if (ride == nullptr) return;
    if (mDecal) ride->MoveDecalLayer(mUp, mLayer);
    else ride->MoveVinylLayer(mUp, mLayer);
}

void MoveLayerCommand::Execute(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    VehicleCustomizations* bp = VinylBlueprint(record, blueprint);
    if (bp == nullptr) return;
    if (mDecal) bp->MoveDecalLayer(mUp, mLayer);
    else bp->MoveVinylLayer(mUp, mLayer);
}

void EditLayerCommand::Execute(RideInfo* ride) {
    if (ride) mPart.Install(ride);
}

void EditLayerCommand::Execute(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    // The blueprint pointer serves only as a validity check here, as Install takes the record and
    // the number themselves.
    if (VinylBlueprint(record, blueprint)) mPart.Install(record, blueprint);
}

// ---- The invoker's layers ----

int VinylCommandInvoker::GetNumLayers(bool decal) {
    // A ride is large: made on the heap, only when the list's screen asks.
    auto ride = std::make_unique<RideInfo>();
    // Layers are counted on the ride after the commands have run, so the result is not simply the
    // number of commands.
    ExecuteCommands(ride.get());
    return decal ? ride->GetNumDecalLayers() : ride->GetNumVinylLayers();
}

// Three layers at a price of 200 cost 600. A missing collection makes the price, and so the cost,
// 0.
int VinylCommandInvoker::GetCost(bool decal) { return GetNumLayers(decal) * VinylCustomization::LayerPrice(); }

// ---- "customization" ----

int VinylCustomization::LayerPrice() {
    const Attrib::Collection* c = VinylCustomizationCollection();
    if (c == nullptr) return 0;
    const Attrib::Instance customization(c);
    int price = 0;
    customization.Get(kLayerPrice).Get<int>(0, price);
    return price;
}

// False means the collection was not found, and out is then left as it was. On true, out has been
// written, with 0 if Get left v untouched.
bool VinylCustomization::HoldTime(float& out) {
    const Attrib::Collection* c = VinylCustomizationCollection();
    if (c == nullptr) return false;
    const Attrib::Instance customization(c);
    float v = 0.0f;
    customization.Get(kHoldTime).Get<float>(0, v);
    out = v;
    return true;
}

bool VinylCustomization::Angles(float out[4]) {
    const Attrib::Collection* c = VinylCustomizationCollection();
    if (c == nullptr) return false;
    const Attrib::Instance customization(c);
    for (int i = 0; i < 4; ++i) {
        // Reset for each angle, so a value Get does not supply becomes 0 instead of repeating the
        // previous angle.
        float v = 0.0f;
        customization.Get(kAngleKeys[i]).Get<float>(0, v);
        out[i] = v;
    }
    return true;
}

// True means only that the collection exists. The key is written on a match alone, so a caller
// should preset it to tell whether the region was found.
bool VinylCustomization::RegionCamera(u32 regionNameHash, u32& key) {
    const Attrib::Collection* c = VinylCustomizationCollection();
    if (c == nullptr) return false;
    const Attrib::Instance customization(c);
    const Attrib::Attribute regions = customization.Get(kRegionCameras);
    for (unsigned i = 0; i < regions.GetLength(); ++i) {
        const auto* e = static_cast<const VinylRegionCameraEntry*>(regions.GetElementPointer(i));
        // The scan does not stop at a match, so the last one wins: if entries 0 and 2 both match,
        // the key comes from entry 2.
        if (e != nullptr && e->mRegionNameHash == regionNameHash) key = e->mCameraKey;
    }
    return true;
}

bool VinylCustomization::FullBodyCamera(u32& key) {
    const Attrib::Collection* c = VinylCustomizationCollection();
    if (c == nullptr) return false;
    const Attrib::Instance customization(c);
    const Attrib::Attribute body = customization.Get(kFullBodyCamera);
    // Only element 0 is used and its region hash is not compared. A null element leaves key
    // unchanged, yet the result is still true.
    if (const auto* e = static_cast<const VinylRegionCameraEntry*>(body.GetElementPointer(0))) key = e->mCameraKey;
    return true;
}
