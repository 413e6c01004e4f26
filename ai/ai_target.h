// What an AI driver aims at: another simulation object or a fixed place with
// an optional direction. Every target is in one list and refreshed once a
// tick, so its position and its distance and direction from its owner stay
// current; only objects registered as valid targets can be aimed at.
#pragma once
#include "foundation/math/umath.h"

class ISimable;

class AITarget {
public:
    explicit AITarget(ISimable* owner); // owner may be null: then distance and direction stay zero
    virtual ~AITarget();
    AITarget(const AITarget&) = delete;
    AITarget& operator=(const AITarget&) = delete;

    // The set of objects that may be aimed at (every physics car, while it lives).
    static void Register(ISimable* object);
    // Also clears every target aiming at the object.
    static void UnRegister(ISimable* object);
    static bool CanAquire(const ISimable* object);
    // Refreshes the targets aiming at or owned by the object.
    static void Track(const ISimable* object);
    // Refreshes every target; once a tick, before the AI thinks.
    static void TrackAll();

    // An unregistered object leaves the target cleared; the object already aimed at changes nothing.
    void Aquire(ISimable* object);
    void Aquire(const UMath::Vector3& position);
    void Aquire(const UMath::Vector3& position, const UMath::Vector3& direction, bool flag);
    // As other aims; nothing when other is this one, null or idle.
    void Aquire(const AITarget* other);
    void Clear();

    bool IsValid() const { return mAcquired; }
    bool IsTargetAnObject() const { return mObject != nullptr; }
    ISimable* GetOwner() const { return mOwner; }
    ISimable* GetTargetObject() const { return mObject; }
    const UMath::Vector3& GetPosition() const { return mPosition; }
    const UMath::Vector3& GetDirection() const { return mDirection; } // the object's forward axis, or as given, or zero
    const UMath::Vector3& GetDirectionTo() const { return mDirectionTo; } // unit, owner to target
    float GetDistanceTo() const { return mDistanceTo; }                   // metres from the owner
    bool GetFlag() const { return mFlag; }

private:
    void TrackInternal();

    AITarget* mPrev = nullptr; // the list of all targets, in creation order
    AITarget* mNext = nullptr;
    ISimable* mOwner;
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    ISimable* mObject = nullptr; // null for a place
    UMath::Vector3 mDirection{0.0f, 0.0f, 0.0f};
    bool mAcquired = false;
    UMath::Vector3 mDirectionTo{0.0f, 0.0f, 0.0f};
    float mDistanceTo = 0.0f;
    bool mFlag = false;
};
