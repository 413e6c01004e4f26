// The presentation controller, the hurry-up timer and the damage meter.
#include "gameplay/objects/race_presentation.h"

#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/damageable.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

#include <cstdio>
#include <cstring>

// Three parts of race presentation share this code: scenery groups switched by named selection
// sets, a countdown shown to local human players, and a meter that turns car damage into warnings,
// a bent wheel and totalled racers. Messages start and stop the countdown and report damage; the
// rest is called directly. Drawing and world changes go out through the optional hooks of
// gPresentationCalls, so a hook that is not set skips its step. The meter compares a car's present
// damage with the level stored on its opponent, which makes the order of reading and storing that
// level important.
bool g_DisableTotalledState = false;
// While off, a repair still announces itself with a message but leaves the car's own damage
// untouched.
bool g_AttachmentInPhysics = true;

// ---- Presentation controller ---------------------------------------------------------

GPresentationController* GPresentationController::mObj = nullptr;

namespace {
constexpr char kGroupPrefix[] = "SCENERY_GROUP_";
constexpr char kGroupSuffix[] = "_SD";

// The scenery hook takes a plain function, which cannot carry a controller with it, so the answer
// comes from mObj. Without a controller no group is selected.
bool FilterCurrent(unsigned hash) {
    return GPresentationController::mObj != nullptr && GPresentationController::mObj->FilterSelectionSet(hash);
}
} // namespace

// A second call keeps the existing controller and its list.
void GPresentationController::Init() {
    if (mObj == nullptr) mObj = new GPresentationController;
}

void GPresentationController::Shutdown() {
    delete mObj;
    mObj = nullptr;
}

// A key already listed, or one beyond kMaxSets, is dropped without notice. The duplicate check
// keeps two providers that enable the same set from using two places.
void GPresentationController::AddSelectionSet(unsigned key) {
    if (FilterSelectionSet(key) || mCount >= kMaxSets) return;
    mSets[mCount++] = key;
}

bool GPresentationController::FilterSelectionSet(unsigned key) const {
    for (int i = 0; i < mCount; ++i)
        if (mSets[i] == key) return true;
    return false;
}

// The list lives only for the length of this call: it is emptied, filled by the providers, read
// back by the scenery hook through FilterCurrent, and emptied again. Between updates
// FilterSelectionSet therefore answers false. The apply flag is passed on to the providers and
// also decides whether the steps after the scenery update run.
void GPresentationController::UpdateSelectionSets(bool apply) {
    mCount = 0;
    for (ISelectionSet* provider : ISelectionSet::GetList()) provider->GetEnabledSelectionSets(*this, apply);
    // The filter reads the singleton's list; a controller that is not the
    // singleton stands in for it while its groups are set.
    GPresentationController* saved = mObj;
    mObj = this;
    if (gPresentationCalls.mUpdateAllSceneryGroups) gPresentationCalls.mUpdateAllSceneryGroups(&FilterCurrent);
    // Must follow the scenery hook directly, or mObj would keep pointing at a controller that may
    // be gone later.
    mObj = saved;
    if (apply) {
        if (gPresentationCalls.mSetExclusionFlags) gPresentationCalls.mSetExclusionFlags();
        if (gPresentationCalls.mResolveBarriers) gPresentationCalls.mResolveBarriers();
        if (gPresentationCalls.mResetProps) gPresentationCalls.mResetProps();
    }
    mCount = 0;
}

// Builds the full group name: "BRIDGE" becomes "SCENERY_GROUP_BRIDGE_SD", and
// "SCENERY_GROUP_BRIDGE" gets just the suffix. Null, "NONE" and names that do not fit return false
// and leave out empty.
bool GPresentationController::ResolveSelectionSetName(const char* name, char (&out)[kNameSize]) {
    out[0] = '\0';
    if (name == nullptr || bStrCmp(name, "NONE") == 0) return false;
    // sizeof counts the closing NUL, so one is taken off to compare just the 14 characters of the
    // prefix.
    const bool prefixed = std::strncmp(name, kGroupPrefix, sizeof kGroupPrefix - 1) == 0;
    // snprintf returns the length the whole name needs, even when it had to cut it, which is how
    // the check below notices a name that is too long.
    const int n = prefixed ? std::snprintf(out, kNameSize, "%s%s", name, kGroupSuffix)
                           : std::snprintf(out, kNameSize, "%s%s%s", kGroupPrefix, name, kGroupSuffix);
    // A cut name would switch some other group.
    if (n < 0 || n >= kNameSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

unsigned GPresentationController::ResolveSelectionSet(const char* name) {
    char group[kNameSize];
    return ResolveSelectionSetName(name, group) ? bStringHash(group) : kNone;
}

// The result says whether the name stands for a group, not whether anything was switched: with the
// hook unset it is still true.
bool GPresentationController::EnableSelectionSet(const char* name, bool on) {
    const unsigned key = ResolveSelectionSet(name);
    if (key == kNone) return false;
    if (on) {
        if (gPresentationCalls.mEnableSceneryGroup) gPresentationCalls.mEnableSceneryGroup(key, false);
    } else if (gPresentationCalls.mDisableSceneryGroup) {
        gPresentationCalls.mDisableSceneryGroup(key);
    }
    return true;
}

// ---- Hurry-up timer --------------------------------------------------------------------

namespace {
// The local human player racing in this record; null for anyone else.
IPlayer* LocalHumanPlayer(const GRacerInfo& racer) {
    // Once the racer has an opponent record, that record alone decides. The car is asked only when
    // there is none.
    if (const GOpponent* o = racer.GetOpponent()) return o->IsLocalHuman() ? o->GetPlayer() : nullptr;
    const ISimable* car = racer.GetSimable();
    return car != nullptr && car->IsPlayer() ? car->GetPlayer() : nullptr;
}
} // namespace

// Both handlers keep a pointer to this timer, so they must be destroyed with it, as the destructor
// does.
GHurryUpTimer::GHurryUpTimer() {
    mStartHandler = Verude::Handler::Create<MStartHurryUpTimer, GHurryUpTimer, GHurryUpTimer>(
        this, &GHurryUpTimer::Start, Verude::kPortGameplay, 0);
    mStopHandler = Verude::Handler::Create<MStopHurryUpTimer, GHurryUpTimer, GHurryUpTimer>(
        this, &GHurryUpTimer::Stop, Verude::kPortGameplay, 0);
    Verude::Handler::SetIDFilter(mStartHandler, false);
    Verude::Handler::SetIDFilter(mStopHandler, false);
}

GHurryUpTimer::~GHurryUpTimer() {
    Verude::Handler::Destroy(mStartHandler);
    Verude::Handler::Destroy(mStopHandler);
}

// A start while the countdown runs is ignored, so a repeated message cannot give the racers more
// time.
void GHurryUpTimer::Start(const MStartHurryUpTimer& message) {
    if (mRunning) return;
    mRunning = 1;
    mTimeRemaining = message.GetCountdownTime();
}

// The display is hidden even when the timer was not running. The remaining time keeps its value
// until the next start overwrites it.
void GHurryUpTimer::Stop(const MStopHurryUpTimer&) {
    HideDisplay();
    mRunning = 0;
}

void GHurryUpTimer::Update(float dt) {
    if (!mRunning) return;
    // With 0.02 s left and a dt of 0.03 the time becomes -0.01: the end is requested and the
    // display is skipped, so a negative time is not drawn.
    mTimeRemaining -= dt;
    // Until the race stops the timer, every update asks again for the end.
    if (mTimeRemaining <= 0.0f) {
        MNotifyRaceFinished(2).Enqueue(Verude::kPortGameplay, 0);
        return;
    }
    DisplayTimeRemaining();
}

void GHurryUpTimer::DisplayTimeRemaining() {
    GRaceStatus* race = GRaceStatus::fObj;
    if (race == nullptr || gPresentationCalls.mShowFlasher == nullptr) return;
    // One buffer serves the whole loop; it is rewritten for each player because the label depends
    // on that racer's finish state.
    char text[kDisplaySize];
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const GRacerInfo& racer = *race->GetRacerInfo(i);
        IPlayer* player = LocalHumanPlayer(racer);
        if (player == nullptr) continue;
        GetDisplayString(racer, text);
        gPresentationCalls.mShowFlasher(text, 0, kFlasherKey, 1, player, true);
    }
}

void GHurryUpTimer::HideDisplay() {
    GRaceStatus* race = GRaceStatus::fObj;
    if (race == nullptr || gPresentationCalls.mHideLoopingFlasher == nullptr) return;
    // Walks the racers with the same test as the display, so the flasher is hidden for the players
    // it can be shown to.
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const GRacerInfo& racer = *race->GetRacerInfo(i);
        if (LocalHumanPlayer(racer) == nullptr) continue;
        gPresentationCalls.mHideLoopingFlasher(GetSettingsIndex(racer), 1, 2);
    }
}

// out must hold at least kDisplaySize bytes. A missing hook or translation leaves the label line
// blank, and the time still follows on its own line.
void GHurryUpTimer::GetDisplayString(const GRacerInfo& racer, char* out) const {
    const u32 key = racer.GetFinishReason() != 0 ? kStringFinished : kStringRacing;
    const char* label = gPresentationCalls.mLocalizedString ? gPresentationCalls.mLocalizedString(key) : nullptr;
    char time[32];
    GetFormattedTimeRemaining(time, int(sizeof time));
    // A long translation is cut to the display's 64 bytes, never past them.
    if (std::snprintf(out, kDisplaySize, "\n%s\n%s", label ? label : "", time) >= kDisplaySize)
        out[kDisplaySize - 1] = '\0';
}

void GHurryUpTimer::GetFormattedTimeRemaining(char* out, int size) const {
    // Time is counted in 4000 ticks a second, rounded to the nearest tick.
    const int ticks = int(mTimeRemaining * 4000.0f + 0.5f);
    if (gPresentationCalls.mPrintTime) {
        // The hook is not told the buffer's size. The buffer starts zeroed and its last byte is
        // set again afterwards, so the copy finds an end.
        char text[kDisplaySize] = {};
        gPresentationCalls.mPrintTime(ticks, 4, text);
        text[kDisplaySize - 1] = '\0';
        bSafeStrCpy(out, text, size);
        return;
    }
    // 40 ticks are a hundredth of a second, and the division cuts: 9.999 s is 39996 ticks, giving
    // 9 and 3996 / 40 = 99, so "9.99".
    std::snprintf(out, size_t(size), "%d.%02d", ticks / 4000, ticks % 4000 / 40);
}

// -1 stands for a racer with no local human player.
int GHurryUpTimer::GetSettingsIndex(const GRacerInfo& racer) {
    const IPlayer* player = LocalHumanPlayer(racer);
    return player ? player->GetSettingsIndex() : -1;
}

// ---- Damage meter ----------------------------------------------------------------------

// The car's damage system announces every rise on "OverallDamage" and nowhere
// else, so that is where the meter listens: on "Gameplay" it would never hear a
// hit, and no warning, wheel damage or totalled racer would follow.
GDamageometer::GDamageometer() {
    mDamageHandler = Verude::Handler::Create<MNotifyCarDamage, GDamageometer, GDamageometer>(
        this, &GDamageometer::OnDamageDetected, Verude::kPortOverallDamage, 0);
    Verude::Handler::SetIDFilter(mDamageHandler, false);
}

GDamageometer::~GDamageometer() { Verude::Handler::Destroy(mDamageHandler); }

// The race's own record is tried first; the opponent manager's list is searched when there is no
// race, no racer for the car or no opponent on the racer. Null means that neither knows the car.
GIOpponent* GDamageometer::GetOpponentForCar(const ISimable* car) {
    if (car == nullptr) return nullptr;
    if (GRaceStatus* race = GRaceStatus::fObj)
        if (const GRacerInfo* racer = race->GetRacerInfo(car))
            if (GOpponent* o = racer->GetOpponent()) return static_cast<GIOpponent*>(o);
    const GOpponentManager* m = GOpponentManager::sOpponentManager;
    if (m == nullptr) return nullptr;
    for (GOpponentIterator it = m->GetIterator(); it.IsValid(); it.Advance())
        if (it.GetOpponent()->GetSimable() == car) return it.GetOpponent();
    return nullptr;
}

// A car without an attachment system counts as undamaged.
float GDamageometer::GetCarDamage(ISimable* car) {
    const IAttachmentSystem* a = UCOM::QueryInterface<IAttachmentSystem>(car);
    return a ? a->GetCarDamageValue() : 0.0f;
}

// Handles one hit: finds the car, warns its player, bends a wheel if the car has just reached the
// totalled level, then lets CheckIfRacerIsTotalled store the new level and judge the racer.
void GDamageometer::OnDamageDetected(const MNotifyCarDamage& message) {
    ISimable* car = ISimable::FindInstance(message.GetObject());
    if (car == nullptr) return;
    GIOpponent* opponent = GetOpponentForCar(car);
    const float now = GetCarDamage(car);
    // This is the level stored at an earlier hit or at the race's start. A car without an opponent
    // has no stored level and is compared with 0.
    const float before = opponent ? opponent->GetDamageLevel() : 0.0f;
    // True only for the hit that reaches the level. With a level of 0.5, going from 0.4 to 0.6
    // crosses it, while 0.6 to 0.7 does not.
    const auto crossed = [&](float level) { return now >= level && before < level; };

    // The car may not know its player, so a local human opponent is asked next. With no player
    // found the warning is skipped, but the steps below still run.
    IPlayer* player = car->GetPlayer();
    if (player == nullptr && opponent != nullptr)
        if (const GILocalHumanOpponent* human = UCOM::QueryInterface<GILocalHumanOpponent>(opponent))
            player = human->GetPlayer();
    // One warning per hit: a jump past both levels shows only the second.
    if (player != nullptr && gPresentationCalls.mShowFlasher != nullptr &&
        (crossed(Tweak_Level1Damage) || crossed(Tweak_Level2Damage))) {
        if (now >= Tweak_Level2Damage)
            gPresentationCalls.mShowFlasher(nullptr, kStringLevel2, kFlasherLevel2, 2, player, false);
        else
            gPresentationCalls.mShowFlasher(nullptr, kStringLevel1, kFlasherLevel1, 2, player, false);
    }
    if (crossed(Tweak_TotalledDamage)) {
        if (IWheelDamage* wheels = UCOM::QueryInterface<IWheelDamage>(car)) {
            const unsigned sides = message.GetImpactSides();
            // The two side bits form a wheel index from 0 to 3: the first adds 1 and the second
            // adds 2, so both together give wheel 3 and neither gives wheel 0.
            wheels->DamageWheel((sides & kImpactWheelBit0 ? 1u : 0u) + (sides & kImpactWheelBit1 ? 2u : 0u));
        }
    }
    // Must come last: it overwrites the opponent's stored level, and the crossing tests above need
    // the old one.
    CheckIfRacerIsTotalled(car, now);
}

void GDamageometer::CheckIfRacerIsTotalled(ISimable* car, float damage) {
    GRaceStatus* race = GRaceStatus::fObj;
    // With the totalled state disabled, or outside a race, the new level is not stored on the
    // opponent either.
    if (g_DisableTotalledState || race == nullptr) return;
    GRacerInfo* racer = race->GetRacerInfo(car);
    // A finished racer keeps the damage level it finished with.
    if (racer == nullptr || racer->GetFinishReason() != 0) return;
    GOpponent* opponent = racer->GetOpponent();
    // Stored before the exits below, so the level also follows hits in multiplayer events and hits
    // too light to total the car.
    if (opponent != nullptr) opponent->SetDamageLevel(damage);
    if (race->IsMultiplayerEvent() || damage < Tweak_TotalledDamage) return;
    const bool artificial =
        opponent != nullptr &&
        UCOM::QueryInterface<GIArtificalOpponent>(static_cast<const GIOpponent*>(opponent)) != nullptr;
    // The race type is read only once a current race is known to exist.
    const bool drift = race->HasCurrentRace() &&
                       GRaceParameters::GetRaceMode(static_cast<GRace::Type>(race->GetRaceType())) == 4;
    // Computer opponents are not totalled in race mode 4; a human racer there still is.
    if (drift && artificial) return;
    // Already wrecked: the opponent manager was told the first time.
    if ((racer->GetFlags() & GRacerInfo::kFlag_Totalled) != 0) return;
    racer->TotalVehicle();
    if (artificial) {
        const GIArtificalOpponent* ai =
            UCOM::QueryInterface<GIArtificalOpponent>(static_cast<const GIOpponent*>(opponent));
        // ai cannot be null here, because artificial was set by the same query on the same
        // opponent.
        if (GOpponentManager* m = GOpponentManager::sOpponentManager) m->OpponentTotalled(ai->GetCharacterKey());
    }
}

namespace {
// The repair message is queued even for a car that has no damage reset of its own. A null car does
// nothing.
void ResetCar(ISimable* car) {
    if (car == nullptr) return;
    MNotifyCarRepaired(car->GetInstanceHandle()).Enqueue(Verude::kPortGameplay, 0);
    if (!g_AttachmentInPhysics) return;
    if (IDamageReset* reset = UCOM::QueryInterface<IDamageReset>(car)) reset->ResetDamage();
}
} // namespace

// Leaves the initial damage level alone, unlike RepairCareerDamage, which also moves the starting
// point that results are measured from.
void GDamageometer::RepairDamage(ISimable* car) {
    if (GIOpponent* o = GetOpponentForCar(car)) o->SetDamageLevel(0.0f);
    ResetCar(car);
}

void GDamageometer::RepairCareerDamage(ISimable* car) {
    if (GIOpponent* o = GetOpponentForCar(car)) {
        o->SetDamageLevel(0.0f);
        o->SetInitialDamageLevel(0.0f);
    }
    ResetCar(car);
}

// Gives the damage taken since the initial level as a share of the totalled level, capped at 1. If
// the totalled level were 1.0, going from 0.2 to 0.5 would give 0.3.
float GDamageometer::GetDamageForResults(const GIOpponent* opponent) const {
    if (opponent == nullptr) return 0.0f;
    const float d = opponent->GetDamageLevel() - opponent->GetInitialDamageLevel();
    return d > Tweak_TotalledDamage ? 1.0f : d / Tweak_TotalledDamage;
}

namespace {
// With no game or no current hub the answer is false, so callers take the ordinary path.
bool CurrentHubIsChallenge() {
    const GKerblineGame* game = GKerblineGame::mObj;
    const GHub* hub = game ? game->GetCurrentHub() : nullptr;
    return hub != nullptr && hub->IsChallenge();
}

// The opponent's record is cleared even while it has no car to reset.
void RepairCareer(GDamageometer& meter, GIOpponent* opponent) {
    opponent->SetDamageLevel(0.0f);
    opponent->SetInitialDamageLevel(0.0f);
    // RepairCareerDamage finds the opponent again from the car and clears the same levels; what it
    // adds here is the reset of the car itself.
    if (ISimable* car = opponent->GetSimable()) meter.RepairCareerDamage(car);
}
} // namespace

// Sets the damage an opponent starts a race with and returns the level now stored. In a challenge
// hub the damage passed in is ignored and everything is repaired. Otherwise 0 repairs the car too,
// while a value such as 0.3 is only written to the record.
float GDamageometer::GoingIntoRaceFromHub(GIOpponent* opponent, float damage) {
    if (opponent == nullptr) return 0.0f;
    if (CurrentHubIsChallenge()) {
        RepairCareer(*this, opponent);
    } else {
        if (damage == 0.0f)
            RepairCareer(*this, opponent);
        else
            opponent->SetDamageLevel(damage);
        // Starting level and current level are now equal, so results count only the damage taken
        // in the coming race.
        opponent->SetInitialDamageLevel(damage);
    }
    return opponent->GetDamageLevel();
}

// Returns the damage to carry back to the hub. For an opponent that went in at 0.3 and came out at
// 0.6, practice mode gives 0.3 and a normal race 0.6. In a challenge hub the repair comes first,
// so both levels are 0 by then. Without a hub the current level is returned.
float GDamageometer::GoingIntoHubFromRace(GIOpponent* opponent) {
    if (opponent == nullptr) return 0.0f;
    if (CurrentHubIsChallenge()) RepairCareer(*this, opponent);
    const GKerblineGame* game = GKerblineGame::mObj;
    const GHub* hub = game ? game->GetCurrentHub() : nullptr;
    return hub != nullptr && hub->GetPracticeMode() ? opponent->GetInitialDamageLevel() : opponent->GetDamageLevel();
}

// Each opponent gets its engine repaired, which is why that step precedes the exits. The full
// repair is for local computer opponents only.
void GDamageometer::GoingIntoRaceFromRace(GIOpponent* opponent) {
    if (opponent == nullptr) return;
    opponent->RepairEngineDamage();
    const GIOpponent* o = opponent;
    if (UCOM::QueryInterface<GILocalArtificalOpponent>(o) == nullptr) return;
    const GOpponentManager* m = GOpponentManager::sOpponentManager;
    // No manager counts as no king present.
    const bool king = m != nullptr && m->IsKingPresent();
    // An opponent at damage severity 4 stays damaged for the next race unless a king is present,
    // in which case it is repaired like the others.
    if (opponent->GetDamageSeverity() == 4 && !king) return;
    opponent->RepairDamage();
}
