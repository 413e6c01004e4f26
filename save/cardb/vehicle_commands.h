// The car commands the garage, car lot, car select and hub screens run over
// the player's car database: what a car is worth, the car lists they show,
// making and removing career cars and the cars a hub offers. Each command is
// built on the caller's stack with its arguments, run at once and read; a
// missing car, record or hub leaves its results as constructed. The database
// is the active profile's (CarDB::ActiveDatabase).
#pragma once
#include "data/dal_race_modes.h"
#include "save/cardb/car_price_format.h"
#include "save/cardb/player_car_db.h"
#include "sim/iface/dal_interface.h"

#include <vector>

namespace DALVehicleCommands {

// What this layer cannot work out itself: a car's localised name and logo
// hashes come from the text and texture tables above it. An empty entry
// answers 0.
struct CarTextCalls {
    u32 (*mNameHash)(const FECarRecord& car) = nullptr;
    u32 (*mShortNameHash)(const FECarRecord& car) = nullptr;
    u32 (*mManuLogoHash)(const FECarRecord& car) = nullptr;
    u32 (*mLogoHash)(const FECarRecord& car) = nullptr;
};
extern CarTextCalls gCarTextCalls;

// Car-name hashes the lists treat apart.
inline constexpr u32 kFreeStockCarName = 0xF73D5969;  // listed at no cost
inline constexpr u32 kCodeEntryCarName = 0x66479D2F;  // free while the code-entry unlock is on
inline constexpr int kCodeEntryUnlockItem = 16;
inline constexpr int kMaxPurchasedCars = 23;
// The hub attributes and fallbacks the hub's car list reads.
inline constexpr u32 kHubStyleAttrib = 0xD335030B;
inline constexpr int kChallengeHubStyle = 6;
inline constexpr u32 kChallengePresetAttrib[4] = {0xADC9658F, 0xB2F598CD, 0x790E34E3, 0x61739EA2};
inline constexpr u32 kFallbackPreset[4] = {0x7D14F623, 0xD1D7CB0E, 0x4C23A33C, 0x76A10A9A};
inline constexpr float kLevel1Damage = 1.0f;
// The preset's tier byte: the byte after its blueprint type in its layout.
inline constexpr unsigned kPresetTierByteAt = 40;

// Values 0-3 as they are, anything else "any".
constexpr BluePrintType GetBlueprintType(int v) { return RaceModes::VehicleRaceModeFromInt(v); }

struct CarInfo {
    u32 mNameHash = 0;
    u32 mShortNameHash = 0;
    u32 mManuLogoHash = 0;
    u32 mLogoHash = 0;
    int mCost = 0;
    int mDriveTrain = 0;
    u32 mHandle = 0;
    RaceMode mMode = RaceMode::Any;
    float mDamage = 0.0f;
};

// A command about one car, by its handle.
class CarCommand : public DLCommandObject {
protected:
    explicit CarCommand(u32 handle) : mHandle(handle) {}
    u32 mHandle;
};

// Values of a car's blueprint; 0 when the car or its customisation record is missing.
int GetCarBaseValue(u32 handle, BLUEPRINT_NUMBER blueprint);
int GetCarPartsValue(u32 handle, BLUEPRINT_NUMBER blueprint);
int GetCarBodyKitsValue(u32 handle, BLUEPRINT_NUMBER blueprint);
int GetCarFullValue(u32 handle, BLUEPRINT_NUMBER blueprint);
// The car's active blueprint; 3 for a missing car or one without a customisation record.
int ActiveBlueprintNumber(u32 handle);

// What a car sells back for from its three values.
float ResaleOf(int base, int parts, int kits);

// A value of one blueprint of a car; 0.0 before Execute.
class CarValueCommand : public DLCommandObject {
public:
    float mValue = 0.0f;

protected:
    CarValueCommand(u32 handle, BLUEPRINT_NUMBER blueprint) : mHandle(handle), mBlueprint(blueprint) {}
    u32 mHandle;
    BLUEPRINT_NUMBER mBlueprint;
};

class GetResaleValue : public CarValueCommand {
public:
    GetResaleValue(u32 handle, BLUEPRINT_NUMBER blueprint) : CarValueCommand(handle, blueprint) {}
    void Execute() override;
};

class GetCarTotalValue : public CarValueCommand {
public:
    GetCarTotalValue(u32 handle, BLUEPRINT_NUMBER blueprint) : CarValueCommand(handle, blueprint) {}
    void Execute() override;
};

class MaximumPurchasedCarsReached : public DLCommandObject {
public:
    void Execute() override;
    bool mReached = false;
    int mLimit = 0;
};

class GetStockCars : public DLCommandObject {
public:
    void Execute() override;
    std::vector<CarInfo> mCars;
};

class GetPresetCars : public DLCommandObject {
public:
    void Execute() override;
    std::vector<CarInfo> mCars;
};

class GetPresetCarInfo : public DLCommandObject {
public:
    GetPresetCarInfo(u32 presetKey, RaceMode mode) : mPresetKey(presetKey), mMode(mode) {}
    void Execute() override;
    CarInfo mInfo;

private:
    u32 mPresetKey;
    RaceMode mMode;
};

class GetCareerOrSharedCarInfo : public CarCommand {
public:
    explicit GetCareerOrSharedCarInfo(u32 handle) : CarCommand(handle) {}
    void Execute() override;
    CarInfo mInfo;
};

class GetCustomizableCars : public DLCommandObject {
public:
    explicit GetCustomizableCars(RaceMode mode) : mMode(mode) {}
    // Only the cars of that car's vehicle.
    GetCustomizableCars(RaceMode mode, u32 handle) : mMode(mode), mHandle(handle), mByVehicle(true) {}
    void Execute() override;
    std::vector<CarInfo> mCars;

private:
    RaceMode mMode;
    u32 mHandle = 0;
    bool mByVehicle = false;
};

class IsCustomizableCar : public CarCommand {
public:
    explicit IsCustomizableCar(u32 handle) : CarCommand(handle) {}
    void Execute() override;
    bool mCustomizable = false;
};

class CreateCustomizableCar : public DLCommandObject {
public:
    CreateCustomizableCar(u32 templateHandle, RaceMode mode) : mTemplate(templateHandle), mMode(mode) {}
    void Execute() override;
    u32 mHandle = 0; // 0 when no car was made

private:
    u32 mTemplate;
    RaceMode mMode;
};

class RemoveCustomizableCar : public CarCommand {
public:
    explicit RemoveCustomizableCar(u32 handle) : CarCommand(handle) {}
    void Execute() override;
};

class RemoveSharedCar : public CarCommand {
public:
    explicit RemoveSharedCar(u32 handle) : CarCommand(handle) {}
    void Execute() override;
};

class GetPVehicleKey : public CarCommand {
public:
    explicit GetPVehicleKey(u32 handle) : CarCommand(handle) {}
    void Execute() override;
    u32 mKey = 0;
};

// The cars offered for one race mode of a hub, each with its origin byte.
class GetCarsForHub : public DLCommandObject {
public:
    static constexpr u8 kOriginGarage = 1, kOriginPreset = 2;
    GetCarsForHub(u32 hubKey, RaceMode mode, bool allowCustomChallengeCar)
        : mHubKey(hubKey), mMode(mode), mAllowCustomChallengeCar(allowCustomChallengeCar) {}
    void Execute() override;
    std::vector<CarInfo> mCars;
    std::vector<u8> mOrigins;
    u8 mOriginFlags = 0;
    bool mHasWheelieEvents = false;

private:
    void Add(const CarInfo& car, u8 origin);
    void AddPreset(u32 presetKey);
    u32 mHubKey;
    RaceMode mMode;
    bool mAllowCustomChallengeCar;
};

// The blueprint commands of the garage; each refuses a blueprint outside 0-2
// and a missing car or customisation record (false, nothing changed).
class GetActiveBlueprintNumber : public CarCommand {
public:
    explicit GetActiveBlueprintNumber(u32 handle) : CarCommand(handle) {}
    void Execute() override { mNumber = ActiveBlueprintNumber(mHandle); }
    int mNumber = 3;
};

class BlueprintCommand : public DLCommandObject {
public:
    bool mSuccess = false;

protected:
    BlueprintCommand(u32 handle, int blueprint) : mHandle(handle), mBlueprint(blueprint) {}
    // The car and its customisation record when the blueprint is 0-2; false without them.
    bool Find(FECarRecord*& car, FECarCustomizationRecord*& custom) const;
    u32 mHandle;
    int mBlueprint;
};

class SetActiveBlueprint : public BlueprintCommand {
public:
    SetActiveBlueprint(u32 handle, int blueprint) : BlueprintCommand(handle, blueprint) {}
    void Execute() override;
};

// Stock parts, its tier computed anew.
class SetBlueprintToStock : public BlueprintCommand {
public:
    SetBlueprintToStock(u32 handle, int blueprint) : BlueprintCommand(handle, blueprint) {}
    void Execute() override;
};

class ClearBlueprint : public BlueprintCommand {
public:
    ClearBlueprint(u32 handle, int blueprint) : BlueprintCommand(handle, blueprint) {}
    void Execute() override;
};

// A car of another mode: blueprint 0 back to stock and active, 1 and 2 cleared.
class ChangeCarMode : public DLCommandObject {
public:
    ChangeCarMode(u32 handle, RaceMode mode) : mHandle(handle), mMode(mode) {}
    void Execute() override;

private:
    u32 mHandle;
    RaceMode mMode;
};

// The shared cars (received with a shared blueprint) of a mode (4 any).
class GetSharedBlueprintCars : public DLCommandObject {
public:
    explicit GetSharedBlueprintCars(RaceMode mode) : mMode(mode) {}
    void Execute() override;
    std::vector<CarInfo> mCars;

private:
    RaceMode mMode;
};

// A shared car's blueprint 0 onto a blueprint of another car: its parts and
// kit join the target's inventory, the blueprint is copied and locked.
class ApplySharedBlueprintToCar : public BlueprintCommand {
public:
    ApplySharedBlueprintToCar(u32 shared, u32 target, int blueprint) : BlueprintCommand(target, blueprint), mShared(shared) {}
    void Execute() override;

private:
    u32 mShared;
};

// What applying it costs: the shared blueprint's parts and kit the target does not own.
class GetApplySharedBlueprintCost : public DLCommandObject {
public:
    GetApplySharedBlueprintCost(u32 shared, u32 target, int blueprint)
        : mShared(shared), mTarget(target), mBlueprint(blueprint) {}
    void Execute() override;
    int mCost = 0;

private:
    u32 mShared, mTarget;
    [[maybe_unused]] int mBlueprint;
};

class GetPurchaseBlueprintCost : public CarCommand {
public:
    explicit GetPurchaseBlueprintCost(u32 handle) : CarCommand(handle) {}
    void Execute() override { mCost = GetCarFullValue(mHandle, BLUEPRINT_0); }
    int mCost = 0;
};

// A new career's hub cars: the first car each race mode of the hub offers in
// that mode's slot, and the challenge's preset car in slot 4.
// A blueprint's summary for the garage: the player's records in it and the
// figures computed for the car with the blueprint's parts fitted.
class GetBlueprintSummary : public DLCommandObject {
public:
    GetBlueprintSummary(u32 handle, int blueprint);
    void Execute() override;
    bool IsValid() const { return mValid; }

    int GetPlayerNumRaces() const { return mRaces; }
    int GetPlayerNumWins() const { return mWins; }
    int GetPlayerNumTotaled() const { return mTotalled; }
    float GetPlayerWinPercentage() const { return mRaces > 0 ? 100.0f * float(mWins) / float(mRaces) : 0.0f; }
    float GetPhysicsHorsepowerValue() const { return mEngine[0]; }
    float GetPhysicsHorsepowerRPM() const { return mEngine[1]; }
    float GetPhysicsTorqueValue() const { return mEngine[2]; }
    float GetPhysicsTorqueRPM() const { return mEngine[3]; }
    float GetPhysicsWeight() const { return mEngine[4]; } // pounds
    float GetPhysicsRedLine() const { return mEngine[5]; }
    float GetPhysicsWeightToPowerRatio() const { return mEngine[6]; }
    // The seven mode values: each mode's getters read them in their order.
    float GetModeValue(int i) const { return i >= 0 && i < kModeValues ? mMode[i] : 0.0f; }
    float GetPlayerGripFastest0to60() const { return mMode[0]; }
    float GetPlayerGripFastest0to100() const { return mMode[1]; }
    float GetPhysicsGripTime0to60() const { return mMode[2]; }
    float GetPhysicsGripTime0to100() const { return mMode[3]; }
    float GetPhysicsGripTime60to0() const { return mMode[4]; }
    float GetPlayerDragFastest60ft() const { return mMode[0]; }
    float GetPlayerDragFastestQuarterMile() const { return mMode[1]; }
    float GetPlayerDragHigestTrapRired() const { return mMode[2]; }
    float GetPlayerDragLongestWheelie() const { return mMode[3]; }
    float GetPhysicsDragTime60ft() const { return mMode[4]; }
    float GetPhysicsDragTimeQuarterMile() const { return mMode[5]; }
    float GetPhysicsDragTrapRired() const { return mMode[6]; }
    float GetPlayerDriftHighestNumberOfDrifts() const { return mMode[0]; }
    float GetPlayerDriftHigestDriftScore() const { return mMode[1]; }
    float GetPhysicsDriftLowLateralStability() const { return mMode[2]; }
    float GetPhysicsDriftHighLateralStability() const { return mMode[3]; }
    float GetPlayerRiredHighestTopRired() const { return mMode[0]; }
    float GetPlayerRiredHighestRecordedRired() const { return mMode[1]; }
    float GetPlayerRiredFastest0To100() const { return mMode[2]; }
    float GetPlayerRiredFastest70To150() const { return mMode[3]; }
    float GetPhysicsRiredTopRired() const { return mMode[4]; }
    float GetPhysicsRired70to150() const { return mMode[5]; }
    float GetPhysicsRired0to100to0() const { return mMode[6]; }
    const char* GetPlayerName() const { return mPlayerName; }

private:
    static constexpr int kModeValues = 7;
    u32 mHandle;
    int mBlueprint;
    bool mValid = false;
    int mCarMode = 0;
    u32 mVehicleKey = 0;
    FEBlueprintStats mStats;
    int mRaces = 0, mWins = 0, mTotalled = 0;
    float mEngine[7] = {};
    float mMode[kModeValues] = {};
    char mPlayerName[33] = "";
};

class SetUpCarsForTheFirstChallengeHub : public DLCommandObject {
public:
    // The career challenge hub's race mode and preset name attributes.
    static constexpr u32 kPresetModeAttrib = 0xE9467937, kPresetNameAttrib = 0x6762B873;
    explicit SetUpCarsForTheFirstChallengeHub(u32 hubKey) : mHubKey(hubKey) {}
    void Execute() override;

private:
    u32 mHubKey;
};

// The career's current car: the hub car slot of the first event's mode.
class SetUpCareerCarforTheFirstChallengeHub : public DLCommandObject {
public:
    explicit SetUpCareerCarforTheFirstChallengeHub(u32 hubKey) : mHubKey(hubKey) {}
    void Execute() override;

private:
    u32 mHubKey;
};

// A part a performance-part reward can give, as the reward commands pick it.
struct CarPartMarkerInfo {
    u32 mPartIdHash = 0;
    int mTier = 0;
    bool mFlag = false;
};

// One part the garage offers in a slot, as the marker-part commands test it.
// The garage's selectable parts live a layer above this one.
class IMarkerPart {
public:
    virtual ~IMarkerPart() = default;
    virtual u32 GetHALIDHash() = 0;
    virtual int GetTier() = 0;
    virtual bool IsValidForMode(int mode) = 0;
    virtual bool GetIsInInventory(FECarCustomizationRecord* record) = 0;
    virtual bool GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) = 0;
    virtual const DBCarPart* GetPart() = 0;
};

// The garage installs the lister of a slot's selectable parts: each part of
// the slot for the car type goes to visit once and is destroyed after it.
// Empty, no slot offers any part.
struct MarkerPartCalls {
    void (*mForEachSlotPart)(int slot, int carType, void* context, void (*visit)(void* context, IMarkerPart& part)) =
        nullptr;
};
inline constinit MarkerPartCalls gMarkerPartCalls;

// The parts of one slot a performance-part reward can give the car: above
// tier 0 and at most the highest tier, not yet owned, offered for the car's
// mode and installed in no used blueprint.
class GetMarkerPartList : public CarCommand {
public:
    GetMarkerPartList(u32 handle, int slot, int highestTier)
        : CarCommand(handle), mSlot(slot), mHighestTier(highestTier) {}
    void Execute() override;
    std::vector<CarPartMarkerInfo> mParts;

private:
    int mSlot, mHighestTier;
};

// A reward's part: every part of the slot with that id hash and tier joins
// the car's inventory.
class AddMarkerPartToInventory : public CarCommand {
public:
    AddMarkerPartToInventory(u32 partIdHash, u32 handle, int slot, int tier)
        : CarCommand(handle), mPartIdHash(partIdHash), mSlot(slot), mTier(tier) {}
    void Execute() override;

private:
    u32 mPartIdHash;
    int mSlot, mTier;
};

} // namespace DALVehicleCommands
