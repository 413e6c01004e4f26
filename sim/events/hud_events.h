// The events of the players' HUDs, the loading screen and the cinematic
// flashers: loading requests raised and cleared (the screen stays up while
// any is pending), flashers on the HUD of a local player chosen by settings
// index, the HUD's own control (countdown, fades, turn indicator, game
// breaker), the cinematic flashers and the HUD's menu zones. They reach the
// front end through the HUD event hook table (sim/iface/hud_event_calls.h).
// Texts an event keeps until it runs are copied into it, bounded: the
// caller's string may be gone by then. Events carrying an IPlayer* are made
// by code only.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

class IPlayer;
struct GMilestone;

// The message modes, placements and priorities the events pass on.
namespace HudEvents {
inline constexpr int kModeOnce = 1, kModeLooping = 2;
inline constexpr int kMaxText = 64; // characters of a formatted message, terminator included
// Label hashes and scripts of the messages the events build themselves.
inline constexpr u32 kScriptFlasher = 0x8AB83EDBu;
inline constexpr u32 kScriptGpsLost = 0x5230FAF6u;
inline constexpr u32 kEngineBlownText = 0x0C569456u;
inline constexpr u32 kPerfectLaunchText = 0xB1E2E5C2u;
inline constexpr u32 kCareerZoneFormat = 0xE4EFFECDu;
// The career zone's message key by heat level 1..5 (with, without the map
// variant), and for any other level.
inline constexpr u32 kCareerZoneKeys[5][2] = {{0x96C4C18Eu, 0x1B1D96E5u}, {0x72667455u, 0xA19BB14Cu},
                                              {0xF6CCE260u, 0xFE276C77u}, {0x3B1339E0u, 0xE7B913F7u},
                                              {0xC1D6AE01u, 0xA7AA2F78u}};
inline constexpr u32 kCareerZoneDefaultKey = 0x8AB83EDBu;

// The localised string of a text that names one, else the text itself ("" for null).
const char* Shown(const char* text);
// The message on the first local player (in list order) whose settings index
// matches; false when none matched, it has no HUD or the HUD no message element.
bool ShowOnPlayer(int settingsIndex, const char* text, u32 icon, u32 script, int mode, int placement, int priority);
// The heat level and message key of a career zone.
int CareerZoneLevel(int heat);
u32 CareerZoneKey(int level, bool variant);
} // namespace HudEvents

// ---- Loading screens ---------------------------------------------------------------------

// The loading monitor's request that clears every request bit.
inline constexpr int kLoadingResetAll = 10;
// The requests (and the screens' directions) of a race's load: the region's
// bundles, then the race's preparation, whose request its countdown clears.
inline constexpr int kLoadingRequestRegion = 0, kLoadingDirectionRegion = 3;
inline constexpr int kLoadingRequestRaceStart = 3, kLoadingDirectionRaceStart = 0;

// Fired: raises the request's bit, silences the sound state it names and
// shows the loading screen the selector picks, unless one is up already.
class ELoadingScreenOn : public EventSys::Event {
public:
    ELoadingScreenOn(int request, int direction);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // False (nothing done) when queue 0 has no room.
    static bool Fire(int request, int direction);
    int mRequest;
    int mDirection;
};

// Fired: clears the request's bit (10: all), lifts its sound state and takes
// the loading screen down once no request is left.
class ELoadingScreenOff : public EventSys::Event {
public:
    explicit ELoadingScreenOff(int request);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int request);
    int mRequest;
};

// Fired: every local player in list order releases its HUD and leaves its
// game breaker. The flag is kept; every sender passes true.
class ESetShouldDeleteHuds : public EventSys::Event {
public:
    explicit ESetShouldDeleteHuds(bool flag);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // With queue 0 full the HUDs are released all the same: a loading screen
    // or a front-end flow must not come up over a HUD that still draws.
    static void Fire(bool flag);
    static inline int sFired = 0; // how many were fired (tests)
    bool mFlag;
};

// ---- Flashers ------------------------------------------------------------------------------

// Fired: the message on the first local player with the settings index.
class EFlasherGeneric : public EventSys::Event {
public:
    EFlasherGeneric(int settingsIndex, const char* text, u32 icon, u32 script, int mode, int placement, int priority);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int settingsIndex, const char* text, u32 icon, u32 script, int mode, int placement, int priority);
    int mPlayer;
    const char* mText; // the caller's, used while the event is made only
    u32 mIcon, mScript;
    int mMode, mPlacement, mPriority;
};

// Run: on every matching local player, the localised string of the label
// (nothing when the table has none) with one argument line filled in.
class EFlasherGenericExtended : public EventSys::Event {
public:
    EFlasherGenericExtended(int settingsIndex, const char* label, const char* argument, u32 icon, u32 script, int mode,
                            int placement, int priority);
    ~EFlasherGenericExtended() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int settingsIndex, const char* label, const char* argument, u32 icon, u32 script, int mode,
                     int placement, int priority);
    int mPlayer;
    char mLabel[HudEvents::kMaxText];
    char mArgument[HudEvents::kMaxText];
    bool mHasArgument;
    u32 mIcon, mScript;
    int mMode, mPlacement, mPriority;
};

// Run: as the extended form with one integer in place of the text argument.
class EFlasherGenericInteger : public EventSys::Event {
public:
    EFlasherGenericInteger(int settingsIndex, const char* label, int value, u32 icon, u32 script, int mode,
                           int placement, int priority);
    ~EFlasherGenericInteger() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int settingsIndex, const char* label, int value, u32 icon, u32 script, int mode, int placement,
                     int priority);
    int mPlayer;
    char mLabel[HudEvents::kMaxText];
    int mValue;
    u32 mIcon, mScript;
    int mMode, mPlacement, mPriority;
};

// Fired: the looping message of the placement and priority goes on every
// matching local player's HUD.
class EHideLoopingFlasherGeneric : public EventSys::Event {
public:
    EHideLoopingFlasherGeneric(int settingsIndex, int placement, int priority);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int settingsIndex, int placement, int priority);
    int mPlayer, mPlacement, mPriority;
};

// Run: the first local player's looping button prompt (placement 1,
// priority 3) shown with the text (show 1) or hidden (any other). Fired from
// data and scripts; the text is copied behind the event.
class ETogglePushButtonOverlay : public EventSys::Event {
public:
    static constexpr int kPlacement = 1, kPriority = 3;
    ETogglePushButtonOverlay(const char* text, int show);
    ~ETogglePushButtonOverlay() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(const char* text, int show);
    const char* mText; // the copy behind the event; null when it did not fit
    int mShow;
};

// Inert: the replay recorder's development flasher ("Recording..." as a
// recording starts) is queued and shows nothing. The texts are the caller's
// and never read.
class EFlasherGenericDebug : public EventSys::Event {
public:
    EFlasherGenericDebug(int settingsIndex, const char* text, const char* text2, u32 style, int mode, int placement)
        : Event(sizeof(EFlasherGenericDebug)), mPlayer(settingsIndex), mText(text), mText2(text2), mStyle(style),
          mMode(mode), mPlacement(placement) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int settingsIndex, const char* text, const char* text2, u32 style, int mode, int placement);
    int mPlayer;
    const char* mText;
    const char* mText2;
    u32 mStyle;
    int mMode, mPlacement;
};

// Run: the pursuit milestone at stake, under its heading, as a one-shot
// flasher on the first local player's HUD. Made by code only.
class EReportMilestoneAtStake : public EventSys::Event {
public:
    static constexpr u32 kHeading = 0x071879A2u; // the heading's label hash
    explicit EReportMilestoneAtStake(const GMilestone* milestone)
        : Event(sizeof(EReportMilestoneAtStake)), mMilestone(milestone) {}
    ~EReportMilestoneAtStake() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(const GMilestone* milestone);
    // The label of a localisation tag's milestone text ("PURSUIT_MILESTONE_07_HUD").
    static void MilestoneLabel(int tag, char* out, int size);
    const GMilestone* mMilestone; // the gameplay manager's, which outlives the queue
};

class EShowCanyonInstructionFlashers : public EventSys::Event {
public:
    EShowCanyonInstructionFlashers() : Event(sizeof(EShowCanyonInstructionFlashers)) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire();
};

// ---- HUD control ---------------------------------------------------------------------------

// A HUD event of one 32-bit field that acts when run (or fired) and does
// what its Act says; the field's meaning is the event's.
#define KL_HUD_EVENT(Name)                                                     \
    class Name : public EventSys::Event {                                      \
    public:                                                                    \
        explicit Name(s32 value = 0);                                          \
        ~Name() override;                                                      \
        const char* GetEventName() const override;                             \
        static const EventSys::EventDefinition EventDefinition;                \
        static bool Fire(s32 value = 0);                                       \
        s32 mValue;                                                            \
    }

KL_HUD_EVENT(ERefreshHud);          // run: every local HUD restarts in its mode
KL_HUD_EVENT(EReloadHud);           // run: every local player's HUD is rebuilt
KL_HUD_EVENT(ELoadMinimapResources); // run
KL_HUD_EVENT(EHudFadeToBlackOn);    // run: the first local player's HUD; the player field is not read
KL_HUD_EVENT(EHudFadeToBlackOff);
KL_HUD_EVENT(EShowRaceCountdown);   // run: every local countdown begins, then loading request 3 is cleared
KL_HUD_EVENT(ETurnIndicatorOff);    // run: the settings index's indicators go
KL_HUD_EVENT(EPulseWingmanMeter);   // fired
KL_HUD_EVENT(EShowTotalledAnim);    // fired: the crash's cinematic flashers
KL_HUD_EVENT(EPursuitBreaker);      // fired: the game-breaker look on (non-zero) or off
KL_HUD_EVENT(EVoipActivated);       // inert
KL_HUD_EVENT(EVoipDeactivated);     // inert
KL_HUD_EVENT(EHudFadeOn);           // run: the HUD of the player on that render port fades in
KL_HUD_EVENT(EHudFadeOff);
#undef KL_HUD_EVENT

// The game breaker's collision mass, as a multiple of the car's body mass.
extern float Tweak_GameBreakerCollisionMass;

// The state EPursuitBreaker keeps for the program (tests put it back).
struct PursuitBreakerState {
    static inline bool sOn = false;
    static inline int sSavedSoundMode = 0;
};

// Run: a time extension on the player's HUD.
class EShowTimeExtension : public EventSys::Event {
public:
    EShowTimeExtension(IPlayer* player, float seconds)
        : Event(sizeof(EShowTimeExtension)), mPlayer(player), mSeconds(seconds) {}
    ~EShowTimeExtension() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(IPlayer* player, float seconds);
    IPlayer* mPlayer;
    float mSeconds;
};

// Run (the race status makes it on its stack, so it acts at once): the turn
// indicator of the settings index's players, the flag passed as true only
// when it is 1.
class ETurnIndicatorOn : public EventSys::Event {
public:
    ETurnIndicatorOn(int settingsIndex, int indicator, int flag)
        : Event(sizeof(ETurnIndicatorOn)), mPlayer(settingsIndex), mIndicator(indicator), mFlag(flag) {}
    ~ETurnIndicatorOn() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mPlayer, mIndicator, mFlag;
};

// ---- Cinematic flashers --------------------------------------------------------------------

// Fired: the HUD's cinematic flashers of an intro (type 1), a finish camera
// (12) or a crash (14); none in split screen, and no finish camera online.
class ENISFlasherOn : public EventSys::Event {
public:
    static constexpr int kSplitScreenId = 3035, kOnlineId = 3036;
    static constexpr int kIntro = 1, kFinishCamera = 12, kCrash = 14;
    explicit ENISFlasherOn(int type);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int type);
    // The flasher screen's state of a cinematic type; -1 for a type without flashers.
    static int StateOf(int type);
    int mType;
};

// ---- Menu zones ------------------------------------------------------------------------------

// Run: the select button inside a menu zone opens what the zone offers.
class ESelectEngagableTrigger : public EventSys::Event {
public:
    ESelectEngagableTrigger() : Event(sizeof(ESelectEngagableTrigger)) {}
    ~ESelectEngagableTrigger() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire();
};

// Run: the first local player's HUD hears the zone entered (the key: the
// event hash of the race the zone offers).
class EEnterEngagableTrigger : public EventSys::Event {
public:
    explicit EEnterEngagableTrigger(u32 eventHash) : Event(sizeof(EEnterEngagableTrigger)), mEventHash(eventHash) {}
    ~EEnterEngagableTrigger() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(u32 eventHash);
    u32 mEventHash;
};

class EExitEngagableTrigger : public EventSys::Event {
public:
    EExitEngagableTrigger() : Event(sizeof(EExitEngagableTrigger)) {}
    ~EExitEngagableTrigger() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire();
};

// Run: the career zone's flasher with the heat level's icon and message.
class EEnterCareerZone : public EventSys::Event {
public:
    EEnterCareerZone(int first, int second, int heat)
        : Event(sizeof(EEnterCareerZone)), mFirst(first), mSecond(second), mHeat(heat) {}
    ~EEnterCareerZone() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(int first, int second, int heat);
    int mFirst, mSecond, mHeat;
};
