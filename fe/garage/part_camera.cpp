// Walks the "part_camera" elements of the frontend collection "customization".
#include "fe/garage/part_camera.h"

#include "cars/data/car_slots.h"
#include "fe/garage/part_camera_format.h"
#include "sim/attrib/attrib.h"

#include <cstring>

namespace {

// The last element whose name passes the test wins.
template <class Match>
u32 PartCameraFind(Match match, u32 array = PartCameraKeys::kPartCamera) {
    const Attrib::Collection* c = Attrib::FindCollection(PartCameraKeys::kFrontEndClass, PartCameraKeys::kCustomization);
    if (c == nullptr) return 0;
    const Attrib::Instance customization(c);
    const Attrib::Attribute cameras = customization.Get(array);
    u32 key = 0;
    for (unsigned i = 0; i < cameras.GetLength(); ++i) {
        const auto* e = static_cast<const PartCameraEntry*>(cameras.GetElementPointer(i));
        // Elements without data or without a name are skipped before the test runs, because the
        // tests pass the name on to strcmp or the slot lookup. The loop does not stop at a match,
        // so a later element replaces an earlier key.
        if (e != nullptr && e->mSlotName.Get() != nullptr && match(e->mSlotName.Get())) key = e->mCameraKey;
    }
    return key;
}

} // namespace

u32 FECustomizePartCameraKey(int slot) {
    // The disc names slots by text, so each name is turned into its slot id and compared with the
    // wanted one.
    return PartCameraFind([slot](const char* name) { return GetCarSlotIDFromName(name) == slot; });
}

u32 FECustomizeAllWheelsCameraKey() {
    return PartCameraFind([](const char* name) { return std::strcmp(name, PartCameraKeys::kAllWheels) == 0; });
}

u32 FECustomizePaintCameraKey(int slot) {
    // All spokes together have no single slot id, so a negative slot is matched by the element's
    // name instead. Both branches read the paint camera array, not the default one.
    if (slot < 0)
        return PartCameraFind([](const char* name) { return std::strcmp(name, PartCameraKeys::kAllSpokesPaint) == 0; },
                              PartCameraKeys::kPaintCamera);
    return PartCameraFind([slot](const char* name) { return GetCarSlotIDFromName(name) == slot; },
                          PartCameraKeys::kPaintCamera);
}
