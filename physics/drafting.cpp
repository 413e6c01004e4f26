// The drafting pass, once per tick after the rigid bodies moved: every zone
// follows its car, every drafter learns where each other one stands, then
// every drafter works out how much it is drafted.
#include "physics/drafting.h"

#include "sim/iface/drafter.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/simable.h"

void UpdateDrafters(float dT) {
    // By index: the list is re-read at every step.
    const IDrafter::List& list = IDrafter::GetList(DRAFTABLE_ALL);
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i] != nullptr) list[i]->UpdateDraftZone();
    for (unsigned i = 0; i < list.size(); ++i) {
        IDrafter* d = list[i];
        if (d == nullptr) continue;
        for (unsigned j = 0; j < list.size(); ++j) {
            IDrafter* other = list[j];
            if (other == nullptr || other == d) continue;
            if (ISimable* s = other->GetSimable()) d->UpdateSituationInDraftZone(s->GetInstanceHandle(), dT);
        }
        d->UpdateDrafting(dT);
    }
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i] != nullptr) list[i]->UpdateDrafted(list[i], dT);
}

namespace {
const bool sDraftingInstalled = (Sim::gPhysicsCalls.mUpdateDrafters = &UpdateDrafters, true);
}
