// A character's spawn state and its membership of the manager's list.
#include "gameplay/objects/characters.h"

#include "gameplay/manager/gmanager.h"

GCharacter::~GCharacter() {
    Unspawn();
    if (GManager::mObj) GManager::mObj->DetachCharacter(this);
}

// No car can be had yet (stock cars and the car factory come with the car
// code), so a pass leaves the state as it is.
bool GCharacter::AttemptSpawn() { return mState == kState_Driving; }

void GCharacter::Unspawn() {
    if (mCharacterFlags & kFlagAttached) {
        if (GManager::mObj) GManager::mObj->DetachCharacter(this);
        mCharacterFlags = u8(mCharacterFlags & ~kFlagAttached);
    }
    mState = kState_NotSpawned;
}

// Uselessness needs a car off screen for half a second; a character has none.
bool GCharacter::IsNoLongerUseful() const { return false; }
