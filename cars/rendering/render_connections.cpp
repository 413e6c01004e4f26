// Render connections of loose props, the helicopter and car fragments: the
// frame service each sends with what the renderer saw, the world models made
// on demand, and the pivots taken from the collision bounds.
#include "cars/rendering/render_connections.h"

#include "cars/data/car_part_db.h"
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/math/coord_sys.h"
#include "foundation/math/umath.h"
#include "physics/collision_bounds.h"
#include "physics/dynamics/bounds_pack.h"
#include "render/assets/replacement_textures.h"
#include "render/assets/solid.h"
#include "render/assets/world_model.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "sim/iface/camera.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/sim/car_render_packets.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_service.h"

#include <algorithm>
#include <cstring>

// Holds each live loose prop: the constructor appends and the destructor unlinks, so UpdateAll
// reaches a connection without any owner listing it.
bList SmackableRenderConn::mList;
bList VehicleFragmentConn::TheVehcileFrags;

namespace {

constexpr u32 kExcludeBit3 = 8u;

// Copies the bits as they are and changes no axes, so the result is still in simulation axes until
// CoordSys::SimToRender is applied. The size assertion stops the build if the two matrix types
// ever differ in size.
bMatrix4 FromUMath(const UMath::Matrix4& m) {
    bMatrix4 b;
    static_assert(sizeof b == sizeof m);
    std::memcpy(&b, &m, sizeof b);
    return b;
}

// The world model's frame stamps: drawn since the last frame that rendered it, and rendered at all.
bool WasDrawn(const WorldModel* w) {
    // With a last render frame of 120, a drawn stamp of 120 gives true and 119 gives false. The
    // zero test is needed because a model never rendered has 0 >= 0. Null gives false, so callers
    // may pass a model that does not exist yet.
    return w != nullptr && w->mLastDrawnFrame >= w->mLastRenderFrame && w->mLastRenderFrame != 0;
}

} // namespace

// ---- Loose props ------------------------------------------------------------------------

Sim::Connection* SmackableRenderConn::Construct(const Sim::ConnectionData& data) {
    auto* open = static_cast<RenderConn::Pkt_Smackable_Open*>(data.mPacket);
    // A packet of another type is refused here, before any field that only the smackable packet
    // has is read.
    if (open == nullptr || open->Type() != RenderConn::Pkt_Smackable_Open::kType.GetValue()) return nullptr;
    return new SmackableRenderConn(*open, data);
}

SmackableRenderConn::SmackableRenderConn(const RenderConn::Pkt_Smackable_Open& open, const Sim::ConnectionData& data)
    : Connection(data), mModelHash(open.mModelHash), mHierarchy(open.mHierarchy), mBody(open.mWorldID),
      mNodeIndex(open.mNodeIndex), mExcludeFlags(open.mExcludeFlags),
      mSceneryIndex{open.mSceneryIndex[0], open.mSceneryIndex[1]} {
    bIdentity(&mMatrix);
    if (open.mBounds != nullptr) {
        UMath::Vector3 p;
        // The bounds store the position packed, so it is expanded first. A position of (1, 2, 3)
        // becomes the pivot (-3, 1, -2), with w = 0 so that a matrix can rotate it but not move
        // it.
        open.mBounds->mPosition.Decompress(p);
        // The negated render form of the body-to-model offset.
        mPivotOffset = bVector4(-p.z, p.x, -p.y, 0.0f);
    }
    mList.AddTail(static_cast<bTNode<SmackableRenderConn>*>(this));
}

SmackableRenderConn::~SmackableRenderConn() {
    static_cast<bTNode<SmackableRenderConn>*>(this)->Remove();
    delete mWorldModel;
    mWorldModel = nullptr;
}

void SmackableRenderConn::UpdateAll(float dt) {
    for (bNode* n = mList.GetHead(); n != mList.EndOfList();) {
        bNode* next = n->GetNext(); // an update may close the connection
        // The list links are a base class, so the pointer goes through bTNode first; casting that
        // way lets the compiler adjust the address to the start of the connection.
        static_cast<SmackableRenderConn*>(static_cast<bTNode<SmackableRenderConn>*>(n))->Update(dt);
        n = next;
    }
}

// Places the prop from its body, reports last frame's visibility through the service packet, then
// makes or moves the world model. The packet works in both directions: it carries the drawn state
// out and brings the child mask back.
void SmackableRenderConn::Update(float) {
    if (IsClosed()) return;
    const bMatrix4* body = mBody.GetMatrix();
    if (body == nullptr) return;
    mMatrix = *body;
    bVector4 offset;
    bMulMatrix(&offset, body, &mPivotOffset); // w = 0: rotation only
    // The body's own translation is added back here and w returns to 1. An unrotated body at (10,
    // 0, 0) with pivot (-3, 1, -2) puts the model at (7, 1, -2).
    mMatrix.v3 = bVector4(body->v3.x + offset.x, body->v3.y + offset.y, body->v3.z + offset.z, 1.0f);

    // A missing or disabled model is reported as not drawn at distance 0, which is also what the
    // first service sends, since the model is made only after it succeeds.
    const bool enabled = mWorldModel != nullptr && mWorldModel->IsEnabled();
    RenderConn::Pkt_Smackable_Service packet(enabled && WasDrawn(mWorldModel),
                                             enabled ? mWorldModel->mClosestCameraDistance : 0.0f);
    // A refused service drops the model altogether, and a later accepted one builds it again from
    // the hash or hierarchy kept since opening.
    if (!Service(&packet)) {
        delete mWorldModel;
        mWorldModel = nullptr;
        return;
    }
    if (mWorldModel == nullptr) {
        // The hierarchy is used only with a non-zero node index; a prop with index 0 falls back to
        // its model hash even when a hierarchy was given.
        mWorldModel = mHierarchy != nullptr && mNodeIndex != 0 ? new WorldModel(mHierarchy, mNodeIndex, true, false)
                                                               : new WorldModel(mModelHash, nullptr, true, false);
        if (mWorldModel == nullptr) return; // the pool is exhausted: tried again next frame
        const eModel* model = mWorldModel->GetModel();
        mWorldModel->mLit = model != nullptr && model->IsLit();
        // Clears the bit of value 8 and keeps the rest: flags of 0x0A reach the model as 0x02.
        mWorldModel->SetExcludeFlags(mExcludeFlags & ~kExcludeBit3);
        if (TakesInstanceColours()) {
            mWorldModel->mPcaIndices[0] = mSceneryIndex[0];
            mWorldModel->mPcaIndices[1] = mSceneryIndex[1];
            mWorldModel->RetrieveVertPcaIndicesFromInstance();
        }
    }
    // Applied on each accepted service, not just at creation, so a changed mask shows up on a
    // model that already exists.
    mWorldModel->mChildMask = packet.mChildMask;
    mWorldModel->SetMatrix(&mMatrix);
}

void SmackableRender_Init() {}
void SmackableRender_Shutdown() {}
void SmackableRender_Service(float dt) { SmackableRenderConn::UpdateAll(dt); }

// ---- The helicopter ---------------------------------------------------------------------

Sim::Connection* HeliRenderConn::Construct(const Sim::ConnectionData& data) {
    auto* open = static_cast<RenderConn::Pkt_Heli_Open*>(data.mPacket);
    if (open == nullptr || open->Type() != RenderConn::Pkt_Heli_Open::kType.GetValue()) return nullptr;
    const CarTypeInfo* type = GetCarTypeInfoFromHash(open->mCarTypeKey);
    if (type == nullptr) return nullptr;
    // The type's index is its distance from entry 0 of the type table, which is the form the base
    // connection takes.
    const int carType = int(type - GetCarTypeInfo(0));
    if (!ValidCarType(carType) || IsRegistryFull()) return nullptr;
    return new HeliRenderConn(data, carType, *open);
}

HeliRenderConn::HeliRenderConn(const Sim::ConnectionData& data, int carType, const RenderConn::Pkt_Heli_Open& open)
    : VehicleRenderConn(data, carType) {
    // Nothing here moves these matrices later, yet OnRender passes the array for three arguments
    // of Render, so they must be valid from the start.
    for (bMatrix4& m : mWheels) bIdentity(&m);
    bIdentity(&mMatrix);
    Load(open.mWorldID, CARRENDERUSAGE_AI_HELI, !open.mSpooled, false, nullptr);
}

void HeliRenderConn::OnFetch(float dt) {
    // OnRender stamps mLastRenderFrame even when it then skips drawing, so a hidden helicopter
    // falls behind that stamp and is reported as not visible.
    const bool visible = mLastDrawnFrame >= mLastRenderFrame && mLastRenderFrame != 0;
    RenderConn::Pkt_Heli_Service packet(visible, mClosestDistance);
    if (Service(&packet)) Update(packet, dt);
    else mHidden = true;
}

void HeliRenderConn::Update(const RenderConn::Pkt_Heli_Service& packet, float dt) {
    // Before loading has finished there is nothing to place, and the rotor value in the packet is
    // ignored too.
    if (mState < STATE_LOADED || mRenderInfo == nullptr) return;
    mRotor = packet.mRotor;
    const bMatrix4* body = mWorldRef.GetMatrix();
    if (body != nullptr) {
        mMatrix = *body;
        bVector3 offset;
        // The centre offset is turned by the body before being subtracted, so the model stays
        // centred on the body at any heading or tilt.
        bRotateVector(&offset, body, &mCentreOffset);
        mMatrix.v3.x -= offset.x, mMatrix.v3.y -= offset.y, mMatrix.v3.z -= offset.z;
    }
    VehicleRenderConn::Update(dt);
}

void HeliRenderConn::OnRender(View* view, int reflection, unsigned extra) {
    if (view == nullptr) return;
    // The first view of a new frame resets the distance; later views in the same frame only lower
    // it. Views at 80 and 50 units leave 50 for the next service packet.
    if (mLastRenderFrame != u32(eFrameCounter)) mClosestDistance = kFarDistance;
    mLastRenderFrame = u32(eFrameCounter);
    if (mHidden || mState != STATE_UPDATED) return;
    const ICameraMover* mover = view->GetGameCameraMover();
    // Not from a camera that rides in it.
    if (mover != nullptr && !mover->IsOutsidePOV() && GetWorldID() != 0 && mover->GetAnchorID() == GetWorldID()) return;
    const bVector3 position(mMatrix.v3.x, mMatrix.v3.y, mMatrix.v3.z);
    if (mover != nullptr && view->mID >= EVIEW_PLAYER1 && view->mID <= EVIEW_PLAYER1_RVM && view->GetCamera() != nullptr) {
        const bVector3 camera = view->GetCamera()->GetPosition();
        mClosestDistance = std::min(mClosestDistance, bDistBetween(&camera, &position));
    }
    if (mRenderInfo == nullptr) return;
    // A reflection pass is drawn only in the player's reflection view, and only while the view
    // mode is below 3.
    if (reflection != 0 && (view->mID != EVIEW_PLAYER1_REFLECTION || eGetCurrentViewMode() >= 3)) return;
    bMatrix4 rotation = mMatrix;
    u32 flags = 0;
    if (reflection != 0) {
        // Only the copy used for rotation has its third axis flipped; mMatrix itself stays as the
        // simulation placed it.
        rotation.v2 = bVector4(-rotation.v2.x, -rotation.v2.y, -rotation.v2.z, rotation.v2.w);
        flags = 0x401;
    }
    // Position is passed to Render separately, so this matrix must carry rotation alone.
    rotation.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    ++mNumDrawCalls;
    const int drawn = mRenderInfo->Render(view, &position, &mMatrix, &rotation, mWheels, mWheels, mWheels, flags, 0,
                                          extra, reflection, mRotor);
    if (drawn && view->mID <= EVIEW_PLAYER1_RVM) mLastDrawnFrame = u32(eFrameCounter);
}

// ---- Car fragments ----------------------------------------------------------------------

Sim::Connection* VehicleFragmentConn::Construct(const Sim::ConnectionData& data) {
    auto* open = static_cast<RenderConn::Pkt_VehicleFragment_Open*>(data.mPacket);
    if (open == nullptr || open->Type() != RenderConn::Pkt_VehicleFragment_Open::kType.GetValue()) return nullptr;
    return new VehicleFragmentConn(*open, data);
}

// Only the parent's world ID is kept, not a pointer, so the car is looked up when needed. Without
// a parent the ID is 0 and UpdateModel never shows the fragment.
VehicleFragmentConn::VehicleFragmentConn(const RenderConn::Pkt_VehicleFragment_Open& open,
                                         const Sim::ConnectionData& data)
    : Connection(data), mBody(open.mWorldID), mOwnerID(open.mParent != nullptr ? open.mParent->GetWorldID() : 0),
      mSlot(GetCarSlotIDFromHashName(open.mPartName.GetValue())), mBoundsKey(open.mBoundsKey) {
    bIdentity(&mPivotMatrix);
    bIdentity(&mBodyMatrix);
    TheVehcileFrags.AddTail(static_cast<bTNode<VehicleFragmentConn>*>(this));
}

VehicleFragmentConn::~VehicleFragmentConn() {
    static_cast<bTNode<VehicleFragmentConn>*>(this)->Remove();
    mSlot = -1;
    // The world model goes first because the replacement table may still be attached to it.
    delete mWorldModel;
    mWorldModel = nullptr;
    delete mReplacementTable;
    mReplacementTable = nullptr;
}

void VehicleFragmentConn::FetchData(float dt) {
    for (bNode* n = TheVehcileFrags.GetHead(); n != TheVehcileFrags.EndOfList();) {
        bNode* next = n->GetNext();
        static_cast<VehicleFragmentConn*>(static_cast<bTNode<VehicleFragmentConn>*>(n))->Update(dt);
        n = next;
    }
}

void VehicleFragmentConn::Update(float) {
    if (IsClosed()) return;
    RenderConn::Pkt_VehicleFragment_Service packet(WasDrawn(mWorldModel),
                                                   mWorldModel != nullptr ? mWorldModel->mClosestCameraDistance : 0.0f);
    // A refused service only disables the model, and UpdateModel enables it again on the next
    // accepted one.
    if (Service(&packet)) UpdateModel();
    else if (mWorldModel != nullptr) mWorldModel->SetEnabledFlag(false);
}

// True means the pivot takes only the rotation of the bounds. Plates and roof scoops always do; an
// exhaust or spoiler does only when the fitted part has a kit of 1 or more. A spoiler with mKit 0,
// or a null ride, keeps the position.
bool VehicleFragmentConn::IgnoresPosition(int slot, const RideInfo* ride) {
    if (slot == CARSLOTID_LICENSE_PLATE || slot == CARSLOTID_ROOFSCOOP) return true;
    if (slot != CARSLOTID_EXHAUST && slot != CARSLOTID_SPOILER) return false;
    const DBCarPart* part = ride != nullptr ? ride->GetPart(slot) : nullptr;
    return part != nullptr && part->mKit >= 1;
}

void VehicleFragmentConn::UpdateModel() {
    if (mSlot < 0 || mOwnerID == 0) return;
    const bMatrix4* body = mBody.GetMatrix();
    if (body == nullptr) return;
    // This setup is finished once. Until the owning car is found and loaded it returns early and
    // is tried again on the next update.
    if (mPartModel == nullptr) {
        VehicleRenderConn* car = VehicleRenderConn::Find(mOwnerID);
        if (car == nullptr || car->GetState() < VehicleRenderConn::STATE_LOADED || car->GetRenderInfo() == nullptr)
            return;
        CarRenderInfo* info = car->GetRenderInfo();
        if (mReplacementTable == nullptr) {
            auto* table = new eReplacementTextureTable<2>();
            const eReplacementTextures& paint = info->mPaintTextures;
            // Stops at the shorter of the two tables. The hashes are copied, so the fragment owns
            // its table and does not depend on the car's paint table afterwards.
            for (int i = 0; i < table->GetNumEntries() && i < paint.GetNumEntries(); ++i) {
                table->SetOldNameHash(i, paint.GetOldNameHash(i));
                table->SetNewNameHash(i, paint.GetNewNameHash(i));
            }
            mReplacementTable = table;
        }
        mPartModel = info->GetModel(mSlot, int(info->mMinLOD));
        const char* typeName = GetCarTypeName(car->GetCarType());
        const CollisionGeometry::Collection* bounds =
            typeName != nullptr ? CollisionGeometry::Lookup(UCrc32(stringhash32(typeName))) : nullptr;
        // If the type name, the collection or the keyed bounds cannot be found, the pivot stays at
        // identity and the part sits directly on its body.
        const CollisionGeometry::Bounds* node = bounds != nullptr ? bounds->GetBounds(UCrc32(mBoundsKey)) : nullptr;
        if (node != nullptr) {
            UMath::Vector4 q;
            UMath::Vector3 p;
            node->mOrientation.Decompress(q);
            node->mPosition.Decompress(p);
            UMath::Matrix4 m;
            UMath::fpu::QuaternionToMatrix4(q, m);
            // The translation has to be in place before the inverse. Unrotated bounds at (1, 2, 3)
            // then invert to a shift of (-1, -2, -3), which brings the centre of the bounds to the
            // body's origin.
            if (!IgnoresPosition(mSlot, car->GetRideInfo())) m.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
            UMath::fpu::OrthoInverse(m);
            CoordSys::SimToRender(mPivotMatrix, FromUMath(m));
        }
        if (mPartModel == nullptr) {
            // A negative slot makes the first test of UpdateModel return from now on, so the
            // lookup is not repeated each frame.
            mSlot = -1; // the car has no model for the part: never shown
            return;
        }
    }
    mBodyMatrix = *body;
    bMatrix4 placed;
    // The pivot acts first and the body second: the part is recentred in its own space, then
    // carried to where the body is.
    bMulMatrix(&placed, &mBodyMatrix, &mPivotMatrix);
    if (mWorldModel == nullptr) {
        mWorldModel = new WorldModel(mPartModel->GetNameHash(), &placed, true, true);
        if (mWorldModel != nullptr && mReplacementTable != nullptr)
            mWorldModel->AttachReplacementTextureTable(mReplacementTable);
    } else {
        mWorldModel->SetEnabledFlag(true);
        mWorldModel->SetMatrix(&placed);
    }
}

// ---- Registration -------------------------------------------------------------------------

void InstallRenderConnections() {
    static const Sim::ConnectionFactory::Prototype sSmackable(RenderConn::Pkt_Smackable_Open::kConnectionClass,
                                                              &SmackableRenderConn::Construct);
    static const Sim::ConnectionFactory::Prototype sHeli(RenderConn::Pkt_Heli_Open::kConnectionClass,
                                                         &HeliRenderConn::Construct);
    static const Sim::ConnectionFactory::Prototype sFragment(RenderConn::Pkt_VehicleFragment_Open::kConnectionClass,
                                                             &VehicleFragmentConn::Construct);
    gRenderHooks.mFetchCars = [](float dt) {
        // Cars go first because fragments read the state and render info of their owner, so a car
        // that becomes loaded in this step can serve its fragments in the same frame.
        VehicleRenderConn::FetchData(dt);
        VehicleFragmentConn::FetchData(dt);
        SmackableRender_Service(dt);
    };
}
