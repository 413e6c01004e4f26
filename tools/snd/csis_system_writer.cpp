// Csis system blocks: header, the three entry tables, the names behind them.
#include "tools/snd/csis_system_writer.h"

namespace kltools {

std::vector<uint8_t> WriteCsisSystem(const CsisSystemSpec& desc) {
    const uint32_t nf = uint32_t(desc.mFunctions.size()), nc = uint32_t(desc.mClasses.size()),
                   ng = uint32_t(desc.mGlobals.size());
    // Header and entries are sized up front and zeroed, so names can be appended behind them while
    // the entries are filled in by offset.
    std::vector<uint8_t> out(CsisEntriesEnd(nf, nc, ng), 0);
    CsisPutBe(&out[10], nf, 2);
    CsisPutBe(&out[12], nc, 2);
    CsisPutBe(&out[14], ng, 2);
    CsisPutBe(&out[16], uint16_t(desc.mSystemId), 2);
    // Appends one NUL-ended name and returns its offset from the start of the block. The append
    // can reallocate out, so it must run before the address of an entry field is taken.
    auto name = [&](const std::string& n) {
        uint32_t at = uint32_t(out.size());
        out.insert(out.end(), n.begin(), n.end());
        out.push_back(0);
        return at;
    };
    uint32_t at = sizeof(CsisSystemBlock);
    // Functions and classes share one entry layout, and at runs on from one list into the next; a
    // value set on either is not written.
    for (const auto* list : {&desc.mFunctions, &desc.mClasses}) {
        for (const CsisEntrySpec& e : *list) {
            uint32_t off = name(e.mName);
            CsisPutBe(&out[at + offsetof(CsisFunctionEntry, mName)], off, 4);
            CsisPutBe(&out[at + offsetof(CsisFunctionEntry, mEntryId)], uint16_t(e.mEntryId), 2);
            at += kCsisFunctionEntrySize;
        }
    }
    for (const CsisEntrySpec& e : desc.mGlobals) {
        uint32_t off = name(e.mName);
        CsisPutBe(&out[at + offsetof(CsisGlobalEntry, mValue)], uint32_t(e.mValue), 4);
        CsisPutBe(&out[at + offsetof(CsisGlobalEntry, mName)], off, 4);
        CsisPutBe(&out[at + offsetof(CsisGlobalEntry, mEntryId)], uint16_t(e.mEntryId), 2);
        at += kCsisGlobalEntrySize;
    }
    while (out.size() % 4) out.push_back(0);
    return out;
}

} // namespace kltools
