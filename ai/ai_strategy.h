// A car's strategy (which tactic to follow) and its mistake container (which
// driving mistake to make), chosen by driver style. Both are made by name;
// their classes register themselves when they are built.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"

#include <cstddef>

class AIVehicle;
class ISimable;

struct AIStrategyParams {
    ISimable* mOwner;
    AIVehicle* mAI = nullptr;
};

class AIStrategy {
public:
    AIStrategy() = default;
    virtual ~AIStrategy() {}
    AIStrategy(const AIStrategy&) = delete;
    AIStrategy& operator=(const AIStrategy&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    // Once a think: choose and run the tactic.
    virtual void Update(float) {}
};

typedef UCOM::Factory<AIStrategyParams*, AIStrategy, UCrc32> AIStrategyFactory;

struct AIMistakeContainerParams {
    AIVehicle* mVehicle;
};

class AIMistakeContainer {
public:
    AIMistakeContainer() = default;
    virtual ~AIMistakeContainer() {}
    AIMistakeContainer(const AIMistakeContainer&) = delete;
    AIMistakeContainer& operator=(const AIMistakeContainer&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    // A collision the car had: the current mistake may end.
    virtual void RecoverFromMistake() {}
    // Once a think: schedule, run and end mistakes.
    virtual void Update(float) {}
};

typedef UCOM::Factory<AIMistakeContainerParams*, AIMistakeContainer, UCrc32> AIMistakeContainerFactory;
