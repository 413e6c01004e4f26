// IDrafter: a car that can draft others and be drafted, as the drafting pass,
// the chassis and the car's sound see it. Every chassis offers one and joins
// draftable list 0, which the once-per-tick drafting pass walks.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "sim/iface/sim_handles.h"

class ISimable;
class DraftZone;
struct SituationInDraftZone;

// Lists of drafters; list 0 holds every drafter.
enum eDraftableList : unsigned { DRAFTABLE_ALL = 0, DRAFTABLE_LIST_COUNT = 16 };

class IDrafter : public UCOM::IUnknown, public UTL::ListableSet<IDrafter, 6, eDraftableList, 16> {
public:
    static const char* _IIDName() { return "IDrafter"; }
    explicit IDrafter(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    // Leaves every list, so the pass never meets a destroyed drafter.
    ~IDrafter() override { UnList(); }

    virtual void UpdateDraftZone() = 0;
    virtual bool IsBeingDrafted() const = 0;
    virtual bool IsDrafting() const = 0;
    virtual void UpdateDrafting(float dT) = 0;
    virtual float GetDraftingValue() const = 0;                        // 0..1
    virtual float GetDraftingValueInDraftedZone(HSIMABLE other) const = 0; // what this car earns behind other
    virtual float GetDraftedValue() const = 0;                         // 0..1
    virtual void UpdateDrafted(const IDrafter* self, float dT) = 0;
    virtual const DraftZone* GetDraftZone() const = 0;
    virtual const SituationInDraftZone* GetSituationInDraftZone(const IDrafter& other) const = 0;
    virtual void UpdateSituationInDraftZone(HSIMABLE other, float dT) = 0;
    virtual void ComputeDraftingForce(UMath::Vector3& force) = 0;
    virtual ISimable* GetSimable() const = 0;
};
