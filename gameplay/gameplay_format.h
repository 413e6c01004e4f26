// The attribute class "gameplay" as its data carries it: the class and template
// keys, the TemplateBinding codes, the key of Children and the 28-byte fixed
// layout every gameplay collection has. The runtime objects, the vault writer
// of tools/gameplay and the tests all read these definitions.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Gameplay {

inline constexpr u32 kClassKey = 0x5CEA9D46u; // "gameplay"

// Template collections: a collection is an instance of a kind when the kind's
// template is among its ancestors and it is not a template itself.
inline constexpr u32 kActivityTemplateKey = 0x7FCB7ABAu; // "activity"
inline constexpr u32 kStateTemplateKey = 0x5F91F83Du;    // "state"
inline constexpr u32 kTriggerTemplateKey = 0x3C779B79u;  // "trigger"
inline constexpr u32 kHandlerTemplateKey = stringhash32("messagehandler");
inline constexpr u32 kCharacterTemplateKey = stringhash32("character");
inline constexpr u32 kMarkerTemplateKey = stringhash32("marker");
inline constexpr u32 kTrackLayoutTemplateKey = stringhash32("track_layout");

inline constexpr u32 kMapTemplateKey = 0xE04CBEBBu;     // maps: collections derived from it
inline constexpr u32 kMapRegionKey = 0xD6535474u;       // "MapRegion": array of 12-byte regions
inline constexpr u32 kEventActivityKey = 0x475305B7u;   // the collection the event's activity stands on
inline constexpr u32 kEventRacesKey = stringhash32("races"); // its GCollectionKey array: the race of each heat

inline constexpr u32 kChildrenKey = 0x916E0E78u;         // "Children": GCollectionKey array
inline constexpr u32 kTemplateBindingKey = stringhash32("TemplateBinding"); // byte, TemplateBinding
inline constexpr u32 kAutoStartKey = stringhash32("AutoStart");             // bool
inline constexpr u32 kFreeRoamOnlyKey = stringhash32("FreeRoamOnly");       // bool
inline constexpr u32 kDebugActivityKey = stringhash32("DebugActivity");     // bool

// Type names of the database type table that gameplay data relies on.
inline constexpr const char kCollectionKeyTypeName[] = "GCollectionKey"; // u32 collection key
inline constexpr const char kByteTypeName[] = "u8";
inline constexpr const char kMapRegionTypeName[] = "MapRegion"; // 12 bytes
inline constexpr const char kShortTypeName[] = "s16";           // numbered barriers
inline constexpr const char kBlobTypeName[] = "Blob";           // {u32 size, data pointer}: chunks, filters
inline constexpr unsigned kMapRegionSize = 12;

// The kind a collection's runtime object is built as (the TemplateBinding
// attribute); 0: none.
enum class TemplateBinding : u8 {
    None = 0,
    Activity = 1,
    Handler = 2,
    State = 3,
    Character = 4,
    Marker = 5,
    Trigger = 6,
    TrackLayout = 7,
};

// The fixed layout of class gameplay, 28 bytes. Position in render axes (Z up);
// rotation about the vertical axis in degrees.
struct Layout {
    Ptr32<const char> mShortName;      // a state's name ("initial", "done"), or null
    Ptr32<const char> mCollectionName; // the path name; its last part names the collection
    float mPosition[3];
    u8 mIsTemplate;                    // non-zero: a template collection, never an instance
    u8 mPad[3];
    float mRotation;
};
static_assert(sizeof(Layout) == 28 && offsetof(Layout, mCollectionName) == 4 && offsetof(Layout, mPosition) == 8 &&
              offsetof(Layout, mIsTemplate) == 20 && offsetof(Layout, mRotation) == 24);

inline constexpr unsigned kLayoutSize = sizeof(Layout);

} // namespace Gameplay
