// IGameState: the running race activity's game state, the one
// UTL::Singleton<IGameState> (null outside a race).
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/utl/singleton.h"

class IGameState : public UCOM::IUnknown, public UTL::Singleton<IGameState> {
public:
    static const char* _IIDName() { return "IGameState"; }
    explicit IGameState(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IGameState() override {}

    // Whether the game breaker's slow motion is on.
    virtual bool InGameBreaker() const = 0;
    // Ends the game breaker of the first local player and the slow motion.
    virtual void RaceReset() = 0;
};
