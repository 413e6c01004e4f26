// What the script runtime asks of gameplay, which lies above it: the calls a
// heap reset makes on every live activity and handler, the hand-over of a
// delivery to an activity, the instance map behind "GRuntimeInstance" boxes
// and the gameplay timers. Gameplay installs the entries; an empty entry is
// skipped (or gives the fallback its caller states), and tests install fakes.
#pragma once
#include "platform/os_types.h"

class GActivity;
class GRuntimeInstance;
struct LuaMessageDeliveryInfo;

namespace Script {

struct GameplayCalls {
    // Every live activity saves its script variables outside the pool and
    // clears them (GActivity::SerializeVars(true)); run before a heap reset.
    void (*mSaveActivityVars)() = nullptr;
    // Every live handler forgets its compiled chunk (GHandler::NotifyBytecodeFlushed).
    void (*mFlushHandlerChunks)() = nullptr;
    // GActivity::HandleMessage: the activity runs its handlers for the delivery.
    void (*mHandleMessage)(GActivity* activity, LuaMessageDeliveryInfo* delivery) = nullptr;
    // The live runtime instance of a collection key through the instance map,
    // null when none (fallback: null).
    GRuntimeInstance* (*mFindInstance)(u32 collectionKey) = nullptr;
    // The collection key of a live instance (fallback: 0, which finds nothing).
    u32 (*mInstanceKey)(const GRuntimeInstance* instance) = nullptr;
    // GManagerBase::SetTimer / KillTimer on the gameplay manager.
    void (*mSetTimer)(const char* name, float seconds) = nullptr;
    void (*mKillTimer)(const char* name) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
extern constinit GameplayCalls gGameplayCalls;

} // namespace Script
