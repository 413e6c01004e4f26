// What the scene's files share inside this folder: whether the cinematic
// playing is a hub's, which both the scene's camera and its cars ask.
#pragma once

#include "sim/iface/nis.h"

inline bool HubCinematicRuns() {
    INIS* nis = INIS::Get();
    return nis && nis->GetType() == NIS::kHUB;
}
