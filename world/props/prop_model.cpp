// Prop models: the idle environment (trigger box or collision scene), the
// knocked state with its own draw, off-screen removal and posing.
#include "world/props/prop_model.h"

#include "foundation/memory/fast_mem.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/dynamics/smackable_trigger.h"
#include "platform/os_report.h"
#include "sim/sim/sim_system.h"
#include "sim/iface/simable.h"
#include "sim/sim/prop_render_packets.h"
#include "world/collision/collision_assets.h"
#include "world/props/prop_anim.h"
#include "world/props/prop_spawner.h"
#include "world/scenery/scenery_format.h"

#include <cmath>
#include <cstring>

namespace Props {

namespace {

constexpr const char kSceneryName[] = "Props::Scenery";

// Null bounds give zero extents, the same result as bounds of no size.
UMath::Vector3 HalfExtents(const CollisionGeometry::Bounds* b) {
    UMath::Vector3 h{};
    if (b != nullptr) b->mHalfDimensions.Decompress(h);
    return h;
}

} // namespace

// ---- Collision scene ------------------------------------------------------------------------

BaseModel::CollisionScene::CollisionScene(const UMath::Matrix4& matrix, const CollisionGeometry::Bounds* bounds)
    : UCOM::Object(1), CollisionGeometry::IBoundable(this), mBounds(bounds) {
    UMath::Matrix4 r = matrix;
    // The translation is cleared so that only the rotation goes into the quaternion; the position
    // is read from the untouched argument.
    r.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    UMath::fpu::Matrix4ToQuaternion(r, mOrientation);
    mPosition = UMath::Vector3{matrix.v3.x, matrix.v3.y, matrix.v3.z};
    // One place beyond the children leaves room for the fallback box.
    mNodes.reserve(size_t(bounds != nullptr ? bounds->mNumChildren : 0) + 1);
    const CollisionGeometry::Collection* c = bounds != nullptr ? bounds->mCollection.Get() : nullptr;
    if (c != nullptr) c->AddTo(this, bounds, UCrc32::kNull, true);
    // Nodes are added only by AddCollisionPrimitive, so an empty list means that no primitive
    // passed its flag test. One box of the bounds' full size then takes their place, with flags
    // 0x44 so that it passes that same test.
    if (mNodes.empty()) {
        const UMath::Vector3 h = HalfExtents(bounds);
        const float radius = std::fmax(h.x, std::fmax(h.y, h.z));
        AddCollisionPrimitive(UCrc32::kNull, h, radius, UMath::Vector3{}, UCrc32::kNull,
                              UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 0x44);
    }
}

// The collision objects belong to the world collision and go back through it. If it no longer
// exists, nothing is called for them.
BaseModel::CollisionScene::~CollisionScene() {
    for (Node& n : mNodes)
        if (n.mObject != nullptr && WCollisionAssets::sWCollisionAssets != nullptr)
            WCollisionAssets::sWCollisionAssets->DestroyObject(n.mObject);
}

bool BaseModel::CollisionScene::AddCollisionPrimitive(UCrc32, const UMath::Vector3& halfExtents, float,
                                                      const UMath::Vector3& offset, UCrc32,
                                                      const UMath::Vector4& orientation, u16 flags) {
    // Both 0x04 and 0x40 must be set and 0x01 clear: 0x44 is taken, while 0x40 and 0x45 are
    // refused.
    if ((flags & 0x44) != 0x44 || (flags & 0x01)) return false;
    Node n{orientation, offset, halfExtents, nullptr};
    // Without the world collision the node is still kept with a null object, which is why the
    // other methods test mObject before using it.
    if (WCollisionAssets::sWCollisionAssets != nullptr) {
        UMath::Matrix4 m;
        NodeMatrix(n, m);
        n.mObject = WCollisionAssets::sWCollisionAssets->CreateObject(halfExtents, m, true, nullptr);
    }
    mNodes.push_back(n);
    return true;
}

// Takes a node from its local frame to the world: its rotation is combined with the scene's, its
// offset is turned by the scene's rotation, and the scene's position is added last.
void BaseModel::CollisionScene::NodeMatrix(const Node& n, UMath::Matrix4& out) const {
    UMath::Vector4 q;
    UMath::fpu::Mult(n.mOrientation, mOrientation, q);
    UMath::fpu::QuaternionToMatrix4(q, out);
    UMath::Vector3 at;
    UMath::fpu::Rotate(n.mOffset, mOrientation, at);
    at = UMath::Vector3{at.x + mPosition.x, at.y + mPosition.y, at.z + mPosition.z};
    // Standing on its base: down by the half height along the box's up row.
    const float h = n.mHalfExtents.y;
    // With no rotation, a half height of 1 and a position at y = 5, the matrix is placed at y = 4.
    // A tilted box shifts along its own up row instead of straight down.
    out.v3 = UMath::Vector4{at.x - out.v1.x * h, at.y - out.v1.y * h, at.z - out.v1.z * h, 1.0f};
}

// The scene's rotation and position are replaced before the loop, because NodeMatrix computes each
// box from them.
void BaseModel::CollisionScene::Move(const UMath::Matrix4& matrix) {
    UMath::Matrix4 r = matrix;
    r.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    UMath::fpu::Matrix4ToQuaternion(r, mOrientation);
    mPosition = UMath::Vector3{matrix.v3.x, matrix.v3.y, matrix.v3.z};
    for (Node& n : mNodes) {
        if (n.mObject == nullptr) continue;
        UMath::Matrix4 m;
        NodeMatrix(n, m);
        // The matrix is overwritten in place, so the object keeps its identity and its flags,
        // including the disabled bit that Enable sets.
        std::memcpy(n.mObject->mMatrix, &m, sizeof n.mObject->mMatrix);
    }
}

// Bit 0x20 marks an object as off, so enabling clears it and disabling sets it. The other flag
// bits are kept.
void BaseModel::CollisionScene::Enable(bool on) {
    if (on == mEnabled) return;
    mEnabled = on;
    for (Node& n : mNodes)
        if (n.mObject != nullptr) n.mObject->mFlags = u16(on ? n.mObject->mFlags & ~0x20u : n.mObject->mFlags | 0x20u);
}

// ---- Base model -----------------------------------------------------------------------------

BaseModel::BaseModel(u32 modelName, const CollisionGeometry::Bounds* bounds, UCrc32 partName, IModel* parent,
                     const Attrib::Collection* attributes, const SceneryHierarchy* hierarchy, unsigned rootIndex,
                     bool openDraw, unsigned interfaces)
    : Sim::Model(parent, bounds, partName, interfaces + 1), ITriggerableModel(this), mAttributes(attributes),
      mHierarchy(hierarchy), mModelName(modelName), mRootIndex(u16(rootIndex)) {
    // Virtual calls made during this constructor reach BaseModel's own versions, so a draw opened
    // here carries exclude flags of 0 and section and instance -1. Scenery passes false and opens
    // its draw later, when the spawner's values can be reached.
    if (openDraw) OpenDraw();
    if (Flag(kCameraAvoidableKey)) SetCameraAvoidable(true);
}

BaseModel::~BaseModel() {
    SetCameraAvoidable(false);
    delete mTrigger;
    mTrigger = nullptr;
    delete mCollisionScene;
    mCollisionScene = nullptr;
}

// A missing attribute reads as false, and any non-zero byte as true.
bool BaseModel::Flag(u32 key) const {
    const void* p = mAttributes.GetAttributePointer(key, 0);
    return p != nullptr && *static_cast<const u8*>(p) != 0;
}

// A missing attribute gives 0, which OnRemoveOffScreen takes as no removal. The bytes are copied
// so that nothing depends on the alignment of the attribute data.
float BaseModel::OffScreenTime() const {
    const void* p = mAttributes.GetAttributePointer(kOffScreenTimeKey, 0);
    float t = 0.0f;
    if (p != nullptr) std::memcpy(&t, p, sizeof t);
    return t;
}

void BaseModel::OpenDraw() {
    RenderConn::Pkt_Smackable_Open open(mModelName, GetWorldID(), GetCollisionGeometry(), nullptr, mRootIndex,
                                        GetExcludeFlags(), s16(GetScenerySection()), s16(GetSceneryInstance()));
    BeginDraw(kDrawService, &open);
}

void BaseModel::OnProcessFrame(float dt) { OnRemoveOffScreen(dt); }

// Counts down only while the model is out of view, and any frame in view sets the full time again.
// With a time of 1 s and frames of 0.3 s, the timer goes through about 0.7, 0.4 and 0.1, and the
// model is released at -0.2.
void BaseModel::OnRemoveOffScreen(float dt) {
    if (mOffScreenTimer <= 0.0f) return;
    if (InView()) {
        mOffScreenTimer = OffScreenTime();
        return;
    }
    mOffScreenTimer -= dt;
    if (mOffScreenTimer >= 0.0f) return;
    // Set to zero so that later frames return at the first test and do not release the model
    // again.
    mOffScreenTimer = 0.0f;
    ReleaseModel();
}

void BaseModel::PlaceTrigger(const UMath::Matrix4& matrix, bool enable) { SetEnvironment(kEnvTrigger, enable, matrix); }

// The sources are tried in order of authority: the physics object while there is one, then the
// trigger, then the collision scene. DisableEnvironment keeps the trigger and the scene, so a
// disabled one still answers here.
void BaseModel::GetTransform(UMath::Matrix4& out) const {
    if (const ISimable* s = GetSimable()) {
        s->GetTransform(out);
        return;
    }
    if (mTrigger != nullptr) {
        mTrigger->GetObjectMatrix(out);
        return;
    }
    if (mCollisionScene != nullptr) {
        // The scene keeps the model's context: its rotation and position.
        UMath::Matrix4 m;
        // A node with no rotation, offset or size makes NodeMatrix return the scene's own
        // placement: its half height is 0, so the shift to the base is 0 too.
        mCollisionScene->NodeMatrix(BaseModel::CollisionScene::Node{{0, 0, 0, 1}, {}, {}, nullptr}, m);
        out = m;
        return;
    }
    out = UMath::Matrix4::kIdentity;
}

void BaseModel::GetDimension(UMath::Vector3& halfExtents) const { halfExtents = HalfExtents(GetCollisionGeometry()); }

// The search starts at 1, so the root's name is never matched and a caller cannot hide the root by
// name.
int BaseModel::FindHeirarchyChild(UCrc32 name) const {
    if (mHierarchy == nullptr) return -1;
    SceneryHierarchy* h = const_cast<SceneryHierarchy*>(mHierarchy);
    for (int i = 1; i < h->mNumNodes; ++i)
        if (h->GetNodes()[i].mKey == name.GetValue()) return i;
    return -1;
}

// Clears the bit of the node's index: node 3 clears 0x8. An unknown name, or a node at index 32 or
// above, has no bit and changes nothing.
void BaseModel::HidePart(const UCrc32& part) {
    const int i = FindHeirarchyChild(part);
    if (i >= 0 && i < kMaxParts) mVisibleParts &= ~(1u << i);
}

void BaseModel::ShowPart(const UCrc32& part) {
    const int i = FindHeirarchyChild(part);
    if (i >= 0 && i < kMaxParts) mVisibleParts |= 1u << i;
}

// Unknown names and nodes without a bit count as not visible.
bool BaseModel::IsPartVisible(const UCrc32& part) const {
    const int i = FindHeirarchyChild(part);
    return i >= 0 && i < kMaxParts && (mVisibleParts >> i & 1u);
}

// Keeps at most one of the trigger and the collision scene: choosing one deletes the other. One
// that already exists is moved instead of rebuilt. The matrix is unused for kEnvNone.
void BaseModel::SetEnvironment(Environment mode, bool enable, const UMath::Matrix4& matrix) {
    switch (mode) {
    case kEnvNone:
        delete mTrigger;
        // The pointers are nulled because GetTransform and UpdateEnvironment take a non-null one
        // as present.
        mTrigger = nullptr;
        delete mCollisionScene;
        mCollisionScene = nullptr;
        return;
    case kEnvTrigger:
        delete mCollisionScene;
        mCollisionScene = nullptr;
        if (mTrigger != nullptr) mTrigger->Move(matrix, HalfExtents(GetCollisionGeometry()));
        else mTrigger = new SmackableTrigger(GetInstanceHandle(), matrix, HalfExtents(GetCollisionGeometry()), 0);
        if (enable) mTrigger->Enable();
        else mTrigger->Disable();
        return;
    case kEnvCollision:
        delete mTrigger;
        mTrigger = nullptr;
        if (mCollisionScene != nullptr) mCollisionScene->Move(matrix);
        else mCollisionScene = new CollisionScene(matrix, GetCollisionGeometry());
        mCollisionScene->Enable(enable);
        return;
    }
}

// Switches the trigger and the scene off without deleting them, so they can be enabled again and
// GetTransform can still read the place from them.
void BaseModel::DisableEnvironment() {
    if (mTrigger != nullptr) mTrigger->Disable();
    if (mCollisionScene != nullptr) mCollisionScene->Enable(false);
}

void BaseModel::UpdateEnvironment() {
    if (mTrigger == nullptr && mCollisionScene == nullptr) return;
    UMath::Matrix4 m;
    // Read before anything moves, since the trigger or the scene may itself be the source of the
    // transform.
    GetTransform(m);
    if (mTrigger != nullptr) mTrigger->Move(m, HalfExtents(GetCollisionGeometry()));
    if (mCollisionScene != nullptr) mCollisionScene->Move(m);
}

// The cameras keep clear of rigid bodies only; an idle prop has none, so the
// flag records the wish for when the cameras take props.
void BaseModel::SetCameraAvoidable(bool on) {
    if (on == IsCameraAvoidable()) return;
    // Switching on takes effect only when the collection allows it, so callers may ask without
    // testing the attribute. Switching off needs no permission.
    if (on && Flag(kCameraAvoidableKey)) mFlags |= kFlagCameraAvoidable;
    if (!on) mFlags &= u16(~kFlagCameraAvoidable);
}

// The idle box goes off before the draw opens, so that it does not stay in the world beside the
// physics object.
void BaseModel::OnBeginSimulation() {
    DisableEnvironment();
    OpenDraw();
}

void BaseModel::OnBeginDraw() {
    StartSequencer(UCrc32(mAttributes.GetCollection()));
    // The countdown starts with the model's own draw; an idle prop, drawn by its static instance,
    // is not timed.
    mOffScreenTimer = OffScreenTime();
}

// The packet is cast without a check, so it must be the service packet that belongs to
// kDrawService.
bool BaseModel::OnDraw(Sim::Packet* packet) {
    if (packet == nullptr) return false;
    auto* p = static_cast<RenderConn::Pkt_Smackable_Service*>(packet);
    UpdateVisibility(p->mVisible, p->mDistance);
    // Only the child bits go to the renderer; any other bit of mVisibleParts is masked off.
    p->mChildMask = mVisibleParts & RenderConn::Pkt_Smackable_Service::kAllChildren;
    return true;
}

void BaseModel::OnEndDraw() {
    DisableEnvironment();
    // With the draw closed there is nothing to time, and zero stops the countdown.
    mOffScreenTimer = 0.0f;
    SetCameraAvoidable(false);
}

// ---- Scenery --------------------------------------------------------------------------------

int Scenery::sSceneryCount = 0;

void* Scenery::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kSceneryName); }
// The destructor is virtual, so the size passed here is that of the real object: an Animation
// deleted through a Scenery pointer is freed with its own size.
void Scenery::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kSceneryName); }

// Makes a model only for a spawner whose root bounds have some size; a zero extent is accepted on
// one or two axes but not on all three. The spawner's handle picks the class, so BindAnim has to
// run before this call.
Scenery* Scenery::CreateInstance(Spawner& spawner, const Attrib::Collection* attributes) {
    if (sSceneryCount >= kMaxInstances || attributes == nullptr) return nullptr;
    const CollisionGeometry::Collection* geometry = CollisionGeometry::Lookup(UCrc32(spawner.mCollisionKey));
    const CollisionGeometry::Bounds* root = geometry != nullptr ? geometry->GetRoot() : nullptr;
    if (root == nullptr) return nullptr;
    const UMath::Vector3 h = HalfExtents(root);
    if (h.x == 0.0f && h.y == 0.0f && h.z == 0.0f) return nullptr;
    if (spawner.GetAnimHandle() != nullptr) return new Animation(spawner, root, attributes);
    return new Scenery(spawner, root, attributes);
}

void Scenery::DestroyInstance(Scenery* model) { delete model; }

Scenery::Scenery(Spawner& spawner, const CollisionGeometry::Bounds* root, const Attrib::Collection* attributes)
    : BaseModel(spawner.GetRenderMesh(), root, UCrc32("ROOT"), nullptr, attributes, spawner.GetRenderHeirarchy(), 0,
                false, 1),
      ISceneryModel(this), mSpawner(&spawner) {
    // Runs while the object is still only a Scenery, so virtual calls in it do not reach
    // Animation, whose members do not exist yet.
    InitScene();
    ++sSceneryCount;
}

Scenery::~Scenery() {
    --sSceneryCount;
    // The model's own draw and trigger go with it; the static instance draws the prop again.
    EndDraw();
    // Draw and simulation end while mSpawner is still set, because their callbacks may go through
    // it.
    EndSimulation();
    if (mSpawner != nullptr) {
        // The slot is cleared only if it still names this model, so a model that took its place is
        // not lost.
        if (mSpawner->GetModel() == this) mSpawner->mModel = nullptr;
        // Destroying a model therefore always shows the instance. A caller that wants the prop out
        // of sight must hide it after the release, as the exclusion walk does.
        mSpawner->ShowInstance();
    }
}

// Brings the model back to its idle state, both for a new one and for a knocked or removed one.
// The old draw and simulation end first: OnEndDraw disables the environment and clears the camera
// flag, so doing it later would undo the trigger and the flag set below.
void Scenery::InitScene() {
    ReleaseChildModels();
    StopEffects();
    EndDraw();
    EndSimulation();
    ReleaseSequencer();
    // Shown before the transform is needed, because GetTransform reads the spawner's record only
    // while the instance is visible.
    if (mSpawner != nullptr) mSpawner->ShowInstance();
    SetCausality(nullptr, 0.0f);
    mWakeCount = 0;
    UMath::Matrix4 m;
    const bool placed = GetSceneryTransform(m);
    // A prop without a usable placement gets no environment at all, just like one whose collection
    // asks for no trigger.
    if (Flag(kNoTriggerKey) || !placed) SetEnvironment(kEnvNone, false, UMath::Matrix4::kIdentity);
    else SetEnvironment(kEnvTrigger, true, m);
    if (Flag(kStartSequencerKey) || Flag(kNoTriggerKey)) StartSequencer(UCrc32(GetAttributes().GetCollection()));
    SetCameraAvoidable(true);
}

// The matrix stands at the centre of the bounds, not at the spawner's origin. Bounds centred at
// (1, 0, 0) on an unrotated spawner at (10, 0, 0) give (11, 0, 0); with a rotation, the centre is
// turned first. False means that out was not written.
bool Scenery::GetSceneryTransform(UMath::Matrix4& out) const {
    const CollisionGeometry::Bounds* b = GetCollisionGeometry();
    if (b == nullptr || mSpawner == nullptr) return false;
    UMath::fpu::QuaternionToMatrix4(mSpawner->mOrientation, out);
    UMath::Vector3 local, at;
    b->mPosition.Decompress(local);
    UMath::fpu::Rotate(local, mSpawner->mOrientation, at);
    const UMath::Vector3& p = mSpawner->mPosition;
    out.v3 = UMath::Vector4{at.x + p.x, at.y + p.y, at.z + p.z, 1.0f};
    return true;
}

// Knocks an idle prop without a contact, by firing its trigger. A prop already in simulation, with
// its own draw open, or hidden is left alone.
void Scenery::WakeUp() {
    if (GetSimable() != nullptr || GetDrawService() != nullptr || IsHidden()) return;
    UMath::Matrix4 m;
    // Read first, since SetEnvironment deletes a collision scene, which may be the source of this
    // transform.
    GetTransform(m);
    // This also makes a trigger for a prop that stands without one, so GetTrigger is not null on
    // the next line.
    SetEnvironment(kEnvTrigger, true, m);
    GetTrigger()->Fire();
    DisableEnvironment();
}

// A visible static instance means the prop can be seen, whatever the model's own state says.
bool Scenery::IsHidden() const {
    if (mSpawner != nullptr && mSpawner->IsInstanceVisible()) return false;
    return BaseModel::IsHidden();
}

// The prop leaves the world but the model object stays in its spawner's slot, so RestoreScene can
// stand it up again. The hidden instance is also what SpawnerPack::OnUnload reads to remember the
// prop as gone.
void Scenery::ReleaseModel() {
    EndDraw();
    EndSimulation();
    StopEffects();
    DisableEnvironment();
    if (mSpawner != nullptr) mSpawner->HideInstance(); // gone
}

void Scenery::HideModel() {
    BaseModel::HideModel();
    if (mSpawner != nullptr) mSpawner->HideInstance();
    DisableEnvironment();
}

void Scenery::GetTransform(UMath::Matrix4& out) const {
    // While the static instance is visible, the spawner's record is the prop's place, and for an
    // animated prop that record changes with each pose. Once the instance is hidden, the physics
    // object, the trigger or the scene answers.
    if (mSpawner != nullptr && mSpawner->IsInstanceVisible()) {
        if (!GetSceneryTransform(out)) out = UMath::Matrix4::kIdentity;
        return;
    }
    BaseModel::GetTransform(out);
}

void Scenery::OnBeginSimulation() {
    BaseModel::OnBeginSimulation();
    // The count goes up on every knock, even without a spawner, because it is evaluated first.
    // Only the first knock since InitScene is reported.
    if (mWakeCount++ == 0 && mSpawner != nullptr)
        OSReport("props: section %d prop %d knocked at %.1f s\n", mSpawner->GetScenerySection(), mSpawner->GetSceneryInstance(),
                 Sim::GetTime());
}

void Scenery::OnBeginDraw() {
    BaseModel::OnBeginDraw();
    // From here the model's own draw shows the prop; a visible instance would draw it a second
    // time at its old place.
    if (mSpawner != nullptr) mSpawner->HideInstance();
}

// ---- Animation ------------------------------------------------------------------------------

Animation::Animation(Spawner& spawner, const CollisionGeometry::Bounds* root, const Attrib::Collection* attributes)
    : Scenery(spawner, root, attributes) {
    UMath::Vector3 v, w;
    // Pose writes both vectors in either case, zeros when there is no pose, so they need no
    // initial values.
    spawner.Pose(v, w);
    mLinearVelocity = v;
    mAngularVelocity = w;
}

// Once the model's own draw is open the prop follows physics, and the animation must no longer
// move its spawner.
bool Animation::Posing() const { return GetSpawner() != nullptr && !IsHidden() && GetDrawService() == nullptr; }

void Animation::Pose() {
    if (!Posing()) return;
    // The spawner's record has changed only when Pose returns true, so only then must the trigger
    // follow it.
    if (GetSpawner()->Pose(mLinearVelocity, mAngularVelocity)) UpdateEnvironment();
}

// The animation moves the prop without a physics object, so its velocity comes from the last pose;
// otherwise the model's own answer is used.
void Animation::GetLinearVelocity(UMath::Vector3& v) const {
    if (Posing()) v = mLinearVelocity;
    else Scenery::GetLinearVelocity(v);
}

void Animation::GetAngularVelocity(UMath::Vector3& v) const {
    if (Posing()) v = mAngularVelocity;
    else Scenery::GetAngularVelocity(v);
}

} // namespace Props
