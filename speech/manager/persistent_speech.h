// The speech facts that outlive a single line: what the announcer has said
// about the career, what happened in the last races. Only the four "told"
// lists go into the career file, as the record "SPEECH DATA".
#pragma once
#include "foundation/utl/vector.h"
#include "save/memcard_savable.h"

namespace Speech {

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
};

} // namespace Speech
