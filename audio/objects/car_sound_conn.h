// The car sound connection: the audio side of a car's sound service. The
// car's sound behaviour opens it with its open packet; the connection owns the
// car's audio state and, once a frame, asks the car for a service packet and
// copies it in. At most six exist, walked in registration order.
#pragma once
#include "audio/system/car_audio_state.h"
#include "sim/sim/car_sound_packets.h"
#include "sim/sim/sim_connection.h"
#include "world/conn/world_conn.h"

class CarSoundConn : public Sim::Connection {
public:
    static constexpr int kMaxConnections = 6;

    // Null for a packet of another kind or a seventh car.
    static Sim::Connection* Construct(const Sim::ConnectionData& data);
    CarSoundConn(const Sim::ConnectionData& data, const SoundConn::Pkt_Car_Open& open);
    ~CarSoundConn() override;

    // The car's sound data is committed: the audio system calls it on every
    // connection (the commit event's work).
    void SetAssetsCommitted() { mAssetsCommitted = true; }
    // Committed and no sound-data load pending: the car audio state is loaded.
    void SetAssetsLoaded();
    // The per-frame copy from the car's answer.
    void UpdateState(float dt);

    UqX_CarState* GetCarState() const { return mCarState; }
    bool AreAssetsCommitted() const { return mAssetsCommitted; }

    static int GetNumConnections();
    static CarSoundConn* GetConnection(int i); // registration order; null past the end

protected:
    void OnClose() override { delete this; }
    int OnStatusCheck() override;

private:
    bool mAssetsCommitted = false;
    UqX_CarState* mCarState = nullptr; // owned
    WorldConn::Reference mWorldRef;
};

namespace SoundConn {
// Once a frame from the sound-update event: every connection's UpdateState.
void UpdateServices(float dt);
// The world loader's calls; nothing to do here.
inline void InitServices() {}
inline void RestoreServices() {}
// Every connection committed and, with no load pending, loaded: the audio frame's call.
void CommitAndLoadAll();
// The commit event's work (UqXSound::CommitAssets): the engine banks resolved
// for the cars not yet committed, then every connection committed.
void CommitAssets();
} // namespace SoundConn

// The connection's factory and the audio system's calls into the connections:
// made by start-up, once.
void InstallCarSoundConn();
