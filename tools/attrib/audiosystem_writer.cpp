#include "tools/attrib/audiosystem_writer.h"

#include "audio/system/audiosystem_format.h"

#include <cstring>

namespace kltools {

namespace {
// An Attrib::RefSpec as stored: class key, collection key, a cache word of 0.
void AppendRef(std::vector<uint8_t>& out, uint32_t classKey, uint32_t collectionKey) {
    const uint32_t words[3] = {classKey, collectionKey, 0};
    const size_t at = out.size();
    out.resize(at + sizeof words);
    std::memcpy(out.data() + at, words, sizeof words);
}
} // namespace

void AddSampleAudioSystem(VaultWriter& v) {
    using namespace AudioSystemKeys;
    const uint32_t refType = stringhash32("Attrib::RefSpec");
    AttribClassSpec c;
    c.mKey = kClass;
    c.mCollectionSlots = 16;
    c.mDefinitions.push_back(DefinitionOf(kLanguageSettings, refType, 0, 12, Attrib::kDefArray, kLanguageIndices));
    v.AddClass(c);

    // What a missing reference falls back to.
    AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = kClass;
    v.AddCollection(fallback);

    std::vector<uint8_t> refs;
    for (const char* name : kSampleLanguageCollections) {
        AttribCollectionSpec language;
        language.mKey = stringhash32(name);
        language.mClass = kClass;
        language.mParent = fallback.mKey;
        v.AddCollection(language);
        AppendRef(refs, kClass, language.mKey);
    }
    AttribCollectionSpec main;
    main.mKey = kMainCollection;
    main.mClass = kClass;
    main.mParent = fallback.mKey;
    main.mEntries.push_back(AttribEntrySpec::ArrayOf(kLanguageSettings, refType, 12, kLanguageIndices, refs));
    v.AddCollection(main);
}

} // namespace kltools
