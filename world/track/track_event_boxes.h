// The track's trigger boxes that carry stored events: read in place from the
// track bundle, each made a trigger volume of the world whose event fires when
// a car crosses it. The volumes live while the chunk is loaded; the collision
// world takes them whenever it opens.
#pragma once
#include "world/track/track_event_box_format.h"

struct bChunk;
struct WTrigger;

// The volumes made from the loaded chunk (its accepted boxes, in record order).
int GetNumTrackEventBoxes();
WTrigger* GetTrackEventBox(int index); // null past the end

// The chunk loader pair, registered statically; both return 1 for their own
// chunk (a refused chunk or box too, after its report), 0 for any other.
int LoaderTrackEventBoxes(bChunk* chunk);
int UnloaderTrackEventBoxes(bChunk* chunk);
