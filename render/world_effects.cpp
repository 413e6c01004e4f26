// The world effects' least state: what the world object and the streamer set.
#include "render/world_effects.h"

namespace {
bool sClans = false;
int sSkidSets = 0;
} // namespace

void InitClans() { sClans = true; }
void CloseClans() { sClans = false; }
bool AreClansOpen() { return sClans; }

void SkidSet::InitSkids(int count) { sSkidSets = count > 0 ? count : 0; }
void SkidSet::CloseSkids() { sSkidSets = 0; }
int SkidSet::GetNumSkidSets() { return sSkidSets; }

void SetRainBase() {}
