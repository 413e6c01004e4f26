// The speech facts that outlive a single line: what the announcer has said
// about the career, what happened in the last races. Only the four "told"
// lists go into the career file, as the record "SPEECH DATA".
#pragma once
#include "foundation/utl/vector.h"
#include "save/memcard_savable.h"

namespace Speech {

// A racer of the coming race, as the announcer remembers it.
struct SpeechRaceOpponentInfo {
    u32 mCharacter = 0; // collection key of its character
    int mName = 0;      // racer name code; 0 for a racer without one
    bool mRaced = false;
    int mEventRanking = 0; // after the event's last heat; 0 when stored

    bool operator==(const SpeechRaceOpponentInfo& o) const { return mCharacter == o.mCharacter; }
    bool PlayerBeatInLastRaceEvent(int playerRanking) const {
        return mName != 0 && mRaced && mEventRanking > playerRanking;
    }
    int NamedDriverWonLastRaceEvent() const { return mName != 0 && mRaced && mEventRanking == 1 ? mName : 0; }
};

// A named racer of the current race day.
struct SpeechHubOpponentInfo {
    u32 mCharacter = 0;
    int mName = 0; // never 0 in the list
    int mWins = 0; // event wins since the list was built

    bool operator==(const SpeechHubOpponentInfo& o) const { return mCharacter == o.mCharacter; }
};

// A line said by one announcer voice about one value: each pair is said once.
struct SpeechEventParmPair {
    int mSpeaker = 0;
    int mValue = 0;
    bool operator==(const SpeechEventParmPair& o) const { return mSpeaker == o.mSpeaker && mValue == o.mValue; }
};

class PersistantSpeechData : public Uq::Memcard::IMemcardSavable {
public:
    static constexpr char kName[] = "SPEECH DATA";
    static constexpr int kCareerFile = 1;
    static constexpr int kListEntries = 7; // also the record's first value
    static constexpr int kSavedLists = 4;
    static constexpr int kRecordInts = 1 + kListEntries * kSavedLists; // 29

    using TellList = UTL::FixedVector<int, kListEntries, 16>;

    // Registered with the career file at construction; defaults.
    PersistantSpeechData() : IMemcardSavable(kName, kCareerFile) { Default(); }
    // Not registered: a record of a test's own.
    struct Unregistered {};
    explicit PersistantSpeechData(Unregistered) { Default(); }

    // Both flags, every int and the four saved lists; the rest is kept.
    void Default();
    void SaveData(int fileType) override;
    bool LoadData(int fileType) override;
    void DefaultData(int) override { Default(); }

    // The saved lists in their row order.
    TellList& Saved(int i) {
        TellList* lists[kSavedLists] = {&mOrgsToldHubNO, &mKingsToldHubCrrProg, &mRepToldHubSDInvite,
                                        &mRepToldHubEliteInvt};
        return *lists[i];
    }

    bool mOpponentTotalledSaid = false;
    bool mPlayerTotalled = false;
    int mLastRanking = 0;
    int mDamageLineChoice = 0;
    int mDamageValue = 0;
    int mConsecutivePinks = 0;
    int mLastRaceMode = 0; // 1 drag, 2 drift, 4 grip, 8 speed
    int mCrashRacer = 0;   // 0x100000: the player
    bool mPinkSlipRace = false;
    int mTracksOwnedSaid = 0;
    int mKingsSaid = 0;
    int mHubsOwnedCodeSaid = 0;
    int mTriggeredInHub[4] = {};
    int mLastHubEntered = 0;
    int mCorner = 0;
    int mConsecutiveWins = 0;
    int mConsecutiveLosses = 0;
    TellList mOrgsToldHubNO;
    TellList mKingsToldHubCrrProg;
    TellList mRepToldHubSDInvite;
    TellList mRepToldHubEliteInvt;
    UTL::FixedVector<int, 8, 16> mPreRaceCandidates; // event ids
    UTL::FixedVector<int, 10, 16> mPreRacePlayed;
    // Rebuilt before each race and on entering a race day; not saved.
    static constexpr unsigned kRaceOpponents = 10, kNamedHubOpponents = 23;
    UTL::FixedVector<SpeechRaceOpponentInfo, kRaceOpponents, 16> mRaceOpponents;
    UTL::FixedVector<SpeechHubOpponentInfo, kNamedHubOpponents, 16> mNamedHubOpponents;
    // The race-day lines said once per voice and value; kept until the program ends.
    static constexpr unsigned kParmPairs = 69;
    using PairList = UTL::FixedVector<SpeechEventParmPair, kParmPairs, 16>;
    PairList mDefeatPairs, mBaPairs, mCcPairs;
};

} // namespace Speech
