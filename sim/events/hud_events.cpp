// The HUD, loading-screen, cinematic-flasher and menu-zone events: registered
// by name, queued on the general queue, acting on the local players and,
// through the HUD event hook table, on the front end above the core.
#include "sim/events/hud_events.h"

#include "foundation/base/bstring.h"
#include "foundation/base/checked_format.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loading_monitor.h"
#include "sim/events/catalogue_internal.h"
#include "sim/events/moment_events.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/menu_zone_trigger.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cstring>

namespace HudCatalogue = EventCatalogue;

// Multiplies the car's rigid-body mass while the pursuit breaker is on: with 2.0, a body of mass
// 1500 collides as 3000. It is neither const nor file-local, and it is read each time the breaker
// switches on, so a changed value takes effect at the next switch.
float Tweak_GameBreakerCollisionMass = 2.0f;

namespace {

// Returns the table by reference, so each call reads the hook as it is at that moment and not as
// it was when the events were registered.
Sim::HudEventCalls& HudEventHooks() { return Sim::gHudEventCalls; }

const IPlayer::List& HudLocalPlayers() { return IPlayer::GetList(PLAYER_LOCAL); }
// Null when there is no local player. Events act at a later flush than the one that queued them,
// so every user checks the result again when it runs.
IPlayer* HudFirstLocal() { return IPlayer::First(PLAYER_LOCAL); }

// Null stands for "no string for this hash", and each caller picks its own answer to it: Shown
// falls back to the raw text, the formatted flashers show nothing, and the milestone report uses
// an empty part.
const char* HudLocalized(u32 hash) { return Sim::CallOr<const char*>(nullptr, HudEventHooks().mLocalizedString, hash); }

void HudSoundState(bool on, int state, const char* reason) {
    Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, on, state, reason);
}
bool HudSoundStateActive(int state) { return Sim::CallOr(false, HudEventHooks().mSoundStateActive, state); }

// Sound control states the loading screen silences.
constexpr int kSndLoading = 20, kSndCinematicLoading = 22, kSndOtherLoading = 14;

// A bounded copy of a caller's text; false for null.
bool HudCopyText(char (&dst)[HudEvents::kMaxText], const char* text) {
    // Terminated before the null test, so the buffer holds a valid empty string even when false is
    // returned.
    dst[0] = '\0';
    if (text == nullptr) return false;
    // The text goes in as an argument and not as the format, so percent signs in it are copied as
    // they stand.
    bSNPrintf(dst, HudEvents::kMaxText, "%s", text);
    return true;
}

// The message of an extended or integer flasher on every matching player.
template <class Format>
void HudShowFormatted(int settingsIndex, const char* label, u32 icon, u32 script, int mode, int placement, int priority,
                   const Format& format) {
    // The label is only a key: its hash finds the localised string, and that string is then the
    // format which the caller's callback fills in.
    const char* localised = HudLocalized(bStringHash(label));
    if (localised == nullptr) return; // unlike the plain flasher, a label without a string shows nothing
    char text[HudEvents::kMaxText];
    format(text, localised);
    // The text is built once, before the loop, and the same buffer is handed over for every match.
    // The loop does not stop at the first match, whereas ShowOnPlayer does.
    for (IPlayer* p : HudLocalPlayers())
        if (p->GetSettingsIndex() == settingsIndex)
            Sim::CallOr(false, HudEventHooks().mRequestGenericMessage, p, static_cast<const char*>(text), icon, script, mode,
                        placement, priority);
}

// The order of these entries is the order in which FirePushButton reads the record, Text first and
// then Show. Change both together.
constexpr EventSys::EventFieldDescription kPushButtonFields[] = {HudCatalogue::Text("Text", HudCatalogue::kTextCopied), HudCatalogue::I32("Show")};
constexpr EventSys::EventFieldDescription kHudPlayerField[] = {HudCatalogue::I32("Player")};
constexpr EventSys::EventFieldDescription kHudCountdownField[] = {HudCatalogue::U32("Countdown")};
constexpr EventSys::EventFieldDescription kHudPulseField[] = {HudCatalogue::I32("Pulse")};

// Fired from a stored record of one 32-bit field.
template <class E, class T>
EventSys::Event* HudFireOneField(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    // T says how the stored field is read, but the events all take an s32, so an unsigned field
    // passes through the cast. A countdown of 0xFFFFFFFF is held as -1, and EShowRaceCountdown
    // casts it back to u32 before use.
    HudCatalogue::FieldReader r(record);
    return HudCatalogue::Queue<E>(s32(r.Next<T>()));
}
template <class E>
EventSys::Event* HudFireBare(const EventSys::StaticData*, const EventSys::DynamicData*) {
    // The record is not read, so E has to be constructible without arguments.
    return HudCatalogue::Queue<E>();
}
EventSys::Event* FirePushButton(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    HudCatalogue::FieldReader r(record);
    Ptr32<const char> text;
    // The record stores the text as a raw 32-bit value, which Ptr32 turns back into a pointer.
    text.SetRaw(r.Next<u32>());
    // The fields are read into locals, one statement each, because the reader moves on with every
    // Next. Two Next calls inside one argument list could be evaluated in either order and swap
    // the fields.
    const s32 show = r.Next<s32>();
    return HudCatalogue::Queue<ETogglePushButtonOverlay>(text.Get(), show);
}

} // namespace

// ---- Helpers -------------------------------------------------------------------------------

namespace HudEvents {

// Gives the text to display for a string that may be either a label or plain words. Null gives an
// empty string, a known label gives its localised string, and everything else comes back
// unchanged. In that last case the result is the caller's own pointer and lives no longer than the
// caller's buffer.
const char* Shown(const char* text) {
    if (text == nullptr) return "";
    const char* localised = HudLocalized(bStringHash(text));
    return localised != nullptr ? localised : text;
}

bool ShowOnPlayer(int settingsIndex, const char* text, u32 icon, u32 script, int mode, int placement, int priority) {
    for (IPlayer* p : HudLocalPlayers()) {
        if (p->GetSettingsIndex() != settingsIndex) continue;
        // Returns at the first player with this settings index, passing on the hook's answer, or
        // false as the fallback. Later players with the same index are not asked.
        return Sim::CallOr(false, HudEventHooks().mRequestGenericMessage, p, Shown(text), icon, script, mode, placement,
                           priority);
    }
    // No local player has this settings index, so nothing was requested.
    return false;
}

// Turns heat into steps of 20, starting at 1 and capped at 5: heat 0 to 19 gives 1, 45 gives 65 /
// 20 = 3, and 80 or more gives 5. There is no lower limit, so very negative heats give a level
// below 0; CareerZoneKey accepts such levels.
int CareerZoneLevel(int heat) {
    const int level = (heat + 20) / 20; // truncates toward zero: heats down to -39 give level 0
    return level < 5 ? level : 5;
}

u32 CareerZoneKey(int level, bool variant) {
    // Checked before the table is indexed, since CareerZoneLevel can return 0 or less.
    if (level < 1 || level > 5) return kCareerZoneDefaultKey;
    // Levels count from 1 and rows from 0, and the variant is the first column: level 3 with the
    // variant reads [2][0], without it [2][1].
    return kCareerZoneKeys[level - 1][variant ? 0 : 1];
}

} // namespace HudEvents

// ---- Definitions ---------------------------------------------------------------------------

const EventSys::EventDefinition ELoadingScreenOn::EventDefinition = HudCatalogue::CodeOnly("ELoadingScreenOn");
const EventSys::EventDefinition ELoadingScreenOff::EventDefinition = HudCatalogue::CodeOnly("ELoadingScreenOff");
const EventSys::EventDefinition ESetShouldDeleteHuds::EventDefinition = HudCatalogue::CodeOnly("ESetShouldDeleteHuds");
const EventSys::EventDefinition EFlasherGeneric::EventDefinition = HudCatalogue::CodeOnly("EFlasherGeneric");
const EventSys::EventDefinition EFlasherGenericExtended::EventDefinition = HudCatalogue::CodeOnly("EFlasherGenericExtended");
const EventSys::EventDefinition EFlasherGenericInteger::EventDefinition = HudCatalogue::CodeOnly("EFlasherGenericInteger");
const EventSys::EventDefinition EHideLoopingFlasherGeneric::EventDefinition = HudCatalogue::CodeOnly("EHideLoopingFlasherGeneric");
// Its record carries a text, so it is built with WithTexts and has its own fire function, while
// the one-number events share HudFireOneField.
const EventSys::EventDefinition ETogglePushButtonOverlay::EventDefinition =
    HudCatalogue::WithTexts("ETogglePushButtonOverlay", &FirePushButton, kPushButtonFields);
const EventSys::EventDefinition EFlasherGenericDebug::EventDefinition = HudCatalogue::CodeOnly("EFlasherGenericDebug");
const EventSys::EventDefinition EReportMilestoneAtStake::EventDefinition = HudCatalogue::CodeOnly("EReportMilestoneAtStake");
const EventSys::EventDefinition EShowCanyonInstructionFlashers::EventDefinition =
    HudCatalogue::FireableBare("EShowCanyonInstructionFlashers", &HudFireBare<EShowCanyonInstructionFlashers>);
const EventSys::EventDefinition ERefreshHud::EventDefinition = HudCatalogue::FireableBare("ERefreshHud", &HudFireBare<ERefreshHud>);
const EventSys::EventDefinition EReloadHud::EventDefinition = HudCatalogue::FireableBare("EReloadHud", &HudFireBare<EReloadHud>);
const EventSys::EventDefinition ELoadMinimapResources::EventDefinition =
    HudCatalogue::FireableBare("ELoadMinimapResources", &HudFireBare<ELoadMinimapResources>);
// The 8 is the size of the stored record: the bare 4 bytes every record has plus one 32-bit field.
// The type given to HudFireOneField has to agree with the field description beside it.
const EventSys::EventDefinition EHudFadeToBlackOn::EventDefinition =
    HudCatalogue::Fireable("EHudFadeToBlackOn", &HudFireOneField<EHudFadeToBlackOn, s32>, kHudPlayerField, 8);
const EventSys::EventDefinition EHudFadeToBlackOff::EventDefinition =
    HudCatalogue::Fireable("EHudFadeToBlackOff", &HudFireOneField<EHudFadeToBlackOff, s32>, kHudPlayerField, 8);
const EventSys::EventDefinition EShowRaceCountdown::EventDefinition =
    HudCatalogue::Fireable("EShowRaceCountdown", &HudFireOneField<EShowRaceCountdown, u32>, kHudCountdownField, 8);
const EventSys::EventDefinition ETurnIndicatorOff::EventDefinition =
    HudCatalogue::Fireable("ETurnIndicatorOff", &HudFireOneField<ETurnIndicatorOff, s32>, kHudPlayerField, 8);
const EventSys::EventDefinition EPulseWingmanMeter::EventDefinition =
    HudCatalogue::Fireable("EPulseWingmanMeter", &HudFireOneField<EPulseWingmanMeter, s32>, kHudPulseField, 8);
const EventSys::EventDefinition EShowTotalledAnim::EventDefinition =
    HudCatalogue::FireableBare("EShowTotalledAnim", &HudFireBare<EShowTotalledAnim>);
const EventSys::EventDefinition EPursuitBreaker::EventDefinition = HudCatalogue::CodeOnly("EPursuitBreaker");
const EventSys::EventDefinition EVoipActivated::EventDefinition = HudCatalogue::CodeOnly("EVoipActivated");
const EventSys::EventDefinition EVoipDeactivated::EventDefinition = HudCatalogue::CodeOnly("EVoipDeactivated");
const EventSys::EventDefinition EHudFadeOn::EventDefinition = HudCatalogue::CodeOnly("EHudFadeOn");
const EventSys::EventDefinition EHudFadeOff::EventDefinition = HudCatalogue::CodeOnly("EHudFadeOff");
const EventSys::EventDefinition EShowTimeExtension::EventDefinition = HudCatalogue::CodeOnly("EShowTimeExtension");
const EventSys::EventDefinition ETurnIndicatorOn::EventDefinition = HudCatalogue::CodeOnly("ETurnIndicatorOn");
const EventSys::EventDefinition ENISFlasherOn::EventDefinition = HudCatalogue::CodeOnly("ENISFlasherOn");
const EventSys::EventDefinition ESelectEngagableTrigger::EventDefinition = HudCatalogue::CodeOnly("ESelectEngagableTrigger");
const EventSys::EventDefinition EEnterEngagableTrigger::EventDefinition = HudCatalogue::CodeOnly("EEnterEngagableTrigger");
const EventSys::EventDefinition EExitEngagableTrigger::EventDefinition = HudCatalogue::CodeOnly("EExitEngagableTrigger");
const EventSys::EventDefinition EEnterCareerZone::EventDefinition = HudCatalogue::CodeOnly("EEnterCareerZone");

namespace {
// The loop below registers exactly what is listed here. A new event needs its own entry as well as
// its definition, or it cannot be found by name in the registry.
const EventSys::EventDefinition* const kHudEventDefinitions[] = {
    &ELoadingScreenOn::EventDefinition,        &ELoadingScreenOff::EventDefinition,
    &ESetShouldDeleteHuds::EventDefinition,    &EFlasherGeneric::EventDefinition,
    &EFlasherGenericExtended::EventDefinition, &EFlasherGenericInteger::EventDefinition,
    &EHideLoopingFlasherGeneric::EventDefinition, &ETogglePushButtonOverlay::EventDefinition,
    &EFlasherGenericDebug::EventDefinition,    &EShowCanyonInstructionFlashers::EventDefinition,
    &ERefreshHud::EventDefinition,             &EReloadHud::EventDefinition,
    &ELoadMinimapResources::EventDefinition,   &EHudFadeToBlackOn::EventDefinition,
    &EHudFadeToBlackOff::EventDefinition,      &EShowRaceCountdown::EventDefinition,
    &ETurnIndicatorOff::EventDefinition,       &EPulseWingmanMeter::EventDefinition,
    &EShowTotalledAnim::EventDefinition,       &EPursuitBreaker::EventDefinition,
    &EVoipActivated::EventDefinition,          &EVoipDeactivated::EventDefinition,
    &EHudFadeOn::EventDefinition,              &EHudFadeOff::EventDefinition,
    &EShowTimeExtension::EventDefinition,      &ETurnIndicatorOn::EventDefinition,
    &ENISFlasherOn::EventDefinition,           &ESelectEngagableTrigger::EventDefinition,
    &EEnterEngagableTrigger::EventDefinition,  &EExitEngagableTrigger::EventDefinition,
    &EEnterCareerZone::EventDefinition,        &EReportMilestoneAtStake::EventDefinition,
};
// Runs during static initialisation. Within one source file that goes from top to bottom, so this
// has to stay below the definitions and the table; moved above them, it could register definitions
// that are not yet filled in.
const bool sHudEventsRegistered = [] {
    for (const EventSys::EventDefinition* d : kHudEventDefinitions) EventSys::Registry::Register(d);
    return true;
}();
} // namespace

// For the events whose constructors and Fire functions are written out by hand. Those made with
// KL_HUD_EVENT_DEFINE get GetEventName from that macro, so an event belongs in one list or the
// other; in both, it would be defined twice.
#define KL_HUD_EVENT_NAME(E) \
    const char* E::GetEventName() const { return EventDefinition.mName; }
KL_HUD_EVENT_NAME(ELoadingScreenOn)
KL_HUD_EVENT_NAME(ELoadingScreenOff)
KL_HUD_EVENT_NAME(ESetShouldDeleteHuds)
KL_HUD_EVENT_NAME(EFlasherGeneric)
KL_HUD_EVENT_NAME(EFlasherGenericExtended)
KL_HUD_EVENT_NAME(EFlasherGenericInteger)
KL_HUD_EVENT_NAME(EHideLoopingFlasherGeneric)
KL_HUD_EVENT_NAME(ETogglePushButtonOverlay)
KL_HUD_EVENT_NAME(EFlasherGenericDebug)
KL_HUD_EVENT_NAME(EReportMilestoneAtStake)
KL_HUD_EVENT_NAME(EShowCanyonInstructionFlashers)
KL_HUD_EVENT_NAME(EShowTimeExtension)
KL_HUD_EVENT_NAME(ETurnIndicatorOn)
KL_HUD_EVENT_NAME(ENISFlasherOn)
KL_HUD_EVENT_NAME(ESelectEngagableTrigger)
KL_HUD_EVENT_NAME(EEnterEngagableTrigger)
KL_HUD_EVENT_NAME(EExitEngagableTrigger)
KL_HUD_EVENT_NAME(EEnterCareerZone)
#undef KL_HUD_EVENT_NAME

// ---- Loading screens ---------------------------------------------------------------------

ELoadingScreenOn::ELoadingScreenOn(int request, int direction)
    : Event(sizeof(ELoadingScreenOn)), mRequest(request), mDirection(direction) {
    // All the work of this event is done in its constructor, so it takes effect as it is queued
    // and not at the flush. The flag comes first, so that it is recorded even when a screen is
    // already up and the constructor returns early.
    LoadingMonitor::SetLoadingFlag(request);
    // Request 2 has its own sound state, 0, 1 and 3 to 5 share the loading state, and 6 to 8 leave
    // the sound alone. Any other value uses the third state, but not while the loading state is
    // already active.
    switch (request) {
    case 2: HudSoundState(true, kSndCinematicLoading, "ELoadingScreenOn"); break;
    case 0: case 1: case 3: case 4: case 5: HudSoundState(true, kSndLoading, "ELoadingScreenOn"); break;
    case 6: case 7: case 8: break;
    default:
        if (!HudSoundStateActive(kSndLoading)) HudSoundState(true, kSndOtherLoading, "ELoadingScreenOn");
        break;
    }
    if (Sim::CallOr(false, HudEventHooks().mLoadingScreenUp)) return; // further requests only add their bits
    // The choice hook gets the direction, and its answer is passed unchanged to the push hook; -1
    // is the fallback answer.
    const int answer = Sim::CallOr(-1, HudEventHooks().mChooseLoadingScreen, direction);
    // Asked a second time because the choice hook has run in between. If a screen came up during
    // that call, no second one is pushed and the HUDs are left alone.
    if (!Sim::CallOr(false, HudEventHooks().mLoadingScreenUp)) {
        // The HUDs are released inside this call, whether or not the queue has room, so they are
        // gone before the screen is pushed.
        ESetShouldDeleteHuds::Fire(true);
        Sim::Call(HudEventHooks().mPushLoadingScreen, answer);
    }
    // Reached on both paths, so a screen that came up during the choice is serviced too.
    Sim::Call(HudEventHooks().mServiceLoadingScreen);
}

// False means the queue had no room and the constructor did not run: no loading flag, sound state
// or screen was changed.
bool ELoadingScreenOn::Fire(int request, int direction) { return HudCatalogue::Queue<ELoadingScreenOn>(request, direction) != nullptr; }

ELoadingScreenOff::ELoadingScreenOff(int request) : Event(sizeof(ELoadingScreenOff)), mRequest(request) {
    // Cleared before the IsLoading test at the end, which has to see the state without this
    // request.
    LoadingMonitor::UnsetLoadingFlag(request);
    switch (request) {
    case 2: HudSoundState(false, kSndCinematicLoading, "ELoadingScreenOff"); break;
    case 0: case 1: case 3: case 4: case 5: HudSoundState(false, kSndLoading, "ELoadingScreenOff"); break;
    case kLoadingResetAll:
        // A reset does not know which requests were made, so each of the three states is asked
        // about and only the active ones are switched off.
        for (int state : {kSndLoading, kSndOtherLoading, kSndCinematicLoading})
            if (HudSoundStateActive(state)) HudSoundState(false, state, "ELoadingScreenOff::eLOADING_RESET_ALL");
        break;
    default: break;
    }
    // The screen is popped only when no loading is left and one is really up. With overlapping
    // requests, ending one of them leaves the screen in place for as long as the monitor still
    // reports loading.
    if (!LoadingMonitor::IsLoading() && Sim::CallOr(false, HudEventHooks().mLoadingScreenUp))
        Sim::Call(HudEventHooks().mPopLoadingScreen);
}

bool ELoadingScreenOff::Fire(int request) { return HudCatalogue::Queue<ELoadingScreenOff>(request) != nullptr; }

namespace {
// Shared by the event's constructor and by Fire's fallback. sFired counts runs of this function,
// whichever way it was reached.
void ReleaseLocalHuds() {
    ++ESetShouldDeleteHuds::sFired;
    for (IPlayer* player : HudLocalPlayers()) {
        if (player == nullptr) continue;
        player->ReleaseHud();
        // The call is a toggle, so it is made only for a player who is in the game breaker;
        // without the test it would switch the mode on for everyone else.
        if (player->InGameBreaker()) player->ToggleGameBreaker();
    }
}
} // namespace

// The flag is stored but does not steer the work: the HUDs are released for true and for false
// alike.
ESetShouldDeleteHuds::ESetShouldDeleteHuds(bool flag) : Event(sizeof(ESetShouldDeleteHuds)), mFlag(flag) {
    ReleaseLocalHuds();
}

// Returns nothing because the release happens either way. With room, the constructor does it;
// without room, no constructor runs and it is done here. It is therefore done once per call, never
// twice.
void ESetShouldDeleteHuds::Fire(bool flag) {
    if (HudCatalogue::Queue<ESetShouldDeleteHuds>(flag) == nullptr) ReleaseLocalHuds();
}

// ---- Flashers ------------------------------------------------------------------------------

EFlasherGeneric::EFlasherGeneric(int settingsIndex, const char* text, u32 icon, u32 script, int mode, int placement,
                                 int priority)
    : Event(sizeof(EFlasherGeneric)), mPlayer(settingsIndex), mText(text), mIcon(icon), mScript(script), mMode(mode),
      mPlacement(placement), mPriority(priority) {
    // The message is requested while the event is being made and not at the flush. Callers can
    // therefore pass a local buffer, as EReportMilestoneAtStake and EEnterCareerZone do.
    HudEvents::ShowOnPlayer(settingsIndex, text, icon, script, mode, placement, priority);
}

bool EFlasherGeneric::Fire(int settingsIndex, const char* text, u32 icon, u32 script, int mode, int placement,
                           int priority) {
    return HudCatalogue::Queue<EFlasherGeneric>(settingsIndex, text, icon, script, mode, placement, priority) != nullptr;
}

EFlasherGenericExtended::EFlasherGenericExtended(int settingsIndex, const char* label, const char* argument, u32 icon,
                                                 u32 script, int mode, int placement, int priority)
    : Event(sizeof(EFlasherGenericExtended)), mPlayer(settingsIndex), mIcon(icon), mScript(script), mMode(mode),
      mPlacement(placement), mPriority(priority) {
    // The texts are copied because the destructor uses them at the flush, when the caller's
    // strings may be gone.
    HudCopyText(mLabel, label);
    // Remembers whether there was an argument at all, since the copy of a null argument looks the
    // same as the copy of an empty one.
    mHasArgument = HudCopyText(mArgument, argument);
}

EFlasherGenericExtended::~EFlasherGenericExtended() {
    // Lookup, player matching and the request are in HudShowFormatted; the callback only fills in
    // the localised format.
    HudShowFormatted(mPlayer, mLabel, mIcon, mScript, mMode, mPlacement, mPriority, [this](char* out, const char* format) {
        // Stays empty without an argument, so the format's string is still supplied, just with
        // nothing in it.
        char line[HudEvents::kMaxText] = "";
        if (mHasArgument) {
            // The argument becomes an upper-case line of its own: "abc" turns into "ABC" followed
            // by a line break.
            bSNPrintf(line, sizeof line, "%s\n", mArgument);
            bToUpper(line);
        }
        // The format is localised text and not a literal, so the call states what it supplies,
        // here one string, for the format to be checked against.
        bCheckedFormat(out, HudEvents::kMaxText, format, bFormatArgs::kOneString, line);
    });
}

bool EFlasherGenericExtended::Fire(int settingsIndex, const char* label, const char* argument, u32 icon, u32 script,
                                   int mode, int placement, int priority) {
    return HudCatalogue::Queue<EFlasherGenericExtended>(settingsIndex, label, argument, icon, script, mode, placement, priority) !=
           nullptr;
}

EFlasherGenericInteger::EFlasherGenericInteger(int settingsIndex, const char* label, int value, u32 icon, u32 script,
                                               int mode, int placement, int priority)
    : Event(sizeof(EFlasherGenericInteger)), mPlayer(settingsIndex), mValue(value), mIcon(icon), mScript(script),
      mMode(mode), mPlacement(placement), mPriority(priority) {
    // Only the label needs copying; the value is held in the event until the flush.
    HudCopyText(mLabel, label);
}

EFlasherGenericInteger::~EFlasherGenericInteger() {
    HudShowFormatted(mPlayer, mLabel, mIcon, mScript, mMode, mPlacement, mPriority, [this](char* out, const char* format) {
        // One integer is supplied, so the string argument is null.
        bCheckedFormat(out, HudEvents::kMaxText, format, bFormatArgs::kOneInt, nullptr, mValue);
    });
}

bool EFlasherGenericInteger::Fire(int settingsIndex, const char* label, int value, u32 icon, u32 script, int mode,
                                  int placement, int priority) {
    return HudCatalogue::Queue<EFlasherGenericInteger>(settingsIndex, label, value, icon, script, mode, placement, priority) !=
           nullptr;
}

EHideLoopingFlasherGeneric::EHideLoopingFlasherGeneric(int settingsIndex, int placement, int priority)
    : Event(sizeof(EHideLoopingFlasherGeneric)), mPlayer(settingsIndex), mPlacement(placement), mPriority(priority) {
    // Done in the constructor, which lets ETogglePushButtonOverlay use this event as a plain local
    // object without the queue.
    for (IPlayer* p : HudLocalPlayers())
        if (p->GetSettingsIndex() == settingsIndex) Sim::Call(HudEventHooks().mHideLoopingGenericMessage, p, placement, priority);
}

bool EHideLoopingFlasherGeneric::Fire(int settingsIndex, int placement, int priority) {
    return HudCatalogue::Queue<EHideLoopingFlasherGeneric>(settingsIndex, placement, priority) != nullptr;
}

ETogglePushButtonOverlay::ETogglePushButtonOverlay(const char* text, int show)
    : Event(sizeof(ETogglePushButtonOverlay)), mText(nullptr), mShow(show) {
    // The text is read only in the destructor, so it is embedded on the same queue as the event
    // instead of keeping the caller's pointer. A null text leaves mText null, and Shown later
    // turns that into an empty string.
    if (text != nullptr)
        mText = static_cast<const char*>(EmbedField(EventSys::kQueueGeneral, text, GetEmbeddedObjectSize(text)));
}

// Runs at the flush. Only mShow equal to 1 shows the message; every other value hides it. Both
// ways use the same placement and priority, so the hide is aimed at the very message the show
// requested.
ETogglePushButtonOverlay::~ETogglePushButtonOverlay() {
    const IPlayer* first = HudFirstLocal();
    if (first == nullptr) return;
    const int player = first->GetSettingsIndex();
    if (mShow == 1) {
        const u32 icon = Sim::CallOr(0u, HudEventHooks().mPushButtonIcon);
        // Queued from inside a flush, but the flasher makes its request as it is constructed, so
        // the message does not wait for another one.
        EFlasherGeneric::Fire(player, mText, icon, bStringHash("PULSETUTORIAL"), HudEvents::kModeLooping, kPlacement,
                              kPriority);
        return;
    }
    // Made in place: it does its work as it is made, queue room or not.
    EHideLoopingFlasherGeneric hide(player, kPlacement, kPriority);
}

bool ETogglePushButtonOverlay::Fire(const char* text, int show) {
    return HudCatalogue::Queue<ETogglePushButtonOverlay>(text, show) != nullptr;
}

bool EFlasherGenericDebug::Fire(int settingsIndex, const char* text, const char* text2, u32 style, int mode,
                                int placement) {
    return HudCatalogue::Queue<EFlasherGenericDebug>(settingsIndex, text, text2, style, mode, placement) != nullptr;
}

// Pads the tag to at least two digits: 7 gives PURSUIT_MILESTONE_07_HUD and 12 gives
// PURSUIT_MILESTONE_12_HUD.
void EReportMilestoneAtStake::MilestoneLabel(int tag, char* out, int size) {
    bSNPrintf(out, size, "PURSUIT_MILESTONE_%02d_HUD", tag);
}

EReportMilestoneAtStake::~EReportMilestoneAtStake() {
    char label[HudEvents::kMaxText];
    // The milestone is turned into a tag only now, at the flush; the tag makes a label, and the
    // label's hash finds the string.
    MilestoneLabel(Sim::CallOr(0, HudEventHooks().mMilestoneLocalizationTag, mMilestone), label, int(sizeof label));
    const char* milestone = HudLocalized(bStringHash(label));
    const char* heading = HudLocalized(kHeading);
    char text[HudEvents::kMaxText];
    // Heading above, milestone below. A missing string becomes an empty line, so the other one is
    // still shown.
    bSNPrintf(text, int(sizeof text), "%s\n%s", heading != nullptr ? heading : "", milestone != nullptr ? milestone : "");
    if (const IPlayer* first = HudFirstLocal())
        EFlasherGeneric::Fire(first->GetSettingsIndex(), text, 0, HudEvents::kScriptFlasher, HudEvents::kModeOnce, 1, 3);
}

bool EReportMilestoneAtStake::Fire(const GMilestone* milestone) {
    return HudCatalogue::Queue<EReportMilestoneAtStake>(milestone) != nullptr;
}

bool EShowCanyonInstructionFlashers::Fire() { return HudCatalogue::Queue<EShowCanyonInstructionFlashers>() != nullptr; }

// ---- HUD control ---------------------------------------------------------------------------

#define KL_HUD_EVENT_DEFINE(E)                                                                \
    E::E(s32 value) : Event(sizeof(E)), mValue(value) { HudFiredAction(*this); }               \
    const char* E::GetEventName() const { return EventDefinition.mName; }                    \
    bool E::Fire(s32 value) { return HudCatalogue::Queue<E>(value) != nullptr; }

namespace {
// What each event does, when it is made and when it runs.
template <class E>
void HudFiredAction(E&) {}

// These specialisations have to stay above the KL_HUD_EVENT_DEFINE lines. The constructors made
// there call HudFiredAction, and a specialisation declared after such a use is an error in C++.
// Events without one get the empty template and do their work, if they have any, in the
// destructor.
template <>
void HudFiredAction(EPulseWingmanMeter& e) {
    for (IPlayer* p : HudLocalPlayers()) Sim::Call(HudEventHooks().mPulseWingmanMeter, p, e.mValue != 0);
}
template <>
void HudFiredAction(EShowTotalledAnim&) {
    // Made during the constructor, so this event starts the crash flasher when it is fired and not
    // when it is flushed.
    ENISFlasherOn::Fire(ENISFlasherOn::kCrash);
}
template <>
void HudFiredAction(EPursuitBreaker& e) {
    const bool on = e.mValue != 0;
    // The test also protects the saved sound mode: a second "on" would store the breaker's own
    // mode 10 over the one to be restored at "off".
    if (on == PursuitBreakerState::sOn) return; // repeated requests change nothing
    // Recorded before the player is looked up, so the state and the sound mode switch even when
    // there is no local player.
    PursuitBreakerState::sOn = on;
    if (on) {
        // Read before the mode is changed on the next line; afterwards the old mode would be lost.
        PursuitBreakerState::sSavedSoundMode = Sim::CallOr(0, HudEventHooks().mSndGameMode);
        Sim::Call(HudEventHooks().mSetSndGameMode, 10);
    } else {
        Sim::Call(HudEventHooks().mSetSndGameMode, PursuitBreakerState::sSavedSoundMode);
    }
    IPlayer* player = HudFirstLocal();
    if (player == nullptr) return;
    // The flag is the opposite of the breaker's: false when it switches on, true when it switches
    // off.
    Sim::Call(HudEventHooks().mFadeAllForBreaker, player, !on);
    ISimable* car = player->GetSimable();
    // A player may have no car, and a car may lack this interface; either way the collision mass
    // is left as it is.
    IRBVehicle* body = car != nullptr ? UCOM::QueryInterface<IRBVehicle>(car) : nullptr;
    if (body == nullptr) return;
    if (!on) {
        body->SetCollisionMass(0.0f); // back to the car's own mass
        return;
    }
    const IRigidBody* rigid = car->GetRigidBody();
    // Without a rigid body the product is 0, the same value that "off" sets.
    body->SetCollisionMass(Tweak_GameBreakerCollisionMass * (rigid != nullptr ? rigid->GetMass() : 0.0f));
}
} // namespace

// Each line makes the constructor, GetEventName and Fire for one event. The class has to have an
// s32 mValue, and its destructor is written separately below.
KL_HUD_EVENT_DEFINE(ERefreshHud)
KL_HUD_EVENT_DEFINE(EReloadHud)
KL_HUD_EVENT_DEFINE(ELoadMinimapResources)
KL_HUD_EVENT_DEFINE(EHudFadeToBlackOn)
KL_HUD_EVENT_DEFINE(EHudFadeToBlackOff)
KL_HUD_EVENT_DEFINE(EShowRaceCountdown)
KL_HUD_EVENT_DEFINE(ETurnIndicatorOff)
KL_HUD_EVENT_DEFINE(EPulseWingmanMeter)
KL_HUD_EVENT_DEFINE(EShowTotalledAnim)
KL_HUD_EVENT_DEFINE(EPursuitBreaker)
KL_HUD_EVENT_DEFINE(EVoipActivated)
KL_HUD_EVENT_DEFINE(EVoipDeactivated)
KL_HUD_EVENT_DEFINE(EHudFadeOn)
KL_HUD_EVENT_DEFINE(EHudFadeOff)
#undef KL_HUD_EVENT_DEFINE

ERefreshHud::~ERefreshHud() {
    // Requested once for the whole HUD, before the players are told one by one to start the new
    // mode.
    Sim::Call(HudEventHooks().mSetShouldCreateHud);
    for (IPlayer* p : HudLocalPlayers()) Sim::Call(HudEventHooks().mStartNewMode, p);
}
EReloadHud::~EReloadHud() {
    for (IPlayer* p : HudLocalPlayers()) p->ResetHudType();
}
ELoadMinimapResources::~ELoadMinimapResources() { Sim::Call(HudEventHooks().mLoadMinimapResources); }
EHudFadeToBlackOn::~EHudFadeToBlackOn() {
    // Only the first local player is faded, unlike EHudFadeOn, which goes through them all.
    if (IPlayer* p = HudFirstLocal()) Sim::Call(HudEventHooks().mFadeToBlack, p, true);
}
EHudFadeToBlackOff::~EHudFadeToBlackOff() {
    if (IPlayer* p = HudFirstLocal()) Sim::Call(HudEventHooks().mFadeToBlack, p, false);
}
EShowRaceCountdown::~EShowRaceCountdown() {
    // The cast undoes the one made when the record was read, so the stored bits reach the hook
    // unchanged.
    for (IPlayer* p : HudLocalPlayers()) Sim::Call(HudEventHooks().mBeginCountdown, p, u32(mValue));
    ELoadingScreenOff::Fire(kLoadingRequestRaceStart); // the race-start loading screen goes once nothing else holds it
}
ETurnIndicatorOff::~ETurnIndicatorOff() {
    for (IPlayer* p : HudLocalPlayers())
        if (p->GetSettingsIndex() == mValue) Sim::Call(HudEventHooks().mHideTurnIndicator, p);
}
// Empty because this event, like the two after it, did its work in HudFiredAction while it was
// being made.
EPulseWingmanMeter::~EPulseWingmanMeter() {}
EShowTotalledAnim::~EShowTotalledAnim() {}
EPursuitBreaker::~EPursuitBreaker() {}
EVoipActivated::~EVoipActivated() {}
EVoipDeactivated::~EVoipDeactivated() {}
EHudFadeOn::~EHudFadeOn() {
    // Here mValue is compared with the render port, not with the settings index used by the turn
    // indicator and flasher events.
    for (IPlayer* p : HudLocalPlayers())
        if (p->GetRenderPort() == mValue) Sim::Call(HudEventHooks().mFadeAll, p, true);
}
EHudFadeOff::~EHudFadeOff() {
    for (IPlayer* p : HudLocalPlayers())
        if (p->GetRenderPort() == mValue) Sim::Call(HudEventHooks().mFadeAll, p, false);
}

EShowTimeExtension::~EShowTimeExtension() {
    // The player given to Fire is used only here, at the flush; a null player makes the event do
    // nothing.
    if (mPlayer != nullptr) Sim::Call(HudEventHooks().mTimeExtension, mPlayer, mSeconds);
}
bool EShowTimeExtension::Fire(IPlayer* player, float seconds) {
    return HudCatalogue::Queue<EShowTimeExtension>(player, seconds) != nullptr;
}

ETurnIndicatorOn::~ETurnIndicatorOn() {
    // The indicator's flag counts as true only when it is exactly 1, not for every nonzero value.
    for (IPlayer* p : HudLocalPlayers())
        if (p->GetSettingsIndex() == mPlayer) Sim::Call(HudEventHooks().mShowTurnIndicator, p, mIndicator, mFlag == 1);
}

// ---- Cinematic flashers --------------------------------------------------------------------

int ENISFlasherOn::StateOf(int type) {
    switch (type) {
    case kIntro: return 2;
    case kFinishCamera: return 3;
    case kCrash: return 4;
    // -1 marks a type without a flasher state; the constructor tests for it and requests nothing.
    default: return -1;
    }
}

namespace {
bool HudDalFlag(int id) {
    int value = 0;
    // True needs both a successful read and a nonzero value. The && guarantees that the hook has
    // written the value before it is tested.
    return Sim::CallOr(false, HudEventHooks().mDalInt, id, &value) && value != 0;
}
} // namespace

ENISFlasherOn::ENISFlasherOn(int type) : Event(sizeof(ENISFlasherOn)), mType(type) {
    // Split screen rules out every type, while an online game rules out only the finish camera.
    // Both are checked as the event is made, so a flasher turned down here is not tried again at
    // the flush.
    if (HudDalFlag(kSplitScreenId)) return;
    if (type == kFinishCamera && HudDalFlag(kOnlineId)) return;
    const int state = StateOf(type);
    if (state < 0) return;
    Sim::Call(HudEventHooks().mNISFlasherRequest, state);
}

bool ENISFlasherOn::Fire(int type) { return HudCatalogue::Queue<ENISFlasherOn>(type) != nullptr; }

// ---- Menu zones ------------------------------------------------------------------------------

namespace {
// Looks up the zone of the first local player; null when there is no player or no zone. The three
// events below call it from their destructors, so they act on the zone as it is at the flush,
// which may differ from the one at the time of firing.
IMenuZoneTrigger* FirstMenuZone() {
    IPlayer* p = HudFirstLocal();
    return p != nullptr ? Sim::CallOr<IMenuZoneTrigger*>(nullptr, HudEventHooks().mMenuZone, p) : nullptr;
}
} // namespace

ESelectEngagableTrigger::~ESelectEngagableTrigger() {
    IMenuZoneTrigger* zone = FirstMenuZone();
    if (zone == nullptr) return;
    // The first match wins: a zone that opens the world map gets no pause request, even if it also
    // answers yes to a menu kind.
    if (zone->OpensWorldMap())
        HudCatalogue::Queue<EWorldMapOnInTrigger>(std::array<u32, 0>{}, std::array<const char*, 0>{}, EventSys::DynamicData{});
    else if (zone->OpensMenuKind1())
        Sim::Call(HudEventHooks().mPauseRequest, 1);
    else if (zone->OpensMenuKind2())
        Sim::Call(HudEventHooks().mPauseRequest, 2);
}
bool ESelectEngagableTrigger::Fire() { return HudCatalogue::Queue<ESelectEngagableTrigger>() != nullptr; }

EEnterEngagableTrigger::~EEnterEngagableTrigger() {
    // The hash given at firing time is passed on to whichever zone the player has now.
    if (IMenuZoneTrigger* zone = FirstMenuZone()) zone->EnterZone(mEventHash);
}
bool EEnterEngagableTrigger::Fire(u32 eventHash) { return HudCatalogue::Queue<EEnterEngagableTrigger>(eventHash) != nullptr; }

EExitEngagableTrigger::~EExitEngagableTrigger() {
    if (IMenuZoneTrigger* zone = FirstMenuZone()) zone->ExitZone();
}
bool EExitEngagableTrigger::Fire() { return HudCatalogue::Queue<EExitEngagableTrigger>() != nullptr; }

EEnterCareerZone::~EEnterCareerZone() {
    const IPlayer* first = HudFirstLocal();
    if (first == nullptr) return;
    // One level picks both the icon and the script key. Heat 45 gives level 3, so the icon is
    // FLASHER_ICON_HEAT_LVL_3 and the key comes from row 2. Heat -30 gives level 0, so the icon
    // name ends in 0 and the default key is used.
    const int level = HudEvents::CareerZoneLevel(mHeat);
    char iconName[HudEvents::kMaxText];
    bSNPrintf(iconName, sizeof iconName, "FLASHER_ICON_HEAT_LVL_%d", level);
    // Needs both the mirror to be visible and the route guide to be engaged; the second hook is
    // not asked when the first says no.
    const bool variant =
        Sim::CallOr(false, HudEventHooks().mRearViewMirrorVisible, 1) && Sim::CallOr(false, HudEventHooks().mGpsEngaged);
    char text[HudEvents::kMaxText];
    bCheckedFormat(text, sizeof text, HudLocalized(HudEvents::kCareerZoneFormat), bFormatArgs::kTwoInts, nullptr, mFirst,
                   mSecond);
    // Done after formatting, so the localised words are raised as well.
    bToUpper(text);
    // The finished text passes through Shown once more: its hash is looked up, and when no string
    // has that hash the text is shown as it is.
    EFlasherGeneric::Fire(first->GetSettingsIndex(), text, bStringHash(iconName), HudEvents::CareerZoneKey(level, variant),
                          1, 1, 1);
}
bool EEnterCareerZone::Fire(int first, int second, int heat) {
    return HudCatalogue::Queue<EEnterCareerZone>(first, second, heat) != nullptr;
}
