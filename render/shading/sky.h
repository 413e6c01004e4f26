// The sky: a dome model that follows the camera in every view that shows
// the sky, a smaller copy for the environment-map faces and a flattened pair
// for the road's specular views, each on its own solid of the track.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class View;
class eModel;

constexpr u32 kSkydomeSolidHash = 0xBE43EDBB;    // "SKYDOME"
constexpr u32 kSkySpecularSolidHash = 0x90F70174; // "SKY_SPECULAR"
constexpr const char* kSkydomeEnvmapSolidName = "SKYDOME_ENVMAP_XENON";

// Never destroyed: they are unlinked from the model lists at exit instead.
extern eModel &SkydomeModel, &SkydomeEnvmapModel, &SkySpecularModel;
extern int DrawSky, DrawSkyEnvMap;
extern int layerEnum;       // -1: every layer
extern int deblayer[5];     // per layer: 0 leaves it out
extern float MainSkyScale;  // 1.0; the start-up sets 0.84
extern float EventSkyRotation; // degrees
extern int EventSkyStyle, EventEnvMapSkyStyle;
extern int SkyRoadIsWet;    // the reflection views draw the sky's mirrored layer
extern u32 BaseSkyHash[10], SkyHash[10];

// Connects the model to the solid of that name: 0 without the sky or the
// solid, 1 when connected (or already); the placement becomes identity.
int SkyInitModel(eModel* model, bMatrix4* placement, u32 nameHash);
void NotifySkyUnloader();
void SetEventSkySettings(int style, int envMapStyle, float rotation);
void SetSkyRotation(float degrees);
void SetPlatformSkyScale(float scale);
void SetSkyStyleHashes();

// The sky dome of a layer: 1 player views, 3 environment-map faces and other
// views, 4 the wet road's reflection; 0 and 2 draw nothing.
void StuffSkyLayer(View* view, int layer);
// The specular sky: two flattened copies above and below the camera, turned
// to the sun's heading.
void StuffSpecular(View* view);
// The layer (or the specular sky) the view shows.
void eRenderSky(View* view);
