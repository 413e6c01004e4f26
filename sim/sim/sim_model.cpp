// The model base: its place in the model tree, binding to a simulated object,
// drawing, effects, its sequencer and its collector family.
#include "sim/sim/sim_model.h"

#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/simable.h"
#include "sim/sim/garbage.h"
#include "sim/sim/sim_calls.h"
#include "sim/sim/sim_system.h"

namespace Sim {
namespace {
// Static initialization does this registration, so models have their collector family without any
// explicit setup call.
const Internal::GarbageFamilyRegistration<Model, 442> sModelFamily(Internal::kGarbageModels);
// The comma expression stores ProcessFrame in the call table and then yields true; the bool exists
// only to make that assignment run during static initialization.
const bool sModelsInstalled = (gPartCalls.mProcessModels = &Model::ProcessFrame, true);

// Climbs until a model reports no parent. A model without a parent is its own top, so the argument
// must not be null.
IModel* TopOf(IModel* model) {
    IModel* top = model;
    while (IModel* up = top->GetParentModel()) top = up;
    return top;
}
} // namespace

// A derived class passes only its own interface count; with 0 the object is built for 4.
Model::Model(IModel* parent, const CollisionGeometry::Bounds* bounds, UCrc32 partName, unsigned interfaces)
    : Object(interfaces + 4), IAttachable(this), IModel(this), mParent(parent), mRoot(nullptr), mPartName(partName),
      mBounds(bounds), mIsRoot(parent == nullptr) {
    // A root leaves here with mRoot still null, which GetRootModel turns into the model itself.
    if (parent == nullptr) return;
    SetCausality(parent->GetCausality(), parent->GetCausalityTime());
    // mParent must already be set here: the parent's OnAttached lists this model only if
    // GetParentModel returns that parent.
    Attach(parent);
    mRoot = TopOf(parent);
}

Model::~Model() {
    // Children still attached get OnDetached for their parent and release themselves. The derived
    // part is already destroyed, so any hook reached on this object is the base version.
    delete mAttachments; // detaches everything
    mAttachments = nullptr;
    if (mDrawService != nullptr) {
        CloseService(mDrawService);
        mDrawService = nullptr;
    }
    ReleaseSequencer();
    StopEffects();
}

// The null test comes first because a hidden model has a null mDrawService, which a null handle
// would otherwise match.
bool Model::OnService(HSIMSERVICE service, Packet* packet) {
    if (service == nullptr || service != mDrawService || IsReleased()) return false;
    return OnDraw(packet);
}

bool Model::GetContextDebugName(char*, unsigned long) { return false; }

bool Model::GetDynamicData(const EventSequencer::System*, EventSys::DynamicData* data) {
    eventsys_user_dynamicdata& user = data->mUser;
    UMath::Matrix4 transform;
    GetTransform(transform);
    user.SetVector4(eventsys_user_dynamicdata::kPosition, transform.v3);
    user.SetVector4(eventsys_user_dynamicdata::kForward, transform.v2);
    UMath::Vector3 v;
    GetLinearVelocity(v);
    // Velocities are written one float at a time, so the fourth word after each (11 and 15) keeps
    // whatever the caller had there.
    user.SetFloat(eventsys_user_dynamicdata::kLinearVelocity + 0, v.x);
    user.SetFloat(eventsys_user_dynamicdata::kLinearVelocity + 1, v.y);
    user.SetFloat(eventsys_user_dynamicdata::kLinearVelocity + 2, v.z);
    GetAngularVelocity(v);
    user.SetFloat(eventsys_user_dynamicdata::kAngularVelocity + 0, v.x);
    user.SetFloat(eventsys_user_dynamicdata::kAngularVelocity + 1, v.y);
    user.SetFloat(eventsys_user_dynamicdata::kAngularVelocity + 2, v.z);
    // Without a bound object this word is not written, so the caller's initial value stays.
    if (mSimable != nullptr)
        user.SetWord(eventsys_user_dynamicdata::kSimable, UTL::HandleToKey(mSimable->GetInstanceHandle()));
    user.SetWord(eventsys_user_dynamicdata::kWorldId, GetWorldID());
    user.SetWord(eventsys_user_dynamicdata::kModel, UTL::HandleToKey(IModel::GetInstanceHandle()));
    return true;
}

UCOM::IUnknown* Model::GetContextOwner() { return static_cast<IModel*>(this); }

bool Model::Attach(UCOM::IUnknown* object) {
    if (mAttachments == nullptr) mAttachments = new Attachments(static_cast<IAttachable*>(this));
    return mAttachments->Attach(object);
}

bool Model::Detach(UCOM::IUnknown* object) { return mAttachments != nullptr && mAttachments->Detach(object); }

bool Model::IsAttached(const UCOM::IUnknown* object) const {
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void Model::OnAttached(IAttachable* other) {
    // The first simulated object wins. A later one stays in the attachment list but is not bound
    // and triggers no hook.
    if (mSimable == nullptr) {
        if (ISimable* simable = UCOM::QueryInterface<ISimable>(other)) {
            // Set before the hook, so that OnBeginSimulation can already use GetSimable and the
            // velocities.
            mSimable = simable;
            OnBeginSimulation();
        }
    }
    IModel* child = UCOM::QueryInterface<IModel>(other);
    // Attachment works in both directions, so this also runs in a child for its parent; the parent
    // test keeps anything but true children out of the list.
    if (child == nullptr || child->GetParentModel() != static_cast<IModel*>(this)) return;
    // The count from the bounds is only a starting capacity, reserved once; push_back still
    // accepts more children than that.
    if (mChildren.capacity() == 0 && mBounds != nullptr) mChildren.reserve(mBounds->mNumChildren);
    mChildren.push_back(child);
}

void Model::OnDetached(IAttachable* other) {
    if (mSimable != nullptr && UCOM::ComparePtr(other, mSimable)) {
        // The hook runs before the pointer is cleared, so a derived model can still reach the
        // object it is losing.
        OnEndSimulation();
        mSimable = nullptr;
    }
    if (mParent != nullptr && UCOM::ComparePtr(other, mParent)) {
        // A child does not outlive its parent link: it releases its own subtree and goes to the
        // collector, and only then forgets the parent.
        ReleaseModel();
        mParent = nullptr;
    }
    for (IModel** it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (UCOM::ComparePtr(*it, other)) {
            // Erasing invalidates the iterator, so the walk must end here.
            mChildren.erase(it);
            break;
        }
    }
}

void Model::GetLinearVelocity(UMath::Vector3& velocity) const {
    if (mSimable != nullptr) mSimable->GetLinearVelocity(velocity);
    else velocity = UMath::Vector3::kZero;
}

void Model::GetAngularVelocity(UMath::Vector3& velocity) const {
    if (mSimable != nullptr) mSimable->GetAngularVelocity(velocity);
    else velocity = UMath::Vector3::kZero;
}

// Searches direct children only, in attachment order; if two share a part name, the earlier one is
// returned.
IModel* Model::GetChildModel(UCrc32 partName) const {
    if (partName == UCrc32::kNull) return nullptr;
    for (IModel* child : mChildren)
        if (child->GetPartName() == partName) return child;
    return nullptr;
}

IModel* Model::GetRootModel() const {
    return mRoot != nullptr ? mRoot : const_cast<IModel*>(static_cast<const IModel*>(this));
}

// Handle 5 gives 5 | 0x04000000 = 0x04000005.
u32 Model::GetWorldID() const { return UTL::HandleToKey(IModel::GetInstanceHandle()) | kWorldIDBit; }

// Children go first, so they reach the collector ahead of their parent. The object itself stays
// alive until the garbage pass, and its effects and sequencer run on until the destructor.
void Model::ReleaseModel() {
    ReleaseChildModels();
    EndDraw();
    EndSimulation();
    ReleaseGC();
}

void Model::ReleaseChildModels() {
    // Releasing a child may change the list (a derived model's hooks), so the
    // walk goes over a copy.
    const UTL::FastVector<IModel*> children(mChildren);
    for (IModel* child : children) child->ReleaseModel();
    // The children remain attached; when one is detached later, OnDetached just finds no entry for
    // it.
    mChildren.make_empty();
}

// Unlike ReleaseModel, this leaves the children and the collector alone. The binding is dropped,
// so simulating again needs a new Attach.
void Model::HideModel() {
    EndDraw();
    EndSimulation();
}

// Walks the live list, not a copy as ReleaseChildModels does, so an enumerator must not add or
// remove children.
void Model::EnumerateChildren(Enumerator* enumerator) const {
    for (IModel* child : mChildren)
        if (!enumerator->OnModel(child)) return;
}

Model::Effect* Model::FindEffect(UCrc32 name) const {
    const bList& list = mEffects;
    for (const bNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) {
        Effect* e = bNodeAs<Effect>(const_cast<bNode*>(n));
        if (e->GetName() == name) return e;
    }
    return nullptr;
}

unsigned Model::GetNumEffects() const {
    unsigned n = 0;
    const bList& list = mEffects;
    for (const bNode* node = list.GetHead(); node != list.EndOfList(); node = node->GetNext()) ++n;
    return n;
}

void Model::PlayEffect(UCrc32 name, const Attrib::Collection* effect, const UMath::Vector3& position,
                       const UMath::Vector3& direction, bool flag) {
    if (name == UCrc32::kNull) return;
    Effect* e = FindEffect(name);
    if (e == nullptr) e = mEffects.AddTail(new Effect(GetWorldID(), GetAttributes().GetConstCollection(), name));
    // Set runs for a found effect as well as a new one, so playing a name again updates the
    // running effect instead of adding another.
    e->Set(effect, position, direction, nullptr, flag, 0);
}

void Model::StopEffect(UCrc32 name) {
    // Remove unlinks the effect before it is deleted, so the list never holds a dead node.
    if (Effect* e = FindEffect(name)) delete mEffects.Remove(e); // stops its service
}

void Model::StopEffects() {
    while (!mEffects.IsEmpty()) delete mEffects.RemoveHead();
}

void Model::BeginDraw(UCrc32 service, Packet* packet) {
    if (mDrawService != nullptr) return;
    mDrawService = OpenService(service, packet);
    // Runs whether or not OpenService returned a service; a hook that depends on one must check
    // GetDrawService.
    OnBeginDraw();
}

void Model::EndDraw() {
    if (mDrawService != nullptr) {
        CloseService(mDrawService);
        mDrawService = nullptr;
    }
    // Runs even when no service was open, so a derived OnEndDraw must accept a call without a
    // matching OnBeginDraw.
    OnEndDraw();
    mInView = false;
    mDistanceToView = 0.0f;
}

void Model::StartSequencer(UCrc32 engine) {
    if (mSequencer != nullptr || engine == UCrc32::kNull) return;
    // An unknown engine name leaves mSequencer null, so a later call can try again.
    mSequencer = EventSequencer::Create(this, EventSys::Hash32(engine.GetValue()), Sim::GetTime(), 1.0f);
}

void Model::ReleaseSequencer() {
    if (mSequencer == nullptr) return;
    mSequencer->Release();
    mSequencer = nullptr;
}

void Model::EndSimulation() {
    // Makes repeated calls harmless: hiding a model and then releasing it runs OnEndSimulation
    // once.
    if (mSimable == nullptr) return;
    Detach(mSimable); // OnDetached runs OnEndSimulation
    mSimable = nullptr;
}

void Model::ProcessFrame(float time) {
    // A model may make or release models from its update; the table is re-read each step.
    const auto& models = UTL::Listable<IModel, 442>::GetList();
    for (unsigned i = 0; i < models.size(); ++i) models[i]->OnProcessFrame(time);
}

} // namespace Sim
