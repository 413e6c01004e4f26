// Fuzz target: a label file and a layout file (the same comma-separated
// cursor) from arbitrary bytes, placed at the end of their buffer so an
// over-read trips the sanitizer; a read label file's every label is walked to
// its terminator, and a read layout's every rectangle lies on its screen.
// The menu's sound file from the same bytes: one that reads holds whole tones.
#include "platform/hbm/hbm_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    static Hbm::Messages sMessages;
    char fault[160];
    static Hbm::Layout sLayout;
    static Hbm::Tones sTones;
    if (Hbm::ReadTones(bytes.data(), size, "HOMEMENU\\HomeButtonSe.brsar", &sTones, fault, sizeof fault) &&
        (size < Hbm::kToneHeaderBytes + sizeof sTones.mSample || (size - Hbm::kToneHeaderBytes) % (2 * Hbm::kToneSamples) != 0))
        __builtin_trap();
    if (Hbm::ReadLayout(bytes.data(), size, "HOMEMENU\\homeBtn.arc", &sLayout, fault, sizeof fault))
        for (const int* r : sLayout.mRect)
            if (r[2] < 1 || r[3] < 1 || r[0] + r[2] > Hbm::kLayoutWidth || r[1] + r[3] > Hbm::kLayoutHeight) __builtin_trap();
    if (!Hbm::ReadMessages(bytes.data(), size, "HOMEMENU\\home.csv", &sMessages, fault, sizeof fault)) return 0;
    for (int id = 0; id < Hbm::kMessageCount; ++id)
        for (int language = 0; language <= 7; ++language)
            if (std::strlen(sMessages.Get(Hbm::MessageId(id), language)) == 0) __builtin_trap();
    return 0;
}
