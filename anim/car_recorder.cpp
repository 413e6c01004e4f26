// The car replay's simulation entity.
#include "anim/car_recorder.h"

#include "anim/car_replay.h"
#include "foundation/memory/fast_mem.h"
#include "sim/sim/sim_system.h"

// Registers a simulation entity whose one task, added in the constructor and removed in the
// destructor, hands each tick's dt to the car replay.
CarRecorder::CarRecorder() {
    mTask = AddTask(kTaskSlot, 1.0f, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mTask, "RecordPlayer");
}

CarRecorder::~CarRecorder() { RemoveTask(mTask); }

void* CarRecorder::operator new(std::size_t size) noexcept { return gFastMem.Alloc(unsigned(size), kName); }
void CarRecorder::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kName); }

Sim::IEntity* CarRecorder::Construct(Sim::Param) { return new CarRecorder(); }

bool CarRecorder::OnTask(HSIMTASK task, float dt) {
    // Without the null test, a null task would match an mTask that is itself null and tick the
    // replay.
    if (task != mTask || task == nullptr) return false;
    TheAnimCarReplay.Update(dt);
    return true;
}

namespace {
const Sim::EntityFactory::Prototype sRecorderPrototype(UCrc32(CarRecorder::kName), &CarRecorder::Construct);
} // namespace
