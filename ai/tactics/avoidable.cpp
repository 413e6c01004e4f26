// The avoidable records, their refresh, and the activity that runs it.
#include "ai/tactics/avoidable.h"

#include "platform/os_report.h"
#include "sim/sim/sim_system.h"

#include <new>

namespace {
const Sim::ActivityFactory::Prototype sAvoidableManagerPrototype(UCrc32("AvoidableManager"),
                                                                 &AvoidableManager::Construct);

// Removes the first match only, which is enough because the sweep reports a pair once and so a
// list holds a given body at most once. A body that is not in the list leaves it unchanged.
void EraseFrom(AIAvoidable::Neighbours& list, const AIAvoidable* who) {
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i] == who) {
            list.erase(list.begin() + i);
            return;
        }
}
} // namespace

AIAvoidable::~AIAvoidable() {
    // Neighbourhood is mutual, so this body's own list names the lists that hold it. That needs no
    // walk over all avoidables, and the loop must run before the list is cleared.
    for (AIAvoidable* n : mNeighbours) EraseFrom(n->mNeighbours, this);
    mNeighbours.clear();
    Unlist();
    // Deleting the entry unlinks its four ends from the axis lists, which would otherwise keep
    // pointers into freed memory.
    delete mGridEntry;
    mGridEntry = nullptr;
}

void AIAvoidable::OnOverLap(AIAvoidable& a, AIAvoidable& b, float) {
    a.mNeighbours.push_back(&b);
    b.mNeighbours.push_back(&a);
}

// Polls the bodies first, then sorts both axes, then sweeps one. The sweep stops at a footprint's
// own upper end, so it would miss pairs in a list not yet sorted by the new bounds.
void AIAvoidable::UpdateAllAvoidables(float dT) {
    using Grid = SAP::Grid<AIAvoidable>;
    int nestedX = 0, nestedZ = 0;
    for (AIAvoidable* a : TheAvoidables()) {
        UMath::Vector3 position{0.0f, 0.0f, 0.0f};
        float radius = 0.0f;
        const bool active = a->OnUpdateAvoidable(position, radius);
        if (active && a->mGridEntry == nullptr) {
            // Without memory the body waits for a later refresh.
            a->mGridEntry = new (std::nothrow) Grid(a, position, radius);
        } else if (active) {
            // Only the values change here. The links keep their earlier order until the sort
            // below, so the nesting counts describe the previous layout, and a body whose entry
            // was just created is not counted.
            a->mGridEntry->SetBounds(position, radius);
            nestedX += a->mGridEntry->HoldsOther(a->mGridEntry->x) ? 1 : 0;
            nestedZ += a->mGridEntry->HoldsOther(a->mGridEntry->z) ? 1 : 0;
        } else if (a->mGridEntry != nullptr) {
            delete a->mGridEntry;
            a->mGridEntry = nullptr;
        }
        // Inactive bodies are emptied too, so none keeps neighbours from an earlier refresh.
        a->mNeighbours.make_empty();
    }
    Grid::Sort(&Grid::mRootX);
    Grid::Sort(&Grid::mRootZ);
    // The axis with fewer nested intervals gives fewer candidate pairs.
    sSweptAlongX = nestedX < nestedZ;
    Grid::Sweep(sSweptAlongX, [dT](AIAvoidable* e, AIAvoidable* f) { OnOverLap(*e, *f, dT); });
}

unsigned AIAvoidable::CountOnGrid() {
    unsigned n = 0;
    for (const AIAvoidable* a : TheAvoidables()) n += a->mGridEntry != nullptr ? 1u : 0u;
    return n;
}

bool AIAvoidable::ListsMatchOverlaps() {
    for (const AIAvoidable* a : TheAvoidables()) {
        unsigned want = 0;
        for (const AIAvoidable* b : TheAvoidables()) {
            if (a == b || a->mGridEntry == nullptr || b->mGridEntry == nullptr) continue;
            const SAP::Grid<AIAvoidable>& e = *a->mGridEntry;
            const SAP::Grid<AIAvoidable>& f = *b->mGridEntry;
            const bool overlap = f.x[0].value <= e.x[1].value && e.x[0].value <= f.x[1].value &&
                                 f.z[0].value <= e.z[1].value && e.z[0].value <= f.z[1].value;
            if (!overlap) continue;
            ++want;
            bool listed = false;
            for (const AIAvoidable* n : a->mNeighbours) listed = listed || n == b;
            if (!listed) return false;
        }
        // Every wanted body was found above, so an equal count also rules out extras and
        // duplicates. An inactive body wants none and must have an empty list.
        if (a->mNeighbours.size() != want) return false;
    }
    return true;
}

Sim::IActivity* AvoidableManager::Construct(Sim::Param) { return new AvoidableManager(); }

AvoidableManager::AvoidableManager() : Sim::Activity(0) {
    mTask = AddTask(kSlot, kRate, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mTask, "AvoidableManager");
}

AvoidableManager::~AvoidableManager() {
    if (mTask != nullptr) RemoveTask(mTask);
}

bool AvoidableManager::OnTask(HSIMTASK task, float dt) {
    if (task != mTask) return Sim::Activity::OnTask(task, dt);
    AIAvoidable::UpdateAllAvoidables(dt);
    // Two bodies are the fewest that can form a pair. The flag keeps the quadratic check to a
    // single run per manager.
    if (!mReported && AIAvoidable::CountOnGrid() > 1) {
        mReported = true;
        OSReport("avoidables: %u bodies on the grid; neighbour lists %s the pairwise overlaps\n",
                 AIAvoidable::CountOnGrid(), AIAvoidable::ListsMatchOverlaps() ? "equal" : "DIFFER FROM");
    }
    return true;
}
