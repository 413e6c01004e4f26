// Fuzz target: any bytes as a speech index file. An index the check accepts
// has every bank of its groups looked up, each record landing inside the image.
#include "speech/manager/game_speech.h"
#include "speech/manager/speech_index_format.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Its own block, so a read past the image trips the sanitizer.
    std::vector<char> image(data, data + size);
    const u8* file = reinterpret_cast<const u8*>(image.data());
    if (SpeechIndex::Check(file, size, nullptr) != nullptr) return 0;
    u32 banks = 0;
    for (u32 g = 0; g < SpeechIndex::GroupCount(file); ++g) banks += SpeechIndex::BanksInGroup(file, g);
    const unsigned type = SpeechIndex::kBankHeaderType;
    for (unsigned b = 0; b < banks; ++b) {
        Speech::BankRecord r;
        if (Speech::LoadSpeechBank(image.data(), &type, &b, &r) != 0) continue;
        if (r.mHeader < image.data() || r.mHeader + r.mSizeOrHandle > image.data() + size) __builtin_trap();
        volatile char last = r.mHeader[r.mSizeOrHandle - 1];
        (void)last;
    }
    return 0;
}
