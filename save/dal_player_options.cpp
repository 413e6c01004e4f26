// The options interface's per-player, race-mode, mute, gameplay and map ids.
#include "save/dal_options.h"

#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "foundation/math/bmath.h"
#include "save/user_profile.h"
#include "sim/iface/build_region.h"

#include <cstring>

namespace {

// The functions below do not answer these two ids but ask the manager for them. For kEventType the
// answer itself matters, not the value: if it is unanswered, there is no event.
constexpr int kEventType = 3013;
constexpr int kEventIsSplitScreen = 3035;
// The mute range includes both ends. kMuteOnOff takes one of those ids as its argument where other
// ids take a player.
constexpr int kFirstMute = 5120, kLastMute = 5131, kMuteOnOff = 5136;

constexpr u32 kOnText = 0x417B2604, kOffText = 0x70DFE5C2;
// Both tables are indexed by the stored value, 0 to 2, so their order is part of what 5042 and
// 5102 mean.
constexpr u32 kAssistTexts[3] = {0xD18E484E, 0x8B139859, 0xDD697FF5};
constexpr u32 kTransmissionTexts[3] = {0x798A2F5A, 0xA177D9D1, 0x577E0333};
constexpr u32 kMetricText = 0xE45C524A, kImperialText = 0x1949CFD9;

// -1 means player 0; an index outside 0..3 is no player at all, so a call
// naming one is unanswered rather than reaching past the four records.
PlayerSettings* Player(int index) {
    UserProfile* profile = UserProfile::Get();
    // -1 is the argument's default, so a call that names no player lands on player 0. Callers turn
    // a null result into an unanswered 0.
    return profile ? profile->GetPlayerSettings(index == -1 ? 0 : index) : nullptr;
}
// Needs a profile to exist: unlike Player, it uses the result of Get() directly.
GameplaySettings& ProfileGameplay() { return UserProfile::Get()->GetOptions().mGameplay; }

// The per-player flags 5025 to 5034, in id order.
u8* HudFlag(PlayerSettings& p, int id) {
    // The position in this table is the id minus 5025, for example 5030 gives index 5, mRumble.
    // Inserting or reordering an entry would shift the ids after it.
    u8* const flags[] = {&p.mGauges, &p.mPosition, &p.mLapInfo, &p.mRaceInfo, &p.mScore,
                         &p.mRumble, &p.mLeaderboard, &p.mSectorDisplay, &p.mCrewInfo, &p.mGearChangePrompt};
    return id >= 5025 && id <= 5034 ? flags[id - 5025] : nullptr;
}
// The per-player bytes that take the low 8 bits.
u8* PlayerByte(PlayerSettings& p, int id) {
    switch (id) {
    case 5039: return &p.mSplitTimeType;
    case 5040: return &p.mTransmission;
    case 5041: return &p.mHandling;
    case 5043: return &p.mHudInGameLeaderboard;
    case 5044: return &p.mHudTextPopups;
    case 5045: return &p.mHudBestLine;
    case 5046: return &p.mHudArrows;
    default: return nullptr;
    }
}
s32* PlayerInt(PlayerSettings& p, int id) {
    switch (id) {
    case 5036: return &p.mSteeringSensitivity;
    case 5037: return &p.mControllerConfig;
    case 5038: return &p.mCurrentCamera;
    case 5042: return &p.mAssistLevel;
    default: return nullptr;
    }
}
// GetGameModeVariantOption's storage; null for the ids without (5111, 5114, 5115).
u8* GameModeVariantOption(PlayerSettings& p, int id) {
    // kRaceModeOptionIds and mRaceModeOptions run in parallel, so the index where the id is found
    // is also the index of its byte. The pointer leads into the player's own record, so a write
    // through it changes the stored option.
    for (int i = 0; i < PlayerSettings::kNumRaceModeOptions; ++i)
        if (PlayerSettings::kRaceModeOptionIds[i] == id) return &p.mRaceModeOptions[i];
    return nullptr;
}
bool IsRaceModeCamera(int id) { return id == 5103 || id == 5108 || id == 5112 || id == 5117; }

u8* MapFlag(GameplaySettings& g, int id) {
    switch (id) {
    case 5047: return &g.mAutosave;
    case 5048: return &g.mRearView;
    case 5049: return &g.mPictureInPicture;
    case 5050: return &g.mDamage;
    case 5061: return &g.mMapHelpShown;
    case 5062: return &g.mRandomEncounterHelpShown;
    case 5063: return &g.mJumpCamera;
    default: return nullptr;
    }
}
u8* MapByte(GameplaySettings& g, int id) {
    switch (id) {
    case 5051: return &g.mNamesAbove;
    // Two ids share one byte, so a change through either is seen through both.
    case 5052:
    case 5135: return &g.mUnits;
    case 5054: return &g.mRacingMinimap;
    case 5055: return &g.mExploringMinimap;
    case 5058: return &g.mMapZoom;
    case 5059: return &g.mPursuitMapZoom;
    case 5060: return &g.mMapView;
    case 5064: return &g.mCrashPlayback;
    case 5134: return &g.mReplay;
    default: return nullptr;
    }
}

// Relies on GetInt leaving its output alone for an unanswered id, which is how the fallback
// survives. Asking the manager rather than the record means that the getter's rules, such as the
// split-screen ones, apply to the value.
int AskInt(int id, int fallback, int a1 = -1) {
    int v = fallback;
    gTheDALManager.GetInt(id, v, a1);
    return v;
}
bool SplitScreenEvent() {
    int split = 0;
    return gTheDALManager.GetInt(kEventIsSplitScreen, split) && split != 0;
}

void CopyLocalized(char* buffer, int length, u32 hash) {
    // Rejecting a length of 0 or less also keeps length - 1 from turning into a huge size_t below.
    if (buffer == nullptr || length <= 0 || !gSaveTextCalls.mGetLocalizedString) return;
    const char* text = gSaveTextCalls.mGetLocalizedString(hash);
    if (text == nullptr) return;
    // Leaves room for the terminator: with a length of 4, "Metric" gives n = 3 and the buffer
    // holds "Met".
    const size_t n = std::min(std::strlen(text), size_t(length - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

} // namespace

// Returns 1 when the id is answered; on 0, out keeps the caller's value. The meaning of a1 depends
// on the id: a player for the per-player and race-mode ids, a mute id for 5136, and a bit mask for
// 5057.
int DALOptions::GetPlayerOrMapInt(int id, int& out, int a1) {
    if (id >= 5025 && id <= 5046) {
        PlayerSettings* p = Player(a1);
        if (p == nullptr) return 0;
        // The three lookups do not overlap, and 5035 is the one id from 5025 to 5046 that none of
        // them covers. A new id in this range without storage would read 0 here too.
        if (u8* f = HudFlag(*p, id)) out = *f;
        else if (u8* b = PlayerByte(*p, id)) out = *b;
        else if (s32* v = PlayerInt(*p, id)) out = *v;
        else out = 0; // 5035: analog driving is always off
        return 1;
    }
    if (id >= 5102 && id <= 5119) {
        PlayerSettings* p = Player(a1);
        u8* b = p ? GameModeVariantOption(*p, id) : nullptr;
        // A missing player and an id without storage, such as 5111, end in the same unanswered
        // result.
        if (b == nullptr) return 0;
        // A split-screen hub has no hood camera: the bumper stands in, the
        // stored choice comes back on a single-player hub.
        out = IsRaceModeCamera(id) && *b == PSC_HOOD && AskInt(DALHub::kIsSplitScreenHub, 0) == 1 ? int(PSC_BUMPER) : int(*b);
        return 1;
    }
    if (id >= kFirstMute && id <= kLastMute) {
        out = 0;
        return 1;
    }
    if (id == kMuteOnOff) {
        if (a1 < kFirstMute || a1 > kLastMute) return 0;
        out = 0;
        return 1;
    }
    GameplaySettings& g = ProfileGameplay();
    if (u8* f = MapFlag(g, id)) {
        out = *f;
        return 1;
    }
    switch (id) {
    case 5053: {
        // The value of type is not used, only whether the id was answered. The chosen id is read
        // through the manager again, so in a split-screen event 5053 also gives the 1 that 5054
        // reports.
        int type = 0;
        const int which = gTheDALManager.GetInt(kEventType, type) ? 5054 : 5055;
        return gTheDALManager.GetInt(which, out);
    }
    // Has to be handled ahead of MapByte, which also knows 5054 and would return the stored byte
    // even in a split-screen event.
    case 5054: out = SplitScreenEvent() ? 1 : g.mRacingMinimap; return 1;
    case 5056: out = int(g.mMapItems); return 1;
    // One shared bit is enough. With the items at 0xFFFFFFF9, mask 0x3 gives 1 and mask 0x2 gives
    // 0; an empty mask gives 0.
    case 5057: out = (g.mMapItems & u32(a1)) != 0 ? 1 : 0; return 1;
    default:
        if (u8* b = MapByte(g, id)) {
            out = *b;
            return 1;
        }
        return 0;
    }
}

// Uses the same lookups as the getter. Flags are reduced to 0 or 1, while byte options keep the
// low 8 bits with no range check, so 300 is stored as 300 - 256 = 44.
int DALOptions::SetPlayerOrMapInt(int id, int value, int a1) {
    if (id >= 5025 && id <= 5046) {
        PlayerSettings* p = Player(a1);
        if (p == nullptr) return 0;
        if (u8* f = HudFlag(*p, id)) *f = value != 0 ? 1 : 0;
        else if (u8* b = PlayerByte(*p, id)) *b = u8(value);
        else if (s32* v = PlayerInt(*p, id)) *v = value;
        // 5035 is accepted and stores nothing. The renderer's best-line
        // switch follows 5045 by reading it every display frame.
        return 1;
    }
    if (id >= 5102 && id <= 5119) {
        PlayerSettings* p = Player(a1);
        u8* b = p ? GameModeVariantOption(*p, id) : nullptr;
        if (b == nullptr) return 0;
        *b = u8(value);
        return 1;
    }
    // Accepted and dropped, to match the getter's constant 0. 5136 is outside this range and ends
    // up refused.
    if (id >= kFirstMute && id <= kLastMute) return 1;
    GameplaySettings& g = ProfileGameplay();
    if (u8* f = MapFlag(g, id)) {
        *f = value != 0 ? 1 : 0;
        return 1;
    }
    switch (id) {
    // 5053 is a choice between 5054 and 5055 and has no storage of its own.
    case 5053: return 0;
    case 5056: g.mMapItems = u32(value); return 1;
    case 5057: g.SetMapItem(u32(a1), value != 0); return 1;
    default:
        if (u8* b = MapByte(g, id)) {
            *b = u8(value);
            return 1;
        }
        return 0;
    }
}

// Each group of ids has its own wrap rule. Most read through AskInt and write through SetInt, so
// the getter's view is what gets stepped; 5036 to 5038 work from the named player's record.
int DALOptions::IncPlayerOrMapInt(int id, int step, int a1, int a2) {
    switch (id) {
    case 5053:
    case 5054:
    case 5055: {
        // A value past either end goes to the opposite end whatever the overshoot. In split
        // screen, 1 with a step of 1 goes to 2, wraps to 0 and then becomes 1 again.
        int v = AskInt(id, 0) + step;
        if (v < 0) v = 1;
        else if (v > 1) v = 0;
        // Split screen steps once more, with no second wrap.
        if (SplitScreenEvent()) v += step;
        gTheDALManager.SetInt(id, v);
        return 1;
    }
    case 5045:
    case 5046:
    case 5104:
    case 5105:
    case 5106:
    // The player passed on is a literal 0, so a1 has no effect for this group or the next.
    case 5135: gTheDALManager.SetInt(id, bSignedMod(AskInt(id, 0, 0) + step, 2), 0); return 1;
    case 5042:
    // The signed modulo keeps a step down in range: 0 - 1 becomes 2, where the % operator would
    // leave -1.
    case 5102: gTheDALManager.SetInt(id, bSignedMod(AskInt(id, 0, 0) + step, 3), 0); return 1;
    case 5036: {
        PlayerSettings* p = Player(a1);
        if (p == nullptr) return 0;
        int v = p->mSteeringSensitivity + step;
        if (v < 0) v = 2;
        else if (v > 2) v = 0;
        p->mSteeringSensitivity = v;
        return 1;
    }
    case 5037: {
        PlayerSettings* p = Player(a1);
        if (p == nullptr) return 0;
        // With a2 equal to 1 the single valid configuration is 0, so 0 + 1 is above the top and
        // returns to 0. Otherwise the values are 0 and 1.
        const int highest = a2 == 1 ? 0 : 1;
        int v = p->mControllerConfig + step;
        if (v < 0) v = highest;
        else if (v > highest) v = 0;
        gTheDALManager.SetInt(5037, v, a1);
        return 1;
    }
    case 5038: {
        PlayerSettings* p = Player(a1);
        if (p == nullptr) return 0;
        p->ScrollDriveCam(step);
        return 1;
    }
    default: return 0;
    }
}

// The result says that the id has a string form, not that the buffer changed: a value without a
// text still returns 1. Per-player values are those of player 0.
int DALOptions::PlayerOrMapString(int id, char* buffer, int length) {
    switch (id) {
    case 5045:
    case 5046:
    case 5054:
    case 5104:
    case 5105:
    case 5106: CopyLocalized(buffer, length, AskInt(id, 0, 0) != 0 ? kOnText : kOffText); return 1;
    case 5042:
    case 5102: {
        const int v = AskInt(id, -1, 0);
        // The check protects the table index. It stops both the -1 of an unanswered id and a
        // stored value outside the table, such as 7.
        if (v >= 0 && v <= 2) CopyLocalized(buffer, length, id == 5042 ? kAssistTexts[v] : kTransmissionTexts[v]);
        return 1;
    }
    case 5135: {
        const int v = AskInt(id, -1);
        if (v == 0 || v == 1) CopyLocalized(buffer, length, v == 1 ? kMetricText : kImperialText);
        return 1;
    }
    default: return 0;
    }
}

// Reads no profile, so defaults can be asked for before one exists. The switch lists the defaults
// that differ from 1 or depend on a setting, and the final condition names the ids that are simply
// 1.
int DALOptions::PlayerOrMapDefault(int id, int& out) {
    switch (id) {
    // SkipFEControllerConfig counts only while SkipFE is set; otherwise the default is
    // configuration 0.
    case 5037: out = OptionDefaults::DevSetting("SkipFE") ? OptionDefaults::DevSetting("SkipFEControllerConfig") : 0; return 1;
    case 5038: out = PSC_FAR; return 1;
    case 5040:
    case 5042:
    case 5043:
    case 5047:
    case 5048:
    case 5060:
    case 5061:
    case 5062:
    case 5102:
    case 5107:
    case 5113:
    case 5116: out = 0; return 1;
    case 5103:
    case 5108:
    case 5112:
    case 5117: out = PSC_FAR; return 1;
    case 5052:
    // Both ids write mUnits, so they need the same default, or the one applied last would decide.
    case 5135: out = BuildRegion::CurrentLanguage() == BuildRegion::kEnglish ? 0 : 1; return 1;
    case 5054: out = OptionDefaults::DevSetting("SkipFEDemo") ? 0 : 1; return 1;
    // As an unsigned mask, -1 is 0xFFFFFFFF, with every item bit set.
    case 5056: out = -1; return 1;
    case 5059: out = 2; return 1;
    // The span 5025 to 5046 can be tested whole because the switch has already returned for the
    // ids in it with other defaults, such as 5037 and 5042. 5114 and 5115 are in neither list and
    // stay unanswered.
    default:
        // Every other per-player, race-mode and map option with a default is on.
        if ((id >= 5025 && id <= 5046) || (id >= 5049 && id <= 5051) || id == 5055 || id == 5058 ||
            (id >= 5063 && id <= 5064) || id == 5134 || (id >= 5104 && id <= 5106) || id == 5109 || id == 5110 ||
            id == 5111 || id == 5118 || id == 5119) {
            out = 1;
            return 1;
        }
        return 0;
    }
}
