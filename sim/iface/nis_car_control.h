// INISCarControl: how a scripted scene drives a car. The scene hands the car
// a target placement every tick and asks for burnouts, brake locks, steering
// and body effects; the car's draw and sound read the effects back. The spline
// chassis is the one behaviour that offers it.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"

class INISCarControl : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "INISCarControl"; }
    explicit INISCarControl(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~INISCarControl() override {}

    virtual float GetBurnout() const = 0;              // m/s
    virtual void SetBurnout(float speed) = 0;          // m/s added to the driven wheels' surface speed
    virtual void SetBrakeLock(bool front, bool rear) = 0;
    virtual void SetConstraintAngle(float degrees) = 0; // 0..80
    virtual void SetSteering(float turns, float blend) = 0;
    // Returns false when a placement on the ground failed.
    virtual bool SetNISPosition(const UMath::Matrix4& target, bool reset, float dT) = 0;
    virtual void RestoreState() = 0;
    virtual void FullAnimationControl(int mode) = 0; // 0 follow, 1 full control, 2 place
    virtual bool IsUnderFullAnimationControl() const = 0;
    virtual void SetAnimPitch(float height, float duration) = 0;
    virtual void SetAnimRoll(float height, float duration) = 0;
    virtual void SetAnimShake(float height, float period, float fadeTime, float duration) = 0;
    virtual float GetAnimPitch() const = 0;
    virtual float GetAnimRoll() const = 0;
    virtual float GetAnimShake() const = 0;
};

// The engine's side of a scripted scene. No behaviour offers it yet; a car
// without it skips the calls.
class INISCarEngine : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "INISCarEngine"; }
    explicit INISCarEngine(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~INISCarEngine() override {}

    virtual void SetNeutralRev(bool on, float rpm, float time) = 0;
    virtual void SetRevLevel(float level) = 0; // RestoreState gives 0
    virtual void SetNitrous(bool on) = 0;
};
