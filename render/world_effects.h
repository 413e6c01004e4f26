// The renderer's world effects as the world object starts and stops them and
// the streamer reports track loading: the sky's loading notice, skid marks,
// the clans of world models and the rain base. Counted until they draw.
#pragma once

void NotifySkyLoader(); // track loading finished
int GetNumSkyNotices();

void InitClans();
void CloseClans();
bool AreClansOpen();

// The skid sets' pool: SkidSet::InitSkids, CloseSkids and GetNumSkidSets.
#include "render/assets/skid_marks.h"

void SetRainBase();
