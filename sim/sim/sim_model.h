// Simulation models: the visible and interactive parts of the world and of cars.
// A model sits in a tree (parent, root, children by part name), may be bound
// to a simulated object whose motion it reports, draws through a render
// service, plays named effects and may run an event sequencer for which it is
// the context. Released models are deleted by the model collector.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/utl/fast_vector.h"
#include "foundation/utl/garbage_node.h"
#include "foundation/utl/instanceable.h"
#include "foundation/utl/listable.h"
#include "sim/attrib/attrib.h"
#include "sim/events/event_sequencer.h"
#include "sim/sim/attachable.h"
#include "sim/sim/sim_effect.h"
#include "sim/sim/sim_object.h"

class ISimable;
namespace CollisionGeometry {
struct Bounds;
}

// A model as the rest of the game sees it; every live one is listed and has a
// handle (at most 442).
class IModel : public UCOM::IUnknown, public UTL::Instanceable<HMODEL, IModel, 442>, public UTL::Listable<IModel, 442> {
public:
    static const char* _IIDName() { return "IModel"; }
    explicit IModel(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IModel() override {}

    class Enumerator {
    public:
        // False stops the enumeration.
        virtual bool OnModel(IModel* child) = 0;

    protected:
        ~Enumerator() = default;
    };

    virtual void OnProcessFrame(float time) = 0; // once a frame
    virtual UCrc32 GetPartName() const = 0;
    virtual u32 GetWorldID() const = 0;
    virtual void SetCausality(HCAUSE cause, float time) = 0;
    virtual HCAUSE GetCausality() const = 0;
    virtual float GetCausalityTime() const = 0;
    virtual EventSequencer::Engine* GetEventSequencer() = 0;
    virtual ISimable* GetSimable() const = 0;
    virtual bool IsHidden() const = 0;
    virtual void HideModel() = 0;
    virtual void ShowModel() = 0;
    virtual bool InView() const = 0;
    virtual float DistanceToView() const = 0;
    virtual void GetLinearVelocity(UMath::Vector3& velocity) const = 0;
    virtual void GetAngularVelocity(UMath::Vector3& velocity) const = 0;
    virtual void GetTransform(UMath::Matrix4& transform) const = 0;
    virtual const CollisionGeometry::Bounds* GetCollisionGeometry() const = 0;
    virtual const Attrib::Instance& GetAttributes() const = 0;
    virtual void EnumerateChildren(Enumerator* enumerator) const = 0;
    virtual IModel* GetChildModel(UCrc32 partName) const = 0;
    virtual IModel* GetRootModel() const = 0;
    virtual bool IsRootModel() const = 0;
    virtual IModel* GetParentModel() const = 0;
    virtual IModel* SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributesName) = 0;
    virtual void ReleaseModel() = 0;
    virtual void ReleaseChildModels() = 0;
    virtual void HidePart(const UCrc32& part) = 0;
    virtual void ShowPart(const UCrc32& part) = 0;
    virtual bool IsPartVisible(const UCrc32& part) const = 0;
    virtual void PlayEffect(UCrc32 name, const Attrib::Collection* effect, const UMath::Vector3& position,
                            const UMath::Vector3& direction, bool flag) = 0;
    virtual void StopEffect(UCrc32 name) = 0;
    virtual void StopEffects() = 0;
};

namespace Sim {

class Model : public Object,
              public IAttachable,
              public IModel,
              public EventSequencer::IContext,
              public UTL::GarbageNode<Model, 442> {
public:
    static constexpr u32 kWorldIDBit = 0x04000000; // bit 26: a model's world id

    // A named looping effect of the model (from gFastMem, as Sim::Effect).
    class Effect : public Sim::Effect, public bTNode<Effect> {
    public:
        Effect(unsigned ownerWorldID, const Attrib::Collection* ownerAttributes, UCrc32 name)
            : Sim::Effect(ownerWorldID, ownerAttributes), mName(name) {}
        UCrc32 GetName() const { return mName; }

    private:
        UCrc32 mName;
    };

    // interfaces: those of the derived class; four more are reserved for these bases.
    // With a parent the model takes over its causality, attaches to it (the
    // parent lists it among its children) and finds its root.
    Model(IModel* parent, const CollisionGeometry::Bounds* bounds, UCrc32 partName, unsigned interfaces);
    ~Model() override;

    // Answers only for its own draw service and only while not released.
    bool OnService(HSIMSERVICE service, Packet* packet) override;

    // EventSequencer::IContext
    bool GetContextDebugName(char* text, unsigned long size) override; // false, writes nothing
    // Words 0-3 transform row 3, 4-7 row 2, 8-10 linear and 12-14 angular
    // velocity, 18 the simulated object's handle when bound, 20 the world id,
    // 21 the model handle. True.
    bool GetDynamicData(const EventSequencer::System* system, EventSys::DynamicData* data) override;
    UCOM::IUnknown* GetContextOwner() override; // the model's IModel

    // IAttachable; the attachment list is made on the first Attach.
    bool Attach(UCOM::IUnknown* object) override;
    bool Detach(UCOM::IUnknown* object) override;
    bool IsAttached(const UCOM::IUnknown* object) const override;
    // A simulated object becomes the bound one (when none is); a child model
    // whose parent is this one joins the children.
    void OnAttached(IAttachable* other) override;
    // The bound object is forgotten; losing the parent releases the model.
    void OnDetached(IAttachable* other) override;
    const IAttachable::List* GetAttachments() const override { return mAttachments; }

    // IModel
    void GetLinearVelocity(UMath::Vector3& velocity) const override;  // zero when not bound
    void GetAngularVelocity(UMath::Vector3& velocity) const override; // zero when not bound
    IModel* SpawnModel(UCrc32, UCrc32, UCrc32) override { return nullptr; }
    EventSequencer::Engine* GetEventSequencer() override { return mSequencer; }
    bool InView() const override { return mInView; }
    float DistanceToView() const override { return mDistanceToView; }
    UCrc32 GetPartName() const override { return mPartName; }
    bool IsHidden() const override { return mDrawService == nullptr; }
    IModel* GetChildModel(UCrc32 partName) const override; // null for the null key
    IModel* GetRootModel() const override;                 // the model itself when it is a root
    IModel* GetParentModel() const override { return mParent; }
    u32 GetWorldID() const override; // the model handle | kWorldIDBit
    const CollisionGeometry::Bounds* GetCollisionGeometry() const override { return mBounds; }
    // Releases the children, stops drawing and simulating, and hands the
    // model to the collector (deleted at the next garbage pass).
    void ReleaseModel() override;
    ISimable* GetSimable() const override { return mSimable; }
    void ReleaseChildModels() override;
    bool IsRootModel() const override { return mIsRoot; }
    void HideModel() override; // stops drawing and simulating
    void ShowModel() override {}
    void HidePart(const UCrc32&) override {}
    void ShowPart(const UCrc32&) override {}
    bool IsPartVisible(const UCrc32&) const override { return false; }
    // Nothing for the null name; one effect per name, appended when new.
    void PlayEffect(UCrc32 name, const Attrib::Collection* effect, const UMath::Vector3& position,
                    const UMath::Vector3& direction, bool flag) override;
    void StopEffects() override;
    void StopEffect(UCrc32 name) override;
    void SetCausality(HCAUSE cause, float time) override {
        mCause = cause;
        mCauseTime = time;
    }
    HCAUSE GetCausality() const override { return mCause; }
    float GetCausalityTime() const override { return mCauseTime; }
    void EnumerateChildren(Enumerator* enumerator) const override;

    void UpdateVisibility(bool inView, float distance) {
        mInView = inView;
        mDistanceToView = distance;
    }
    // Nothing while a draw service is open; a service the factory cannot make
    // leaves the model hidden.
    void BeginDraw(UCrc32 service, Packet* packet);
    // Closes the draw service; not in view, distance 0.
    void EndDraw();
    // Nothing when one runs or for the null key.
    void StartSequencer(UCrc32 engine);
    void ReleaseSequencer();
    // Detaches the bound simulated object.
    void EndSimulation();

    bool IsReleased() const { return UTL::GarbageNode<Model, 442>::IsReleased(); }
    unsigned GetNumChildren() const { return mChildren.size(); }
    unsigned GetNumEffects() const;
    HSIMSERVICE GetDrawService() const { return mDrawService; }

    // Every model's OnProcessFrame, in table order (the once-a-frame model update).
    static void ProcessFrame(float time);

protected:
    virtual void OnBeginSimulation() {}
    virtual void OnEndSimulation() {}
    virtual void OnBeginDraw() {}
    virtual bool OnDraw(Packet* packet) = 0; // fills the render side's packet
    virtual void OnEndDraw() {}

private:
    Effect* FindEffect(UCrc32 name) const;

    IModel* mParent;                         // null for a root model
    IModel* mRoot;                           // the topmost ancestor; null for a root model
    UCrc32 mPartName;
    const CollisionGeometry::Bounds* mBounds; // loaded data; may be null
    ISimable* mSimable = nullptr;            // bound simulated object, not owned
    Attachments* mAttachments = nullptr;     // owned; made on the first Attach
    float mDistanceToView = 0.0f;
    bool mInView = false;
    bool mIsRoot;
    EventSequencer::Engine* mSequencer = nullptr; // owned (released, never deleted)
    UTL::FastVector<IModel*> mChildren;           // in attachment order
    HSIMSERVICE mDrawService = nullptr;
    HCAUSE mCause = nullptr;
    float mCauseTime = 0.0f;
    bTList<Effect> mEffects; // owned
};

} // namespace Sim
