// Fuzz target: any bytes as a speech bank header. A header the library takes
// has every sample's bits, size and history exercised, and is spoken from by
// a fixed event whose phrases use it by id, by sub-bank number and through
// local and global match parameters.
#include "speech/library/spch_fuzz_arena.h"
#include "speech/library/spch_internal.h"
#include "tools/speech/speech_writers.h"

#include <cstring>

namespace {
constexpr size_t kMaxImage = 1 << 14;
alignas(16) u8 gImage[kMaxImage];
using Arena = SpchFuzzArena<(1 << 16)>;
int Request(SPCHType_SampleRequestData*) { return 1; }
alignas(8) VoxBankEntry gTable[4];
std::vector<u8> gDb;

std::vector<u8> SpeakingDb(u16 bankId) {
    using namespace kltools;
    using namespace SpchFormat;
    SpeechEventDbDesc d;
    d.mDatId = 1;
    d.mGlobals = {0, 0};
    SpeechSentenceDesc plain, sub, local;
    plain.mPhrases = {{bankId, 0, kBankById, {{0xFFFFFFFFu, kSourcePost, kNone, 0}, {0xFFFFFFFFu, 1, 0, kNone}}}};
    sub.mPhrases = {{bankId, 2, kBankBySubBankNumber, {{0xFFFFFFFFu, kSourceMatch, kNone, 0}}},
                    {bankId, 2, kBankBySubBankId, {}}};
    local.mLocalCount = 2;
    local.mPhrases = {{bankId, 0, kBankById, {{0xFFFFFFFFu, kSourceMatch, kNone, 0x80}}},
                      {bankId, 0, kBankById, {{0xFFFFFFFFu, kSourcePost, kNone, 0x80}, {0xFFFFFFFFu, kSourcePost, kNone, 0x81}}},
                      {bankId, 0, kBankById, {{}, {0xFFFFFFFFu, kSourceMatch, kNone, 0x81}}}};
    SpeechEventDesc e;
    e.mId = 1;
    e.mParmCount = 2;
    e.mRules = {{0, 1, 0}};
    e.mSentences = {plain, sub, local};
    d.mEvents = {e};
    return WriteSpeechEventDb(d);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxImage) return 0;
    // At the end of the buffer, so a read past the header trips the sanitizer.
    u8* hdr = gImage + kMaxImage - size;
    std::memcpy(hdr, data, size);
    Arena::Reset();
    iSPCH_ResetForTests();
    SPCH_SetMemCallbacks(Arena::Alloc, Arena::Free);
    SPCH_Init(Request, size, 4410);
    SPCH_InitBankMem(4, reinterpret_cast<char*>(gTable));
    if (SPCH_AddBank(reinterpret_cast<char*>(hdr), unsigned(size)) < 0) return 0;
    const u32 samples = SpchFormat::BankLayout(hdr).mSamples;
    for (u32 i = 0; i <= samples; ++i) {
        unsigned offset, bytes;
        iSPCH_GetSampleSizeData(hdr, int(i), &offset, &bytes);
        iSPCH_GetSampleParmAddr(hdr, int(i));
        iSPCHBank_GetSampleTimeInQueue(hdr, int(i));
        iSPCH_TestSubBankBounds(0, int(i));
    }
    iSPCHBank_AddToQueue(hdr, 0);
    gDb = SpeakingDb(u16(SpchFormat::BankId(hdr)));
    if (SPCH_AddEventDB(reinterpret_cast<char*>(gDb.data()), unsigned(gDb.size()), 0) != 1) __builtin_trap();
    for (u32 sub = 0; sub < 3; ++sub) {
        SPCH_AddEventV(int(SPCH_MakeEventSpec(0, 1, 1).Word()), 2, 0xFFFFFFFFu, sub);
        SPCH_Play(0);
    }
    return 0;
}
