// Skeleton objects and chunks over the library's skeleton layout.
#include "tools/anim/skeleton_writer.h"

#include "anim/skeleton/anim_skeleton.h"
#include "tools/anim/elf_object_writer.h"
#include "tools/anim/sample_character_skeleton.h"

#include <cstring>

namespace kltools {

// Packs bone descriptions into the runtime's skeleton layout, a head followed directly by the
// bones, and wraps that as the one user section of an ELF object. WriteSkeletonChunk puts an id
// and size in front of such an object, and the sample functions supply bone lists for either.
// Structures are copied with memcpy, so their bytes follow the host's order and the runtime's
// struct layout.
std::vector<uint8_t> WriteSkeletonObject(const std::string& symbolName, const std::vector<SkeletonBoneDesc>& bones) {
    std::vector<uint8_t> bytes(sizeof(UqGL4Anim::Skeleton) + bones.size() * sizeof(UqGL4Anim::SkeletonBone), 0);
    UqGL4Anim::Skeleton head{};
    head.mBoneCount = int32_t(bones.size());
    std::memcpy(bytes.data(), &head, sizeof head);
    for (size_t i = 0; i < bones.size(); ++i) {
        UqGL4Anim::SkeletonBone b{};
        // The description has no scale, and the zero left by value-initialisation would collapse
        // the bone.
        b.mScale[0] = b.mScale[1] = b.mScale[2] = 1.0f;
        b.mParent = bones[i].mParent;
        std::memcpy(b.mRotation, bones[i].mRotation, sizeof b.mRotation);
        std::memcpy(b.mTranslation, bones[i].mTranslation, sizeof b.mTranslation);
        // Each bone is written as its own mirror.
        b.mMirror = int32_t(i);
        std::memcpy(bytes.data() + sizeof head + i * sizeof b, &b, sizeof b);
    }
    ElfObjectWriter w;
    int section = w.AddSection(".skeleton", bytes);
    if (!symbolName.empty()) w.AddSymbol("__Skeleton:::" + symbolName, section, 0, uint32_t(bytes.size()));
    else w.AddSymbol("plain", section, 0, uint32_t(bytes.size()));
    return w.Write();
}

std::vector<uint8_t> WriteSkeletonChunk(const std::string& symbolName, const std::vector<SkeletonBoneDesc>& bones) {
    std::vector<uint8_t> object = WriteSkeletonObject(symbolName, bones);
    std::vector<uint8_t> chunk(8 + object.size());
    // The size counts the object alone, without the 8 header bytes.
    uint32_t id = kChunkSkeleton, size = uint32_t(object.size());
    std::memcpy(chunk.data(), &id, 4);
    std::memcpy(chunk.data() + 4, &size, 4);
    std::memcpy(chunk.data() + 8, object.data(), object.size());
    return chunk;
}

std::vector<SkeletonBoneDesc> SampleSkeletonBones() {
    // Bone 0 keeps the default parent of -1 and so is the root.
    std::vector<SkeletonBoneDesc> bones(3);
    bones[1].mParent = 0;
    bones[1].mTranslation[1] = 1.0f;
    bones[2].mParent = 1;
    bones[2].mTranslation[1] = 0.6f;
    return bones;
}

std::vector<SkeletonBoneDesc> SampleFlagGirlSkeletonBones() {
    std::vector<SkeletonBoneDesc> bones;
    // Order is kept because the parent numbers index this same list; rotations stay at the
    // identity default.
    for (const CharacterBoneDesc& b : kSampleCharacterBones) {
        SkeletonBoneDesc d;
        d.mParent = b.mParent;
        for (int c = 0; c < 3; ++c) d.mTranslation[c] = b.mTranslation[c];
        bones.push_back(d);
    }
    return bones;
}

} // namespace kltools
