// The announcer: the voice that comments on the career, a voice actor without
// a car. Game moments reach it as calls from the speech observer, the sound
// AI's collision handler and the cut-scene sound event. Here: the class, the
// opponent records it keeps, the racer sample table and the value codes the
// lines share. Its lines are not said yet: each entry point records its call
// (in order, with its arguments) and keeps the state the entry owns.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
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

    int GetLastDisqualifyReason() const { return mLastDisqualifyReason; }
    int GetPlayerDriftProg() const { return mPlayerDriftProg; }

private:
    void Record(AnnouncerCall call, int a = 0, int b = 0, int c = 0, float value = 0.0f, HSIMABLE handle = nullptr,
                u32 key = 0) const;
    bool CareerRaceDay() const;

    int mLastDisqualifyReason = -1;
    int mPlayerDriftProg = 0;
};

} // namespace Speech
