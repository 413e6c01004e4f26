// The simulation settings: the collection "default" of the simulation-settings
// attribute class, whose array of subsystem keys says which simulation
// subsystems start, and in which order. A missing collection or array names none.
#pragma once
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"

namespace Sim::Internal {

inline constexpr u32 kSimSettingsClassKey = 0x4E8DCE05;
inline constexpr u32 kSubSystemsAttributeKey = 0x0DFC2418; // array of u32 subsystem keys

class Settings {
public:
    // The subsystem keys in start order; valid while the settings stay open.
    class SubSystems {
    public:
        explicit SubSystems(const Attrib::Attribute& array) : mArray(array) {}
        unsigned size() const { return mArray.GetLength(); }
        u32 operator[](unsigned i) const { return mArray.Get<u32>(i); }

    private:
        Attrib::Attribute mArray;
    };

    void Open();
    void Release();
    bool IsOpen() const { return mInstance.IsValid(); }
    SubSystems GetSubSystems() const { return SubSystems(mInstance.Get(kSubSystemsAttributeKey)); }

private:
    Attrib::Instance mInstance; // holds a reference on the collection while open
};

} // namespace Sim::Internal
