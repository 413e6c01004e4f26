// Sim::Object: the base of everything the simulation owns. It offers its
// interfaces through its UCOM interface list, owns scheduled tasks and
// services, and lives in gFastMem (each class frees with its own size).
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/countable.h"
#include "sim/sim/sim_serviceable.h"
#include "sim/sim/sim_task.h"

#include <cstddef>

namespace Sim {

// The construction parameter of objects made by name.
struct Param {
    u32 mType = 0;                // key of the record's type; 0 without parameters
    const void* mSource = nullptr; // the parameter record, null without parameters

    Param() = default;
    Param(u32 type, const void* source) : mType(type), mSource(source) {}
};

class Object : public UCOM::Object, public IServiceable, public ITaskable, public UTL::Countable<Object> {
public:
    // interfaces: room reserved in the interface list
    explicit Object(unsigned interfaces);
    virtual ~Object();

    bool OnService(HSIMSERVICE service, Packet* packet) override; // false
    bool OnTask(HSIMTASK task, float time) override;              // false

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // A task owned by this object; the task count grows only when one was made.
    HSIMTASK AddTask(int slot, float rate, float phase, TaskMode mode);
    // A null handle does nothing.
    void RemoveTask(HSIMTASK task);
    void ModifyTask(HSIMTASK task, float rate);

    // Services through the connection factory; defined beside the connections.
    HSIMSERVICE OpenService(UCrc32 name, Packet* packet);
    void CloseService(HSIMSERVICE service);
    int CheckService(HSIMSERVICE service) const;

    int GetTaskCount() const { return mTaskCount; }
    int GetServiceCount() const { return mServiceCount; }

private:
    int mTaskCount = 0;    // tasks added through the object and not yet removed
    int mServiceCount = 0; // services opened through the object and not yet closed
};

} // namespace Sim
