// Fuzz target: any bytes as a text command file, then every command and
// argument read in each typed form.
#include "foundation/base/text_command.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VezevEdozer script;
    script.Init("fuzz.txt", reinterpret_cast<const char*>(data), static_cast<int>(size));
    int form = 0;
    while (script.GetNextCommand()) {
        while (script.IsAnotherArgument()) {
            switch (form++ % 4) {
            case 0: script.GetNextArgumentInt(); break;
            case 1: script.GetNextArgumentShort(); break;
            case 2: script.GetNextArgumentFloat(); break;
            default: script.GetNextArgumentString(); break;
            }
            script.GetPositionName();
        }
    }
    script.GetCommandArgument("VERSION:");
    return 0;
}
