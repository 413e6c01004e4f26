// The track's visibility data: which drivable section a point lies in (with
// stacked sections told apart by elevation triangles), what each section and
// loading group needs loaded, scripted overlays that change those lists, and
// per-section records other loaders hang on a section number.
#pragma once
#include "world/track/visible_section_format.h"

struct bChunk;

// A drivable section has a letter (number / 100 + 64) from 'A' to 'J' and 1 <= number % 100 < 10.
inline bool IsScenerySectionDrivable(int section) {
    const int letter = section / 100 + 64;
    const int k = section % 100;
    return letter >= 'A' && letter <= 'J' && k >= 1 && k < 10;
}

// Calls this unit makes of the streamer and the scenery, filled from above; an empty entry is skipped.
struct VisibleSectionHooks {
    void (*SetScenerySectionLODOffset)(int offset);
    void (*InitVisibleZones)();
    void (*RefreshTrackStreamer)();
    void (*ChangeDisablePrecullerCounter)(int delta);
};
extern VisibleSectionHooks gVisibleSectionHooks;

struct VisibleSectionUserInfo {
    s32 mReferenceCount;
    void* mSlots[6]; // 1 scenery header, 2 light flares, 3 lights, 6 triggers (index = slot - 1)
};

struct VisibleGroupInfo {
    const char* mPrefix;
    u8 mFlag;
};

class VisibleSectionManager {
public:
    static constexpr int kMaxSectionNumber = 2800;
    static constexpr int kNumUserInfos = 512;
    static constexpr int kNumEnabledGroups = 256;
    static constexpr int kUndoCapacity = 4096;
    static constexpr float kOutsideTolerance = 0.1f; // metres outside an outline still counted in it

    VisibleSectionManager();
    VisibleSectionManager(const VisibleSectionManager&) = delete;
    VisibleSectionManager& operator=(const VisibleSectionManager&) = delete;

    int Loader(bChunk* chunk);
    int Unloader(bChunk* chunk);

    VisibleSectionBoundary* FindBoundary(int section);
    VisibleSectionBoundary* FindBoundary(const bVector2* point);
    VisibleSectionBoundary* FindClosestBoundary(const bVector2* point, float* outDistance);
    DrivableScenerySection* FindDrivableSection(const bVector3* point);
    DrivableScenerySection* FindDrivableSection(int section);
    LoadingSection* FindLoadingSection(int section);
    int GetSectionsToLoad(LoadingSection* group, short* out, int max);
    u32 GetDepthName(const bVector3* point);

    void ActivateOverlay(const char* name);
    void UnactivateOverlay();
    void ActivateOverlay(VisibleSectionOverlay* overlay, VisibleSectionOverlay* undo);
    VisibleSectionOverlay* GetActiveOverlay() const { return mActiveOverlay; }

    VisibleSectionUserInfo* AllocateUserInfo(int section); // null when the section is out of range or none is free
    void UnallocateUserInfo(int section);
    VisibleSectionUserInfo* GetUserInfo(int section) const;
    int GetNumAllocatedUserInfos() const { return mNumAllocatedUserInfos; }

    const VisibleGroupInfo* GetGroupInfo(const char* name) const;
    void EnableGroup(u32 nameHash);
    bool IsGroupEnabled(u32 nameHash) const;

    int GetNumElevPolys() const { return mNumElevPolys; }
    int GetLODOffset() const { return mLODOffset; }

private:
    bool CheckContainer(bChunk* chunk);

    TrackList<VisibleSectionBoundary> mDrivableBoundaryList;
    TrackList<VisibleSectionBoundary> mBoundaryList;
    TrackList<DrivableScenerySection> mDrivableSectionList;
    TrackList<LoadingSection> mLoadingSectionList;
    TrackList<VisibleSectionOverlay> mOverlayList;
    const u8* mRegionHeader = nullptr;
    int mLODOffset = 0;
    int mNumElevPolys = 0;
    VisibleSectionBoundary::ElevPoly* mElevPolys = nullptr;
    VisibleSectionOverlay* mActiveOverlay = nullptr;
    VisibleSectionOverlay* mUndoOverlay = nullptr;
    VisibleSectionUserInfo* mUserInfo[kMaxSectionNumber] = {};
    int mNumAllocatedUserInfos = 0;
    VisibleSectionUserInfo mUserInfoStore[kNumUserInfos];
    VisibleSectionUserInfo* mFreeUserInfos[kNumUserInfos];
    int mNumFreeUserInfos = 0;
    u32 mEnabledGroups[kNumEnabledGroups] = {};
};
extern VisibleSectionManager TheVisibleSectionManager;

int LoaderVisibleSections(bChunk* chunk);
int UnloaderVisibleSections(bChunk* chunk);

// Even-odd crossing test with half-open edges: a point on a lower y edge is in range, on an upper one not.
bool MyIsPointInPoly(const bVector2* point, const bVector2* polygon, int count);
