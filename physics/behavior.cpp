// The behaviour base, its container and the factory's product list.
#include "physics/behavior.h"

#include "foundation/memory/fast_mem.h"
#include "physics/physics_object.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/vehicle.h"

namespace {
const char kContainerNodeName[] = "Behavior::Container";

// The mechanic's place in the owner's BEHAVIOR_ORDER; the list's length when
// it is not listed (or the owner has no attributes), so that unlisted
// mechanics run after the listed ones, in load order.
u32 PriorityOf(const ISimable* owner, UCrc32 mechanic) {
    // An owner without attributes gives 0 for every mechanic, as does one without an order list.
    const Attrib::Instance* attributes = owner != nullptr ? owner->GetAttributes() : nullptr;
    if (attributes == nullptr) return 0;
    const Attrib::Attribute order = attributes->Get(kBehaviorOrderKey);
    const u32 count = order.IsValid() ? order.GetLength() : 0;
    u32 priority = 0;
    // With an order of rigid body, suspension, engine, the engine gets 2 and an unlisted audio
    // gets 3. The first match wins, and a null entry still takes up a place.
    while (priority < count) {
        const auto* key = static_cast<const Attrib::StringKey*>(attributes->GetAttributePointer(kBehaviorOrderKey, priority));
        if (key != nullptr && key->GetHash() == mechanic.GetValue()) break;
        ++priority;
    }
    return priority;
}
} // namespace

BehaviorParams::BehaviorParams(const Sim::Param& params, PhysicsObject* object, const UCrc32& signature,
                               const UCrc32& mechanic)
    : mParams(params), mObject(object), mSignature(signature), mMechanic(mechanic),
      mOwner(object != nullptr ? static_cast<ISimable*>(object) : nullptr) {}

// The priority is looked up once, here; later changes to the owner's attributes do not move the
// behaviour.
Behavior::Behavior(const BehaviorParams& params, unsigned extraInterfaces)
    : Sim::Object(extraInterfaces + 1), mOwner(params.mObject), mIOwner(params.mOwner), mMechanic(params.mMechanic),
      mSignature(params.mSignature), mPriority(PriorityOf(params.mOwner, params.mMechanic)) {}

Behavior::~Behavior() {}

// The flag changes before the hook runs, so IsPaused already gives the new state inside it. Pauses
// do not nest: one Pause(false) undoes any number of Pause(true).
void Behavior::Pause(bool pause) {
    if (mPaused == pause) return;
    mPaused = pause;
    if (pause) OnPause();
    else OnUnPause();
}

void* Behavior::Container::Node::operator new(std::size_t size) {
    return gFastMem.Alloc(unsigned(size), kContainerNodeName);
}
void Behavior::Container::Node::operator delete(void* p, std::size_t size) {
    gFastMem.Free(p, unsigned(size), kContainerNodeName);
}

Behavior::Container::~Container() {
    while (!mList.IsEmpty()) {
        // Unlinked before its behaviour is destroyed, so a destructor that looks into the
        // container no longer finds itself there. The oldest goes first.
        Node* n = mList.RemoveHead();
        Behavior::Destroy(n->mBehavior);
        delete n;
    }
}

// The argument picks the class, while GetSignature later answers with params.mSignature, so
// callers should pass the same key in both.
Behavior* Behavior::Container::BuildElement(UCrc32 signature, const BehaviorParams& params) {
    Behavior* behavior = BehaviorFactory::CreateInstance(signature, params);
    if (behavior != nullptr) mList.AddTail(new Node(behavior));
    return behavior;
}

bool Behavior::Container::DestroyElement(Behavior& behavior) {
    for (Node* n = mList.GetHead(); n != mList.EndOfList(); n = n->GetNext()) {
        if (n->mBehavior != &behavior) continue;
        // The node is gone after this, so the loop must not advance from it. A behaviour that is
        // not held is left undeleted.
        delete mList.Remove(n);
        delete &behavior;
        return true;
    }
    return false;
}

unsigned Behavior::Container::Count() const { return unsigned(mList.CountElements()); }

// Asked once at construction, so the owner must offer IVehicle before its behaviours are built.
VehicleBehavior::VehicleBehavior(const BehaviorParams& params, unsigned extraInterfaces)
    : Behavior(params, extraInterfaces), mVehicle(UCOM::QueryInterface<IVehicle>(params.mOwner)) {}
