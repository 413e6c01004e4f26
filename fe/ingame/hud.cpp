// The HUD list, the least HUD and the HUD packages by type.
#include "fe/ingame/hud.h"

namespace {
IHud* sHuds[IHud::kMaxHuds] = {};
int sClears = 0;
} // namespace

IHud::IHud() {
    for (IHud*& h : sHuds)
        if (!h) {
            h = this;
            return;
        }
}
IHud::~IHud() {
    for (IHud*& h : sHuds)
        if (h == this) h = nullptr;
}
int IHud::GetCount() {
    int n = 0;
    for (IHud* h : sHuds) n += h != nullptr;
    return n;
}
IHud* IHud::Get(int i) { return i >= 0 && i < kMaxHuds ? sHuds[i] : nullptr; }

bool FEngHud::sShouldCreateHUD = true;

FEngHud::FEngHud(int type, const char* name, IPlayer* player, int settingsIndex)
    : mType(type), mPackage(name), mPlayer(player), mSettingsIndex(settingsIndex) {}
FEngHud::~FEngHud() {}

void FEngHud::Update(IPlayer*, float) { ++mUpdates; }

void FEngHud::ClearHudElements() { ++sClears; }
int FEngHud::GetClears() { return sClears; }

const char* HudResourceManager::GetHudFengName(int type) {
    // Placeholders until the HUD resources are read.
    static const char* const kNames[] = {nullptr, "HUD_SingleRace.fng", "HUD_Drift.fng", "HUD_SplitRace1.fng",
                                         "HUD_SplitRace2.fng", "HUD_SplitDrift1.fng", "HUD_SplitDrift2.fng"};
    return type > 0 && type < int(sizeof kNames / sizeof kNames[0]) ? kNames[type] : nullptr;
}

