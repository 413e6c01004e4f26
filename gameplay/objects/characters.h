// Characters as runtime instances: a scripted driver's spawn state and its
// place in the manager's character list. Getting, placing and driving a car
// come with the character code; until then no character leaves state 1 and
// none is ever useless.
#pragma once
#include "gameplay/objects/runtime_instance.h"

class GCharacter : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Character;
    enum State : u8 {
        kState_NotSpawned = 1,    // or spawn asked for and no car yet
        kState_CarLoading = 2,
        kState_WaitingForGround = 3,
        kState_Driving = 4,
        kState_UnspawnOffscreen = 5,
    };
    static constexpr u8 kFlagStockCar = 0x1;
    static constexpr u8 kFlagAttached = 0x2; // in the manager's character list

    explicit GCharacter(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    ~GCharacter() override; // never left in the manager's list
    GameplayObjType GetType() const override { return kType; }

    u8 GetState() const { return mState; }
    u8 GetCharacterFlags() const { return mCharacterFlags; }
    // One pass through the spawn; true once driving.
    bool AttemptSpawn();
    // Out of the manager's list, the car released, state 1.
    void Unspawn();
    // Only a driving character whose car has been off screen a while can be.
    bool IsNoLongerUseful() const;

private:
    u8 mState = kState_NotSpawned;
    u8 mCharacterFlags = 0;
};
