// Rigid-body ticks on a full heap: the 6 sample cars and 58 bins (the whole
// pool of 64 complex bodies) with 42 simple props, on flat ground with one
// barrier. Each iteration builds the heap and times 600 ticks of 1/60 s;
// the counter gives the time per tick. Ticks are timed in thread CPU time,
// so that other work on a shared machine does not count.
//
// For scale, Bullet steps the same 64 boxes (read back from a freshly built
// heap: sizes, masses, places, velocities) against the same ground and
// barrier planes with the same step. Bullet is used here only, never by the
// game.
#include "tests/scenes/body_heap_scene.h"

#include <benchmark/benchmark.h>

#include <ctime>

#if KL_HAVE_BULLET
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>
#endif

namespace {

constexpr int kTicks = 600;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Scenes::BodyHeapOptions HeapOptions(unsigned simple) {
    Scenes::BodyHeapOptions options;
    options.mBins = RigidBody::kMaxBodies - options.mCars;
    options.mSimple = simple;
    return options;
}

void TickCounter(benchmark::State& state) {
    state.counters["tick"] = benchmark::Counter(double(kTicks), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

// arg 0: simple props over the heap (42 for the full heap, 0 for the 64
// boxes Bullet also steps). Resting bodies fall asleep, as Bullet's do with
// its arg 1; "asleep" counts them after the last tick, "grounded" the bodies
// then standing on more than two ground contacts: only those may sleep here
// (a body lying on another never does), where Bullet sleeps whole stacks.
void BM_BodyHeap600Ticks(benchmark::State& state) {
    const Scenes::BodyHeapOptions options = HeapOptions(unsigned(state.range(0)));
    unsigned sleeping = 0, grounded = 0;
    for (auto _ : state) {
        // Timed by hand: building and tearing down the heap is not a tick.
        Scenes::BodyHeapScene scene(options);
        const double start = ThreadSeconds();
        for (int i = 0; i < kTicks; ++i) scene.Step();
        const double end = ThreadSeconds();
        benchmark::DoNotOptimize(scene.Hash());
        sleeping = grounded = 0;
        for (unsigned b = 0; b < scene.NumBodies(); ++b) {
            sleeping += scene.Body(b).IsSleeping() ? 1u : 0u;
            grounded += scene.Body(b).GetNumContactPoints() > 2 ? 1u : 0u;
        }
        state.SetIterationTime(end - start);
    }
    TickCounter(state);
    state.counters["asleep"] = double(sleeping);
    state.counters["grounded"] = double(grounded);
}
BENCHMARK(BM_BodyHeap600Ticks)->Arg(42)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

#if KL_HAVE_BULLET

struct BoxStart {
    btVector3 mHalf, mPosition, mVelocity, mSpin;
    btQuaternion mOrientation;
    float mMass;
};

// The heap's 64 boxes as they stand before the first tick.
std::vector<BoxStart> HeapBoxes() {
    Scenes::BodyHeapScene scene(HeapOptions(0));
    std::vector<BoxStart> boxes;
    for (unsigned i = 0; i < scene.NumBodies(); ++i) {
        const RigidBody& b = scene.Body(i);
        const UMath::Vector3& h = b.GetDimension();
        const UMath::Vector3& p = b.GetPosition();
        const UMath::Vector3& v = b.GetLinearVelocity();
        const UMath::Vector3& w = b.GetAngularVelocity();
        const UMath::Vector4& q = b.GetOrientation();
        boxes.push_back(BoxStart{btVector3(h.x, h.y, h.z), btVector3(p.x, p.y, p.z), btVector3(v.x, v.y, v.z),
                                 btVector3(w.x, w.y, w.z), btQuaternion(q.x, q.y, q.z, q.w), b.GetMass()});
    }
    return boxes;
}

class BulletHeap {
public:
    BulletHeap(const std::vector<BoxStart>& boxes, bool maySleep)
        : mDispatcher(&mConfiguration), mBroadphase(btVector3(-200, -50, -200), btVector3(200, 100, 200), 128),
          mWorld(&mDispatcher, &mBroadphase, &mSolver, &mConfiguration), mGround(btVector3(0, 1, 0), 0),
          mBarrier(btVector3(-1, 0, 0), -Scenes::FlatWorld::kBarrierX) {
        mWorld.setGravity(btVector3(0, -9.81f, 0));
        AddStatic(&mGround);
        AddStatic(&mBarrier);
        for (const BoxStart& box : boxes) {
            mShapes.push_back(std::make_unique<btBoxShape>(box.mHalf));
            btVector3 inertia(0, 0, 0);
            mShapes.back()->calculateLocalInertia(box.mMass, inertia);
            mStates.push_back(std::make_unique<btDefaultMotionState>(btTransform(box.mOrientation, box.mPosition)));
            btRigidBody::btRigidBodyConstructionInfo info(box.mMass, mStates.back().get(), mShapes.back().get(),
                                                          inertia);
            info.m_friction = 0.7f;
            info.m_restitution = 0.1f;
            mBodies.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody& body = *mBodies.back();
            body.setLinearVelocity(box.mVelocity);
            body.setAngularVelocity(box.mSpin);
            if (!maySleep) body.setActivationState(DISABLE_DEACTIVATION);
            mWorld.addRigidBody(&body);
        }
    }
    ~BulletHeap() {
        for (auto& body : mBodies) mWorld.removeRigidBody(body.get());
        for (auto& body : mStatics) mWorld.removeRigidBody(body.get());
    }
    void Step() { mWorld.stepSimulation(Scenes::BodyHeapScene::kStep, 1, Scenes::BodyHeapScene::kStep); }
    unsigned Sleeping() const {
        unsigned n = 0;
        for (const auto& body : mBodies) n += body->isActive() ? 0 : 1;
        return n;
    }
    float Height(unsigned i) const { return mBodies[i]->getCenterOfMassPosition().y(); }

private:
    void AddStatic(btCollisionShape* shape) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        info.m_friction = 0.7f;
        mStatics.push_back(std::make_unique<btRigidBody>(info));
        mWorld.addRigidBody(mStatics.back().get());
    }

    btDefaultCollisionConfiguration mConfiguration;
    btCollisionDispatcher mDispatcher;
    btAxisSweep3 mBroadphase; // sweep and prune, as ours
    btSequentialImpulseConstraintSolver mSolver;
    btDiscreteDynamicsWorld mWorld;
    btStaticPlaneShape mGround, mBarrier;
    std::vector<std::unique_ptr<btBoxShape>> mShapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> mStates;
    std::vector<std::unique_ptr<btRigidBody>> mBodies;
    std::vector<std::unique_ptr<btRigidBody>> mStatics;
};

// arg 0: 1 when Bullet may put resting boxes to sleep (its default, and the
// match for ours), 0 to keep them awake.
void BM_BulletHeap600Ticks(benchmark::State& state) {
    const std::vector<BoxStart> boxes = HeapBoxes();
    unsigned sleeping = 0;
    for (auto _ : state) {
        BulletHeap heap(boxes, state.range(0) != 0);
        const double start = ThreadSeconds();
        for (int i = 0; i < kTicks; ++i) heap.Step();
        const double end = ThreadSeconds();
        benchmark::DoNotOptimize(heap.Height(0));
        sleeping = heap.Sleeping();
        state.SetIterationTime(end - start);
    }
    TickCounter(state);
    state.counters["asleep"] = double(sleeping);
}
BENCHMARK(BM_BulletHeap600Ticks)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

} // namespace

BENCHMARK_MAIN();
