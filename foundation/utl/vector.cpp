// The stop for an append that finds no room.
#include "foundation/utl/vector.h"
#include "platform/os_report.h"

namespace UTL {

void VectorOutOfRoom(unsigned elementSize, unsigned capacity) {
    OSPanic(__FILE__, __LINE__, "UTL::Vector: no room for another %u-byte element (capacity %u)", elementSize,
            capacity);
}

} // namespace UTL
