// Fuzz target: the bank check on any bytes, then, for banks it accepts, every
// timbre of every patch decoded as a play would, and each patch's description.
#include "sndlib/bank/snd_bank.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // At the end of its own block, so a read past the bank trips the sanitizer.
    u8* block = static_cast<u8*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(block, data, size);
    SNDBANKFAULT fault;
    if (SNDBANK_check(block, static_cast<u32>(size), &fault)) {
        const BANKVER5* bank = reinterpret_cast<const BANKVER5*>(block);
        for (int p = 0; p < BankPatchCount(bank); ++p) {
            SNDTAGINFO cursor;
            if (!SNDBANKI_patchcursor(bank, p, &cursor)) continue;
            SNDIPATCHHEADER h;
            while (SNDI_parsetimbre(&cursor, &h) == 1) {
            }
            const u8* patch = BankPatchEntry(bank, p) + BankPatchOffset(bank, p);
            SNDSAMPLEFORMAT fmt;
            SNDSAMPLEATTR attr;
            SNDSAMPLEDESC desc;
            if (SNDI_patchtohdr(bank, patch, static_cast<u32>(block + size - patch), &fmt, &attr, &desc, nullptr) == 0)
                SNDI_freeattr(&attr);
        }
    }
    std::free(block);
    return 0;
}
