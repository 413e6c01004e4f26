// The three message adapters, their registration by play mode and the
// decisions they take: when a race is over and whether an event's next heat
// loads or the event ends.
#include "gameplay/career/message_adapters.h"

#include "foundation/math/bmath.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_system.h"

// Turns each message an adapter hears on the "Frontend", "Adapter" or "Gameplay" port into new
// messages, mostly on "Gameplay". Set picks one adapter for the play mode and unregisters the
// other two, so a message is relayed once. The base class holds the handlers common to the modes
// and the subclasses add or override others. Some chains take two steps: a handler posts to a port
// on which the same adapter listens again. The mode flags, the escape flag and the overlay switch
// are static or global, shared by all adapters.
bool Tweak_OverheadStringOn = false;

// Null until Init has run; Clear accepts that, and Set calls Init itself.
GIMessageAdapter* GIMessageAdapter::sOfflineAdapter = nullptr;
GIMessageAdapter* GIMessageAdapter::sOnlineAdapter = nullptr;
GIMessageAdapter* GIMessageAdapter::sDisconnectAdapter = nullptr;
unsigned GIMessageAdapter::sFlags = 0;
// Holds the last value reported by MNotifyEscapeSafe; neither Set nor Clear resets it.
bool GIMessageAdapter::sSafeToEscape = false;

namespace {
// The adapters live to the end of the program: static storage, never destroyed.
GOnlineMessageAdapter sOnline;
GOfflineMessageAdapter sOffline;
GDisconnectMessageAdapter sDisconnect;

constexpr u32 kQuitEntryEscaped = 3;
constexpr u32 kEscapedQuitBit = 0x8; // of MNotifyEscaped's flags word
constexpr float kHurryUpSeconds = 30.0f;
constexpr float kMaxDragStartDelay = 5.0f;
constexpr int kFinishReasonCourseCompleted = 6;

// UnRegister is virtual, so the online adapter drops its two extra handlers here as well.
void Unregister(GIMessageAdapter* a) {
    if (a) a->UnRegister();
}
} // namespace

void GIMessageAdapter::Init() {
    // The three pointers are set together, so testing one is enough to make repeated calls
    // harmless.
    if (sOfflineAdapter) return;
    sOnlineAdapter = &sOnline;
    sOfflineAdapter = &sOffline;
    sDisconnectAdapter = &sDisconnect;
}

void GIMessageAdapter::Set(unsigned flags) {
    // Stored before the handlers change, so IsOnlineIntended already answers for the new mode when
    // they are registered.
    sFlags = flags;
    // Set may come before the manager's start-up in a test or a tool.
    Init();
    // The first matching bit wins: flags 5 (offline and disconnected) registers the offline
    // adapter. The others are unregistered first because the adapters listen to the same kinds on
    // the same ports, and two at once would each post a reply. Setting the same mode again is
    // harmless, since Add skips slots already filled.
    if (flags & kOffline) {
        Unregister(sOnlineAdapter);
        Unregister(sDisconnectAdapter);
        sOfflineAdapter->Register();
    } else if (flags & kOnline) {
        Unregister(sOfflineAdapter);
        Unregister(sDisconnectAdapter);
        sOnlineAdapter->Register();
    } else if (flags & kDisconnected) {
        Unregister(sOfflineAdapter);
        Unregister(sOnlineAdapter);
        sDisconnectAdapter->Register();
    }
}

void GIMessageAdapter::Clear() {
    Unregister(sOfflineAdapter);
    Unregister(sOnlineAdapter);
    Unregister(sDisconnectAdapter);
    sFlags = 0;
}

GIMessageAdapter::~GIMessageAdapter() = default;

// Subclasses call this first and then fill their own slots. The pointers name base methods, but a
// call through a pointer to a virtual method reaches the override, so a subclass changes the
// behaviour without registering anew.
void GIMessageAdapter::Register() {
    Add(kHubEventStartFrontend, &GIMessageAdapter::HubEventStart, Verude::kPortFrontend);
    Add(kExitArbitrationAdapter, &GIMessageAdapter::NotifyExitArbitration, Verude::kPortAdapter);
    Add(kEscapeSafeGameplay, &GIMessageAdapter::NotifyEscapeSafe, Verude::kPortGameplay);
    Add(kEscapedGameplay, &GIMessageAdapter::NotifyEscaped, Verude::kPortGameplay);
    Add(kEscapedAdapter, &GIMessageAdapter::NotifyEscapedAdapter, Verude::kPortAdapter);
}

// Walks the whole slot array, so handlers added by a subclass through Add are removed too. Remove
// sets each slot to null, which lets a later Register fill it again.
void GIMessageAdapter::UnRegister() {
    for (Verude::HHANDLER& h : mHandlers) Remove(h);
}

// ---- Base handlers ----

// The front end's event choice reaches the hub scripts on "Gameplay".
void GIMessageAdapter::HubEventStart(const MHubEventStart& m) {
    MHubEventStart(m.GetEventIndex()).Enqueue(Verude::kPortGameplay, 0);
}

void GIMessageAdapter::NotifyExitArbitration(const MNotifyExitArbitration&) {
    // Second step of arbitration: the exit arrives on "Adapter" and is repeated on "Gameplay".
    // This handler does not listen there, so it never receives its own message.
    MNotifyExitArbitration().Enqueue(Verude::kPortGameplay, 0);
}

void GIMessageAdapter::NotifyEscapeSafe(const MNotifyEscapeSafe& m) { sSafeToEscape = m.GetIsSafe(); }

void GIMessageAdapter::NotifyEscapedAdapter(const MNotifyEscaped& m) {
    // Offline, only a reason with bit 0x8 quits: 0xA passes, 0x2 is ignored. With the online or
    // disconnected bit set, any reason quits.
    if ((u32(m.GetReason()) & kEscapedQuitBit) == 0 && !IsOnlineIntended()) return;
    Sim::Call(gMessageAdapterCalls.mQuitToFE, int(kQuitEntryEscaped), 0);
}

void GIMessageAdapter::HubEntered(const MHubEntered&) { Tweak_OverheadStringOn = false; }

void GIMessageAdapter::NotifyHandicapEntered(const MNotifyHandicapEntered& m) {
    // Posted on the port it was heard on, but as another kind, so the handler does not trigger
    // itself.
    MNotifyInitiateHandicap(m.GetRacer()).Enqueue(Verude::kPortGameplay, 0);
}

// The race is over once no human racer is still racing (states 1-8); when
// every racer is past the finish (10 or more) the race has been called over already.
void GIMessageAdapter::NotifyRacerFinished(const MNotifyRacerFinished& m) {
    // Reason 0 is ignored: it starts no timer and cannot end the race.
    if (m.GetReason() == 0) return;
    GRaceStatus* status = GRaceStatus::fObj;
    if (IsOnlineIntended() || Sim::GetNumUsers() > 1) {
        const GRacerInfo* racer = status ? status->GetRacerInfo(ISimable::FindInstance(m.GetRacer())) : nullptr;
        // With two local players, the first to complete the course (reason 6) starts the 30-second
        // timer. If the second is still in state 5, the check below returns and the race goes on.
        // Without a race status racer is null and no timer starts.
        if (m.GetReason() == kFinishReasonCourseCompleted && racer && racer->GetIsHuman())
            MStartHurryUpTimer(kHurryUpSeconds).Enqueue(Verude::kPortGameplay, 0);
    }
    if (!status) return;
    if (status->StateRangeCheckAny(1, 8, 1) || status->StateCheckAll(10)) return;
    MNotifyRaceFinished(0).Enqueue(Verude::kPortGameplay, 0);
}

// ---- Offline ----

void GOfflineMessageAdapter::Register() {
    GIMessageAdapter::Register();
    Add(kHubCarChangedFrontend, &GIMessageAdapter::HubCarChanged, Verude::kPortFrontend);
    Add(kHubCarChangedGameplay, &GIMessageAdapter::HubCarChangedGameplay, Verude::kPortGameplay);
    Add(kHubEventChangedFrontend, &GIMessageAdapter::HubEventChanged, Verude::kPortFrontend);
    Add(kHubEventChangedGameplay, &GIMessageAdapter::HubEventChangedGameplay, Verude::kPortGameplay);
    Add(kMatchupEnteredAdapter, &GIMessageAdapter::NotifyMatchupEntered, Verude::kPortAdapter);
    Add(kHubActivityStateChangedFrontend, &GIMessageAdapter::HubActivityStateChanged, Verude::kPortFrontend);
    Add(kHubEnteredFrontend, &GIMessageAdapter::HubEntered, Verude::kPortFrontend);
    Add(kArbitrationEnteredGameplay, &GIMessageAdapter::NotifyArbitrationEntered, Verude::kPortGameplay);
    Add(kRacerFinishedAdapter, &GIMessageAdapter::NotifyRacerFinished, Verude::kPortAdapter);
    Add(kRaceStateEnterGameplay, &GIMessageAdapter::RaceStateEnter, Verude::kPortGameplay);
    Add(kEventReadyGameplay, &GIMessageAdapter::NotifyEventReady, Verude::kPortGameplay);
    Add(kSectorTriggerEnterAdapter, &GIMessageAdapter::NotifySectorTriggerEnter, Verude::kPortAdapter);
    Add(kHandicapEnteredGameplay, &GIMessageAdapter::NotifyHandicapEntered, Verude::kPortGameplay);
}

void GOfflineMessageAdapter::HubCarChanged(const MHubCarChanged& m) {
    // The acknowledgement is queued before the change itself, both on "Gameplay".
    MHubCarChangedAcknowledge(true, m.GetPlayerIndex()).Enqueue(Verude::kPortGameplay, 0);
    MHubCarChanged(m.GetCarHandle(), m.GetPlayerIndex()).Enqueue(Verude::kPortGameplay, 0);
}

void GOfflineMessageAdapter::HubEventChanged(const MHubEventChanged& m) {
    MHubEventChangedAcknowledge().Enqueue(Verude::kPortGameplay, 0);
    // This copy comes back to the same adapter on "Gameplay", where HubEventChangedGameplay
    // continues the work.
    MHubEventChanged(m.GetEventIndex(), m.GetMinPlayers(), m.GetCollisions(), m.GetHandicapping(), m.GetNOS(),
                     m.GetPublic(), m.GetAIOpponents(), m.GetGameRanked())
        .Enqueue(Verude::kPortGameplay, 0);
}

void GOfflineMessageAdapter::HubEventChangedGameplay(const MHubEventChanged&) {
    GOpponentManager& opponents = GOpponentManager::Get();
    // Every opponent enters the race before the event load is queued.
    for (GOpponentIterator it = opponents.GetIterator(); it.IsValid(); it.Advance()) it.GetOpponent()->EnterRace();
    MHubEventLoad().Enqueue(Verude::kPortGameplay, 0);
}

void GOfflineMessageAdapter::NotifyMatchupEntered(const MNotifyMatchupEntered&) {
    MNotifyMatchupEntered().Enqueue(Verude::kPortGameplay, 0);
}

// Offline there is nobody to arbitrate with: arbitration is passed at once.
void GOfflineMessageAdapter::NotifyArbitrationEntered(const MNotifyArbitrationEntered&) {
    // Sent to "Adapter", not straight to "Gameplay": the base NotifyExitArbitration picks it up
    // there and passes it on.
    MNotifyExitArbitration().Enqueue(Verude::kPortAdapter, 0);
}

void GOfflineMessageAdapter::NotifyEventReady(const MNotifyEventReady& m) {
    const GKerblineGame* game = GKerblineGame::mObj;
    // Without a game root or a current hub no answer is sent, neither a heat nor an exit.
    if (!game || !game->GetCurrentHub()) return;
    const GRaceStatus* status = GRaceStatus::fObj;
    const bool drag = status && GRaceParameters::GetRaceMode(GRace::Type(status->GetRaceType())) == GRace::kRaceMode_Drag;
    // Only a drag race gets a random delay, with 5 seconds as the limit passed to bRandom; other
    // modes, or no race status, give 0.
    const float delay = drag ? bRandom(kMaxDragStartDelay) : 0.0f;
    // The heat advances even when the message ends the event (a destroyed car).
    GEvent* event = GEvent::Get();
    // Called in a statement of its own, before the destroyed-car test; joined behind that test, it
    // would be skipped for a destroyed car. A null event counts as no next heat.
    const bool nextHeat = event && event->IsValidHeat();
    if (nextHeat && !m.GetVehicleDestroyed()) {
        // The message carries the heat index counted from 0, while the report adds 1: index 1 of 3
        // heats is printed as "heat 2 of 3".
        MNotifyLoadHeat(unsigned(event->GetCurrentHeat()), delay).Enqueue(Verude::kPortGameplay, 0);
        OSReport("adapter: heat %d of %d loads\n", event->GetCurrentHeat() + 1, event->GetNumHeats());
        return;
    }
    // Reached when there is no event, no valid heat left, or the car was destroyed, even if heats
    // remain.
    MNotifyExitEvent().Enqueue(Verude::kPortGameplay, 0);
    OSReport("adapter: the event ends after heat %d of %d\n", event ? event->GetCurrentHeat() + 1 : 0,
             event ? event->GetNumHeats() : 0);
}

void GOfflineMessageAdapter::NotifySectorTriggerEnter(const MNotifySectorTriggerEnter& m) {
    MNotifySectorTriggerEnter(m.GetSectorTriggerIndex(), m.GetOpponentId(), m.GetRacerTime(), m.GetRacerTargetTime())
        .Enqueue(Verude::kPortGameplay, 0);
}

// ---- Online ----

void GOnlineMessageAdapter::Register() {
    GIMessageAdapter::Register();
    Add(kHubCarChangedFrontend, &GIMessageAdapter::HubCarChanged, Verude::kPortFrontend);
    Add(kHubCarChangedGameplay, &GIMessageAdapter::HubCarChangedGameplay, Verude::kPortGameplay);
    // Unlike offline, the "Gameplay" side of this kind is not registered, so no event load follows
    // from here.
    Add(kHubEventChangedFrontend, &GIMessageAdapter::HubEventChanged, Verude::kPortFrontend);
    Add(kMatchupEnteredAdapter, &GIMessageAdapter::NotifyMatchupEntered, Verude::kPortAdapter);
    Add(kHubActivityStateChangedFrontend, &GIMessageAdapter::HubActivityStateChanged, Verude::kPortFrontend);
    Add(kHubEnteredFrontend, &GIMessageAdapter::HubEntered, Verude::kPortFrontend);
    Add(kArbitrationEnteredGameplay, &GIMessageAdapter::NotifyArbitrationEntered, Verude::kPortGameplay);
    // The class does not override this one, so the base decision on the end of the race, with its
    // hurry-up timer, applies online too.
    Add(kRacerFinishedAdapter, &GIMessageAdapter::NotifyRacerFinished, Verude::kPortAdapter);
    Add(kRaceStateEnterGameplay, &GIMessageAdapter::RaceStateEnter, Verude::kPortGameplay);
    Add(kEventReadyGameplay, &GIMessageAdapter::NotifyEventReady, Verude::kPortGameplay);
    Add(kSectorTriggerEnterAdapter, &GIMessageAdapter::NotifySectorTriggerEnter, Verude::kPortAdapter);
    Add(kHandicapEnteredGameplay, &GIMessageAdapter::NotifyHandicapEntered, Verude::kPortGameplay);
    // These two methods are declared in this class, not in the base, so they do not fit Add's
    // pointer type and are created directly. The null test keeps a second Register from creating
    // them twice.
    if (!mExtra[0]) {
        mExtra[0] = Verude::Handler::Create<MNotifyLoadHeat>(this, &GOnlineMessageAdapter::NotifyLoadHeat,
                                                             Verude::kPortGameplay, 0);
        Verude::Handler::SetIDFilter(mExtra[0], false);
    }
    if (!mExtra[1]) {
        mExtra[1] = Verude::Handler::Create<MNotifyExitEvent>(this, &GOnlineMessageAdapter::NotifyExitEvent,
                                                              Verude::kPortGameplay, 0);
        Verude::Handler::SetIDFilter(mExtra[1], false);
    }
}

void GOnlineMessageAdapter::UnRegister() {
    // The base loop covers only mHandlers, so the extra handles must be removed here.
    for (Verude::HHANDLER& h : mExtra) Remove(h);
    GIMessageAdapter::UnRegister();
}

void GOnlineMessageAdapter::HubEntered(const MHubEntered&) { Tweak_OverheadStringOn = true; }
void GOnlineMessageAdapter::NotifyLoadHeat(const MNotifyLoadHeat&) { mHeatPending = false; }
void GOnlineMessageAdapter::NotifyExitEvent(const MNotifyExitEvent&) { mHeatPending = false; }

// ---- Disconnected ----

void GDisconnectMessageAdapter::Register() {
    // The base handlers are needed here too: NotifyExitArbitration relays the exit that this
    // adapter posts to "Adapter".
    GIMessageAdapter::Register();
    Add(kMatchupEnteredAdapter, &GIMessageAdapter::NotifyMatchupEntered, Verude::kPortAdapter);
    Add(kArbitrationEnteredGameplay, &GIMessageAdapter::NotifyArbitrationEntered, Verude::kPortGameplay);
}

void GDisconnectMessageAdapter::NotifyMatchupEntered(const MNotifyMatchupEntered&) {
    MNotifyMatchupEntered().Enqueue(Verude::kPortGameplay, 0);
}

void GDisconnectMessageAdapter::NotifyArbitrationEntered(const MNotifyArbitrationEntered&) {
    MNotifyExitArbitration().Enqueue(Verude::kPortAdapter, 0);
}
