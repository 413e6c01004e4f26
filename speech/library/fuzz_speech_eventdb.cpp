// Fuzz target: any bytes as a speech event database. A database the library
// takes is subscribed (no Csis system answers), and its first events are
// raised, chosen and played against a few small banks of every kind.
#include "speech/library/spch_fuzz_arena.h"
#include "speech/library/spch_internal.h"
#include "tools/speech/speech_writers.h"

#include <cstring>

namespace {
constexpr size_t kMaxImage = 1 << 13; // bounds the checks' work per input
alignas(16) u8 gImage[kMaxImage + 4];
using Arena = SpchFuzzArena<(1 << 18)>;
int Request(SPCHType_SampleRequestData*) { return 1; }
int Query(EventSpec*, int rule, int, int) { return rule % 3 - 1; }
void Set(EventSpec*, int, int, int) {}
int Reparm(int attempt, unsigned*) { return attempt < 2 ? 1 : 0; }
alignas(8) VoxBankEntry gTable[8];
std::vector<std::vector<u8>> gPristine, gBanks;

void MakeBanks() {
    using namespace kltools;
    for (u16 id = 0; id < 4; ++id) {
        SpeechBankDesc b;
        b.mBankId = id;
        b.mSubBankId = id;
        b.mParmCount = u8(id + 1);
        b.mDataLength = 8;
        b.mCycleBlock = id & 1;
        b.mCycleGroups = 2;
        b.mRepeatLength = u8(id);
        b.mSubBankCount = id >= 2 ? 3 : -1;
        for (u8 s = 0; s < 4; ++s) {
            b.mSamples.push_back({u16(2 * s), {s, u8(s + 1), u8(s * 3 % 32), u8(s)}});
            b.mAvailable.push_back({s, s % 3});
        }
        gPristine.push_back(WriteSpeechBank(b));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxImage) return 0;
    if (gPristine.empty()) MakeBanks();
    // At the end of the buffer (4-byte aligned, as the library asks), so a
    // read past the database trips the sanitizer.
    u8* db = gImage + kMaxImage - (size & ~size_t(3));
    std::memcpy(db, data, size);
    Arena::Reset();
    iSPCH_ResetForTests();
    SPCH_SetMemCallbacks(Arena::Alloc, Arena::Free);
    SPCH_Init(Request, 1, 4410);
    SPCH_InitRuleCallbacks(Query, Set);
    SPCH_InitReparmCallback(Reparm);
    SPCH_InitBankMem(8, reinterpret_cast<char*>(gTable));
    gBanks = gPristine; // banks are written as they play: each input starts from the files' state
    for (auto& b : gBanks) SPCH_AddBank(reinterpret_cast<char*>(b.data()), unsigned(b.size()));
    if (SPCH_AddEventDB(reinterpret_cast<char*>(db), unsigned(size), 3) != 1) return 0;
    int subId, datId;
    SPCH_GetEventDatInfo(reinterpret_cast<char*>(db), &subId, &datId);
    const u32 events = SpchFormat::EventCount(db);
    for (u32 i = 0; i < events && i < 8; ++i) {
        const u8* e = db + SpchFormat::EventOffset(db, i);
        const int eventKey = int(SPCH_MakeEventSpec(subId, datId, int(SpchFormat::Be16(e))).Word());
        SPCH_AddEventV(eventKey, 4, 1u, 0xFFFFFFFFu, 2u, 0u);
        SPCH_AddEventV(eventKey, 1, 0u);
        SPCH_Play(3);
        SPCH_Play(3);
    }
    SPCH_ClearMatchParmSettings(3);
    return 0;
}
