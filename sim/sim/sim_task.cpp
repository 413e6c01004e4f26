// The schedule: one creation-ordered list of SimTask per slot, walked when the
// slot's task event runs.
#include "sim/sim/sim_task.h"

#include "foundation/memory/fast_mem.h"

#include <cstdint>

namespace {
const char kTaskName[] = "SimTask";
}

// Both pointers of an empty slot are null. The lists are static, so they belong to the process and
// not to a SimSystem, and tasks stay in them until they are deleted.
constinit SimTask* SimTask::sFirst[Sim::kTaskSlots] = {};
constinit SimTask* SimTask::sLast[Sim::kTaskSlots] = {};

void* SimTask::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kTaskName); }
void SimTask::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kTaskName); }

// The accumulator starts below zero by the phase: rate 0.5 and phase 0.5 give -0.5, 0, 0.5, 1, so
// the first run is on tick 3. Masking the mode keeps a caller from setting kRemoved through it.
SimTask::SimTask(int slot, float rate, Sim::ITaskable* owner, float phase, unsigned mode)
    : mRate(rate), mOwner(owner), mAccumulator(-phase), mSlot(slot), mPrev(nullptr), mNext(nullptr),
      mFlags(mode & kModeMask), mFrameTime(0.0f), mHandle(mNextHandle++) {
    Link();
}

SimTask::~SimTask() { UnLink(); }

HSIMTASK SimTask::GetHandle() const { return reinterpret_cast<HSIMTASK>(uintptr_t(mHandle)); }

void SimTask::Link() {
    mPrev = sLast[mSlot];
    mNext = nullptr;
    if (mPrev != nullptr) mPrev->mNext = this;
    else sFirst[mSlot] = this;
    sLast[mSlot] = this;
}

// The comparisons with the slot's ends make a call on an already unlinked task harmless: its links
// are null and it is neither first nor last.
void SimTask::UnLink() {
    if (mPrev != nullptr) mPrev->mNext = mNext;
    else if (sFirst[mSlot] == this) sFirst[mSlot] = mNext;
    if (mNext != nullptr) mNext->mPrev = mPrev;
    else if (sLast[mSlot] == this) sLast[mSlot] = mPrev;
    mPrev = mNext = nullptr;
}

void SimTask::Run(float step, float frameTime) {
    // The rate test also keeps the division below away from zero.
    if (IsRemoved() || mRate <= 0.0f) return;
    switch (mFlags & kModeMask) {
    case Sim::kTaskEveryTick:
        mAccumulator += mRate;
        if (mAccumulator >= 1.0f) {
            // The step divided by the rate is the average time between runs: 0.01 at rate 0.5
            // gives 0.02.
            mOwner->OnTask(GetHandle(), step / mRate);
            // Subtracting 1 keeps the remainder, so rate 0.75 runs on three of every four ticks.
            // The task is still valid here even if its owner has just removed it, since removal
            // only sets a flag.
            mAccumulator -= 1.0f;
        }
        break;
    case Sim::kTaskOnceAFrame:
        if (frameTime <= 0.0f) return; // not the first tick of a frame
        mAccumulator += mRate;
        // Summed on skipped frames too, so the next run receives all the time since the last one.
        mFrameTime += frameTime;
        if (mAccumulator >= 1.0f) {
            mOwner->OnTask(GetHandle(), mFrameTime);
            mAccumulator -= 1.0f;
            mFrameTime = 0.0f;
        }
        break;
    default:
        break;
    }
}

void SimTask::UpdateSchedule(int slot, float step, float frameTime) {
    if (slot < 0 || slot >= Sim::kTaskSlots) return;
    // The successor is read after the run: tasks appended by an owner are reached
    // in this walk, and removed ones stay linked until the sweep below.
    for (SimTask* task = sFirst[slot]; task != nullptr; task = task->mNext) task->Run(step, frameTime);
    for (SimTask* task = sFirst[slot]; task != nullptr;) {
        SimTask* next = task->mNext;
        if (task->IsRemoved()) delete task;
        task = next;
    }
}

SimTask* SimTask::Find(HSIMTASK handle) {
    // A handle is a serial number, not an address, so one whose task is gone finds nothing instead
    // of pointing at freed memory.
    const u32 serial = u32(reinterpret_cast<uintptr_t>(handle));
    if (serial == 0) return nullptr;
    for (int slot = 0; slot < Sim::kTaskSlots; ++slot)
        for (SimTask* task = sFirst[slot]; task != nullptr; task = task->mNext)
            if (task->mHandle == serial) return task;
    return nullptr;
}

void SimTask::DeleteAll() {
    // The loop ends because the destructor unlinks the task, which moves the slot's first pointer
    // on. It must not be called while a slot is being walked.
    for (int slot = 0; slot < Sim::kTaskSlots; ++slot)
        while (sFirst[slot] != nullptr) delete sFirst[slot];
}

namespace Sim::Internal {
void RunTasks(int slot, float step, float frameTime) { SimTask::UpdateSchedule(slot, step, frameTime); }
} // namespace Sim::Internal
