/*
 * Blends the light material of a custom paint from four named materials and owns the result.
 * SetUpCarPartColor checks the two parts, has CreateCustomPaintLightMaterial build the material,
 * then records the parts and sliders for GetCarPartColor to hand back. The swatch names two
 * attributes of the group, and these name two of the materials, so a swatch works only with a
 * group that has both attributes.
 */
#include "cars/rendering/car_paint_part.h"

#include "foundation/base/name_hash.h"
#include "foundation/memory/heap_object.h"
#include "render/shading/light_material.h"

#include <algorithm>
#include <bit>

namespace {

// A missing attribute reads as 0.
u32 Word(const DBCarPart* part, u32 key) {
    const CarPartAttribute* a = part->GetAttribute(key);
    return a ? a->mValue : 0u;
}

} // namespace

CarPaintPart::~CarPaintPart() { Clear(); }

void CarPaintPart::Clear() {
    bDelete(mLightMaterial);
    // Nulling the pointer keeps a later Clear, the destructor's included, from deleting the
    // material twice.
    mLightMaterial = nullptr;
}

bool CarPaintPart::SetUpCarPartColor(DBCarPart* group, DBCarPart* swatch, float saturation, float value) {
    mValid = 0;
    if (group == nullptr || swatch == nullptr) return false;
    mValid = CreateCustomPaintLightMaterial(group, swatch, saturation, value) ? 1 : 0;
    // Recorded even if the blend failed, whereas a null part returns earlier and leaves the
    // previous record.
    mRecord = {group, swatch, saturation, value};
    return mValid != 0;
}

bool CarPaintPart::CreateCustomPaintLightMaterial(DBCarPart* group, DBCarPart* swatch, float saturation, float value) {
    Clear();
    // On the game's heap, below 4 GB: the car's solids point at the material
    // through their 32-bit material slots.
    mLightMaterial = bNew<eLightMaterial>(0);
    static const u32 kMat0 = bStringHash("MAT0"), kMat1 = bStringHash("MAT1"), kBlend = bStringHash("BLEND");
    static const u32 kMatNameA = bStringHash("MATNAMEA"), kMatNameB = bStringHash("MATNAMEB");
    const u32 a = Word(swatch, kMatNameA), b = Word(swatch, kMatNameB);
    // The attribute holds the bits of a float; a missing one reads as 0.0, which leaves la
    // unmixed.
    const float t = std::bit_cast<float>(Word(swatch, kBlend));
    const eLightMaterialRecord* l0 = elGetLightMaterial(Word(group, kMat0), 0);
    const eLightMaterialRecord* l1 = elGetLightMaterial(Word(group, kMat1), 0);
    const eLightMaterialRecord* la = elGetLightMaterial(Word(group, a), 0);
    const eLightMaterialRecord* lb = elGetLightMaterial(Word(group, b), 0);
    if (!l0 || !l1 || !la || !lb) {
        Clear();
        return false;
    }
    // Each step feeds the next, so the order matters. With la 30, lb 50, l0 10, l1 20 and 0.5 for
    // t and both sliders: 40, then 25, then 22.5.
    elInterpolateLightMaterial(mLightMaterial, la, lb, t);
    elInterpolateLightMaterial(mLightMaterial, l0, mLightMaterial, std::clamp(saturation, 0.0f, 1.0f));
    elInterpolateLightMaterial(mLightMaterial, l1, mLightMaterial, std::clamp(value, 0.0f, 1.0f));
    mLightMaterial->BuildData();
    return true;
}

void CarPaintPart::GetCarPartColor(DBCarPart** group, DBCarPart** swatch, float* saturation, float* value) {
    if (group) *group = mRecord.mGroup;
    if (swatch) *swatch = mRecord.mSwatch;
    if (saturation) *saturation = mRecord.mSaturation;
    if (value) *value = mRecord.mValue;
}

void CarPaintPart::GetCarPartColor(const DBCarPart** group, const DBCarPart** swatch, float* saturation,
                                   float* value) const {
    if (group) *group = mRecord.mGroup;
    if (swatch) *swatch = mRecord.mSwatch;
    if (saturation) *saturation = mRecord.mSaturation;
    if (value) *value = mRecord.mValue;
}
