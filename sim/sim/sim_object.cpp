// The base of the simulation objects: gFastMem storage and the tasks an object owns.
#include "sim/sim/sim_object.h"

#include "foundation/memory/fast_mem.h"

namespace Sim {
namespace {
// Takes storage for simulation objects from gFastMem under one name, and forwards task calls to
// the free functions of Sim while keeping a per-object count. OnService and OnTask answer false
// until a derived class overrides them.
const char kObjectName[] = "Sim::Object";
}

Object::Object(unsigned interfaces) : UCOM::Object(interfaces) {}

Object::~Object() {}

bool Object::OnService(HSIMSERVICE, Packet*) { return false; }
bool Object::OnTask(HSIMTASK, float) { return false; }

void* Object::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kObjectName); }
void Object::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kObjectName); }

HSIMTASK Object::AddTask(int slot, float rate, float phase, TaskMode mode) {
    HSIMTASK task = Sim::AddTask(slot, rate, this, phase, mode);
    if (task != nullptr) ++mTaskCount;
    return task;
}

void Object::RemoveTask(HSIMTASK task) {
    if (task == nullptr) return;
    // Drops for every non-null handle, so pass each one from AddTask only once.
    --mTaskCount;
    Sim::RemoveTask(task, this);
}

void Object::ModifyTask(HSIMTASK task, float rate) { Sim::ModifyTask(task, rate); }

} // namespace Sim
