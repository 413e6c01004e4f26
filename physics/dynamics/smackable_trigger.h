// The trigger box a knockable model keeps around itself while it stands as
// plain scenery: a body entering it fires the one event that turns the model
// into a physics object. Once that object comes to rest the box is placed
// again at the resting transform so the prop can be hit once more.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

#include <cstddef>

struct WTrigger;

class SmackableTrigger {
public:
    // The event the box fires.
    static constexpr u32 kSpawnEvent = 0xEB626F77u;
    static_assert(kSpawnEvent == stringhash32("ESpawnSmackable"));
    // Added to the caller's flags: enabled, one-shot (the box goes quiet once
    // it has woken the model), the rigid bodies' class 0x40, owned by this
    // object (it also owns the event record), fire on entering.
    static constexpr u32 kTriggerBits = 0x00040143u;

    // dimension: half extents, metres. The box is registered with the world's
    // volumes and starts enabled.
    SmackableTrigger(HMODEL model, const UMath::Matrix4& matrix, const UMath::Vector3& dimension, unsigned flags);
    ~SmackableTrigger();
    SmackableTrigger(const SmackableTrigger&) = delete;
    SmackableTrigger& operator=(const SmackableTrigger&) = delete;
    // From gFastMem: the box keeps a 32-bit address of the event record inside this object.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    void Fire();   // with no causing object
    void Enable();
    void Disable();
    void Move(const UMath::Matrix4& matrix, const UMath::Vector3& dimension);
    // The stored rotation with the stored position as row 3.
    void GetObjectMatrix(UMath::Matrix4& out) const;

    HMODEL GetModel() const;
    WTrigger* GetTrigger() const { return mTrigger; }

    // The box's event record: laid out as the spawning event's stored fields
    // (the event kind, then position, model and orientation), so that firing
    // the box hands the event where the model stands.
    struct SpawnRecord {
        u32 mEvent;
        UMath::Vector3 mPosition;    // the translation of the model's matrix
        u32 mModel;                  // the model's handle key
        UMath::Vector4 mOrientation; // the rotation of the model's matrix, a unit quaternion
    };
    static_assert(sizeof(SpawnRecord) == 36 && offsetof(SpawnRecord, mPosition) == 4 &&
                  offsetof(SpawnRecord, mModel) == 16 && offsetof(SpawnRecord, mOrientation) == 20);
    const SpawnRecord& GetRecord() const { return mRecord; }

private:
    void Store(const UMath::Matrix4& matrix);

    WTrigger* mTrigger; // owned
    SpawnRecord mRecord;
};
