// A saved customisation record handed to the car code.
#include "save/customization_record.h"

constinit SaveCalls::RecordCalls SaveCalls::gRecordCalls;

bool FECustomizationRecord::WriteRecordIntoRide(RideInfo* ride) const {
    if (ride == nullptr || SaveCalls::gRecordCalls.mWriteRecordIntoRide == nullptr) return false;
    return SaveCalls::gRecordCalls.mWriteRecordIntoRide(mCustomizations, sizeof mCustomizations, mFastVinyl, ride);
}
