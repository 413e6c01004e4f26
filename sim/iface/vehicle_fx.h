// A car's lights and breakable windows as bit masks: the light table (single
// lights and the named sets the game switches together) and the window list.
// The draw behaviour publishes the masks; damage and the car's glare set them.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

namespace VehicleFX {

using ID = u32;
using WindowFXID = u32;

// 16 bytes: the mask, its name key, its flare marker (bStringHash, 0 without
// one) and whether it is one light (the sets are not).
struct Map {
    ID mID;
    u32 mName;
    u32 mMarker;
    u32 mIsLight;
};
static_assert(sizeof(Map) == 16);

namespace Internal {
inline constexpr Map kMaps[] = {
    {0x1, UCrc32("LIGHT_LHEAD").GetValue(), 0, 1},      {0x2, UCrc32("LIGHT_RHEAD").GetValue(), 0, 1},
    {0x4, UCrc32("LIGHT_CHEAD").GetValue(), 0, 1},      {0x8, UCrc32("LIGHT_LBRAKE").GetValue(), 0, 1},
    {0x10, UCrc32("LIGHT_RBRAKE").GetValue(), 0, 1},    {0x20, UCrc32("LIGHT_CBRAKE").GetValue(), 0, 1},
    {0x40, UCrc32("LIGHT_LREVERSE").GetValue(), 0, 1},  {0x80, UCrc32("LIGHT_RREVERSE").GetValue(), 0, 1},
    {0x100, UCrc32("LIGHT_LRSIGNAL").GetValue(), 0, 1}, {0x200, UCrc32("LIGHT_RRSIGNAL").GetValue(), 0, 1},
    {0x400, UCrc32("LIGHT_LFSIGNAL").GetValue(), 0, 1}, {0x800, UCrc32("LIGHT_RFSIGNAL").GetValue(), 0, 1},
    {0x1000, UCrc32("LIGHT_COPRED").GetValue(), 0, 1},  {0x2000, UCrc32("LIGHT_COPBLUE").GetValue(), 0, 1},
    {0x4000, UCrc32("LIGHT_COPWHITE").GetValue(), 0, 1}, {0x7000, UCrc32("LIGHT_COPS").GetValue(), 0, 0},
    {0x500, UCrc32("LIGHT_LSIGNAL").GetValue(), 0, 0},  {0xA00, UCrc32("LIGHT_RSIGNAL").GetValue(), 0, 0},
    {0x7, UCrc32("LIGHT_HEADLIGHTS").GetValue(), 0, 0}, {0xC0, UCrc32("LIGHT_REVERSE").GetValue(), 0, 0},
    {0x38, UCrc32("LIGHT_BRAKELIGHTS").GetValue(), 0, 0}, {0, 0, 0, 0},
};
inline constexpr WindowFXID kWindowMaps[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0};
} // namespace Internal

// Ended by an entry with id 0.
inline const Map* GetMaps() { return Internal::kMaps; }
// Ended by 0.
inline const WindowFXID* GetWindowMaps() { return Internal::kWindowMaps; }
// The mask named by a key; 0 for none.
inline ID LookupID(UCrc32 name) {
    for (const Map* m = GetMaps(); m->mID != 0; ++m)
        if (m->mName == name.GetValue()) return m->mID;
    return 0;
}

} // namespace VehicleFX
