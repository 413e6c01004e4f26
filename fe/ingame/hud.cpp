// The HUD list, the least HUD and the HUD packages by type.
#include "fe/ingame/hud.h"

#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"

#include <cstdio>
#include <cstring>

namespace {
// Keeps a fixed table of the HUD objects alive, which take a slot when constructed and give it up
// when destroyed. A HUD also remembers its latest generic message: ShowGenericMessage stores the
// text and display values, IsGenericMessageVisible answers from that stored state, and
// HideLoopingMessage ends it. The clear count is shared by all HUDs.
constexpr int kLoopingMode = 2;
IHud* sHuds[IHud::kMaxHuds] = {};
int sClears = 0;
} // namespace

IHud::IHud() {
    // The first empty slot is taken, so slots freed by the destructor are reused; with the table
    // full, the HUD exists but is not listed.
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
// Takes a slot, not a rank: with slots 0 and 2 filled GetCount gives 2 but Get(1) gives null, so
// walk up to kMaxHuds and skip nulls.
IHud* IHud::Get(int i) { return i >= 0 && i < kMaxHuds ? sHuds[i] : nullptr; }

bool FEngHud::sShouldCreateHUD = true;

FEngHud::FEngHud(int type, const char* name, IPlayer* player, int settingsIndex)
    : mType(type), mPackage(name), mPlayer(player), mSettingsIndex(settingsIndex) {}
FEngHud::~FEngHud() {}

void FEngHud::Update(IPlayer*, float) { ++mUpdates; }

void FEngHud::ShowGenericMessage(const char* text, unsigned icon, unsigned style, int a, int b, int c) {
    std::snprintf(mMessage, sizeof mMessage, "%s", text ? text : "");
    mIcon = icon;
    mStyle = style;
    mDisplay[0] = a;
    mDisplay[1] = b;
    mDisplay[2] = c;
    // Showing a message in any other mode also ends an earlier looping one.
    mLoopingUp = a == kLoopingMode;
    ++mMessages;
    OSReport("hud: %s\n", mMessage);
}

void FEngHud::ShowGenericMessageExtended(const char* text, const char* second, unsigned icon, unsigned style, int a,
                                         int b, int c) {
    if (!second || !*second) {
        ShowGenericMessage(text, icon, style, a, b, c);
        return;
    }
    char both[kMaxMessage];
    std::snprintf(both, sizeof both, "%s %s", text ? text : "", second);
    ShowGenericMessage(both, icon, style, a, b, c);
}

void FEngHud::HideLoopingMessage() {
    mLoopingUp = false;
    OSReport("hud: looping message hidden\n");
}

bool FEngHud::IsGenericMessageVisible(int placement, const char* text) const {
    if (!mLoopingUp || mDisplay[1] != placement || text == nullptr) return false;
    const unsigned hash = bStringHash(text);
    const char* shown = Localize::DoesStringExist(hash) ? Localize::GetLocalizedString(hash) : text;
    // Comparing only kMaxMessage - 1 characters lets a longer text match a stored copy cut at that
    // length.
    return std::strncmp(mMessage, shown, kMaxMessage - 1) == 0;
}

void FEngHud::ShowTimeExtension(float seconds) { OSReport("hud: time extension %.2f s\n", double(seconds)); }

void FEngHud::ClearHudElements() { ++sClears; }
int FEngHud::GetClears() { return sClears; }

const char* HudResourceManager::GetHudFengName(int type) {
    // Placeholders until the HUD resources are read.
    static const char* const kNames[] = {nullptr, "HUD_SingleRace.fng", "HUD_Drift.fng", "HUD_SplitRace1.fng",
                                         "HUD_SplitRace2.fng", "HUD_SplitDrift1.fng", "HUD_SplitDrift2.fng"};
    return type > 0 && type < int(sizeof kNames / sizeof kNames[0]) ? kNames[type] : nullptr;
}

