// Scheduled tasks: everything the simulation does per tick. A task names an
// owner, a slot 0-17, a rate and a phase; each tick runs the slots in order and
// the tasks of a slot in creation order. A rate below 1 runs a task on some
// ticks only, spread by its phase; the second mode runs it once a frame.
#pragma once
#include "foundation/utl/countable.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

#include <cstddef>

namespace Sim {

inline constexpr int kTaskSlots = 18;
inline constexpr int kMaxTasks = 1000; // live tasks, those marked removed until deleted included

// The owner of tasks. Every simulation object is one, and so is the SimSystem.
class ITaskable {
public:
    // time: the simulated seconds since the task's previous run (for a steady
    // step); the scheduler ignores the result.
    virtual bool OnTask(HSIMTASK task, float time) = 0;

protected:
    ~ITaskable() = default; // owners are never deleted through this interface
};

// The low 4 bits of a task's flags; other values make a task that never runs.
enum TaskMode : unsigned {
    kTaskEveryTick = 0,
    kTaskOnceAFrame = 1, // on the first tick of each frame, with the previous frame's simulated time
};

// Through the simulation system; null (and nothing scheduled) without one.
HSIMTASK AddTask(int slot, float rate, ITaskable* owner, float phase, TaskMode mode);
void RemoveTask(HSIMTASK task, ITaskable* owner);
void ModifyTask(HSIMTASK task, float rate);

namespace Internal {
// Runs one slot: every task in creation order (tasks added meanwhile
// included), then deletes the tasks marked removed.
void RunTasks(int slot, float step, float frameTime);
} // namespace Internal

} // namespace Sim

// One scheduled task (from gFastMem). Removal only marks it; it is unlinked and
// deleted at the end of its slot's next run, so a slot being walked stays valid.
class SimTask : public UTL::Countable<SimTask> {
public:
    static constexpr u32 kModeMask = 0x0F;
    static constexpr u32 kRemoved = 0x10;

    // rate at most 1 and phase at least 0 (the caller clamps); appended to its slot.
    SimTask(int slot, float rate, Sim::ITaskable* owner, float phase, unsigned mode);
    ~SimTask();
    SimTask(const SimTask&) = delete;
    SimTask& operator=(const SimTask&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    void Link();
    void UnLink();
    // step: the tick's step; frameTime: the previous frame's simulated time on a
    // frame's first tick, 0 on the others.
    void Run(float step, float frameTime);
    // The body of Sim::Internal::RunTasks.
    static void UpdateSchedule(int slot, float step, float frameTime);

    // The live task with the handle (slots 0 to 17 in order), or null.
    static SimTask* Find(HSIMTASK handle);
    // Every task of every slot, removed or not.
    static void DeleteAll();
    static SimTask* GetFirst(int slot) { return slot >= 0 && slot < Sim::kTaskSlots ? sFirst[slot] : nullptr; }

    HSIMTASK GetHandle() const;
    u32 GetSerial() const { return mHandle; }
    SimTask* GetNext() const { return mNext; }
    int GetSlot() const { return mSlot; }
    float GetRate() const { return mRate; }
    void SetRate(float rate) { mRate = rate; }
    bool IsRemoved() const { return (mFlags & kRemoved) != 0; }
    void MarkRemoved() { mFlags |= kRemoved; }
    Sim::ITaskable* GetOwner() const { return mOwner; }

    static inline constinit u32 mNextHandle = 1; // serial numbers; 0 is never a handle

private:
    float mRate;
    Sim::ITaskable* mOwner;
    float mAccumulator; // starts at minus the phase; the task runs when it reaches 1
    int mSlot;
    SimTask* mPrev;
    SimTask* mNext;
    u32 mFlags;      // kModeMask | kRemoved
    float mFrameTime; // once-a-frame tasks: frame times summed since the last run
    u32 mHandle;

    static SimTask* sFirst[Sim::kTaskSlots];
    static SimTask* sLast[Sim::kTaskSlots];
};
