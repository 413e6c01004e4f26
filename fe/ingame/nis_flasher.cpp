// The cinematic and staging captions, filled from the race as each flasher
// event arrives.
#include "fe/ingame/nis_flasher.h"

#include "data/dal_hud_matchup.h"
#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

#include <cstdio>
#include <cstring>

namespace {
// Each id is read through FlasherDal with a fallback of 0, so a value the data manager cannot
// answer counts as option off, first heat, or feet.
constexpr int kFlasherIdSplitScreen = 3035, kFlasherIdPractice = 3050, kFlasherIdSpeedUnits = 5052;
constexpr int kFlasherIdHeat = 3012, kFlasherIdHeats = 3007;
// In bits these are 32+8+2, 1024+8+2, 64+8+2 and 8+2. The last is contained in the other three, so
// OutroFor has to test it after them.
constexpr uint32_t kFlasherMaskCrash = 42, kFlasherMaskDragFoul = 1034, kFlasherMaskDragOut = 74, kFlasherMaskDragQuiet = 10;

// The fallback is loaded into the variable first and GetInt's own result is ignored, so whatever
// GetInt leaves in the variable is the answer.
int FlasherDal(int id, int fallback) {
    int v = fallback;
    gTheDALManager.GetInt(id, v);
    return v;
}

// A plain non-zero test would be too loose: reason 10 shares bits with mask 42 but lacks 32, so it
// fails, while 43 has them all and passes.
bool HasAll(uint32_t reason, uint32_t mask) { return (reason & mask) == mask; }
} // namespace

// The state is stored before any early return, so the latest request wins: either Init runs now
// and reads it, or the screen made by the pending push reads it from its constructor.
void FENISFlasher::Request(int state) {
    mCurrentState = state;
    if (sInstance && !mPackageIsLoading) {
        sInstance->Init();
        return;
    }
    // One outstanding push serves any number of requests. Without an engine the flag stays clear,
    // so a later request can still push.
    if (mPackageIsLoading || !cFEng::mInstance) return;
    mPackageIsLoading = true;
    // The package comes with the HUD bundle, which a HUD rebuilt after a
    // movie loads over the next frames: a push now would be refused by the
    // engine while the screen stack counted it, so it waits for the bundle.
    FEPackageManager* records = FEPackageManager::mInstance;
    // The loading flag is already set at this point, so a held-back push blocks further pushes
    // just as a queued one does.
    if (records && !records->FindFEPackageData(kPackageName)) {
        sPushWaiting = true;
        return;
    }
    cFEng::Get().QueuePackagePush(kPackageName);
}

// Completes a push that Request held back. A bundle without the flashers' package leaves
// sPushWaiting set, so the next arrival tries again; mPackageIsLoading stays set until the new
// screen's Init clears it.
void FENISFlasher::PackagesArrived() {
    FEPackageManager* records = FEPackageManager::mInstance;
    if (!sPushWaiting || !cFEng::mInstance || !records || !records->FindFEPackageData(kPackageName)) return;
    // Cleared before queueing, so a second bundle arriving later does not push the package twice.
    sPushWaiting = false;
    cFEng::Get().QueuePackagePush(kPackageName);
}

// Handles three situations in order: a push still held back is cancelled, a push that is queued or
// a package on top is popped, and otherwise nothing happens.
void FENISFlasher::Dismiss() {
    if (sPushWaiting) {
        // Nothing was pushed, so there is nothing to pop; the bundle's arrival
        // must not raise flashers over a cinematic that is already over.
        sPushWaiting = false;
        // Request set this flag together with sPushWaiting; if it stayed set, every later Request
        // would return before pushing.
        mPackageIsLoading = false;
        return;
    }
    if (!cFEng::mInstance) return;
    cFEng& fe = cFEng::Get();
    const int top = fe.CountScreens() - 1;
    const char* shown = fe.GetScreen(top);
    // Up on top, and no pop already queued for it.
    const bool onTop = shown != nullptr && std::strcmp(shown, kPackageName) == 0 &&
                       fe.GetNumScreensCounted() >= fe.CountScreens();
    // A pop takes whatever is on top, so it is queued only when our push is outstanding or our
    // package is the top screen. The flag is cleared below, which stops a second call from popping
    // again for the same push.
    if (!mPackageIsLoading && !onTop) return;
    fe.QueuePackagePop(1);
    // A push the engine could not carry out (its package not loaded) made no
    // screen to clear the flag: the next flasher event pushes again.
    mPackageIsLoading = false;
}

// Init runs as part of construction and reads mCurrentState, so the state has to be set before the
// screen is made. Request does that before it queues the push.
FENISFlasher::FENISFlasher(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    Init();
}

FENISFlasher::~FENISFlasher() {
    // A newer screen may already have taken over sInstance; the old one must not clear a pointer
    // that is no longer its own.
    if (sInstance == this) sInstance = nullptr;
}

// The bounds are inclusive, so exactly 0.33 still earns the first rating. Zero and negative boosts
// land there too, which SetupPostStagingFlasher uses for a car it cannot read.
uint32_t FENISFlasher::LaunchRating(float dragBoost) {
    if (dragBoost <= 0.33f) return kRatings[0];
    if (dragBoost <= 0.66f) return kRatings[1];
    if (dragBoost <= 0.95f) return kRatings[2];
    return kRatings[3];
}

// The mapping is its own inverse: 4 gives 5 and 5 gives 4, so both racers of a pair find each
// other.
int FENISFlasher::MatchupGrid(int grid) { return grid % 2 == 0 ? grid + 1 : grid - 1; }

// Pure decision with no screen access: SetupOutroNISFlasher does the drawing. Variants outside the
// three groups give kShownNothing, whatever the reason.
FENISFlasher::eShown FENISFlasher::OutroFor(int variant, uint32_t reason, int ranking) {
    if (variant >= 1 && variant <= 5) {
        if (HasAll(reason, kFlasherMaskCrash)) return kShownCrash;
        return ranking == 1 ? kShownWinner : kShownRanking;
    }
    if (variant == 6 || variant == 7) {
        // The order matters because the masks overlap. Reason 1034 also contains 10, so testing
        // kFlasherMaskDragQuiet first would show nothing in place of the message.
        if (HasAll(reason, kFlasherMaskDragFoul) || HasAll(reason, kFlasherMaskDragOut)) return kShownDragMessage;
        if (HasAll(reason, kFlasherMaskCrash)) return kShownCrash;
        if (HasAll(reason, kFlasherMaskDragQuiet)) return kShownNothing;
        return kShownDragResult;
    }
    if (variant == 8 || variant == 10) return HasAll(reason, kFlasherMaskCrash) ? kShownCrash : kShownDriftScore;
    return kShownNothing;
}

// Runs from the constructor and again for each request on a live screen, so it recomputes players,
// variant and racer every time. The Setup methods depend on those fields being filled first.
void FENISFlasher::Init() {
    // Reset before any return, so a set-up that fills nothing reports kShownNothing and an empty
    // caption, not the previous result.
    mShown = kShownNothing;
    mCaption[0] = '\0';
    // Mend: the push is done whether or not anything is filled; a flag left
    // set would stop every later push and have the pause rules wait on a
    // load that never comes.
    mPackageIsLoading = false;
    if (Sim::CallOr(false, gHudCalls.mSkipFE)) return; // the development race has no cinematics to caption
    mSplitScreen = FlasherDal(kFlasherIdSplitScreen, 0) != 0;
    mPlayer = IPlayer::First(PLAYER_LOCAL);
    mSecondPlayer = nullptr;
    // The second player is simply the first local player in the list that is not mPlayer; it stays
    // null if there is none.
    if (mSplitScreen && mPlayer)
        for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
            if (p != mPlayer) {
                mSecondPlayer = p;
                break;
            }
    mRaceVariant = DALHud::RaceVariant();
    DALRacerView own;
    // The intro and outro set-ups test for a negative index and show nothing when the local player
    // has no racer.
    if (!DALHud::PlayerRacer(mPlayer, mRacerIndex, own)) mRacerIndex = -1;
    switch (mCurrentState) {
    case kPreStaging: SetupPreStagingFlasher(); break;
    case kPostStaging: SetupPostStagingFlasher(); break;
    case kIntro: SetupIntroNISFlasher(); break;
    case kOutro: SetupOutroNISFlasher(); break;
    case kCrash: SetupCrashFlasher(); break;
    default: break;
    }
    if (FEStateManager::sTrace)
        OSReport("fe: NIS flashers: request %d shows %d \"%s\"\n", mCurrentState, int(mShown), mCaption);
}

// Object names and script names go through different hash functions, so callers can pass both as
// plain text.
void FENISFlasher::Script(const char* object, const char* script) {
    FE::Object::SetScript(mPackageName, FEHashUpper(object), bStringHash(script), true);
}

// mCaption keeps the latest printed text, cut to 63 characters, while the screen gets the whole
// text. Passing it as an argument and not as the format keeps braces or percent signs in a racer's
// name from being read as format codes.
void FENISFlasher::Print(const char* object, const char* text) {
    std::snprintf(mCaption, sizeof mCaption, "%s", text);
    FE::String::Printf(mPackageName, FEHashUpper(object), "{0:s}", {FE::String::LocArg::Text(text)});
}

void FENISFlasher::SetupPreStagingFlasher() {
    Script("POST_STAGING_GROUP", "HIDE");
    Script("PRE_STAGING_GROUP", "SHOW");
    if (mSplitScreen) Script("PRE_STAGING_GROUP_P2", "SHOW");
    mShown = kShownPreStaging;
}

void FENISFlasher::SetupPostStagingFlasher() {
    DALHudSource* source = DALHud::GetSource();
    DALHudCar car;
    // The car record is shared between calls and reset each time, so the second player never
    // inherits the first one's boost. An unknown car is rated as boost 0.
    auto rating = [&](const IPlayer* p) {
        car = DALHudCar();
        const bool known = source && p && source->Car(p, car) && car.mChassis;
        return Localize::GetLocalizedString(LaunchRating(known ? car.mDragBoost : 0.0f));
    };
    Script("POST_STAGING_GROUP", "SHOW");
    if (!mSplitScreen) {
        const char* text = rating(mPlayer);
        Print("POST_STAGING_SHADOW", text);
        Print("POST_STAGING", text);
        Script("POST_STAGING", "SHOW");
        Script("POST_STAGING_P2", "HIDE");
        Script("POST_STAGING_2P2", "HIDE");
    } else {
        const char* first = rating(mPlayer);
        Print("POST_STAGING_P2", first);
        Print("POST_STAGING_2P2", first);
        Script("POST_STAGING_P2", "SHOW");
        Script("POST_STAGING_2P2", "SHOW");
        Print("POST_STAGING", rating(mSecondPlayer));
    }
    mShown = kShownPostStaging;
}

// Serves both the crash state and an outro that OutroFor judges a crash, and sets mShown itself.
void FENISFlasher::SetupCrashFlasher() {
    const char* text = Localize::GetLocalizedString(kCrashText);
    for (const char* caption : {"CRASH_1", "CRASH_2", "CRASH_3", "CRASH_4"}) Print(caption, text);
    Script("CRASH_GROUP", "SHOW");
    mShown = kShownCrash;
}

// "<short car name> <horsepower>" in the flashers' format; no car, no line.
void FENISFlasher::PrintCar(const char* object, int racer, int horsepowerOf) {
    // Both lookups must succeed before anything is printed. They can be for different racers: the
    // name comes from one, the horsepower from the other.
    DALHudSource* hud = DALHud::GetSource();
    DALHudMatchupCar car, figure;
    if (!hud || !hud->MatchupCar(racer, car) || !hud->MatchupCar(horsepowerOf, figure)) return;
    char line[kCaptionBytes];
    // Adding 0.5 before the cast rounds to the nearest whole number: 349.6 gives 350, where the
    // cast alone would give 349.
    FE::String::LocSNPrintf(line, sizeof line, Localize::GetLocalizedString(kCarFormat),
                            {FE::String::LocArg::Text(DALRacerCommands::PreRaceMatchupInfo::GetShortCarName(racer)),
                             FE::String::LocArg::Int(int(figure.mHorsePower + 0.5f))});
    Print(object, line);
}

void FENISFlasher::SetupIntroNISFlasher() {
    DALRaceSource* race = DALHud::Race();
    if (!race || !race->HasRaceParameters() || FlasherDal(kFlasherIdPractice, 0) || mSplitScreen ||
        Sim::CallOr(false, gNISFlasherCalls.mKingPresent) || Sim::CallOr(false, gNISFlasherCalls.mDDayRace))
        return;
    DALRacerView own;
    // Init leaves the index at -1 when no racer was found, so this has to be tested before the
    // race is asked.
    if (mRacerIndex < 0 || !race->GetRacer(mRacerIndex, own)) return;
    using FE::String::LocArg;
    // Heats count from zero in the data and from one on the screen, hence the +1 where they are
    // printed.
    const int heat = FlasherDal(kFlasherIdHeat, 0), heats = FlasherDal(kFlasherIdHeats, 0);
    char text[kCaptionBytes] = "";
    int opponent = -1;
    const bool hasOpponent = race->RacerOpponentId(mRacerIndex, opponent);
    if (mRaceVariant == 6 || mRaceVariant == 7) {
        // Without an opponent id the player is treated as grid 0, whose partner is grid 1.
        const int grid = hasOpponent ? race->OpponentGridNumber(opponent) : 0;
        const int rivalGrid = MatchupGrid(grid);
        for (int i = 0; i < race->RacerCount(); ++i) {
            DALRacerView rival;
            int rid = -1;
            // The tests run left to right: rid is filled by RacerOpponentId before its grid number
            // is looked up. With the player on grid 3 the loop skips racers until it meets the one
            // on grid 2.
            if (i == mRacerIndex || !race->RacerOpponentId(i, rid) || race->OpponentGridNumber(rid) != rivalGrid ||
                !race->GetRacer(i, rival))
                continue;
            FE::String::LocSNPrintf(text, sizeof text, Localize::GetLocalizedString(kHeatFormat), {LocArg::Int(heat + 1)});
            Print("MATCHUP_HEAT", text);
            DALHudSource* hud = DALHud::GetSource();
            // In a challenge hub the rival's line carries the player's own horsepower beside the
            // rival's car name.
            const bool challenge = hud && hud->CurrentHubIsChallenge();
            const bool second = PlayerTakesSecondSlot(grid, 0);
            const char* rivalSlot = second ? "1" : "2";
            const char* ownSlot = second ? "2" : "1";
            char name[24];
            std::snprintf(name, sizeof name, "MATCHUP_CAR_%s", rivalSlot);
            PrintCar(name, i, challenge ? mRacerIndex : i);
            std::snprintf(name, sizeof name, "MATCHUP_CAR_%s", ownSlot);
            PrintCar(name, mRacerIndex, mRacerIndex);
            std::snprintf(name, sizeof name, "MATCHUP_NAME_%s", rivalSlot);
            Print(name, rival.mName);
            // The player's name is printed last, so it is what GetCaption returns after a matchup.
            std::snprintf(name, sizeof name, "MATCHUP_NAME_%s", ownSlot);
            Print(name, own.mName);
            Script("MATCHUP_GROUP", "SHOW");
            mShown = kShownMatchup;
            return;
        }
        // No racer stands on the partner grid number, so the matchup group is not shown.
        return;
    }
    if ((mRaceVariant >= 1 && mRaceVariant <= 3) || mRaceVariant == 5) {
        Print("INTRO_TARGET_CAPTION", Localize::GetLocalizedString(mRaceVariant == 5 ? kBestLapTarget : kTimeTarget));
        const float target = hasOpponent ? race->OpponentTargetTime(opponent) : 0.0f;
        // The hook takes the target multiplied by 4000 and rounded: 61.25 becomes 245000. Without
        // the hook the same target is printed as "61.25".
        if (gHudCalls.mPrintTime) gHudCalls.mPrintTime(int(double(target) * 4000.0 + 0.5), 0, text);
        else std::snprintf(text, sizeof text, "%.2f", double(target));
        Print("INTRO_TARGET", text);
        PrintCar("HORSEPOWER", mRacerIndex, mRacerIndex);
    } else if (mRaceVariant == 8 || mRaceVariant == 9) {
        FE::String::LocSNPrintf(text, sizeof text, Localize::GetLocalizedString(kDriftHeatFormat),
                                {LocArg::Int(heat + 1), LocArg::Int(heats)});
        Print("HORSEPOWER", text);
        // The first heat blanks both texts; later heats show the event's result so far as the
        // target.
        if (heat == 0) {
            Print("INTRO_TARGET_CAPTION", "");
            Print("INTRO_TARGET", "");
            Script("INTRO_TARGET", "NO TARGET");
        } else {
            Print("INTRO_TARGET_CAPTION", Localize::GetLocalizedString(kDriftTarget));
            FE::String::LocSNPrintf(text, sizeof text, "{0:f.0}", {LocArg::Decimal(race->EventRaceResult())});
            Print("INTRO_TARGET", text);
        }
    } else {
        return;
    }
    Print("INTRO_RACER_NAME", own.mName);
    Script("INTRO_GROUP", "SHOW");
    mShown = kShownIntro;
}

void FENISFlasher::SetupOutroNISFlasher() {
    DALRaceSource* race = DALHud::Race();
    if (FlasherDal(kFlasherIdPractice, 0) || mSplitScreen || !race) return;
    DALRacerView own;
    if (mRacerIndex < 0 || !race->GetRacer(mRacerIndex, own)) return;
    const eShown shown = OutroFor(mRaceVariant, own.mFinishReason, own.mRanking);
    char text[kCaptionBytes] = "";
    switch (shown) {
    // The crash caption has its own group and sets mShown, so the outro group is left alone.
    case kShownCrash: SetupCrashFlasher(); return;
    case kShownWinner: Print("OUTRO_CAPTION", Localize::GetLocalizedString(bStringHash("HUD_FINISH_WINNER"))); break;
    case kShownRanking: std::snprintf(text, sizeof text, "%d", own.mRanking); Print("OUTRO_CAPTION", text); break;
    case kShownDragMessage: Script("OUTRO_RESULT", "HIDE"); break;
    case kShownDragResult:
        // Variant 7 shows a distance, variant 6 the race timer. The unit suffix tests the same
        // value as DragDistance, so number and suffix agree: 10 metres reads "32.8 ft" or "10.0
        // m".
        if (mRaceVariant == 7) {
            const int units = FlasherDal(kFlasherIdSpeedUnits, 0);
            std::snprintf(text, sizeof text, "%.1f %s", double(DragDistance(own.mWheelieDistance, units)),
                          units == 1 ? "m" : "ft");
        } else {
            std::snprintf(text, sizeof text, "%.3f", double(own.mRaceTimer));
        }
        Print("OUTRO_RESULT", text);
        break;
    case kShownDriftScore: std::snprintf(text, sizeof text, "%d", own.mDriftScore); Print("OUTRO_RESULT", text); break;
    default: return;
    }
    Script("OUTRO_GROUP", "SHOW");
    mShown = shown;
}
