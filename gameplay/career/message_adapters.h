// The message adapters between the front end, the race code and the hub and
// race scripts: one adapter per play mode (offline, online, disconnected), of
// which only the selected one has its handlers registered. Offline, the
// adapter passes the front end's requests on to "Gameplay", answers them,
// decides when a race is over and whether the next heat loads or the event ends.
#pragma once
#include "messages/handler.h"
#include "messages/message_kinds.h"

// The debug overlay's text over the cars; entering a hub offline hides it.
extern bool Tweak_OverheadStringOn; // false

// What the adapters ask of the game flow above gameplay; an empty entry is skipped.
struct GMessageAdapterCalls {
    // Leaves gameplay for the front end at the entry point (EQuitToFE).
    void (*mQuitToFE)(int entryPoint, int careerLocation) = nullptr;
};
inline constinit GMessageAdapterCalls gMessageAdapterCalls;

class GIMessageAdapter {
public:
    // Mode bits of Set.
    static constexpr int kOffline = 1, kOnline = 2, kDisconnected = 4;

    // The registered-handler slots of every adapter, one per (kind, port) pair.
    enum Slot : int {
        kHubEventStartFrontend,
        kExitArbitrationAdapter,
        kEscapeSafeGameplay,
        kEscapedGameplay,
        kEscapedAdapter,
        kHubCarChangedFrontend,
        kHubCarChangedGameplay,
        kHubEventChangedFrontend,
        kHubEventChangedGameplay,
        kMatchupEnteredAdapter,
        kHubActivityStateChangedFrontend,
        kHubEnteredFrontend,
        kArbitrationEnteredGameplay,
        kRacerFinishedAdapter,
        kRaceStateEnterGameplay,
        kEventReadyGameplay,
        kSectorTriggerEnterAdapter,
        kHandicapEnteredGameplay,
        kSlotCount
    };
    static_assert(kSlotCount == 18);

    // Made once by the gameplay manager's start-up; they live to the end of the program.
    static GIMessageAdapter* sOfflineAdapter;
    static GIMessageAdapter* sOnlineAdapter;
    static GIMessageAdapter* sDisconnectAdapter;
    static unsigned sFlags;     // mode bits; 0 outside gameplay
    static bool sSafeToEscape;  // the player may leave the event now

    // Creates the online, offline and disconnected adapters (once).
    static void Init();
    // Registers the adapter of the first mode bit (offline, online,
    // disconnected) and unregisters the other two; no bit changes nothing.
    static void Set(unsigned flags);
    // Every adapter unregisters; the flags become 0.
    static void Clear();
    static bool IsOnlineIntended() { return (sFlags & (kOnline | kDisconnected)) != 0; }
    static int Get() { return int(sFlags); }

    virtual ~GIMessageAdapter();
    // Registers every handler of the adapter not registered yet.
    virtual void Register();
    virtual void UnRegister();
    bool IsRegistered(Slot slot) const { return mHandlers[slot] != nullptr; }

    virtual void HubCarChanged(const MHubCarChanged&) {}
    virtual void HubCarChangedGameplay(const MHubCarChanged&) {}
    virtual void HubEventChanged(const MHubEventChanged&) {}
    virtual void HubEventChangedGameplay(const MHubEventChanged&) {}
    virtual void HubEventStart(const MHubEventStart& m);
    virtual void NotifyArbitrationEntered(const MNotifyArbitrationEntered&) {}
    virtual void NotifyMatchupEntered(const MNotifyMatchupEntered&) {}
    virtual void HubActivityStateChanged(const MHubActivityStateChanged&) {}
    virtual void HubEntered(const MHubEntered& m);
    virtual void NotifyExitArbitration(const MNotifyExitArbitration& m);
    virtual void NotifyRacerFinished(const MNotifyRacerFinished& m);
    virtual void RaceStateEnter(const MRaceStateEnter&) {}
    virtual void NotifyEventReady(const MNotifyEventReady&) {}
    virtual void NotifyEscapeSafe(const MNotifyEscapeSafe& m);
    virtual void NotifyEscaped(const MNotifyEscaped&) {}
    virtual void NotifyEscapedAdapter(const MNotifyEscaped& m);
    virtual void NotifySectorTriggerEnter(const MNotifySectorTriggerEnter&) {}
    virtual void NotifyHandicapEntered(const MNotifyHandicapEntered& m);

protected:
    GIMessageAdapter() = default;
    GIMessageAdapter(const GIMessageAdapter&) = delete;
    GIMessageAdapter& operator=(const GIMessageAdapter&) = delete;

    // Registers fn for M on port into the slot, unless the slot holds one.
    template <class M>
    void Add(Verude::HHANDLER& slot, void (GIMessageAdapter::*fn)(const M&), EventSys::Hash32 port) {
        if (slot) return;
        slot = Verude::Handler::Create<M>(this, fn, port, 0);
        Verude::Handler::SetIDFilter(slot, false);
    }
    void Add(Slot slot, auto fn, EventSys::Hash32 port) { Add(mHandlers[slot], fn, port); }
    static void Remove(Verude::HHANDLER& slot) {
        Verude::Handler::Destroy(slot);
        slot = nullptr;
    }

    Verude::HHANDLER mHandlers[kSlotCount] = {}; // null: not registered
};

class GOfflineMessageAdapter : public GIMessageAdapter {
public:
    void Register() override;
    void HubCarChanged(const MHubCarChanged& m) override;
    void HubEventChanged(const MHubEventChanged& m) override;
    void HubEventChangedGameplay(const MHubEventChanged& m) override;
    void NotifyMatchupEntered(const MNotifyMatchupEntered& m) override;
    void NotifyArbitrationEntered(const MNotifyArbitrationEntered& m) override;
    void NotifyEventReady(const MNotifyEventReady& m) override;
    void NotifySectorTriggerEnter(const MNotifySectorTriggerEnter& m) override;
};

// Online play is not part of this game: the adapter listens and answers nothing.
class GOnlineMessageAdapter : public GIMessageAdapter {
public:
    void Register() override;
    void UnRegister() override;
    void HubEntered(const MHubEntered& m) override;
    virtual void NotifyLoadHeat(const MNotifyLoadHeat& m);
    virtual void NotifyExitEvent(const MNotifyExitEvent& m);
    bool IsHeatPending() const { return mHeatPending; }
    bool IsRegisteredExtra(int i) const { return i >= 0 && i < 2 && mExtra[i] != nullptr; }

private:
    Verude::HHANDLER mExtra[2] = {}; // MNotifyLoadHeat, MNotifyExitEvent on "Gameplay"
    bool mHeatPending = false;
};

// Only passes the arbitration steps.
class GDisconnectMessageAdapter : public GIMessageAdapter {
public:
    void Register() override;
    void NotifyMatchupEntered(const MNotifyMatchupEntered& m) override;
    void NotifyArbitrationEntered(const MNotifyArbitrationEntered& m) override;
};
