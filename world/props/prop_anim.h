// The animation handles through which world animations drive props: a prop
// key names one handle, which joins the prop's spawner (when its pack is
// loaded) to the animator that poses it (when its world animation exists).
// Whichever side lets go last destroys the handle.
#pragma once
#include "foundation/math/umath.h"

#include <cstddef>

namespace Props {

class Spawner;

// A world animation node that poses a prop.
class IAnimator {
public:
    enum State : int { kVisible = 0, kPaused = 1 };
    // True when it produced a pose: the matrix and velocities in simulation space.
    virtual bool GetPropPose(UMath::Matrix4* matrix, UMath::Vector3* velocity, UMath::Vector3* angularVelocity) = 0;
    virtual void SetPropState(State state, bool on) = 0;
    virtual bool GetPropState(State state) = 0;
    virtual ~IAnimator() = default;
};

class IAnimationTarget {
public:
    virtual void ReleaseAnimator() = 0;
    virtual void FireEventTags(const unsigned* tags, unsigned count) = 0;
    virtual ~IAnimationTarget() = default;
};

class AnimHandle final : public IAnimationTarget {
public:
    static constexpr int kCapacity = 64;

    // The handle of the key: null for key 0; the registered one; else a new
    // one (null when 64 exist). Non-null arguments are stored into it.
    static AnimHandle* Lock(unsigned key, Spawner* spawner, IAnimator* animator);
    static AnimHandle* Find(unsigned key);
    static int Count();
    static AnimHandle* At(int i); // 0 <= i < Count(), else null

    void ReleaseSpawner();
    void ReleaseAnimator() override;
    // No spawner keeps an event sequencer yet: the tags go nowhere.
    void FireEventTags(const unsigned* tags, unsigned count) override;

    IAnimator* GetAnimator() const { return mAnimator; }
    Spawner* GetSpawner() const { return mSpawner; }
    unsigned GetKey() const { return mKey; }

    ~AnimHandle() override;
    AnimHandle(unsigned key) : mKey(key) {}
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

private:
    IAnimator* mAnimator = nullptr;
    Spawner* mSpawner = nullptr;
    unsigned mKey;
};

// The handle for the key with the animator recorded in it, or null.
IAnimationTarget* SetAnimator(unsigned key, IAnimator* animator);

} // namespace Props
