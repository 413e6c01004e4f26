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
    float mRoadOffset = 0.0f;  // signed lateral offset from the road, m
    bool mHasRoad = false;     // the vehicle AI has a drive-to navigator
    UMath::Vector3 mRoadDirection{0.0f, 0.0f, 0.0f};
    bool mHasHumanAI = false;
    bool mWrongWay = false;
    float mWheelieAngle = 0.0f; // radians; 0 without a chassis
    RacerFacts mRacer;          // the player's racer record, when the race has one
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
    RacerFacts mLeader;
};

// The current race day (hub).
struct HubFacts {
    bool mExists = false;
    bool mCareerDay = false; // hub type 6
    int mOrg = -1;           // the organisation's number; -1 when it names none
    int mTrackRegion = 0;    // the region number of the hub's track; 0 none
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
};
inline constinit SpeechWorldCalls gSpeechWorld;

// Reads through gSpeechWorld; an empty entry answers "nothing there".
PlayerFacts ReadPlayer();
RaceFacts ReadRace();
HubFacts ReadHub();
EventFacts ReadEvent();
int ReadNumRacers();
bool ReadRacer(int index, RacerEntry& out);
bool ReadCharacter(u32 key, CharacterFacts& out);
int ReadHubOpponents(u32* out, int max);
bool ReadObject(HSIMABLE handle, ObjectFacts& out);
unsigned WorldTicks();
int SpeechRandom(int n);

// The game's own readers (the default entries).
void InstallGameWorld(SpeechWorldCalls& calls);

} // namespace Speech
