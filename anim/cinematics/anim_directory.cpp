// The anim directory chunk: loading (bounds and counts checked, then used in
// place), the scene queries and the moment-marker choice.
#include "anim/cinematics/anim_directory.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace AnimDirectoryFormat;

// Checks the anim directory chunk, uses its tables in place, and answers scene and marker queries
// from them. The loader walks the nested chunks, converts and clamps each table, then points the
// globals into the chunk's own memory, so that memory must stay put until the unloader clears
// them. Scenes and markers can also be registered at run time in fixed static tables. Scene
// lookups consult both sources, while the marker search turns to registered markers only when no
// track marker qualifies.
AnimDirectory* TheAnimDirectory = nullptr;
CAnimCandidateData* TheAnimCandidateData = nullptr;
AnimTrackMarkerWalk gAnimTrackMarkers = nullptr;
// The cost of a heading difference of 65536, in units of distance: a difference of 32768 weighs as
// much as 12.5 units.
float AngleBonusValue = 25.0f;

namespace {

// Indexed by the marker type in the scene data, and hashed to match track markers, so both order
// and spelling matter.
const char* const kMarkerNames[] = {
    "CameraCutMoment", "HUBMarker", "BustedMarker", "GarageMarker", "TollboothMarker", "ScaffoldingMoment",
    "WarriorMoment", "GasStationMoment", "NeonSignMoment", "TorusRoofMoment", "BuildingFacadeMoment",
    "IceCreamMoment", "ExplosionMoment", "CraneMoment", "WaterTowerMoment", "CorporateMoment",
    "PoliceStationMoment", "InfoSignMoment", "DinoMoment", "ChickenMoment", "MuseumMoment", "FlatbedMoment",
    "ShoppingMoment", "ArchwayMoment", "BowlingAlleyMoment", "MontezumaMoment", "MotelMoment", "StripMallMoment",
    "TireShopMoment"};
static_assert(sizeof(kMarkerNames) / sizeof(kMarkerNames[0]) == 29);

// Holds the callers' pointers, not copies, so a registered name must live until Clear.
const char* sRegisteredScenes[32] = {};
int sRegisteredSceneCount = 0;
struct RegisteredMarker {
    u32 mSceneHash;
    CAnimMarker mMarker;
};
RegisteredMarker sRegisteredMarkers[CAnimCandidateData::kMaxMarkers] = {};
int sRegisteredMarkerCount = 0;

// One buffer for all searches: the next search that considers a marker overwrites it, so a caller
// that needs the result longer must copy it.
CAnimMarker sChosen; // what GetClosestMarker returns for a track marker

// A disc path inside the root: NUL within its 64 bytes, relative, no ".." part.
bool IsSafeName(const char* name) {
    // Finding the NUL first keeps the string functions and the loop below inside the 64-byte
    // field.
    const void* end = std::memchr(name, 0, kFileNameSize);
    if (!end || name[0] == '\0' || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    for (const char* p = name; *p;) {
        const char* q = p;
        while (*q && *q != '/' && *q != '\\') ++q;
        // Only a part that is exactly two dots is refused: "a/../b" fails, "a..b" passes.
        if (q - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *q ? q + 1 : q;
    }
    return true;
}

bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

void Refuse(u64 offset, const char* fault) { OSReport("anim directory @0x%llx: %s\n", static_cast<unsigned long long>(offset), fault); }

bool LoadSceneLoadData(u8* payload, u32 size, u64 at) {
    // Size and alignment are checked before the cast, because the byte swap already touches the
    // fixed part.
    if (size < kFileNamesOffset || !Aligned(payload)) {
        Refuse(at, size < kFileNamesOffset ? "scene directory shorter than its fixed part" : "scene directory misaligned");
        return false;
    }
    auto* d = reinterpret_cast<AnimDirectory*>(payload);
    d->DoEndianSwap();
    if (d->mSceneCount < 0 || d->mSceneCount > kMaxScenes) {
        OSReport("anim directory @0x%llx: scene count %d clamped to %d\n", static_cast<unsigned long long>(at), d->mSceneCount,
                 d->mSceneCount < 0 ? 0 : kMaxScenes);
        // The clamped count is written back into the chunk, since later lookups loop up to it
        // without checking again.
        d->mSceneCount = d->mSceneCount < 0 ? 0 : kMaxScenes;
    }
    // Only whole names count: 150 bytes after the fixed part hold two names of 64. The size check
    // above keeps the subtraction from wrapping.
    s32 room = s32((size - kFileNamesOffset) / kFileNameSize);
    if (d->mFileCount < 0 || d->mFileCount > room) {
        OSReport("anim directory @0x%llx: file name count %d clamped to the %d the chunk holds\n",
                 static_cast<unsigned long long>(at + kFileCountOffset), d->mFileCount, room);
        d->mFileCount = d->mFileCount < 0 ? 0 : room;
    }
    // Set last, so a refused chunk leaves the previous directory in use.
    TheAnimDirectory = d;
    return true;
}

bool LoadSceneCandidateData(u8* payload, u32 size, u64 at) {
    if (size < kTableOffset[5] || !Aligned(payload)) {
        Refuse(at, size < kTableOffset[5] ? "candidate data shorter than its fixed tables" : "candidate data misaligned");
        return false;
    }
    auto* c = reinterpret_cast<CAnimCandidateData*>(payload);
    c->EndianSwap();
    for (int t = 0; t < kTableCount; ++t) {
        // The first five tables have fixed capacities; the moment markers at index 5 take whatever
        // the payload has left.
        s32 cap = t < 5 ? kTableCapacity[t] : s32((size - kTableOffset[5]) / kMomentMarkerSize);
        if (c->mCounts[t] >= 0 && c->mCounts[t] <= cap) continue;
        OSReport("anim directory @0x%llx: table %d count %d clamped to %d\n", static_cast<unsigned long long>(at + 4 * t), t + 1,
                 c->mCounts[t], c->mCounts[t] < 0 ? 0 : cap);
        c->mCounts[t] = c->mCounts[t] < 0 ? 0 : cap;
    }
    TheAnimCandidateData = c;
    return true;
}

} // namespace

// With duplicate hashes the first scene wins.
const AnimSceneLoadInfo* AnimDirectory::GetSceneLoadInfoByHash(unsigned hash) const {
    for (int i = 0; i < mSceneCount; ++i)
        if (mScenes[i].mNameHash == hash) return &mScenes[i];
    return nullptr;
}

// Numbers a scene's shared files first, then its own. With two shared files from 10 and its own
// from 40, i = 1 gives file 11 and i = 2 gives file 40. Null when i or the file number is too
// large, or the name fails the path check.
const char* AnimDirectory::GetSceneFileName(const AnimSceneLoadInfo& info, int i) const {
    int file;
    if (i < 0) return nullptr;
    if (i < info.mSharedFileCount) file = info.mFirstSharedFile + i;
    else if (i < GetSceneFileCount(info)) file = info.mFirstSceneFile + (i - info.mSharedFileCount);
    else return nullptr;
    if (file >= mFileCount) return nullptr;
    const char* name = FileName(file);
    return IsSafeName(name) ? name : nullptr;
}

// Takes the text between the first two underscores of the scene's first own file: "a_Intro_b"
// gives "Intro", and so does "a_Intro". The result is empty if there is no scene, file or
// underscore. It can reach 63 characters, so out needs 64 bytes.
void AnimDirectory::GetNameOfSceneNumber(int index, char* out) const {
    out[0] = '\0';
    if (index < 0 || index >= mSceneCount) return;
    int file = mScenes[index].mFirstSceneFile;
    if (file >= mFileCount) return;
    const char* name = FileName(file);
    const char* first = static_cast<const char*>(std::memchr(name, '_', kFileNameSize));
    if (!first) return;
    const char* from = first + 1;
    size_t left = size_t(name + kFileNameSize - from);
    const char* second = static_cast<const char*>(std::memchr(from, '_', left));
    const char* nul = static_cast<const char*>(std::memchr(from, 0, left));
    // An underscore beyond the NUL is leftover data and does not end the name; with neither
    // present, the field's end does.
    const char* to = second && (!nul || second < nul) ? second : (nul ? nul : name + kFileNameSize);
    std::memcpy(out, from, size_t(to - from));
    out[to - from] = '\0';
}

void AnimDirectory::GetNameOfSceneHash(unsigned hash, char* out) const {
    out[0] = '\0';
    const AnimSceneLoadInfo* info = GetSceneLoadInfoByHash(hash);
    if (info) GetNameOfSceneNumber(int(info - mScenes), out);
}

bool AnimDirectory::DoesNISExist(const char* name) {
    if (!name) return false;
    // Loaded scenes match by hash, registered ones by their full text; the second search also
    // works with no directory loaded.
    if (TheAnimDirectory && TheAnimDirectory->GetSceneLoadInfoByHash(bStringHash(name))) return true;
    for (int i = 0; i < sRegisteredSceneCount; ++i)
        if (std::strcmp(sRegisteredScenes[i], name) == 0) return true;
    return false;
}

bool AnimDirectory::AddScene(const char* name) {
    // Refuses null and a 33rd name. Duplicates are not looked for and take a slot each.
    if (!name || sRegisteredSceneCount >= int(sizeof sRegisteredScenes / sizeof sRegisteredScenes[0])) return false;
    sRegisteredScenes[sRegisteredSceneCount++] = name;
    return true;
}

void AnimDirectory::Clear() { sRegisteredSceneCount = 0; }

int CAnimCandidateData::GetSceneMomentMarkerType(unsigned sceneHash) const {
    const AnimMomentMarkerEntry* m = MomentMarkers();
    for (int i = 0; i < mCounts[5]; ++i)
        if (m[i].mSceneHash == sceneHash) return m[i].mMarkerType;
    // GetMomentMarkerName turns this -1 into an empty name, which makes GetClosestMarker skip the
    // track markers.
    return -1;
}

const char* CAnimCandidateData::GetMomentMarkerName(int type) {
    return type >= 0 && type < int(sizeof kMarkerNames / sizeof kMarkerNames[0]) ? kMarkerNames[type] : "";
}

namespace {
// The state of one search. mTaking numbers the markers considered so far, and the two pointers are
// the caller's optional outputs.
struct Choice {
    u32 mHash;
    bVector3 mPosition;
    unsigned short mHeading;
    int mTaking = 0;
    bool mFound = false;
    float mScore = 0.0f;
    int* mIndex;
    float* mScoreOut;
};

// Lower is better. A marker 3 by 4 units away with a heading difference of 16384 scores 5 + 6.25 =
// 11.25, so a nearer one can lose to one facing the right way.
float Score(const CAnimMarker& m, const bVector3& p, unsigned short heading) {
    const float dx = m.mPosition.x - p.x, dy = m.mPosition.y - p.y, dz = m.mPosition.z - p.z;
    return AngleBonusValue * float(AnimHeadingDifference(m.mHeading, heading)) / 65536.0f + std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Consider(Choice& c, const CAnimMarker& m, CAnimMarker* store) {
    float s = Score(m, c.mPosition, c.mHeading);
    // The first marker is taken whatever its score; after that a tie keeps the earlier one.
    if (!c.mFound || s < c.mScore) {
        c.mFound = true;
        c.mScore = s;
        *store = m;
        if (c.mIndex) *c.mIndex = c.mTaking;
        if (c.mScoreOut) *c.mScoreOut = s;
    }
    // Counts losers too, so the reported index is a position among all matching markers, not among
    // all those walked.
    ++c.mTaking;
}
} // namespace

// When nothing matches, the result is null and index and score are left unwritten, so callers must
// test the pointer first.
CAnimMarker* CAnimCandidateData::GetClosestMarker(unsigned sceneHash, const bVector3& position, int* index, float* score,
                                                  unsigned short heading) {
    Choice c{0, position, heading, 0, false, 0.0f, index, score};
    if (TheAnimCandidateData && gAnimTrackMarkers) {
        const char* name = GetMomentMarkerName(TheAnimCandidateData->GetSceneMomentMarkerType(sceneHash));
        if (name[0]) {
            c.mHash = bStringHash(name);
            // The lambda captures nothing, so the search state travels through the context
            // pointer.
            gAnimTrackMarkers(
                [](const AnimTrackMarkerView& v, void* context) {
                    Choice& ch = *static_cast<Choice*>(context);
                    if (v.mNameHash == ch.mHash && v.mGroupsAllow) Consider(ch, v.mMarker, &sChosen);
                },
                &c);
            // Reaching the registered markers means no track marker was considered, so their
            // numbering still starts at 0.
            if (c.mFound) return &sChosen;
        }
    }
    RegisteredMarker* best = nullptr;
    for (RegisteredMarker& r : sRegisteredMarkers) {
        if (&r - sRegisteredMarkers >= sRegisteredMarkerCount) break;
        if (r.mSceneHash != sceneHash) continue;
        // Consider overwrites the score, so the old state is saved to repeat its test and learn
        // whether this entry won. The result then points at the table entry itself, not at
        // sChosen.
        bool was = c.mFound;
        float before = c.mScore;
        Consider(c, r.mMarker, &sChosen);
        if (!was || c.mScore < before) best = &r;
    }
    return best ? &best->mMarker : nullptr;
}

bool CAnimCandidateData::AddMarker(u32 sceneHash, const CAnimMarker& marker) {
    if (sRegisteredMarkerCount >= kMaxMarkers) return false;
    sRegisteredMarkers[sRegisteredMarkerCount++] = RegisteredMarker{sceneHash, marker};
    return true;
}

// Old entries stay in the array, and searches stop at the count. A pointer returned earlier will
// show a new marker once AddMarker reuses its slot.
void CAnimCandidateData::Clear() { sRegisteredMarkerCount = 0; }

// Returns 1 for its own chunk even when nested data is refused, and 0 leaves the chunk to another
// loader. Nested chunks read before a fault stay in use.
int LoaderAnimDirectoryData(bChunk* chunk) {
    if (chunk->GetID() != kChunkAnimDirectory) return 0;
    u8* data = chunk->GetData();
    u32 size = chunk->GetSize();
    for (u32 at = 0; at < size;) {
        if (size - at < sizeof(bChunk)) {
            Refuse(at, "nested chunk header cut short");
            break;
        }
        auto* nested = reinterpret_cast<bChunk*>(data + at);
        u32 nestedSize = nested->GetSize();
        // Compared against the space left, because adding at and a huge nestedSize could wrap
        // around and pass.
        if (nestedSize > size - at - sizeof(bChunk)) {
            OSReport("anim directory @0x%x: nested chunk of %u bytes exceeds the %u left\n", at, nestedSize,
                     u32(size - at - sizeof(bChunk)));
            break;
        }
        if (nested->GetID() == kChunkSceneDirectory) LoadSceneLoadData(nested->GetData(), nestedSize, at + sizeof(bChunk));
        else if (nested->GetID() == kChunkCandidateData) LoadSceneCandidateData(nested->GetData(), nestedSize, at + sizeof(bChunk));
        // Chunks with other IDs are stepped over in the same way.
        at += u32(sizeof(bChunk)) + nestedSize;
    }
    return 1;
}

int UnloaderAnimDirectoryData(bChunk* chunk) {
    if (chunk->GetID() != kChunkAnimDirectory) return 0;
    u8* begin = chunk->GetData();
    u8* end = begin + chunk->GetSize();
    // Clears a global only if it points into this chunk, so unloading an older directory leaves a
    // newer one in use.
    auto inside = [&](const void* p) { return p >= static_cast<void*>(begin) && p < static_cast<void*>(end); };
    if (inside(TheAnimDirectory)) TheAnimDirectory = nullptr;
    if (inside(TheAnimCandidateData)) TheAnimCandidateData = nullptr;
    return 1;
}
