// What the player sees around a race: the presentation controller switching
// scenery groups by the selection sets races and the game mode ask for, the
// hurry-up timer shown on every local human's HUD, and the damage meter that
// turns car damage into warnings, wheel damage and the totalled state and
// carries damage between hub and races.
#pragma once
#include "foundation/utl/listable.h"
#include "messages/handler.h"
#include "platform/os_types.h"

class GIOpponent;
class GRacerInfo;
class IPlayer;
class ISimable;
class GPresentationController;
class MNotifyCarDamage;
class MStartHurryUpTimer;
class MStopHurryUpTimer;

// What presentation asks of the world, the HUD and the language files, filled
// from above (main/); an empty entry is skipped (or answers "no text").
struct GPresentationCalls {
    // Scenery groups by the bStringHash of their names.
    void (*mUpdateAllSceneryGroups)(bool (*keep)(unsigned hash)) = nullptr;
    void (*mEnableSceneryGroup)(unsigned hash, bool force) = nullptr;
    void (*mDisableSceneryGroup)(unsigned hash) = nullptr;
    // After a change is applied: the collision exclusion flags (when the
    // collision assets exist), the road network's barriers, EResetProps.
    void (*mSetExclusionFlags)() = nullptr;
    void (*mResolveBarriers)() = nullptr;
    void (*mResetProps)() = nullptr;
    // FEngHud::ShowFlasher: text (null: the localised string of stringKey)
    // under the flasher key, shown to the player.
    void (*mShowFlasher)(const char* text, u32 stringKey, u32 flasherKey, int priority, IPlayer* player,
                         bool looping) = nullptr;
    // EHideLoopingFlasherGeneric (settings index, a, b).
    void (*mHideLoopingFlasher)(int settingsIndex, int a, int b) = nullptr;
    const char* (*mLocalizedString)(u32 key) = nullptr;
    // Timer::PrintToString of a time in 1/4000 s with the format flags.
    void (*mPrintTime)(int ticks, int format, char* out) = nullptr;
    // IRaceOverMessage::RequestRaceOverMessage on the player's HUD, when it offers it.
    void (*mRequestRaceOverMessage)(IPlayer* player, bool startResultsTimer) = nullptr;
};
inline constinit GPresentationCalls gPresentationCalls;

// A selection-set provider: a race or the game mode adds the keys of the
// scenery groups it wants enabled.
class ISelectionSet : public UTL::Listable<ISelectionSet, 5> {
public:
    virtual void GetEnabledSelectionSets(GPresentationController& controller, bool apply) = 0;

protected:
    ~ISelectionSet() = default;
};

class GPresentationController {
public:
    static constexpr unsigned kNone = 0xFFFFFFFFu;
    static constexpr int kMaxSets = 64;
    static constexpr int kNameSize = 64; // a resolved scenery group name, NUL included

    static GPresentationController* mObj;
    static void Init();
    static void Shutdown();

    void UpdateSelectionSets(bool apply);
    bool FilterSelectionSet(unsigned key) const;
    // Providers add keys while the list is being built; beyond kMaxSets a key is dropped.
    void AddSelectionSet(unsigned key);
    int GetSelectionSetCount() const { return mCount; }

    // False for "NONE" (or a null name, or one too long for out); otherwise
    // "SCENERY_GROUP_" + name + "_SD", the prefix not doubled.
    static bool ResolveSelectionSetName(const char* name, char (&out)[kNameSize]);
    static unsigned ResolveSelectionSet(const char* name); // kNone for "NONE"
    static bool EnableSelectionSet(const char* name, bool on);

private:
    unsigned mSets[kMaxSets] = {};
    int mCount = 0;
};

class GHurryUpTimer {
public:
    static constexpr u32 kFlasherKey = 0xC83CE988u;
    static constexpr u32 kStringFinished = 0x751C3445u;
    static constexpr u32 kStringRacing = 0x03334328u;
    static constexpr int kDisplaySize = 64;

    GHurryUpTimer();
    ~GHurryUpTimer();
    GHurryUpTimer(const GHurryUpTimer&) = delete;
    GHurryUpTimer& operator=(const GHurryUpTimer&) = delete;

    void Start(const MStartHurryUpTimer& message);
    void Stop(const MStopHurryUpTimer& message);
    bool IsRunning() const { return mRunning != 0; }
    float GetTimeRemaining() const { return mTimeRemaining; }
    void Update(float dt);
    void DisplayTimeRemaining();
    void HideDisplay();
    // "\n<label>\n<time>" in out (kDisplaySize bytes).
    void GetDisplayString(const GRacerInfo& racer, char* out) const;
    void GetFormattedTimeRemaining(char* out, int size) const;
    static int GetSettingsIndex(const GRacerInfo& racer); // -1 without a player

private:
    Verude::HHANDLER mStartHandler = nullptr;
    Verude::HHANDLER mStopHandler = nullptr;
    u8 mRunning = 0;
    float mTimeRemaining = 0.0f; // seconds
};

// Development switches of the damage meter.
extern bool g_DisableTotalledState; // false
extern bool g_AttachmentInPhysics;  // true

class GDamageometer {
public:
    static constexpr u32 kStringLevel2 = 0x14A58FFAu, kFlasherLevel2 = 0x81227A7Au;
    static constexpr u32 kStringLevel1 = 0x14F03B35u, kFlasherLevel1 = 0x816D25B5u;
    static constexpr u32 kImpactWheelBit0 = 0x2, kImpactWheelBit1 = 0x8;

    GDamageometer();
    ~GDamageometer();
    GDamageometer(const GDamageometer&) = delete;
    GDamageometer& operator=(const GDamageometer&) = delete;

    void OnDamageDetected(const MNotifyCarDamage& message);
    void CheckIfRacerIsTotalled(ISimable* car, float damage);
    void RepairDamage(ISimable* car);
    void RepairCareerDamage(ISimable* car);
    float GetDamageForResults(const GIOpponent* opponent) const;
    float GoingIntoRaceFromHub(GIOpponent* opponent, float damage);
    float GoingIntoHubFromRace(GIOpponent* opponent);
    void GoingIntoRaceFromRace(GIOpponent* opponent);

    // The opponent whose car this is: the racer's, else the one driving it; null for none.
    static GIOpponent* GetOpponentForCar(const ISimable* car);
    // The car's damage level now (its attachment system's); 0 without one.
    static float GetCarDamage(ISimable* car);

private:
    Verude::HHANDLER mDamageHandler = nullptr;
};
