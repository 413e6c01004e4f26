// The sample scenery's prop solids (see scenery_solids.h).
#include "tools/track/scenery_solids.h"

#include <algorithm>

namespace kltools {

// Builds the prop solids out of axis-aligned boxes. AddSolidBox appends five four-vertex strips to
// whatever the solid already holds, so several calls make up one model; SetSolidBounds then
// measures the finished vertices. AppendSceneryPropSolids starts each model with Prop, adds its
// boxes, and at the end bounds them all and moves them into the caller's list.
void AddSolidBox(SolidDesc& s, const float lo[3], const float hi[3], uint8_t texture) {
    struct Face {
        int mAxis;    // the axis the face is normal to
        float mSide;  // -1 or 1
    };
    static constexpr Face kFaces[] = {{0, -1}, {0, 1}, {1, -1}, {1, 1}, {2, 1}};
    for (const Face& f : kFaces) {
        // Taking the axes in cyclic order makes u cross v point along the positive face axis, so
        // the unflipped strip already winds outward on the positive side. For axis 1, u is z and v
        // is x.
        const int u = (f.mAxis + 1) % 3, v = (f.mAxis + 2) % 3;
        SolidStripDesc strip;
        strip.mTexture0 = texture;
        strip.mLightMaterial = 0;
        for (int k = 0; k < 4; ++k) {
            // Strip order: (0,0) (1,0) (0,1) (1,1), flipped on the negative side to keep the winding outward.
            const int a = f.mSide > 0 ? (k & 1) : 1 - (k & 1), b = k >> 1;
            // Corners are not shared between faces, as each face needs its own flat normal; a box
            // therefore costs 20 vertices.
            SolidVertexDesc vert;
            vert.mPosition[f.mAxis] = f.mSide > 0 ? hi[f.mAxis] : lo[f.mAxis];
            vert.mPosition[u] = a ? hi[u] : lo[u];
            vert.mPosition[v] = b ? hi[v] : lo[v];
            vert.mNormal[0] = vert.mNormal[1] = vert.mNormal[2] = 0.0f;
            vert.mNormal[f.mAxis] = f.mSide;
            vert.mUV[0] = float(a);
            // The texture spans every face exactly once whatever its size, with the second
            // coordinate 0 at the high edge of v.
            vert.mUV[1] = float(1 - b);
            // The index is the vertex's place before it is pushed. Counting from the whole solid
            // lets a second box carry on at 20.
            strip.mIndices.push_back(uint16_t(s.mVertices.size()));
            s.mVertices.push_back(vert);
        }
        s.mStrips.push_back(strip);
    }
}

void SetSolidBounds(SolidDesc& s) {
    // Starting from a real vertex rather than zero keeps the origin out of the bounds: the
    // checkpoint marker begins at z 2.6, not 0. An empty solid would be read out of range here.
    for (int c = 0; c < 3; ++c) s.mMin[c] = s.mMax[c] = s.mVertices[0].mPosition[c];
    for (const SolidVertexDesc& v : s.mVertices)
        for (int c = 0; c < 3; ++c) s.mMin[c] = std::min(s.mMin[c], v.mPosition[c]), s.mMax[c] = std::max(s.mMax[c], v.mPosition[c]);
}

namespace {


// Gives a solid a single texture and a single light material, so 0 is the only texture index its
// boxes may pass to AddSolidBox.
SolidDesc Prop(const char* name, const char* texture) {
    SolidDesc s;
    s.mName = name;
    s.mTextures = {texture};
    s.mLightMaterials = {"DEFAULT"};
    s.mVertexFormat = 0;
    return s;
}

} // namespace

void AppendSceneryPropSolids(SolidListDesc* list) {
    using namespace SceneryModelNames;
    // The tree: a trunk and a crown, then the crown alone, then one box.
    SolidDesc tree = Prop(kTree, "GRASS");
    const float trunkLo[3] = {-0.3f, -0.3f, 0.0f}, trunkHi[3] = {0.3f, 0.3f, 3.0f};
    // The crown's corners lie 3.54 m from the origin, which is kTreeRadius; widening it means
    // raising that constant too. The board and the grandstand roof are tied to their radii in the
    // same way.
    const float crownLo[3] = {-2.5f, -2.5f, 3.0f}, crownHi[3] = {2.5f, 2.5f, 8.0f};
    AddSolidBox(tree, trunkLo, trunkHi, 0);
    AddSolidBox(tree, crownLo, crownHi, 0);
    SolidDesc medium = Prop(kTreeMedium, "GRASS");
    AddSolidBox(medium, crownLo, crownHi, 0);
    SolidDesc low = Prop(kTreeLow, "GRASS");
    const float lowLo[3] = {-2.0f, -2.0f, 0.0f};
    AddSolidBox(low, lowLo, crownHi, 0);

    SolidDesc sign = Prop(kSignBoard, "SIGN");
    const float boardLo[3] = {-2.0f, -0.1f, 1.5f}, boardHi[3] = {2.0f, 0.1f, 3.5f};
    AddSolidBox(sign, boardLo, boardHi, 0);

    SolidDesc lamp = Prop(kLampPost, "KERB");
    const float poleLo[3] = {-0.1f, -0.1f, 0.0f}, poleHi[3] = {0.1f, 0.1f, kLampPostHeight};
    AddSolidBox(lamp, poleLo, poleHi, 0);
    SolidMarkerDesc light;
    light.mName = kLampFlareMarkerName;
    // Uses the same constant as the pole's top, so the light stays on the tip if the height
    // changes.
    light.mPosition[2] = kLampPostHeight;
    lamp.mMarkers = {light};

    SolidDesc stand = Prop(kGrandstand, "VERGE");
    const float standLo[3] = {-10.0f, -3.0f, 0.0f}, standHi[3] = {10.0f, 3.0f, 8.0f};
    const float roofLo[3] = {-10.0f, -3.0f, 8.0f}, roofHi[3] = {10.0f, 3.5f, 8.5f};
    AddSolidBox(stand, standLo, standHi, 0);
    AddSolidBox(stand, roofLo, roofHi, 0);
    SolidDesc standLow = Prop(kGrandstandLow, "VERGE");
    // One box from the stand's low corner to the roof's high corner has the same bounds as the
    // two-box model, including the roof's extra 0.5 m in y.
    AddSolidBox(standLow, standLo, roofHi, 0);

    // The knockable props, centred on their origin as their bounds are: a
    // knocked one is drawn about its body's centre.
    SolidDesc cone = Prop(kTrafficCone, "KERB");
    const float* ch = kSampleConeHalfExtentsRender;
    // The origin is the middle, not the base: the cone runs from z -0.38 to 0.38.
    const float coneLo[3] = {-ch[0], -ch[1], -ch[2]}, coneHi[3] = {ch[0], ch[1], ch[2]};
    AddSolidBox(cone, coneLo, coneHi, 0);
    SolidDesc roadSign = Prop(kRoadSign, "SIGN");
    const float* sh = kSampleSignHalfExtentsRender;
    const float roadSignLo[3] = {-sh[0], -sh[1], -sh[2]}, roadSignHi[3] = {sh[0], sh[1], sh[2]};
    AddSolidBox(roadSign, roadSignLo, roadSignHi, 0);
    SolidDesc barrel = Prop(kBarrel, "SIGN");
    const float* bh = kSampleBarrelHalfExtentsRender;
    const float barrelLo[3] = {-bh[0], -bh[1], -bh[2]}, barrelHi[3] = {bh[0], bh[1], bh[2]};
    AddSolidBox(barrel, barrelLo, barrelHi, 0);

    SolidDesc gantry = Prop(kStartGantry, "SIGN");
    const float* gh = kSampleGantryHalfExtentsRender;
    const float gantryLo[3] = {-gh[0], -gh[1], -gh[2]}, gantryHi[3] = {gh[0], gh[1], gh[2]};
    AddSolidBox(gantry, gantryLo, gantryHi, 0);

    // The next checkpoint's marker: a bar floating over the road, under the
    // model hash the race status asks for.
    SolidDesc marker = Prop(kCheckpointMarker, "KERB");
    marker.mNameHash = kCheckpointMarkerHash;
    const float barLo[3] = {-0.3f, -3.0f, 3.5f}, barHi[3] = {0.3f, 3.0f, 4.3f};
    // The stem's top meets the bar's underside at 3.5, and its foot hangs 2.6 m above the origin.
    const float stemLo[3] = {-0.3f, -0.4f, 2.6f}, stemHi[3] = {0.3f, 0.4f, 3.5f};
    AddSolidBox(marker, barLo, barHi, 0);
    AddSolidBox(marker, stemLo, stemHi, 0);

    // A solid missing from this list is built but never added. Bounds are taken before the move,
    // which leaves the local solid without dependable contents.
    for (SolidDesc* s : {&tree, &medium, &low, &sign, &lamp, &stand, &standLow, &cone, &roadSign, &barrel, &gantry, &marker}) {
        SetSolidBounds(*s);
        list->mSolids.push_back(std::move(*s));
    }
}

} // namespace kltools
