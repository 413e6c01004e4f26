// The owner side of a service: the simulation object asked to fill the packet
// of a connection that the render, sound or world side holds.
#pragma once
#include "sim/iface/sim_handles.h"

namespace Sim {

class Packet; // the base of every service packet

class IServiceable {
public:
    // True when the packet was filled; false leaves it empty (the other side
    // treats the object as gone or hidden).
    virtual bool OnService(HSIMSERVICE service, Packet* packet) = 0;

protected:
    ~IServiceable() = default; // owners are never deleted through this interface
};

} // namespace Sim
