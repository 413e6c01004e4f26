// Writer of the "nis" class: one collection per cut-scene, keyed by the hash
// of the scene's name, with the cut-scene audio settings it gives
// (audio/system/nis_stream_format.h); unset settings are left out.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <optional>
#include <string>
#include <vector>

namespace kltools {

struct NISAudioDesc {
    std::string mScene; // the scene's name
    std::optional<int> mStreamIndex, mVolume;
    std::optional<bool> mLooping, mKeepPlaying, mMutePlayerCar, mMuteAICars;
};

AttribClassSpec NISAudioClassSpec();
AttribCollectionSpec NISAudioCollection(const NISAudioDesc& desc);
// A vault of the class and the collections (types "int" and "bool" included).
BuiltVault NISAudioVault(const std::vector<NISAudioDesc>& scenes, const std::string& name = "db");

} // namespace kltools
