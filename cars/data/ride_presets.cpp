// Filling a car as built from its type's front-end preset skin: the body
// paint and one full-car vinyl with its four colours.
#include "cars/data/car_attrib_internal.h"
#include "cars/data/preset_skins.h"
#include "cars/data/ride_info.h"

// Looks up a preset skin's parts by hash and puts them on the ride: the body paint goes to paint
// slot 0 and the vinyl to layer 0. Without a skin or a car record, or with a nonzero usage type,
// the ride is left untouched. Otherwise its old vinyl layers are removed even if the preset brings
// none.
void RideInfo::FillWithPreset(const PresetSkin* skin) {
    const CarTypeInfo* info = GetCarTypeInfo(mType);
    if (skin == nullptr || info == nullptr || CarAttrib::CarRecordOf(mType) == nullptr || info->mUsageType != 0) return;
    const CarPaintPartRecordPacked& paint = skin->mPaint;
    // A zero swatch hash means no custom paint, so the existing one is removed. If a given paint
    // cannot be built, the existing one stays.
    if (paint.mSwatchHash != 0) {
        DBCarPart* group =
            CarPartDB.GetFirstCarPart("VehicleCustomizations", mType, CARSLOTID_BODY_PAINT_GROUP, paint.mGroupHash, -1);
        DBCarPart* swatch = CarPartDB.GetFirstCarPart("VehicleCustomizations", mType, CARSLOTID_BODY_PAINT_SWATCH,
                                                      paint.mSwatchHash, -1);
        CarPaintPart built;
        if (built.SetUpCarPartColor(group, swatch, paint.mSaturation, paint.mValue)) SetCustomPaintInfo(0, &built);
    } else {
        SetCustomPaintInfo(0, nullptr);
    }
    DeleteAllVinylLayers();
    const VinylLayer& layer = skin->mVinyl;
    if (layer.mVinylHash == 0) return;
    const DBCarPart* vinyl = CarPartDB.GetFirstCarPart("FillWithPreset", mType, CARSLOTID_VECTORVINYL, layer.mVinylHash, -1);
    if (vinyl == nullptr) return;
    // The layer has to exist before the setters below can address it by index.
    InsertVinylLayer(0);
    SetVinylPart(0, vinyl);
    SetVinylTransform(0, layer.mTransform);
    for (int c = 0; c < 4; ++c) {
        const PresetVinylColour& colour = layer.mColours[c];
        const DBCarPart* hue = colour.mHue == 0 ? nullptr
                                                : CarPartDB.GetFirstCarPart("FillWithPreset", mType, CARSLOTID_VINYL_PAINT,
                                                                            colour.mHue, -1);
        SetVinylColorHuePart(0, c, hue);
        // A hue that is absent or not found also zeroes its saturation and brightness.
        SetVinylColorSaturation(0, c, hue ? colour.mSaturation : 0);
        SetVinylColorBrightness(0, c, hue ? colour.mBrightness : 0);
    }
}
