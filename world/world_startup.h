// The world as start-up reaches it: the track event manager, the collision
// world, surfaces, racing lines, props and the development tools (the
// per-frame world service is the world object's). No track is loaded yet, so the
// services find nothing to do.
#pragma once
#include "foundation/files/ugroup.h"
#include "world/dynamic_surface.h"
#include "world/roads/race_line.h" // WRaceLineManager::Init at start-up

void emEventManagerInit();
void emProcessAllEvents(); // the queued track events

class WWorld {
public:
    static WWorld* fgWorld; // the collision world; null until Init
    static void Init();     // also the world and simulation surface tables
    static void Close();
    // The world map opens the collision world (the registry and its grid).
    static void Open(const UGroup* map);
    const UGroup* GetMapGroup() const { return mMap; }

private:
    const UGroup* mMap = nullptr;
};
