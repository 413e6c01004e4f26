// The table of calls into gameplay; empty until gameplay installs its entries.
#include "script/runtime/script_gameplay_calls.h"

namespace Script {
constinit GameplayCalls gGameplayCalls;
} // namespace Script
