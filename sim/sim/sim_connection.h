// Connections and packets: the simulation never calls the renderer, the sound
// layer or the world. An owner opens a service by naming a connection class
// through a packet; the other side's connection then asks the owner, every
// frame, to fill an empty service packet (Connection::Service -> OnService).
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/utl/countable.h"
#include "platform/os_types.h"
#include "sim/sim/sim_serviceable.h"

#include <cstddef>

namespace Sim {

// The base of every packet. Packet classes key themselves by the stringhash32
// of fixed names (constant expressions, so made once).
class Packet {
public:
    virtual UCrc32 ConnectionClass() = 0; // the connection class that handles the packet
    virtual Packet* Compress(Packet*) const { return nullptr; }
    virtual Packet* Decompress(Packet*) const { return nullptr; }
    virtual u32 Type() = 0;
    virtual u32 Size() = 0; // bytes
    virtual ~Packet() {}
};

// What a connection is built from. The packet is the opener's and lives only
// for the construction: the connection copies what it needs.
struct ConnectionData {
    IServiceable* mOwner; // may be null
    Packet* mPacket;
    UCrc32 mName;         // the service name
};

// The base of every connection, made by the connection factory on the other
// side's behalf (from gFastMem). Open from construction until Close; the derived
// class decides when the object itself goes (usually once closed).
class Connection : public UTL::Countable<Connection> {
public:
    explicit Connection(const ConnectionData& data);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The owner fills the packet; false without an owner or when it declines.
    bool Service(Packet* packet);
    // -1 once closed, otherwise the derived class's status.
    int DoStatusCheck();
    // The first call marks it closed and calls OnClose; later calls do nothing.
    void Close();

    HSIMSERVICE GetHandle() { return reinterpret_cast<HSIMSERVICE>(this); }
    static Connection* FromHandle(HSIMSERVICE service) { return reinterpret_cast<Connection*>(service); }
    IServiceable* GetOwner() const { return mOwner; }
    bool IsClosed() const { return mClosed; }

protected:
    virtual void OnClose() = 0;
    virtual int OnStatusCheck() = 0;

    IServiceable* mOwner; // not owned; null once the owner is gone
    bool mClosed;
};

} // namespace Sim
