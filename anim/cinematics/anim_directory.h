// The anim directory: every cinematic scene the game can play (its name hash,
// files, flags and camera-track context), and the candidate data tying moment
// scenes to the markers placed in the tracks. Both live in a chunk of the
// global data and are read in place while it is loaded.
#pragma once
#include "anim/cinematics/anim_directory_format.h"
#include "foundation/math/bvector.h"

struct bChunk;

// The scene directory payload; queries go through TheAnimDirectory.
struct AnimDirectory {
    s32 mSceneCount;                                     // clamped to 256 at load
    AnimSceneLoadInfo mScenes[AnimDirectoryFormat::kMaxScenes];
    s32 mFileCount;                                      // clamped at load to the names the payload holds
    // mFileCount names of 64 bytes follow.
    const char* FileName(int i) const {
        return reinterpret_cast<const char*>(this) + AnimDirectoryFormat::kFileNamesOffset + i * AnimDirectoryFormat::kFileNameSize;
    }

    void DoEndianSwap() {} // the file's order is the host's
    const AnimSceneLoadInfo* GetSceneLoadInfoByHash(unsigned hash) const;
    // The file of a scene: shared files first, then its scene files; null when
    // the index lies outside the table or the name is not a path inside the disc root.
    const char* GetSceneFileName(const AnimSceneLoadInfo& info, int i) const;
    int GetSceneFileCount(const AnimSceneLoadInfo& info) const { return info.mSharedFileCount + info.mSceneFileCount; }
    // The text between the first and second underscore of the scene's file name; empty when there is none.
    void GetNameOfSceneNumber(int index, char* out) const;
    void GetNameOfSceneHash(unsigned hash, char* out) const;

    // True when the loaded directory lists a scene of that name (or one was
    // registered by AddScene, which tests and tools use without a chunk).
    static bool DoesNISExist(const char* name);
    static bool AddScene(const char* name); // a constant, not copied; false when full
    static void Clear();                    // forgets registered names
};

extern AnimDirectory* TheAnimDirectory; // null while no directory chunk is loaded

// A marker a scene may be staged at.
struct CAnimMarker {
    bVector3 mPosition; // render coordinates
    u16 mHeading;       // 65,536 per turn
};

// The track's position markers as the marker choice sees them, walked in list order.
struct AnimTrackMarkerView {
    u32 mNameHash;
    CAnimMarker mMarker;
    bool mGroupsAllow; // no scenery groups, or one of them enabled
};
using AnimTrackMarkerWalk = void (*)(void (*visit)(const AnimTrackMarkerView&, void* context), void* context);
extern AnimTrackMarkerWalk gAnimTrackMarkers; // installed from above; null walks nothing

extern float AngleBonusValue; // 25.0: weights the heading difference in the marker choice

struct CAnimCandidateData {
    s32 mCounts[AnimDirectoryFormat::kTableCount]; // clamped at load
    // Tables follow at their fixed offsets; table 6 holds the moment markers.

    void EndianSwap() {}
    const AnimMomentMarkerEntry* MomentMarkers() const {
        return reinterpret_cast<const AnimMomentMarkerEntry*>(reinterpret_cast<const u8*>(this) + AnimDirectoryFormat::kTableOffset[5]);
    }
    int GetSceneMomentMarkerType(unsigned sceneHash) const;
    static const char* GetMomentMarkerName(int type);

    // The best marker for a moment scene (lowest score; ties keep the earlier),
    // or null; index gets its ordinal among the markers taking part. The result
    // stays valid until the next call. Uses TheAnimCandidateData, then the registered markers.
    static CAnimMarker* GetClosestMarker(unsigned sceneHash, const bVector3& position, int* index, float* score,
                                         unsigned short heading);
    // Markers registered without a chunk (tests, tools): matched by scene hash directly.
    static constexpr int kMaxMarkers = 16;
    static bool AddMarker(u32 sceneHash, const CAnimMarker& marker);
    static void Clear();
};

extern CAnimCandidateData* TheAnimCandidateData; // null while none is loaded

// The heading difference folded to 0 .. 32,768 units.
inline unsigned AnimHeadingDifference(unsigned short a, unsigned short b) {
    unsigned d = a > b ? unsigned(a - b) : unsigned(b - a);
    return d > 32768 ? 65536 - d : d;
}

// The bChunkLoader pair: 1 for the anim directory id (whatever was loaded), 0 otherwise.
int LoaderAnimDirectoryData(bChunk* chunk);
int UnloaderAnimDirectoryData(bChunk* chunk);
