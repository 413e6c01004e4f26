// Fuzz target: a saved customisation record of arbitrary bytes. The save
// check runs first; then the raw record is rebuilt into a ride as if the
// check were skipped, and the ride must stay in range either way.
#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VehicleCustomizations checked;
    char fault[128];
    const bool ok = VehicleCustomizations::FromSaved(data, size, checked, fault, int(sizeof fault));
    if (size != sizeof(VehicleCustomizations)) {
        if (ok) std::abort();
        return 0;
    }
    VehicleCustomizations raw;
    std::memcpy(static_cast<void*>(&raw), data, sizeof raw);
    static RideInfo sRide; // one ride: building a ride is the costly part
    for (const VehicleCustomizations* c : {&checked, &raw}) {
        sRide.Init(1, 0, 0, 0, 0, nullptr);
        c->WriteTo(&sRide);
        if (sRide.GetNumVinylLayers() > 20 || sRide.GetNumDecalLayers() > 20) std::abort();
        if (!std::isfinite(sRide.RideHeight()) || sRide.RideHeight() < 0.0f || sRide.RideHeight() > 1.0f) std::abort();
        for (int r = 0; r < AutoSculpt::kNumRegions; ++r)
            for (int z = 0; z < AutoSculptRegion::kNumZones; ++z) {
                const float a = sRide.GetAutoSculpt().GetSculptZoneAmount(r, z);
                if (!(a >= 0.0f && a <= 1.0f)) std::abort();
            }
        // Packing the rebuilt ride again gives a record in range (its car
        // type aside: no car database is loaded here).
        VehicleCustomizations again;
        again.ReadFrom(&sRide);
        again.SetCarType(0);
        if (!again.Check(fault, int(sizeof fault))) std::abort();
    }
    return 0;
}
