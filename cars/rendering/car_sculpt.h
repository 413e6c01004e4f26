// Body sculpting on the render side: zone amounts turned into morph weights
// (with split sliders that drive two shapes), the wind-tunnel preview, and
// the white outline of the zone being edited, drawn over a front-end car.
#pragma once
#include "cars/data/auto_sculpt.h"
#include "foundation/math/bvector.h"
#include "render/assets/solid.h"

class CarRenderInfo;
class View;
struct TextureInfo;

// The wind-tunnel slot drawing shows (0: none); set by the sculpt's wind-tunnel preview.
extern int DrawWindTunnel;
// Type 0 is WINDTUNNEL_TYPE1, 9 WINDTUNNEL_TYPE10, 1 to 8 TYPE2 to TYPE9;
// anything else names a slot that holds no wind-tunnel model.
int GetRenderWindTunnelSlotID(int type);
// The region the garage edits for a part in that slot (17 for slots without one).
int GetAutosculptRegionFromCarSlotID(int slot);

// The blend amounts of one region; amount k weights morph record k + 1.
class AutoSculptMorphState {
public:
    static constexpr int kNumAmounts = AutoSculptRegion::kNumZones;
    static constexpr u32 kComplexTargetKey = 0x87557E1E; // "COMPLEXTARGET"

    explicit AutoSculptMorphState(const AutoSculptRegion& region);
    float operator[](int k) const { return k >= 0 && k < kNumAmounts ? mAmounts[k] : 0.0f; }

    // Marks the region complex when its part says so, and splits its slider.
    void ManageComplexTarget(const AutoSculptRegion& region, int r, const RideInfo* ride);
    void ConvertComplexTarget(const AutoSculptRegion& region, int r, const int* table, int split);
    static int GetHighlightZone(int region, int zone);
    static float GetDefaultBlendAmnt(int region, int zone);
    static bool IsTuner(const RideInfo*) { return false; }

    // Set while posing; rewritten by every pose.
    static inline u8 mComplexTarget[AutoSculpt::kNumRegions] = {};

private:
    float mAmounts[kNumAmounts];
};

// A screen point of the outline strip.
struct SculptOutlinePoint {
    float x, y, z, w;
};

// The outline of the zone being edited, one per car render state.
class AutoSculptRender {
public:
    // Points built at once per edge list; a longer list is drawn in pieces.
    static constexpr int kMaxOutlinePoints = 500;

    AutoSculptRender() = default;
    AutoSculptRender(const AutoSculptRender&) = delete;
    AutoSculptRender& operator=(const AutoSculptRender&) = delete;

    void Init(CarRenderInfo* info);
    void DeInit();
    bool IsInitialised() const { return mInitialised != 0; }
    // The loaded solid of the region's model index, null when none is loaded.
    eSolid* GetSolid(int region, int index) const;

    void RenderHighlight(View* view, const bMatrix4* body, CarRenderInfo* info);
    int RenderSelectionSet(View* view, const bMatrix4* matrix, CarRenderInfo* info, const eSolid* shape,
                           const eSolidSelectionHeader* set);
    // The quads built (the colour and width are fixed: white, about 2.5 screen
    // units); drawn when there is a view.
    int RenderEdgeLists(View* view, const bMatrix4* matrix, const eSolid* shape, const eSolidSelectionHeader* set,
                        unsigned colour, float width);
    static void CalcScreenPos(const bMatrix4* matrix, const View* view, const eSolid* shape, const u8* edge,
                              SculptOutlinePoint* a, SculptOutlinePoint* b);
    // The offset from a joint to the strip's edge: along the bisector of d1
    // and d2, about 2.5 long, longer at sharp joints but never above 10.
    static bVector2 CalcBisector(const bVector2& d1, const bVector2& d2);
    void DebugCopyMorphTarget(CarRenderInfo*) {}

    // Copies the last draw took.
    s32 mHighlightRegion = 0, mHighlightZone = 0;
    u8 mHighlightEnabled = 0, mHighlightRenderAllEnabled = 0;

private:
    // The names of the shapes bound when this was set up, looked up when
    // drawn: model handles would tie the render state into the model lists,
    // which own and free what is left in them at exit, and a render state
    // may still be alive then.
    u32 mModelHashes[AutoSculpt::kNumPoseHashes] = {};
    u8 mInitialised = 0;
    CarRenderInfo* mCarRenderInfo = nullptr;
    TextureInfo* mSelectionTexture = nullptr;
    View* mView = nullptr;
};
