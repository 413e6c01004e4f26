// The announcer: the voice that comments on the career, a voice actor without
// a car. Game moments reach it as calls from the speech observer, the sound
// AI's collision handler and the cut-scene sound event. Here: the class, the
// opponent records it keeps, the racer sample table and the value codes the
// lines share. Each entry point also records its call (in order, with its
// arguments) before it speaks its lines (announcer_speech.cpp).
#pragma once
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
#include "speech/announcer/announcer_lines.h"
#include "speech/manager/voice_actor.h"

namespace Speech {

enum class AnnouncerCall : u8 {
    EnterHub,
    ResetSpeechInfoFromLastRace,
    TriggerNISSpeech,
    NISFlagGirlStart,
    EnterStaging,
    PlayCountDown,
    StartRace,
    ExitEvent,
    GripLapFinished,
    OffTheLine,
    DragRaceHalfComplete,
    PlayGripFiller,
    PlayGripRaceProgress,
    PlayInSpin,
    PlayInIdle,
    PlayOffTrack,
    PlayLostOffTrack,
    CornerTriggerEnter,
    SetPlayerDriftProg,
    RacerTotalled,
    PlayerDisqualified,
    PlayCrash,
    RaceFinished,
    RaceDone,
};
const char* AnnouncerCallName(AnnouncerCall call);

struct AnnouncerCallRecord {
    AnnouncerCall mCall;
    int mArgs[3];      // the int arguments, in order; 0 beyond them
    float mValue;      // the float argument (OffTheLine)
    HSIMABLE mHandle;  // the car handle argument
    u32 mKey;          // the trigger key argument
};

// The calls the announcers made, numbered from 0 in order; the newest
// kCapacity are kept (a race's filler checks alone may make hundreds).
class AnnouncerCallLog {
public:
    static constexpr int kCapacity = 1024;
    static void Add(const AnnouncerCallRecord& r);
    // Every call recorded since the last Clear.
    static int Count() { return sCount; }
    // The number of the oldest call still kept.
    static int First() { return sCount > kCapacity ? sCount - kCapacity : 0; }
    // Call number i, First() <= i < Count().
    static const AnnouncerCallRecord& At(int i) { return sRecords[i % kCapacity]; }
    static int CountOf(AnnouncerCall call);
    static void Clear() { sCount = 0; }

private:
    static AnnouncerCallRecord sRecords[kCapacity];
    static int sCount;
};

// Value codes (Csis parameter words) from the game's numbers.
namespace AnnouncerCodes {
int RaceMode(int raceMode);                     // grip 4, speed 8, drag 1, drift 2
int RaceCount(int numHeats, int currentHeat);   // of an event of a career race day
int NumRacers(int raceMode, int visibleRacers); // a drift race counts one
int RacerName(u32 nameKey);
int Team(int team);
int Gender(int gender);
int OrgBody(int org);       // org < 0: none
int SpeakerOfOrg(int org);  // the announcer's voice for an organisation
int TrackRegion(int region);
int CarClass(int carClass);
int DriftProgress(int progress);
int Disqualifier(int reason);
bool IsKing(int nameCode);
// 1 far better than the target, 2 better, 4 a little worse, 8 far worse.
int DragScore(float time, float target);
int DriftScore(float points, float target, float pctComplete);
} // namespace AnnouncerCodes

struct CarSpeechFacts;

class PAAnnouncer : public VoiceActor {
public:
    // Race-day speech-event ids the opponent queries take.
    static constexpr int kEventHubIntro = 459;
    static constexpr int kEventRaceIntro = 469;
    static constexpr int kEventNamedRival = 496;
    static constexpr int kEventRivalA = 500, kEventRivalB = 501, kEventRivalC = 503;

    explicit PAAnnouncer(int speakerId) : VoiceActor(speakerId, nullptr) {}
    ~PAAnnouncer() override = default;
    void Update() override {}

    // ---- entry points (recorded) ----
    void EnterHub();
    void ResetSpeechInfoFromLastRace();
    void TriggerNISSpeech(long event);
    void NISFlagGirlStart();
    void EnterStaging();
    void Play_CountDown();
    void StartRace();
    void ExitEvent();
    void GripLapFinished();
    void OffTheLine(float wheelieDegrees);
    void DragRaceHalfComplete();
    void Play_GripFiller();
    void Play_GripRaceProgress(int progress);
    void Play_InSpin();
    void Play_InIdle();
    void Play_OffTrack();
    void Play_LostOffTrack();
    void CornerTriggerEnter(HSIMABLE car, u32 triggerKey);
    void SetPlayerDriftProg(int progress);
    void RacerTotalled(HSIMABLE car);
    void PlayerDisqualified(int reason);
    void Play_Crash(int kind, int severity, int contact);
    void RaceFinished();
    void RaceDone();

    // ---- value codes and queries ----
    int GetCsisRaceMode() const;
    int GetCsisRaceCount() const;
    bool IsTournament() const;
    int GetCsisNumRacers() const;
    int GetCsisRacerName(u32 characterKey) const;
    int GetCsisRacerTeam(u32 characterKey) const;
    int GetCsisRacerMaleOrFemale(u32 characterKey) const;
    int GetCsisRacerInfo(u32 characterKey, int what) const; // 0 name, 1 team, 2 gender
    bool IsKingOpponentInRace() const;
    int GetOrgBody() const;
    int GetCsisTrackRegion() const;
    int GetCsisScoreCompare() const;
    int GetCsisPlayerDriftProgress() const { return AnnouncerCodes::DriftProgress(mPlayerDriftProg); }
    int GetCsisDisqualifier() const { return AnnouncerCodes::Disqualifier(mLastDisqualifyReason); }
    int GetCsisNamedWinnerOfLastRace() const;

    void StoreRaceOpponents();
    void StoreNamedHubOpponents();
    bool IsRacerAGhost(u32 characterKey) const;
    u32 GetRandomNamedRaceOpponentKey(int event) const;
    bool HaveSamplesForThisRacer(int event, int nameCode) const;

    // ---- pre-race and start ----
    void StorePreRaceEvents(bool checkPlayed);
    bool CanPlayPreRaceEvent(int event) const;
    void PlayPreRaceSpeech();
    void StorePreRaceEventsPlayed(int event);
    int GetCsisRivalMakes(int event) const;
    int GetCsisCarGenerations(int event) const;
    int GetCsisCarsSameMake(int event) const;
    int GetCsisFishOutOfWater() const;
    int GetCsisBurnout() const;
    int GetCsisGirlOrLight() const;
    void Play_DragBurn();
    void Play_DragTree();

    // ---- in race ----
    bool PlayerIsRaceLeader() const;
    int GetCsisLeaderCurrentLap() const;
    int GetCsisPlayerInCornerId() const;
    static int GetCsisCrashSeverity(int severity);
    int GetCsisPlayerRired() const;
    int GetCsisDriftAngle(float angle) const;
    int GetCsisDriftRired(float speed, float cornerRired) const;
    float GetBestOpponentHeatResult(int which) const; // 0 distance, 1 wheelie distance, 2 points
    void Play_DgDisq();

    // ---- post race ----
    void PostRaceSpeechFlow();
    bool IsPinkSlipRace() const;
    bool JustFinishedFinalHeat() const;
    bool PlayerWonTournament() const;
    bool PlayerSetTrackRecord() const;
    int GetCsisWinnerName() const;
    static int GetCsisWinMargin(float margin);
    // The gap in seconds to the other racer of a grip finish, never negative
    // in a true result: the runner-up's time less the player's when the
    // player won, the player's less the winner's otherwise.
    float GetGripFinishMargin() const;

    // ---- race day ----
    bool FirstHubInNewTier() const;
    int GetWinLoseRatio() const;
    int GetKingHubID() const;
    int GetShowdownHubID() const;
    int GetKingsDefeated() const;
    int GetCsisHubsOwned() const;
    int GetNumRacesWonInThisHub(unsigned& count) const;
    int GetTracksOwned(int event) const;
    bool ExceedSDHubRepValue() const;
    bool ExceedEliteHubRepValue() const;
    int GetRepPointValue(bool showdown) const;
    bool CanPlayHub_NO();
    bool CanPlayHub_CrrProg();
    int CanPlayHub_SDInvite();
    int CanPlayHub_EliteInvt();
    int CanPlayHub_EntDefeat();
    int CanPlayHub_Ba();
    bool CanPlayHub_Cc(int& kind, int& value, int& carClass);
    bool PlayerBringsNewCarToHub() const;
    bool HasTriggeredInThisHub(int event) const;
    void SetHubThisEventTriggeredInLast(int event);
    int GetCsisConsecPinks() const;
    int GetCsisFirstSub() const;
    int GetCsisTeamToTalkAbout() const;

    // Schedules the line with this announcer's speaker id first.
    int Say(AnnouncerLine line, std::initializer_list<int> codes = {});

    int GetLastDisqualifyReason() const { return mLastDisqualifyReason; }
    int GetPlayerDriftProg() const { return mPlayerDriftProg; }

private:
    void Record(AnnouncerCall call, int a = 0, int b = 0, int c = 0, float value = 0.0f, HSIMABLE handle = nullptr,
                u32 key = 0) const;
    bool CareerRaceDay() const;
    int SayPreRaceEvent(int event);
    bool ReadPlayerCar(CarSpeechFacts& out) const;
    bool ReadOpponentCarOf(int event, CarSpeechFacts& out) const;
    bool ReachesRecordThreshold(int mode) const;
    bool EnterHubArrival();
    bool EnterHubReturn(bool& defeatTried);

    // The start's lines are asked for by more than one of the race's start
    // messages in the same frame; each is said once a tick (1/4000 s), so
    // the player hears one voice, and again at a restart.
    bool FirstAskThisTick(u32& saidAt);

    int mLastDisqualifyReason = -1;
    int mPlayerDriftProg = 0;
    u32 mCountDownSaidAt = ~0u, mStartSaidAt = ~0u;
};

} // namespace Speech
