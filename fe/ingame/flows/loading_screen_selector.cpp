// The tip table and the choice of the loading screen's tip.
#include "fe/ingame/flows/loading_screen_selector.h"

#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/controller_config.h"
#include "foundation/math/bmath.h"
#include "sim/iface/build_region.h"

#include <cstring>

// Picks the number of the tip or special screen for a load: the load's direction leads to a hub
// tip, an event tip, a random draw or a fixed answer. Facts about the running game come through a
// replaceable source object, which by default asks the front-end manager and the data layer.
// Static flags remember which controller layouts have already been shown, so the same event can
// answer differently the next time. The drag-layout flag is worked out anew on each call and
// belongs with the number that call returns.
bool& FELoadingScreenSelector::sShowWiiDragControllerConfig = gFEShowWiiDragControllerConfig;
int FELoadingScreenSelector::sPreviousAnswer = kTipNone;
// These four flags only go from false to true until ResetForTests, and none is kept per event:
// "first" means first since start-up.
bool FELoadingScreenSelector::sFirstSpeedShown = false;
bool FELoadingScreenSelector::sFirstDragShown = false;
bool FELoadingScreenSelector::sFirstDriftShown = false;
bool FELoadingScreenSelector::sWiiDragShown = false;

namespace {

constexpr u32 kAnyTipType = 0xFFFF;

// Rows 10 to 59 are "LOAD_TIP_001" to "LOAD_TIP_050": their type masks and flags.
constexpr u32 TipTypeMaskOf(int n) {
    switch (n) {
    case 10: case 44: case 54: return 0x200;
    case 11: case 55: return 0x400;
    case 43: case 45: return 0x600;
    case 48: return 0x2;
    case 49: return 0x4;
    case 50: return 0x10;
    case 51: return 0x8;
    case 52: return 0x20;
    case 53: return 0x40;
    case 56: return 0x180;
    // The only mask GetARandomTip accepts. Giving a row a mask of its own therefore takes it out
    // of the random draw, and it then shows only where EventTip names its number.
    default: return kAnyTipType;
    }
}
// A listed row gets its flag instead of kFlagTip, not on top of it. 0x8000 and 0x10000 are among
// kExcludedFlags and bar a row from the random draw; 0x800000 and 0x2000 are not, so rows 26 and
// 57 to 59 can be drawn.
constexpr u32 TipFlagsOf(int n) {
    switch (n) {
    case 22: case 24: case 25: case 30: case 31: case 32: case 33: case 35: case 49: return 0x10000;
    case 23: case 34: case 39: case 40: case 41: return 0x8000;
    case 26: return 0x800000;
    case 57: case 58: case 59: return 0x2000;
    default: return GameTipInfo::kFlagTip;
    }
}

// n only selects the mask and flags; it does not place the row. It must equal the row's position,
// because tips are looked up by index: row 21 is "LOAD_TIP_012", its number less 9.
#define KL_TIP(n, name) {name, -1, TipTypeMaskOf(n), TipFlagsOf(n)}
const GameTipInfo kGameTipInfoTable[kNumGameTips] = {
    {"TIP_STRIKEOUT", 0, 0, 0x400},
    {"TIP_ENGAGE_MECHANIC", 0, 0, 0x400},
    {"TIP_WORLDMAP", 0, 0, 0x400},
    {"CONTROLLER_CONFIG_WAIT", 0, 0, 0x400},
    {"TIP_NONE_HACK_FOR_PC", 0, 0, 0x400},
    {"FP_GRIP_RACE_TIP", 0, 0, 0x200},
    {"FP_GRIP_PRACTICE_TIP", 0, 0, 0x200},
    {"FP_DRIFT_SOLO_TIP", 0, 0, 0x200},
    {"FP_DRIFT_MULTIPLAYER_TIP", 0, 0, 0x200},
    {"TIP_NONE", 0, 0, 0x100},
    KL_TIP(10, "LOAD_TIP_001"), KL_TIP(11, "LOAD_TIP_002"), KL_TIP(12, "LOAD_TIP_003"), KL_TIP(13, "LOAD_TIP_004"),
    KL_TIP(14, "LOAD_TIP_005"), KL_TIP(15, "LOAD_TIP_006"), KL_TIP(16, "LOAD_TIP_007"), KL_TIP(17, "LOAD_TIP_008"),
    KL_TIP(18, "LOAD_TIP_009"), KL_TIP(19, "LOAD_TIP_010"), KL_TIP(20, "LOAD_TIP_011"), KL_TIP(21, "LOAD_TIP_012"),
    KL_TIP(22, "LOAD_TIP_013"), KL_TIP(23, "LOAD_TIP_014"), KL_TIP(24, "LOAD_TIP_015"), KL_TIP(25, "LOAD_TIP_016"),
    KL_TIP(26, "LOAD_TIP_017"), KL_TIP(27, "LOAD_TIP_018"), KL_TIP(28, "LOAD_TIP_019"), KL_TIP(29, "LOAD_TIP_020"),
    KL_TIP(30, "LOAD_TIP_021"), KL_TIP(31, "LOAD_TIP_022"), KL_TIP(32, "LOAD_TIP_023"), KL_TIP(33, "LOAD_TIP_024"),
    KL_TIP(34, "LOAD_TIP_025"), KL_TIP(35, "LOAD_TIP_026"), KL_TIP(36, "LOAD_TIP_027"), KL_TIP(37, "LOAD_TIP_028"),
    KL_TIP(38, "LOAD_TIP_029"), KL_TIP(39, "LOAD_TIP_030"), KL_TIP(40, "LOAD_TIP_031"), KL_TIP(41, "LOAD_TIP_032"),
    KL_TIP(42, "LOAD_TIP_033"), KL_TIP(43, "LOAD_TIP_034"), KL_TIP(44, "LOAD_TIP_035"), KL_TIP(45, "LOAD_TIP_036"),
    KL_TIP(46, "LOAD_TIP_037"), KL_TIP(47, "LOAD_TIP_038"), KL_TIP(48, "LOAD_TIP_039"), KL_TIP(49, "LOAD_TIP_040"),
    KL_TIP(50, "LOAD_TIP_041"), KL_TIP(51, "LOAD_TIP_042"), KL_TIP(52, "LOAD_TIP_043"), KL_TIP(53, "LOAD_TIP_044"),
    KL_TIP(54, "LOAD_TIP_045"), KL_TIP(55, "LOAD_TIP_046"), KL_TIP(56, "LOAD_TIP_047"), KL_TIP(57, "LOAD_TIP_048"),
    KL_TIP(58, "LOAD_TIP_049"), KL_TIP(59, "LOAD_TIP_050"),
    {"LOAD_TIP_ONLINE_NEWS", -1, 0xFFFF, 0x400000},
    {"CONTROLLER_CONFIG", -1, 0x7FE, 0x200},
};
#undef KL_TIP

FELoadingTipSource sGameTipSource;
// Borrowed and never deleted here, so a source that is set must outlive its use.
FELoadingTipSource* sTipSource = nullptr;

// Race types 16 to 22 are the drag kinds.
constexpr int kFirstDragType = 16, kLastDragType = 22;
constexpr int kHubTipHubs = 4;
// Compared whole with the current hub's id, so a longer id that merely begins with one of these
// does not match.
constexpr const char* kHubsWithTip012[kHubTipHubs] = {"ws.1.2", "pd.1.2", "ca.1.2", "na.1.1"};
// The type bits a hub's race mode adds: grip, drift, drag, speed.
constexpr u32 kModeTypes[4] = {0x1E, 0x180, 0x600, 0x60};

} // namespace

// ---- The game's facts -------------------------------------------------------------

int FELoadingTipSource::LoadingHint() { return FEManager::mInstance ? FEManager::mInstance->mLoadingHint : 0; }
void FELoadingTipSource::ClearLoadingHint() {
    if (FEManager::mInstance) FEManager::mInstance->mLoadingHint = 0;
}
bool FELoadingTipSource::IsFirstBoot() { return FEManager::mInstance && FEManager::mInstance->GetEntryPoint() == 1; }
bool FELoadingTipSource::SkipFE() { return gFEManagerCalls.mSkipFE && gFEManagerCalls.mSkipFE(); }

// A hub key of 0 counts as no hub, and the buffer is then left as the caller set it.
bool FELoadingTipSource::CurrentHubId(char* buffer, int size) {
    int hub = 0;
    if (!gTheDALManager.GetInt(DALHub::kCurrentHubKey, hub) || hub == 0) return false;
    return gTheDALManager.GetString(DALHub::kCurrentHubId, buffer, size) != 0;
}

// Modes beyond max are dropped. The loop stops only when count equals max, so max must not be
// negative.
int FELoadingTipSource::HubRaceModes(int* modes, int max) {
    int hub = 0;
    if (!gTheDALManager.GetInt(DALHub::kCurrentHubKey, hub) || hub == 0) return 0;
    DALHubCommands::GetRaceModeTypesFromHub command{u32(hub)};
    // Fills command.mTypes, so it has to run before the loop below.
    gTheDALManager.HandleCommand(&command, -1);
    int count = 0;
    for (const auto& type : command.mTypes) {
        if (count == max) break;
        modes[count++] = type.mMode;
    }
    return count;
}

// Both outputs are written only on success; on false the caller keeps its own starting values.
bool FELoadingTipSource::SelectedEventRace(int& variant, int& raceType) {
    int hub = 0, key = 0;
    if (!gTheDALManager.GetInt(DALHub::kCurrentHubKey, hub) || hub == 0) return false;
    const int event = FEManager::mInstance ? FEManager::mInstance->mSelectedEvent : 0;
    if (!gTheDALManager.GetInt(DALHub::kEventKey, key, event)) return false;
    DALRaceSource* races = DALRace::GetSource();
    DALEventRace race;
    if (races == nullptr || !races->RaceFromKey(u32(key), race)) return false;
    variant = race.mVariant;
    raceType = race.mType;
    return true;
}

// Loaded race parameters take precedence over the selected event's race. The -1 for no race lies
// outside the drag range, so IsDragRace then answers false.
int FELoadingTipSource::CurrentRaceType() {
    DALRaceSource* races = DALRace::GetSource();
    if (races == nullptr) return -1;
    if (races->HasRaceParameters()) return races->RaceType();
    int type = -1;
    return races->EventRaceType(type) ? type : -1;
}

int FELoadingTipSource::Language() { return BuildRegion::CurrentLanguage(); }

void FELoadingScreenSelector::SetSource(FELoadingTipSource* source) { sTipSource = source; }
FELoadingTipSource& FELoadingScreenSelector::Source() { return sTipSource ? *sTipSource : sGameTipSource; }

// Also resets the flag the controller screens read, since the selector's member is a reference to
// it. The source is dropped too, so a test must call SetSource after this, not before.
void FELoadingScreenSelector::ResetForTests() {
    sShowWiiDragControllerConfig = false;
    sPreviousAnswer = kTipNone;
    sFirstSpeedShown = sFirstDragShown = sFirstDriftShown = sWiiDragShown = false;
    sTipSource = nullptr;
}

// ---- The choice -------------------------------------------------------------------

const GameTipInfo* FELoadingScreenSelector::GetGameTip(int tip) {
    return tip >= 0 && tip < kNumGameTips ? &kGameTipInfoTable[tip] : nullptr;
}

bool FELoadingScreenSelector::TipTest_FirstBootLoadingScreen() { return Source().IsFirstBoot(); }

bool FELoadingScreenSelector::IsDragRace() {
    const int type = Source().CurrentRaceType();
    return type >= kFirstDragType && type <= kLastDragType;
}

// Languages 0, 1 and 3 give false in every region, and America gives false in every language.
bool FELoadingScreenSelector::IsMobileRegionOther() {
    if (BuildRegion::IsAmerica()) return false;
    const int language = Source().Language();
    if (BuildRegion::IsEurope() && (language == 0 || language == 1 || language == 3)) return false;
    switch (language) {
    case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 15: case 17: case 18: case 19: return true;
    default: return false;
    }
}

// A tip without region flags passes everywhere. Several flags must all hold at once: one marked
// for both European French (language 1) and European Italian (language 3) would never pass.
bool FELoadingScreenSelector::PassesRegion(const GameTipInfo& tip) {
    const int language = Source().Language();
    if ((tip.mFlags & GameTipInfo::kFlagAmericaEnglish) && !(BuildRegion::IsAmerica() && language == 0)) return false;
    if ((tip.mFlags & GameTipInfo::kFlagEuropeEnglish) && !(BuildRegion::IsEurope() && language == 0)) return false;
    if ((tip.mFlags & GameTipInfo::kFlagEuropeFrench) && !(BuildRegion::IsEurope() && language == 1)) return false;
    if ((tip.mFlags & GameTipInfo::kFlagEuropeItalian) && !(BuildRegion::IsEurope() && language == 3)) return false;
    if ((tip.mFlags & GameTipInfo::kFlagOtherRegions) && !IsMobileRegionOther()) return false;
    return true;
}

int FELoadingScreenSelector::GetARandomTip(u32 types) {
    // At most the table's rows qualify: a fixed array, nothing allocated.
    int candidates[kNumGameTips];
    int count = 0;
    for (int n = 0; n < kNumGameTips; ++n) {
        const GameTipInfo& tip = kGameTipInfoTable[n];
        // As only rows with mask 0xFFFF get past the first test, the caller's types matter just as
        // zero or not zero in their low 16 bits. Zero rejects every row.
        if (tip.mTypeMask != kAnyTipType || (types & tip.mTypeMask) == 0) continue;
        if (tip.mFlags & GameTipInfo::kExcludedFlags) continue;
        if (!PassesRegion(tip)) continue;
        candidates[count++] = n;
    }
    // The empty case is answered first, so bRandom is never asked for a number out of 0.
    return count == 0 ? kTipNone : candidates[bRandom(count)];
}

int FELoadingScreenSelector::HUBTip() {
    char id[32] = {};
    if (Source().CurrentHubId(id, int(sizeof id)))
        for (const char* hub : kHubsWithTip012)
            if (std::strcmp(id, hub) == 0) return kTipLoad012;
    int modes[16];
    const int count = Source().HubRaceModes(modes, 16);
    u32 mask = 0;
    // Modes outside 0 to 3 add nothing, which also keeps the table index in range. Modes 0 and 2
    // give 0x1E | 0x600 = 0x61E; a hub with no known mode leaves 0 and ends in kTipNone.
    for (int i = 0; i < count; ++i)
        if (modes[i] >= 0 && modes[i] < 4) mask |= kModeTypes[modes[i]];
    return GetARandomTip(mask);
}

int FELoadingScreenSelector::DragVariantTip(bool firstAlsoShowsLayout, const int* pool, int count) {
    // The first drag event always takes this branch, without drawing a number; later ones take it
    // when the draw is 0. Variants 6 and 7 share the flag, so either one uses up the other's first
    // time.
    if (!sWiiDragShown || bRandom(2) == 0) {
        sWiiDragShown = true;
        sShowWiiDragControllerConfig = true;
        return kTipControllerScreen;
    }
    // Reached only after the drag layout has been shown once and the draw was not 0. Variant 6
    // gets the controller screen here one more time before its pool is used; variant 7 goes
    // straight to the pool.
    if (firstAlsoShowsLayout && !sFirstDragShown) {
        sFirstDragShown = true;
        return kTipControllerScreen;
    }
    return pool[bRandom(count)];
}

// Tips returned by number skip the draw's mask, flag and region tests. Row 49, for one, has mask
// 0x4 and the excluded flag 0x10000, so this is its only way onto the screen.
int FELoadingScreenSelector::EventTip() {
    int variant = -1, type = -1;
    if (!Source().SelectedEventRace(variant, type)) return kTipNone;
    switch (variant) {
    case 1:
        if (sFirstSpeedShown) return 52;
        sFirstSpeedShown = true;
        return kTipControllerScreen;
    case 2: return 53;
    case 3: return type == 8 ? 49 : 48;
    case 4: return 51;
    case 5: return 50;
    case 6: {
        static constexpr int kPool[] = {10, 44, 45, 54};
        // The last argument bounds the random index and must match the pool's length.
        return DragVariantTip(true, kPool, 4);
    }
    case 7: {
        static constexpr int kPool[] = {10, 43, 44, 54, 55};
        return DragVariantTip(false, kPool, 5);
    }
    case 8:
    case 9:
    case 10:
        if (sFirstDriftShown) return 56;
        sFirstDriftShown = true;
        return kTipControllerScreen;
    default: return GetARandomTip(kAnyTipType);
    }
}

int FELoadingScreenSelector::WhatLoadingScreenShouldIUseToday(int direction) {
    // Cleared before anything else, so a drag layout from an earlier load does not carry over, and
    // before EventTip, which may set it again.
    sShowWiiDragControllerConfig = false;
    FELoadingTipSource& source = Source();
    const int hint = source.LoadingHint();
    // Leaves both the hint and the previous answer untouched, so a pending hint 5 still waits for
    // a later race-day load.
    if (TipTest_FirstBootLoadingScreen() || source.SkipFE()) return kTipNone;
    int answer = sPreviousAnswer;
    switch (direction) {
    case kLoadingToRaceDay:
        if (hint == 5) {
            // Used up here, so the hint forces the controller screen once. This return skips the
            // drag test and does not store the answer.
            source.ClearLoadingHint();
            return kTipControllerScreen;
        }
        answer = HUBTip();
        break;
    case kLoadingToEvent: answer = EventTip(); break;
    case 2:
    case 5:
    case 6: answer = GetARandomTip(kAnyTipType); break;
    case kLoadingPlain: answer = kTipNone; break;
    case kLoadingControllerLayout: answer = kTipControllerScreen; break;
    // Any other direction repeats the last stored answer.
    default: break;
    }
    // Only ever turns the flag on, so what DragVariantTip set stays. It also covers controller
    // screens reached another way, such as kLoadingControllerLayout during a race of type 16 to
    // 22.
    if (answer == kTipControllerScreen && IsDragRace()) sShowWiiDragControllerConfig = true;
    sPreviousAnswer = answer;
    return answer;
}
