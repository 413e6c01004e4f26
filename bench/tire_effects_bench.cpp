// Six cars' tyres for one frame as a race runs them: each car's four tyre
// states follow the ground, work out skid intensity, the smoke timer and the
// wheel-well air; and the 24 tyres' skid makers lay one sample each on
// curving tracks, through the fixed pools of sets and clans (recycled in
// place once full). Also checks that the heap's counters do not move over
// 600 such frames.
#include <benchmark/benchmark.h>

#include "cars/rendering/tire_effects.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "render/world_effects.h"
#include "sim/sim/car_render_packets.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using CarEffects::CarTires;

constexpr int kCars = 6;

struct Cars {
    Cars() {
        for (int c = 0; c < kCars; ++c) {
            mTires.push_back(std::make_unique<CarTires>(0.32f));
            for (CarEffects::TireState& t : mTires.back()->mTires) t.mFlatGroundForTests = true;
        }
        for (int i = 0; i < 4; ++i) {
            bIdentity(&mWheels[i]);
            mWheels[i].v3 = bVector4(i < 2 ? 1.3f : -1.3f, i % 2 ? -0.8f : 0.8f, 0.3f, 1.0f);
        }
        for (int i = 0; i < 4; ++i) {
            mPacket.mLoad[i] = 1000.0f;
            mPacket.mSlipRatio[i] = i < 2 ? -0.8f : 2.0f;
            mPacket.mExcessSlip[i] = 1.5f;
            mPacket.mSkid[i] = 0.7f;
            mPacket.mDynamicSlipAngle[i] = 0.2f;
            mPacket.mEdgeOfControlLow[i] = 0.1f, mPacket.mEdgeOfControlHigh[i] = 0.3f;
            mPacket.mToleratedSlipRatio[i] = 0.1f;
        }
        mPacket.mOnGround = 0xF;
    }
    void Frame() {
        const float t = float(mFrame++) / 60.0f;
        for (int c = 0; c < kCars; ++c) {
            // Each car circles a track of its own, 40 m across.
            const float a = 0.5f * t + float(c);
            bMatrix4 body;
            bIdentity(&body);
            body.v0 = bVector4(-std::sin(a), std::cos(a), 0.0f, 0.0f);
            body.v1 = bVector4(-std::cos(a), -std::sin(a), 0.0f, 0.0f);
            body.v3 = bVector4(40.0f * std::cos(a) + 100.0f * float(c), 40.0f * std::sin(a), 0.0f, 1.0f);
            CarTires::Frame f;
            f.mDt = 1.0f / 60.0f;
            f.mBody = &body;
            f.mWheels = mWheels;
            mTires[c]->Update(f, mPacket);
            for (int w = 0; w < 4; ++w) {
                const float r = 40.0f + (w % 2 ? 0.8f : -0.8f);
                bVector3 centre(r * std::cos(a) + 100.0f * float(c) + (w < 2 ? 1.3f : -1.3f), r * std::sin(a), 0.0f);
                bVector3 across(0.1f * std::cos(a), 0.1f * std::sin(a), 0.0f);
                mMakers[c * 4 + w].MakeSkid(nullptr, &centre, &across, DECAL_SKID, SKID_BAND_2, 0.8f);
            }
        }
    }
    std::vector<std::unique_ptr<CarTires>> mTires;
    SkidMaker mMakers[kCars * 4];
    bMatrix4 mWheels[4];
    RenderConn::Pkt_Car_Service mPacket{true, 10.0f};
    int mFrame = 0;
};

void BM_TireEffectsSixCars(benchmark::State& state) {
    InitClans();
    SkidSet::InitSkids(128);
    {
        Cars cars;
        for (int i = 0; i < 600; ++i) cars.Frame(); // the pools fill and recycle
        const AllocationCounters before = TakeAllocationCounters();
        for (int i = 0; i < 600; ++i) cars.Frame();
        if (!(TakeAllocationCounters() == before)) state.SkipWithError("the heap moved during tyre frames");
        for (auto _ : state) {
            cars.Frame();
            benchmark::ClobberMemory();
        }
        state.counters["sets"] = double(SkidSet::GetNumLiveSets());
        state.counters["clans"] = double(Clan::GetNumClans());
    }
    CloseClans();
    SkidSet::CloseSkids();
}
BENCHMARK(BM_TireEffectsSixCars)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
