// The particle effects a car's render connection keeps on its body (the
// exhausts, the engine): one continuous effect of an emitter group at a
// placement relative to the body, replaced when the group changes, and the
// one-shot effects it fires (breaking glass) that the particle system runs
// and ends on its own.
#pragma once
#include "cars/rendering/car_render_conn.h"
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"

class ZorbEffect;

class VehicleRenderConn::Effect : public bNode {
public:
    static constexpr u32 kContinuousFlags = 0x10800000u;
    static constexpr u32 kOneShotFlags = 0x10C00000u;
    static constexpr u32 kSelfUpdating = 0x1u; // the particle system updates and ends the effect

    explicit Effect(const bMatrix4& local) : mLocal(local) {}
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    // From the fast allocator.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // Keeps one effect of the group running at mLocal x parent (mLocal alone without a parent).
    void Update(const bMatrix4* parent, unsigned groupKey, const bVector3* velocity, float dt, float intensity);
    void Fire(const bMatrix4* parent, unsigned groupKey, const bVector3* velocity, float intensity);
    void Stop();
    void SetLocalWorld(const bMatrix4& m);

    bMatrix4 mLocal;
    ZorbEffect* mEffect = nullptr;
    u32 mGroupKey = 0;
};
