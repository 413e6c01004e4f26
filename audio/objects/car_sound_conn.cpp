// The car sound connections: their registry, the per-frame copy of each car's
// answer into its audio state, and what the audio system asks of them.
#include "audio/objects/car_sound_conn.h"

#include "audio/objects/car_customizations.h"
#include "audio/system/uqx_sound.h"
#include "sim/events/sound_events.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/sound_event_calls.h"
#include "sim/sim/sim_service.h"

#include <algorithm>

namespace {

CarSoundConn* sRegistry[CarSoundConn::kMaxConnections] = {};
int sNumRegistered = 0;
// What the car managers walk, rebuilt each audio frame in registry order.
CarSoundConnEntry sEntries[CarSoundConn::kMaxConnections];

bool NoLoadPending() { return !(g_pUqXSound && g_pUqXSound->AreResourceLoadsPending()); }

} // namespace

Sim::Connection* CarSoundConn::Construct(const Sim::ConnectionData& data) {
    auto* open = static_cast<SoundConn::Pkt_Car_Open*>(data.mPacket);
    if (open == nullptr || open->Type() != SoundConn::Pkt_Car_Open::kType.GetValue()) return nullptr;
    // The registry holds six: a seventh car is not heard rather than overrunning it.
    if (sNumRegistered == kMaxConnections) return nullptr;
    return new CarSoundConn(data, *open);
}

CarSoundConn::CarSoundConn(const Sim::ConnectionData& data, const SoundConn::Pkt_Car_Open& open)
    : Sim::Connection(data), mWorldRef(open.mWorldID) {
    sRegistry[sNumRegistered++] = this;
    mCarState = new UqX_CarState;
    mCarState->mContext = int(open.mContext);
    mCarState->mWorldID = open.mWorldID;
    mCarState->mOpenFlag = open.mLowRez;
    mCarState->mSimHandle = open.GetCar();
    mCarState->Register();
    UpdateCustomizations(*mCarState, open.mAttributes.Get());
    // A car whose sound data is already committed needs no commit event;
    // any other posts one, which commits every connection made so far.
    if (open.mSpooled || !ECommitAudioAssets::Fire()) {
        CarSoundConnEntry self{mCarState, false, false};
        CSTATEMGR_CarState::ResolveCarBanks(&self, 1);
        SetAssetsCommitted();
        SetAssetsLoaded();
    }
}

CarSoundConn::~CarSoundConn() {
    mWorldRef.Set(0);
    if (g_pUqXSound) g_pUqXSound->DestroyUqXCar(mCarState);
    delete mCarState;
    auto* end = sRegistry + sNumRegistered;
    auto* it = std::find(sRegistry, end, this);
    if (it != end) {
        std::copy(it + 1, end, it);
        sRegistry[--sNumRegistered] = nullptr;
    }
}

// Audible once committed: the race's loading steps wait for every car to be
// audible, and the in-game bank a car sounds with is resident before any car
// exists; the common files that load after it must not hold the race's start.
// The car audio state is copied only once loaded all the same.
int CarSoundConn::OnStatusCheck() { return mAssetsCommitted && mCarState ? 1 : 0; }

void CarSoundConn::SetAssetsLoaded() {
    if (mAssetsCommitted && mCarState && NoLoadPending()) mCarState->mLoaded = true;
}

void CarSoundConn::UpdateState(float dt) {
    const bMatrix4* matrix = mWorldRef.GetMatrix();
    if (!g_pUqXSound || !matrix || !mAssetsCommitted || !mCarState || !mCarState->mLoaded) return;
    SoundConn::Pkt_Car_Service packet(mCarState->mRevFraction);
    mCarState->mMatrix = *matrix;
    if (!Service(&packet)) {
        mCarState->TakeNoService();
        return;
    }
    mCarState->TakeService(packet, mWorldRef.GetVelocity(), dt);
}

int CarSoundConn::GetNumConnections() { return sNumRegistered; }
CarSoundConn* CarSoundConn::GetConnection(int i) { return i >= 0 && i < sNumRegistered ? sRegistry[i] : nullptr; }

void SoundConn::UpdateServices(float dt) {
    for (int i = 0; i < sNumRegistered; ++i) sRegistry[i]->UpdateState(dt);
}

void SoundConn::CommitAndLoadAll() {
    int n = 0;
    for (int i = 0; i < sNumRegistered; ++i) {
        CarSoundConn& c = *sRegistry[i];
        c.SetAssetsLoaded();
        sEntries[n++] = {c.GetCarState(), c.AreAssetsCommitted(), c.GetCarState() && c.GetCarState()->mServiced};
    }
    CSTATEMGR_CarState::SetCarConnections(sEntries, n);
}

void SoundConn::CommitAssets() {
    CarSoundConnEntry pending[CarSoundConn::kMaxConnections];
    for (int i = 0; i < sNumRegistered; ++i)
        pending[i] = {sRegistry[i]->GetCarState(), sRegistry[i]->AreAssetsCommitted(), false};
    CSTATEMGR_CarState::ResolveCarBanks(pending, sNumRegistered);
    for (int i = 0; i < sNumRegistered; ++i) {
        sRegistry[i]->SetAssetsCommitted();
        sRegistry[i]->SetAssetsLoaded();
    }
}

void InstallCarSoundConn() {
    static const Sim::ConnectionFactory::Prototype sPrototype(SoundConn::Pkt_Car_Open::kConnectionClass,
                                                              &CarSoundConn::Construct);
    Sim::gAudioCalls.mUpdateSoundConns = &SoundConn::UpdateServices;
    Sim::gAudioCalls.mSetCarSoundDamage = [](HSIMABLE car, float damage) {
        if (UqX_CarState* s = UqX_CarState::Find(car)) s->mDamageRatio = damage;
    };
    gUqXCarConnections = &SoundConn::CommitAndLoadAll;
    UqXSound::sCommitCarSounds = &SoundConn::CommitAssets;
    Sim::gSoundEventCalls.mCommitAudioAssets = [] {
        if (g_pUqXSound) g_pUqXSound->CommitAssets();
    };
    Sim::gSoundEventCalls.mSetCarNOSTriggered = [](u32 worldID) {
        if (UqX_CarState* s = UqX_CarState::Find(nullptr, worldID)) s->mEngine.mNOSTriggered = 1;
    };
}
