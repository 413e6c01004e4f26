// SpikeStrip: the behaviour of a spike-strip prop. While simulated it tests
// the wheels of every body touching it and punctures the tyres that cross it;
// with nothing touching it, it goes back to rest as a trigger.
#pragma once
#include "physics/behavior.h"

class ISimpleBody;
class IRigidBody;
namespace Dynamics::Collision {
class Geometry;
}

class SpikeStrip : public Behavior {
public:
    static Behavior* Construct(const BehaviorParams& params);

    void Reset() override {}
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void OnTaskSimulate(float dT) override;

    // Punctures each intact, grounded wheel of body's car whose box, swept
    // over the tick, meets the strip.
    void OnCollide(const Dynamics::Collision::Geometry& strip, IRigidBody& body, float dT);

    static constexpr u16 kClearFlags = 0x20B, kSetFlags = 0x8001;
    static constexpr float kWheelHalfWidth = 0.15f; // m

private:
    explicit SpikeStrip(const BehaviorParams& params);
    void SetupBody();

    ISimpleBody* mBody = nullptr;
};
