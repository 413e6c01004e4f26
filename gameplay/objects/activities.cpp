// Activities as far as gameplay runs them without scripts: running and
// suspending, and the triggers they hold active meanwhile.
#include "gameplay/objects/activities.h"

#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/triggers.h"

namespace {

constexpr u32 kWalkReferencesKey = 0x9A1DD118u; // byte: walk this instance's own references too
// References and children nest only a few levels in real data; a deeper walk
// is a cycle in the data and stops here rather than recursing without end.
constexpr int kMaxWalkDepth = 16;

void Walk(bool activate, GRuntimeInstance* instance, int depth) {
    if (!instance || depth > kMaxWalkDepth) return;
    const GRuntimeInstance::ConnectedInstance* c = instance->GetConnections();
    for (unsigned i = 0; i < instance->GetConnectionCount(); ++i) {
        GRuntimeInstance* other = c[i].mInstance.Get();
        if (!other) continue;
        if (GTrigger* t = GRuntimeInstance::FindObject<GTrigger>(other->GetCollection())) {
            if (activate) t->AddActivationReference();
            else t->RemoveActivationReference();
        } else if (other->Value<u8>(kWalkReferencesKey)) {
            Walk(activate, other, depth + 1);
        }
    }
    GManagerBase* m = GManagerBase::mObj;
    if (!m) return;
    for (unsigned i = 0; i < instance->Num_Children(); ++i) Walk(activate, m->FindInstance(instance->Children(i)), depth + 1);
}

} // namespace

void GActivity::ActivateReferencedTriggers(bool activate, GRuntimeInstance* instance) { Walk(activate, instance, 0); }

void GActivity::Run() {
    ++mRunCount;
    if (mRunning) return;
    mRunning = true;
    ActivateReferencedTriggers(true, this);
}

void GActivity::Suspend() {
    if (!mRunning) return;
    mRunning = false;
    ActivateReferencedTriggers(false, this);
}
