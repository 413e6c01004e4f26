// The dynamic environment map: six face cameras at one point near the
// player's car looking along the axes, the schedule of which faces are drawn
// each frame, the matrix car lighting orients reflections with, and the
// depth look-up texture of the depth-intensity pass.
#pragma once
#include "foundation/math/bvector.h"
#include "sim/iface/camera.h"

class eView;
struct TextureInfo;

class eEnvMap {
public:
    // Places the face cameras at centre, turned with the heading from -> centre.
    void UpdateCameras(const bVector3* from, const bVector3* centre);

    eView* mFaceViews[6] = {};
    Camera mFaceCameras[6];
};

// Face e's look direction and up vector.
extern const bVector3 EnvMapFaceDirection[6], EnvMapFaceUp[6];
// The periods of schedule 0 (every face every step) and 1 (face k at step k).
extern const int EnableEnvMapFacesNum[2];
extern bMatrix4 hack_man_matrix;

eEnvMap* eGetEnvMap();
// Nothing until the graphics are up; then the sphere map and the face views.
void eInitEnvMap();
void eDisplayEnvRenderTargets(eView* view);
// The face cameras for the frame: at the anchor of view 1's camera mover (else
// view 1's look-at point), turned with the heading from view 1's camera.
void eUpdateEnvMapCameras();

// 8-bit intensity of a 16-bit depth given as its two bytes.
u8 CalcDepthLookup2D(unsigned char high, unsigned char low);
extern u8 FogCurve[256];
extern u8* DepthLookup2DTextureBuffer;
extern TextureInfo* mDepthLookup2DTextureInfo;
// Builds the look-up texture from FogCurve (as the colour-curve set-up left it).
void InitDepthLookup2DTexture();
