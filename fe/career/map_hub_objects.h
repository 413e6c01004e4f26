// The package objects that draw a career map hub, found by formatting their
// names with the hub's two-digit map index ("HUB_07", "HUB_HIGHLIGHT_07",
// "HUB_07_BACKER", "HUB_KEY_07"), the pan group that holds its key group,
// and the state scripts that show it locked, unlocked, won or dominated. A
// hub whose objects are missing is left alone by all of them.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "sim/iface/fe_map_hub.h"

class FEObject;
class FEGroup;

struct FEMapHubObjects {
    static constexpr int kPanGroups = 11;
    FEObject* mHub = nullptr;
    FEObject* mHighlight = nullptr;
    FEObject* mBacker = nullptr;
    FEGroup* mKeyGroup = nullptr;
    FEGroup* mPanGroup = nullptr;
    int mPanGroupNumber = 0; // 1..11, 0 without a pan group
};

namespace FEMapHubs {
// The hub's objects under its package; false when the package or the hub object is missing.
bool FindObjects(const char* package, u32 mapIndex, FEMapHubObjects& out);
// The hub object of a map index (the data layer's lookup, installed by the program).
const void* FindHubObject(const char* package, u32 mapIndex);
// The key group's centre plus its pan group's: where the selection stands.
bool GetSelectionCenter(const FEMapHub& hub, bVector2& out);
// The pan group's number of a hub, 0 when it has none.
int GetPanGroup(const FEMapHub& hub);
// The hub object's centre plus its parent group's position: the hub's spot on the map.
bool GetAdjustedCenter(const FEMapHub& hub, bVector2& out);

void Highlight(const FEMapHub& hub);
void UnHighlight(const FEMapHub& hub);
void SetCompletedState(const FEMapHub& hub);
void SetUnlockState(const FEMapHub& hub);
void ResetState(const FEMapHub& hub);
// The unlock animation's looks: the hub being unlocked, dominated or won.
void SetUnlockingState(const FEMapHub& hub);
void SetDominatingState(const FEMapHub& hub);
void SetWinningState(const FEMapHub& hub);
// The script names the highlight and plain states run, by the hub's flags.
const char* HighlightScript(u32 flags);
const char* UnHighlightScript(u32 flags);
} // namespace FEMapHubs
