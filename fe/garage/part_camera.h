// The camera a customisation list frames the garage car with: the fecameras
// key the "customization" collection gives a car slot, or the all wheels.
#pragma once
#include "platform/os_types.h"

// The key of the last element naming the slot; 0 when none does (or the
// collection is missing).
u32 FECustomizePartCameraKey(int slot);
// The key of the element named "WHEEL_ALL"; 0 without one.
u32 FECustomizeAllWheelsCameraKey();
// The paint screen's camera: the key of the last "paint_camera" element
// naming the swatch slot (slot -1: the element "WHEEL_SPOKE_ALL_PAINT_SWATCH"); 0 when none does.
u32 FECustomizePaintCameraKey(int slot);
