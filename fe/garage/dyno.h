// The garage's dyno on "FEDyno.fng": the figures of the car as it would be
// with the cart fitted. The fixed rows come from a performance computation
// on its vehicle; the timed rows wait for the simulated run, which the
// front end's simulation drives at full speed and reports as MDynoResults
// on "yo". Units follow the speedometer option, read at every write.
#pragma once
#include "data/dal_vehicle_commands.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/stat_widget.h"
#include "fe/ui/menu_screen.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"

class RideInfo;
namespace Attrib::Gen {
class pvehicle;
}

// The fixed figures of the car: power and torque with their engine speeds,
// the weight-to-power ratio, and the two grip levels (0 to 1) the drift rows show.
struct DynoFigures {
    float mHorsepower = 0, mHorsepowerRPM = 0, mPeakTorque = 0, mPeakTorqueRPM = 0, mWeightToPower = 0;
    float mLevelGs60 = 0, mLevelGs100 = 0;
    float mMass = 0, mRedLine = 0; // of the car's vehicle collection; 0 without it
};

class FEDyno : public MenuScreen {
public:
    static constexpr const char* kPackage = "FEDyno.fng";
    static constexpr int kRows = 10;
    static constexpr u32 kPendingText = 0xB5DD59BBu, kTopSpeedTooLowText = 0xB33CC978u;
    static constexpr u32 kHiddenObjects[4] = {0x82F7F8A7u, 0x18531358u, 0x2E9FFD15u, 0x6BB32446u};

    explicit FEDyno(ScreenConstructorData* data);
    ~FEDyno() override;

    void Setup(DALVehicleCommands::CarInfo info);
    void LoadSimCar();
    void UnloadSimCar();
    void SetupDynoStats();
    void HandleDynoResults(const MDynoResults& results);
    // Row 0..9: its name text, and the arguments written with the localised format.
    void SetStat(int row, u32 nameText, u32 formatText, FE::String::LocArgs args);

    DynoFigures& Figures() { return mFigures; }
    // The rows' race mode: 1 drift, 2 drag, 3 speed, anything else grip.
    int RowMode() const;

    // What the dyno asks of the simulation; the game fills them, tests replace them.
    struct Calls {
        // The corrected performance of the vehicle for the blueprint type.
        void (*mFigures)(const Attrib::Gen::pvehicle& vehicle, int blueprintType, DynoFigures& out) = nullptr;
        void (*mLoadSimCar)(const Attrib::Gen::pvehicle& vehicle, RideInfo* ride) = nullptr;
        void (*mUnloadSimCar)() = nullptr;
        // The dyno run, full speed (its frames drawn as well) and the run's optimisation (4 when off).
        void (*mSwitches)(bool run, bool fullSpeed, int optimisation) = nullptr;
    };
    static Calls sCalls;
    static FEDyno* sInstance;

private:
    void Pending(int row, u32 nameText) { SetStat(row, nameText, kPendingText, {}); }

    DynoFigures mFigures;
    int mBlueprintType = 4; // the run's optimisation while loaded
    Verude::HHANDLER mResults = nullptr;
    FECustomizeCarStatsWidget mStats;
};
