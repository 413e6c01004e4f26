// Joints: the global list, the position projection that brings the two
// attachment points together, the pin reaction, and the swing limits.
#include "physics/dynamics/articulation.h"

#include "foundation/math/bmath.h"
#include "foundation/memory/fast_mem.h"

#include <cmath>
#include <new>

using Dynamics::Collision::Moment;
using UMath::Vector3;
using UMath::Vector4;

namespace Dynamics::Articulation {
namespace {

constexpr float kTwoPi = 6.28318530718f;
// Limits are stored in turns, the unit of the angle measured in Constraint::Resolve: 90 degrees
// becomes 0.25.
constexpr float kDegreesToTurns = 1.0f / 360.0f;

Joint* sJoints = nullptr; // in creation order

Vector4 AsVector(const Quaternion& q) { return Vector4{q.x, q.y, q.z, q.w}; }
Quaternion AsQuaternion(const Vector4& v) { return Quaternion{v.x, v.y, v.z, v.w}; }
// This equals the inverse only for unit quaternions, which is one reason orientations go through
// Unit before they are stored.
Quaternion Conjugate(const Quaternion& q) { return Quaternion{-q.x, -q.y, -q.z, q.w}; }

// a (x) b: b applied first, then a.
Quaternion Compose(const Quaternion& a, const Quaternion& b) {
    return Quaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 Apply(const Quaternion& q, const Vector3& v) {
    Vector3 out;
    UMath::fpu::Rotate(v, AsVector(q), out);
    return out;
}

// The axis must have unit length, or the result is not a pure rotation.
Quaternion AxisTurn(float ax, float ay, float az, float radians) {
    const float s = std::sin(0.5f * radians);
    return Quaternion{ax * s, ay * s, az * s, std::cos(0.5f * radians)};
}

// An inverse length of 0 returns q unchanged instead of turning it into all zeros.
Quaternion Unit(const Quaternion& q) {
    const float inverse = UMath::fpu::InvSqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return inverse != 0.0f ? Quaternion{q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse} : q;
}

Quaternion OrientationOf(const IEntity& body) { return AsQuaternion(body.GetOrientation()); }

Vector3 VAdd(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 VSub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 VScale(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }

// The offset is in the body's own axes, so it is rotated before the body's position is added.
Vector3 WorldPoint(const Lever& lever) {
    Vector3 arm;
    UMath::fpu::Rotate(lever.Offset, lever.Body->GetRotation(), arm);
    return VAdd(lever.Body->GetPosition(), arm);
}

// Frees the constraints and then the joint that holds them. Both were built by placement new in
// gFastMem, so destructors are called by hand and the sizes must match the allocations. The caller
// must unlink the joint from sJoints first.
void Delete(Joint* joint) {
    for (unsigned i = 0; i < joint->NumConstraints; ++i) {
        joint->Constraints[i]->~Constraint();
        gFastMem.Free(joint->Constraints[i], sizeof(Constraint), "Articulation::Constraint");
    }
    joint->~Joint();
    gFastMem.Free(joint, sizeof(Joint), "Articulation::Joint");
}

} // namespace

// Moves the body so that its attachment point lands on the fulcrum. With rotate set, it first
// turns the body by the shortest arc until the lever points from the body's position towards the
// fulcrum.
void Lever::SetFulcrum(const Vector3& fulcrum, bool rotate) {
    if (rotate) {
        Vector3 u;
        UMath::fpu::Rotate(Offset, Body->GetRotation(), u);
        Vector3 d = VSub(fulcrum, Body->GetPosition());
        // A zero lever, or a body positioned right at the fulcrum, gives no direction to align, so
        // only the move is done.
        if (UMath::fpu::LengthSquare(u) > 0.0f && UMath::fpu::LengthSquare(d) > 0.0f) {
            UMath::Normalize(u);
            UMath::Normalize(d);
            const float c = UMath::fpu::Dot(u, d);
            Vector3 axis;
            UMath::fpu::Cross(u, d, axis);
            bool turns = true;
            Quaternion turn{0, 0, 0, 1};
            // c is the cosine between two unit vectors; rounding can take it slightly above 1, and
            // then they are already aligned.
            if (c >= 1.0f) {
                turns = false;
            } else if (c < -0.99999f) {
                // Opposite directions: u x d is about zero, so any axis
                // perpendicular to the lever serves for the half turn.
                if (UMath::fpu::LengthSquare(axis) <= 5e-11f) {
                    const Vector3 other = UMath::fpu::Abs(u.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
                    UMath::fpu::Cross(u, other, axis);
                }
                UMath::Normalize(axis);
                // Half of a half turn is 90 degrees, whose cosine is 0 and sine 1, so the unit
                // axis itself is the vector part.
                turn = Quaternion{axis.x, axis.y, axis.z, 0.0f};
            } else {
                // s is twice the cosine of half the angle. For a right angle c is 0 and s about
                // 1.414, which gives w = 0.707 and a vector part of length 0.707, with no
                // trigonometric calls.
                const float s = bSqrt(2.0f * (1.0f + c));
                turn = Quaternion{axis.x / s, axis.y / s, axis.z / s, s * 0.5f};
            }
            if (turns) Body->SetOrientation(AsVector(Unit(Compose(turn, OrientationOf(*Body)))));
        }
    }
    // Rotated again because the turn above may have changed the orientation.
    Vector3 arm;
    UMath::fpu::Rotate(Offset, Body->GetRotation(), arm);
    Body->SetPosition(VSub(fulcrum, arm));
}

// Adds a swing limit between the joint's two levers. If reference is not the first body, the
// second lever is taken as the reference. Returns false, with nothing added, when the joint is
// full or memory runs out.
bool Joint::AddConstraint(IEntity* reference, const UMath::Matrix4& frame, float limitDegreesA, float limitDegreesB,
                          const Vector3& armOffset, eConstraint type) {
    if (NumConstraints >= kMaxConstraints) return false;
    void* memory = gFastMem.Alloc(sizeof(Constraint), "Articulation::Constraint");
    if (memory == nullptr) return false;
    Constraint* c = new (memory) Constraint();
    const bool firstIsReference = First.Body == reference;
    c->Reference = firstIsReference ? &First : &Second;
    c->Arm = firstIsReference ? &Second : &First;
    Vector4 q;
    UMath::fpu::Matrix4ToQuaternion(frame, q);
    c->Frame = AsQuaternion(q);
    c->ArmOffset = armOffset;
    c->LimitA = limitDegreesA * kDegreesToTurns;
    c->LimitB = limitDegreesB * kDegreesToTurns;
    c->Type = type;
    // The limited point lies at ArmOffset plus the lever offset in the arm body's axes; its length
    // is the radius at which the limit planes are placed.
    const float square = UMath::fpu::LengthSquare(VAdd(armOffset, c->Arm->Offset));
    const float length = square * UMath::fpu::InvSqrt(square);
    const float a = kTwoPi * c->LimitA, b = kTwoPi * c->LimitB;
    // The first triple is the plane's normal, the second a point on it in frame axes relative to
    // the pin. Limit A lies on the positive X side and B on the negative, and both normals point
    // back into the permitted range. With A at 90 degrees the point is (length, 0, 0) and the
    // normal (0, 0, 1).
    c->LimitPlaneA = {{-std::cos(a), 0.0f, std::sin(a)}, {length * std::sin(a), 0.0f, length * std::cos(a)}};
    c->LimitPlaneB = {{std::cos(b), 0.0f, std::sin(b)}, {-length * std::sin(b), 0.0f, length * std::cos(b)}};
    Constraints[NumConstraints++] = c;
    return true;
}

// Brings both attachment points to a common fulcrum, then corrects the velocities there, then
// applies the swing limits. The limits come last because they work from the poses and the fulcrum
// set here.
void Joint::Resolve() {
    if (First.Body == nullptr || Second.Body == nullptr || (First.Fixed && Second.Fixed)) return;
    const Vector3 w1 = WorldPoint(First), w2 = WorldPoint(Second);
    float k;
    // k is the share of the first attachment point. Masses of 3000 and 1000 give 0.75, so the
    // fulcrum lies three quarters of the way towards the first; a fixed side takes the whole
    // share.
    if (Second.Fixed) k = 0.0f;
    else if (First.Fixed) k = 1.0f;
    else k = First.Body->GetMass() / (First.Body->GetMass() + Second.Body->GetMass());
    // The pin sits nearer the heavier body's attachment.
    const Vector3 fulcrum = VAdd(VScale(w1, k), VScale(w2, 1.0f - k));
    // A fixed lever's own attachment point is the fulcrum, so without rotation this call leaves
    // its body where it was, apart from rounding.
    First.SetFulcrum(fulcrum, !First.Fixed);
    Second.SetFulcrum(fulcrum, !Second.Fixed);

    const Collision::Joint pin{fulcrum};
    // With one side fixed only the other body gets a reaction, and the fixed body's velocities are
    // not written.
    if (Second.Fixed || First.Fixed) {
        IEntity* body = Second.Fixed ? First.Body : Second.Body;
        Moment m(body);
        if (m.React(pin, 32)) {
            body->SetLinearVelocity(m.LinearVelocity);
            body->SetAngularVelocity(m.AngularVelocity);
        }
    } else {
        Moment m1(First.Body), m2(Second.Body);
        if (m1.React(m2, pin, 32)) {
            First.Body->SetLinearVelocity(m1.LinearVelocity);
            First.Body->SetAngularVelocity(m1.AngularVelocity);
            Second.Body->SetLinearVelocity(m2.LinearVelocity);
            Second.Body->SetAngularVelocity(m2.AngularVelocity);
        }
    }
    for (unsigned i = 0; i < NumConstraints; ++i) Constraints[i]->Resolve(fulcrum);
}

// Measures the swing of the arm's limited point about the fulcrum in the reference's frame, and
// calls React when it passes either limit.
void Constraint::Resolve(const Vector3& fulcrum) {
    if (!Enabled) return;
    IEntity& arm = *Arm->Body;
    Vector3 limited;
    UMath::fpu::Rotate(VAdd(ArmOffset, Arm->Offset), arm.GetRotation(), limited);
    const Vector3 p2 = VAdd(arm.GetPosition(), limited);
    // Frame is applied first, then the reference body's orientation, so toWorld takes frame axes
    // to world axes and its conjugate takes them back.
    Quaternion toWorld = Compose(OrientationOf(*Reference->Body), Frame);
    Vector3 p = Apply(Conjugate(toWorld), VSub(p2, fulcrum));
    // The following types tilt the frame after the arm before measuring, so swing out of the
    // frame's XZ plane is not held against the limit. Both angles come from the p measured before
    // the tilt, and p is then taken again in the new frame.
    if (Type == kFollowX || Type == kFollowXZ) {
        Quaternion correction = AxisTurn(1, 0, 0, -std::atan2(p.y, p.z));
        if (Type == kFollowXZ) correction = Compose(AxisTurn(0, 0, 1, std::atan2(p.y, p.x)), correction);
        toWorld = Compose(toWorld, correction);
        p = Apply(Conjugate(toWorld), VSub(p2, fulcrum));
    }
    // The angle runs from the frame's Z axis towards X, in turns: p = (1, 0, 1) gives 0.125.
    const float theta = std::atan2(p.x, p.z) / kTwoPi;
    // The third argument is the signed turn back to the limit. With both limits at 0.125, a theta
    // of 0.15 gives -0.025 and a theta of -0.15 gives +0.025.
    if (theta > LimitA) React(LimitPlaneA, fulcrum, LimitA - theta, toWorld, Conjugate(toWorld));
    else if (theta < -LimitB) React(LimitPlaneB, fulcrum, -LimitB - theta, toWorld, Conjugate(toWorld));
}

// Turns the lever's body about the frame's Y axis: into the frame, round by r, and back to the
// world. toFrame must be the inverse of toWorld. SetFulcrum then puts the attachment point back on
// the pin, without rotating, so that the turn is kept.
void Constraint::Rotate(Lever& lever, const Quaternion& toWorld, const Quaternion& toFrame, const Vector3& fulcrum,
                        float turns) {
    const Quaternion r = AxisTurn(0, 1, 0, kTwoPi * turns);
    const Quaternion q = Unit(Compose(Compose(Compose(toWorld, r), toFrame), OrientationOf(*lever.Body)));
    lever.Body->SetOrientation(AsVector(q));
    lever.SetFulcrum(fulcrum, false);
}

void Constraint::React(const LimitPlane& plane, const Vector3& fulcrum, float over, const Quaternion& toWorld,
                       const Quaternion& toFrame) {
    // Stops the swing outwards about the frame's Y axis of one body.
    auto stopSwing = [&](IEntity& body, bool outwardsWhenNegative) {
        // Only the Y component in frame axes is swing; the other two are kept when it is cleared.
        Vector3 w = Apply(toFrame, body.GetAngularVelocity());
        const float product = w.y * over;
        // The correction has the opposite sign to an outward swing of the arm, hence a negative
        // product. The reference turns the other way relative to the arm, so its test is reversed.
        if (outwardsWhenNegative ? product < 0.0f : product > 0.0f) {
            w.y = 0.0f;
            body.SetAngularVelocity(Apply(toWorld, w));
        }
    };
    if (Reference->Fixed) {
        Rotate(*Arm, toWorld, toFrame, fulcrum, over);
        stopSwing(*Arm->Body, true);
        return;
    }
    if (Arm->Fixed) {
        Rotate(*Reference, toWorld, toFrame, fulcrum, -over);
        stopSwing(*Reference->Body, false);
        return;
    }
    const float mr = Reference->Body->GetMass(), ma = Arm->Body->GetMass();
    // The lighter body turns more. A reference of 3000 and an arm of 1000 give k = 0.75: the arm
    // takes three quarters of the correction and the reference one quarter in the opposite
    // direction, which together make up over.
    const float k = mr / (mr + ma);
    Rotate(*Reference, toWorld, toFrame, fulcrum, -(1.0f - k) * over);
    Rotate(*Arm, toWorld, toFrame, fulcrum, k * over);
    const Collision::Plane contact{VAdd(Apply(toWorld, plane.Point), fulcrum), Apply(toWorld, plane.Normal), {0, 0}};
    Moment armMoment(Arm->Body), referenceMoment(Reference->Body);
    armMoment.Immobile = referenceMoment.Immobile = false;
    if (armMoment.React(referenceMoment, contact, 32)) {
        Arm->Body->SetLinearVelocity(armMoment.LinearVelocity);
        Arm->Body->SetAngularVelocity(armMoment.AngularVelocity);
        Reference->Body->SetLinearVelocity(referenceMoment.LinearVelocity);
        Reference->Body->SetAngularVelocity(referenceMoment.AngularVelocity);
    }
}

// Both bodies lose their existing joints first, so a body is in at most one joint. That happens
// even if the allocation then fails and 0 is returned.
HJOINT Create(IEntity* first, const Vector3& firstOffset, IEntity* second, const Vector3& secondOffset, u32 flags) {
    Release(first);
    Release(second);
    void* memory = gFastMem.Alloc(sizeof(Joint), "Articulation::Joint");
    if (memory == nullptr) return 0;
    Joint* joint = new (memory) Joint();
    joint->First = Lever{firstOffset, first, (flags & kFirstFixed) != 0};
    joint->Second = Lever{secondOffset, second, (flags & kSecondFixed) != 0};
    joint->Handle = Joint::mNextHandle;
    Joint::mNextHandle += 4;
    // Walking the links rather than the joints lets an empty list and a longer one share the same
    // append.
    Joint** tail = &sJoints;
    while (*tail != nullptr) tail = &(*tail)->Next;
    *tail = joint;
    return joint->Handle;
}

// Removes and frees every joint that owns the body. After an unlink, at stays put, because it
// already refers to the next joint.
void Release(IEntity* body) {
    if (body == nullptr) return;
    for (Joint** at = &sJoints; *at != nullptr;) {
        Joint* joint = *at;
        if (!joint->Owns(body)) {
            at = &joint->Next;
            continue;
        }
        *at = joint->Next;
        Delete(joint);
    }
}

// True only when one and the same joint owns both bodies; a chain through a third body does not
// count.
bool IsJoined(const IEntity* a, const IEntity* b) {
    for (const Joint* j = sJoints; j != nullptr; j = j->Next)
        if (j->Owns(a) && j->Owns(b)) return true;
    return false;
}

bool IsJoined(const IEntity* a) {
    for (const Joint* j = sJoints; j != nullptr; j = j->Next)
        if (j->Owns(a)) return true;
    return false;
}

// The pointer is good only until the joint is released, and Create also releases the joints of the
// bodies it is given.
const Joint* Find(HJOINT handle) {
    for (const Joint* j = sJoints; j != nullptr; j = j->Next)
        if (j->Handle == handle) return j;
    return nullptr;
}

// An unknown handle changes nothing.
void Constrain(HJOINT handle, IEntity* reference, const UMath::Matrix4& frame, float limitDegreesA,
               float limitDegreesB, const Vector3& armOffset, eConstraint type) {
    for (Joint* j = sJoints; j != nullptr; j = j->Next) {
        if (j->Handle != handle) continue;
        j->AddConstraint(reference, frame, limitDegreesA, limitDegreesB, armOffset, type);
        return;
    }
}

// Joints are resolved once each in creation order. As Create keeps a body to one joint, no joint
// here moves a body that belongs to another.
void Resolve() {
    for (Joint* j = sJoints; j != nullptr; j = j->Next) j->Resolve();
}

} // namespace Dynamics::Articulation
