// The simulation entity that ticks the car replay: one task in the player
// slot, so poses are sampled after the cars have moved each tick.
#pragma once

#include "sim/sim/entity.h"

#include <cstddef>

class CarRecorder : public Sim::Entity {
public:
    static constexpr int kTaskSlot = 11;
    static constexpr const char* kName = "CarRecorder";

    CarRecorder();
    ~CarRecorder() override;
    // Null when fast memory cannot hold it.
    static Sim::IEntity* Construct(Sim::Param param);
    // From fast memory; noexcept, so a new that finds none gives null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size);

    // Its own task ticks TheAnimCarReplay; any other task is not its business.
    bool OnTask(HSIMTASK task, float dt) override;
    using Sim::Entity::SetPosition;
    // Moves the simulated object's body, as the plain entity does.
    void SetPosition(const UMath::Vector3& position) override {
        const Sim::Entity& entity = *this;
        entity.SetPosition(position);
    }

private:
    HSIMTASK mTask = nullptr;
};
