// The collision primitives (boxes and spheres in body coordinates) and the
// ground-probe meshes of a rigid body: made from its bounds or, without any,
// one default box or sphere from its dimension.
#include "foundation/memory/fast_mem.h"
#include "physics/dynamics/rigid_body_internal.h"

#include <cstring>
#include <new>

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;
using RigidBodyMath::operator+;
using RigidBodyMath::operator-;
using RigidBodyMath::operator*;
using RigidBodyMath::Cross;
using RigidBodyMath::Dot;
using RigidBodyMath::InverseComponent;
using RigidBodyMath::Length;
using RigidBodyMath::Mul;
using RigidBodyMath::Rotate;

namespace {

// Handles grow by 4 for every primitive made; the first is 4.
HCOLPRIM sNextHandle = 0;

const char kPrimitiveName[] = "RigidBody::Primitive";
const char kMeshName[] = "RigidBody::Mesh";
const char kVertsName[] = "RigidBody::Mesh::Verts";

} // namespace

// ---- Primitive and mesh --------------------------------------------------------

void RigidBody::Primitive::Enable(bool enable) {
    // A disabled primitive stays in its list and keeps its handle; the pair tests skip it by this
    // flag.
    if (enable) mFlags &= ~u32(kDisabled);
    else mFlags |= kDisabled;
}

// World centre at the start of the step. SetCollision measures displacement from it, so it has to
// be stored before integration moves the body.
void RigidBody::Primitive::Prepare(const State& state) { mStartCentre = Rotate(mOffset, state.mMatrix) + state.mPosition; }

bool RigidBody::Primitive::SetCollision(const State& state, Dynamics::Collision::Geometry& geometry) const {
    // Reads the state as it is at the call, so pushes from earlier contacts in the step are
    // included. The centre uses mMatrix and the rotation uses mOrientation, so the two must
    // describe the same turn.
    const Vector3 centre = Rotate(mOffset, state.mMatrix) + state.mPosition;
    // A sphere looks the same however it is turned, so it keeps the identity.
    Matrix4 rotation = Matrix4::kIdentity;
    if (mShape != Sim::Collision::kSphere) {
        Vector4 q;
        // The body's orientation applied after the primitive's own.
        UMath::fpu::Mult(mOrientation, state.mOrientation, q);
        UMath::fpu::QuaternionToMatrix4(q, rotation);
    }
    // The last argument is the motion since Prepare: a centre that went from x = 1.0 to 1.5 passes
    // 0.5.
    geometry.Set(rotation, centre, mHalfExtents, mShape, centre - mStartCentre);
    return true;
}

void RigidBody::Mesh::Enable(bool enable) {
    if (enable) mFlags &= u16(~kDisabled);
    else mFlags |= kDisabled;
}

// ---- Lists ---------------------------------------------------------------------

bool RigidBody::PrimList::Create(const Vector3& halfExtents, const Vector3& offset, UCrc32 surface,
                                 Sim::Collision::Shape shape, const Vector4& orientation, u32 flags, UCrc32 name) {
    // A full list or a failed allocation returns false with the list and the handle counter
    // unchanged.
    if (mCount >= kMaxPrimitives) return false;
    void* memory = gFastMem.Alloc(sizeof(Primitive), kPrimitiveName);
    if (memory == nullptr) return false;
    Primitive* p = new (memory) Primitive{orientation, halfExtents, shape, offset, name, offset, flags, surface,
                                          sNextHandle += 4};
    if (shape == Sim::Collision::kSphere) {
        // Spheres go to the front, so they precede the boxes: [B1, B2] becomes [S, B1, B2]. The
        // ranges overlap, hence memmove, and the capacity check above leaves room for the shift.
        // Indices therefore change as primitives are added, while handles don't.
        std::memmove(&mItems[1], &mItems[0], mCount * sizeof mItems[0]);
        mItems[0] = p;
    } else {
        mItems[mCount] = p;
    }
    ++mCount;
    // Farthest reach from the body's origin in whatever orientation: half extents (3, 4, 0) at an
    // offset of length 2 give 7. A sphere is stored with its radius on three axes, so radius 1
    // counts as about 1.73. OnObjectOverlap rejects distant pairs by this radius, so it must not
    // be too small.
    mRadius = UMath::fpu::Max(mRadius, Length(halfExtents) + Length(offset));
    return true;
}

// Starts again from zero because Create only ever raises the radius, whereas a modified primitive
// may have shrunk. Disabled primitives count too, so enabling one later needs no recalculation.
void RigidBody::PrimList::CalcRadius() {
    mRadius = 0.0f;
    for (unsigned i = 0; i < mCount; ++i)
        mRadius = UMath::fpu::Max(mRadius, Length(mItems[i]->mHalfExtents) + Length(mItems[i]->mOffset));
}

RigidBody::Primitive* RigidBody::PrimList::Find(HCOLPRIM handle) const {
    for (unsigned i = 0; i < mCount; ++i)
        if (mItems[i]->mHandle == handle) return mItems[i];
    return nullptr;
}

bool RigidBody::MeshList::Create(UCrc32 surface, const Vector4* vertices, unsigned count, UCrc32 name, bool share) {
    // The mesh stores its vertex count in 16 bits, so a larger count is refused rather than
    // truncated.
    if (mCount >= kMaxMeshes || count > 0xFFFF) return false;
    void* memory = gFastMem.Alloc(sizeof(Mesh), kMeshName);
    if (memory == nullptr) return false;
    const Vector4* points = vertices;
    u16 flags = 0;
    // A shared mesh keeps the caller's pointer, so that array must outlive it. Otherwise the
    // vertices are copied and kOwnsVertices marks the copy for freeing. With a count of 0 nothing
    // is copied or owned.
    if (!share && count != 0) {
        void* copy = gFastMem.Alloc(unsigned(count * sizeof(Vector4)), kVertsName);
        if (copy == nullptr) {
            // The mesh's memory isn't in the list yet, so it would leak if it weren't released
            // here.
            gFastMem.Free(memory, sizeof(Mesh), kMeshName);
            return false;
        }
        std::memcpy(copy, vertices, count * sizeof(Vector4));
        points = static_cast<const Vector4*>(copy);
        flags = Mesh::kOwnsVertices;
    }
    mItems[mCount++] = new (memory) Mesh{points, u16(count), flags, surface, name};
    mTotalVertices += count;
    return true;
}

void RigidBody::FreeGeometries() {
    for (unsigned i = 0; i < mMeshes.mCount; ++i) {
        Mesh* m = mMeshes.mItems[i];
        // The vertices go first, since their pointer and size are read from the mesh. The sizes
        // and names passed to Free repeat those given to Alloc.
        if (m->mFlags & Mesh::kOwnsVertices)
            gFastMem.Free(const_cast<Vector4*>(m->mVertices), unsigned(m->mCount * sizeof(Vector4)), kVertsName);
        gFastMem.Free(m, sizeof(Mesh), kMeshName);
    }
    mMeshes = MeshList{};
    for (unsigned i = 0; i < mPrimitives.mCount; ++i) gFastMem.Free(mPrimitives.mItems[i], sizeof(Primitive), kPrimitiveName);
    // Empty lists leave no stale pointers behind, and new geometry can be added afterwards.
    mPrimitives = PrimList{};
}

// ---- Adding --------------------------------------------------------------------

bool RigidBody::AddCollisionPrimitive(UCrc32 name, const Vector3& halfExtents, float radius, const Vector3& offset,
                                      UCrc32 surface, const Vector4& orientation, u16 boundFlags) {
    using namespace CollisionGeometry;
    u32 flags = 0;
    if (boundFlags & kBoundDisabled) flags |= Primitive::kDisabled;
    if (boundFlags & kBoundWorld) flags |= Primitive::kWorld;
    if (boundFlags & kBoundObjects) flags |= Primitive::kObjects;
    if (boundFlags & kBoundGroundProbes) flags |= Primitive::kGroundProbes;
    // A bound that serves none of the three uses is refused, even if it has a shape.
    if ((boundFlags & (kBoundWorld | kBoundObjects | kBoundGroundProbes)) == 0) return false;
    // The box bit wins if both shapes are set. A box ignores radius; a sphere ignores halfExtents
    // and orientation.
    if (boundFlags & kBoundBox) return AddCollisionBox(halfExtents, offset, surface, orientation, flags, name);
    if (boundFlags & kBoundSphere) return AddCollisionSphere(radius, offset, surface, flags, name);
    return false;
}

bool RigidBody::AddCollisionMesh(UCrc32 name, const Vector4* vertices, unsigned count, UCrc32 surface, u16,
                                 bool shareVertices) {
    return mMeshes.Create(surface, vertices, count, name, shareVertices);
}

bool RigidBody::AddCollisionBox(const Vector3& halfExtents, const Vector3& offset, UCrc32 surface,
                                const Vector4& orientation, u32 flags, UCrc32 name) {
    // The margin is added to the half extents: 0.5 with a margin of 0.05 is stored as 0.55, making
    // the box 0.1 longer overall. GetPrimitive returns the enlarged value and ModifyPrimitive
    // stores what it is given, so reading and writing back doesn't add it twice.
    return mPrimitives.Create(halfExtents + mSpecs.GetLayout().BOX_MARGIN, offset, surface, Sim::Collision::kBox,
                              orientation, flags, name);
}

bool RigidBody::AddCollisionSphere(float radius, const Vector3& offset, UCrc32 surface, u32 flags, UCrc32 name) {
    return mPrimitives.Create(Vector3{radius, radius, radius}, offset, surface, Sim::Collision::kSphere,
                              Vector4::kIdentity, flags | Primitive::kMadeAsSphere, name);
}

void RigidBody::CreateGeometries() {
    const Attrib::Gen::RigidBodySpecsLayout& specs = mSpecs.GetLayout();
    const UCrc32 surface(specs.DEFAULT_SURFACE);
    // The default shape below is made when there are no bounds, no collection, or AddTo reports
    // failure.
    if (mBounds != nullptr && mBounds->mCollection.Get() != nullptr &&
        mBounds->mCollection->AddTo(static_cast<CollisionGeometry::IBoundable*>(this), mBounds, surface, true))
        return;
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    if (specs.DEFAULT_SHAPE == Attrib::Gen::kSphereShape) {
        // The largest component becomes the radius: (1, 2, 0.5) gives 2. Unlike the default box,
        // this sphere isn't flagged for ground probes.
        const float radius = UMath::fpu::Max(mDimension.x, UMath::fpu::Max(mDimension.y, mDimension.z));
        AddCollisionSphere(radius, zero, surface, Primitive::kWorld | Primitive::kObjects, UCrc32::kNull);
    } else {
        AddCollisionBox(mDimension, zero, surface, Vector4::kIdentity,
                        Primitive::kWorld | Primitive::kObjects | Primitive::kGroundProbes, UCrc32::kNull);
    }
}

// ---- Outside access --------------------------------------------------------------

void RigidBody::EnableCollisionGeometries(UCrc32 name, bool enable) {
    // Default shapes carry the null name, so they can't be switched through here. Several
    // primitives and meshes may share a name, and all of them are switched.
    if (name == UCrc32::kNull) return;
    for (unsigned i = 0; i < mPrimitives.mCount; ++i)
        if (mPrimitives.mItems[i]->mName == name) mPrimitives.mItems[i]->Enable(enable);
    for (unsigned i = 0; i < mMeshes.mCount; ++i)
        if (mMeshes.mItems[i]->mName == name) mMeshes.mItems[i]->Enable(enable);
}

// Sets the centre of gravity to the volume-weighted mean of the offsets of primitives flagged for
// objects, disabled ones included. Volumes of 8 at x = 0 and 4 at x = 3 put it at x = 1.
bool RigidBody::DistributeMass() {
    float total = 0.0f;
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (unsigned i = 0; i < mPrimitives.mCount; ++i) {
        const Primitive& p = *mPrimitives.mItems[i];
        if ((p.mFlags & Primitive::kObjects) == 0) continue;
        // Half extents multiply to an eighth of the box's volume, hence the 8. A sphere is
        // weighted as the cube around it.
        const float weight = 8.0f * p.mHalfExtents.x * p.mHalfExtents.y * p.mHalfExtents.z;
        total += weight;
        sum = sum + p.mOffset * weight;
    }
    // No matching primitive, or only flat ones: the centre falls back to the body's origin, and
    // the division below is avoided.
    if (!(total > 0.0f)) {
        mCOG = Vector3{0.0f, 0.0f, 0.0f};
        return false;
    }
    mCOG = sum * (1.0f / total);
    return true;
}

unsigned RigidBody::EnumPrimitiveHandles(bool (*callback)(HCOLPRIM, void*), void* userData) const {
    unsigned calls = 0;
    for (unsigned i = 0; i < mPrimitives.mCount; ++i) {
        // Counted before the call, so the one that stops the walk is included: stopping at the
        // second of five returns 2.
        ++calls;
        if (!callback(mPrimitives.mItems[i]->mHandle, userData)) break;
    }
    return calls;
}

bool RigidBody::GetPrimitive(HCOLPRIM handle, Matrix4* orientation, UCrc32* name, Vector3* halfExtents,
                             Sim::Collision::Shape* shape) const {
    const Primitive* p = mPrimitives.Find(handle);
    if (p == nullptr) return false;
    if (orientation != nullptr) {
        UMath::fpu::QuaternionToMatrix4(p->mOrientation, *orientation);
        // The offset travels in the matrix's translation row, where ModifyPrimitive reads it back.
        orientation->v3 = Vector4{p->mOffset.x, p->mOffset.y, p->mOffset.z, 1.0f};
    }
    if (name != nullptr) *name = p->mName;
    if (halfExtents != nullptr) *halfExtents = p->mHalfExtents;
    if (shape != nullptr) *shape = p->mShape;
    return true;
}

// Leaves the list's radius as it was. EndModifyPrimitives must follow, or a primitive that grew
// could reach past the radius and have its contacts rejected early.
bool RigidBody::ModifyPrimitive(HCOLPRIM handle, const Matrix4* orientation, const Vector3* halfExtents) {
    Primitive* p = mPrimitives.Find(handle);
    if (p == nullptr) return false;
    if (orientation != nullptr) {
        UMath::fpu::Matrix4ToQuaternion(*orientation, p->mOrientation);
        p->mOffset = Vector3{orientation->v3.x, orientation->v3.y, orientation->v3.z};
    }
    if (halfExtents != nullptr) p->mHalfExtents = *halfExtents;
    return true;
}

void RigidBody::EndModifyPrimitives() {
    mPrimitives.CalcRadius();
    mState->mFlags &= ~u32(kModifyingPrimitives);
}
