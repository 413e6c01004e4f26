// The garage dyno's view of the program above it: the car's corrected
// performance, the front end's simulated car and the simulation's dyno switches.
#include "fe/garage/dyno.h"
#include "foundation/ucom/factory.h"
#include "game/fe_sim_activity.h"
#include "main/dev_settings.h"
#include "physics/car_dev_settings.h"
#include "physics/performance/dynometer.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/pvehicle.h"
#include "physics/vehicle/vehicle_format.h"

namespace {

// The performance types of the engine figures (the table names them, the enumeration does not).
constexpr unsigned kDynoHorsepower = 30, kDynoHorsepowerRPM = 31, kDynoPeakTorque = 32, kDynoPeakTorqueRPM = 33;

const bool sGarageDynoInstalled = [] {
    FEDyno::sCalls.mFigures = [](const Attrib::Gen::pvehicle& vehicle, int blueprintType, DynoFigures& out) {
        Physics::Info::CorrectedPerformance p;
        p.Compute(Attrib::Gen::pvehicle(vehicle), blueprintType);
        const float* figure = p.mStats.mFigures;
        out.mHorsepower = figure[kDynoHorsepower];
        out.mHorsepowerRPM = figure[kDynoHorsepowerRPM];
        out.mPeakTorque = figure[kDynoPeakTorque];
        out.mPeakTorqueRPM = figure[kDynoPeakTorqueRPM];
        out.mWeightToPower = figure[Physics::PERFORMANCE_WEIGHT_TO_POWER_RATIO];
        out.mLevelGs60 = p.mLevels.mLevels[Physics::PERFORMANCE_MAX_GS_60_MPH];
        out.mLevelGs100 = p.mLevels.mLevels[Physics::PERFORMANCE_MAX_GS_100_MPH];
    };
    FEDyno::sCalls.mLoadSimCar = [](const Attrib::Gen::pvehicle& vehicle, RideInfo* ride) {
        if (FESimActivity::sFESimActivity) FESimActivity::sFESimActivity->LoadSimCar(vehicle, ride, nullptr);
    };
    // The dyno's car is a human-driven car: the dynometer takes its player's controls.
    FESimActivity::sCalls.mCreateCar = [](const Attrib::Gen::pvehicle& vehicle, RideInfo* ride,
                                          const Physics::Info::PerformanceMatching* match, IVehicleCache* cache,
                                          const UMath::Vector3& position, const UMath::Vector3& direction,
                                          u32 flags) -> ISimable* {
        const VehicleParams params(0, vehicle, direction, position, ride, cache, match, flags);
        return UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
    };
    FEDyno::sCalls.mUnloadSimCar = [] {
        if (FESimActivity::sFESimActivity) FESimActivity::sFESimActivity->UnloadSimCar();
    };
    FEDyno::sCalls.mSwitches = [](bool run, bool fullSpeed, int optimisation) {
        Tweak_RunDyno = run;
        Tweak_FullRiredMode = Tweak_DisplayFrameInFullRiredMode = fullSpeed;
        Tweak_DynoOptimization = optimisation;
    };
    return true;
}();

} // namespace
