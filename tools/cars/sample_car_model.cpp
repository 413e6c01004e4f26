// The sample car's shape as solids: each panel a quad (or a fan) with its
// outward normal, texture and light material.
#include "tools/cars/sample_car_model.h"
#include "tools/cars/sample_car_render.h"

#include "render/assets/solid_format.h"

#include <algorithm>
#include <cmath>

namespace kltools {

namespace {

struct ShapePoint {
    float x, y, z;
};
ShapePoint ShapeMinus(const ShapePoint& a, const ShapePoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
ShapePoint ShapeCross(const ShapePoint& a, const ShapePoint& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float ShapeDot(const ShapePoint& a, const ShapePoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr uint16_t kLitPanel = StripFlag::kCarLit | StripFlag::kEnvMapAllowed;
// Lit panels need their normals, and 8-bit colours indexed a second time as
// colour 1: the front end's per-vertex car lighting writes RGBA8 arrays and
// puts its specular value and environment colour in colour 1. Its 16-bit
// positions (1/2048 m, +-16 m) hold a car.
constexpr uint8_t kLitVertexFormat = 2;

// Collects a solid's panels; textures and materials are numbered as first named.
class PanelBuilder {
public:
    PanelBuilder(SolidDesc& s, const ShapePoint& centre) : mSolid(s), mCentre(centre) {
        s.mVertices.clear();
        s.mStrips.clear();
        s.mTextures.clear();
        s.mLightMaterials.clear();
        s.mVertexFormat = kLitVertexFormat;
    }

    // A convex polygon, corners in order round its edge, facing away from the centre.
    // `uv`, when given, places every corner at that one texel (a panel of one colour of a larger image).
    void Polygon(const std::vector<ShapePoint>& corners, const std::string& texture, const std::string& material,
                 const float* uv = nullptr) {
        if (corners.size() < 3) return;
        ShapePoint n = ShapeCross(ShapeMinus(corners[1], corners[0]), ShapeMinus(corners[2], corners[0]));
        ShapePoint mid{0, 0, 0};
        for (const ShapePoint& c : corners) mid.x += c.x, mid.y += c.y, mid.z += c.z;
        const float k = 1.0f / float(corners.size());
        mid = {mid.x * k, mid.y * k, mid.z * k};
        if (ShapeDot(n, ShapeMinus(mid, mCentre)) < 0.0f) n = {-n.x, -n.y, -n.z};
        const float len = std::sqrt(ShapeDot(n, n));
        if (len > 0.0f) n = {n.x / len, n.y / len, n.z / len};
        // Texture coordinates across the polygon's own extent.
        ShapePoint lo = corners[0], hi = corners[0];
        for (const ShapePoint& c : corners) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        }
        auto span = [](float v, float a, float b) { return b > a ? (v - a) / (b - a) : 0.0f; };
        const bool sideways = std::fabs(n.y) >= std::fabs(n.x) && std::fabs(n.y) >= std::fabs(n.z);
        const uint16_t base = uint16_t(mSolid.mVertices.size());
        for (const ShapePoint& c : corners) {
            SolidVertexDesc v;
            v.mPosition[0] = c.x, v.mPosition[1] = c.y, v.mPosition[2] = c.z;
            v.mNormal[0] = n.x, v.mNormal[1] = n.y, v.mNormal[2] = n.z;
            v.mUV[0] = sideways ? span(c.x, lo.x, hi.x) : span(c.y, lo.y, hi.y);
            v.mUV[1] = std::fabs(n.z) > 0.7f ? span(c.x, lo.x, hi.x) : span(c.z, lo.z, hi.z);
            if (uv) v.mUV[0] = uv[0], v.mUV[1] = uv[1];
            mSolid.mVertices.push_back(v);
        }
        // A fan as a strip: 0, 1, n-1, 2, n-2, ...
        std::vector<uint16_t> order;
        size_t a = 1, b = corners.size() - 1;
        order.push_back(0);
        while (a <= b) {
            order.push_back(uint16_t(a++));
            if (a <= b) order.push_back(uint16_t(b--));
        }
        std::vector<uint16_t> strip, reversed;
        for (uint16_t i : order) strip.push_back(uint16_t(base + i));
        // The other winding: the same strip with its first two swapped (and a repeat when that flips parity).
        reversed = strip;
        std::swap(reversed[0], reversed[1]);
        // A panel with no material of its own is drawn as the world is.
        const uint8_t t = Index(mSolid.mTextures, texture);
        const uint8_t m = material.empty() ? kSolidNoTexture : Index(mSolid.mLightMaterials, material);
        const uint16_t flags = material.empty() ? 0 : kLitPanel;
        mSolid.mStrips.push_back({.mIndices = strip, .mTexture0 = t, .mLightMaterial = m, .mFlags = flags});
        mSolid.mStrips.push_back({.mIndices = reversed, .mTexture0 = t, .mLightMaterial = m, .mFlags = flags});
    }
    void Quad(const ShapePoint& a, const ShapePoint& b, const ShapePoint& c, const ShapePoint& d, const std::string& texture,
              const std::string& material, const float* uv = nullptr) {
        Polygon({a, b, c, d}, texture, material, uv);
    }

    void Bounds() {
        if (mSolid.mVertices.empty()) return;
        for (int c = 0; c < 3; ++c) mSolid.mMin[c] = mSolid.mMax[c] = mSolid.mVertices[0].mPosition[c];
        for (const SolidVertexDesc& v : mSolid.mVertices)
            for (int c = 0; c < 3; ++c) {
                mSolid.mMin[c] = std::min(mSolid.mMin[c], v.mPosition[c]);
                mSolid.mMax[c] = std::max(mSolid.mMax[c], v.mPosition[c]);
            }
    }

private:
    static uint8_t Index(std::vector<std::string>& names, const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return uint8_t(i);
        names.push_back(name);
        return uint8_t(names.size() - 1);
    }
    SolidDesc& mSolid;
    ShapePoint mCentre;
};

constexpr const char kGlass[] = "WINDOW_FRONT", kHubMaterial[] = "MAGSILVER",
                     kTyreMaterial[] = "RUBBER", kLampMaterial[] = "CARLIGHTS";

void BuildBody(SolidDesc& s, const std::string& base, const SampleCarShape& k) {
    const std::string skin = base + "_SKIN1";
    const float L = k.mHalfLength, W = k.mHalfWidth, z0 = k.mSill;
    PanelBuilder b(s, {0.0f, 0.0f, 0.5f * (z0 + k.mBelt)});
    // The lower body: flat sides, a bonnet sloping down to the nose, a level boot.
    const float nose = k.mBonnet, tail = k.mBelt, cowl = k.mBelt; // tops at the nose, the tail and the cabin's foot
    const float xf = k.mCabinFoot[1], xr = k.mCabinFoot[0];
    for (float y : {W, -W})
        b.Polygon({{L, y, z0}, {L, y, nose}, {xf, y, cowl}, {xr, y, tail}, {-L, y, tail}, {-L, y, z0}}, skin,
                  kSampleCarPaintMaterial);
    b.Quad({L, -W, z0}, {L, W, z0}, {L, W, nose}, {L, -W, nose}, skin, kSampleCarPaintMaterial);       // nose
    b.Quad({-L, -W, z0}, {-L, W, z0}, {-L, W, tail}, {-L, -W, tail}, skin, kSampleCarPaintMaterial);   // tail
    b.Quad({L, -W, nose}, {L, W, nose}, {xf, W, cowl}, {xf, -W, cowl}, skin, kSampleCarPaintMaterial); // bonnet
    b.Quad({xr, -W, tail}, {xr, W, tail}, {-L, W, tail}, {-L, -W, tail}, skin, kSampleCarPaintMaterial); // boot
    b.Quad({L, -W, z0}, {L, W, z0}, {-L, W, z0}, {-L, -W, z0}, skin, kSampleCarPaintMaterial);       // floor
    // The cabin: glass on its four sloping faces, the roof painted.
    const float R = W - k.mRoofInset, zr = k.mRoof, rf = k.mRoofSpan[1], rr = k.mRoofSpan[0];
    b.Quad({xf, -W, cowl}, {xf, W, cowl}, {rf, R, zr}, {rf, -R, zr}, kGlass, kSampleGlassMaterial);  // windscreen
    b.Quad({xr, -W, tail}, {xr, W, tail}, {rr, R, zr}, {rr, -R, zr}, kGlass, kSampleGlassMaterial);  // rear window
    for (float side : {1.0f, -1.0f})
        b.Quad({xr, side * W, tail}, {xf, side * W, cowl}, {rf, side * R, zr}, {rr, side * R, zr}, kGlass, kSampleGlassMaterial);
    b.Quad({rf, -R, zr}, {rf, R, zr}, {rr, R, zr}, {rr, -R, zr}, skin, kSampleCarPaintMaterial); // roof
    b.Bounds();
}

// A painted flat triangle facing up, drawn in both windings by one strip.
// Three corners, as the sample's other small parts have, so the car's
// models take as long to load as they did.
void BuildPaintedTriangle(SolidDesc& s, const std::string& base, const float (&corners)[3][3]) {
    s.mVertices.clear();
    for (const auto& c : corners) {
        SolidVertexDesc v;
        for (int i = 0; i < 3; ++i) v.mPosition[i] = c[i];
        v.mNormal[0] = 0.0f, v.mNormal[1] = 0.0f, v.mNormal[2] = 1.0f;
        v.mUV[0] = c[1] > 0.0f ? 1.0f : 0.0f, v.mUV[1] = c[0] > corners[0][0] ? 1.0f : 0.0f;
        s.mVertices.push_back(v);
    }
    s.mTextures = {base + "_SKIN1"};
    s.mLightMaterials = {kSampleCarPaintMaterial};
    s.mVertexFormat = kLitVertexFormat;
    // One strip, both windings: the triangle and its reverse.
    s.mStrips = {{.mIndices = {0, 1, 2, 0}, .mTexture0 = 0, .mLightMaterial = 0, .mFlags = kLitPanel}};
    for (int i = 0; i < 3; ++i) {
        s.mMin[i] = std::min({corners[0][i], corners[1][i], corners[2][i]});
        s.mMax[i] = std::max({corners[0][i], corners[1][i], corners[2][i]});
    }
}

// The front bumper: a painted splitter under the nose whose tip stands a
// few centimetres proud; sculpting pulls the tip (and more) out where the
// camera sees it.
void BuildFrontBumper(SolidDesc& s, const std::string& base, const SampleCarShape& k) {
    const float L = k.mHalfLength, W = k.mHalfWidth, z = k.mSill;
    BuildPaintedTriangle(s, base, {{L, -W, z}, {L, W, z}, {L + k.mBumperDepth, 0.0f, z}});
}

// The hood: a painted panel just above the bonnet, wide at the nose and
// narrowing to a point short of the windscreen. Sculpting pushes its nose
// out past the car's, its side out or its point up off the bonnet.
void BuildHood(SolidDesc& s, const std::string& base, const SampleCarShape& k) {
    const float L = k.mHalfLength, W = k.mHalfWidth - k.mHoodInset, lift = k.mHoodLift;
    const float tip = k.mCabinFoot[1] + k.mHoodInset;
    // The bonnet's height at the point: it rises from the nose to the cabin's foot.
    const float rise = (k.mBelt - k.mBonnet) * (L - tip) / (L - k.mCabinFoot[1]);
    BuildPaintedTriangle(s, base, {{L, -W, k.mBonnet + lift}, {L, W, k.mBonnet + lift}, {tip, 0.0f, k.mBonnet + rise + lift}});
}

// The roof scoop: a painted panel on the roof, its mouth across the roof's
// front edge a little raised, narrowing to a point at its back. Sculpting
// pushes its mouth out over the windscreen, its side out or its mouth up.
void BuildRoofScoop(SolidDesc& s, const std::string& base, const SampleCarShape& k) {
    const float front = k.mRoofSpan[1], back = k.mRoofSpan[0] + k.mHoodInset, W = k.mScoopHalfWidth;
    const float z = k.mRoof + k.mHoodLift, mouth = z + k.mScoopMouth;
    BuildPaintedTriangle(s, base, {{front, -W, mouth}, {front, W, mouth}, {back, 0.0f, z}});
}

// A right-hand wheel about the y axis: the tread round it, the hub facing out
// (-y). One texture, the wheel's face (SampleCarWheelTexels): the caps show
// all of it, the tread only its rubber rim.
void BuildWheel(SolidDesc& s, const std::string& base, const SampleCarShape& k) {
    const float rubber[2] = {0.03f, 0.03f};
    const std::string tyre = base + "_WHEEL";
    const float r = k.mWheelRadius, h = 0.5f * k.mWheelWidth;
    const int n = std::max(k.mWheelSegments, 3);
    PanelBuilder b(s, {0.0f, 0.0f, 0.0f});
    std::vector<ShapePoint> outer, inner;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const float x = r * std::cos(a), z = r * std::sin(a);
        outer.push_back({x, -h, z});
        inner.push_back({x, h, z});
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        b.Quad(outer[i], inner[i], inner[j], outer[j], tyre, kTyreMaterial, rubber);
    }
    b.Polygon(outer, tyre, kHubMaterial);
    b.Polygon(inner, tyre, kHubMaterial);
    b.Bounds();
}

// A lamp: a small quad just proud of the nose (head lamps) or the tail (brake lamps) on its side.
void BuildLamp(SolidDesc& s, const std::string& texture, bool front, bool left, const SampleCarShape& k) {
    const float x = front ? k.mHalfLength + 0.01f : -k.mHalfLength - 0.01f;
    const float y0 = (left ? 1.0f : -1.0f) * (k.mHalfWidth - 0.08f), y1 = (left ? 1.0f : -1.0f) * (k.mHalfWidth - 0.36f);
    const float top = front ? k.mBonnet - 0.04f : k.mBelt - 0.04f, bottom = top - 0.14f;
    PanelBuilder b(s, {0.0f, 0.0f, 0.5f * (top + bottom)});
    b.Quad({x, y0, bottom}, {x, y1, bottom}, {x, y1, top}, {x, y0, top}, texture, kLampMaterial);
    b.Bounds();
}

} // namespace

bool BuildSampleCarPart(SolidDesc& s, const std::string& part, const std::string& base, const SampleCarShape& shape) {
    if (part == "BODY") BuildBody(s, base, shape);
    else if (part == "BUMPER_FRONT") BuildFrontBumper(s, base, shape);
    else if (part == "HOOD") BuildHood(s, base, shape);
    else if (part == "ROOFSCOOP") BuildRoofScoop(s, base, shape);
    else if (part == "WHEEL" || part == "WHEEL_REAR") BuildWheel(s, base, shape);
    else if (part == "HEADLIGHT_LEFT" || part == "HEADLIGHT_RIGHT")
        BuildLamp(s, base + "_KIT00_HEADLIGHT_ON", true, part == "HEADLIGHT_LEFT", shape);
    else if (part == "BRAKELIGHT_LEFT" || part == "BRAKELIGHT_RIGHT")
        BuildLamp(s, base + "_KIT00_BRAKELIGHT_OFF", false, part == "BRAKELIGHT_LEFT", shape);
    else return false;
    return true;
}

std::vector<uint8_t> SampleCarWheelTexels() {
    std::vector<uint8_t> texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int ring = std::min(std::min(x, 7 - x), std::min(y, 7 - y)); // 0 at the edge
            const uint32_t rgb = ring < 2 ? kSampleTyreColour : kSampleHubColour;
            texels.insert(texels.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
        }
    return texels;
}

void BuildSampleCarPlate(SolidDesc& s, const std::string& texture) {
    PanelBuilder b(s, {0.0f, 0.0f, -1.0f});
    b.Quad({-0.06f, -0.26f, 0.0f}, {-0.06f, 0.26f, 0.0f}, {0.06f, 0.26f, 0.0f}, {0.06f, -0.26f, 0.0f}, texture, "");
    b.Bounds();
}

} // namespace kltools
