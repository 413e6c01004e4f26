// Damage level to handling penalty.
#include "physics/damage/damage_physics_level.h"

void DamagePhysicsLevel::SetDamageLevel(int level) {
    if (level == mLevel) return;
    mLevel = level;
    if (level <= 0) return;
    const u32 key = level == 1 ? Attrib::Gen::kDamageLevel1 : Attrib::Gen::kDamageLevel2;
    // A missing collection leaves the accessor on its zeroed default record.
    mSpecs.Change(Attrib::FindCollection(Attrib::Gen::kPhysicsDamageClass, key));
    ++mLoads;
}
