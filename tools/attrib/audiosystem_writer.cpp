#include "tools/attrib/audiosystem_writer.h"

#include "audio/sfx/engine_audio_keys.h"
#include "audio/system/audiosystem_format.h"
#include "tools/attrib/vehicle_writer.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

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
    AddSampleAudioSystem(v, std::vector<std::string>(std::begin(kSampleEventSystems), std::end(kSampleEventSystems)));
}

void AddSampleAudioSystem(VaultWriter& v, const std::vector<std::string>& eventSystems) {
    using namespace AudioSystemKeys;
    const uint32_t refType = stringhash32("Attrib::RefSpec");
    const uint32_t stringKeyType = stringhash32("Attrib::StringKey");
    // The sound-data file names: arrays of string keys.
    const std::pair<uint32_t, std::vector<std::string>> names[] = {
        {kEvtSys, eventSystems},
        {kCommonBanks, {std::begin(kSampleCommonBanks), std::end(kSampleCommonBanks)}},
        {kAEMSMiscBanks, {std::begin(kSampleMiscBanks), std::end(kSampleMiscBanks)}},
        {kIGGlobalBank, {kSampleIGGlobalBank}},
        {kAEMSStitchBanks, {std::begin(kSampleStitchBanks), std::end(kSampleStitchBanks)}},
        {kIGGlobalBank2, {kSampleIGGlobalBank2}},
        {kSkidBank, {kSampleSkidBank}},
        {kWSDataFile, {kSampleWSDataFile}},
    };
    AttribClassSpec c;
    c.mKey = kClass;
    c.mCollectionSlots = 16;
    c.mDefinitions.push_back(DefinitionOf(kLanguageSettings, refType, 0, 12, Attrib::kDefArray, kLanguageIndices));
    for (const auto& [key, texts] : names)
        c.mDefinitions.push_back(DefinitionOf(key, stringKeyType, 0, 8, Attrib::kDefArray, uint16_t(texts.size())));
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
    for (const auto& [key, texts] : names) main.mEntries.push_back(StringKeyArray(key, texts));
    v.AddCollection(main);
}

void AddEngineSynthesisDefinitions(AttribClassSpec& c) {
    const uint32_t stringKeyType = stringhash32("Attrib::StringKey");
    for (uint32_t key : {EngineSoundKeys::kQuentaData, EngineSoundKeys::kQuentaDataOff})
        c.mDefinitions.push_back(DefinitionOf(key, stringKeyType, 0, 8, Attrib::kDefArray, 1));
}

void AddSampleEngineSynthesis(AttribCollectionSpec& e) {
    e.mEntries.push_back(StringKeyArray(EngineSoundKeys::kQuentaData, {kSampleQuentaOn}));
    e.mEntries.push_back(StringKeyArray(EngineSoundKeys::kQuentaDataOff, {kSampleQuentaOff}));
}

void AddSampleCarAudio(VaultWriter& v) {
    using namespace CarAudioKeys;
    const uint32_t refType = stringhash32("Attrib::RefSpec");
    for (uint32_t cls : {kShiftPatternClass, kEngineAudioClass}) {
        AttribClassSpec c;
        c.mKey = cls;
        if (cls == kEngineAudioClass) AddEngineSynthesisDefinitions(c);
        v.AddClass(c);
        for (const char* name : {"default", kSampleCarName}) {
            AttribCollectionSpec e;
            e.mKey = stringhash32(name);
            e.mClass = cls;
            if (cls == kEngineAudioClass && name == kSampleCarName) AddSampleEngineSynthesis(e);
            v.AddCollection(e);
        }
    }
    AttribClassSpec c;
    c.mKey = kCarAudioClass;
    c.mLayoutSize = kLayoutSize;
    c.mDefinitions.push_back(DefinitionOf(kShiftPattern, refType, 0, 12, Attrib::kDefInLayout));
    c.mDefinitions.push_back(DefinitionOf(kEngineAudio, refType, 12, 12, Attrib::kDefInLayout));
    v.AddClass(c);
    for (const char* name : {"default", kSampleCarName}) {
        AttribCollectionSpec e;
        e.mKey = stringhash32(name);
        e.mClass = kCarAudioClass;
        AppendRef(e.mLayout, kShiftPatternClass, stringhash32(name));
        AppendRef(e.mLayout, kEngineAudioClass, stringhash32(name));
        v.AddCollection(e);
    }
}

} // namespace kltools
