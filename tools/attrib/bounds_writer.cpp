// The bounds pack writer.
#include "tools/attrib/bounds_writer.h"

#include "tools/attrib/vehicle_writer.h"

#include <cmath>
#include <cstring>

namespace kltools {

namespace {

void PutBoundsBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

s16 Millimetres(float metres) { return s16(std::lround(metres * 1000.0f)); }

CollisionGeometry::Bounds NodeRecord(const BoundsNodeSpec& n) {
    CollisionGeometry::Bounds b{};
    b.mOrientation = {0, 0, 0, 32767};
    b.mPosition = {Millimetres(n.mPosition.x), Millimetres(n.mPosition.y), Millimetres(n.mPosition.z)};
    b.mFlags = n.mFlags;
    b.mHalfDimensions = {Millimetres(n.mHalfDimensions.x), Millimetres(n.mHalfDimensions.y),
                         Millimetres(n.mHalfDimensions.z)};
    b.mNumChildren = u8(n.mChildren);
    b.mPCloudIndex = s8(n.mCloud);
    b.mChildIndex = s16(n.mFirstChild);
    b.mNameHash = n.mNameKey != 0 ? UCrc32(n.mNameKey) : n.mName.empty() ? UCrc32::kNull : UCrc32(stringhash32(n.mName.c_str()));
    return b;
}

} // namespace

std::vector<uint8_t> BoundsPackPayload(const std::vector<BoundsCollectionSpec>& collections) {
    std::vector<uint8_t> payload;
    for (const BoundsCollectionSpec& c : collections) {
        std::vector<uint8_t> body;
        // The collection starts at the next 16-byte boundary after the sub-chunk header.
        const size_t dataStart = payload.size() + sizeof(bChunk);
        body.resize(((dataStart + 15) & ~size_t(15)) - dataStart);
        CollisionGeometry::PackCollectionHeader h{UCrc32(stringhash32(c.mName.c_str())), s32(c.mNodes.size()), 0, 0};
        PutBoundsBytes(body, &h, sizeof h);
        for (const BoundsNodeSpec& n : c.mNodes) {
            const CollisionGeometry::Bounds b = NodeRecord(n);
            PutBoundsBytes(body, &b, sizeof b);
        }
        CollisionGeometry::PackCloudsHeader clouds{s32(c.mClouds.size()), {}};
        PutBoundsBytes(body, &clouds, sizeof clouds);
        for (const auto& points : c.mClouds) {
            CollisionGeometry::PackCloudHeader cloud{};
            cloud.mNumPoints = u32(points.size());
            PutBoundsBytes(body, &cloud, sizeof cloud);
            PutBoundsBytes(body, points.data(), points.size() * sizeof(UMath::Vector4));
        }
        const bChunk sub{0x3B901u, u32(body.size())};
        PutBoundsBytes(payload, &sub, sizeof sub);
        PutBoundsBytes(payload, body.data(), body.size());
    }
    return payload;
}

std::vector<uint8_t> BoundsPackChunk(const std::vector<BoundsCollectionSpec>& collections) {
    const std::vector<uint8_t> payload = BoundsPackPayload(collections);
    std::vector<uint8_t> out;
    const bChunk header{CollisionGeometry::kChunkBoundsPack, u32(payload.size())};
    PutBoundsBytes(out, &header, sizeof header);
    PutBoundsBytes(out, payload.data(), payload.size());
    return out;
}

BoundsCollectionSpec SampleCarBounds() {
    using CollisionGeometry::kBoundBox;
    using CollisionGeometry::kBoundObjects;
    using CollisionGeometry::kBoundWorld;
    const u16 solid = kBoundBox | kBoundWorld | kBoundObjects;
    BoundsCollectionSpec c;
    c.mName = kSampleCarName;
    // The body's origin is its root box's centre (the box's floor rides the
    // ride height over the road); the parts lie around it.
    c.mNodes = {
        {"", {0.0f, 0.0f, 0.0f}, {0.9f, 0.7f, 2.25f}, kBoundBox, 1, 7, -1},       // 0 root
        {"", {0.0f, -0.1f, 0.0f}, {0.88f, 0.3f, 2.2f}, solid, -1, 0, -1},         // 1 lower body
        {"", {0.0f, 0.4f, -0.2f}, {0.7f, 0.25f, 1.1f}, solid, -1, 0, -1},         // 2 cabin
        {"HOOD", {0.0f, 0.25f, 1.5f}, {0.75f, 0.05f, 0.6f}, solid, 8, 1, -1},     // 3
        {"BUMPER_FRONT", {0.0f, -0.15f, 2.2f}, {0.85f, 0.15f, 0.1f}, solid, -1, 0, -1},
        {"BUMPER_REAR", {0.0f, -0.15f, -2.2f}, {0.85f, 0.15f, 0.1f}, solid, -1, 0, -1},
        {"SPOILER", {0.0f, 0.5f, -2.0f}, {0.6f, 0.05f, 0.15f}, solid, -1, 0, -1}, // 6
        {"", {}, {}, CollisionGeometry::kBoundPointCloud, -1, 0, 0},               // 7 the hull
        {"", {0.0f, 0.0f, 0.0f}, {0.7f, 0.04f, 0.55f}, solid, -1, 0, -1},         // 8 under HOOD
    };
    // The hull the body meets the ground with when no wheel holds it up: the
    // underside's outline at the lower body's floor, the cabin's roof corners
    // and the lower body's top corners at either end. The chassis boxes probe
    // no ground, so without the roof and the ends a rolled car would sink
    // until its underside met the road from below.
    c.mClouds = {{{-0.85f, -0.4f, 2.1f, 0.0f}, {0.85f, -0.4f, 2.1f, 0.0f}, {0.85f, -0.4f, -2.1f, 0.0f},
                  {-0.85f, -0.4f, -2.1f, 0.0f}, {-0.85f, -0.4f, 0.0f, 0.0f}, {0.85f, -0.4f, 0.0f, 0.0f},
                  {-0.7f, 0.65f, 0.9f, 0.0f}, {0.7f, 0.65f, 0.9f, 0.0f}, {0.7f, 0.65f, -1.3f, 0.0f},
                  {-0.7f, 0.65f, -1.3f, 0.0f}, {-0.85f, 0.2f, 2.1f, 0.0f}, {0.85f, 0.2f, 2.1f, 0.0f},
                  {0.85f, 0.2f, -2.1f, 0.0f}, {-0.85f, 0.2f, -2.1f, 0.0f}}};
    return c;
}

BoundsCollectionSpec SampleSecondCarBounds() {
    BoundsCollectionSpec c = SampleCarBounds();
    c.mName = kSampleSecondCarName;
    return c;
}

BoundsCollectionSpec SampleTrafficCarBounds() {
    using CollisionGeometry::kBoundBox;
    const u16 solid = kBoundBox | CollisionGeometry::kBoundWorld | CollisionGeometry::kBoundObjects;
    BoundsCollectionSpec c;
    c.mName = kSampleTrafficCarName;
    c.mNodes = {
        {"", {0.0f, 0.6f, 0.0f}, {0.9f, 0.75f, 2.35f}, kBoundBox, 1, 5, -1},      // 0 root
        {"", {0.0f, 0.45f, 0.0f}, {0.88f, 0.3f, 2.3f}, solid, -1, 0, -1},         // 1 lower body
        {"", {0.0f, 1.0f, -0.1f}, {0.75f, 0.3f, 1.3f}, solid, -1, 0, -1},         // 2 cabin
        {"BUMPER_FRONT", {0.0f, 0.4f, 2.3f}, {0.85f, 0.15f, 0.1f}, solid, -1, 0, -1},
        {"BUMPER_REAR", {0.0f, 0.4f, -2.3f}, {0.85f, 0.15f, 0.1f}, solid, -1, 0, -1},
        {"", {}, {}, CollisionGeometry::kBoundPointCloud, -1, 0, 0},               // 5 the hull
    };
    // As the sample car's: the underside, the roof and the lower body's ends.
    c.mClouds = {{{-0.85f, 0.15f, 2.2f, 0.0f}, {0.85f, 0.15f, 2.2f, 0.0f}, {0.85f, 0.15f, -2.2f, 0.0f},
                  {-0.85f, 0.15f, -2.2f, 0.0f}, {-0.75f, 1.3f, 1.2f, 0.0f}, {0.75f, 1.3f, 1.2f, 0.0f},
                  {0.75f, 1.3f, -1.4f, 0.0f}, {-0.75f, 1.3f, -1.4f, 0.0f}, {-0.85f, 0.75f, 2.2f, 0.0f},
                  {0.85f, 0.75f, 2.2f, 0.0f}, {0.85f, 0.75f, -2.2f, 0.0f}, {-0.85f, 0.75f, -2.2f, 0.0f}}};
    return c;
}

std::vector<BoundsCollectionSpec> SamplePropBounds() {
    const auto box = [](const char* name, const float (&h)[3]) {
        // Props stand on the ground by their box's corners.
        constexpr u16 solid = CollisionGeometry::kBoundBox | CollisionGeometry::kBoundPrimitive;
        BoundsCollectionSpec c;
        c.mName = name;
        c.mNodes = {{"", {0.0f, 0.0f, 0.0f}, {h[0], h[1], h[2]}, solid, -1, 0, -1}};
        return c;
    };
    BoundsCollectionSpec sign = box(kSampleSignPropName, kSampleSignHalfExtents);
    sign.mNodes[0].mFirstChild = 1;
    sign.mNodes[0].mChildren = 1;
    BoundsNodeSpec weight; // no collision of its own: the root's box stays the sign's shape
    weight.mPosition = UMath::Vector3{kSampleSignCentreOfGravity[0], kSampleSignCentreOfGravity[1],
                                      kSampleSignCentreOfGravity[2]};
    weight.mFlags = 0;
    weight.mNameKey = kPropCentreOfGravityNode;
    sign.mNodes.push_back(weight);
    return {box(kSampleConePropName, kSampleConeHalfExtents), sign, box(kSampleBarrelPropName, kSampleBarrelHalfExtents),
            box(kSampleGantryPropName, kSampleGantryHalfExtents)};
}

} // namespace kltools
