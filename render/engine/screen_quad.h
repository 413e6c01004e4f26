// The one quad primitive of everything that is not a model (screen effects,
// front-end widgets and text, sun and flares, skid marks, sprites, the racing
// line), drawn with one of twelve screen-quad modes.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

struct TextureInfo;
class View;

struct ePoly {
    float mCorners[4][4]; // x, y, z in a 16-byte slot each
    float mUV[4][2];
    float mUV1[4][2];
    u32 mColours[4]; // 0xRRGGBBAA; 128 is full intensity for the doubling set-ups
    u8 mFlags;       // not read by the drawing code

    ePoly();
};

enum eQuadMode : int {
    QUAD_MOTION_BLUR = 100,
    QUAD_COPY = 101,
    QUAD_DEPTH_RESTORE = 102,
    QUAD_VISUAL_TREATMENT = 103,
    QUAD_MODULATE = 104,
    QUAD_FE_MULTI_TEXTURE = 105,
    QUAD_VERTEX_COLOUR = 106,
    QUAD_ADDITIVE = 107,
    QUAD_SMOKE = 108,
    QUAD_DEPTH_INTENSITY = 109,
    QUAD_INTENSITY_CLIP = 110,
    QUAD_ANTI_ALIAS = 111,
};

// The captures and look-up textures some modes read (null while the capture
// code has made none).
struct eQuadMaps {
    TextureInfo* mMotionBlurCapture = nullptr;    // the colour capture of QSizeI8_Z8
    TextureInfo* mAccumulationCapture = nullptr;  // QSizeAccumulationI8
    TextureInfo* mCurves[3] = {nullptr, nullptr, nullptr}; // the visual treatment's curve textures
    TextureInfo* mSmokeCapture = nullptr;         // EighthSizeI8
    TextureInfo* mDepthLookup = nullptr;          // mDepthLookup2DTextureInfo
    u32 mVisualTreatmentColour = 0;               // 0xRRGGBBAA
};
extern eQuadMaps gQuadMaps;

namespace eViewPlatInterface {
// With the position matrix and projection already loaded; nothing without a quad or a texture.
void Render(View* view, ePoly* poly, TextureInfo* texture, int mode);
// A quad placed in the world: matrix x the view's matrix as position matrix 0.
void Render(View* view, ePoly* poly, TextureInfo* texture, const bMatrix4* matrix, int mode, float);
// Mode 105 whatever the int says; the mask goes on map 1 when given.
void Render(View* view, ePoly* poly, TextureInfo* texture, TextureInfo* mask, int);
inline void FERender(View* view, ePoly* poly, TextureInfo* texture, TextureInfo* mask, int i) { Render(view, poly, texture, mask, i); }
inline void FERender(View* view, ePoly* poly, TextureInfo* texture, int mode) { Render(view, poly, texture, mode); }
void FEBeginBatchRender(int);
void FEEndBatchRender();
} // namespace eViewPlatInterface
