// The pre-race matchup flow and the tables it puts on the matchup screen.
#include "fe/ingame/pre_race_matchup.h"

#include "data/dal_hud_matchup.h"
#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_post_race_results.h"
#include "data/dal_race_source.h"
#include "data/dal_text_calls.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/flows/event_matchup.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/hook_call.h"

using DALRacerCommands::PreRaceMatchupInfo;

namespace {

// Fills the matchup screen shown before a race and decides when to leave it. Start stores the
// table type and racer count, then pushes the screen; once that is built, HandleScreenConstructed
// fills the table for the stored type and sets up buttons and timer. The online flag, read at
// construction, picks the way out: offline the accept press, online a countdown kept by
// OnScreenTick.
int MatchupWorldTick() { return gHudCalls.mWorldTimer ? int(gHudCalls.mWorldTimer()) : 0; }

// Both 0 and 0x7FFFFFFF stand for no countdown; OnScreenTick writes the 0 once time is up.
bool MatchupCountdownSet(int start) { return start != 0 && start != 0x7FFFFFFF; }

int MatchupReadInt(int id) {
    int value = 0;
    gTheDALManager.GetInt(id, value);
    return value;
}

// "<car> - <horsepower>" in the language's own words.
void MatchupCarText(char* out, const PreRaceMatchupInfo& info, int i) {
    const char* car = info.GetRacerCarName(i);
    const char* format = Localize::GetLocalizedString(bStringHash(FEPreRaceMatchupStateManager::kCarTextFormat));
    // The out buffer must hold kCarTextChars characters, the limit given here. A null car name
    // prints as empty text.
    FE::String::LocSNPrintf(out, FEPreRaceMatchupStateManager::kCarTextChars, format,
                            {FE::String::LocArg::Text(car ? car : ""),
                             FE::String::LocArg::Decimal(double(info.GetRacerHorsePower(i)))});
}

const char* MatchupNameOf(const PreRaceMatchupInfo& info, int i) {
    const char* name = info.GetRacerName(i);
    return name ? name : "";
}

} // namespace

FEPreRaceMatchupStateManager::FEPreRaceMatchupStateManager(FEStateManager* parent, int entryPoint)
    : FEStateManager(parent, entryPoint), mOnline(MatchupReadInt(kDalOnlineEvent) != 0) {
    sInstance = this;
}

FEPreRaceMatchupStateManager::~FEPreRaceMatchupStateManager() {
    // Cleared only while it still points here: a flow built later may already have taken the slot.
    if (sInstance == this) sInstance = nullptr;
}

void FEPreRaceMatchupStateManager::Start() {
    DALRaceSource* race = DALHud::Race();
    // Without a race, its status or its parameters the flow ends before a screen is pushed.
    if (race == nullptr || !race->HasRaceStatus() || !race->HasRaceParameters()) {
        Exit(true);
        return;
    }
    GetEventMatchupType type;
    gTheDALManager.HandleCommand(&type, -1);
    // Must be set before Push: HandleScreenConstructed picks the table by it. The value is shared,
    // and the race-result flow writes it too.
    FEEventMatchup::keTableType = FEEventMatchup::TableTypeOf(type.mMatchupType);
    mRacerCount = race->RacerCount();
    Push(FEEventMatchupScreen::kPackageName, 0);
}

void FEPreRaceMatchupStateManager::HandleScreenConstructed(MenuScreen*) {
    Sim::Call(gFEManagerCalls.mLoadingScreenOff, kLoadingScreenOffRequest);
    MControlWayscore(false, 0, 1, 0).Enqueue(Verude::kPortFrontendScreen, 0);
    switch (FEEventMatchup::keTableType) {
    case FEEventMatchup::kSingleLine: SetupSingleLineTable(); break;
    case FEEventMatchup::kDoubleLine: SetupDoubleLineTable(); break;
    default: SetupSplitGroupTable(); break;
    }
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    screen->SetButtonVisiblity(FEEventMatchupScreen::kButton2, false);
    screen->SetButtonVisiblity(FEEventMatchupScreen::kButtonContinue, !mOnline);
    if (mOnline) {
        // The tick from which OnScreenTick measures the elapsed time.
        mCountdownStart = MatchupWorldTick();
        screen->ShowTimer(true);
        screen->SetTimerTitle(PostRaceTimer::kTitleKey);
    } else {
        screen->ShowTimer(false);
    }
}

void FEPreRaceMatchupStateManager::OnScreenTick() {
    if (MatchupCountdownSet(mCountdownStart)) {
        // One world tick is 0.00025 s, so 6000 ticks after the start take 1.5 s off
        // kCountdownSeconds. The ticks are subtracted as integers first, since a float would round
        // large tick values.
        float remaining = float(kCountdownSeconds) - float(MatchupWorldTick() - mCountdownStart) * 0.00025f;
        if (remaining < 0.0f) remaining = 0.0f;
        if (FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance) {
            char text[32];
            // Back to ticks, rounded to the nearest by the added half: 1.5 s gives 6000.
            DALText::PrintTime(text, int(remaining * 4000.0f + 0.5f), 0);
            screen->SetTimerDisplay(text);
        }
        if (remaining <= 0.0f) {
            // Cleared before the exit, so a later tick finds no countdown and doesn't fire it
            // twice.
            mCountdownStart = 0;
            OnTimerElapsed();
        }
    }
    FEStateManager::OnScreenTick();
}

void FEPreRaceMatchupStateManager::OnTimerElapsed() {
    if (mOnline) Exit(true);
}

void FEPreRaceMatchupStateManager::HandlePadAccept() {
    if (!mOnline) Exit(true);
}

// ---- The tables ----

void FEPreRaceMatchupStateManager::SetupSingleLineTable() {
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    PreRaceMatchupInfo info(FEEventMatchup::keTableType);
    gTheDALManager.HandleCommand(&info, -1);
    // Emptied first, so a repeated setup doesn't append to the earlier rows.
    screen->ClearData();
    int rows = 0;
    // The command holds eight rows: a larger field stops at its first row it refuses.
    for (int i = 0; i < mRacerCount && info.IsValidIndex(i); ++i, ++rows) {
        char car[kCarTextChars];
        MatchupCarText(car, info, i);
        screen->AddDatum(new FEEventMatchupDatum("", MatchupNameOf(info, i), car, u32(info.GetRacerType(i)), u32(i)));
    }
    screen->SetTableTitle(Localize::GetLocalizedString(kSingleLineTitle), 0);
    // Counts the rows really added: a field of ten with eight valid entries shows eight slots.
    screen->SetNumSlotsVisible(rows, 0);
    screen->RefreshHeader();
}

void FEPreRaceMatchupStateManager::SetupDoubleLineTable() {
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    PreRaceMatchupInfo info(FEEventMatchup::keTableType);
    gTheDALManager.HandleCommand(&info, -1);
    const int heat = MatchupReadInt(kDalCurrentHeat), heats = MatchupReadInt(kDalNumHeats);
    screen->ClearData();
    const bool inOrder = FEEventMatchup::PairsInOrder();
    const char* separator = Localize::GetLocalizedString(FEEventMatchup::kSeparatorText);
    int rows = 0;
    // Takes the racers in pairs until the command refuses an index; mRacerCount plays no part
    // here.
    for (int i = 0; info.IsValidIndex(i); i += 2) {
        char carA[kCarTextChars];
        MatchupCarText(carA, info, i);
        // An odd racer at the end gets a row with an empty right side. With five racers, i is 4
        // and index 5 is refused, so racer 4 stands alone in the third row.
        if (!info.IsValidIndex(i + 1)) {
            screen->AddDatum(new FEDoubleLineDatum(0, 0, u32(info.GetRacerType(i)), 0, MatchupNameOf(info, i), carA, separator,
                                                   "", "", ""));
            ++rows;
            if (info.IsPlayer(i)) screen->HighlightSelection(i + 1);
            break;
        }
        char carB[kCarTextChars];
        MatchupCarText(carB, info, i + 1);
        // With i at 2 and the order reversed, left is 3 and right is 2. carA still belongs to 2
        // and carB to 3, hence the choice by index when the row is built.
        const int left = inOrder ? i : i + 1, right = inOrder ? i + 1 : i;
        screen->AddDatum(new FEDoubleLineDatum(0, 0, u32(info.GetRacerType(left)), u32(info.GetRacerType(right)),
                                               MatchupNameOf(info, left), left == i ? carA : carB, separator, "",
                                               MatchupNameOf(info, right), right == i ? carA : carB));
        ++rows;
    }
    char title[kTitleChars];
    // The heat counts from 0 but is shown from 1: heat 0 of 3 passes 1 and 3.
    FE::String::LocSNPrintf(title, kTitleChars, Localize::GetLocalizedString(kHeatTitleFormat),
                            {FE::String::LocArg::Int(heat + 1), FE::String::LocArg::Int(heats)});
    screen->SetInitialPosition(0, -1);
    screen->SetTableTitle(title, 0);
    screen->SetNumSlotsVisible(rows, 0);
    screen->RefreshHeader();
}

void FEPreRaceMatchupStateManager::SetupSplitGroupTable() {
    FEEventMatchupScreen* screen = FEEventMatchupScreen::mpInstance;
    if (screen == nullptr) return;
    PreRaceMatchupInfo info(FEEventMatchup::keTableType);
    gTheDALManager.HandleCommand(&info, -1);
    screen->ClearData();
    for (int i = 0; i < mRacerCount && info.IsValidIndex(i); ++i) {
        char car[kCarTextChars];
        MatchupCarText(car, info, i);
        screen->AddDatum(new FEEventMatchupDatum("", MatchupNameOf(info, i), car, u32(info.GetRacerType(i)), u32(i)));
        // Selections count from 1 and i from 0, so a player at index 3 is highlighted as 4.
        if (info.IsPlayer(i)) screen->HighlightSelection(i + 1);
    }
    screen->SetTableTitle(Localize::GetLocalizedString(kTopGroupTitle), 0);
    screen->SetTableTitle(Localize::GetLocalizedString(kBottomGroupTitle), 1);
    // The racers were added as one list; each of the two groups shows a fixed number of slots,
    // however many racers there are.
    screen->SetNumSlotsVisible(FEEventMatchupScreen::kDividedTableRows, 0);
    screen->SetNumSlotsVisible(FEEventMatchupScreen::kDividedTableRows, 1);
    screen->RefreshHeader();
}
