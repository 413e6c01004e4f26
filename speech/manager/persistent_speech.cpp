// The "SPEECH DATA" record: 29 int chunks, the entry count then seven rows of
// the four saved lists, a missing entry written as 0.
#include "speech/manager/persistent_speech.h"

namespace Speech {

void PersistantSpeechData::Default() {
    mOpponentTotalledSaid = mPlayerTotalled = mPinkSlipRace = false;
    mLastRanking = mDamageLineChoice = mDamageValue = mConsecutivePinks = mLastRaceMode = mCrashRacer = 0;
    mTracksOwnedSaid = mKingsSaid = mHubsOwnedCodeSaid = mLastHubEntered = mCorner = 0;
    mConsecutiveWins = mConsecutiveLosses = 0;
    for (int& h : mTriggeredInHub) h = 0;
    for (int i = 0; i < kSavedLists; ++i) Saved(i).make_empty();
}

void PersistantSpeechData::SaveData(int) {
    WriteIntToChunk(kListEntries, 0);
    for (int row = 0; row < kListEntries; ++row)
        for (int l = 0; l < kSavedLists; ++l) {
            const TellList& list = Saved(l);
            WriteIntToChunk(row < int(list.size()) ? list.begin()[row] : 0, 0);
        }
}

bool PersistantSpeechData::LoadData(int) {
    for (int i = 0; i < kSavedLists; ++i) Saved(i).make_empty();
    const long count = ReadInt(true);
    if (count != kListEntries) {
        // The rows are left unread: the container places the next record by
        // its own chunk, so it reads in step whatever this one held.
        Default();
        return true;
    }
    for (int row = 0; row < kListEntries; ++row)
        for (int l = 0; l < kSavedLists; ++l) {
            const long v = ReadInt(true);
            if (v != 0 && Saved(l).size() < kListEntries) Saved(l).push_back(int(v));
        }
    return true;
}

} // namespace Speech
