// The nis class and its collections as the cut-scene stream object reads them.
#include "tools/attrib/nis_audio_writer.h"

#include "audio/system/nis_stream_format.h"
#include "foundation/base/name_hash.h"

namespace kltools {

// No layout size is set here: the settings travel as separate entries, which is what lets a scene
// omit some of them.
AttribClassSpec NISAudioClassSpec() {
    AttribClassSpec c;
    c.mKey = NISAudio::kClass;
    c.mCollectionSlots = 8;
    return c;
}

AttribCollectionSpec NISAudioCollection(const NISAudioDesc& d) {
    const uint32_t intType = stringhash32("int"), boolType = stringhash32("bool");
    AttribCollectionSpec c;
    c.mKey = stringhash32(d.mScene.c_str());
    c.mClass = NISAudio::kClass;
    auto word = [&](uint32_t key, const std::optional<int>& v) {
        // The test is for presence, not for value, so a volume of 0 is still written. A negative
        // number keeps its bits: -1 becomes 0xFFFFFFFF.
        if (v) c.mEntries.push_back(AttribEntrySpec::Inline(key, intType, uint32_t(*v)));
    };
    auto flag = [&](uint32_t key, const std::optional<bool>& v) {
        // A setting given as false is written as 0, which differs from leaving it out.
        if (v) c.mEntries.push_back(AttribEntrySpec::Inline(key, boolType, *v ? 1u : 0u));
    };
    word(NISAudio::kAudioStreamIndex, d.mStreamIndex);
    word(NISAudio::kVolume, d.mVolume);
    flag(NISAudio::kAudioLooping, d.mLooping);
    flag(NISAudio::kLetAudioKeepPlaying, d.mKeepPlaying);
    flag(NISAudio::kMutePlayerCar, d.mMutePlayerCar);
    flag(NISAudio::kMuteAICars, d.mMuteAICars);
    return c;
}

BuiltVault NISAudioVault(const std::vector<NISAudioDesc>& scenes, const std::string& name) {
    VaultWriter v(name);
    // The entries name their types by the hashes of these same two strings, so a renamed type has
    // to change in both places.
    v.AddDatabase(1, {{"int", 4}, {"bool", 4}});
    v.AddClass(NISAudioClassSpec());
    for (const NISAudioDesc& s : scenes) v.AddCollection(NISAudioCollection(s));
    return v.Build();
}

} // namespace kltools
