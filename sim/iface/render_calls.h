// The calls the simulation core makes into the renderer: the render
// connections once a frame and the cameras of the player views. Installed from
// statics above the core; an entry left empty is skipped.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"

namespace UMath {
struct Vector3;
}
struct bMatrix4;
class WorldModel;
class SpaceNode;
struct TextureInfo;

namespace Sim {

struct RenderCalls {
    void (*mUpdateRenderConns)(float time) = nullptr; // RenderConn::UpdateServices
    // The first camera mover of a view (View::sViews[view], an EVIEW_ID): its
    // camera's render-space position and the first word of its anchor (0
    // without one). False when the view has no camera mover.
    bool (*mGetViewCamera)(int view, UMath::Vector3& renderPosition, u32& anchor) = nullptr;
    // The car slot a part name (stringhash32) names, -1 for none: the bit the
    // car service packet hides it by.
    int (*mCarSlotOfPartName)(u32 partName) = nullptr;
    // SetOverRideRainIntensity: 0..1 forces the rain to that intensity, below 0 lets the weather decide.
    void (*mSetRainIntensityOverride)(float intensity) = nullptr;
    // VehicleRenderConn::HandleEvent on the render connection of the car with
    // this world id (0 missed shift, 1 perfect shift, 2 perfect launch, 3 shift
    // up, 4 shift down); false, doing nothing, when the car has none.
    bool (*mVehicleRenderEvent)(u32 worldID, int event) = nullptr;
    // A world model of the model this name hash names, unplaced and hidden
    // until placed; null when the model is not loaded or no slot is free.
    WorldModel* (*mCreateWorldModel)(u32 modelHash) = nullptr;
    // Shows it at this render-space matrix.
    void (*mPlaceWorldModel)(WorldModel* model, const bMatrix4& matrix) = nullptr;
    void (*mDeleteWorldModel)(WorldModel* model) = nullptr;
    // A cinematic's character: a world model the node places, slot i from
    // hashes[i] when not 0 (i = 0 to 3), drawn with the extra render flags;
    // null when no slot is free.
    WorldModel* (*mCreateNodeWorldModel)(SpaceNode* node, const u32* hashes, u32 extraRenderFlags) = nullptr;
    void (*mSetWorldModelEnabled)(WorldModel* model, bool on) = nullptr;
    // GetTextureInfo(hash, true, false): the loaded texture, null when none.
    TextureInfo* (*mGetTexture)(u32 nameHash) = nullptr;
    // A textured quad in the world (render axes, identity matrix), corners in
    // order with texture coordinates (0,0), (1,0), (1,1), (0,1), every corner
    // in the colour (0xRRGGBBAA, 128 full intensity); view is an eView.
    void (*mRenderWorldQuad)(void* view, TextureInfo* texture, const float (*corners)[3], u32 colour) = nullptr;
    // The cinematic flood light's pool: gFloodLightSize and gFloodLightColour.
    void (*mGetFloodLight)(float& size, u32& colour) = nullptr;
    // FacePixelation::SetLocation: the world place (render axes) to pixelate.
    void (*mSetFacePixelationLocation)(const float* position) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit RenderCalls gRenderCalls;

} // namespace Sim
