// What the garage's car flows (the car lot, my cars) ask of the flows and
// data above them: the customisation flow they hand a car to, and the few
// facts about a stock car the car database does not keep. Every entry may be
// empty; the fallback is named beside it. Filled from above (the career map
// flow installs the customisation), replaced in tests.
#pragma once
#include "platform/os_types.h"
#include "save/cardb/vehicle_commands.h"

#include <vector>

class FEStateManager;

struct FEGarageFlowCalls {
    // Customisation of a car (0: the career's current one); fromCarLot is set
    // for a car just bought. Empty: a flow that hands back 0 at once.
    FEStateManager* (*mCreateCustomize)(FEStateManager* parent, u32 handle, bool fromCarLot, bool fromGarageHub) = nullptr;
    // The stock cars the car lot lists; empty: the data layer's list (GetStockCars).
    void (*mStockCars)(std::vector<DALVehicleCommands::CarInfo>& out) = nullptr;
    // A stock car's manufacturer name, compared to sort the car lot (null
    // reads as ""); empty: the car record's maker (FECarRecord::GetManufacturerName).
    const char* (*mManufacturerName)(u32 handle) = nullptr;
    // A stock car's tier picture number for grip (1-4); empty: the data
    // layer's rating of its vehicle with stock parts.
    int (*mCarTier)(u32 handle) = nullptr;
    // A development build allows the debug car browser; empty: no build does.
    bool (*mDebugCarBrowserAllowed)() = nullptr;
    // A vehicle the debug car browser can show (its collision geometry and
    // vehicle list are there); empty: every vehicle that opens.
    bool (*mDebugCarUsableVehicle)(u32 pvehicleKey) = nullptr;
};
inline constinit FEGarageFlowCalls gFEGarageFlowCalls;

// The customisation flow of gFEGarageFlowCalls, or its least form.
FEStateManager* FEGarageCreateCustomize(FEStateManager* parent, u32 handle, bool fromCarLot, bool fromGarageHub);
