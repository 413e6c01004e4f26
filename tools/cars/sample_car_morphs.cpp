// The sample car's sculpt morph data.
#include "tools/cars/sample_car_morphs.h"

#include "foundation/base/name_hash.h"
#include "tools/attrib/sample_vaults.h"

#include <algorithm>
#include <cstdlib>

namespace kltools {

namespace {

// The front bumpers (stock and wide body), the left skirt, the hood and the two roof scoops.
const struct {
    const char* mKit;
    const char* mPart;
} kMorphParts[] = {{"KIT00", "BUMPER_FRONT"}, {"KIT01", "BUMPER_FRONT"}, {"KIT00", "SKIRT_LEFT"},
                   {"KIT00", "HOOD"},         {"KIT00", "ROOFSCOOP"},    {"KIT01", "ROOFSCOOP"}};

// Splits "<TYPE>_<KIT>_<PART>[_T<n>]_<LOD>" of the sample car: the stem up to
// the part, the target (-1 for the sculpted model itself) and the LOD letter.
bool Split(const std::string& name, std::string* stem, int* target, char* lod) {
    const std::string type = std::string(kSampleCarTypeName) + "_KIT";
    if (name.compare(0, type.size(), type) != 0 || name.size() < type.size() + 5 || name[name.size() - 2] != '_')
        return false;
    *lod = name.back();
    std::string rest = name.substr(0, name.size() - 2);
    *target = -1;
    const size_t t = rest.rfind("_T");
    const bool numbered = t != std::string::npos && t + 2 < rest.size() &&
                          rest.find_first_not_of("0123456789", t + 2) == std::string::npos;
    if (numbered) {
        *target = std::atoi(rest.c_str() + t + 2);
        rest.resize(t);
    }
    const size_t part = type.size() + 3; // "<TYPE>_KIT00_"
    if (rest.size() <= part || rest[part - 1] != '_' ||
        !IsSampleCarMorphPart(rest.substr(type.size() - 3, 5), rest.substr(part)))
        return false;
    *stem = rest;
    return *target <= 10;
}

} // namespace

bool IsSampleCarMorphPart(const std::string& kit, const std::string& part) {
    for (const auto& p : kMorphParts)
        if (kit == p.mKit && part == p.mPart) return true;
    return false;
}

void SampleCarMorphOffset(int target, const std::vector<SolidVertexDesc>& shape, int vertex, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (target <= 0 || vertex < 0 || size_t(vertex) >= shape.size()) return;
    // Whole panels move, not lone corners: a change the garage's camera sees
    // from any side of the car.
    const int axis = (target - 1) % 3; // forward, left, up, forward, ...
    float lo = shape[0].mPosition[axis], hi = lo;
    for (const SolidVertexDesc& v : shape) lo = std::min(lo, v.mPosition[axis]), hi = std::max(hi, v.mPosition[axis]);
    const float mid = 0.5f * (lo + hi);
    if (shape[size_t(vertex)].mPosition[axis] + 1e-4f >= mid) out[axis] = 0.15f * float(2 + (target - 1) / 3);
}

std::vector<std::array<uint16_t, 5>> SampleCarOutline(int target, int vertices) {
    if (target <= 0 || target > 10 || vertices < 3) return {};
    // A vertex per target, and its neighbours round the shape.
    const int v = (target - 1) % 3, before = (v + vertices - 1) % vertices, after = (v + 1) % vertices;
    return {{uint16_t(before), uint16_t(v), 0, 0, 0}, {uint16_t(v), uint16_t(after), 0, 0, 0}};
}

bool AddSampleCarMorphs(SolidDesc& s) {
    std::string stem;
    int target = -1;
    char lod = 0;
    if (!Split(s.mName, &stem, &target, &lod) || s.mVertices.empty()) return false;
    s.mVertexFormat = 2;
    const int n = int(s.mVertices.size());
    s.mMorphVertices.clear();
    for (int v = 0; v < n; ++v) {
        SolidMorphVertexDesc m;
        float d[3];
        SampleCarMorphOffset(target, s.mVertices, v, d);
        for (int c = 0; c < 3; ++c) m.mPosition[c] = s.mVertices[size_t(v)].mPosition[c] + d[c];
        for (int c = 0; c < 2; ++c) m.mUV[c] = s.mVertices[size_t(v)].mUV[c];
        for (int c = 0; c < 3; ++c) m.mNormal[c] = s.mVertices[size_t(v)].mNormal[c];
        s.mMorphVertices.push_back(m);
    }
    s.mMorphIndex.clear(); // drawing vertex i from morph vertex i
    s.mSelectionSets.clear();
    if (target > 0) s.mSelectionSets.push_back(SampleCarOutline(target, n));
    if (target < 0) {
        s.mMorphTargets.clear();
        for (int t = 0; t <= 10; ++t)
            s.mMorphTargets.push_back(bStringHash((stem + "_T" + std::to_string(t) + "_" + lod).c_str()));
    }
    return true;
}

} // namespace kltools
