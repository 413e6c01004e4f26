// The vinyl placement screen on "FeVinylModify.fng": the pad directions step
// the layer's packed transform by the chosen tool (move, scale, rotate,
// skew) and by the quadrant the garage camera looks from, so "up" follows
// the screen. A burst of moves draws the vinyl fast; after the hold time
// without a move it is drawn at full quality again.
#pragma once
#include "fe/ui/menu_screen.h"

namespace Attrib {
class Collection;
}
class FeGarageMain;
class VinylSelectablePart;

class FeVinylTransform : public MenuScreen {
public:
    static constexpr const char* kPackage = "FeVinylModify.fng";
    enum Tool : int { kMove = 0, kScale = 1, kRotate = 2, kSkew = 3 };
    static constexpr int kNumQuadrants = 5, kNumTools = 4, kNumDirections = 4;
    // Per quadrant, tool and direction (up, down, left, right): the transform
    // type in bits 31-28 and a signed step in bits 27-24.
    struct QuadrantSteps {
        u32 mTools[kNumTools][kNumDirections];
    };
    static const QuadrantSteps stateTable[kNumQuadrants];
    static constexpr u32 kMirrorObject = 0x4530BBA4u, kMirrorString = 0x7A287ED2u, kMirrorOn = 0xD69BA8FAu,
                         kMirrorOff = 0xAA10C778u, kNonDeformableMessage = 0x472A1B35u, kUpdateMessage = 0xC98356BAu;
    static constexpr float kDefaultHoldTime = 3.0f;
    static constexpr float kTicksPerSecond = 4000.0f;

    explicit FeVinylTransform(ScreenConstructorData* data);
    ~FeVinylTransform() override;
    void Setup();
    void SetupForLayer(VinylSelectablePart* part, bool decal);
    void SetMirror(bool on);
    void ToggleMirror();
    void LoadHoldValue();
    void LoadCameraAngles();
    void OnAttributeChange(const Attrib::Collection* collection, u32 key);
    void UpdateCameraState();
    void UpdateTransformState(bool next);
    void HighlightTransform(int tool);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    // The entry's two fields.
    static int EntryType(u32 entry) { return int(s32(entry) >> 28); }
    static int EntryStep(u32 entry) { return int(s32(entry << 4) >> 28); }
    // The quadrant of a camera angle (degrees) for the angle limits.
    static int QuadrantOf(float theta, const float limits[4]);

    // The flow lets go of the part when it leaves the screen.
    void ReleasePart() { mPart = nullptr; }
    VinylSelectablePart* GetPart() const { return mPart; }
    int GetQuadrant() const { return mQuadrant; }
    int GetTool() const { return mTool; }
    int GetToolCount() const { return mToolCount; }
    bool IsMoving() const { return mMoving; }
    bool GetMirrorShown() const { return mMirror; }
    bool IsMirrorToggleShown() const { return mMirrorToggleShown; }
    float GetHoldTime() const { return mHoldTime; }

    static FeVinylTransform* sInstance;

private:
    int mQuadrant = 1;
    int mTool = kMove;
    bool mMirror = false;
    VinylSelectablePart* mPart = nullptr; // not owned
    FeGarageMain* mGarage = nullptr;      // not owned
    float mHoldTime = kDefaultHoldTime;
    float mAngles[4] = {45.0f, 135.0f, 225.0f, 315.0f};
    int mLastMoveTime = 0;
    bool mMoving = false;
    u8 mToolCount = kNumTools;
    bool mDecal = false;
    bool mMirrorToggleShown = false;
};
