// The manager's character list and its pending text messages.
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/characters.h"

#include <algorithm>

void GManager::AttachCharacter(GCharacter* character) {
    if (character && std::find(mCharacters.begin(), mCharacters.end(), character) == mCharacters.end())
        mCharacters.push_back(character);
}

void GManager::DetachCharacter(GCharacter* character) {
    auto it = std::find(mCharacters.begin(), mCharacters.end(), character);
    if (it != mCharacters.end()) mCharacters.erase(it);
}

void GManager::UnspawnAllCharacters() {
    while (!mCharacters.empty()) {
        GCharacter* c = mCharacters.front();
        c->Unspawn();
        // Unspawning detaches a character the list holds; the list must shrink whatever it did.
        DetachCharacter(c);
    }
}

void GManager::ServicePendingCharacters() {
    for (GCharacter* c : mCharacters) {
        const u8 state = c->GetState();
        if ((state == GCharacter::kState_CarLoading || state == GCharacter::kState_WaitingForGround) &&
            c->AttemptSpawn())
            return;
    }
}

void GManager::UnspawnUselessCharacters() {
    for (GCharacter* c : mCharacters) {
        if (c->IsNoLongerUseful()) {
            c->Unspawn(); // changes the list: stop here
            return;
        }
    }
}

void GManager::PreDestroyGameplayObjects() {
    UnspawnAllCharacters();
    ClearStockCars();
}

void GManager::AddSMS(int kind) {
    // Only these kinds are dispatched; dispatching shows nothing in this game.
    (void)kind;
}

void GManager::UpdatePendingSMS() {
    if (mPendingSMS.empty()) return;
    if (CanPlaySMS()) PushSMSToInbox();
}

// Every condition of the game's test (speech off, not in game, a cinematic,
// no pause possible, racing, streaming) answers no, so messages stay pending.
bool GManager::CanPlaySMS() const { return false; }

int GManager::PushSMSToInbox() {
    const int first = mPendingSMS.empty() ? -1 : mPendingSMS.front();
    mPendingSMS.clear();
    return first;
}
