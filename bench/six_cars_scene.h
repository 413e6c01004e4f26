// The benchmarks' race scene: the quick race running as --skip-fe starts
// it, the player's car and five more of the same type on the sample
// circuit's grid, all six on the same scripted pedals (a launch, a run along
// the straight, a stop), and the clocks they are timed by. The scene runs
// its frames either as MainLoop alone on the host clock or as the headless
// program runs them: the virtual clock moves a video field first, its alarms
// wake the timer thread, and the frame's step renders the sound, whose
// driver thread mixes each audio frame in its own turn.
#pragma once
#include "cars/data/car_part_db.h"
#include "cars/data/ride_info.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/vehicle/pvehicle.h"
#include "main/real_time.h"
#include "platform/ax/audio_device.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/input.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/collision_mgr.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace klbench {

inline constexpr int kCars = 6;
inline constexpr int kFrames = 600;
inline constexpr int kFrameStep = 16 << 16; // one video field, as the headless run steps

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Every thread's CPU time: what the frames cost on one core, whatever else
// the host is running meanwhile.
inline double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Whole frames take every thread's share: the threads that take turns with
// the main thread on the virtual clock run while it waits, so the frames are
// timed by the wall clock.
inline double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The grid: two columns 5.6 m apart, a slot every 8 m behind the start.
inline UMath::Vector3 GridSlot(int i) { return UMath::Vector3{i % 2 == 0 ? -2.8f : 2.8f, 0.0f, 49.0f - 8.0f * float(i)}; }

inline int SampleCarType() {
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
    bool mHeadless = false;
    unsigned mMark = 0; // the outer loop's mark in headless frames

    // headless: frames as the headless program runs them (see the top).
    explicit SixCars(bool headless = false) : mHeadless(headless) {
        char err[512];
        if (!PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err)) || !PlatformArenaInit()) {
            std::fprintf(stderr, "race bench: %s\n", err);
            return;
        }
        if (mHeadless) {
            UseVirtualFrames();
            if (!PlatformAudioOpen(AudioSinkKind::kNull, "", err, sizeof(err))) {
                std::fprintf(stderr, "race bench: %s\n", err);
                return;
            }
        }
        SkipFE = 1;
        AIControlPlayerCar = false;
        InitializeEverything(0, nullptr);
        RaceStarter::StartSkipFERace();
        for (int frame = 0; frame < 5000 && TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING; ++frame)
            Frame();
        for (int i = 0; i < 120; ++i) Frame();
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
        for (int i = 0; i < 60; ++i) Frame(); // down onto the springs
    }

    // One frame: MainLoop on the host clock, or the outer loop's pass and the
    // sound it paces, as RunGame runs a headless frame.
    void Frame() {
        if (!mHeadless) {
            MainLoop(kFrameStep);
            return;
        }
        OuterLoopPass(mMark);
        PlatformAudioAdvance(RealTimeElapsedQuantized, 3600);
    }

    // The real time a frame stands for, in s: one video field headless, else 1/60 s.
    double FrameSeconds() const { return mHeadless ? double(GetVideoFieldMs()) / 1000.0 : 1.0 / 60.0; }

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

// One scene a process: the program starts up once.
inline SixCars& Scene() {
    static SixCars scene;
    return scene;
}
inline SixCars& HeadlessScene() {
    static SixCars scene(true);
    return scene;
}

} // namespace klbench
