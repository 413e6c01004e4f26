// A race world of a test's own for the speech layer: the facts the sound AI,
// the observer and the announcer read, set field by field. Installing it
// keeps the game's readers aside until the world goes.
#pragma once
#include "speech/announcer/announcer.h"
#include "speech/announcer/speech_world.h"
#include "speech/manager/speech_manager.h"

#include <map>
#include <utility>
#include <vector>

namespace speechworldtest {

struct World {
    Speech::PlayerFacts mPlayer;
    Speech::RaceFacts mRace;
    Speech::HubFacts mHub;
    Speech::EventFacts mEvent;
    std::vector<Speech::RacerEntry> mRacers;
    std::map<u32, Speech::CharacterFacts> mCharacters;
    std::vector<u32> mHubOpponents;
    std::map<HSIMABLE, Speech::ObjectFacts> mObjects;
    unsigned mTicks = 4000;
    int mCameras = 1;
    bool mMovie = false;
    int mRandom = 0; // every draw answers this

    static World*& Current() {
        static World* w = nullptr;
        return w;
    }

    World() : mSaved(Speech::gSpeechWorld) {
        Current() = this;
        Speech::SpeechWorldCalls& c = Speech::gSpeechWorld;
        c.mPlayer = [](Speech::PlayerFacts& out) { out = Current()->mPlayer; };
        c.mRace = [](Speech::RaceFacts& out) { out = Current()->mRace; };
        c.mHub = [](Speech::HubFacts& out) { out = Current()->mHub; };
        c.mEvent = [](Speech::EventFacts& out) { out = Current()->mEvent; };
        c.mNumRacers = [] { return int(Current()->mRacers.size()); };
        c.mRacer = [](int i, Speech::RacerEntry& out) {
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
        c.mRandom = [](int) { return Current()->mRandom; };
        mSavedTimer = Speech::gManagerCalls.mWorldTimer;
        Speech::gManagerCalls.mWorldTimer = [] { return Current()->mTicks; };
        Speech::AnnouncerCallLog::Clear();
        Speech::Manager::mPersistantSpeechData.mRaceOpponents.clear();
        Speech::Manager::mPersistantSpeechData.mNamedHubOpponents.clear();
        Speech::Manager::mPersistantSpeechData.mPlayerTotalled = false;
        Speech::Manager::mPersistantSpeechData.mOpponentTotalledSaid = false;
        Speech::Manager::mPersistantSpeechData.mLastRaceMode = 0;
    }
    ~World() {
        Speech::gSpeechWorld = mSaved;
        Speech::gManagerCalls.mWorldTimer = mSavedTimer;
        Speech::AnnouncerCallLog::Clear();
        Speech::Manager::mPersistantSpeechData.mRaceOpponents.clear();
        Speech::Manager::mPersistantSpeechData.mNamedHubOpponents.clear();
        Speech::Manager::mPersistantSpeechData.mPlayerTotalled = false;
        Speech::Manager::mPersistantSpeechData.mOpponentTotalledSaid = false;
        Speech::Manager::mPersistantSpeechData.mLastRaceMode = 0;
        Current() = nullptr;
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Seconds(float s) { mTicks += unsigned(s * 4000.0f + 0.5f); }

    // A race with race parameters of the mode, and the player's racer record.
    void Race(int mode, float length = 1000.0f) {
        mRace.mStatus = mRace.mParameters = true;
        mRace.mRaceMode = mode;
        mRace.mRaceLength = length;
        mPlayer.mExists = mPlayer.mPerpetrator = true;
        mPlayer.mRacer.mExists = mPlayer.mRacer.mStillRacing = true;
    }

private:
    Speech::SpeechWorldCalls mSaved;
    unsigned (*mSavedTimer)() = nullptr;
};

} // namespace speechworldtest
