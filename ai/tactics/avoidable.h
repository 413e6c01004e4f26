// What the AI drivers keep clear of: one avoidable per body (cars and world
// props), all of them in one list. A few times a second the avoidable manager
// asks every body where it is and how far it reaches, keeps the square
// footprints sorted along both ground axes, and rebuilds each body's list of
// the bodies whose footprints overlap its own.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/fast_vector.h"
#include "foundation/utl/listable.h"
#include "sim/sim/activity.h"

#include <initializer_list>

class AIAvoidable;

namespace SAP {

template <class T> struct Grid;

// One end of a footprint's interval on one axis, a node of that axis's sorted list.
template <class T> struct Endpoint {
    Endpoint* prev = nullptr;
    Endpoint* next = nullptr;
    float value = 0.0f;
    float cached = 0.0f; // the value the re-sort compares
    Grid<T>* entry = nullptr;
    Endpoint** root = nullptr;
    bool upper = false;

    // The lists' order: by value, and at equal values a lower end before an
    // upper one, so that footprints that only touch, and points, still overlap.
    static bool Before(float av, bool aUpper, float bv, bool bUpper) {
        return av < bv || (av == bv && !aUpper && bUpper);
    }
    void Unlink() {
        if (prev != nullptr) prev->next = next;
        else if (*root == this) *root = next;
        if (next != nullptr) next->prev = prev;
        prev = next = nullptr;
    }
};

// The footprint of one active body: [centre - radius, centre + radius] on the
// simulation's x and z axes, each end linked into that axis's list.
template <class T> struct Grid {
    Endpoint<T> x[2]; // lower, upper
    Endpoint<T> z[2];
    T* owner;

    static inline Endpoint<T>* mRootX = nullptr;
    static inline Endpoint<T>* mRootZ = nullptr;

    Grid(T* avoidable, const UMath::Vector3& centre, float radius) : owner(avoidable) {
        Bind(x, &mRootX);
        Bind(z, &mRootZ);
        SetBounds(centre, radius);
        for (Endpoint<T>* e : {&x[0], &x[1], &z[0], &z[1]}) Insert(e);
    }
    ~Grid() {
        for (Endpoint<T>* e : {&x[0], &x[1], &z[0], &z[1]}) e->Unlink();
    }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    void SetBounds(const UMath::Vector3& c, float r) {
        x[0].value = c.x - r;
        x[1].value = c.x + r;
        z[0].value = c.z - r;
        z[1].value = c.z + r;
    }
    // Some other end lies inside this footprint on the axis.
    bool HoldsOther(const Endpoint<T>* axis) const { return axis[0].next != &axis[1]; }

    // Insertion sort from the head; bodies move little between refreshes, so few ends move.
    static void Sort(Endpoint<T>** root) {
        for (Endpoint<T>* e = *root; e != nullptr; e = e->next) e->cached = e->value;
        Endpoint<T>* e = *root;
        while (e != nullptr) {
            Endpoint<T>* following = e->next;
            Endpoint<T>* at = e->prev;
            while (at != nullptr && Endpoint<T>::Before(e->cached, e->upper, at->cached, at->upper)) at = at->prev;
            if (at != e->prev) {
                e->Unlink();
                LinkAfter(e, at, root);
            }
            e = following;
        }
    }

    // Every overlapping pair once, from the list of one axis and a test on the other.
    template <class F> static void Sweep(bool alongX, F&& report) {
        for (Endpoint<T>* e = alongX ? mRootX : mRootZ; e != nullptr; e = e->next) {
            if (e->upper) continue;
            const Grid* E = e->entry;
            const Endpoint<T>* eo = alongX ? E->z : E->x;
            for (Endpoint<T>* f = e->next; f != nullptr && f != e + 1; f = f->next) {
                if (f->upper) continue;
                const Endpoint<T>* fo = alongX ? f->entry->z : f->entry->x;
                if (fo[0].value <= eo[1].value && fo[1].value >= eo[0].value) report(E->owner, f->entry->owner);
            }
        }
    }

private:
    void Bind(Endpoint<T>* axis, Endpoint<T>** root) {
        for (int i = 0; i < 2; ++i) {
            axis[i].entry = this;
            axis[i].root = root;
            axis[i].upper = i == 1;
        }
    }
    // After the last end that comes before it, walking from the head.
    static void Insert(Endpoint<T>* e) {
        Endpoint<T>* at = nullptr;
        for (Endpoint<T>* p = *e->root; p != nullptr && Endpoint<T>::Before(p->value, p->upper, e->value, e->upper);
             p = p->next)
            at = p;
        LinkAfter(e, at, e->root);
    }
    static void LinkAfter(Endpoint<T>* e, Endpoint<T>* at, Endpoint<T>** root) {
        e->prev = at;
        e->next = at != nullptr ? at->next : *root;
        if (e->next != nullptr) e->next->prev = e;
        (at != nullptr ? at->next : *root) = e;
    }
};

} // namespace SAP

class AIAvoidable : public UTL::Listable<AIAvoidable, 512> {
public:
    using Neighbours = UTL::FastVector<AIAvoidable*>;

    explicit AIAvoidable(UCOM::IUnknown* owner) : mOwner(owner) {}
    // Leaves no neighbour list holding this body.
    virtual ~AIAvoidable();
    AIAvoidable(const AIAvoidable&) = delete;
    AIAvoidable& operator=(const AIAvoidable&) = delete;

    // The body's current centre and radius; false while it is not to be avoided.
    virtual bool OnUpdateAvoidable(UMath::Vector3& position, float& radius) = 0;

    // The bodies whose footprints overlapped this one's at the last refresh.
    const Neighbours& GetAvoidableNeighbors() const { return mNeighbours; }
    // The component object the avoidable belongs to: its interfaces name the body.
    UCOM::IUnknown* GetAvoidableOwner() const { return mOwner; }
    bool HasGridEntry() const { return mGridEntry != nullptr; }

    // Asks every body for its footprint and rebuilds every neighbour list.
    static void UpdateAllAvoidables(float dT);
    static void OnOverLap(AIAvoidable& a, AIAvoidable& b, float dT);
    static void DrawAll() {}
    // Which axis the last refresh swept along (true: x); for checks.
    static bool LastSweptAlongX() { return sSweptAlongX; }
    // The brute-force check of the last refresh: every list holds exactly the
    // bodies whose footprints, as last reported, overlap its own. Slow; for checks.
    static bool ListsMatchOverlaps();
    // Bodies with a footprint in the grid.
    static unsigned CountOnGrid();

private:
    SAP::Grid<AIAvoidable>* mGridEntry = nullptr; // owned; null while inactive
    Neighbours mNeighbours;
    UCOM::IUnknown* mOwner;
    static inline bool sSweptAlongX = false;
};

// Every live avoidable, in creation order.
inline const AIAvoidable::List& TheAvoidables() { return AIAvoidable::GetList(); }

// The activity "AvoidableManager": refreshes the neighbour lists in slot 5,
// every fourth tick.
class AvoidableManager : public Sim::Activity {
public:
    static constexpr int kSlot = 5;
    static constexpr float kRate = 0.25f;

    static Sim::IActivity* Construct(Sim::Param);
    AvoidableManager();
    ~AvoidableManager() override;
    bool OnTask(HSIMTASK task, float dt) override;
    void OnDebugDraw() { AIAvoidable::DrawAll(); }

private:
    HSIMTASK mTask = nullptr;
    bool mReported = false;  // the first refresh with bodies on the grid is checked and reported
};
