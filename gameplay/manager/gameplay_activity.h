// GameplayActivity: the simulation activity that lives as long as a race
// world is in play. Its construction begins gameplay, its task (slot 17, once a
// frame) tells the scripts the time and updates the manager, its destruction
// ends gameplay. The race activity creates it by name through the factory.
#pragma once
#include "sim/sim/activity.h"

class GameplayActivity : public Sim::Activity {
public:
    static constexpr int kTaskSlot = 17;

    explicit GameplayActivity(const Sim::Param& param);
    ~GameplayActivity() override;
    static Sim::IActivity* Construct(Sim::Param param);

    bool OnTask(HSIMTASK task, float seconds) override;
    HSIMTASK GetTask() const { return mTask; }

private:
    HSIMTASK mTask = nullptr;
};
