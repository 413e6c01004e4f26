// The connection base: its owner, its closed state and the service call.
#include "sim/sim/sim_connection.h"

#include "foundation/memory/fast_mem.h"

namespace Sim {
namespace {
const char kConnectionName[] = "Sim::Connection";
}

void* Connection::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kConnectionName); }
void Connection::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kConnectionName); }

Connection::Connection(const ConnectionData& data) : mOwner(data.mOwner), mClosed(false) {}

Connection::~Connection() {}

bool Connection::Service(Packet* packet) { return mOwner != nullptr && mOwner->OnService(GetHandle(), packet); }

int Connection::DoStatusCheck() { return mClosed ? -1 : OnStatusCheck(); }

void Connection::Close() {
    if (mClosed) return;
    mClosed = true;
    OnClose(); // may delete this connection
}

} // namespace Sim
