// The hardware lighting modes: the GX colour channels and lights for lit
// cars, smoke and unlit geometry, with a cache of the last mode set so that a
// repeated set-up costs nothing.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class View;
struct eLightContext;
struct eLightMaterialRecord;

enum eHWLightingMode : int {
    HWLIGHTING_NONE = -1, // nothing valid set
    HWLIGHTING_UNLIT = 0,
    HWLIGHTING_CAR_CPU_VDOTN = 2,
    HWLIGHTING_CAR_HW_VDOTN = 3,
    HWLIGHTING_SMOKE = 5,
};
extern int CurrentHWLightingMode;
extern u8 ShaperLight0Color[4]; // the key light as last set by a car mode (R, G, B; A not meaningful)

// The material is not used; view may be null (the view matrix is then the identity).
void eLight_CarLighting_CPU_VDotN(View* view, eLightContext* context, eLightMaterialRecord* material, const bMatrix4* model);
void eLight_CarLighting_HW_VDotN(View* view, eLightContext* context, eLightMaterialRecord* material, const bMatrix4* model);
void eLight_Smoke_Lighting(View* view, eLightContext* context, eLightMaterialRecord* material, const bMatrix4* model);
void eLight_NoLighting(bool force);
