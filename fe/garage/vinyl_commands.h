// The vinyl-layer edits the garage holds until checkout: delete a layer, move
// one up or down, put a vinyl into one. Each names its layer by the index it
// has when the command runs, so a list replays in order on every preview car
// and, at checkout, on the record.
#pragma once
#include "fe/garage/car_customize.h"
#include "fe/garage/vinyl_part.h"
#include "fe/garage/part_camera_format.h"

class DeleteLayerCommand : public VinylCommandInvoker::Command {
public:
    DeleteLayerCommand(int layer, bool decal) : mLayer(layer), mDecal(decal) {}
    void Execute(RideInfo* ride) override;
    void Execute(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;

private:
    int mLayer;
    bool mDecal;
};

class MoveLayerCommand : public VinylCommandInvoker::Command {
public:
    MoveLayerCommand(int layer, bool up, bool decal) : mLayer(layer), mUp(up), mDecal(decal) {}
    void Execute(RideInfo* ride) override;
    void Execute(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;

private:
    int mLayer;
    bool mUp;
    bool mDecal;
};

class EditLayerCommand : public VinylCommandInvoker::Command {
public:
    explicit EditLayerCommand(const VinylSelectablePart& part) : mPart(part) {}
    void Execute(RideInfo* ride) override;
    void Execute(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    const VinylSelectablePart& GetPart() const { return mPart; }

private:
    VinylSelectablePart mPart; // the command's own copy
};

// The "customization" figures the vinyl screens read; the attribute system's
// zero default stands in for a missing one.
namespace VinylCustomization {
using namespace VinylCustomizationKeys;
int LayerPrice();
// False (out unchanged) without the collection.
bool HoldTime(float& out);
bool Angles(float out[4]);
// The camera of a region: the collection key of the last vinylRegionData
// element naming it; of the full body: the first element of its attribute.
bool RegionCamera(u32 regionNameHash, u32& key);
bool FullBodyCamera(u32& key);
} // namespace VinylCustomization
