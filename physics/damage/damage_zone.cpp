// Zone classification and the stimulus plan of one impact.
#include "physics/damage/damage_zone.h"

namespace DamageZone {

namespace {

// Indexed directly by ID, so the order must follow the enumeration; a swapped pair would send
// stimuli to the wrong zone's system.
constexpr const char* kSystemNames[DZ_MAX] = {"DZ_FRONT",  "DZ_REAR",   "DZ_LEFT",  "DZ_RIGHT", "DZ_LFRONT",
                                              "DZ_RFRONT", "DZ_LREAR",  "DZ_RREAR", "DZ_TOP",   "DZ_BOTTOM"};
// Impacts never raise a zone this high; only the destroyed look sets it.
constexpr unsigned kDestroyedLevel = 6;

} // namespace

const char* GetSystemName(ID zone) { return zone < DZ_MAX ? kSystemNames[zone] : nullptr; }
// An index past the table gives 0 instead of reading beyond it.
u32 GetImpactStimulus(unsigned i) { return i < kStimulusLevels ? kImpactStimuli[i] : 0u; }
u32 GetDamageStimulus(unsigned i) { return i < kStimulusLevels ? kDamageStimuli[i] : 0u; }

// p is the point, n the normal into the car, d the half sizes. Ends win over sides: x = 0.9, z =
// 2.0 with normal -x is the right front corner for half sizes 0.9 and 2.2. Whatever matches
// nothing goes by the sign of x, with 0 on the left.
ID Classify(const UMath::Vector3& p, const UMath::Vector3& n, const UMath::Vector3& d) {
    const bool right = p.x > 0.5f * d.x && n.x < -0.8f;
    const bool left = p.x < -0.5f * d.x && n.x > 0.8f;
    if (p.z > 0.5f * d.z) return right ? DZ_RFRONT : left ? DZ_LFRONT : DZ_FRONT;
    if (p.z < -0.5f * d.z) return right ? DZ_RREAR : left ? DZ_LREAR : DZ_REAR;
    if (p.y > 0.5f * d.y && n.y < -0.8f) return DZ_TOP;
    if (p.y < -0.5f * d.y && n.y > 0.8f) return DZ_BOTTOM;
    return p.x > 0.0f ? DZ_RIGHT : DZ_LEFT;
}

Severity Grade(float severity) {
    // Truncation toward zero; a negative or NaN severity does nothing.
    if (!(severity > 0.0f)) return Severity{0, 0};
    // Capped before the cast, since converting a float too large for unsigned is undefined.
    const unsigned whole = severity >= 6.0f ? 6u : unsigned(severity);
    return Severity{whole, whole > 2 ? 2u : whole};
}

Plan PlanImpact(const Other& other, Severity severity, unsigned currentLevel, bool canDamageVisuals) {
    Plan plan;
    plan.mNewLevel = currentLevel;
    plan.mKeys[plan.mCount++] = kStimulusCollision;
    if (other.mVehicle) {
        plan.mKeys[plan.mCount++] = kStimulusCollisionVehicle;
        if (other.mCop) plan.mKeys[plan.mCount++] = kStimulusCollisionCop;
        if (other.mPlayer) plan.mKeys[plan.mCount++] = kStimulusCollisionPlayer;
    }
    // Clamped again for severities not made by Grade, which keeps a plan to 12 keys: 4 for the
    // contact, 6 impacts, 2 damages.
    const unsigned impacts = severity.mImpacts > 6 ? 6 : severity.mImpacts;
    for (unsigned i = 0; i < impacts; ++i) plan.mKeys[plan.mCount++] = GetImpactStimulus(i);
    const unsigned level = severity.mLevel > 2 ? 2 : severity.mLevel;
    if (level == 0 || !canDamageVisuals || currentLevel >= kDestroyedLevel || level <= currentLevel) return plan;
    // Sends only the steps not yet taken: from level 1 to 2 just stimulus 1.
    for (unsigned i = currentLevel; i < level; ++i) plan.mKeys[plan.mCount++] = GetDamageStimulus(i);
    plan.mNewLevel = level;
    return plan;
}

} // namespace DamageZone
