// The simulation settings: the collection "default" of the simulation-settings
// attribute class, whose array of subsystem keys says which simulation
// subsystems start, and in which order.
#pragma once
#include "platform/os_types.h"

namespace Sim::Internal {

inline constexpr u32 kSimSettingsClassKey = 0x4E8DCE05;
inline constexpr u32 kSubSystemsAttributeKey = 0x0DFC2418; // array of u32 subsystem keys

class Settings {
public:
    void Open();
    void Release();
    bool IsOpen() const { return mOpen; }

    // The subsystem keys in start order; none while the collection is missing.
    const u32* GetSubSystems() const { return mSubSystems; }
    unsigned GetNumSubSystems() const { return mNumSubSystems; }

private:
    bool mOpen = false;
    const u32* mSubSystems = nullptr; // points into the attribute data
    unsigned mNumSubSystems = 0;
};

} // namespace Sim::Internal
