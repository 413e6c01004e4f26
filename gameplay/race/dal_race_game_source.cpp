// The data interfaces' view of the running race, the race database, the
// current event and the opponent registry: the race source this layer
// registers with the data layer below it at start-up.
#include "data/dal_race_source.h"
#include "foundation/base/setting_registry.h"
#include "fe/engine/localize.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/opponents/race_records.h"
#include "gameplay/opponents/unlock_system.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/hub_record.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/drift_scoring.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "sim/iface/player.h"

namespace {

// Answers the data layer's questions about races, opponents, events and hubs by reading the game's
// global objects at the time of the call. Small helpers fetch the race status, its parameters, an
// opponent or the current hub and give null when there is none; the queries turn that into false,
// 0, -1 or empty text. Race lookups by hash, key or event key share ViewOf, which copies a race
// into a plain view. The one lasting piece of state is the race day record the editor changes. A
// static object registers the source during start-up.
GRaceStatus* Status() { return GRaceStatus::fObj; }
GRaceParameters* Parameters() { return Status() ? Status()->GetRaceParameters() : nullptr; }
GIOpponent* FindOpponent(int id) {
    return GOpponentManager::sOpponentManager ? GOpponentManager::sOpponentManager->Find(unsigned(id)) : nullptr;
}
// Walks from the racer to its drift report and on to one lap. Null when there is no race status or
// no such racer, so callers test the result before reading a score.
const DriftLapReport* LapReport(int racer, int lap) {
    GRacerInfo* r = Status() ? Status()->GetRacerInfo(racer) : nullptr;
    return r ? r->GetDriftScoring().GetReport().GetDriftLapReport(lap) : nullptr;
}

// The race day the editor changes. The profile does not hold its record yet,
// so it lives here for the session.
class GameRaceDay : public DALRaceDayRecord {
public:
    // A custom race day races its AI opponents until the player turns them off.
    GameRaceDay() { mAIOpponents = 1; }
    // Holds the race day's data; the overrides below pass through to it and convert between the
    // interface's int and the record's unsigned types.
    Gameplay::GHubRecord mRecord;

    uint32_t GetTrack() const override { return mRecord.GetTrack(); }
    void SetTrack(uint32_t t) override { mRecord.SetTrack(t); }
    int GetDifficulty() const override { return int(mRecord.GetDifficulty()); }
    void SetDifficulty(int d) override { mRecord.SetDifficulty(unsigned(d)); }
    int GetRepairMarkers() const override { return int(mRecord.GetRepairMarkerCount()); }
    void SetRepairMarkers(int n) override { mRecord.SetRepairMarkerCount(unsigned(n)); }
    uint32_t GetCarForMode(int m) const override { return uint32_t(mRecord.GetCarForMode(m)); }
    void SetCarForMode(int m, uint32_t car) override { mRecord.SetCarForMode(m, car); }
    int GetBackupCarMode() const override { return mRecord.GetBackupCarMode(); }
    void SetBackupCarMode(int m) override { mRecord.SetBackupCarMode(m); }
    bool GetChallenge() const override { return mRecord.GetIsChallengeCustomHub(); }
    void SetChallenge(bool on) override { mRecord.SetIsChallengeCustomHub(on); }
    int GetPlayMode() const override { return mRecord.GetPlayMode(); }
    void SetPlayMode(int m) override { mRecord.SetPlayMode(m); }
    int GetNumEvents() const override { return int(mRecord.GetEventCount()); }
    void SetNumEvents(int n) override { mRecord.SetEventCount(unsigned(n)); }
    // The index goes to the record unchecked in this class, here and in the other event accessors,
    // so callers keep it below GetNumEvents.
    uint32_t GetEventKey(int i) const override { return mRecord.GetCustomRaceDayEvent(i).GetRaceKey(); }
    int GetEventLaps(int i) const override { return int(mRecord.GetCustomRaceDayEvent(i).GetLaps()); }
    int GetEventHeats(int i) const override { return int(mRecord.GetCustomRaceDayEvent(i).GetHeats()); }
    // Sets the race and the laps together; the number of heats is not part of this call.
    void SetEventData(int i, uint32_t key, int laps) override {
        mRecord.GetCustomRaceDayEvent(i).SetRaceData(key, unsigned(laps));
    }
    void SetSaveName(const char* name) override { mRecord.SetSaveName(name); }
    void Clear() override { mRecord.Clear(); }
    void SetGUID(const char* guid) override { mRecord.SetGUID(guid); }
    void RemoveEventByIndex(int i) override {
        // A negative index would turn into a huge unsigned one, so it is dropped before the cast.
        if (i >= 0) mRecord.RemoveEventByIndex(unsigned(i));
    }
};

// Null both without a running game and when the game has no current hub; the hub queries treat the
// two alike.
GHub* CurrentHub() { return GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr; }

// The holder collection's name text (string 0xBEAB64C5); null without one.
constexpr u32 kHolderNameAttrib = 0xBEAB64C5u;

// Copies a race into v and returns true. For a null race v is left untouched, so callers can hand
// over a lookup result without testing it first.
bool ViewOf(GRaceParameters* r, DALEventRace& v) {
    if (r == nullptr) return false;
    // Starts from a fresh view, so a field not set below, such as the record holder's name, cannot
    // keep the value of an earlier race.
    v = DALEventRace();
    v.mKey = r->GetCollectionKey();
    v.mEventHash = r->GetEventHash();
    // A race without an id gets empty text, which readers can use without a null test.
    v.mEventID = r->GetEventID() ? r->GetEventID() : "";
    v.mType = int(r->GetRaceType());
    v.mVariant = r->GetRaceVariant();
    v.mMode = RaceModes::GRaceModeFromInt(int(r->GetRaceMode()));
    v.mLengthMeters = r->GetRaceLengthMeters();
    v.mCash = r->GetCashValue();
    v.mTimeLimit = r->GetTimeLimit();
    v.mNumLaps = r->GetNumLaps();
    v.mNumHeats = r->GetNumHeats();
    v.mLocalizationTag = r->GetLocalizationTag();
    v.mLooping = r->GetIsLoopingRace();
    v.mDDay = r->GetIsDDayRace();
    v.mPractice = r->GetIsPracticeMode();
    v.mChallengeSeries = r->GetIsChallengeSeriesRace();
    // Police count either when scripted into the race or when enabled for it.
    v.mCops = r->GetScriptedCopsInRace() || r->GetCopsEnabled();
    // The track list names a layout's track; a layout outside it keeps the race's own answer.
    const u32 listed = GKerblineGame::mObj ? GKerblineGame::mObj->GetTrackFromTrackLayout(r->GetTrackLayout()) : 0;
    // A listed track of 0 means the list gave no answer or there is no game to ask.
    v.mTrack = listed != 0 ? listed : r->GetTrack();
    v.mTrackLayout = r->GetTrackLayout();
    v.mTrackRecord = r->GetTrackRecord();
    // A key of 0 means there is no holder, and the name then keeps its default.
    if (const u32 holder = r->GetTrackRecordHolder()) {
        const Attrib::Gen::gameplay c(holder, 0);
        v.mTrackRecordHolderName = c.Text(kHolderNameAttrib);
    }
    return true;
}

// The current race: the runtime's race parameters, else the start-up race.
GRaceParameters* CurrentRaceParameters() {
    // While a race status exists its parameters decide, even if they are null. The start-up race
    // stands in only before there is a status.
    if (Status()) return Parameters();
    return GRaceDatabase::mObj ? GRaceDatabase::mObj->GetStartupRace() : nullptr;
}

// No query keeps a pointer to a game object from one call to the next, so races, hubs and
// opponents may come and go between calls.
class GameRaceSource : public DALRaceSource {
public:
    bool HasRaceStatus() override { return Status() != nullptr; }
    int RacerCount() override { return Status() ? Status()->GetRacerCount() : 0; }

    // Takes a snapshot of one racer for the data layer. If there is no such racer it returns false
    // and leaves v as it was.
    bool GetRacer(int index, DALRacerView& v) override {
        GRacerInfo* r = Status() ? Status()->GetRacerInfo(index) : nullptr;
        if (!r) return false;
        // Resets the view first, because several fields below are filled only on a condition.
        v = DALRacerView();
        v.mSimable = r;
        v.mName = r->GetName();
        v.mRanking = r->GetRanking();
        v.mFinishReason = r->GetFinishReason();
        v.mFlags = r->GetFlags();
        v.mPoints = r->GetPoints();
        v.mLapsCompleted = r->GetLapsCompleted();
        v.mRiredTrapsPassed = r->GetNumRiredTraps();
        v.mTollboothsCrossed = r->GetTollboothCount();
        v.mTopSpeed = r->GetTopSpeed();
        // The view's speed fields are filled from methods whose names say Rired, here and for the
        // checkpoints.
        v.mAverageSpeed = r->CalcAverageRired();
        v.mBestLapTime = r->GetBestLapTime();
        v.mLastLapTime = r->GetLastLapTime();
        v.mLapTimer = r->GetLapTimer().GetTime();
        v.mRaceTimer = r->GetRaceTimer().GetTime();
        v.mHudPercent = r->GetHudPctRaceComplete();
        // The view fixes the number of splits, and times and positions are copied in pairs under
        // the same index.
        for (int i = 0; i < DALRacerView::kSplits; ++i) {
            v.mSplitTimes[i] = r->GetSplitTime(i);
            v.mSplitPositions[i] = r->GetSplitRanking(i);
        }
        v.mTotalCheckpointSpeed = r->GetTotalCheckpointRired();
        v.mBestCheckpointSpeed = r->GetBestCheckpointRired();
        v.mCheckpointsWon = r->GetNumTopRiredCheckpointsWon();
        v.mSectorsClaimed = r->GetSectorsClaimed();
        v.mNOSUsed = r->GetNOSUsed();
        v.mTrafficCollisions = r->GetTrafficCollisions();
        v.mSixtyFootTime = r->GetDragFigure(GRacerInfo::kSixtyFoot);
        v.mBestSectorPoints = r->GetBestSector();
        v.mZeroTo60Time = r->GetDragFigure(GRacerInfo::kZeroTo60);
        v.mZeroTo100Time = r->GetDragFigure(GRacerInfo::kZeroTo100);
        v.mWheelieDistance = r->GetWheelieDistance();
        v.mGaveHeadStart = r->GaveHeadStart();
        v.mIsLocalPlayer = r->GetIsLocalPlayer();
        // The call is optional. When installed, it writes the indicator level into the view and
        // its result tells whether the car has a vehicle AI; otherwise both keep their defaults.
        if (gRaceAICalls.mTurnIndicatorLevel)
            v.mHasVehicleAI = gRaceAICalls.mTurnIndicatorLevel(r->GetSimable(), v.mTurnIndicatorLevel);
        const DriftScoring& drift = r->GetDriftScoring();
        v.mDriftMultiplier = drift.GetCurrentMultiplier();
        v.mDriftLastAwardedMultiplier = drift.GetLastCompletedDriftChainAwardedMultiplier();
        v.mDriftSections = drift.GetNumberOfDriftSections();
        const DriftScoreReport& report = drift.GetReport();
        v.mDriftCount = int(report.mNumChains);
        v.mDriftAverageScore = int(report.mAverageScore);
        v.mDriftAverageDistance = report.mAverageDistance;
        v.mDriftAverageTime = report.mAverageTime;
        // A best score in the report is what marks the racer as having drifted.
        v.mHasDrift = report.mBestScore != nullptr;
        if (report.mBestScore) v.mDriftHighestScore = int(report.mBestScore->mAwardedScore);
        // The longest distance and the longest time are tested apart from the best score, as each
        // is its own pointer into the report.
        if (report.mLongestDistance) v.mDriftLongestDistance = report.mLongestDistance->mDistance;
        if (report.mLongestTime) v.mDriftLongestTime = report.mLongestTime->mTotalTime;
        v.mLapPercent = r->GetPctLapComplete();
        v.mDistToNextCheck = r->GetDistToNextCheck();
        v.mCheckpointCount = r->GetCheckpointIndex();
        v.mHudRanking = r->GetHudRanking();
        v.mSectorPointsAtStake = r->GetSectorPointsAtStake();
        v.mSectorPercent = r->GetPctLapComplete(); // the sectors split the lap
        v.mEighthMileTime = r->GetDragFigure(GRacerInfo::kEighthMile);
        v.mQuarterMileTime = r->GetDragFigure(GRacerInfo::kQuarterMile);
        v.mDriftScore = int(drift.GetCurrentDriftScore());
        v.mSectorDominated = r->GetSectorDominated();
        // Only the racing state counts; a racer in another state is shown as not racing.
        v.mRacing = r->GetState() == GRacerInfo::kStateRacing;
        return true;
    }

    // The racer index of the first or last local player's car. It is -1 without a race, a local
    // player or a car, so the result must be tested before it is used as an index.
    int LocalPlayerRacer(bool last) override {
        const auto& players = IPlayer::GetList(PLAYER_LOCAL);
        // front and back are undefined on an empty list, so this test has to come before them.
        if (!Status() || players.empty()) return -1;
        IPlayer* p = last ? players.back() : players.front();
        ISimable* car = p ? p->GetSimable() : nullptr;
        return car ? Status()->GetRacerIndex(car) : -1;
    }
    // Without a race this gives 0, which is also the quick race context; HasRaceStatus tells the
    // two apart.
    int RaceContext() override { return Status() ? Status()->GetRaceContext() : 0; }
    bool HasRaceParameters() override { return Parameters() != nullptr; }
    // -1 stands for no race, in the same way as EventStyle below.
    int RaceType() override { return Parameters() ? int(Parameters()->GetRaceType()) : -1; }
    int EventStyle() override { return Parameters() ? Parameters()->GetEventStyle() : -1; }
    float TimeLimit() override { return Parameters() ? Parameters()->GetTimeLimit() : 0.0f; }
    int NumLaps() override { return Parameters() ? Parameters()->GetNumLaps() : 0; }
    float RaceTimeRemaining() override { return Status() ? Status()->GetRaceTimeRemaining() : 0.0f; }
    float RaceTimeElapsed() override { return Status() ? Status()->GetRaceTimeElapsed() : 0.0f; }
    unsigned NumSectors() override { return Status() ? Status()->GetNumSectors() : 0u; }
    float SectorDominationPoints() override { return Parameters() ? Parameters()->GetSectorDominationPoints() : 0.0f; }
    float LapTime(int lap, int racer) override { return Status() ? Status()->GetLapTime(lap, racer, false) : 0.0f; }
    float BestLapTime(int racer) override { return Status() ? Status()->GetBestLapTime(racer) : 0.0f; }
    int LapPosition(int lap, int racer) override { return Status() ? Status()->GetLapPosition(lap, racer, true) : 0; }
    float TimeAtPercent(int racer, int percent) override {
        // Asks for the racer first, so an unknown racer reads as time 0 and not as a failure.
        GRacerInfo* r = Status() ? Status()->GetRacerInfo(racer) : nullptr;
        return r ? r->GetTimeAtPercent(percent) : 0.0f;
    }
    // score is written only when true is returned, a rule the other queries with output parameters
    // follow as well.
    bool DriftLapScore(int racer, int lap, int& score) override {
        const DriftLapReport* l = LapReport(racer, lap);
        if (!l) return false;
        score = int(l->mScore);
        return true;
    }
    bool DriftSectionScore(int racer, int lap, int section, int& score) override {
        const DriftLapReport* l = LapReport(racer, lap);
        // The lap comes first and the section is sought within it; a missing lap and a missing
        // section give the same false.
        const DriftSectionReport* s = l ? l->GetDriftSectionReport(section) : nullptr;
        if (!s) return false;
        score = int(s->mScore);
        return true;
    }

    // Only the exact value 1 counts as on.
    bool SkipFE() override { return SkipFESetting() == 1; }
    // The demonstration set-up: its post-race flow ends on the demo's results.
    bool SkipFEDemo() override {
        // The setting is read through its text form, so a setting written as 1 and one written as
        // true both count as on.
        const SettingRegistration* setting = FindSetting("SkipFEDemo");
        if (setting == nullptr) return false;
        char text[8];
        setting->Format(text, int(sizeof text));
        // Only the first character is looked at, which is why so short a buffer is enough.
        return text[0] == '1' || text[0] == 't';
    }
    bool EventExists() override { return GEvent::Exists(); }
    float EventRaceResult() override { return GEvent::Exists() ? GEvent::Get()->GetRaceResult() : 0.0f; }
    // Goes from the current event's key to its race and takes the cash from there, so both an
    // event and the race database are needed.
    bool EventRaceCash(float& cash) override {
        if (!GEvent::Exists() || !GRaceDatabase::mObj) return false;
        GRaceParameters* race = GRaceDatabase::mObj->GetRaceFromEventKey(GEvent::Get()->GetEventKey());
        if (!race) return false;
        cash = race->GetCashValue();
        return true;
    }
    bool HasOpponentManager() override { return GOpponentManager::sOpponentManager != nullptr; }
    bool OpponentExists(int id) override { return FindOpponent(id) != nullptr; }
    const char* OpponentName(int id) override {
        GIOpponent* o = FindOpponent(id);
        // Both an unknown opponent and one without a name give empty text, so the result is never
        // null.
        return o && o->GetOpponentName() ? o->GetOpponentName() : "";
    }
    bool OpponentIsLocalAI(int id) override {
        GIOpponent* o = FindOpponent(id);
        // Whether an opponent is a local AI is asked through its interfaces: it is one if it
        // offers GILocalArtificalOpponent.
        return o && UCOM::QueryInterface<GILocalArtificalOpponent>(o) != nullptr;
    }
    bool IsKingPresent() override {
        return GOpponentManager::sOpponentManager && GOpponentManager::sOpponentManager->IsKingPresent();
    }
    // The result of one opponent in one heat. Without the opponent, the event or a stat for that
    // heat it returns false and leaves the outputs alone.
    bool HeatStat(int id, int heat, int& position, float& score, uint32_t& reason) override {
        GIOpponent* o = FindOpponent(id);
        const GEvent::HeatStats* s = o && GEvent::Exists() ? GEvent::Get()->GetStat(o, heat) : nullptr;
        if (!s) return false;
        position = s->mRank;
        score = s->mResult;
        reason = s->mFinishReason;
        return true;
    }
    bool HeatRaceTime(int id, int heat, float& time) override {
        GIOpponent* o = FindOpponent(id);
        const GEvent::HeatStats* s = o && GEvent::Exists() ? GEvent::Get()->GetStat(o, heat) : nullptr;
        if (!s) return false;
        time = s->mTime;
        return true;
    }
    bool LocalPlayerOpponent(bool last, int& id) override {
        const auto& players = IPlayer::GetList(PLAYER_LOCAL);
        GOpponentManager* m = GOpponentManager::sOpponentManager;
        // The list must not be empty before its front or back is taken, and the manager is needed
        // to find the player's opponent.
        if (players.empty() || m == nullptr) return false;
        GIOpponent* o = m->GetOpponent(last ? players.back() : players.front());
        if (o == nullptr) return false;
        id = int(o->Id());
        return true;
    }
    float OpponentTargetTime(int id) override {
        GIOpponent* o = FindOpponent(id);
        return o ? o->GetDynamicTargetTime() : 0.0f;
    }
    int OpponentDamageSeverity(int id) override {
        GIOpponent* o = FindOpponent(id);
        return o ? o->GetDamageSeverity() : 0;
    }
    int OpponentGridNumber(int id) override {
        GIOpponent* o = FindOpponent(id);
        return o ? o->GetGridNumber() : 0;
    }
    int EventOpponentCount() override { return GEvent::Exists() ? GEvent::Get()->GetOpponentCount() : 0; }
    // Without an event EventOpponentCount is 0, so a loop up to that count does not come here and
    // the fallback 0 is not mistaken for an id.
    int EventOpponentId(int i) override { return GEvent::Exists() ? int(GEvent::Get()->GetOpponentId(i)) : 0; }
    bool RacerOpponentId(int racer, int& id) override {
        GRacerInfo* r = Status() ? Status()->GetRacerInfo(racer) : nullptr;
        // A racer can be in the race without an opponent attached, so both pointers are tested.
        if (r == nullptr || r->GetOpponent() == nullptr) return false;
        id = int(r->GetOpponent()->Id());
        return true;
    }
    bool EventPoints(int id, int& ranking, int& damage, int& time) override {
        GIOpponent* o = FindOpponent(id);
        const auto* p = o && GEvent::Exists() ? GEvent::Get()->GetPoints(o) : nullptr;
        if (!p) return false;
        ranking = p->mRankingPoints;
        damage = p->mDamageBonus;
        // The output called time carries the event bonus points, not a duration.
        time = p->mEventBonus;
        return true;
    }
    bool CurrentHubAttribInt(uint32_t key, int& value) override {
        GHub* hub = CurrentHub();
        if (!hub) return false;
        value = hub->Value<s32>(key);
        return true;
    }
    bool CurrentHubIsCustom() override { return CurrentHub() && CurrentHub()->IsCustomHub(); }
    bool RaceTypeOfKey(uint32_t key, int& type) override {
        // Looks the race up by its own key; EventRaceType below starts from the current event and
        // uses the lookup by event key.
        GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(key) : nullptr;
        if (!race) return false;
        type = int(race->GetRaceType());
        return true;
    }
    bool EventRaceType(int& type) override {
        const GEvent* event = GEvent::Get();
        GRaceParameters* race =
            event && GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromEventKey(event->GetEventKey()) : nullptr;
        if (!race) return false;
        type = int(race->GetRaceType());
        return true;
    }
    // Hands out the same record on each call, so changes made through the pointer last as long as
    // the source does.
    DALRaceDayRecord* RaceDay() override { return &mRaceDay; }

    const char* LocalizedString(uint32_t hash) override { return Localize::GetLocalizedString(hash); }
    bool DoesStringExist(uint32_t hash) override { return Localize::DoesStringExist(hash); }
    bool HasRaceDatabase() override { return GRaceDatabase::mObj != nullptr; }
    bool CurrentRace(DALEventRace& v) override { return ViewOf(CurrentRaceParameters(), v); }
    bool RaceFromHash(uint32_t hash, DALEventRace& v) override {
        // Without a database the view is not touched; a hash that finds no race reaches ViewOf as
        // null and gives false as well.
        return GRaceDatabase::mObj && ViewOf(GRaceDatabase::mObj->GetRaceFromHash(hash), v);
    }
    bool RaceFromKey(uint32_t key, DALEventRace& v) override {
        return GRaceDatabase::mObj && ViewOf(GRaceDatabase::mObj->GetRaceFromKey(key), v);
    }
    bool RaceOfEventKey(uint32_t key, DALEventRace& v) override {
        return GRaceDatabase::mObj && ViewOf(GRaceDatabase::mObj->GetRaceFromEventKey(key), v);
    }
    // Works from the type code alone, through a static method, so no race has to be loaded.
    GRaceMode RaceModeOfType(int code) override {
        return RaceModes::GRaceModeFromInt(int(GRaceParameters::GetRaceMode(GRace::Type(code))));
    }
    int StartupRaceContext() override { return GRaceDatabase::mObj ? int(GRaceDatabase::mObj->GetStartupRaceContext()) : 0; }
    // The race runtime keeps no challenge flag of its own: its race's series flag stands for it.
    bool IsChallengeRace() override { return Parameters() && Parameters()->GetIsChallengeSeriesRace(); }
    int RacerClassGroup(int racer) override {
        GRacerInfo* r = Status() ? Status()->GetRacerInfo(racer) : nullptr;
        return r ? r->GetClassGroup() : 0;
    }
    bool EventCurrentHeat(int& heat) override {
        if (!GEvent::Exists()) return false;
        heat = GEvent::Get()->GetCurrentHeat();
        return true;
    }
    bool IsOnlineIntended() override { return GIMessageAdapter::IsOnlineIntended(); }
    // Follows the rules of GUnlockSystem: a context without an unlock bit and an excluded race
    // both answer false.
    bool IsRaceUnlocked(uint32_t hash, int context) override {
        return GUnlockRace::IsUnlocked(hash, GRace::Context(context));
    }
    unsigned BestScore(uint32_t hash) override {
        // 0 also stands for a race that has no record yet, so it reads as "no score".
        return GRaceStatistics::mObj ? GRaceStatistics::mObj->GetBestScore(hash) : 0u;
    }
    bool CheckRaceScoreFlags(uint32_t hash, unsigned mask) override {
        return GRaceStatistics::mObj && GRaceStatistics::mObj->CheckRaceScoreFlags(hash, mask);
    }
    void ClearNewlyCompleted(uint32_t hash) override {
        // Without a record table there is nothing to clear and the call is silently ignored.
        if (GRaceStatistics::mObj) GRaceStatistics::mObj->ClearNewlyCompleted(hash);
    }
    bool HasCurrentHub() override { return CurrentHub() != nullptr; }
    bool CurrentHubPracticeMode() override { return CurrentHub() && CurrentHub()->GetPracticeMode(); }
    int CustomHubEventCount() override {
        // The count comes from the hub's customization data and is the limit for the index of
        // CustomHubEventLaps.
        return CurrentHub() ? int(CurrentHub()->GetCustomizationData().GetEventCount()) : 0;
    }
    int CustomHubEventLaps(int i) override {
        return CurrentHub() ? int(CurrentHub()->GetCustomizationData().GetCustomRaceDayEvent(i).GetLaps()) : 0;
    }
    int HubEventScore(uint32_t hash) override { return CurrentHub() ? int(CurrentHub()->GetEventScore(hash)) : 0; }
    int HubEventRanking(uint32_t hash) override { return CurrentHub() ? int(CurrentHub()->GetEventRanking(hash)) : 0; }
    bool HubIsEventRaced(uint32_t hash) override { return CurrentHub() && CurrentHub()->IsEventRaced(hash); }
    // -1 marks a missing database.
    int LocTagForTrackLayout(uint32_t layout) override {
        return GRaceDatabase::mObj ? GRaceDatabase::mObj->GetLocTagForTrackLayout(layout) : -1;
    }
    bool PlayerOpponentDamageSeverity(const void* player, int& severity) override {
        GOpponentManager* m = GOpponentManager::sOpponentManager;
        // The player comes as a plain pointer because the interface does not name IPlayer. The
        // cast back is valid only if the pointer was an IPlayer* when it became void*; one taken
        // from another base or from the derived class could point to the wrong place.
        GIOpponent* o = m && player ? m->GetOpponent(static_cast<IPlayer*>(const_cast<void*>(player))) : nullptr;
        if (!o) return false;
        severity = o->GetDamageSeverity();
        return true;
    }

private:
    // Belongs to the source, so the edited race day stays until the program ends or Clear is
    // called.
    GameRaceDay mRaceDay;
};

// Defined ahead of sRegistration, since objects in one source file are constructed in order and
// the source must be complete before its address is given out.
GameRaceSource sRaceSource;
// The source is there before any interface asks, for the game and the tests alike.
struct Registration {
    // Runs while static objects are being constructed, so the source's constructor and SetSource
    // cannot count on objects that are set up later.
    Registration() { DALRace::SetSource(&sRaceSource); }
} sRegistration;

} // namespace
