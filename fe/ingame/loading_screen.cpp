// The loading screen's flags and the HUD list.
#include "fe/ingame/loading_screen.h"

bool LoadingScreenBase::mDoneLoading = false;
bool LoadingScreenBase::mAllowLoadingScreenToExit = true;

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

void FEngHud::ClearHudElements() { ++sClears; }
int FEngHud::GetClears() { return sClears; }
