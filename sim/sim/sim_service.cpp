// Opening, checking and closing services, and the service calls of Sim::Object.
#include "sim/sim/sim_service.h"

#include "sim/sim/sim_object.h"

namespace Sim {

// Lets the packet's connection class pick the prototype that builds the connection, then hands out
// its handle, which the status and close calls turn back into the connection. The Object members
// wrap these functions and count the services they opened.
HSIMSERVICE OpenService(UCrc32 name, IServiceable* owner, Packet* packet) {
    // Lives only for this call, so a connection must copy what it keeps.
    const ConnectionData data{owner, packet, name};
    Connection* connection = ConnectionFactory::CreateInstance(packet->ConnectionClass(), data);
    return connection != nullptr ? connection->GetHandle() : nullptr;
}

void SendService(UCrc32, Packet* packet) { OneShotFactory::CreateInstance(packet->ConnectionClass(), packet); }

int CheckService(HSIMSERVICE service) {
    return service != nullptr ? Connection::FromHandle(service)->DoStatusCheck() : -1;
}

void CloseService(HSIMSERVICE service) {
    if (service != nullptr) Connection::FromHandle(service)->Close();
}

HSIMSERVICE Object::OpenService(UCrc32 name, Packet* packet) {
    const HSIMSERVICE service = Sim::OpenService(name, this, packet);
    if (service != nullptr) ++mServiceCount;
    return service;
}

void Object::CloseService(HSIMSERVICE service) {
    if (service == nullptr) return;
    // Falls for every non-null handle; close each one once.
    --mServiceCount;
    Sim::CloseService(service);
}

int Object::CheckService(HSIMSERVICE service) const { return Sim::CheckService(service); }

} // namespace Sim
