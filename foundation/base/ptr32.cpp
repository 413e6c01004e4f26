// The stop for an address that does not fit a 4-byte pointer slot.
#include "foundation/base/ptr32.h"

void Ptr32Refused(const volatile void* p) {
    OSPanic(__FILE__, __LINE__, "pointer slot: address %p does not fit in 32 bits", p);
}
