// The race elements' updates and the flashers they raise.
#include "fe/ingame/hud/race_elements.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLapPriority = 2, kBestLapPriority = 3, kSplitPriority = 2, kBannerPriority = 2;
constexpr int kHudTimeText = kHudTimeTextBytes;
constexpr int kHudSplitTimeFormat = 4; // Timer::PrintToString's race-time format
constexpr int kHudIdDragStaging = 2035, kHudIdSplitScreen = 3035, kHudIdMultiplayer = 3037, kHudIdPractice = 3050;
constexpr int kHudFinishQuit = 6;

// A time in the timer's text (seconds rounded to the tick).
void HudTimeText(char* out, float seconds, int format) {
    // One second is 4000 ticks, and adding 0.5 before the cast rounds to the nearest tick: 1.2346
    // s gives 4938.4, then 4938.9, then 4938. That holds for times of zero or more, which is why
    // the split times are passed through fabs first.
    const int ticks = int(double(seconds) * 4000.0 + 0.5);
    // The hook is given no buffer size, so out must have room for kHudTimeText bytes. The fallback
    // ignores format and prints plain seconds.
    if (gHudCalls.mPrintTime)
        gHudCalls.mPrintTime(ticks, format, out);
    else
        std::snprintf(out, kHudTimeText, "%.2f", double(seconds));
}

const char* HudLabel(const char* name) { return Localize::GetLocalizedString(bStringHash(name)); }

// v starts as the fallback and the result of GetInt is not looked at, so the fallback is what
// comes back whenever GetInt writes nothing.
int HudDal(int id, int fallback, int a1 = -1) {
    int v = fallback;
    gTheDALManager.GetInt(id, v, a1);
    return v;
}

FEObject* HudObject(const char* package, const char* name) { return FE::Object::FindObject(package, FEHashUpper(name)); }

// Indexed by the command's text number: entry i names the object that shows GetText(i), so the
// order here must follow the command's enumeration.
const char* const kHudInfoStrings[DALRacerCommands::RaceInformationCmd::kTexts] = {
    "PRIMARY_PROGRESS_LEFT_STRING", "PRIMARY_PROGRESS_RIGHT_STRING", "SECONDARY_PROGRESS_LEFT_STRING",
    "SECONDARY_PROGRESS_RIGHT_STRING", "PRIMARY_SCORE_STRING", "SECONDARY_SCORE_STRING", "TERTIARY_SCORE_STRING"};

} // namespace

void HudPrintSeconds(char* out, float seconds, int format) { HudTimeText(out, seconds, format); }
const char* HudLocalisedLabel(const char* name) { return HudLabel(name); }

template <class Command>
void CommandElement<Command>::Update(IPlayer* player) {
    // The command runs before Shown(), so an override of Shown() reacts to this update's values
    // and not to those of the previous one.
    gTheDALManager.HandleCommand(&mCommand, -1);
    Shown(player);
}

// Update() has its body in this source file and not in the header, so other files can link only
// against the instantiations listed here. An element over a new command needs its own line.
template class CommandElement<DALRacerCommands::RaceInformationCmd>;
template class CommandElement<DALRacerCommands::SplitTimeCmd>;
template class CommandElement<DALRacerCommands::LapTimeCmd>;
template class CommandElement<DALRacerCommands::TachCmd>;
template class CommandElement<DALRacerCommands::StagingTachCmd>;
template class CommandElement<DALRacerCommands::DragRaceExtraStats>;
template class CommandElement<DALRacerCommands::DriftRaceScores>;
template class CommandElement<DALRacerCommands::LeaderboardCmd>;
template class CommandElement<DALRacerCommands::PositionCmd>;
template class CommandElement<DALRacerCommands::SectorDisplayCmd>;

void HudSplitTime::Setup(IPlayer* player) {
    mCommand.Setup(player, 0);
    // Read once per race mode; a change of the setting takes effect at the next StartNewMode().
    mSplitScreen = HudDal(kHudIdSplitScreen, 0) != 0;
}

void HudSplitTime::Update(IPlayer* player) {
    // Leaves before the command is run, so in split screen the command gets no updates from this
    // element.
    if (mSplitScreen) return;
    gTheDALManager.HandleCommand(&mCommand, -1);
    // A split string is the sign that there is a split to show. It is reset at the end of this
    // method, after the flasher is raised, so that the same split is not flashed again on the next
    // update.
    if (mCommand.GetSplitString() == 0) return;
    // The signs are dropped because the labels already say which car is ahead and which behind.
    const float ahead = std::fabs(mCommand.GetCarAheadTime()), behind = std::fabs(mCommand.GetCarBehindTime());
    char aheadTime[kHudTimeText] = "", behindTime[kHudTimeText] = "";
    HudTimeText(aheadTime, ahead, kHudSplitTimeFormat);
    HudTimeText(behindTime, behind, kHudSplitTimeFormat);
    using FE::String::LocArg;
    unsigned script;
    // A gap of exactly 0 to the car ahead means there is none to report, and the behind line then
    // moves up to the first place.
    if (ahead != 0.0f) {
        FE::String::LocSNPrintf(mLines[0], kLine, HudLabel("HUD_CAR_AHEAD"), {LocArg::Text(aheadTime)});
        FE::String::LocSNPrintf(mLines[1], kLine, HudLabel("HUD_CAR_BEHIND"), {LocArg::Text(behindTime)});
        // The empty first argument leaves a blank top line. With 0.8 s ahead and 0 behind the text
        // is a newline, the ahead line and a final newline. Two lines of at most 31 characters,
        // two newlines and the terminator need 65 bytes, so mText's 96 are enough.
        std::snprintf(mText, sizeof mText, "%s\n%s\n%s", "", mLines[0], behind > 0.0f ? mLines[1] : "");
        script = bStringHash("REDGREEN");
    } else {
        FE::String::LocSNPrintf(mLines[0], kLine, HudLabel("HUD_CAR_BEHIND"), {LocArg::Text(behindTime)});
        std::snprintf(mText, sizeof mText, "%s\n%s\n%s", "", mLines[0], "");
        script = bStringHash("GREENRED");
    }
    mHud->ShowFlasher(mText, script, kSplitPriority, player, false);
    mCommand.ResetSplitString();
}

void HudLapTime::Setup(IPlayer* player) {
    mCommand.Setup(player, 0);
    // Takes over the count as it stands after the setup, so headers chosen before this point are
    // not flashed as new ones.
    mFlashed = mCommand.mHeadersChosen;
}

void HudLapTime::Update(IPlayer* player) {
    // Lap races that time each lap flash their laps from the race information.
    if (mCommand.mRaceVariant == HudRaceInformation::kTimedLaps) return;
    // The base update runs the command and then calls Shown() below, which decides whether there
    // is anything to flash.
    CommandElement::Update(player);
}

void HudLapTime::Shown(IPlayer* player) {
    // Compares counts, not texts, so two laps with the same text still flash twice. If the count
    // moves from 3 to 5 within one update, there is one flasher, with the latest text.
    if (mCommand.mHeadersChosen == mFlashed) return;
    mFlashed = mCommand.mHeadersChosen;
    const char* text = mCommand.GetMessageStr();
    mHud->ShowFlasher(text, mCommand.mFlasherScript, kLapPriority, player, false);
}

HudPosition::HudPosition(FEngHud* hud, const char* package)
    : CommandElement(hud, package, "HUD_PositionIndicator") {
    // The same name is used twice: the object is kept so that Update() can hide and show it by the
    // command's answer, while the hash registers it as a group of the element.
    mGroup = HudObject(package, "POSITIONGROUP");
    RegisterGroup(FEHashUpper("POSITIONGROUP"));
}

// Replaces the base version because the event type has to reach the command, and the base passes 0
// instead.
void HudPosition::StartNewMode(IPlayer* player, int eventType) {
    mCommand.SetupNewRaceMode(player, eventType);
    gTheDALManager.HandleCommand(&mCommand, -1);
    // The total is printed here and not in Update(), so it keeps this value until the next mode
    // starts. The command has to run first to supply the number.
    FE::String::Printf(mPackage, FEHashUpper("TOTAL_POSITION"), "{0:d}", {FE::String::LocArg::Int(mCommand.GetNumRacers())});
}

void HudPosition::Update(IPlayer* player) {
    // The visibility of the previous run: the group lags the command by one update.
    if (mVisible) FE::Object::SetVisibility(mGroup, mCommand.GetShowPosition());
    // Run directly and not through the base Update(), because the position has to be printed
    // between the command and Shown().
    gTheDALManager.HandleCommand(&mCommand, -1);
    FE::String::Printf(mPackage, FEHashUpper("CURRENT_POSITION"), "{0:s}", {FE::String::LocArg::Text(mCommand.GetPosition())});
    Shown(player);
}

void HudPosition::Shown(IPlayer*) {
    const char* now = mCommand.GetPosition();
    // Reports a position once per change: mLast starts as "-", and going from "3" to "2" gives one
    // line. mLast is also updated while the position is hidden, so a change made then is not
    // reported later.
    if (std::strcmp(now, mLast) == 0) return;
    std::snprintf(mLast, sizeof mLast, "%s", now);
    if (mCommand.GetShowPosition()) OSReport("hud: position %s of %d\n", now, mCommand.GetNumRacers());
}

// Race information -----------------------------------------------------------

HudRaceInformation::HudRaceInformation(FEngHud* hud, const char* package)
    : CommandElement(hud, package, "HUD_RaceInfo") {
    // Both handlers call back into this object, so they are kept and destroyed with it. The
    // messages can arrive between updates, which is why the callbacks work from mPlayer and not
    // from a parameter.
    mLapHandler = Verude::Handler::Create<MNotifyLapFinished>(this, &HudRaceInformation::OnLapCompleted,
                                                              Verude::kPortGameplay, 0);
    mFinishHandler = Verude::Handler::Create<MNotifyRacerFinished>(this, &HudRaceInformation::OnRacerFinished,
                                                                   Verude::kPortGameplay, 0);
    for (const char* group : {"RACEINFORMATIONGROUP", "PRIMARY_SCORE", "SECONDARY_PROGRESS", "GO_GROUP"})
        RegisterGroup(FEHashUpper(group));
    for (int i = 0; i < DALRacerCommands::RaceInformationCmd::kTexts; ++i) mStrings[i] = HudObject(package, kHudInfoStrings[i]);
    // Decided once, at construction: the primary progress group belongs to the element's groups
    // only in split screen.
    if (HudDal(kHudIdSplitScreen, 0)) RegisterGroup(FEHashUpper("PRIMARY_PROGRESS"));
}

HudRaceInformation::~HudRaceInformation() {
    Verude::Handler::Destroy(mLapHandler);
    Verude::Handler::Destroy(mFinishHandler);
}

void HudRaceInformation::StartNewMode(IPlayer* player, int eventType) {
    // Found again: a HUD whose package arrived after its elements were made would hold none.
    for (int i = 0; i < DALRacerCommands::RaceInformationCmd::kTexts; ++i) mStrings[i] = HudObject(mPackage, kHudInfoStrings[i]);
    // Calls the command directly, since this class's Setup() would pass 0 in place of the event
    // type. The command must then run once before the lines and headers below are read from it.
    mCommand.Setup(player, eventType);
    gTheDALManager.HandleCommand(&mCommand, -1);
    // Kept for the message callbacks, which are given a car but no player.
    mPlayer = player;
    const struct {
        const char* mGroup;
        bool mUsed;
    } lines[] = {{"PRIMARY_PROGRESS", mCommand.UsesPrimaryProgress()},
                 {"SECONDARY_PROGRESS", mCommand.UsesSecondaryProress()},
                 {"PRIMARY_SCORE", mCommand.UsesPrimaryScore()},
                 {"SECONDARY_SCORE", mCommand.UsesSecondaryScore()},
                 {"TERTIARY_SCORE", mCommand.UsesTertiaryScore()}};
    // Sets the visibility once per mode. Update() revisits only the secondary score, and only for
    // timed laps.
    for (const auto& l : lines) FE::Object::SetVisibility(HudObject(mPackage, l.mGroup), l.mUsed);
    FE::String::SetLanguageHash(HudObject(mPackage, "PRIMARY_PROGRESS_HEADER"), mCommand.GetPrimaryProgressHeader());
    FE::String::SetLanguageHash(HudObject(mPackage, "SECONDARY_PROGRESS_HEADER"), mCommand.GetSecondaryProressHeader());
    FE::String::SetLanguageHash(HudObject(mPackage, "PRIMARY_SCORE_HEADER"), mCommand.GetPrimaryScoreHeader());
    FE::String::SetLanguageHash(HudObject(mPackage, "SECONDARY_SCORE_HEADER"), mCommand.GetSecondaryScoreHeader());
    FE::String::SetLanguageHash(HudObject(mPackage, "TERTIARY_SCORE_HEADER"), bStringHash("DEFAULT_STRING"));
    FE::Object::SetScript(mStrings[DALRacerCommands::RaceInformationCmd::kPrimaryScore], bStringHash("INIT"), true);

    const int variant = mCommand.mRaceVariant;
    DALRaceSource* race = DALHud::Race();
    if (race && race->HasRaceParameters()) {
        int index = -1;
        DALRacerView own;
        if (DALHud::PlayerRacer(player, index, own)) {
            // The banner belongs to the first second of the race: a timer of 0.4 allows it, while
            // a mode that starts at 12 s does not. If the player's racer isn't found, the flag
            // keeps its earlier value.
            mShowNameBanner = own.mRaceTimer <= kBannerSeconds;
            if ((variant == 6 || variant == 7) && HudDal(kHudIdDragStaging, 0, DALHud::SettingsIndex(player)) == 0)
                mShowNameBanner = false;
        }
        if (variant == kTimedLaps) {
            // Seeds the best lap from laps already driven. A best time of 0 counts as no lap, so
            // 0, 62.5 and 61.0 give 61.0. With no laps at all the huge start value stays, and the
            // first lap under it becomes the best.
            mBestLap = kNoBestLap;
            DALRacerView r;
            for (int i = 0; i < race->RacerCount(); ++i)
                if (race->GetRacer(i, r) && r.mBestLapTime > 0.0f && r.mBestLapTime < mBestLap) mBestLap = r.mBestLapTime;
        }
    }
    FEObject* right = mStrings[DALRacerCommands::RaceInformationCmd::kProgress];
    // Variants 3 to 5 count laps, while 1, 2 and 6 to 10 show a percentage. Any other number
    // leaves the object's script alone.
    if (variant >= 3 && variant <= 5) FE::Object::SetScript(right, bStringHash("laps"), true);
    else if (variant == 1 || variant == 2 || (variant >= 6 && variant <= 10)) FE::Object::SetScript(right, bStringHash("percent"), true);
}

void HudRaceInformation::Update(IPlayer* player) {
    gTheDALManager.HandleCommand(&mCommand, -1);
    for (int i = 0; i < DALRacerCommands::RaceInformationCmd::kTexts; ++i)
        FE::String::Printf(mStrings[i], "{0:s}", {FE::String::LocArg::Text(mCommand.GetText(i))});
    if (mCommand.mRaceVariant == kTimedLaps)
        FE::Object::SetVisibility(HudObject(mPackage, "SECONDARY_SCORE"), mCommand.UsesSecondaryScore());
    // Outside split screen the flag simply stays set and no banner is raised.
    if (!mShowNameBanner || HudDal(kHudIdSplitScreen, 0) == 0) return;
    int index = -1;
    DALRacerView own;
    // Returns with the flag still set, so the banner is tried again on the next update.
    if (!DALHud::PlayerRacer(player, index, own)) return;
    // Room for the leading newline, up to 64 characters of name and the terminator, 66 bytes in
    // all. The precision in the format cuts longer names, and a missing name prints as empty.
    char banner[kNameBanner + 2];
    std::snprintf(banner, sizeof banner, "\n%.*s", kNameBanner, own.mName ? own.mName : "");
    mHud->ShowFlasher(banner, DALRacerCommands::kZoomInWhite, kBannerPriority, player, false);
    mShowNameBanner = false;
}

// index is written even when the result is false, so callers must check the result before using
// it. -1 stands for a car with no racer, and the test for it comes before GetRacer() can see the
// index.
bool HudRaceInformation::RacerOfMessage(const void* simable, int& index, DALRacerView& out) const {
    DALRaceSource* race = DALHud::Race();
    index = Sim::CallOr(-1, gHudCalls.mRacerIndexOfSimable, simable);
    return race && index >= 0 && race->GetRacer(index, out);
}

void HudRaceInformation::OnLapCompleted(const MNotifyLapFinished& m) {
    if (mCommand.mRaceVariant != kTimedLaps) return;
    int index = -1;
    DALRacerView racer;
    if (!RacerOfMessage(m.GetRacer(), index, racer)) return;
    const bool practice = HudDal(kHudIdPractice, 0) != 0;
    int own = -1;
    DALRacerView player;
    // Both indexes are positions in the race source's list, so equal numbers mean the lap is the
    // player's own.
    const bool isPlayer = DALHud::PlayerRacer(mPlayer, own, player) && own == index;
    char time[kHudTimeText] = "";
    char text[FEngHud::kMaxMessage] = "";
    using FE::String::LocArg;
    // mBestLap covers all racers, not just the player. With 61.0 stored, a lap of 60.2 replaces it
    // and is announced; an equal 61.0 is not, as the comparison is strict.
    if (m.GetLapTime() < mBestLap) {
        mBestLap = m.GetLapTime();
        HudTimeText(time, racer.mBestLapTime, 0);
        if (isPlayer) {
            FE::String::LocSNPrintf(text, sizeof text, HudLabel("HUD_BEST_LAP_OWN"), {LocArg::Text(time)});
        } else {
            char name[HudRaceInformation::kNameBanner + 1];
            std::snprintf(name, sizeof name, "%s", racer.mName ? racer.mName : "");
            // The cast matters: toupper() is undefined for negative values, which a plain char can
            // hold for accented letters.
            for (char* c = name; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
            FE::String::LocSNPrintf(text, sizeof text, HudLabel("HUD_BEST_LAP_LOST"), {LocArg::Text(name), LocArg::Text(time)});
        }
        mHud->ShowFlasher(text, DALRacerCommands::kZoomInWhite, kBestLapPriority, mPlayer, false);
        // A best lap takes the place of the ordinary lap flasher, so one lap never raises both.
        return;
    }
    // Other racers' laps are of interest only when they beat the best.
    if (!isPlayer) return;
    HudTimeText(time, racer.mLastLapTime, 0);
    DALRaceSource* race = DALHud::Race();
    const int laps = race ? race->NumLaps() : 0;
    // In a 3-lap race the final-lap heading appears when mLapsCompleted reads 2. Practice leaves
    // the heading out, and without a race source laps is 0, which no count from 0 upwards can
    // match.
    if (racer.mLapsCompleted + 1 == laps && !practice)
        std::snprintf(text, sizeof text, "\n%s\n%s : %s", HudLabel("HUD_FINAL_LAP"), HudLabel("HUD_LAP_TIME_FLASHER"), time);
    else
        std::snprintf(text, sizeof text, "\n%s\n%s", HudLabel("HUD_LAP_TIME_FLASHER"), time);
    mHud->ShowFlasher(text, DALRacerCommands::kZoomInWhite, kBestLapPriority, mPlayer, false);
}

void HudRaceInformation::OnRacerFinished(const MNotifyRacerFinished& m) {
    if (HudDal(kHudIdMultiplayer, 0) == 0) return;
    int index = -1, own = -1;
    DALRacerView racer, player;
    // The order matters: index and own are compared only after both lookups have succeeded. Other
    // racers finishing leave this HUD as it is.
    if (!RacerOfMessage(m.GetRacer(), index, racer) || !DALHud::PlayerRacer(mPlayer, own, player) || own != index)
        return;
    MHideHUD(true, DALHud::SettingsIndex(mPlayer)).Enqueue(Verude::kPortFrontend, 0);
    if (m.GetReason() == kHudFinishQuit)
        mHud->ShowFlasher(HudLabel("HUD_FINISHED"), DALRacerCommands::kZoomInWhite, kBestLapPriority, mPlayer, false);
    if (HudDal(kHudIdSplitScreen, 0)) FE::Object::SetVisibility(HudObject(mPackage, "GROUP_11"), false);
}
