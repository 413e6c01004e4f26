// Fuzz target: the pad-script reader over arbitrary text; a refused script
// names its line, an accepted one applies frame by frame within its ports.
#include "platform/pad/pad_script.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PadScript script;
    std::string error;
    if (!ParsePadScript(reinterpret_cast<const char*>(data), size, "fuzz.pad", script, error)) {
        if (error.rfind("fuzz.pad:", 0) != 0 || !script.mLines.empty() || !script.mWaits.empty()) abort();
        return 0;
    }
    PadScriptState ports[4];
    size_t next = 0;
    int last = script.mLines.empty() ? 0 : script.mLines.back().mFrame;
    for (int frame = 0; frame <= last && frame < 4096; ++frame) script.Apply(frame, ports, next);
    return 0;
}
