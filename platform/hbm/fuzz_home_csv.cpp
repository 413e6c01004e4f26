// Fuzz target: a label file from arbitrary bytes, placed at the end of its
// buffer so an over-read trips the sanitizer; a read file's every label is
// walked to its terminator.
#include "platform/hbm/hbm_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    static Hbm::Messages sMessages;
    char fault[160];
    if (!Hbm::ReadMessages(bytes.data(), size, "HOMEMENU\\home.csv", &sMessages, fault, sizeof fault)) return 0;
    for (int id = 0; id < Hbm::kMessageCount; ++id)
        for (int language = 0; language <= 7; ++language)
            if (std::strlen(sMessages.Get(Hbm::MessageId(id), language)) == 0) __builtin_trap();
    return 0;
}
