// What a whole-race test folds frame by frame so that a capture and its
// replay can be compared bit for bit: an FNV-1a hash of every car's body and
// the input log's sum of the cars' position words. A test adds what it
// watches besides (props, puddles, lights) through Bytes and Word.
#pragma once
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cstddef>
#include <cstring>

namespace kltest {

struct FrameHash {
    u32 mHash = 2166136261u;
    u32 mVehicleSum = 0; // the position words of every car, as the input log sums them
    int mFrames = 0;

    void Bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) mHash = (mHash ^ b[i]) * 16777619u;
    }
    void Word(u32 w) { Bytes(&w, sizeof w); }
    void Vector(const UMath::Vector3& v) { Bytes(&v, sizeof v); }

    // One frame: every car's position words into the sum, and its body's
    // position, velocity and spin into the hash.
    void FoldCars() {
        ++mFrames;
        for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL)) {
            ISimable* car = v->GetSimable();
            if (car == nullptr) continue;
            const UMath::Vector3& p = v->GetPosition();
            for (const float* word : {&p.x, &p.y, &p.z}) {
                u32 bits;
                std::memcpy(&bits, word, sizeof bits);
                mVehicleSum = (mVehicleSum + bits) & 0xFFFFu;
            }
            if (const IRigidBody* body = car->GetRigidBody()) {
                Vector(body->GetPosition());
                Vector(body->GetLinearVelocity());
                Vector(body->GetAngularVelocity());
            }
        }
    }
};

} // namespace kltest
