// The body-sculpting flow: the sculpt screen for one sculptable part chosen
// in a part list (Accept buys the sculpt), or, from the customisation menu,
// the wind-tunnel view that walks the car's sculptable zones (front bumper,
// hood, spoiler) with the triggers, carting each zone's sculpt as it goes.
#pragma once
#include "cars/data/car_part_db.h"
#include "fe/ui/fe_state_manager.h"
#include "save/cardb/vehicle_commands.h"

class RideInfo;
class ISelectablePart;

class FEAutosculptStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "FE_Autosculpt.fng";
    static constexpr int kNumWindTunnelZones = 3;
    static constexpr u32 kSilentMessage = 0x610FB236u;
    // One wind-tunnel zone: the sculpt region whose active zones decide it,
    // its title, the car slot of its part and the state it is shown in.
    struct WindTunnelData {
        u32 mRegion, mZoneHash, mSlot, mState;
    };
    static const WindTunnelData kWindTunnelData[kNumWindTunnelZones];

    FEAutosculptStateManager(FEStateManager* parent, const DALVehicleCommands::CarInfo* car, bool fromMenu);
    ~FEAutosculptStateManager() override;
    const char* GetFlowName() const override { return "FEAutosculptStateManager"; }

    void Start() override;
    int HandleNotifySound(u32 message, int trigger) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;
    void HandleScreenConstructed(MenuScreen* screen) override;

    void SetupAutosculptScreen(u32 zoneHash);
    void ResetWindTunnelScreen();
    // The flow state of a part's slot; -1 for a slot that is not sculpted.
    static int GetAutosculptState(int slot);

    // Whether the wind-tunnel view has a zone to show for the car being customised.
    static bool HasAutosculptableParts();
    // Needs the garage scene: the zone's part exists and the garage car has
    // active zones in the zone's region.
    static bool IsZoneAutosculptable(RideInfo* ride, int zone);
    // The cart's part for the slot, else the ride's; null for none or an invalid one.
    static const DBCarPart* GetWindTunnelPart(RideInfo* ride, int slot);

    bool IsFromMenu() const { return mFromMenu; }
    int GetCurrentZone() const { return mCurrentZone; }
    int GetZoneCount() const { return mZoneCount; }
    bool IsZoneSculptable(int zone) const { return zone >= 0 && zone < kNumWindTunnelZones && mZoneSculptable[zone]; }

    static FEAutosculptStateManager* sInstance;

private:
    void SwitchZone(int step);

    DALVehicleCommands::CarInfo mCarInfo;
    bool mFromMenu;
    bool mZoneSculptable[kNumWindTunnelZones] = {};
    int mCurrentZone = -1;
    int mZoneCount = 0;
};
