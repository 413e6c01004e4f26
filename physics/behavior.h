// The behaviour base: one mechanic (rigid body, suspension, engine, ...) of a
// simulated object, made from its construction parameters, which carry a
// typed record for the mechanic.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

class ISimable;

// A typed construction record: the type key names the record's class.
struct BehaviorParamHeader {
    u32 mType;          // stringhash32 of the record's class name
    const void* mRecord; // the record itself
};

struct BehaviorParams {
    ISimable* mOwner;                 // not owned
    u32 mMechanic;                    // mechanic key
    u32 mSignature;                   // key of the behaviour's class
    BehaviorParamHeader mParams;      // the mechanic's record
};

inline constexpr u32 BEHAVIOR_MECHANIC_RIGIDBODY = stringhash32("BEHAVIOR_MECHANIC_RIGIDBODY");

class Behavior {
public:
    Behavior(const BehaviorParams& params, int priority)
        : mOwner(params.mOwner), mMechanic(params.mMechanic), mSignature(params.mSignature), mPriority(priority) {}
    virtual ~Behavior() {}
    Behavior(const Behavior&) = delete;
    Behavior& operator=(const Behavior&) = delete;

    virtual void OnService() {}
    virtual void Reset() {}
    virtual int GetPriority() const { return mPriority; }
    virtual void OnTaskSimulate(float) {}
    virtual void OnBehaviorChange(u32) {}
    virtual void OnPause() { mPaused = true; }
    virtual void OnUnPause() { mPaused = false; }

    ISimable* GetOwner() const { return mOwner; }
    u32 GetMechanic() const { return mMechanic; }
    u32 GetSignature() const { return mSignature; }
    bool IsPaused() const { return mPaused; }

private:
    ISimable* mOwner; // outlives its behaviours
    u32 mMechanic;
    u32 mSignature;
    int mPriority;
    bool mPaused = false;
};
