// Prop models: a prop the simulation sees. It stands idle at its spawn place,
// drawn by its static scenery instance, with a trigger box around it; when a
// car knocks it the physics side makes it a smackable, and the model opens
// its own draw, hides the static instance and follows the physics object
// until it has been out of view long enough to go.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/utl/listable.h"
#include "physics/collision_bounds.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/scenery_model.h"
#include "sim/iface/triggerable_model.h"
#include "sim/sim/sim_model.h"
#include "world/props/spawner_format.h"

#include <cstddef>
#include <vector>

class SmackableTrigger;
namespace WCollisionPackFormat {
struct Object;
}

namespace Props {

class BaseModel : public Sim::Model, public ITriggerableModel {
public:
    // Keys of the prop's smackable collection (one-byte booleans unless stated).
    static constexpr u32 kAIAvoidableKey = 0x6E4DE905u;
    static constexpr u32 kCameraAvoidableKey = 0xE9D83D0Cu;
    static constexpr u32 kOffScreenTimeKey = 0xC141F7F8u; // f32 s; 0 or less: never removed
    static constexpr u32 kStartSequencerKey = 0x5739788Bu;
    static constexpr u32 kNoTriggerKey = 0x73C58CBFu; // no trigger box while idle, and the sequencer runs
    // The service a prop opens its draw under (the packet's class picks the render connection).
    static constexpr UCrc32 kDrawService{"PropDrawService"};
    static constexpr u16 kFlagCameraAvoidable = 0x0001;
    static constexpr int kMaxParts = 32;

    // What an idle model leaves in the world.
    enum Environment { kEnvNone = 0, kEnvTrigger = 1, kEnvCollision = 2 };

    // A box the world collides with in place of the idle prop: the bounds'
    // primitives, or one box of the bounds' size when they add none.
    class CollisionScene : public UCOM::Object, public CollisionGeometry::IBoundable {
    public:
        struct Node {
            UMath::Vector4 mOrientation; // local
            UMath::Vector3 mOffset;      // local
            UMath::Vector3 mHalfExtents;
            WCollisionPackFormat::Object* mObject; // owned by the world collision; null without one
        };
        CollisionScene(const UMath::Matrix4& matrix, const CollisionGeometry::Bounds* bounds);
        ~CollisionScene() override;
        const CollisionGeometry::Bounds* GetGeometryNode() const override { return mBounds; }
        // Only box primitives that collide with objects (0x04 and 0x40, not 0x01).
        bool AddCollisionPrimitive(UCrc32 name, const UMath::Vector3& halfExtents, float radius,
                                   const UMath::Vector3& offset, UCrc32 surface, const UMath::Vector4& orientation,
                                   u16 flags) override;
        bool AddCollisionMesh(UCrc32, const UMath::Vector4*, unsigned, UCrc32, u16, bool) override { return true; }
        void Move(const UMath::Matrix4& matrix);
        void Enable(bool on);
        bool IsEnabled() const { return mEnabled; }
        const std::vector<Node>& GetNodes() const { return mNodes; }
        // The node's world matrix: standing on its base.
        void NodeMatrix(const Node& node, UMath::Matrix4& out) const;

    private:
        UMath::Vector4 mOrientation; // the context: the model's rotation and position
        UMath::Vector3 mPosition;
        const CollisionGeometry::Bounds* mBounds;
        std::vector<Node> mNodes;
        bool mEnabled = true;
    };

    // A root model has a null parent. With openDraw the draw opens at once.
    BaseModel(u32 modelName, const CollisionGeometry::Bounds* bounds, UCrc32 partName, IModel* parent,
              const Attrib::Collection* attributes, const SceneryHierarchy* hierarchy, unsigned rootIndex,
              bool openDraw, unsigned interfaces = 0);
    ~BaseModel() override;

    void OnProcessFrame(float dt) override;
    virtual void OnRemoveOffScreen(float dt);
    void PlaceTrigger(const UMath::Matrix4& matrix, bool enable) override;
    void GetTransform(UMath::Matrix4& out) const override;
    virtual void GetDimension(UMath::Vector3& halfExtents) const;
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    virtual u32 GetExcludeFlags() const { return 0; }
    virtual int GetScenerySection() const { return -1; }
    virtual int GetSceneryInstance() const { return -1; }
    bool GetContextDebugName(char*, unsigned long) override { return false; }

    void HidePart(const UCrc32& part) override;
    void ShowPart(const UCrc32& part) override;
    bool IsPartVisible(const UCrc32& part) const override;
    // The index of the first node after the root whose name is the name; -1 without one.
    int FindHeirarchyChild(UCrc32 name) const;

    void SetEnvironment(Environment mode, bool enable, const UMath::Matrix4& matrix);
    void DisableEnvironment();
    void UpdateEnvironment();
    void SetCameraAvoidable(bool on);
    bool IsCameraAvoidable() const { return (mFlags & kFlagCameraAvoidable) != 0; }

    SmackableTrigger* GetTrigger() const { return mTrigger; }
    CollisionScene* GetCollisionScene() const { return mCollisionScene; }
    float GetOffScreenTimer() const { return mOffScreenTimer; }
    u32 GetVisibleParts() const { return mVisibleParts; }
    u32 GetModelName() const { return mModelName; }
    bool Flag(u32 key) const; // a one-byte boolean of the collection

protected:
    void OnBeginSimulation() override;
    void OnBeginDraw() override;
    bool OnDraw(Sim::Packet* packet) override;
    void OnEndDraw() override;
    void OpenDraw();
    float OffScreenTime() const;

private:
    Attrib::Instance mAttributes;
    const SceneryHierarchy* mHierarchy; // loaded data; may be null
    u32 mModelName;
    SmackableTrigger* mTrigger = nullptr; // owned
    float mOffScreenTimer = 0.0f;         // s
    u16 mRootIndex;
    u16 mFlags = 0;
    u32 mVisibleParts = 0xFFFFFFFFu;      // bit i: hierarchy node i drawn
    CollisionScene* mCollisionScene = nullptr; // owned
};

// The model of one spawner.
class Scenery : public BaseModel, public ISceneryModel {
public:
    static constexpr int kMaxInstances = 256;

    // Null at 256 live models, for a missing collection, collision geometry or
    // root bounds, or bounds of no size. An animated spawner gets an Animation.
    static Scenery* CreateInstance(Spawner& spawner, const Attrib::Collection* attributes);
    static void DestroyInstance(Scenery* model);
    static int Count() { return sSceneryCount; }
    // From gFastMem: the spawner's 4-byte slot holds the address.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    Scenery(Spawner& spawner, const CollisionGeometry::Bounds* root, const Attrib::Collection* attributes);
    ~Scenery() override;

    void InitScene();
    void RestoreScene() override { InitScene(); }
    bool GetSceneryTransform(UMath::Matrix4& out) const;
    void WakeUp() override;
    u32 GetWakeCount() const override { return mWakeCount; }
    int GetSpawnerID() const { return mSpawner != nullptr ? int(mSpawner->GetSpawnerID()) : -1; }
    Spawner* GetSpawner() const { return mSpawner; }
    void SetSpawner(Spawner* spawner) { mSpawner = spawner; }

    bool IsHidden() const override;
    void ReleaseModel() override;
    void HideModel() override;
    void GetTransform(UMath::Matrix4& out) const override;
    u32 GetExcludeFlags() const override { return mSpawner != nullptr ? mSpawner->mExclusionMask : 0; }
    int GetScenerySection() const override { return mSpawner != nullptr ? mSpawner->GetScenerySection() : -1; }
    int GetSceneryInstance() const override { return mSpawner != nullptr ? mSpawner->GetSceneryInstance() : -1; }

protected:
    void OnBeginSimulation() override;
    void OnBeginDraw() override;

private:
    Spawner* mSpawner; // the record in its loaded pack; not owned
    u32 mWakeCount = 0;
    static int sSceneryCount;
};

// A scenery model whose spawner a world animation poses every frame.
class Animation : public Scenery, public UTL::Listable<Animation, Scenery::kMaxInstances> {
public:
    Animation(Spawner& spawner, const CollisionGeometry::Bounds* root, const Attrib::Collection* attributes);
    void Pose();
    void GetLinearVelocity(UMath::Vector3& v) const override;
    void GetAngularVelocity(UMath::Vector3& v) const override;

private:
    bool Posing() const; // a spawner, not hidden, its own draw not open
    UMath::Vector3 mAngularVelocity{};
    UMath::Vector3 mLinearVelocity{};
};

} // namespace Props
