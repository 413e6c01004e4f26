// A race world of a test's own for the speech layer: the facts the sound AI,
// the observer and the announcer read, set field by field. Installing it
// keeps the game's readers aside until the world goes.
#pragma once
#include "speech/announcer/announcer.h"
#include "speech/announcer/speech_world.h"
#include "speech/manager/speech_manager.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace speechworldtest {

// Swaps the speech layer's table of reader functions for lambdas that answer from the fields of
// one object. Those lambdas capture nothing, so they reach the object through the static
// Current(), and a field changed after construction shows at the next read. The constructor also
// replaces the line scheduler and the manager's timer, and starts the shared logs and the
// persistent speech data afresh. The destructor puts back what was replaced and resets the logs
// and data again. Current() names a single object, so one world lives at a time.
struct World {
    Speech::PlayerFacts mPlayer;
    Speech::RaceFacts mRace;
    Speech::HubFacts mHub;
    Speech::EventFacts mEvent;
    std::vector<Speech::RacerEntry> mRacers;
    std::map<u32, Speech::CharacterFacts> mCharacters;
    std::vector<u32> mHubOpponents;
    std::map<HSIMABLE, Speech::ObjectFacts> mObjects;
    // Starts at one second by the rate Seconds() uses, so the clock does not begin at 0.
    unsigned mTicks = 4000;
    int mCameras = 1;
    bool mMovie = false;
    int mRandom = 0; // every draw answers this
    Speech::CareerFacts mCareer;
    std::vector<Speech::HubEventFacts> mHubEvents[2]; // [0] the career events, [1] all
    std::vector<Speech::NewCarFacts> mNewCars;
    std::vector<Speech::EventOpponentFacts> mEventOpponents;
    std::map<u32, Speech::CarSpeechFacts> mOpponentCars; // by character
    std::map<u32, Speech::TriggerFacts> mTriggers;
    bool mFlagGirl = false;
    // The stand-in scheduler refuses these lines (with kProbabilityFailed)
    // and, as the manager does, every record with a 0 word.
    std::set<Speech::AnnouncerLine> mRefuse;

    // A function's own static needs no definition in a source file. It returns a reference to the
    // pointer, so the constructor and destructor can assign it.
    static World*& Current() {
        static World* w = nullptr;
        return w;
    }

    // The initializer list copies the table before the body overwrites it through the reference c.
    World() : mSaved(Speech::gSpeechWorld) {
        Current() = this;
        Speech::SpeechWorldCalls& c = Speech::gSpeechWorld;
        c.mPlayer = [](Speech::PlayerFacts& out) { out = Current()->mPlayer; };
        c.mRace = [](Speech::RaceFacts& out) { out = Current()->mRace; };
        c.mHub = [](Speech::HubFacts& out) { out = Current()->mHub; };
        c.mEvent = [](Speech::EventFacts& out) { out = Current()->mEvent; };
        c.mNumRacers = [] { return int(Current()->mRacers.size()); };
        c.mRacer = [](int i, Speech::RacerEntry& out) {
            // An index outside the list answers false and leaves out as it was, as do the keyed
            // readers below for a key that is not in their map.
            if (i < 0 || i >= int(Current()->mRacers.size())) return false;
            out = Current()->mRacers[size_t(i)];
            return true;
        };
        c.mCharacter = [](u32 key, Speech::CharacterFacts& out) {
            auto it = Current()->mCharacters.find(key);
            if (it == Current()->mCharacters.end()) return false;
            out = it->second;
            return true;
        };
        c.mHubOpponents = [](u32* out, int max) {
            int n = 0;
            // Entries past max are dropped and the count returned is of those written: three
            // opponents with max 2 give 2. The list readers below follow the same rule.
            for (u32 k : Current()->mHubOpponents)
                if (n < max) out[n++] = k;
            return n;
        };
        c.mObject = [](HSIMABLE h, Speech::ObjectFacts& out) {
            auto it = Current()->mObjects.find(h);
            if (it == Current()->mObjects.end()) return false;
            out = it->second;
            return true;
        };
        c.mWorldTimer = [] { return Current()->mTicks; };
        c.mNumCameras = [] { return Current()->mCameras; };
        c.mMovieOrLoadingUp = [] { return Current()->mMovie; };
        // The bound passed in is ignored, so a test must set mRandom to a value its caller can
        // take.
        c.mRandom = [](int) { return Current()->mRandom; };
        c.mCareer = [](Speech::CareerFacts& out) { out = Current()->mCareer; };
        c.mHubEvents = [](bool all, Speech::HubEventFacts* out, int max) {
            int n = 0;
            for (const Speech::HubEventFacts& e : Current()->mHubEvents[all ? 1 : 0])
                if (n < max) out[n++] = e;
            return n;
        };
        c.mNewCars = [](Speech::NewCarFacts* out, int max) {
            int n = 0;
            for (const Speech::NewCarFacts& e : Current()->mNewCars)
                if (n < max) out[n++] = e;
            return n;
        };
        c.mEventOpponents = [](Speech::EventOpponentFacts* out, int max) {
            int n = 0;
            for (const Speech::EventOpponentFacts& e : Current()->mEventOpponents)
                if (n < max) out[n++] = e;
            return n;
        };
        c.mOpponentCar = [](u32 key, Speech::CarSpeechFacts& out) {
            auto it = Current()->mOpponentCars.find(key);
            if (it == Current()->mOpponentCars.end()) return false;
            out = it->second;
            return true;
        };
        c.mTrigger = [](u32 key, Speech::TriggerFacts& out) {
            auto it = Current()->mTriggers.find(key);
            if (it == Current()->mTriggers.end()) return false;
            out = it->second;
            return true;
        };
        c.mFlagGirl = [] { return Current()->mFlagGirl; };
        mSavedScheduler = Speech::AnnouncerLineLog::sScheduler;
        // The refusal set is asked first, so a refused line answers kProbabilityFailed even when
        // its record also holds a 0 word.
        Speech::AnnouncerLineLog::sScheduler = [](Speech::AnnouncerLine line, unsigned size, const void* record) {
            if (Current()->mRefuse.count(line) != 0) return int(Speech::kProbabilityFailed);
            const s32* w = static_cast<const s32*>(record);
            // The size is in bytes: a 12-byte record is checked as three words.
            for (unsigned i = 0; i < size / 4; ++i)
                if (w[i] == 0) return int(Speech::kZeroWord);
            return int(Speech::kScheduled);
        };
        Speech::AnnouncerLineLog::Clear();
        mSavedTimer = Speech::gManagerCalls.mWorldTimer;
        // Reads the same mTicks as the world reader above, so the manager's clock and the speech
        // world's clock agree and Seconds() moves both.
        Speech::gManagerCalls.mWorldTimer = [] { return Current()->mTicks; };
        Speech::AnnouncerCallLog::Clear();
        ResetSpeechData();
    }
    ~World() {
        Speech::gSpeechWorld = mSaved;
        Speech::gManagerCalls.mWorldTimer = mSavedTimer;
        Speech::AnnouncerLineLog::sScheduler = mSavedScheduler;
        Speech::AnnouncerLineLog::Clear();
        Speech::AnnouncerCallLog::Clear();
        ResetSpeechData();
        // Cleared last, once the lambdas that dereference it are no longer installed.
        Current() = nullptr;
    }
    // A copy would restore the saved calls a second time when it goes, while Current() still named
    // the first object.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Runs at both ends of a world's life, so one test's opponents and pairs do not reach the
    // next. It is static and touches only the manager's shared data, not the fields of the world.
    static void ResetSpeechData() {
        Speech::PersistantSpeechData& d = Speech::Manager::mPersistantSpeechData;
        d.Default();
        d.mRaceOpponents.clear();
        d.mNamedHubOpponents.clear();
        d.mPreRaceCandidates.clear();
        d.mPreRacePlayed.clear();
        d.mDefeatPairs.clear();
        d.mBaPairs.clear();
        d.mCcPairs.clear();
    }

    // The lines scheduled since the world was made (or the log cleared), by name.
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        // The log's valid indices run from First() to Count() - 1, so the walk does not assume
        // that it starts at 0.
        for (int i = Speech::AnnouncerLineLog::First(); i < Speech::AnnouncerLineLog::Count(); ++i)
            out.push_back(Speech::InfoOf(Speech::AnnouncerLineLog::At(i).mLine).mName);
        return out;
    }
    // The record of the newest scheduling of the line (speaker id first); empty when none.
    static std::vector<int> Words(Speech::AnnouncerLine line) {
        // Walks backwards, so the first match is the newest scheduling. The index is signed, so
        // the loop can end when it steps below a First() of 0.
        for (int i = Speech::AnnouncerLineLog::Count() - 1; i >= Speech::AnnouncerLineLog::First(); --i) {
            const Speech::AnnouncerLineRecord& r = Speech::AnnouncerLineLog::At(i);
            if (r.mLine == line) return std::vector<int>(r.mWords, r.mWords + r.mWordCount);
        }
        return {};
    }

    // Time runs at 4000 ticks a second, and adding 0.5 rounds to the nearest tick: 0.25 s adds
    // 1000. The argument is meant to be 0 or more, as the sum is converted to unsigned.
    void Seconds(float s) { mTicks += unsigned(s * 4000.0f + 0.5f); }

    // A race with race parameters of the mode, and the player's racer record.
    void Race(int mode, float length = 1000.0f) {
        // Sets only the race and player facts named here. The entries of mRacers are left alone,
        // so a test adds the racers it needs itself.
        mRace.mStatus = mRace.mParameters = true;
        mRace.mRaceMode = mode;
        mRace.mRaceLength = length;
        mPlayer.mExists = mPlayer.mPerpetrator = true;
        mPlayer.mRacer.mExists = mPlayer.mRacer.mStillRacing = true;
    }

private:
    // A copy of the whole table by value, so restoring it brings back each entry whether or not
    // the constructor replaced it.
    Speech::SpeechWorldCalls mSaved;
    unsigned (*mSavedTimer)() = nullptr;
    Speech::AnnouncerLineLog::Scheduler mSavedScheduler = nullptr;
};

} // namespace speechworldtest
