// The replay's world in the game: vehicle list 0, each car's rigid body,
// input and gearbox, the simulation clock and the cinematic singleton.
#include "anim/car_replay.h"

#include "physics/vehicle/pvehicle.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/nis.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"

namespace {

// Maps the replay's car indexes onto the live vehicle list and moves poses and controls between
// packages and the simulation. An index is looked up again on each call, and the path runs from
// the vehicle to its simable, then to its body, input and gearbox. A missing link makes a step do
// nothing instead of failing. Sample reads what Apply later writes back, with Apply blending the
// pose between frames and deriving the velocity from the frame before.
constexpr u32 kCreatedFlags = 0x42;

class GameCars final : public CarReplayWorld {
public:
    // Null for an index outside the list. An index names the same car only until the list changes,
    // so neither it nor the pointer should be kept across a creation or kill.
    IVehicle* Car(int i) {
        const auto& list = IVehicle::GetList(VEHICLE_ALL);
        return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : nullptr;
    }
    ISimable* Simable(int i) {
        IVehicle* v = Car(i);
        return v ? v->GetSimable() : nullptr;
    }
    int CarCount() override { return int(IVehicle::GetList(VEHICLE_ALL).size()); }
    // Without a body or an input the matching fields keep the caller's values. mSample is left for
    // the caller as well.
    void Sample(int car, CarAnimPackage* out) override {
        ISimable* s = Simable(car);
        if (!s) return;
        if (IRigidBody* body = s->GetRigidBody()) {
            const UMath::Vector4& q = body->GetOrientation();
            const UMath::Vector3& p = body->GetPosition();
            out->mOrientation[0] = q.x, out->mOrientation[1] = q.y, out->mOrientation[2] = q.z, out->mOrientation[3] = q.w;
            out->mPosition[0] = p.x, out->mPosition[1] = p.y, out->mPosition[2] = p.z;
        }
        if (const IInput* in = UCOM::QueryInterface<IInput>(s)) {
            out->mSteering = in->GetControlSteering(), out->mGas = in->GetControlGas(), out->mBrake = in->GetControlBrake();
            out->mHandBrake = in->GetControlHandBrake(), out->mClutch = in->GetControlClutch();
            // Stored as a float like the other controls; Apply turns any nonzero value back into
            // on.
            out->mNitrous = in->GetControlNOS() ? 1.0f : 0.0f;
        }
    }
    void Apply(int car, const CarAnimPackage& cur, const CarAnimPackage& next, const CarAnimPackage& prev,
               float a) override {
        ISimable* s = Simable(car);
        IRigidBody* body = s ? s->GetRigidBody() : nullptr;
        // A car without a body is skipped whole: its input and gearbox stay untouched too.
        if (!body) return;
        // From 10 to 12 with a = 0.25 gives 10.5.
        auto lerp = [a](float x, float y) { return x + (y - x) * a; };
        body->SetPosition(UMath::Vector3{lerp(cur.mPosition[0], next.mPosition[0]), lerp(cur.mPosition[1], next.mPosition[1]),
                                         lerp(cur.mPosition[2], next.mPosition[2])});
        body->SetOrientation(UMath::Vector4{lerp(cur.mOrientation[0], next.mOrientation[0]), lerp(cur.mOrientation[1], next.mOrientation[1]),
                                            lerp(cur.mOrientation[2], next.mOrientation[2]), lerp(cur.mOrientation[3], next.mOrientation[3])});
        // About 30 per second: 0.5 m between prev and cur becomes 15 m/s. The velocity belongs to
        // the step already made, and equal prev and cur give zero.
        const float k = 1.0f / AnimCarReplay::kUpdateRate;
        body->SetLinearVelocity(UMath::Vector3{(cur.mPosition[0] - prev.mPosition[0]) * k, (cur.mPosition[1] - prev.mPosition[1]) * k,
                                               (cur.mPosition[2] - prev.mPosition[2]) * k});
        if (IInput* in = UCOM::QueryInterface<IInput>(s)) {
            // Controls come from cur unblended, so they change in steps at frame boundaries while
            // the pose moves smoothly.
            in->SetControlSteering(cur.mSteering), in->SetControlGas(cur.mGas), in->SetControlBrake(cur.mBrake);
            in->SetControlClutch(cur.mClutch), in->SetControlHandBrake(cur.mHandBrake);
            in->SetControlNOS(cur.mNitrous != 0.0f);
            if (cur.mGas <= 0.0001f) body->SetAngularVelocity(UMath::Vector3{0, 0, 0});
        }
        if (ITransmission* t = UCOM::QueryInterface<ITransmission>(s)) {
            t->SetTransmissionOverride(TRANSMISSION_OVERRIDE_HOLD_GEAR);
            // A pressed clutch means neutral and a fully released one takes the car out of neutral
            // into first; any other gear is left alone. Testing the gear first avoids asking for
            // the same shift on every call.
            if (cur.mClutch > 0.0f && t->GetGear() != G_NEUTRAL) t->Shift(G_NEUTRAL);
            if (cur.mClutch == 0.0f && t->GetGear() == G_NEUTRAL) t->Shift(G_FIRST);
        }
    }
    void InitCar(int car) override {
        IVehicle* v = Car(car);
        if (!v) return;
        v->SetRired(0.0f);
        ISimable* s = v->GetSimable();
        if (IRigidBody* body = s ? s->GetRigidBody() : nullptr) {
            body->SetLinearVelocity(UMath::Vector3{0, 0, 0});
            body->SetAngularVelocity(UMath::Vector3{0, 0, 0});
        }
        if (IInput* in = s ? UCOM::QueryInterface<IInput>(s) : nullptr) in->ClearInput();
    }
    bool CreateCar() override {
        // The starting place hardly matters, since Apply moves the car to its recorded position.
        static const UMath::Vector3 direction{1, 0, 0}, position{0, 0, 0};
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey("coupe_track"), 0);
        if (!attributes.IsValid()) return false;
        const VehicleParams params(0, attributes, direction, position, nullptr, nullptr, nullptr, kCreatedFlags);
        ISimable* car = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
        // Counts as success only if the new object is a vehicle, since the replay finds its cars
        // through the vehicle list.
        return car && UCOM::QueryInterface<IVehicle>(car);
    }
    void KillCar(int car) override {
        if (ISimable* s = Simable(car)) s->Kill();
    }
    void StopAttachments(int) override {} // no attachment plays a recording yet
    float Now() override { return Sim::GetTime(); }
    bool ClockRuns() override { return Sim::GetState() == Sim::kStateRunning; }
    bool CinematicRuns() override { return UTL::Singleton<INIS>::Get() != nullptr; }
};

} // namespace

CarReplayWorld& TheGameCarReplayWorld() {
    // Built on the first call, so it does not depend on the order in which globals are
    // initialized.
    static GameCars cars;
    return cars;
}
