// What the AI drivers keep clear of: one avoidable per body (cars and world
// props), all of them in one list. The driving camera leans away from them too.
#pragma once
#include "foundation/utl/listable.h"

class IRigidBody;

class AIAvoidable : public UTL::Listable<AIAvoidable, 160> {
public:
    explicit AIAvoidable(IRigidBody* body) : mBody(body) {}
    IRigidBody* GetBody() const { return mBody; } // not owned; never null for a listed avoidable

private:
    IRigidBody* mBody;
};

// Every live avoidable, in creation order.
inline const AIAvoidable::List& TheAvoidables() { return AIAvoidable::GetList(); }
