// Services: opening one makes a connection through the connection factory,
// keyed by the packet's connection class; a one-shot request goes through the
// second factory and keeps nothing. A service handle is its connection's address.
#pragma once
#include "foundation/ucom/factory.h"
#include "sim/sim/sim_connection.h"

namespace Sim {

// The other side registers its connection classes here.
typedef UCOM::Factory<const ConnectionData&, Connection, UCrc32> ConnectionFactory;
// One-shot requests: the product is ignored and the packet not kept.
typedef UCOM::Factory<Packet*, int, UCrc32> OneShotFactory;

// Null when the packet's connection class has no prototype (or it made nothing):
// the caller keeps the null and counts as not drawn or not heard.
HSIMSERVICE OpenService(UCrc32 name, IServiceable* owner, Packet* packet);
void SendService(UCrc32 name, Packet* packet); // the name is not used
int CheckService(HSIMSERVICE service);          // -1 for a null handle
void CloseService(HSIMSERVICE service);         // a null handle does nothing

} // namespace Sim
