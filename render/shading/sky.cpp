// The sky dome in each view, the environment-map copy and the specular sky.
#include "render/shading/sky.h"

#include "foundation/base/name_hash.h"
#include "render/assets/solid.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_hooks.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "render/shading/sun_and_sky.h"
#include "render/world_effects.h"
#include "sim/iface/camera.h"
#include "sim/iface/view_id.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Draws the sky by hanging dome models on the camera of each view that shows it. NotifySkyLoader
// binds the three models to their solids once those are present, and a model can be bound again
// later without harm. During a frame eRenderSky chooses by view ID between StuffSkyLayer and
// StuffSpecular, which build a matrix from the camera position, the scale and a turn, then submit
// it with the sky flag. EnableSky gates both the binding and the drawing, while the style and
// rotation globals set through SetEventSkySettings are read when needed.
alignas(eModel) unsigned char sModelStorage[3][sizeof(eModel)];
} // namespace
eModel& SkydomeModel = *::new (sModelStorage[0]) eModel;
eModel& SkydomeEnvmapModel = *::new (sModelStorage[1]) eModel;
eModel& SkySpecularModel = *::new (sModelStorage[2]) eModel;
int DrawSky = 1, DrawSkyEnvMap = 1;
int layerEnum = -1;
int deblayer[5] = {1, 1, 1, 1, 1};
float MainSkyScale = 1.0f;
float EventSkyRotation = 0.0f;
int EventSkyStyle = 1, EventEnvMapSkyStyle = 1;
int SkyRoadIsWet = 0;
// Slots go in equal pairs: layer n fills 2(n-1) and 2(n-1)+1, and the environment map fills 8 and
// 9.
u32 BaseSkyHash[10], SkyHash[10];

namespace {
bMatrix4 sSkydomePlacement, sSkydomeEnvmapPlacement, sSkySpecularPlacement;
int sSkyNotices = 0;
int sLastStyle = -1, sLastEnvMapStyle = -1;
bool sSkyTexturesLoaded = false;

// Identity with its translation at the camera's position.
bool CameraMatrix(View* view, bMatrix4* m) {
    // On false the matrix is left untouched, so callers have to return before using it.
    const Camera* cam = view ? view->GetCamera() : nullptr;
    if (!cam) return false;
    bIdentity(m);
    const bVector3& p = cam->GetPosition();
    (*m)[3] = bVector4(p.x, p.y, p.z, 1.0f);
    return true;
}

void ScaleDiagonal(bMatrix4* m, float s) {
    for (int i = 0; i < 3; ++i) m->Rows()[i][i] *= s;
}
} // namespace

// The notice is counted even with the sky switched off. Results are ignored on purpose of
// repetition: a model whose solid is not there yet stays unbound, and a later notice tries it
// again while bound ones are skipped.
void NotifySkyLoader() {
    ++sSkyNotices;
    if (!EnableSky) return;
    SkyInitModel(&SkydomeModel, &sSkydomePlacement, kSkydomeSolidHash);
    SkyInitModel(&SkydomeEnvmapModel, &sSkydomeEnvmapPlacement, bStringHash(kSkydomeEnvmapSolidName));
    SkyInitModel(&SkySpecularModel, &sSkySpecularPlacement, kSkySpecularSolidHash);
}
int GetNumSkyNotices() { return sSkyNotices; }

void NotifySkyUnloader() {
    SkydomeModel.UnInit();
    SkydomeEnvmapModel.UnInit();
    SkySpecularModel.UnInit();
}

// The bound check comes first so that a second call neither runs Init again nor resets the
// placement. The solid is looked up before Init, so a missing one leaves the model as it was. The
// exit handler is registered once, at the first successful binding.
int SkyInitModel(eModel* model, bMatrix4* placement, u32 nameHash) {
    if (!EnableSky) return 0;
    if (model->GetSolid()) return 1;
    if (!eFindSolid(nameHash)) return 0;
    model->Init(nameHash);
    // The model lists delete what is still linked when they are destroyed at
    // exit; the sky's handles are not theirs, so they leave the lists first.
    static const bool sUnlinkAtExit = (std::atexit(&NotifySkyUnloader), true);
    (void)sUnlinkAtExit;
    // The scenery places no sky instance on this host, so nothing of the
    // scenery's needs switching off and the placement stays identity.
    bIdentity(placement);
    return 1;
}

void SetSkyRotation(float degrees) { EventSkyRotation = degrees; }
void SetPlatformSkyScale(float scale) { MainSkyScale = scale; }

// Reads the event style globals, so they have to be set first. With style 7 and n = 2 the names
// are SKY_STYLE1_LAYER2 for the base and SKY_STYLE_07_LAYER2 for the event, both stored in slots 2
// and 3.
void SetSkyStyleHashes() {
    char name[48];
    for (int n = 1; n <= 4; ++n) {
        std::snprintf(name, sizeof(name), "SKY_STYLE1_LAYER%d", n);
        BaseSkyHash[2 * (n - 1)] = BaseSkyHash[2 * (n - 1) + 1] = bStringHash(name);
        std::snprintf(name, sizeof(name), "SKY_STYLE_%02d_LAYER%d", EventSkyStyle, n);
        SkyHash[2 * (n - 1)] = SkyHash[2 * (n - 1) + 1] = bStringHash(name);
    }
    BaseSkyHash[8] = BaseSkyHash[9] = bStringHash("GL_SKY_STYLE1ENVMAP_01_D");
    std::snprintf(name, sizeof(name), "SKY_STYLE_%02d_ENVMAP", EventEnvMapSkyStyle);
    SkyHash[8] = SkyHash[9] = bStringHash(name);
}

void SetEventSkySettings(int style, int envMapStyle, float rotation) {
    EventSkyStyle = style;
    EventEnvMapSkyStyle = envMapStyle;
    EventSkyRotation = rotation;
    // The style textures are swapped only once loaded; nothing here streams
    // them, so the dome draws with the textures its solid names.
    if ((style != sLastStyle || envMapStyle != sLastEnvMapStyle) && sSkyTexturesLoaded) SetSkyStyleHashes();
    sLastStyle = style;
    sLastEnvMapStyle = envMapStyle;
}

void StuffSkyLayer(View* view, int layer) {
    if (!EnableSky || !view) return;
    // Without a hook the state counts as 0 and the sky is drawn.
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    if (state == 4 || state == 5) return;
    if (layerEnum >= 0 && layerEnum != layer) return;
    // The range test stands before the deblayer lookup, so an out-of-range layer never indexes the
    // array.
    if (layer < 0 || layer > 4 || !deblayer[layer] || layer == 0 || layer == 2) return;
    bMatrix4 placed;
    if (!CameraMatrix(view, &placed)) return;
    float s = 1.0f, d = 0.0f;
    // Layer 4 is turned upside down by the negative z and lifted 130 units above the camera.
    if (layer == 4) placed.Rows()[2][2] = -1.0f, s = 0.06f, d = 130.0f;
    const int id = view->mID;
    // The range test relies on the environment-map view IDs being consecutive. Their scale
    // replaces whatever the layer chose.
    if (id >= EVIEW_ENVMAP0F && id <= EVIEW_ENVMAP0D) {
        if (!DrawSkyEnvMap) return;
        s = 0.0065f;
    } else if (id == EVIEW_PLAYER1_RVM || id == EVIEW_PLAYER1_PIP) {
        s = 0.015f;
    }
    // The model follows the view ID, not the layer: the anti-alias view arrives with layer 3 yet
    // gets the player dome and MainSkyScale.
    const bool player = id == EVIEW_PLAYER1 || id == EVIEW_PLAYER2 || id == EVIEW_ANTI_ALIAS;
    if (player && !DrawSky) return;
    bMatrix4* m = eFrameMallocMatrix(1);
    if (!m) return;
    ScaleDiagonal(&placed, player ? MainSkyScale * s : s);
    placed.Rows()[3][2] += d;
    bMatrix4 r;
    // Degrees become a 16-bit angle with 65536 to the full turn: 90 gives 16384, and -90 gives
    // -16384, which wraps to 49152. The product has to fit an int, so the rotation must stay
    // within about 32767 degrees either way.
    eCreateRotationZ(&r, u16(int(int(65536.0f * EventSkyRotation) / 360)));
    eMulMatrix(m, &r, &placed);
    eViewPlatInterface::Render(view, player ? &SkydomeModel : &SkydomeEnvmapModel, m, nullptr, RenderFlag::kSky);
}

void StuffSpecular(View* view) {
    if (!EnableSky || !view) return;
    if (view->mID != EVIEW_PLAYER1_SPECULAR && view->mID != EVIEW_PLAYER2_SPECULAR) return;
    bMatrix4 base;
    if (!CameraMatrix(view, &base)) return;
    bMatrix4* m = eFrameMallocMatrix(2);
    if (!m) return;
    const bVector4& d = *SunAndSky::Get().GetSunDirection();
    // side = up x d, front = side x up: the sun's heading on the ground, not normalised.
    const bVector3 side(-d.y, d.x, 0.0f);
    // Front works out as (d.x, d.y, 0). Both axes have the length of the sun direction's ground
    // part, so a part of length 0.5 halves the width of the copies.
    const bVector3 front(side.y, -side.x, 0.0f);
    bMatrix4 r;
    r[0] = bVector4(front.x, front.y, front.z, 0.0f);
    r[1] = bVector4(side.x, side.y, side.z, 0.0f);
    r[2] = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    r[3] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    for (int k = 0; k < 2; ++k) {
        // Each copy starts from the unshifted base, so the offsets do not add up. With the camera
        // at height 10 the mirrored copy sits at 60 and the upright one at -40.
        bMatrix4 placed = base;
        placed.Rows()[0][0] = placed.Rows()[1][1] = 0.06f;
        placed.Rows()[2][2] = k == 0 ? -0.06f : 0.06f;
        placed.Rows()[3][2] += k == 0 ? 50.0f : -50.0f;
        eMulMatrix(&m[k], &r, &placed);
        eViewPlatInterface::Render(view, &SkySpecularModel, &m[k], nullptr, RenderFlag::kSky);
    }
}

// A reflection view on a dry road draws no sky at all; it does not fall through to layer 3, which
// serves the remaining views.
void eRenderSky(View* view) {
    if (!view) return;
    const int id = view->mID;
    if (id == EVIEW_PLAYER1_SPECULAR || id == EVIEW_PLAYER2_SPECULAR) StuffSpecular(view);
    else if (id == EVIEW_PLAYER1 || id == EVIEW_PLAYER2) StuffSkyLayer(view, 1);
    else if (id == EVIEW_PLAYER1_REFLECTION || id == EVIEW_PLAYER2_REFLECTION) {
        if (SkyRoadIsWet) StuffSkyLayer(view, 4);
    } else StuffSkyLayer(view, 3);
}
