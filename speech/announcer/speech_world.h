// What the sound AI, the speech observer and the announcer read of the race
// world: the first local player, the race status, the current race day, the
// event, the racers and their characters, and the objects of a collision.
// Each read is one call of gSpeechWorld, which the game's own readers fill at
// start-up; tests put their own race in its place. Speech only reads: nothing
// here changes the simulation.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

class GHub;

namespace Speech {

// One racer record of the race status.
struct RacerFacts {
    bool mExists = false;
    bool mStillRacing = false;
    int mLapsCompleted = 0;
    float mDistanceDriven = 0.0f; // m
    float mRaceTime = 0.0f;       // s, the racer's race timer
    float mPctRaceComplete = 0.0f;
    float mPctLapComplete = 0.0f;
    float mPoints = 0.0f;
    int mRanking = 0;
    float mWheelieDistance = 0.0f; // m, of a drag wheelie race
    unsigned mFinishReason = 0;    // the racer's finish reason bits
    u32 mCharacter = 0;            // collection of its character; 0 none
};

// The speech fields of a car's caraudio collection.
struct CarSpeechFacts {
    bool mExists = false;
    int mRivalGroup = 0; // SpeechRivalGroup
    int mGeneration = 0; // SpeechGeneration
    int mMake = 0;       // SpeechMake
    int mCarType = 0;    // SpeechCarType
    int mCarCode[3] = {}; // SpeechCarCode1..3
};

// The first local player and its car.
struct PlayerFacts {
    bool mExists = false;      // a first local player with a simulation object
    bool mPerpetrator = false; // the object offers IPerpetrator
    HSIMABLE mHandle = nullptr;
    float mSpeed = 0.0f;       // m/s, signed as the vehicle gives it
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{0.0f, 0.0f, 0.0f}; // of the rigid body
    bool mHasVehicleAI = false;
    float mTopSpeed = 0.0f;    // m/s, of the vehicle AI
    float mRoadOffset = 0.0f;  // signed lateral offset from the road, m
    bool mHasRoad = false;     // the vehicle AI has a drive-to navigator
    UMath::Vector3 mRoadDirection{0.0f, 0.0f, 0.0f};
    bool mHasHumanAI = false;
    bool mWrongWay = false;
    float mWheelieAngle = 0.0f; // radians; 0 without a chassis
    bool mHasChassis = false;
    float mDragBoost = 0.0f;    // of the chassis
    float mEngineSpeed = 0.0f;  // normalised 0..1, of the player's car audio state; 0 without
    float mSlipAngle = 0.0f;    // of the vehicle, in turns
    float mDriftCornerRired = 0.0f; // of the vehicle AI
    bool mVehicle = false;      // the object offers IVehicle
    int mRacingClass = -1;      // RacingClass of its pvehicle collection; -1 without
    CarSpeechFacts mCar{};      // of its car audio state of context 0
    RacerFacts mRacer{};        // the player's racer record, when the race has one
};

// The race status and its race parameters.
struct RaceFacts {
    bool mStatus = false;
    bool mParameters = false;
    int mRaceMode = 0; // 1 grip, 2 speed, 3 drag, 4 drift, 0 none
    int mNumLaps = 0;
    int mVisibleRacers = 0;
    float mRaceLength = 0.0f;  // m
    float mTimeElapsed = 0.0f; // s of the race clock
    float mTargetTime = 0.0f;  // s
    RacerFacts mLeader;        // mExists: the race has a leader
    int mRaceType = 0;         // of the race parameters (19..21 wheelie races)
    float mTrackRecord = 0.0f; // of the race parameters
    bool mPinkSlip = false;    // its gameplay collection's parent is a pink-slip race
    bool mPlayerWon = false;
    float mWinnerRaceTime = 0.0f; // the first finished human ranked 1; 0 none
    float mSecondRaceTime = 0.0f; // the first player ranked 2 that finished properly; 0 none
};

// The current race day (hub).
struct HubFacts {
    bool mExists = false;
    bool mCareerDay = false; // hub type 6
    int mOrg = -1;           // the organisation's number; -1 when it names none
    int mTrackRegion = 0;    // the region number of the hub's track; 0 none
    u32 mKey = 0;            // its collection key
    bool mPractice = false;  // in practice mode
    bool mChallengeHub = false; // ChallengeHub attribute
    bool mDominated = false;
    unsigned mScore = 0;     // of player 0
    unsigned mWinThreshold = 0, mDominateThreshold = 0;
};

// One event of the current race day.
struct HubEventFacts {
    u32 mKey = 0;
    u32 mHash = 0;
    bool mWon = false;
    int mRanking = 0;
};

// The career record, the current tier and the career front end's arrival flag.
struct CareerFacts {
    bool mExists = false;       // a career record
    unsigned mModeRaces[5] = {}, mModeWon[5] = {}; // by game race mode 1..4
    unsigned mKingsDefeated = 0;
    bool mShowdownKingDefeated = false;
    unsigned mWonHubs = 0, mCareerHubs = 0;
    int mTrackRecords[5] = {};  // by game race mode
    int mRecordThreshold[5] = {}; // Grip, Rired, Drag, Drift thresholds by game race mode
    bool mTier = false;         // a current tier
    u32 mTierKey = 0;
    unsigned mTierHubsWon = 0, mTierHubsDominated = 0;
    float mTierHubWonThreshold = 0.0f, mTierHubDominateThreshold = 0.0f;
    bool mArrival = false;      // reached the race day from the career map
};

// A trigger box of the track, by its gameplay collection.
struct TriggerFacts {
    int mKind = 0;       // 1 corner entry, 2 clipping point, 3 corner exit; 0 none
    int mCornerType = 0; // AudioCornerType
};

// A car of the player's that is new to the race day.
struct NewCarFacts {
    int mRacingClass = -1;
    CarSpeechFacts mCar{};
};

// An opponent of the event, with its event statistic.
struct EventOpponentFacts {
    bool mPlayer = false;       // its simulation object is the player's
    bool mArtificial = false;   // an artificial opponent with a character
    u32 mCharacter = 0;
    int mRanking = 0;           // of its statistic; 0 without
    int mGroup = 0;
};

// The event of the race.
struct EventFacts {
    bool mExists = false;
    int mNumHeats = 0;
    int mCurrentHeat = 0; // 0 first
    float mRaceResult = 0.0f; // the score or time to beat; 0 none
};

// A racer of the race status as the opponent records see it.
struct RacerEntry {
    bool mHuman = false;
    bool mHasOpponent = false;
    bool mHidden = false;       // the opponent is hidden
    bool mArtificial = false;   // the opponent is an artificial opponent
    u32 mCharacter = 0;         // the collection of its character; 0 none
    bool mVehicle = false;      // its simulation object offers IVehicle
    int mDriverClass = 0;
    HSIMABLE mHandle = nullptr; // its simulation object
    RacerFacts mRacer{};
};

// A character of the gameplay database.
struct CharacterFacts {
    u32 mName = 0; // the string hash of its name
    int mTeam = 0;
    int mGender = -1;
};

// A simulation object of a collision.
struct ObjectFacts {
    bool mExists = false;
    bool mIsPlayer = false;     // it is the first local player's object
    bool mReportsPlayer = false; // ISimable::IsPlayer: a local player drives it
    bool mInView = false;       // it offers IRenderable, in view
    bool mVehicle = false;      // it offers IVehicle
    int mDriverClass = -1;
    HSIMABLE mOwnerHandle = nullptr; // of the vehicle's simulation object
    float mMass = 0.0f;
    bool mHasModel = false;
    bool mHasCarSound = false;  // a car-sound state follows it
    float mDamage = 0.0f;       // of its car-sound state
    int mCarContext = -1;       // of its car-sound state (0 the player's car)
    CarSpeechFacts mCar{};      // of its car-sound state's caraudio
};

struct SpeechWorldCalls {
    void (*mPlayer)(PlayerFacts& out) = nullptr;
    void (*mRace)(RaceFacts& out) = nullptr;
    void (*mHub)(HubFacts& out) = nullptr;
    void (*mEvent)(EventFacts& out) = nullptr;
    // The racers of the race status by index; false past the count or for a missing racer.
    int (*mNumRacers)() = nullptr;
    bool (*mRacer)(int index, RacerEntry& out) = nullptr;
    bool (*mCharacter)(u32 key, CharacterFacts& out) = nullptr;
    // The current hub's opponents (character keys), at most `max`.
    int (*mHubOpponents)(u32* out, int max) = nullptr;
    bool (*mObject)(HSIMABLE handle, ObjectFacts& out) = nullptr;
    unsigned (*mWorldTimer)() = nullptr; // 1/4000 s
    int (*mNumCameras)() = nullptr;
    bool (*mMovieOrLoadingUp)() = nullptr; // sound control state 11, 14, 20 or 22
    int (*mRandom)(int n) = nullptr;       // [0, n): the audio system's draws
    void (*mCareer)(CareerFacts& out) = nullptr;
    // The current race day's events (all: every event, else the career ones), at most `max`.
    int (*mHubEvents)(bool all, HubEventFacts* out, int max) = nullptr;
    int (*mNewCars)(NewCarFacts* out, int max) = nullptr;
    int (*mEventOpponents)(EventOpponentFacts* out, int max) = nullptr;
    // The caraudio of a character's preset ride.
    bool (*mOpponentCar)(u32 characterKey, CarSpeechFacts& out) = nullptr;
    bool (*mFlagGirl)() = nullptr; // the running cinematic scene has a flag girl
    // False: the trigger has no gameplay collection.
    bool (*mTrigger)(u32 key, TriggerFacts& out) = nullptr;
};
inline constinit SpeechWorldCalls gSpeechWorld;

// Reads through gSpeechWorld; an empty entry answers "nothing there".
PlayerFacts ReadPlayer();
RaceFacts ReadRace();
HubFacts ReadHub();
// What the game's hub reader takes of a race day: the announcer's race-day
// lines read its collection key, organisation, thresholds and track region.
void ReadHubFacts(const GHub& hub, HubFacts& out);
EventFacts ReadEvent();
int ReadNumRacers();
bool ReadRacer(int index, RacerEntry& out);
bool ReadCharacter(u32 key, CharacterFacts& out);
int ReadHubOpponents(u32* out, int max);
bool ReadObject(HSIMABLE handle, ObjectFacts& out);
CareerFacts ReadCareer();
int ReadHubEvents(bool all, HubEventFacts* out, int max);
int ReadNewCars(NewCarFacts* out, int max);
int ReadEventOpponents(EventOpponentFacts* out, int max);
bool ReadOpponentCar(u32 characterKey, CarSpeechFacts& out);
bool ReadFlagGirl();
bool ReadTrigger(u32 key, TriggerFacts& out);
unsigned WorldTicks();
int SpeechRandom(int n);

// The game's own readers (the default entries).
void InstallGameWorld(SpeechWorldCalls& calls);

} // namespace Speech
