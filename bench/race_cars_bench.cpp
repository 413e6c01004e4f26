// Six full-physics cars on the sample circuit's grid, the quick race
// running as --skip-fe starts it: rigid bodies, world collision, chassis and
// engine, with the rest of the frame. All six get the same scripted pedals
// (a launch, a run along the straight, a stop); each iteration puts them back
// on the grid and times 600 frames of 1/60 s in thread CPU time. The
// counters give the time per frame, its multiple of real time and whether
// the heap's counters moved over the 600 frames.
#include "cars/data/car_part_db.h"
#include "cars/data/ride_info.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/vehicle/pvehicle.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/input.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/collision_mgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kCars = 6;
constexpr int kFrames = 600;
constexpr int kFrameStep = 16 << 16; // one video field, as the headless run steps

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The grid: two columns 5.6 m apart, a slot every 8 m behind the start.
UMath::Vector3 GridSlot(int i) { return UMath::Vector3{i % 2 == 0 ? -2.8f : 2.8f, 0.0f, 49.0f - 8.0f * float(i)}; }

int SampleCarType() {
    for (int type = 0; type < GetNumCarTypes(); ++type) {
        const char* name = GetCarTypeName(type);
        if (name != nullptr && std::string(name) == SkipFEPlayerCar) return type;
    }
    return -1;
}

// The running race with the player's car and five more of the same type.
struct SixCars {
    std::vector<ISimable*> mCars;
    bool mReady = false;

    SixCars() {
        char err[512];
        if (!PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err)) || !PlatformArenaInit()) {
            std::fprintf(stderr, "race bench: %s\n", err);
            return;
        }
        SkipFE = 1;
        AIControlPlayerCar = false;
        InitializeEverything(0, nullptr);
        RaceStarter::StartSkipFERace();
        for (int frame = 0; frame < 5000 && TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING; ++frame)
            MainLoop(kFrameStep);
        for (int i = 0; i < 120; ++i) MainLoop(kFrameStep);
        for (IVehicle* v : IVehicle::GetList(VEHICLE_PLAYERS))
            if (ISimable* s = v->GetSimable()) mCars.push_back(s);
        if (mCars.size() != 1) return;
        std::string lower = SkipFEPlayerCar;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(lower.c_str()), 0);
        const UMath::Vector3 heading{0.0f, 0.0f, 1.0f};
        for (int i = 1; i < kCars; ++i) {
            UMath::Vector3 at = GridSlot(i);
            at.y = 1.0f;
            RideInfo ride(SampleCarType(), 0, 0, 0, nullptr);
            ride.SetStockParts();
            const VehicleParams params(0, attributes, heading, at, &ride, nullptr, nullptr, 0);
            ISimable* car =
                UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
            if (car == nullptr) return;
            mCars.push_back(car);
        }
        Regrid();
        mReady = true;
    }

    void Regrid() {
        const UMath::Vector3 heading{0.0f, 0.0f, 1.0f};
        for (size_t i = 0; i < mCars.size(); ++i) {
            IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(mCars[i]);
            UMath::Vector3 at = GridSlot(int(i));
            float ground = 0.0f;
            if (WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(at, ground, nullptr)) at.y = ground;
            if (vehicle != nullptr) vehicle->SetVehicleOnGround(at, heading, true);
            if (IRigidBody* body = mCars[i]->GetRigidBody()) {
                body->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
                body->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
            }
        }
        // The player's pad is held off its car, as the race flow holds it, so
        // the scripted pedals reach the player's car as they reach the others.
        Sim::Call(Sim::gResetCalls.mBlockPlayerInput, mCars[0], true);
        Pedals(0.0f, 1.0f);
        for (int i = 0; i < 60; ++i) MainLoop(kFrameStep); // down onto the springs
    }

    void Pedals(float gas, float brake) {
        for (ISimable* car : mCars)
            if (IInput* input = UCOM::QueryInterface<IInput>(car)) {
                input->SetControlGas(gas);
                input->SetControlBrake(brake);
                input->SetControlSteering(0.0f);
            }
    }

    // Frame f of the script: full gas for 4 s, a light throttle for 3 s, then the brakes.
    void Script(int f) {
        if (f < 240) Pedals(1.0f, 0.0f);
        else if (f < 420) Pedals(0.3f, 0.0f);
        else Pedals(0.0f, 1.0f);
    }
};

SixCars& Scene() {
    static SixCars scene;
    return scene;
}

void BM_SixCarsRaceFrames(benchmark::State& state) {
    SixCars& scene = Scene();
    if (!scene.mReady) {
        state.SkipWithError("the six cars were not built");
        return;
    }
    double seconds = 0.0;
    bool flat = true;
    float slowest = 1e9f; // km/h, the slowest car at the end of the full gas
    for (auto _ : state) {
        state.PauseTiming();
        scene.Regrid();
        const AllocationCounters before = TakeAllocationCounters();
        state.ResumeTiming();
        const double start = ThreadSeconds();
        for (int f = 0; f < kFrames; ++f) {
            scene.Script(f);
            MainLoop(kFrameStep);
            if (f == 239) {
                state.PauseTiming();
                for (ISimable* car : scene.mCars)
                    if (const IRigidBody* body = car->GetRigidBody()) slowest = std::min(slowest, 3.6f * body->GetRired());
                state.ResumeTiming();
            }
        }
        seconds += ThreadSeconds() - start;
        state.PauseTiming();
        flat = flat && TakeAllocationCounters() == before;
        state.ResumeTiming();
    }
    const double perFrame = seconds / double(state.iterations() * kFrames);
    state.counters["cars"] = double(scene.mCars.size());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["x_real_time"] = (1.0 / 60.0) / perFrame;
    state.counters["heap_flat"] = flat ? 1.0 : 0.0;
    state.counters["slowest_kmh_at_4s"] = slowest; // every car drove
}
BENCHMARK(BM_SixCarsRaceFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
