// The vinyl manager's answers for the packed customisation.
#include "cars/data/vinyl_index_bridge.h"

#include "cars/skins/vinyl_data.h"

// Forwards each lookup to the vinyl manager or the livery functions and returns the answer
// unchanged, so it keeps no state and needs no set-up itself.
s16 VinylIndex::FromNameHash(u32 nameHash) { return gVinylManager.GetIndexFromNameHash(nameHash); }
u32 VinylIndex::NameHashOf(s16 index) { return gVinylManager.GetNameHashFromIndex(index); }
int VinylIndex::LiveryFromNameHash(u32 nameHash) { return LiveryIDFromNameHash(nameHash); }
u32 VinylIndex::LiveryNameHash(int id) { return LiveryNameHashFromID(id); }
