// Impulse reactions. Pass 0 only measures; pass i applies i/passes of the
// impulse that would cancel the approach left at that pass, so the reaction
// stays stable for stiff contacts. The applied impulses are summed apart from
// the working velocities (restitution enters only the sums) and added once.
#include "physics/dynamics/collision_response.h"

#include "physics/dynamics/collision_math_internal.h"

#include <initializer_list>

namespace Dynamics::Collision {
namespace {

using UMath::Matrix4;
using UMath::Vector3;
namespace fpu = UMath::fpu;

// Cuts off lengths below about 7.1e-6, since it is compared with squares. Contact normals and, in
// the joint reactions, the leftover momentum share this limit.
constexpr float kZeroLengthSquare = 5.0e-11f;

using CollisionMath::operator+;
using CollisionMath::operator-;
using CollisionMath::operator*;
Vector3& operator+=(Vector3& a, const Vector3& b) { return a = a + b; }
using CollisionMath::Dot;
// Cross and Rotate as the vector library computes them, term for term (the
// same results to the bit), written out because every pass of every contact
// makes several: the library's out-of-line calls cost more than the sums.
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Takes v as a row vector and ignores the translation row, so it suits directions and offsets.
// With Rotation it goes from body to world, with InvRotation back.
Vector3 Rotate(const Vector3& v, const Matrix4& m) {
    return Vector3{v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x, v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y,
                   v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z};
}

Vector3 UnitNormal(const Vector3& n) {
    // A near-zero normal is returned unscaled, which avoids an inverse root of zero. An exactly
    // zero normal then gives vn = 0, and the reaction ends as "no approach".
    const float len2 = fpu::LengthSquare(n);
    return len2 > kZeroLengthSquare ? n * fpu::InvSqrt(len2) : n;
}

// Tiny, zero and negative values come back as they are: 4 gives 0.25, but 0 stays 0, so an axis
// without inertia gets no turn instead of an infinite one.
float InverseComponent(float i) { return i > 1.0e-6f ? 1.0f / i : i; }

// Velocity of a point at lever arm r of a body moving at v, w.
Vector3 PointVelocity(const Vector3& v, const Vector3& w, const Vector3& r) { return v + Cross(w, r); }

// Inertia about a pin at body-frame offset rb (diagonal terms only).
Vector3 PinInertia(const Moment& m, const Vector3& rb) {
    // Parallel-axis shift: mass 2 pinned 3 up the body's y axis adds 18 to the x and z terms and
    // nothing to y.
    return Vector3{m.Inertia.x + m.Mass * (rb.y * rb.y + rb.z * rb.z),
                   m.Inertia.y + m.Mass * (rb.x * rb.x + rb.z * rb.z),
                   m.Inertia.z + m.Mass * (rb.x * rb.x + rb.y * rb.y)};
}

// One body's share of a two-body reaction: its lever arm, world inverse
// inertia, working velocities and the sums added after the loop.
struct Side {
    Moment& m;
    // Starts as a copy of the immobility decision for this reaction. At most one of the two sides
    // starts fixed, because each flag requires the other body to be mobile.
    bool fixed;
    Vector3 r;
    Matrix4 w;
    // Each pass measures the approach from these copies; the Moment's own velocities stay as they
    // were until Finish.
    Vector3 v, omega;
    Vector3 sumV{0.0f, 0.0f, 0.0f}, sumW{0.0f, 0.0f, 0.0f};

    Vector3 PointVel() const { return PointVelocity(v, omega, r); }
    // A side that stayed fixed has zero sums, so this leaves its velocities alone.
    void Finish() {
        m.LinearVelocity += sumV;
        m.AngularVelocity += sumW;
    }
};

// A fixed side counts as infinitely heavy, leaving just the other mass; otherwise masses 2 and 6
// give 1.5.
float EffectiveMass(const Side& a, const Side& b) {
    if (a.fixed) return b.m.Mass;
    if (b.fixed) return a.m.Mass;
    return a.m.Mass * b.m.Mass / (a.m.Mass + b.m.Mass);
}

void RecordContact(Moment& m, const Vector3& n, const Vector3& vrel, const Vector3& friction, int code) {
    m.FrictionResult = code;
    // Needs a unit n. Flipping vrel flips both parts, so the second body can be recorded with the
    // same n.
    m.NormalVelocity = n * Dot(n, vrel);
    m.TangentVelocity = vrel - m.NormalVelocity;
    m.FrictionImpulse = friction;
}

// Frees an immobile body struck harder than its release impulse.
void TryRelease(Side& side, float approach) {
    // The approach is an impulse, not a speed, and must exceed the limit strictly. A limit of zero
    // turns release off.
    if (side.m.ReleaseImpulse > 0.0f && approach > side.m.ReleaseImpulse) {
        side.m.Immobile = false;
        // Clearing the working flag as well lets the later passes of this same reaction move the
        // body.
        side.fixed = false;
    }
}

void ApplyContact(Side& side, const Vector3& jn, const Vector3& jf) {
    if (side.fixed) return;
    const Vector3 dwn = Rotate(Cross(side.r, jn), side.w);
    const Vector3 dw = dwn + Rotate(Cross(side.r, jf), side.w);
    if (!side.m.Anchored) {
        const Vector3 dv = (jn + jf) * side.m.InvMass;
        side.v += dv;
        // With Restitution 0.5, InvMass 0.5 and a normal impulse of 4 without friction, v gains 2
        // but sumV gains 3. Putting the extra 1 into v would make the next pass see a smaller
        // approach than is really left to cancel. Friction gets no restitution.
        side.sumV += dv + jn * (side.m.Restitution * side.m.InvMass);
    }
    side.omega += dw;
    side.sumW += dw + dwn * side.m.Restitution;
}

void ApplyPin(Side& side, const Vector3& j) {
    if (side.fixed) return;
    const Vector3 dv = j * side.m.InvMass;
    const Vector3 dw = Rotate(Cross(side.r, j), side.w);
    side.v += dv;
    side.omega += dw;
    side.sumV += dv;
    side.sumW += dw;
}

} // namespace

int Friction::GetForce(const Vector3& momentum, float vn, const Vector3& normal, Vector3& out) const {
    out = Vector3{0.0f, 0.0f, 0.0f};
    if (vn >= 0.0f) return 0;
    // Removes the normal part: p = (3, -4, 0) with n = (0, 1, 0) has vn = -4 and leaves t = (3, 0,
    // 0). The normal must be unit length and vn must be its dot product with the momentum.
    const Vector3 t = momentum + normal * -vn;
    out = t;
    const float len = fpu::Length(t);
    // Without tangential momentum there is nothing to oppose; returning here also keeps the
    // division below away from zero.
    if (len <= 0.0f) return 1;
    // Continuing with t of length 3 and vn = -4: Static 0.5 holds up to 2, so it slides, and
    // Kinetic 0.4 gives (-1.6, 0, 0). Static 1 would hold up to 4 and cancel all 3.
    if (len > Static * -vn) {
        out = t * (-Kinetic * -vn / len);
        return 2;
    }
    out = -t;
    return 1;
}

Moment::Moment(const Matrix4& rotation, float mass, const Vector3& inertia, const Vector3& cg,
               const Vector3& linearVelocity, const Vector3& angularVelocity, const Vector3& position)
    : Rotation(rotation), Inertia(inertia), CG(cg), LinearVelocity(linearVelocity),
      AngularVelocity(angularVelocity), Position(position), Immobile(false), Mass(mass) {
    Init();
}

Moment::Moment(const IEntity* entity)
    : Rotation(entity->GetRotation()), Inertia(entity->GetPrincipalInertia()), CG(entity->GetCenterOfGravity()),
      LinearVelocity(entity->GetLinearVelocity()), AngularVelocity(entity->GetAngularVelocity()),
      Position(entity->GetPosition()), Immobile(entity->IsImmobile()), Mass(entity->GetMass()) {
    // The entity must not be null. Everything is copied, and the reactions change only this
    // Moment, so the caller has to write the velocities back.
    Init();
}

// Reads Rotation and Mass, so the constructors call it after setting them. Restitution, Anchored,
// ReleaseImpulse and MomentScale get neutral defaults here, to be changed before reacting.
void Moment::Init() {
    fpu::Transpose(Rotation, InvRotation);
    MomentScale = Vector3{1.0f, 1.0f, 1.0f};
    ReleaseImpulse = 0.0f;
    InvMass = 1.0f / Mass;
    NormalVelocity = TangentVelocity = NormalImpulse = FrictionImpulse = Vector3{0.0f, 0.0f, 0.0f};
    FrictionResult = 0;
    Restitution = 0.0f;
    Anchored = false;
}

void Moment::WorldInverseInertia(const Vector3& inertia, Matrix4& out) const {
    Matrix4 diag, tmp;
    // The scale applies before inverting: doubling it halves the turn about that axis, and zero
    // stops that turn altogether.
    fpu::Init(diag, InverseComponent(inertia.x * MomentScale.x), InverseComponent(inertia.y * MomentScale.y),
              InverseComponent(inertia.z * MomentScale.z));
    // For a row vector the order reads left to right: world to body, divide by the principal
    // inertias, back to world.
    fpu::Mult(InvRotation, diag, tmp);
    fpu::Mult(tmp, Rotation, out);
}

bool Moment::React(const Plane& plane, int passes) {
    const Vector3 n = UnitNormal(plane.Normal);
    // The lever arm starts at the centre of gravity, not the body origin, so CG is turned into
    // world space first.
    const Vector3 r = plane.Point - (Position + Rotate(CG, Rotation));
    Matrix4 w;
    WorldInverseInertia(Inertia, w);
    Vector3 v = LinearVelocity, omega = AngularVelocity;
    Vector3 sumV{0.0f, 0.0f, 0.0f}, sumW{0.0f, 0.0f, 0.0f};
    float applied = 0.0f;
    bool touched = false;
    for (int i = 0; i < passes; ++i) {
        const Vector3 vp = PointVelocity(v, omega, r);
        const Vector3 p = vp * Mass;
        const float vn = Dot(n, p);
        // On the first pass this leaves the Moment unchanged and returns false. On a later one it
        // merely ends the loop, and what was gathered still counts.
        if (vn >= 0.0f) break;
        Vector3 jn = n * -vn;
        Vector3 jf;
        const int code = plane.Friction.GetForce(p, vn, n, jf);
        if (i == 0) {
            RecordContact(*this, n, vp, jf, code);
            touched = true;
            continue;
        }
        // With 4 passes, no lever arm and an approach of 8, the shares 1/4, 1/2 and 3/4 remove 2,
        // 3 and 2.25, leaving 0.75. With passes = 1 the contact is only recorded and the
        // velocities stay.
        const float s = static_cast<float>(i) / static_cast<float>(passes);
        jn = jn * s;
        jf = jf * s;
        applied += -vn * s;
        const Vector3 dwn = Rotate(Cross(r, jn), w);
        const Vector3 dwf = Rotate(Cross(r, jf), w);
        v += (jn + jf) * InvMass;
        omega += dwn + dwf;
        sumV += (jn + jf) * InvMass + jn * (Restitution * InvMass);
        sumW += dwn + dwf + dwn * Restitution;
    }
    if (!touched) return false;
    // Sums the scaled normal impulses, without friction or restitution: 7.25 in the example above.
    NormalImpulse = n * applied;
    LinearVelocity += sumV;
    AngularVelocity += sumW;
    return true;
}

bool Moment::React(Moment& other, const Plane& plane, int passes) {
    const Vector3 n = UnitNormal(plane.Normal);
    // Two immobile bodies react as two mobile ones.
    Side a{*this, Immobile && !other.Immobile, {}, {}, LinearVelocity, AngularVelocity};
    Side b{other, other.Immobile && !Immobile, {}, {}, other.LinearVelocity, other.AngularVelocity};
    float meff = EffectiveMass(a, b);
    for (Side* side : {&a, &b}) {
        side->r = plane.Point - (side->m.Position + Rotate(side->m.CG, side->m.Rotation));
        side->m.WorldInverseInertia(side->m.Inertia, side->w);
    }
    float applied = 0.0f;
    bool touched = false;
    for (int i = 0; i < passes; ++i) {
        const Vector3 vrel = a.PointVel() - b.PointVel();
        // A positive product along n means the bodies separate, which is why the normal must point
        // from other to this.
        const Vector3 p = vrel * meff;
        const float vn = Dot(n, p);
        if (vn >= 0.0f) break;
        Vector3 jf;
        const int code = plane.Friction.GetForce(p, vn, n, jf);
        if (i == 0) {
            RecordContact(a.m, n, vrel, jf, code);
            RecordContact(b.m, n, -vrel, -jf, code);
            const bool wasFixed = a.fixed || b.fixed;
            TryRelease(a, -vn);
            TryRelease(b, -vn);
            // A freed body now shares the impulse, so the mass must follow: 2 against a fixed 6
            // used 2, and from the next pass uses 1.5.
            if (wasFixed && !a.fixed && !b.fixed) meff = a.m.Mass * b.m.Mass / (a.m.Mass + b.m.Mass);
            touched = true;
            continue;
        }
        const float s = static_cast<float>(i) / static_cast<float>(passes);
        const Vector3 jn = n * (-vn * s);
        jf = jf * s;
        applied += -vn * s;
        ApplyContact(a, jn, jf);
        ApplyContact(b, -jn, -jf);
    }
    if (!touched) return false;
    a.m.NormalImpulse = n * applied;
    b.m.NormalImpulse = n * -applied;
    a.Finish();
    b.Finish();
    return true;
}

bool Moment::React(const Joint& joint, int passes) {
    const Vector3 r = joint.Point - (Position + Rotate(CG, Rotation));
    Matrix4 w;
    // The offset goes into the body frame because the principal inertias are given along the body
    // axes.
    WorldInverseInertia(PinInertia(*this, Rotate(r, InvRotation)), w);
    Vector3 v = LinearVelocity, omega = AngularVelocity;
    Vector3 sumV{0.0f, 0.0f, 0.0f}, sumW{0.0f, 0.0f, 0.0f};
    bool touched = false;
    for (int i = 0; i < passes; ++i) {
        const Vector3 vp = PointVelocity(v, omega, r);
        const Vector3 p = vp * Mass;
        // A pin resists motion in every direction, so the test is on the size of the momentum, not
        // its sign.
        if (fpu::LengthSquare(p) <= kZeroLengthSquare) break;
        if (i == 0) {
            // Records the full impulse measured at the first pass, not the sum applied as the
            // surface reaction does.
            NormalImpulse = -p;
            NormalVelocity = -vp;
            touched = true;
            continue;
        }
        const Vector3 j = -p * (static_cast<float>(i) / static_cast<float>(passes));
        const Vector3 dv = j * InvMass;
        const Vector3 dw = Rotate(Cross(r, j), w);
        v += dv;
        omega += dw;
        sumV += dv;
        sumW += dw;
    }
    if (!touched) return false;
    LinearVelocity += sumV;
    AngularVelocity += sumW;
    return true;
}

bool Moment::React(Moment& other, const Joint& joint, int passes) {
    Side a{*this, Immobile && !other.Immobile, {}, {}, LinearVelocity, AngularVelocity};
    Side b{other, other.Immobile && !Immobile, {}, {}, other.LinearVelocity, other.AngularVelocity};
    // Stays constant because a joint never tests the release impulse, so neither side's fixed flag
    // changes.
    const float meff = EffectiveMass(a, b);
    for (Side* side : {&a, &b}) {
        Moment& m = side->m;
        side->r = joint.Point - (m.Position + Rotate(m.CG, m.Rotation));
        m.WorldInverseInertia(PinInertia(m, Rotate(side->r, m.InvRotation)), side->w);
    }
    bool touched = false;
    for (int i = 0; i < passes; ++i) {
        const Vector3 vrel = a.PointVel() - b.PointVel();
        const Vector3 p = vrel * meff;
        if (fpu::LengthSquare(p) <= kZeroLengthSquare) break;
        if (i == 0) {
            a.m.NormalVelocity = vrel;
            a.m.NormalImpulse = -p;
            b.m.NormalImpulse = p;
            b.m.NormalVelocity = -vrel;
            touched = true;
            continue;
        }
        const Vector3 j = -p * (static_cast<float>(i) / static_cast<float>(passes));
        ApplyPin(a, j);
        // Equal and opposite impulses at the same point keep the pair's total momentum when
        // neither side is fixed.
        ApplyPin(b, -j);
    }
    if (!touched) return false;
    a.Finish();
    b.Finish();
    return true;
}

} // namespace Dynamics::Collision
