// A saved customisation record: the car's packed customisation (1,920 bytes,
// kept as the save stores them) and the garage's fast-vinyl flag. Turning it
// into a car as built is the car code's; it installs that call from above.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

class RideInfo;

class FECustomizationRecord {
public:
    static constexpr size_t kCustomizationsSize = 1920;

    // Set while the garage edits a vinyl: the car's skin is then composed
    // with flat previews of the open layers.
    void SetFastVinyl(bool on) { mFastVinyl = on ? 1 : 0; }
    bool IsFastVinyl() const { return mFastVinyl != 0; }

    // The packed bytes as read from a save or written by the garage.
    u8* Customizations() { return mCustomizations; }
    const u8* Customizations() const { return mCustomizations; }

    // Builds the ride from the record and sets its fast-vinyl value. False,
    // with the ride untouched, when the record fails its checks or no car
    // code is linked.
    bool WriteRecordIntoRide(RideInfo* ride) const;

private:
    u8 mCustomizations[kCustomizationsSize] = {};
    u8 mFastVinyl = 0;
};

namespace SaveCalls {
struct RecordCalls {
    // VehicleCustomizations::FromSaved, then WriteTo, then the fast-vinyl value.
    bool (*mWriteRecordIntoRide)(const u8* bytes, size_t size, u16 fastVinyl, RideInfo* ride) = nullptr;
};
// Constant-initialised, so the car code may fill it from a static constructor.
extern constinit RecordCalls gRecordCalls;
} // namespace SaveCalls
