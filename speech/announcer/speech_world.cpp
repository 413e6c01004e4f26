// The speech layer's reads of the race world, and the game's own readers.
#include "speech/announcer/speech_world.h"

#include "audio/system/car_audio_state.h"
#include "audio/system/uqx_sound.h"
#include "audio/system/audiosystem_format.h"
#include "gameplay/career/career.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/tier.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/objects/characters.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "sim/iface/chassis.h"
#include "sim/iface/player.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"
#include "save/fe_career.h"
#include "speech/manager/speech_manager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Speech {

namespace {

constexpr u32 kOpponentTeam = 0xE0861FD4u;   // int
constexpr u32 kOpponentGender = 0x8297E2DCu; // int
constexpr u32 kTrackRegion = 0xF77B36C2u;    // int, of the track's gameplay collection
// Sound control states that mean a movie or a loading screen is up.
constexpr u32 kSpeechClearingStates = (1u << 11) | (1u << 14) | (1u << 20) | (1u << 22);

constexpr u32 kTriggerKind = 0x8D076FF3u;      // int, of a trigger's gameplay collection
constexpr u32 kAudioCornerType = 0x807BF59Du;  // int
constexpr u32 kRacingClass = 0x247E0956u;      // int, of a pvehicle collection
constexpr u32 kRecordThresholds = 0x824DF548u; // gameplay collection of the track-record thresholds
constexpr u32 kGripThreshold = 0xFB710DC9u, kDragThreshold = 0xC8B937AEu, kDriftThreshold = 0xD1C96FCAu,
              kRiredThreshold = 0x8FB8B5F2u;
// GameRace compares these with the parent of the race's gameplay collection, not with the
// collection's own key, so a race counts as pink-slip by what it inherits from.
constexpr u32 kPinkSlipRaces[] = {0x5D912686u, 0x08A34F18u, 0xB9C570CEu, 0x66FEB83Eu};

// The speech fields of a caraudio collection, when its layout reaches them.
void GameCarSpeech(const Attrib::Instance* audio, CarSpeechFacts& out) {
    // The last field read below starts at 0x78 and is four bytes wide, so the layout has to be at
    // least 0x78 + 4 = 0x7C bytes. With a shorter one the reads would run past its end, so the
    // function returns early and mExists stays false.
    constexpr unsigned kSpeechEnd = 0x7C;
    if (audio == nullptr || !audio->IsValid() || audio->GetLayoutPointer() == nullptr) return;
    const Attrib::Collection* c = audio->GetConstCollection();
    if (c == nullptr || c->GetClass() == nullptr || c->GetClass()->GetLayoutSize() < kSpeechEnd) return;
    const u8* l = static_cast<const u8*>(audio->GetLayoutPointer());
    // Copying the bytes lets a field be read at a plain byte offset with no demands on alignment
    // or on the type the layout was declared with.
    auto word = [l](unsigned at) {
        s32 v;
        std::memcpy(&v, l + at, 4);
        return int(v);
    };
    out.mExists = true;
    out.mMake = word(0x60);
    out.mRivalGroup = word(0x64);
    out.mCarType = word(0x68);
    // The three codes lie in the layout in reverse: 0x6C holds the third, 0x70 the second and 0x74
    // the first. Keep the crossed indices, since mCarCode[0] is read as SpeechCarCode1.
    out.mCarCode[2] = word(0x6C);
    out.mCarCode[1] = word(0x70);
    out.mCarCode[0] = word(0x74);
    out.mGeneration = word(0x78);
}

// A null record leaves the output as it came, so callers can pass the result of a lookup unchecked
// and tell "no racer" by mExists. Only values are copied out, and the character is kept as its
// collection key rather than as a pointer.
void GameRacerFacts(GRacerInfo* r, RacerFacts& out) {
    if (r == nullptr) return;
    out.mRanking = r->GetRanking();
    out.mWheelieDistance = r->GetWheelieDistance();
    out.mFinishReason = r->GetFinishReason();
    if (r->GetCharacter() != nullptr) out.mCharacter = r->GetCharacter()->GetCollection();
    out.mExists = true;
    out.mStillRacing = !r->IsFinished();
    out.mLapsCompleted = r->GetLapsCompleted();
    out.mDistanceDriven = r->GetDistDriven();
    out.mRaceTime = r->GetRaceTime();
    out.mPctRaceComplete = r->GetHudPctRaceComplete();
    out.mPctLapComplete = r->GetPctLapComplete();
    out.mPoints = r->GetPoints();
}

// The shared answer to which object is the player's. GameObject and GameEventOpponents compare
// pointers with it, so they agree with GamePlayer on who the player is. Null when there is no
// local player or it has no simulation object yet.
ISimable* GameFirstPlayerSimable() {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

// Fills the facts piece by piece, each from an interface the object may or may not offer. What is
// not offered keeps its default, and flags such as mHasVehicleAI, mHasRoad and mHasChassis let a
// reader tell a real zero from an absent source.
void GamePlayer(PlayerFacts& out) {
    ISimable* simable = GameFirstPlayerSimable();
    if (simable == nullptr) return;
    out.mExists = true;
    out.mHandle = simable->GetInstanceHandle();
    out.mPerpetrator = UCOM::QueryInterface<IPerpetrator>(simable) != nullptr;
    // First() needs no null check here: the simable above was obtained through the same first
    // local player.
    out.mPosition = IPlayer::First(PLAYER_LOCAL)->GetPosition();
    if (const IRigidBody* body = simable->GetRigidBody()) body->GetForwardVector(out.mForward);
    if (const IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(simable)) out.mSpeed = vehicle->GetRired();
    if (const IVehicleAI* ai = UCOM::QueryInterface<IVehicleAI>(simable)) {
        out.mHasVehicleAI = true;
        out.mTopSpeed = ai->GetTopRired();
        out.mRoadOffset = ai->GetRoadOffset();
        if (const UMath::Vector3* road = ai->GetDriveToRoadDirection()) {
            out.mHasRoad = true;
            out.mRoadDirection = *road;
        }
    }
    if (const IHumanAI* human = UCOM::QueryInterface<IHumanAI>(simable)) {
        out.mHasHumanAI = true;
        out.mWrongWay = human->IsFacingWrongWay();
    }
    if (const IChassis* chassis = UCOM::QueryInterface<IChassis>(simable)) {
        out.mWheelieAngle = chassis->GetWheelieAngle();
        out.mHasChassis = true;
        out.mDragBoost = chassis->GetDragBoost();
    }
    if (const IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(simable)) {
        out.mVehicle = true;
        out.mSlipAngle = vehicle->GetSlipAngle();
    }
    // Engine speed, speech fields and racing class are taken only from a car audio state of
    // context 0, the player's car. In any other context they keep their defaults.
    if (const UqX_CarState* car = UqX_CarState::Find(out.mHandle); car != nullptr && car->mContext == 0) {
        out.mEngineSpeed = car->mEngine.mRPM;
        GameCarSpeech(car->mCarAudio, out.mCar);
        if (car->mAttributes != nullptr && car->mAttributes->IsValid()) {
            s32 racingClass = 0;
            const Attrib::Attribute a = car->mAttributes->Get(kRacingClass);
            // The class is written only after the attribute was really read. Otherwise
            // mRacingClass stays -1, which keeps "no class known" apart from class 0.
            if (a.IsValid() && a.Get(0, racingClass)) out.mRacingClass = racingClass;
        }
    }
    if (GRaceStatus* status = GRaceStatus::fObj) GameRacerFacts(status->GetRacerInfo(simable), out.mRacer);
}

// Without a race status everything stays at its default and mStatus is false. Status and
// parameters are flagged apart because a status can exist without parameters; mode, laps and
// target time mean something only with mParameters set.
void GameRace(RaceFacts& out) {
    GRaceStatus* status = GRaceStatus::fObj;
    if (status == nullptr) return;
    out.mStatus = true;
    out.mVisibleRacers = status->GetNumVisibleRacers();
    out.mRaceLength = status->GetRaceLength();
    out.mTimeElapsed = status->GetRaceTimeElapsed();
    GameRacerFacts(status->GetRaceLeader(), out.mLeader);
    if (GRaceParameters* race = status->GetRaceParameters()) {
        out.mParameters = true;
        out.mRaceMode = int(GRaceParameters::GetRaceMode(race->GetRaceType()));
        out.mNumLaps = race->GetNumRaceLaps();
        out.mTargetTime = race->GetTargetTime();
        out.mRaceType = int(race->GetRaceType());
        out.mTrackRecord = race->GetTrackRecord();
        if (const Attrib::Gen::gameplay* g = race->GetGameplayObj(); g != nullptr && g->IsValid())
            for (u32 k : kPinkSlipRaces) out.mPinkSlip |= g->GetParent() == k;
    }
    out.mPlayerWon = status->GetPlayerWon();
    if (GRacerInfo* w = status->GetWinningPlayerInfo()) out.mWinnerRaceTime = w->GetRaceTime();
    // The runner-up: the first player ranked 2 that finished and was not knocked out.
    for (IPlayer* p = IPlayer::First(PLAYER_ALL); p != nullptr; p = IPlayer::Next(PLAYER_ALL, p)) {
        // A player without a simulation object has no racer record to look up and is passed over.
        // If nobody qualifies, mSecondRaceTime stays 0, meaning none.
        GRacerInfo* r = p->GetSimable() != nullptr ? status->GetRacerInfo(p->GetSimable()) : nullptr;
        if (r != nullptr && r->IsFinishReason(2) && !r->IsFinishReason(0xA) && r->GetRanking() == 2) {
            out.mSecondRaceTime = r->GetRaceTime();
            break;
        }
    }
}

// The organisation's number: the organisation text is its decimal number.
int GameOrgNumber(const char* org) {
    // The empty text has to be caught here: strtol would return 0 with end on the terminator, and
    // the test below would take that for organisation 0.
    if (org == nullptr || org[0] == '\0') return -1;
    char* end = nullptr;
    const long n = std::strtol(org, &end, 10);
    // The number counts only if it uses up the whole text and lies in 0..999. "12" gives 12 and
    // "007" gives 7, while "12a" stops at the 'a' and gives -1, as do "-3" and "1000". A number
    // too large for long is clamped by strtol and fails the upper limit too.
    return end != nullptr && *end == '\0' && n >= 0 && n < 1000 ? int(n) : -1;
}

void GameHub(HubFacts& out) {
    GKerblineGame* game = GKerblineGame::Get();
    if (GHub* hub = game != nullptr ? game->GetCurrentHub() : nullptr) ReadHubFacts(*hub, out);
}

void GameEvent(EventFacts& out) {
    GEvent* event = GEvent::Get();
    if (event == nullptr) return;
    out.mExists = true;
    out.mNumHeats = event->GetNumHeats();
    out.mCurrentHeat = event->GetCurrentHeat();
    out.mRaceResult = event->GetRaceResult();
}

int GameNumRacers() { return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRacerCount() : 0; }

// Expects a default entry, which ReadRacer provides: fields are written only where a source
// exists, and the character fallback below depends on mCharacter starting at 0.
bool GameRacer(int index, RacerEntry& out) {
    GRacerInfo* r = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRacerInfoByIndex(index) : nullptr;
    if (r == nullptr) return false;
    out.mHuman = r->GetIsHuman();
    if (GOpponent* o = r->GetOpponent()) {
        GIOpponent* opponent = o;
        out.mHasOpponent = true;
        out.mHidden = opponent->IsHidden();
        const GIArtificalOpponent* ai = UCOM::QueryInterface<GIArtificalOpponent>(opponent);
        out.mArtificial = ai != nullptr;
        if (ai != nullptr && ai->GetCharacter() != nullptr) out.mCharacter = ai->GetCharacter()->GetCollection();
    }
    // The artificial opponent's character takes precedence. The racer record's own character is
    // used only when that gave none, as for a human racer.
    if (out.mCharacter == 0 && r->GetCharacter() != nullptr) out.mCharacter = r->GetCharacter()->GetCollection();
    if (ISimable* s = r->GetSimable())
        if (const IVehicle* v = UCOM::QueryInterface<IVehicle>(s)) {
            out.mVehicle = true;
            out.mDriverClass = v->GetDriverClass();
        }
    out.mHandle = r->GetSimableHandle();
    GameRacerFacts(r, out.mRacer);
    return true;
}

bool GameCharacter(u32 key, CharacterFacts& out) {
    const GCharacter* c = key != 0 ? GRuntimeInstance::FindObject<GCharacter>(key) : nullptr;
    if (c == nullptr) return false;
    out.mName = c->GetName();
    out.mTeam = c->Value<s32>(kOpponentTeam);
    out.mGender = c->Value<s32>(kOpponentGender);
    return true;
}

// Copies at most max keys and drops the rest: with 12 opponents and room for 8 it returns 8, so a
// full array does not tell whether there were more.
int GameHubOpponents(u32* out, int max) {
    if (GOpponentManager::sOpponentManager == nullptr) return 0;
    const std::vector<unsigned> keys = GOpponentManager::sOpponentManager->GetHubOpponents();
    int n = 0;
    for (unsigned k : keys) {
        if (n == max) break;
        out[n++] = k;
    }
    return n;
}

bool GameObject(HSIMABLE handle, ObjectFacts& out) {
    ISimable* s = handle != nullptr ? ISimable::FindInstance(handle) : nullptr;
    if (s == nullptr) return false;
    out.mExists = true;
    // This holds for the first local player's object alone, while mReportsPlayer below is the
    // object's own answer. The two can differ when a second local player drives the car. With no
    // player the comparison is against null and gives false, since s is not null here.
    out.mIsPlayer = s == GameFirstPlayerSimable();
    out.mReportsPlayer = s->IsPlayer();
    if (const IRenderable* r = UCOM::QueryInterface<IRenderable>(s)) out.mInView = r->InView();
    if (const IVehicle* v = UCOM::QueryInterface<IVehicle>(s)) {
        out.mVehicle = true;
        out.mDriverClass = v->GetDriverClass();
        // A vehicle that names no simulation object is its own owner, so mOwnerHandle can be used
        // for a vehicle without a further check.
        out.mOwnerHandle = v->GetSimable() != nullptr ? v->GetSimable()->GetInstanceHandle() : handle;
    }
    if (const IRigidBody* body = s->GetRigidBody()) out.mMass = body->GetMass();
    out.mHasModel = s->GetModel() != nullptr;
    // Unlike GamePlayer, this takes the car-sound state of any context and reports which one in
    // mCarContext, as a collision can involve other cars than the player's.
    if (const UqX_CarState* car = UqX_CarState::Find(handle)) {
        out.mHasCarSound = true;
        out.mDamage = car->mDamageRatio;
        out.mCarContext = car->mContext;
        GameCarSpeech(car->mCarAudio, out.mCar);
    }
    return true;
}

GHub* GameCurrentHub() {
    GKerblineGame* game = GKerblineGame::Get();
    return game != nullptr ? game->GetCurrentHub() : nullptr;
}

void GameCareer(CareerFacts& out) {
    // The arrival flag comes from the front end and is read before the career record, so it can be
    // set while mExists is false.
    if (const FE::Career::FECareer* fe = FE::Career::FECareer::sInstance) out.mArrival = fe->mHubEntered;
    if (const GCareer* c = GCareer::mObj) {
        out.mExists = true;
        // The arrays are indexed directly by game race mode, 1 to 4. They have five entries so
        // that slot 0, no mode, stays unused and zero.
        for (int m = 1; m <= 4; ++m) {
            out.mModeRaces[m] = c->GetNumModeRaces(GRace::Mode(m));
            out.mModeWon[m] = c->GetNumModeRacesWon(GRace::Mode(m));
        }
        out.mKingsDefeated = c->GetNumKingsDefeated();
        out.mShowdownKingDefeated = c->IsShowdownKingDefeated();
        out.mWonHubs = c->GetNumWonHubs();
        out.mCareerHubs = c->GetNumCareerHubs();
    }
    GKerblineGame* game = GKerblineGame::Get();
    // Only the track records, thresholds and tier need the game object. The career counts above
    // have already been stored and remain valid after this return.
    if (game == nullptr) return;
    for (int m = 1; m <= 4; ++m) out.mTrackRecords[m] = game->GetTrackRecordCount(m);
    const Attrib::Gen::gameplay thresholds(kRecordThresholds, 0);
    if (thresholds.IsValid()) {
        // The indices follow the game's race modes (1 grip, 2 speed, 3 drag, 4 drift), not the
        // order in which the keys are declared. They must match mTrackRecords, so that a count is
        // held against the threshold of its own mode.
        out.mRecordThreshold[1] = thresholds.Value<s32>(kGripThreshold);
        out.mRecordThreshold[2] = thresholds.Value<s32>(kRiredThreshold);
        out.mRecordThreshold[3] = thresholds.Value<s32>(kDragThreshold);
        out.mRecordThreshold[4] = thresholds.Value<s32>(kDriftThreshold);
    }
    if (const GTier* tier = game->GetCurrentTier()) {
        out.mTier = true;
        out.mTierKey = tier->GetCollectionKey();
        out.mTierHubsWon = unsigned(tier->GetHubsWon());
        out.mTierHubsDominated = unsigned(tier->GetHubsDominated());
        out.mTierHubWonThreshold = float(tier->GetHubWonThreshold());
        out.mTierHubDominateThreshold = float(tier->GetHubDominatedThreshold());
    }
}

// Returns the number of entries written, never more than max, and 0 without a current race day.
// Each entry has all its fields assigned, so the caller's array need not be cleared first.
int GameHubEvents(bool all, HubEventFacts* out, int max) {
    const GHub* hub = GameCurrentHub();
    if (hub == nullptr) return 0;
    const unsigned n = hub->GetNumEvents(all);
    int count = 0;
    for (unsigned i = 0; i < n && count < max; ++i) {
        HubEventFacts& e = out[count++];
        e.mKey = hub->GetEventKey(i, all);
        e.mHash = hub->GetEventHash(i);
        e.mWon = hub->HasRaceBeenWon(e.mKey);
        e.mRanking = int(hub->GetEventRanking(e.mHash));
    }
    return count;
}

// The caller must pass default entries: mArtificial, mCharacter, mRanking and mGroup are written
// only when the opponent has a character or a statistic, and ReadEventOpponents does not clear the
// array.
int GameEventOpponents(EventOpponentFacts* out, int max) {
    GEvent* event = GEvent::Get();
    GOpponentManager* manager = GOpponentManager::sOpponentManager;
    if (event == nullptr || manager == nullptr) return 0;
    const ISimable* player = GameFirstPlayerSimable();
    int n = 0;
    for (const u32* id = event->GetIterator(); id != event->GetEnd() && n < max; ++id) {
        GIOpponent* o = manager->Find(*id);
        // An id the manager does not know takes no slot, so positions in the output can differ
        // from positions in the event's list.
        if (o == nullptr) continue;
        EventOpponentFacts& f = out[n++];
        // The null test matters: without a player, an opponent that has no simulation object would
        // compare null with null and pass for the player.
        f.mPlayer = player != nullptr && o->GetSimable() == player;
        if (const GIArtificalOpponent* ai = UCOM::QueryInterface<GIArtificalOpponent>(o); ai && ai->GetCharacter()) {
            f.mArtificial = true;
            f.mCharacter = ai->GetCharacter()->GetCollection();
        }
        if (const GEvent::HeatStats* s = event->GetStat(o, GEvent::kTotal)) {
            f.mRanking = s->mRank;
            // Going through u8 keeps the group in 0..255 even if the stored type is signed, so a
            // byte of 0xFF reads as 255 and not as -1.
            f.mGroup = int(u8(s->mClassGroup));
        }
    }
    return n;
}

bool GameTrigger(u32 key, TriggerFacts& out) {
    const Attrib::Gen::gameplay t(key, 0);
    if (!t.IsValid()) return false;
    out.mKind = t.Value<s32>(kTriggerKind);
    out.mCornerType = t.Value<s32>(kAudioCornerType);
    return true;
}

} // namespace

// Connects the readers above to the table that every Read function below goes through. Entries it
// does not assign keep what they held. Tests can overwrite single entries afterwards, and the next
// read uses the replacement.
void InstallGameWorld(SpeechWorldCalls& c) {
    c.mPlayer = &GamePlayer;
    c.mRace = &GameRace;
    c.mHub = &GameHub;
    c.mEvent = &GameEvent;
    c.mNumRacers = &GameNumRacers;
    c.mRacer = &GameRacer;
    c.mCharacter = &GameCharacter;
    c.mHubOpponents = &GameHubOpponents;
    c.mObject = &GameObject;
    c.mWorldTimer = [] { return unsigned(Manager::Now()); };
    c.mNumCameras = [] { return Sim::GetNumCameras(); };
    c.mMovieOrLoadingUp = [] { return (g_ActiveCtlStates & kSpeechClearingStates) != 0; };
    // Without the audio system each draw is 0, so a choice made from it falls on the first option.
    c.mRandom = [](int n) { return g_pUqXSound != nullptr ? g_pUqXSound->Random(n) : 0; };
    c.mCareer = &GameCareer;
    c.mHubEvents = &GameHubEvents;
    c.mEventOpponents = &GameEventOpponents;
    c.mTrigger = &GameTrigger;
}

namespace {
// The flag exists only to run the installation during this file's static initialisation.
// gSpeechWorld is constinit, so its null entries are in place before any such code runs and cannot
// overwrite the readers later. A read made by another file's initialiser before this point finds
// null entries and gets defaults.
const bool sGameWorldInstalled = (InstallGameWorld(gSpeechWorld), true);
} // namespace

// Builds fresh facts on every call and caches nothing. The readers rely on this, because they
// leave untouched whatever they cannot find. A caller that needs several values of the same moment
// should keep one result rather than read again.
PlayerFacts ReadPlayer() {
    PlayerFacts f;
    if (gSpeechWorld.mPlayer) gSpeechWorld.mPlayer(f);
    return f;
}
RaceFacts ReadRace() {
    RaceFacts f;
    if (gSpeechWorld.mRace) gSpeechWorld.mRace(f);
    return f;
}
HubFacts ReadHub() {
    HubFacts f;
    if (gSpeechWorld.mHub) gSpeechWorld.mHub(f);
    return f;
}
EventFacts ReadEvent() {
    EventFacts f;
    if (gSpeechWorld.mEvent) gSpeechWorld.mEvent(f);
    return f;
}
int ReadNumRacers() { return gSpeechWorld.mNumRacers ? gSpeechWorld.mNumRacers() : 0; }
bool ReadRacer(int index, RacerEntry& out) {
    // Clearing first keeps a loop that reuses one entry from carrying the previous racer's
    // character or vehicle into the next. It also means that a false result comes with defaults.
    out = RacerEntry{};
    return gSpeechWorld.mRacer != nullptr && gSpeechWorld.mRacer(index, out);
}
bool ReadCharacter(u32 key, CharacterFacts& out) {
    out = CharacterFacts{};
    return gSpeechWorld.mCharacter != nullptr && gSpeechWorld.mCharacter(key, out);
}
int ReadHubOpponents(u32* out, int max) { return gSpeechWorld.mHubOpponents ? gSpeechWorld.mHubOpponents(out, max) : 0; }
bool ReadObject(HSIMABLE handle, ObjectFacts& out) {
    out = ObjectFacts{};
    // A null handle is answered here, so a replacement reader put in the table is never called
    // with one.
    return handle != nullptr && gSpeechWorld.mObject != nullptr && gSpeechWorld.mObject(handle, out);
}
CareerFacts ReadCareer() {
    CareerFacts f;
    if (gSpeechWorld.mCareer) gSpeechWorld.mCareer(f);
    return f;
}
// This and the other array reads hand the caller's buffer straight on without clearing it. Only
// the first entries, up to the returned count, hold an answer.
int ReadHubEvents(bool all, HubEventFacts* out, int max) {
    return gSpeechWorld.mHubEvents ? gSpeechWorld.mHubEvents(all, out, max) : 0;
}
int ReadNewCars(NewCarFacts* out, int max) { return gSpeechWorld.mNewCars ? gSpeechWorld.mNewCars(out, max) : 0; }
int ReadEventOpponents(EventOpponentFacts* out, int max) {
    return gSpeechWorld.mEventOpponents ? gSpeechWorld.mEventOpponents(out, max) : 0;
}
bool ReadOpponentCar(u32 characterKey, CarSpeechFacts& out) {
    out = CarSpeechFacts{};
    return characterKey != 0 && gSpeechWorld.mOpponentCar != nullptr && gSpeechWorld.mOpponentCar(characterKey, out);
}
// Takes a hub that is known to exist, so it serves both GameHub and callers that already hold one.
// Pass default facts: every field is assigned except mTrackRegion, which would keep an older value
// when the hub has no track or the track's collection is not valid.
void ReadHubFacts(const GHub& hub, HubFacts& out) {
    out.mExists = true;
    out.mCareerDay = hub.IsCareerHub();
    out.mOrg = GameOrgNumber(hub.GetOrgBody());
    out.mKey = hub.GetCollection();
    out.mPractice = hub.GetPracticeMode();
    out.mChallengeHub = hub.IsChallenge();
    out.mDominated = hub.IsDominated();
    out.mScore = hub.GetScore(0);
    out.mWinThreshold = hub.GetWinThreshold();
    out.mDominateThreshold = hub.GetDominateThreshold();
    // The region belongs to the track's collection, not to the hub's, hence the second lookup. A
    // track key of 0 means there is none.
    if (const u32 track = hub.GetTrack(); track != 0) {
        const Attrib::Gen::gameplay t(track, 0);
        if (t.IsValid()) out.mTrackRegion = t.Value<s32>(kTrackRegion);
    }
}

bool ReadTrigger(u32 key, TriggerFacts& out) {
    out = TriggerFacts{};
    return gSpeechWorld.mTrigger != nullptr && gSpeechWorld.mTrigger(key, out);
}
bool ReadFlagGirl() { return gSpeechWorld.mFlagGirl != nullptr && gSpeechWorld.mFlagGirl(); }
// At 4000 ticks a second, a 0.25 s sound AI step is 1000 ticks. Without a clock the time stands at
// 0, so measured spans do not grow.
unsigned WorldTicks() { return gSpeechWorld.mWorldTimer ? gSpeechWorld.mWorldTimer() : 0u; }
int SpeechRandom(int n) {
    // A range without values answers 0, which also keeps the remainder below from dividing by
    // zero.
    if (n <= 0) return 0;
    const int r = gSpeechWorld.mRandom ? gSpeechWorld.mRandom(n) : 0;
    // Folds whatever the entry returns into 0..n-1, as callers use it to pick an option and a
    // replaced entry may not keep to the range. For n = 5, a draw of 7 gives 2, and -3 gives -3 +
    // 5 = 2; a draw already in range, such as 3, comes back unchanged.
    return ((r % n) + n) % n;
}

} // namespace Speech
