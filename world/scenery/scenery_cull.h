// Each frame's scenery culling: the views set up for the frame are culled
// together into one shared draw table (frustum, preculler, exclusion bits,
// detail by pixel size), and each render pass takes its view's entries whose
// flags suit the pass.
#pragma once
#include "render/engine/view.h" // SceneryCullingExtraRadius, far_clip_size_MAIN: the views' level-of-detail sizes
#include "world/scenery/scenery_format.h"

class View;
class eModel;

struct SceneryDrawInfo {
    uintptr_t mModelAndState; // eModel* with the visibility state (0..3) in the two low bits
    bMatrix4* mMatrix;        // null: the identity
    SceneryInstance* mInstance;

    eModel* GetModel() const { return reinterpret_cast<eModel*>(mModelAndState & ~uintptr_t(3)); }
    int GetState() const { return int(mModelAndState & 3); }
};

struct SceneryCullInfo {
    View* mView;
    u32 mFlags;
    SceneryDrawInfo* mStart;
    SceneryDrawInfo* mCursor;
    SceneryDrawInfo* mEnd;
    bVector3 mPosition;  // the camera's, render space
    bVector3 mDirection;
    float mPixelScale;
    int mPrecullerCell;  // -1: the preculler is off for this view
    int mNumConsidered;
};

struct GrandSceneryCullInfo {
    static constexpr int kMaxCullInfos = 12;
    static constexpr int kDrawTableSize = 3500;

    SceneryCullInfo mCullInfos[kMaxCullInfos];
    int mNumCullInfos = 0;
    SceneryDrawInfo* mStart = nullptr;
    SceneryDrawInfo* mCursor = nullptr;
    SceneryDrawInfo* mEnd = nullptr;
    SceneryCullInfo* mainP1 = nullptr;
    SceneryCullInfo* mainP2 = nullptr;
    bool mCulled = false; // the next set-up starts a new frame

    // False (nothing set up) for a thirteenth view of a frame.
    bool SetupSceneryCullInfo(View* view, int extraFlags);
    void DoCulling();
    void CullView(SceneryCullInfo* info);
    int WhatSectionsShouldWeDraw(short* out, int max, SceneryCullInfo* info);
    // Submits the view's matching entries for one pass; the number submitted.
    int StuffScenery(View* view, unsigned passFlags);
    SceneryCullInfo* FindCullInfo(const View* view);
};
extern GrandSceneryCullInfo TheGrandSceneryCullInfo;

void TreeCull(ScenerySectionHeader* header, SceneryCullInfo* info);
void DrawAScenery(ScenerySectionHeader* header, int instanceIndex, SceneryCullInfo* info, int visibility);
int InlinedViewGetPixelSize(const SceneryCullInfo* info, const bVector3* position, float radius);
u32 SceneryViewFlags(int viewId);
int GetPrecullerSectionNumber(float x, float y);
bool CheckForSceneryFlare(SceneryInfo* info);
// Puts the lights of the info's detail-2 model, as placed by the instance, into the renderer's flare pool for the view.
void AddSceneryFlare(SceneryCullInfo* info, SceneryInfo* sceneryInfo, SceneryInstance* instance);
// The instance matrix sways in the wind: phase from its x position, a and b the instance's wind parameters.
void ApplyWindTransform(SceneryCullInfo* info, bMatrix4* matrix, unsigned char a, unsigned char b);
// Turns a billboard's rows to face the camera in the x-y plane, keeping their lengths.
void MakeSceneryBillboard(bMatrix4* matrix, const bVector3& camera);

// Walks that ended on a full stack or a cycle, over the run.
extern int SceneryTreeWalkFaults;
extern int PrecullerMode;            // 0 never, 1 always (default), 2 off 15 of every 61 frames, 3 by camera speed
extern float EnablePrecullingRired;  // m/s, mode 3
extern int CurrentZoneNumber;
extern unsigned AllFlareChecksum; // the CRC-32s of every pool flare's position, over the run

// Calls the culling makes of higher subsystems, filled from above; an empty entry is skipped.
struct SceneryCullHooks {
    int (*RaceStatusMode)(); // GRaceStatus::fObj's mode value; -1 without a race status
};
extern SceneryCullHooks gSceneryCullHooks;

// What the passes submitted, for the renderer's least form to hold until models draw.
struct SceneryPassRecord {
    int mViewId;
    unsigned mPassFlags;
    const SceneryDrawInfo* mEntry;
    u32 mRenderFlags;
};
constexpr int kMaxSceneryPassRecords = 4096;
int GetNumSceneryPassRecords();
const SceneryPassRecord* GetSceneryPassRecord(int i);
void ClearSceneryPassRecords();

int IsInTable(short* table, int count, int value);
int ToggleIsInTable(short* table, int count, int capacity, int value);
