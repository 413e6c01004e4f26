// Writes anim directory chunks: the container with its scene directory and
// candidate data, over the runtime's layout in anim/cinematics/anim_directory_format.h.
#pragma once
#include "anim/cinematics/anim_directory_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct AnimDirectoryDesc {
    std::vector<AnimSceneLoadInfo> mScenes;
    std::vector<std::string> mFileNames; // each cut to 63 bytes
    std::vector<AnimMomentMarkerEntry> mMomentMarkers;
};

// A scene of name whose files are the given table entries (scene files only).
AnimSceneLoadInfo SceneInfo(const std::string& name, int firstSceneFile, int sceneFiles, int firstShared = 0, int shared = 0);
std::vector<uint8_t> WriteAnimDirectoryChunk(const AnimDirectoryDesc& desc);
// The container's payload alone (its nested chunks), for a bundle writer; place it 4-byte aligned.
std::vector<uint8_t> WriteAnimDirectoryPayload(const AnimDirectoryDesc& desc);
// The sample disc's directory: the intro scenes (the wheelie race's last), their files and one moment marker.
AnimDirectoryDesc SampleAnimDirectory();

} // namespace kltools
