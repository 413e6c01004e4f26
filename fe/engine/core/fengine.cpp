// The engine's message queue: appending.
#include "fe/engine/core/fengine.h"

#include "fe/engine/core/fe_game_interface.h"

void FEngine::QueueMessage(u32 message, FEObject* from, FEPackage* package, u32 target, u32 controlMask) {
    if (mDebugMessages && mGameInterface) mGameInterface->DebugMessageQueued(message, from, package, target, controlMask);
    FEMessageNode* node = new FEMessageNode();
    node->mFrom = from;
    node->mTarget = target;
    node->mPackage = package;
    node->mMsgID = message;
    node->mControlMask = controlMask;
    mMessageQueue.AddTail(node);
}
