/*
 * Turns a hub's map index and state flags into scripts and messages for the package objects that
 * draw it. Nearly every call starts in FindObjects, which looks the objects up afresh by hashed
 * name, so no pointers are kept between calls and a call for a missing hub changes nothing. The
 * state functions then run one script on the hub, its highlight and its backer, and some also
 * queue a message that shows or hides the matching track. The centre functions add up the
 * positions of the nested groups instead.
 */
#include "fe/career/map_hub_objects.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_sound.h"

#include <cstdio>

namespace FEMapHubs {

namespace {

// The format must take exactly one int. "HUB_%02d" with 7 hashes "HUB_07", while "PAN_GROUP_%d"
// with 7 hashes "PAN_GROUP_7" without a zero. Names longer than 31 characters would be cut and
// hash to something else.
u32 NameHash(const char* format, int value) {
    char name[32];
    std::snprintf(name, sizeof name, format, value);
    return FEHashUpper(name);
}

// With several bits in flag, one of them being set is enough.
bool HasFlag(u32 flags, u32 flag) { return (flags & flag) != 0; }

// Accepts null, so callers can pass the optional highlight and backer unchecked.
void Run(FEObject* object, const char* script) {
    if (object) FE::Object::SetScript(object, FEHashUpper(script), true);
}

void TrackMessage(const FEMapHub& hub, const char* format) {
    if (hub.mPackage == nullptr) return;
    cFEng::Get().QueuePackageMessage(NameHash(format, int(hub.mData.mLocation)), hub.mPackage, nullptr);
}

// Looks one level down only; a child nested inside another group is not found.
bool IsDirectChild(const FEGroup* group, const FEObject* child) {
    for (FEMinNode* n = group->mChildren.GetHead(); n != nullptr; n = n->GetNext())
        if (static_cast<FEObject*>(n) == child) return true;
    return false;
}

} // namespace

bool FindObjects(const char* package, u32 mapIndex, FEMapHubObjects& out) {
    // Cleared first, so a failed or partial lookup leaves no objects from an earlier call. Only
    // the hub object decides the result: with true, the highlight, backer, key group and pan group
    // may each still be null.
    out = FEMapHubObjects();
    if (package == nullptr) return false;
    const int index = int(mapIndex);
    out.mHub = FE::Object::FindObject(package, NameHash("HUB_%02d", index));
    if (out.mHub == nullptr) return false;
    out.mHighlight = FE::Object::FindObject(package, NameHash("HUB_HIGHLIGHT_%02d", index));
    out.mBacker = FE::Object::FindObject(package, NameHash("HUB_%02d_BACKER", index));
    out.mKeyGroup = FE::Object::FindGroup(package, NameHash("HUB_KEY_%02d", index));
    if (out.mKeyGroup == nullptr) return true;
    // The numbered pan groups are tried in order, and the first that directly holds the key group
    // wins. When none does, the number stays 0 and the result is still true.
    for (int n = 1; n <= FEMapHubObjects::kPanGroups; ++n) {
        FEGroup* pan = FE::Object::FindGroup(package, NameHash("PAN_GROUP_%d", n));
        if (pan != nullptr && IsDirectChild(pan, out.mKeyGroup)) {
            out.mPanGroup = pan;
            out.mPanGroupNumber = n;
            break;
        }
    }
    return true;
}

const void* FindHubObject(const char* package, u32 mapIndex) {
    return package ? FE::Object::FindObject(package, NameHash("HUB_%02d", int(mapIndex))) : nullptr;
}

// Needs the key group and leaves out untouched on failure. A key group at (100, 40) in a pan group
// at (-20, 10) gives (80, 50); without a pan group it gives (100, 40).
bool GetSelectionCenter(const FEMapHub& hub, bVector2& out) {
    FEMapHubObjects o;
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o) || o.mKeyGroup == nullptr) return false;
    float x = 0.0f, y = 0.0f;
    FE::Object::GetCenter(o.mKeyGroup, x, y);
    if (o.mPanGroup) {
        float px = 0.0f, py = 0.0f;
        FE::Object::GetCenter(o.mPanGroup, px, py);
        x += px;
        y += py;
    }
    out = bVector2(x, y);
    return true;
}

int GetPanGroup(const FEMapHub& hub) {
    FEMapHubObjects o;
    return FindObjects(hub.mPackage, hub.mData.mLocation, o) ? o.mPanGroupNumber : 0;
}

// Unlike GetSelectionCenter this starts from the hub object and succeeds without a key group. A
// hub at (4, -2) in a key group at (100, 40) in a pan group at (-20, 10) gives (84, 48).
bool GetAdjustedCenter(const FEMapHub& hub, bVector2& out) {
    FEMapHubObjects o;
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o)) return false;
    float x = 0.0f, y = 0.0f;
    FE::Object::GetCenter(o.mHub, x, y);
    if (o.mKeyGroup) {
        // The hub object's parent: its key group, placed inside its pan group.
        float gx = 0.0f, gy = 0.0f;
        FE::Object::GetCenter(o.mKeyGroup, gx, gy);
        x += gx;
        y += gy;
        if (o.mPanGroup) {
            FE::Object::GetCenter(o.mPanGroup, gx, gy);
            x += gx;
            y += gy;
        }
    }
    out = bVector2(x, y);
    return true;
}

// The order of the tests is the priority. A preview-only hub that is neither once-only nor a
// garage reads as locked even if it is also won, and a hub both won and dominated gets
// "DOMINATE_SEL". UnHighlightScript must keep the same order, or a hub would change its look when
// the selection leaves it.
const char* HighlightScript(u32 f) {
    if (HasFlag(f, FEMapHub::kPreviewOnly) && !HasFlag(f, FEMapHub::kOnceOnly) && !HasFlag(f, FEMapHub::kGarage))
        return "LOCK_SEL";
    if (HasFlag(f, FEMapHub::kDominated)) return "DOMINATE_SEL";
    if (HasFlag(f, FEMapHub::kWon)) return "WIN_SEL";
    return "UNLOCK_SEL";
}

const char* UnHighlightScript(u32 f) {
    if (HasFlag(f, FEMapHub::kPreviewOnly) && !HasFlag(f, FEMapHub::kOnceOnly) && !HasFlag(f, FEMapHub::kGarage))
        return "LOCK";
    if (HasFlag(f, FEMapHub::kDominated)) return "DOMINATE";
    if (HasFlag(f, FEMapHub::kWon)) return "WIN";
    return "UNLOCK";
}

void Highlight(const FEMapHub& hub) {
    FEMapHubObjects o;
    // Without a highlight object the hub and backer are left alone as well, so the three do not
    // drift apart.
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o) || o.mHighlight == nullptr) return;
    const char* script = HighlightScript(hub.mState);
    Run(o.mHub, script);
    Run(o.mHighlight, script);
    Run(o.mBacker, script);
}

void UnHighlight(const FEMapHub& hub) {
    FEMapHubObjects o;
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o) || o.mHighlight == nullptr) return;
    const char* script = UnHighlightScript(hub.mState);
    Run(o.mHub, script);
    Run(o.mHighlight, script);
    Run(o.mBacker, script);
}

void SetCompletedState(const FEMapHub& hub) {
    FEMapHubObjects o;
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o)) return;
    const char* script = HasFlag(hub.mState, FEMapHub::kDominated) ? "DOMINATE"
                         : HasFlag(hub.mState, FEMapHub::kWon)     ? "WIN"
                                                                   : nullptr;
    // A hub neither won nor dominated keeps its present look, and no track message is sent.
    if (script == nullptr) return;
    Run(o.mHub, script);
    Run(o.mHighlight, script);
    Run(o.mBacker, script);
    TrackMessage(hub, "SHOW_TRACK_%02d");
}

void SetUnlockState(const FEMapHub& hub) {
    FEMapHubObjects o;
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o) || !HasFlag(hub.mState, FEMapHub::kUnlocked)) return;
    // A won or dominated hub keeps what its completed state showed.
    if (HasFlag(hub.mState, FEMapHub::kWon | FEMapHub::kDominated)) return;
    // The locked look returns before the track message, so the hub's track is not shown.
    if (HasFlag(hub.mState, FEMapHub::kPreviewOnly) && !HasFlag(hub.mState, FEMapHub::kGarage)) {
        Run(o.mHub, "LOCK");
        Run(o.mHighlight, "LOCK");
        Run(o.mBacker, "LOCK");
        return;
    }
    Run(o.mHub, "UNLOCK");
    Run(o.mHighlight, "UNLOCK");
    Run(o.mBacker, "UNLOCK");
    TrackMessage(hub, "SHOW_TRACK_%02d");
}

// Ignores the hub's flags: it hides the objects and the track whatever the state, which leaves the
// set functions to bring back what should be seen.
void ResetState(const FEMapHub& hub) {
    FEMapHubObjects o;
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o)) return;
    Run(o.mHub, "HIDE");
    Run(o.mHighlight, "HIDE");
    Run(o.mBacker, "HIDE");
    TrackMessage(hub, "HIDE_TRACK_%02d");
}

namespace {
// The caller picks the look; mState is not read, so the animation can run whatever the flags say.
// The sound is optional and plays only once the hub has been found.
void Animate(const FEMapHub& hub, const char* sound, const char* script) {
    FEMapHubObjects o;
    if (!FindObjects(hub.mPackage, hub.mData.mLocation, o)) return;
    if (sound) FESound::Play(sound);
    Run(o.mHub, script);
    Run(o.mHighlight, script);
    Run(o.mBacker, script);
    TrackMessage(hub, "SHOW_TRACK_%02d");
}
} // namespace

void SetUnlockingState(const FEMapHub& hub) { Animate(hub, "SOUND_HUB_MAP_UNLOCKING", "UNLOCK_ANI"); }
void SetDominatingState(const FEMapHub& hub) { Animate(hub, "SOUND_HUB_MAP_DOMINATED", "DOMINATE_ANI"); }
void SetWinningState(const FEMapHub& hub) { Animate(hub, nullptr, "WIN_ANI"); }

} // namespace FEMapHubs
