// A scope that runs the platform clock virtually, for the tests whose timings
// must not depend on the machine: the clock only moves when a test advances it.
#pragma once
#include "platform/os_time.h"

namespace SyslibTest {

struct VirtualClock {
    VirtualClock() { PlatformClockUseVirtual(true, 0); }
    ~VirtualClock() { PlatformClockUseVirtual(false); }
};

} // namespace SyslibTest
