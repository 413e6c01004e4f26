// Prop animation handles in a fixed store: 64 slots and a registry by key,
// so that binding and releasing handles never touches the heap.
#include "world/props/prop_anim.h"

#include "platform/os_report.h"

#include <new>

namespace Props {

namespace {
struct Slot {
    alignas(AnimHandle) unsigned char mBytes[sizeof(AnimHandle)];
    bool mUsed;
};
Slot sSlots[AnimHandle::kCapacity];
// Entries 0 to sLive - 1 are live and hold distinct keys, because Lock registers a handle only
// after Find has missed its key.
AnimHandle* sByKey[AnimHandle::kCapacity]; // the registry: live handles, in no order
int sLive = 0;
bool sFullReported = false;
} // namespace

void* AnimHandle::operator new(size_t size) noexcept {
    if (size > sizeof(Slot::mBytes)) return nullptr;
    for (Slot& s : sSlots)
        if (!s.mUsed) {
            s.mUsed = true;
            return s.mBytes;
        }
    return nullptr;
}

// Frees only the slot. The destructor has run by then and taken the handle out of the registry.
void AnimHandle::operator delete(void* p) {
    for (Slot& s : sSlots)
        if (s.mBytes == p) s.mUsed = false;
}

AnimHandle::~AnimHandle() {
    for (int i = 0; i < sLive; ++i)
        if (sByKey[i] == this) {
            // The last entry fills the gap: with three live handles, removing entry 0 moves entry
            // 2 there and leaves sLive at 2. An index passed to At is therefore good only until
            // the next release.
            sByKey[i] = sByKey[--sLive];
            break;
        }
}

AnimHandle* AnimHandle::Find(unsigned key) {
    for (int i = 0; i < sLive; ++i)
        if (sByKey[i]->mKey == key) return sByKey[i];
    return nullptr;
}

int AnimHandle::Count() { return sLive; }

AnimHandle* AnimHandle::At(int i) { return i >= 0 && i < sLive ? sByKey[i] : nullptr; }

AnimHandle* AnimHandle::Lock(unsigned key, Spawner* spawner, IAnimator* animator) {
    if (key == 0) return nullptr;
    AnimHandle* h = Find(key);
    if (!h) {
        // The operator new is noexcept, so a full store gives a null pointer here and the
        // constructor is not run.
        if (sLive >= kCapacity || !(h = new AnimHandle(key))) {
            if (!sFullReported) OSReport("props: the 64 animation handles are in use; prop %08x is not animated\n", key);
            sFullReported = true;
            return nullptr;
        }
        sByKey[sLive++] = h;
    }
    if (spawner) h->mSpawner = spawner;
    if (animator) h->mAnimator = animator;
    return h;
}

// The handle may be destroyed inside this call, so the caller must not touch it afterwards unless
// it knows an animator is still set.
void AnimHandle::ReleaseSpawner() {
    mSpawner = nullptr;
    if (!mAnimator) delete this;
}

void AnimHandle::ReleaseAnimator() {
    mAnimator = nullptr;
    if (!mSpawner) delete this;
}

void AnimHandle::FireEventTags(const unsigned*, unsigned) {}

IAnimationTarget* SetAnimator(unsigned key, IAnimator* animator) { return AnimHandle::Lock(key, nullptr, animator); }

} // namespace Props
