// Anim directory chunks for fixtures and the sample disc.
#include "tools/anim/anim_directory_writer.h"

#include "foundation/base/name_hash.h"
#include "tools/anim/anim_chunk_append.h"
#include "tools/anim/anim_scene_writer.h"

#include <cstring>

namespace kltools {

// File positions are indices into the directory's mFileNames. Positions and counts are narrowed to
// one byte, so each must lie within 0 to 255.
AnimSceneLoadInfo SceneInfo(const std::string& name, int firstSceneFile, int sceneFiles, int firstShared, int shared) {
    AnimSceneLoadInfo info;
    info.mNameHash = bStringHash(name.c_str());
    info.mFirstSceneFile = uint8_t(firstSceneFile);
    info.mSceneFileCount = uint8_t(sceneFiles);
    info.mFirstSharedFile = uint8_t(firstShared);
    info.mSharedFileCount = uint8_t(shared);
    return info;
}

// Wraps the payload, itself two chunks, in the outer directory chunk.
std::vector<uint8_t> WriteAnimDirectoryChunk(const AnimDirectoryDesc& desc) {
    std::vector<uint8_t> out;
    AppendChunk(out, AnimDirectoryFormat::kChunkAnimDirectory, WriteAnimDirectoryPayload(desc));
    return out;
}

std::vector<uint8_t> WriteAnimDirectoryPayload(const AnimDirectoryDesc& desc) {
    // The scene area has a fixed size and only the name area grows. The zero fill also ends each
    // name that is shorter than its slot.
    std::vector<uint8_t> dir(AnimDirectoryFormat::kFileNamesOffset + desc.mFileNames.size() * AnimDirectoryFormat::kFileNameSize, 0);
    Put32(dir, 0, uint32_t(desc.mScenes.size()));
    // Records start after the count word at a stride of 12, so scene 2 lands at byte 28. Those
    // beyond kMaxScenes are not copied.
    for (size_t i = 0; i < desc.mScenes.size() && i < size_t(AnimDirectoryFormat::kMaxScenes); ++i)
        std::memcpy(&dir[4 + 12 * i], &desc.mScenes[i], sizeof(AnimSceneLoadInfo));
    Put32(dir, AnimDirectoryFormat::kFileCountOffset, uint32_t(desc.mFileNames.size()));
    // A name that fills its slot or is longer is cut to kFileNameSize - 1 bytes, which keeps a
    // terminating zero.
    for (size_t i = 0; i < desc.mFileNames.size(); ++i)
        std::memcpy(&dir[AnimDirectoryFormat::kFileNamesOffset + i * AnimDirectoryFormat::kFileNameSize], desc.mFileNames[i].c_str(),
                    desc.mFileNames[i].size() < size_t(AnimDirectoryFormat::kFileNameSize) ? desc.mFileNames[i].size() : size_t(AnimDirectoryFormat::kFileNameSize - 1));

    std::vector<uint8_t> cand(AnimDirectoryFormat::kTableOffset[5] + desc.mMomentMarkers.size() * AnimDirectoryFormat::kMomentMarkerSize, 0);
    // Byte 20 is the sixth word, the count that goes with kTableOffset[5]. The rest of the space
    // ahead of the markers stays zero.
    Put32(cand, 20, uint32_t(desc.mMomentMarkers.size()));
    for (size_t i = 0; i < desc.mMomentMarkers.size(); ++i)
        std::memcpy(&cand[AnimDirectoryFormat::kTableOffset[5] + i * AnimDirectoryFormat::kMomentMarkerSize], &desc.mMomentMarkers[i], AnimDirectoryFormat::kMomentMarkerSize);

    std::vector<uint8_t> payload;
    AppendChunk(payload, AnimDirectoryFormat::kChunkSceneDirectory, dir);
    AppendChunk(payload, AnimDirectoryFormat::kChunkCandidateData, cand);
    return payload;
}

AnimDirectoryDesc SampleAnimDirectory() {
    AnimDirectoryDesc d;
    // Order matters, as the scenes below refer to these by index: 0 is the shared cars file, 1 the
    // intro, 2 the trackside characters.
    d.mFileNames = {"NIS\\NIS_Shared_Cars.bun", "NIS\\NIS_Intro03_Drag.bun", "NIS\\NIS_TracksideCharHD.bun"};
    // The path's directory holds no underscore, so the display name is taken from the file's own name.
    d.mScenes.push_back(SceneInfo("Intro03", 1, 1, 0, 1));
    // Shares file 1 with Intro03. The marker below carries the hash of this same name, so the two
    // spellings must match.
    d.mScenes.push_back(SceneInfo("Moment01", 1, 1));
    d.mScenes.push_back(SceneInfo("TracksideCharHD", 2, 1)); // the trackside crowd
    d.mMomentMarkers.push_back({bStringHash("Moment01"), 12}); // "ExplosionMoment"
    // The wheelie race's intro in a file of its own, which no other race loads.
    d.mFileNames.push_back("NIS\\NIS_Intro05_Wheelie.bun");
    // Index 3 is the name just appended; adding it at the end leaves indices 0 to 2 valid for the
    // earlier scenes.
    d.mScenes.push_back(SceneInfo(kSampleWheelieIntroSceneName, 3, 1, 0, 1));
    return d;
}

} // namespace kltools
