// Writes sound module banks from a description: the header, class records,
// each class's instance template and module graph, data blobs (tables),
// embedded sample banks and the fix-up tables (relocations of template
// words that point at blobs, interface bindings). Layout from
// sndlib/aems/module_bank_format.h.
#pragma once
#include "sndlib/aems/module_bank_format.h"
#include "sndlib/csis/csis_format.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kltools {

struct ModuleInterfaceSpec {
    std::string mName;
    uint16_t mSystemId = 0;
    int16_t mEntryId = 0;
};

struct ModuleGlobalSpec {
    ModuleInterfaceSpec mId;
    uint32_t mValueWord = 0; // instance offset the delivered value goes to
};

// A pointer in the template: the word at mTemplateOffset becomes the address
// of blob mBlob (relocated at load); kBankItself: the bank's first byte.
struct ModulePointerSpec {
    static constexpr uint32_t kBankItself = 0xFFFFFFFFu;
    uint32_t mTemplateOffset = 0;
    uint32_t mBlob = 0;
};

// A Csis handle of a block in the template (call function, function received,
// control class, set global variable), bound through the binding table.
struct ModuleHandleSpec {
    uint32_t mTemplateOffset = 0; // the block's record
    uint8_t mKind = 2;            // AemsDef::kBindGlobalVariable, kBindClass, else a function
    ModuleInterfaceSpec mId;
};

struct ModuleClassSpec {
    ModuleInterfaceSpec mClass;
    uint16_t mMaxInstances = 1;
    std::vector<uint8_t> mTemplate; // the initial instance data
    std::vector<uint8_t> mGraph;    // AemsGraphHeader, nodes, wires
    std::vector<ModuleGlobalSpec> mGlobals;
    std::vector<ModulePointerSpec> mPointers;
    std::vector<ModuleHandleSpec> mHandles;
    bool mHasDestructor = false;
    uint32_t mDestructorFlag = 0;
    uint16_t mMemberDataWords = 0;
    uint32_t mMemberData = 0;
};

struct ModuleBankSpec {
    std::vector<ModuleClassSpec> mClasses;
    std::vector<std::vector<uint8_t>> mBlobs;
    std::vector<uint8_t> mPatchBank, mSecondBank; // BANKVER5 images; empty: none
};

std::vector<uint8_t> WriteModuleBank(const ModuleBankSpec& desc);

// A record's bytes, for templates and blobs.
template <class T>
std::vector<uint8_t> RecordBytes(const T& t) {
    std::vector<uint8_t> v(sizeof t);
    std::memcpy(v.data(), &t, sizeof t);
    return v;
}

// A player's sample table of one entry.
struct OneSampleTable {
    s32 mCount;
    AemsDef::AEMSSAMPLE mEntry;
};

// A graph image from its nodes and wires (the header's instance size given).
std::vector<uint8_t> WriteModuleGraph(uint32_t instanceSize, const std::vector<AemsDef::AemsNode>& nodes,
                                      const std::vector<AemsDef::AemsWire>& wires);

} // namespace kltools
