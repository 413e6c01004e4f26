// The construction record of a smackable prop: what the spawning event hands
// the object factory so that the physics side can turn a model into a loose
// body. The events and the physics both build it, so it lives here.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/sim/sim_object.h"

class IModel;

struct SmackableParams {
    static constexpr u32 kType = stringhash32("SmackableParams");
    // The factory key of the object it builds.
    static constexpr const char* kClassName = "Smackable";

    SmackableParams(const UMath::Matrix4& matrix, bool anchored, IModel* model, bool simple, bool persistent)
        : mHeader{kType, this}, mMatrix(matrix), mAnchored(anchored), mModel(model), mSimple(simple),
          mPersistent(persistent) {}
    SmackableParams(const SmackableParams&) = delete;
    SmackableParams& operator=(const SmackableParams&) = delete;

    Sim::Param mHeader;
    UMath::Matrix4 mMatrix; // the model's world matrix
    u8 mAnchored;           // the prop was fixed to the world before it was hit
    IModel* mModel;
    u8 mSimple;     // forces a simple body
    u8 mPersistent; // never dies by rest
};
