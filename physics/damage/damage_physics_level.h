// The handling penalty of a car's damage: its damage level picks a
// "physicsdamage" collection whose factors scale the drag and downforce
// coefficients. The damage-physics behaviour sets the level from the car's
// overall damage.
#pragma once
#include "physics/damage/physicsdamage_format.h"
#include "sim/attrib/gen_accessor.h"

namespace Attrib::Gen {
class physicsdamage : public Accessor<kPhysicsDamageClass, PhysicsDamageLayout> {
public:
    using Accessor::Accessor;
};
} // namespace Attrib::Gen

class DamagePhysicsLevel {
public:
    DamagePhysicsLevel() : mSpecs(static_cast<const Attrib::Collection*>(nullptr), 0) {}

    // Level 1 binds "damage_level_1", 2 and above "damage_level_2"; level 0
    // keeps the binding (not consulted there). The same level again does nothing.
    void SetDamageLevel(int level);
    int GetDamageLevel() const { return mLevel; }
    float CalcDamagedDragCoef(float c) const { return mLevel == 0 ? c : c * mSpecs.GetLayout().DragFactor; }
    float CalcDamagedDownforceCoef(float c) const {
        return mLevel == 0 ? c : c * mSpecs.GetLayout().DownforceFactor;
    }
    unsigned GetLoads() const { return mLoads; } // collection bindings so far

private:
    int mLevel = 0;
    unsigned mLoads = 0;
    Attrib::Gen::physicsdamage mSpecs; // zeros until a level binds a collection
};
