// The three numberings of a race's mode, each a type of its own so that one
// is never read as another: the race parameters' (1 grip, 2 speed, 3 drag,
// 4 drift), the event ids' (1 grip, 2 drift, 3 drag, 4 speed) and the vehicle
// commands' (0 grip, 1 drift, 2 drag, 3 speed, 4 none or any). A value crosses
// between them only through the converters here.
#pragma once

// GRaceParameters::GetRaceMode.
enum class GRaceMode : int { None = 0, Grip = 1, Speed = 2, Drag = 3, Drift = 4 };
// The event interface's mode (ids 3057 to 3059).
enum class DALEventMode : int { None = 0, Grip = 1, Drift = 2, Drag = 3, Speed = 4 };

namespace DALVehicleCommands {
// The car lists' and blueprints' mode.
enum class RaceMode : int { Grip = 0, Drift = 1, Drag = 2, Speed = 3, Any = 4 };
using BluePrintType = RaceMode;
} // namespace DALVehicleCommands

namespace RaceModes {

// From the stored numbers; a number outside a numbering is its "none".
constexpr GRaceMode GRaceModeFromInt(int v) { return v >= 1 && v <= 4 ? GRaceMode(v) : GRaceMode::None; }
constexpr DALEventMode DALEventModeFromInt(int v) { return v >= 1 && v <= 4 ? DALEventMode(v) : DALEventMode::None; }
constexpr DALVehicleCommands::RaceMode VehicleRaceModeFromInt(int v) {
    return v >= 0 && v <= 3 ? DALVehicleCommands::RaceMode(v) : DALVehicleCommands::RaceMode::Any;
}

constexpr DALEventMode ToDALEventMode(GRaceMode m) {
    switch (m) {
    case GRaceMode::Grip: return DALEventMode::Grip;
    case GRaceMode::Drift: return DALEventMode::Drift;
    case GRaceMode::Drag: return DALEventMode::Drag;
    case GRaceMode::Speed: return DALEventMode::Speed;
    default: return DALEventMode::None;
    }
}
constexpr GRaceMode ToGRaceMode(DALEventMode m) {
    switch (m) {
    case DALEventMode::Grip: return GRaceMode::Grip;
    case DALEventMode::Drift: return GRaceMode::Drift;
    case DALEventMode::Drag: return GRaceMode::Drag;
    case DALEventMode::Speed: return GRaceMode::Speed;
    default: return GRaceMode::None;
    }
}
constexpr DALVehicleCommands::RaceMode ToVehicleRaceMode(GRaceMode m) {
    using R = DALVehicleCommands::RaceMode;
    switch (m) {
    case GRaceMode::Grip: return R::Grip;
    case GRaceMode::Drift: return R::Drift;
    case GRaceMode::Drag: return R::Drag;
    case GRaceMode::Speed: return R::Speed;
    default: return R::Any;
    }
}
constexpr GRaceMode ToGRaceMode(DALVehicleCommands::RaceMode m) {
    using R = DALVehicleCommands::RaceMode;
    switch (m) {
    case R::Grip: return GRaceMode::Grip;
    case R::Drift: return GRaceMode::Drift;
    case R::Drag: return GRaceMode::Drag;
    case R::Speed: return GRaceMode::Speed;
    default: return GRaceMode::None;
    }
}
constexpr DALVehicleCommands::RaceMode ToVehicleRaceMode(DALEventMode m) { return ToVehicleRaceMode(ToGRaceMode(m)); }
constexpr DALEventMode ToDALEventMode(DALVehicleCommands::RaceMode m) { return ToDALEventMode(ToGRaceMode(m)); }

constexpr int ToInt(GRaceMode m) { return int(m); }
constexpr int ToInt(DALEventMode m) { return int(m); }
constexpr int ToInt(DALVehicleCommands::RaceMode m) { return int(m); }

} // namespace RaceModes
