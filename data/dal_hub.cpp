// The hub ids: the current hub's facts as the game source gives them.
#include "data/dal_hub.h"

#include "data/dal_game_source.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"

// Answers queries by id about the current hub and applies a few writes; the hub is fetched from
// the game source on every call, so a change of hub shows at once. GetInt first takes the ids that
// can do without a current hub or that have their own failure rule, then hands the rest to HubGet,
// which requires one. The player count joins three inputs: the debug setting, a custom hub's play
// mode and this flag, which SetInt writes. A result of 0 means not answered, and whether the
// output was touched by then depends on the id.
bool DALHub::m_IsSplitScreen = false;

namespace {
// A debug setting: 2 or more local players whatever the hub (--set SkipFENumPlayerScreens=2).
int sSkipFENumPlayerScreens = 0;
SettingRegistration sSkipFENumPlayerScreensSetting("SkipFENumPlayerScreens", sSkipFENumPlayerScreens, 0, 4);

bool IsFreeStyle(DALGameSource& g, DALHub_t hub) {
    return g.HubAttribInt(hub, DALHub::kAttribHubStyle) == DALHub::kFreeStyle;
}

// 0 gives 1, 1 gives 2, 2 and 3 give 3, anything else 4.
int MaxCarTier(int difficulty) {
    switch (difficulty) {
    case 0: return 1;
    case 1: return 2;
    case 2:
    case 3: return 3;
    default: return 4;
    }
}

// The ids that need a hub: false (not handled) without one.
bool HubGet(DALGameSource& g, DALHub_t hub, int id, int& out, int a1) {
    switch (id) {
    case DALHub::kCurrentHubKey: out = int(g.HubKey(hub)); return true;
    case DALHub::kNumEvents: out = g.HubNumEvents(hub); return true;
    // An a1 of -1 stands for no argument and selects score 0, so a caller asking for -1 and one
    // asking for 0 read the same score.
    case DALHub::kScore: out = g.HubScore(hub, a1 == -1 ? 0 : a1); return true;
    case DALHub::kWinCondition: out = g.HubWinThreshold(hub); return true;
    case DALHub::kDominateCondition: out = g.HubDominateThreshold(hub); return true;
    case DALHub::kIsHubWon:
        // Challenge and showdown hubs report 0 here without the career being asked. The by-score
        // variant below applies the same exclusion but asks the hub itself, so the two ids can
        // differ for one hub.
        out = g.HubIsChallenge(hub) || g.HubIsShowdown(hub) ? 0 : g.CareerIsHubWon(hub);
        return true;
    case DALHub::kIsHubDominated: out = g.CareerIsHubDominated(hub); return true;
    case DALHub::kIsHubWonByScore:
        out = g.HubIsChallenge(hub) || g.HubIsShowdown(hub) ? 0 : g.HubIsWon(hub);
        return true;
    case DALHub::kIsHubDominatedByScore: out = g.HubIsDominated(hub); return true;
    case DALHub::kCashRewardDominated: out = g.HubAttribInt(hub, DALHub::kAttribCashDominated); return true;
    case DALHub::kCashRewardWon: out = g.HubAttribInt(hub, DALHub::kAttribCashWon); return true;
    case DALHub::kOrgId: out = g.HubOrgBody(hub); return true;
    case DALHub::kIsChallengeHub: out = g.HubIsChallenge(hub); return true;
    case DALHub::kIsCustomChallengeHub: out = g.HubIsCustom(hub) && g.HubRecordIsChallenge(hub); return true;
    case DALHub::kIsShowdownHub: out = g.HubIsShowdown(hub); return true;
    case DALHub::kIsFreeStyleHub: out = IsFreeStyle(g, hub); return true;
    case DALHub::kRepairMarkersFreeStyle: {
        const int org = g.HubOrgBody(hub);
        // Answered only for a free-style hub whose org is 0 to 6. For instance org 6 gives 5,
        // while org 7 or -1 is not answered and leaves the 0 that GetInt stored beforehand.
        if (!IsFreeStyle(g, hub) || org < 0 || org > 6) return false;
        out = 5;
        return true;
    }
    case DALHub::kEventRecordJustBroken:
        // Reported once: reading it clears it.
        out = g.HubTrackRecordBroken(hub);
        // The clear follows the read into out, so the caller still gets the value; one that needs
        // it again has to keep it.
        if (out) g.HubClearTrackRecordBroken(hub);
        return true;
    case DALHub::kLocalPlayerRecord: {
        // Read into a local so that a failed lookup leaves out at the 0 set by GetInt.
        int word = 0;
        if (!g.CareerHubSaveWord(hub, word)) return false;
        out = word;
        return true;
    }
    default: return false;
    }
}
} // namespace

int DALHub::GetNumPlayers() {
    // The setting wins over everything below, even with no source or hub. A value of 1 has no
    // effect: it falls through to the normal rule just like 0.
    if (sSkipFENumPlayerScreens >= 2) return sSkipFENumPlayerScreens;
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    if (hub == nullptr) return 1;
    // A custom hub carries its own play mode, where 1 means split screen, so the shared flag
    // counts only for other hubs. With the flag set, a custom hub of play mode 0 still gives 1
    // player.
    const bool split = g->HubIsCustom(hub) ? g->HubRecordPlayMode(hub) == 1 : m_IsSplitScreen;
    return split ? 2 : 1;
}

bool DALHub::IsCareerHub() {
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    if (hub == nullptr) return true; // neither free-style nor custom
    return !IsFreeStyle(*g, hub) && !g->HubIsCustom(hub);
}

int DALHub::GetInt(int id, int& out, int a1, int, int) {
    // Only a1 takes part in the check; the two unnamed arguments are ignored and passed on as -1.
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    switch (id) {
    // The ids that answer without a current hub, or that are no plain getters.
    case kHubNameHash: {
        // Here a1 is a hub key and not an index, reinterpreted as unsigned; the current hub plays
        // no part.
        DALHub_t named = g ? g->GetHub(uint32_t(a1)) : nullptr;
        if (named == nullptr) return 0; // a key of no hub: not answered
        out = int(g->HubNameHash(named));
        return 1;
    }
    case kMaxCarTier: {
        // The default is stored before the hub test, so a caller that ignores the result 0 still
        // reads tier 4 when there is no current hub.
        out = 4;
        if (hub == nullptr) return 0;
        out = MaxCarTier(g->HubAttribInt(hub, kAttribDifficulty));
        return 1;
    }
    case kIsKingHub: out = hub ? g->HubAttribBool(hub, kAttribKingHub) : 0; return 1;
    case kIsCustomHub: out = hub ? g->HubIsCustom(hub) : 0; return 1;
    case kIsCareerHub: out = IsCareerHub(); return 1;
    // Derived from the player count and not from the flag, so after setting this id on a custom
    // hub a read may still return the record's play mode. The debug setting makes it 1 as well.
    case kIsSplitScreenHub: out = GetNumPlayers() > 1; return 1;
    case kNumPlayers: out = GetNumPlayers(); return 1;
    case kIsNewlyUnlockedHubs: out = g ? g->CareerHasNewlyUnlockedHubs() : 0; return 1;
    case kHubKey: {
        out = 0;
        DALHub_t indexed = g ? g->GetHubFromIndex(a1) : nullptr;
        if (indexed == nullptr) return 0;
        out = int(g->HubKey(indexed));
        return 1;
    }
    case kIsFirstHubForCar: {
        out = 0;
        bool first = false;
        // The car is identified by a1. Without a profile, or when the lookup fails, out stays 0
        // and the result 0 tells this apart from a real "not first".
        if (g == nullptr || !g->HasProfile() || !g->CarFirstHub(uint32_t(a1), first)) return 0;
        out = first;
        return 1;
    }
    case kEventHash:
    case kEventKey: {
        if (hub == nullptr) {
            out = 0;
            return 0;
        }
        // An index past the hub's events is not answered.
        if (a1 < 0 || a1 >= g->HubNumEvents(hub)) return 0;
        if (id == kEventKey) {
            out = int(g->HubEventKey(hub, a1));
        } else {
            const char* event = g->HubEventID(hub, a1);
            // A null event id is hashed as the empty string, so stringhash32 gets a valid pointer
            // and the call still counts as answered.
            out = int(stringhash32(event ? event : ""));
        }
        return 1;
    }
    default: break;
    }
    // Only ids 14001 to 14031 go on to HubGet; the text ids from 14032 belong to GetString. From
    // here on out is 0 unless HubGet stores something else.
    if (id < kCurrentHubKey || id > kLocalPlayerRecord) return 0;
    out = 0;
    if (hub == nullptr) return 0;
    return HubGet(*g, hub, id, out, a1) ? 1 : 0;
}

int DALHub::SetInt(int id, int value, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    DALGameSource* g = DALGame::GetSource();
    switch (id) {
    case kSetCurrentHub:
    case kCurrentHubKey:
        if (g == nullptr) return 0;
        g->SetMessageAdapterOffline();
        // The two ids differ in what value means: kSetCurrentHub takes a hub index, kCurrentHubKey
        // a hub key. The result is 1 even if the lookup finds no hub, so success does not prove
        // that a hub is current.
        g->SetCurrentHub(id == kSetCurrentHub ? g->GetHubFromIndex(value) : g->GetHub(uint32_t(value)));
        return 1;
    // Needs neither a source nor a hub, so the choice can be made before a hub becomes current.
    case kIsSplitScreenHub: m_IsSplitScreen = value != 0; return 1;
    case kIsFirstHubForCar:
        return g && g->HasProfile() && g->SetCarFirstHub(uint32_t(a1), value != 0) ? 1 : 0;
    default: return 0;
    }
}

int DALHub::GetString(int id, char* buffer, int length, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    if (id < kEventId || id > kHubRecordHolder) return 0;
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetCurrentHub() : nullptr;
    if (hub == nullptr || buffer == nullptr || length <= 0) return 0;
    const char* text = nullptr;
    switch (id) {
    case kEventId:
        // An index past the hub's events is not answered.
        if (a1 < 0 || a1 >= g->HubNumEvents(hub)) return 0;
        text = g->HubEventID(hub, a1);
        break;
    case kCurrentHubId: text = g->HubID(hub); break;
    case kEventGUID: text = g->HubRecordGUID(hub); break;
    case kHubRecordHolder: {
        const int holder = g->HubRecordHolder(hub);
        // Counts as answered although the buffer is untouched, so the caller must initialise it
        // before asking for the record holder.
        if (holder == -1) return 1; // nothing written
        text = g->LocalizedString(uint32_t(holder));
        break;
    }
    default: return 0;
    }
    // A null text is copied as an empty string. The GUID copy is limited to a size of 21 even in a
    // larger buffer: a length of 64 becomes 21, while a length of 16 stays 16.
    bSafeStrCpy(buffer, text ? text : "", id == kEventGUID && length > 21 ? 21 : length);
    return 1;
}
