// Sound module banks: module part (header, classes, templates, graphs,
// globals, id records, blobs), embedded banks, then the fix-up tables.
#include "tools/snd/module_bank_writer.h"

#include <cstring>

namespace kltools {

namespace {
// Lays out a module bank in one growing byte vector, where every reference is an offset from the
// bank's first byte. WriteModuleBank reserves the header and class records, appends what they
// refer to, then fills them in once the offsets are known. Pointers and interface handles are
// gathered along the way and written last as the fix-up tables. The append helpers pad to four
// bytes before they take an offset, so padding never falls between an offset and its data.
void Align4(std::vector<uint8_t>& v) {
    while (v.size() % 4) v.push_back(0);
}
// Returns where the data landed after padding. p must not point into v, since the insert may move
// the buffer.
uint32_t Append(std::vector<uint8_t>& v, const void* p, size_t n) {
    Align4(v);
    uint32_t at = uint32_t(v.size());
    const auto* b = static_cast<const uint8_t*>(p);
    v.insert(v.end(), b, b + n);
    return at;
}
void PutBe(std::vector<uint8_t>& v, uint32_t at, uint32_t value) { CsisPutBe(&v[at], value, 4); }
// Does not align, so a table's start must be aligned before its first word is pushed.
void PushBe(std::vector<uint8_t>& v, uint32_t value) {
    v.resize(v.size() + 4);
    CsisPutBe(&v[v.size() - 4], value, 4);
}
// Two 16-bit ids, then the name with its closing zero. A two-letter name takes 7 bytes, and the
// next record's alignment adds the eighth.
uint32_t IdRecord(std::vector<uint8_t>& v, const ModuleInterfaceSpec& id) {
    Align4(v);
    uint32_t at = uint32_t(v.size());
    v.resize(v.size() + 4);
    CsisPutBe(&v[at], id.mSystemId, 2);
    CsisPutBe(&v[at + 2], uint16_t(id.mEntryId), 2);
    v.insert(v.end(), id.mName.begin(), id.mName.end());
    v.push_back(0);
    return at;
}
// mHandle is the offset of the item to bind and mId that of its id record, which stays 0 until the
// id records are written.
struct Binding {
    uint32_t mHandle, mId;
    uint8_t mKind;
};
} // namespace

std::vector<uint8_t> WriteModuleGraph(uint32_t instanceSize, const std::vector<AemsDef::AemsNode>& nodes,
                                      const std::vector<AemsDef::AemsWire>& wires) {
    AemsDef::AemsGraphHeader h{uint16_t(nodes.size()), uint16_t(wires.size()), instanceSize};
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    for (const auto& n : nodes) Append(out, &n, sizeof n);
    for (const auto& w : wires) Append(out, &w, sizeof w);
    return out;
}

std::vector<uint8_t> WriteModuleBank(const ModuleBankSpec& desc) {
    using namespace AemsDef;
    std::vector<uint8_t> v(sizeof(ModuleBank), 0);
    CsisPutBe(&v[10], uint32_t(desc.mClasses.size()), 2);
    uint32_t first = uint32_t(v.size());
    PutBe(v, 28, first);
    // Class records must lie side by side, so their room is taken now and their contents are kept
    // in records until the end.
    v.resize(first + desc.mClasses.size() * sizeof(MODULECLASS));
    std::vector<Binding> bindings;
    std::vector<uint32_t> relocations;
    std::vector<MODULECLASS> records(desc.mClasses.size());
    std::vector<uint32_t> templates(desc.mClasses.size());
    for (size_t i = 0; i < desc.mClasses.size(); ++i) {
        const ModuleClassSpec& c = desc.mClasses[i];
        MODULECLASS& r = records[i];
        r = MODULECLASS{};
        r.mMaxInstances = c.mMaxInstances;
        r.mGlobalCount = uint16_t(c.mGlobals.size());
        r.mHasDestructor = c.mHasDestructor;
        r.mHasMemberData = c.mMemberDataWords > 0;
        r.mMemberDataWords = c.mMemberDataWords;
        r.mDestructorFlag = c.mDestructorFlag;
        r.mMemberData = c.mMemberData;
        r.mTemplate = templates[i] = Append(v, c.mTemplate.data(), c.mTemplate.size());
        r.mInstanceSize = uint32_t(c.mTemplate.size());
        r.mGraph = Append(v, c.mGraph.data(), c.mGraph.size());
        r.mGraphSize = uint32_t(c.mGraph.size());
        // Aligning here makes the stored offset equal to that of the first global, which Append
        // would otherwise move past padding.
        Align4(v);
        r.mGlobals = uint32_t(v.size());
        for (const ModuleGlobalSpec& g : c.mGlobals) {
            MODULEGLOBAL mg{};
            mg.mValueWord = g.mValueWord;
            uint32_t at = Append(v, &mg, sizeof mg);
            bindings.push_back({at, 0, kBindGlobalVariable});
        }
        bindings.push_back({first + uint32_t(i * sizeof(MODULECLASS)), 0, kBindClass});
        for (const ModuleHandleSpec& hs : c.mHandles) bindings.push_back({r.mTemplate + hs.mTemplateOffset, 0, hs.mKind});
    }
    // Id records, in the order of the bindings above.
    size_t b = 0;
    // Walks globals, class and handles in exactly the order the bindings were pushed. A change to
    // one loop needs the same change in the other, or ids attach to the wrong handles.
    for (const ModuleClassSpec& c : desc.mClasses) {
        for (const ModuleGlobalSpec& g : c.mGlobals) bindings[b++].mId = IdRecord(v, g.mId);
        bindings[b++].mId = IdRecord(v, c.mClass);
        for (const ModuleHandleSpec& hs : c.mHandles) bindings[b++].mId = IdRecord(v, hs.mId);
    }
    std::vector<uint32_t> blobs;
    for (const auto& blob : desc.mBlobs) blobs.push_back(Append(v, blob.data(), blob.size()));
    for (size_t i = 0; i < desc.mClasses.size(); ++i) {
        for (const ModulePointerSpec& p : desc.mClasses[i].mPointers) {
            uint32_t at = templates[i] + p.mTemplateOffset;
            // Offset 0 is the bank's own start, so the same relocation serves both cases. Other
            // values must be valid indexes into mBlobs.
            uint32_t target = p.mBlob == ModulePointerSpec::kBankItself ? 0 : blobs[p.mBlob];
            std::memcpy(&v[at], &target, 4);
            relocations.push_back(at);
        }
    }
    for (size_t i = 0; i < records.size(); ++i) std::memcpy(&v[first + i * sizeof(MODULECLASS)], &records[i], sizeof(MODULECLASS));
    Align4(v);
    // Word 24 is the length of the module part, taken before any embedded bank is added.
    PutBe(v, 24, uint32_t(v.size()));
    for (int k = 0; k < 2; ++k) {
        const auto& bank = k ? desc.mSecondBank : desc.mPatchBank;
        // A missing bank leaves its offset and size words at zero from the cleared header.
        if (bank.empty()) continue;
        // Sample data is read by the voices' DMA: banks start 32-byte aligned.
        while (v.size() % 32) v.push_back(0);
        uint32_t at = Append(v, bank.data(), bank.size());
        PutBe(v, k ? 40 : 32, at);
        PutBe(v, k ? 44 : 36, uint32_t(bank.size()));
    }
    Align4(v);
    PutBe(v, 48, uint32_t(v.size()));
    PushBe(v, 0); // no call fix-ups: nothing in the bank is code
    PutBe(v, 52, uint32_t(v.size()));
    // The count comes first, then the offset of each template word that holds a pointer.
    PushBe(v, uint32_t(relocations.size()));
    for (uint32_t r : relocations) PushBe(v, r);
    PutBe(v, 56, uint32_t(v.size()));
    PushBe(v, uint32_t(bindings.size()));
    for (const Binding& bd : bindings) {
        PushBe(v, bd.mHandle);
        PushBe(v, bd.mId);
        // The kind sits in the top byte: kind 2 is written as 0x02000000.
        PushBe(v, uint32_t(bd.mKind) << 24);
    }
    // Word 20 is the size of the whole image, so it is set after the last table.
    PutBe(v, 20, uint32_t(v.size()));
    for (int at : {60, 64, 68}) PutBe(v, uint32_t(at), 0xFFFFFFFFu);
    return v;
}

} // namespace kltools
