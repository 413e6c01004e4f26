// A custom paint: a paint group and a swatch from the part database with the
// saturation and value sliders, turned into a light material of its own by
// blending the materials the two parts name.
#pragma once
#include "cars/data/car_part_db.h"

class eLightMaterial;
struct eLightMaterialRecord;

struct CarPaintPartRecord {
    DBCarPart* mGroup = nullptr;
    DBCarPart* mSwatch = nullptr;
    float mSaturation = 0.0f; // unclamped
    float mValue = 0.0f;      // unclamped
};

class CarPaintPart {
public:
    CarPaintPart() = default;
    ~CarPaintPart();
    CarPaintPart(const CarPaintPart&) = delete;
    CarPaintPart& operator=(const CarPaintPart&) = delete;

    // False, with only valid cleared, when either part is null.
    bool SetUpCarPartColor(DBCarPart* group, DBCarPart* swatch, float saturation, float value);
    // False and no material when any of the four named materials is missing.
    bool CreateCustomPaintLightMaterial(DBCarPart* group, DBCarPart* swatch, float saturation, float value);
    // Drops the material; valid keeps its value.
    void Clear();
    eLightMaterial* GetLightMaterial() const { return mLightMaterial; }
    bool IsValid() const { return mValid != 0; }
    const CarPaintPartRecord& GetRecord() const { return mRecord; }

    // Null out-pointers are skipped.
    void GetCarPartColor(DBCarPart** group, DBCarPart** swatch, float* saturation, float* value);
    void GetCarPartColor(const DBCarPart** group, const DBCarPart** swatch, float* saturation, float* value) const;

private:
    eLightMaterial* mLightMaterial = nullptr; // owned
    CarPaintPartRecord mRecord;
    u8 mValid = 0;
};
