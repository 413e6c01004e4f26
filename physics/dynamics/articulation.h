// Joints: pairs of bodies pinned together at a point, each end optionally
// fixed, with swing limits of one end about an axis of the other. All joints
// are resolved once a step, after the body pairs and the world contacts.
#pragma once
#include "foundation/math/umath.h"
#include "physics/dynamics/collision_response.h"
#include "platform/os_types.h"

namespace Dynamics {

using HJOINT = u32; // 0 is none

namespace Articulation {

enum eJointFlags : u32 { kSecondFixed = 1, kFirstFixed = 2 };
enum eConstraint : u32 { kPlanar = 0, kFollowX = 1, kFollowXZ = 2 };

struct Quaternion {
    float x, y, z, w;
};

struct Lever {
    UMath::Vector3 Offset{};  // the attachment point in the body's frame
    IEntity* Body = nullptr;  // not owned
    bool Fixed = false;       // this end does not move

    // Moves (and, with rotate, first turns) the body so that its attachment point lies on fulcrum.
    void SetFulcrum(const UMath::Vector3& fulcrum, bool rotate);
};

struct LimitPlane {
    UMath::Vector3 Normal;
    UMath::Vector3 Point;
};

class Constraint {
public:
    Lever* Reference = nullptr; // whose body defines the frame
    Lever* Arm = nullptr;       // whose swing is limited
    Quaternion Frame{0, 0, 0, 1};
    LimitPlane LimitPlaneA{};
    LimitPlane LimitPlaneB{};
    UMath::Vector3 ArmOffset{};
    float LimitA = 0.0f; // turns
    float LimitB = 0.0f; // turns, applied as -LimitB
    bool Enabled = true;
    eConstraint Type = kPlanar;

    void Resolve(const UMath::Vector3& fulcrum);

private:
    void React(const LimitPlane& plane, const UMath::Vector3& fulcrum, float over, const Quaternion& toWorld,
               const Quaternion& toFrame);
    static void Rotate(Lever& lever, const Quaternion& toWorld, const Quaternion& toFrame,
                       const UMath::Vector3& fulcrum, float turns);
};

class Joint {
public:
    static constexpr unsigned kMaxConstraints = 4;

    Lever First, Second;
    HJOINT Handle = 0;
    Joint* Next = nullptr;
    Constraint* Constraints[kMaxConstraints] = {};
    unsigned NumConstraints = 0;

    bool Owns(const IEntity* body) const { return body != nullptr && (First.Body == body || Second.Body == body); }
    // False when the joint holds its most constraints or memory runs out.
    bool AddConstraint(IEntity* reference, const UMath::Matrix4& frame, float limitDegreesA, float limitDegreesB,
                       const UMath::Vector3& armOffset, eConstraint type);
    void Resolve();

    static inline HJOINT mNextHandle = 1;
};

// Releases both bodies' joints first; 0 when no joint could be made.
HJOINT Create(IEntity* first, const UMath::Vector3& firstOffset, IEntity* second, const UMath::Vector3& secondOffset,
              u32 flags);
void Release(IEntity* body);
bool IsJoined(const IEntity* a, const IEntity* b);
bool IsJoined(const IEntity* a);
void Constrain(HJOINT joint, IEntity* reference, const UMath::Matrix4& frame, float limitDegreesA,
               float limitDegreesB, const UMath::Vector3& armOffset, eConstraint type);
void Resolve();
const Joint* Find(HJOINT joint); // null for a handle that names none

} // namespace Articulation
} // namespace Dynamics
