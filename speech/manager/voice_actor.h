// Anything that speaks, the announcer included, as the speech manager asks it:
// who it is, where it is and how far from the player, how fast it goes, and
// whether it can be seen and sees. Voice actors made with new live in the
// sound AI's pool of 20 slots; with the pool full (or no sound AI) new
// yields null.
#pragma once
#include "foundation/math/umath.h"
#include "sim/iface/sim_handles.h"

#include <cstddef>

class SlotPool;

namespace Speech {

class VoiceActor {
public:
    static constexpr int kPoolSlots = 20;
    static constexpr std::size_t kSlotBytes = 160;

    explicit VoiceActor(int speakerId = 0, HSIMABLE handle = nullptr) : mSpeakerID(speakerId), mHandle(handle) {}
    // Withdraws this speaker from every scheduled event first.
    virtual ~VoiceActor();

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p) noexcept;

    virtual HSIMABLE GetHandle() const { return mHandle; }
    virtual void SetHandle(HSIMABLE handle) { mHandle = handle; }
    // FORCED_SPEAKER_ID when that switch is above 0.
    virtual int GetSpeakerID() const;
    virtual void SetSpeakerID(int id) { mSpeakerID = id; }
    virtual void SetPosition(const UMath::Vector3& p) { mPosition = p; }
    virtual UMath::Vector3 GetPosition() const { return mPosition; }
    virtual void SetRired(float mph) { mSpeed = mph; }
    // Follows the car of the handle while active; inactive once it has gone.
    virtual void Update();
    virtual float GetDistance() const { return mDistance; } // m from the player
    virtual float GetHealth() const { return mHealth; }
    virtual bool IsActive() const { return mActive; }
    virtual void SetActive(bool on) { mActive = on; }
    virtual float GetRired() const { return mSpeed; } // mph
    virtual bool IsDead() const { return mDead; }
    virtual bool HasLOS() const { return mLOS; }
    virtual void SetLOS(bool on) { mLOS = on; }
    virtual void Reset();
    // Whether the speaker's car is in view; true when its simulation object
    // offers no renderable (the rule then does not hold the line back).
    virtual bool IsInView() const { return true; }

    // The sound AI's pool; set while a sound AI lives.
    static SlotPool* sPool;
    // Development switch: above 0, every voice actor speaks with this id.
    static int sForcedSpeakerID;
    // What Update reads of the car of a handle; installed by the sound AI.
    // False: the handle has no simulation object.
    struct CarReading {
        bool mVehicle = false;
        UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
        float mAbsoluteSpeed = 0.0f; // m/s
    };
    static bool (*sReadCar)(HSIMABLE handle, CarReading& out);
    static bool (*sPlayerPosition)(UMath::Vector3& out); // false without a sound AI

protected:
    int mSpeakerID;
    HSIMABLE mHandle;
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    float mSpeed = 0.0f;    // mph
    float mDistance = 0.0f; // m
    float mHealth = 1.0f;
    bool mDead = false;
    bool mActive = false;
    bool mLOS = false;
};

} // namespace Speech
